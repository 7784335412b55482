/*
 * Opens a combo box when the model gives option texts for the cell and the default line editor
 * otherwise. It brackets each edit with the model's beginEdit and endEdit so the model can check a
 * committed text against the row where editing started.
 */
#include "ui/values/CValueDelegate.h"

#include "ui/values/CGridValuesModel.h"

#include <QComboBox>
#include <QLineEdit>

namespace qrn::ui {

QWidget* CValueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Recorded before any editor exists, so the model knows the row even if the editor is never
    // committed.
    m_model.beginEdit(index.row());
    const QStringList options = index.data(CGridValuesModel::kOptionsRole).toStringList();
    if (!options.isEmpty()) {
        auto* box = new QComboBox(parent);
        box->addItems(options);
        return box;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void CValueDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const int i = box->findText(index.data(Qt::EditRole).toString());
        // A value not among the options leaves the box on its first item, which addItems made
        // current.
        if (i >= 0)
            box->setCurrentIndex(i);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CValueDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void CValueDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Clears the model's edit row, after which refreshValues updates that cell again.
    m_model.endEdit();
    QStyledItemDelegate::destroyEditor(editor, index);
}

} // namespace qrn::ui
