#pragma once

#include <QAbstractTableModel>
#include <map>
#include <memory>
#include <QColor>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace qrn {
class CDevice;
struct CDeviceValue;
} // namespace qrn

namespace qrn::ui {

// One row of a value grid: a variable of a device with the texts shown for it.
struct sValueRow {
    qrn::CDevice* device = nullptr;
    const qrn::CDeviceValue* variable = nullptr; // the variant valid in the device's version
    QString deviceName;
    QString coordinate;
    QString name;
    QString registerText;
    QString value = QStringLiteral("???");
    QString unit;
    bool writable = false; // the access kind in force allows writing
    QStringList options;   // enumeration texts in the current language; empty for other types
    QColor kindColour;     // the access kind's colour
    bool operator==(const sValueRow&) const = default;
};

// Rows of (device, variable) with coordinate, name, value, unit and register, refreshed from the
// register cache. The value cell is editable behind the write gate, checked when editing begins
// and again when the text is committed.
class CGridValuesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kColDevice, kColCoordinate, kColName, kColValue, kColUnit, kColRegister, kColumnCount };
    static constexpr int kOptionsRole = Qt::UserRole + 1;
    static QColor readOnlyWritableColour() { return QColor(0xFF, 0x99, 0x99); }

    explicit CGridValuesModel(QObject* parent = nullptr);
    ~CGridValuesModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The access level now (the login state); the write gate asks it.
    void setAccessLevelSource(std::function<int()> level) { m_level = std::move(level); }
    void setTooltips(bool on) { m_tooltips = on; }

    // Replaces every row (the subscriber's registrations are the grid's business).
    void setRows(std::vector<sValueRow> rows);
    const std::vector<sValueRow>& rows() const { return m_rows; }
    // Builds a row for a variable of a device; false when the row is not to be shown (variable
    // missing in the device's version, or of the internal access kind).
    static bool makeRow(qrn::CDevice& device, const qrn::CDeviceValue* variable, sValueRow& row);

    // Reads every row's value and unit text from the cache. The cell being edited keeps its text.
    void refreshValues();
    // Names, options and header texts in the current language.
    void retranslate();
    // The access level changed: editability and colours of value cells.
    void applyEditRules();

    // The cell whose editing began (its device and variable are checked when the edit ends).
    void beginEdit(int row);
    void endEdit() { m_editRow = -1; }
    bool mayEdit(int row) const;

signals:
    // A write was attempted from a cell: the text to show (queued, refused or invalid).
    void writeMessage(const QString& text, bool failed);
    // A write was queued for the row's variable; `text` is what the user typed.
    void writeQueued(qrn::CDevice* device, const qrn::CDeviceValue* variable, const QString& text);
    // The device refused a write's data (exception 3); `text` is the Modbus error to show.
    void writeRefusedByDevice(const QString& text);

private:
    struct sPendingWrite {
        QString name;
        QString text;
    };
    void onWriteResult(int outcome, int tag);
    QString tooltip(const sValueRow& row) const;

    std::vector<sValueRow> m_rows;
    std::function<int()> m_level;
    bool m_tooltips = true;
    int m_editRow = -1;
    qrn::CDevice* m_editDevice = nullptr;
    const qrn::CDeviceValue* m_editVariable = nullptr;
    std::shared_ptr<class CWriteResultRelay> m_relay;
    std::map<int, sPendingWrite> m_pending;
    int m_nextTag = 1;
};

} // namespace qrn::ui
