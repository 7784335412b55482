/*
 * Shows error rows in a read-only table over its own CErrorListModel, selecting whole rows. The
 * columns are fitted to the view's width, with the device column fixed and the message column
 * taking the rest, until the user resizes a column. After that, fitting stops for good. m_fitting
 * tells the widget's own resizes apart from the user's.
 */
#include "ui/errors/CGridErrors.h"

#include <QHeaderView>

namespace qrn::ui {

namespace {
constexpr int kDeviceWidth = 150;
}

CGridErrors::CGridErrors(QWidget* parent)
    : QTableView(parent)
    , m_model(this)
{
    setModel(&m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setIconSize(QSize(16, 16));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // sectionResized also fires for the widths set in fitColumns, and m_fitting keeps those from
    // counting as the user's.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_fitting)
            m_userSized = true;
    });
    fitColumns();
}

void CGridErrors::setRows(std::vector<sErrorRow> rows)
{
    // Painting waits until the rows are complete, so a refresh does not flicker.
    setUpdatesEnabled(false);
    m_model.setRows(std::move(rows));
    setUpdatesEnabled(true);
}

void CGridErrors::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void CGridErrors::fitColumns()
{
    if (m_userSized)
        return;
    m_fitting = true;
    setColumnWidth(CErrorListModel::kColDevice, kDeviceWidth);
    // The message column gets the remaining width, at least 100 pixels. For example, a 400-pixel
    // viewport gives 250.
    setColumnWidth(CErrorListModel::kColMessage, std::max(100, viewport()->width() - kDeviceWidth));
    m_fitting = false;
}

} // namespace qrn::ui
