#pragma once

#include "core/comm/CMbId.h"
#include "core/matrix/CBitNames.h"
#include "ui/overview/CStatusBitsModel.h"

#include <QTableView>
#include <QTimer>

namespace qrn {
class CDevice;
}

namespace qrn::ui {

// The grid of the status bits window: one status word of a device, read through the grid's own
// subscriber once a second, per stream column.
class CGridDeviceStatusBits : public QTableView {
    Q_OBJECT
public:
    static constexpr int kCellSize = 30;

    explicit CGridDeviceStatusBits(QWidget* parent = nullptr);
    ~CGridDeviceStatusBits() override;

    // Shows `row` of `device` with `streamColumns` columns for a per-stream word; clears the
    // counters and registers the word's variables. A null device or row shows nothing.
    void showWord(qrn::CDevice* device, const qrn::sBitNameEntry* row, int streamColumns);
    void clear();
    // One refresh, as the one-second timer does it.
    void tick();

    CStatusBitsModel& bitsModel() { return m_model; }
    // The width the window needs: the widest description, the bit and stream columns.
    int neededWidth() const;

private:
    void applySpans();

    CStatusBitsModel m_model;
    qrn::CDevice* m_device = nullptr;
    std::array<const qrn::CDeviceValue*, CStatusBitsModel::kMaxStreams> m_variables{};
    qrn::CMbId m_subscriber;
    QTimer m_timer;
};

} // namespace qrn::ui
