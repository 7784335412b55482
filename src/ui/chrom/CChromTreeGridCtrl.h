#pragma once

#include "core/chrom/CChromList.h"

#include <QTreeWidget>
#include <memory>
#include <vector>

namespace qrn::ui {

// A list of chromatograms grouped by date: a row per date group (expandable) with a row per
// chromatogram under it. Columns: 0 minuend/subtrahend mark, 1 error mark, 2 stream, 3 date or
// time, 4 the "shown" check box (only with "Mehrfach"). Selecting a date row marks all of its
// chromatograms; a click on a date row opens or closes it. A click on the heading of column 1, 2
// or 3 sorts by it, the direction flipping on every click; Tab inverts every row's marking. The
// grid shows a CChromList that its owner keeps; rebuild() after a change.
class CChromTreeGridCtrl : public QTreeWidget {
    Q_OBJECT
public:
    enum EColumn { kMark, kError, kStream, kTime, kShown, kColumnCount };

    explicit CChromTreeGridCtrl(QWidget* parent = nullptr);

    void bind(qrn::CChromList* list);
    void rebuild();
    void retranslate();
    // Tab: every row's marking inverted.
    void invertMarking();
    void setMultiple(bool multiple);
    // The minuend and subtrahend to mark in column 0.
    void setDifferencePair(const qrn::CChrom* minuend, const qrn::CChrom* subtrahend);

    // The chromatograms of the selected rows (a date row stands for all of its chromatograms).
    std::vector<std::shared_ptr<qrn::CChrom>> marked() const;
    std::shared_ptr<qrn::CChrom> chromAt(QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemOf(const qrn::CChrom* chrom) const;

signals:
    // A date row was opened whose files have not been listed yet.
    void unlistedGroupOpened(const QString& group);
    void shownToggled(std::shared_ptr<qrn::CChrom> chrom, bool on);
    void chromActivated(std::shared_ptr<qrn::CChrom> chrom);

protected:
    bool event(QEvent* event) override;

private:
    void showSortIndicator();

    qrn::CChromList* m_list = nullptr;
    const qrn::CChrom* m_minuend = nullptr;
    const qrn::CChrom* m_subtrahend = nullptr;
    bool m_rebuilding = false;
};

} // namespace qrn::ui
