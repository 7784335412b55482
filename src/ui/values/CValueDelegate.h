#pragma once

#include <QStyledItemDelegate>

namespace qrn::ui {

class CGridValuesModel;

// In-place editors of value cells: a drop-down list of the option texts for enumerations, a line
// edit for the rest. It records where editing began, so that the model can check the edit
// still belongs to the same device and variable when it ends.
class CValueDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CValueDelegate(CGridValuesModel& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

private:
    CGridValuesModel& m_model;
};

} // namespace qrn::ui
