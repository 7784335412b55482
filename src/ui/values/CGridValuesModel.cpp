/*
 * Holds the value grid's rows and serves them to Qt views. makeRow builds each row once from a
 * device and a variable. refreshValues updates the value and unit texts, and data picks each
 * role's text, colour, alignment, tooltip or menu options. mayEdit gates editing by access level.
 * setData passes the text to the device's value model with a tag and the relay, and onWriteResult,
 * called back through that relay, matches the tag to report the outcome. beginEdit marks the
 * edited row so refreshes spare it and setData can reject a commit whose row was replaced.
 */
#include "ui/values/CGridValuesModel.h"

#include "core/access/AccessLevels.h"
#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"
#include "core/comm/ModbusFrame.h"
#include "core/device/CDevice.h"
#include "core/device/CValueModel.h"
#include "core/matrix/CMatrixTexts.h"
#include "core/matrix/CVariableMatrix.h"
#include "ui/controls/CatalogText.h"
#include "ui/values/CWriteResultRelay.h"

#include <QBrush>

namespace qrn::ui {

namespace {

// A valid index of this flat table (views and testers also ask with invalid ones).
bool isRowIndex(const QModelIndex& index, int rows, int columns)
{
    return index.isValid() && !index.parent().isValid() && index.row() >= 0 && index.row() < rows
           && index.column() >= 0 && index.column() < columns;
}

} // namespace

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// m_relay is a shared_ptr handed to every write in setData; the destructor detaches it before the
// model goes.
CGridValuesModel::CGridValuesModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_relay(std::make_shared<CWriteResultRelay>(this, [this](int outcome, int tag) { onWriteResult(outcome, tag); }))
{
}

CGridValuesModel::~CGridValuesModel()
{
    m_relay->detach();
}

int CGridValuesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CGridValuesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

// Returns false and leaves row untouched when the device has no variant, the entry is a heading,
// or its access kind is 'I'. Otherwise row is reset and filled from the variant. A missing access
// kind gives a row that is not writable and has a white kind colour. Menu options follow the
// matrix's current language, which is why retranslate rebuilds the rows.
bool CGridValuesModel::makeRow(qrn::CDevice& device, const qrn::CDeviceValue* variable, sValueRow& row)
{
    const CValueModel& model = device.Model();
    const CDeviceValue* variant = model.Variant(variable, device);
    if (!variant || variant->type == EValueType::Head)
        return false;
    const sMatrixDevice md = device.MatrixDevice();
    const sAccessKind* kind = model.Matrix().accessKind(*variant, md);
    if (kind && kind->letter == 'I')
        return false;
    const CMatrixTexts texts(model.Matrix());
    row = {};
    row.device = &device;
    row.variable = variant;
    row.deviceName = qs(device.Name());
    row.coordinate = qs(texts.coordinateText(*variant, md));
    row.name = qs(texts.text(*variant, md));
    row.registerText = QString::number(variant->registerNo);
    row.writable = kind && kind->writable;
    row.kindColour = kind ? QColor(kind->red, kind->green, kind->blue) : QColor(Qt::white);
    if (variant->type == EValueType::Menue) {
        const int language = model.Matrix().language();
        for (const std::string& option : variant->options[static_cast<std::size_t>(language)])
            row.options << qs(option);
    }
    return true;
}

void CGridValuesModel::setRows(std::vector<sValueRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // Old row indices mean nothing after a reset, so the edit marker is dropped; setData then
    // accepts the next commit without the origin check.
    m_editRow = -1;
    endResetModel();
}

void CGridValuesModel::refreshValues()
{
    if (m_rows.empty())
        return;
    // The row being edited keeps its text so the open editor's value is not overwritten, while
    // units refresh for every row.
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        sValueRow& row = m_rows[static_cast<std::size_t>(i)];
        const CValueModel& model = row.device->Model();
        if (i != m_editRow)
            row.value = qs(model.ValueAsText(row.variable, *row.device));
        row.unit = qs(model.UnitText(row.variable, *row.device));
    }
    emit dataChanged(index(0, kColValue), index(rowCount() - 1, kColUnit), {Qt::DisplayRole, Qt::EditRole});
}

// Rebuilds each row's texts in the current language but keeps the last read value and unit. A row
// makeRow now refuses keeps its old texts.
void CGridValuesModel::retranslate()
{
    for (sValueRow& row : m_rows) {
        sValueRow fresh;
        if (makeRow(*row.device, row.variable, fresh)) {
            fresh.value = row.value;
            fresh.unit = row.unit;
            row = fresh;
        }
    }
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}

void CGridValuesModel::applyEditRules()
{
    if (!m_rows.empty())
        emit dataChanged(index(0, kColValue), index(rowCount() - 1, kColValue), {Qt::BackgroundRole});
}

// Rows out of range are never editable. Without a level source the monitor level is assumed, and
// MayWriteVariable decides from the level and the row's writable flag.
bool CGridValuesModel::mayEdit(int row) const
{
    if (row < 0 || row >= rowCount())
        return false;
    const int level = m_level ? m_level() : kLevelMonitor;
    return MayWriteVariable(level, m_rows[static_cast<std::size_t>(row)].writable);
}

// Keeps the device and variable along with the index, so setData can tell whether the rows were
// replaced while the editor was open.
void CGridValuesModel::beginEdit(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    m_editRow = row;
    m_editDevice = m_rows[static_cast<std::size_t>(row)].device;
    m_editVariable = m_rows[static_cast<std::size_t>(row)].variable;
}

QVariant CGridValuesModel::data(const QModelIndex& index, int role) const
{
    if (!isRowIndex(index, rowCount(), columnCount()))
        return {};
    const sValueRow& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case kColDevice: return row.deviceName;
        case kColCoordinate: return row.coordinate;
        case kColName: return row.name;
        case kColValue: return row.value;
        case kColUnit: return row.unit;
        case kColRegister: return row.registerText;
        }
        return {};
    case Qt::BackgroundRole:
        // A writable value is white where the current level allows editing and
        // readOnlyWritableColour where it does not. A read-only value keeps the default
        // background.
        if (index.column() == kColValue && row.writable)
            return QBrush(mayEdit(index.row()) ? QColor(Qt::white) : readOnlyWritableColour());
        if (index.column() == kColCoordinate && row.kindColour.isValid() && row.kindColour != QColor(Qt::white)) {
            // A tint of the access kind's colour, so that the coordinate stays readable.
            const QColor c = row.kindColour;
            // Each channel keeps 2/5 of its distance from white. For example, pure red (255,0,0)
            // becomes (255,153,153).
            return QBrush(QColor(255 - (255 - c.red()) * 2 / 5, 255 - (255 - c.green()) * 2 / 5,
                                 255 - (255 - c.blue()) * 2 / 5));
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == kColValue || index.column() == kColRegister)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::ToolTipRole:
        if (!m_tooltips)
            return {};
        if (index.column() == kColCoordinate || index.column() == kColName)
            return tooltip(row);
        // A value longer than 16 characters gets a tooltip with each comma-separated part on its
        // own line.
        if (index.column() == kColValue && row.value.size() > 16)
            return QString(row.value).replace(QStringLiteral(", "), QStringLiteral("\n"));
        return {};
    case kOptionsRole:
        return row.options;
    }
    return {};
}

// Builds a block of "label: value" lines with labels padded to 25 characters, then HTML-escapes it
// inside pre so the padding shows in a fixed-width font. The three language names come from the
// device's variant. A menu variable lists its numbered options where other variables show their
// format.
QString CGridValuesModel::tooltip(const sValueRow& row) const
{
    const CDeviceValue& v = *row.variable;
    const CVariableMatrix& matrix = row.device->Model().Matrix();
    const sMatrixDevice md = row.device->MatrixDevice();
    const CMatrixTexts texts(matrix);
    const sAccessKind* kind = matrix.accessKind(v, md);
    auto line = [](int label, const std::string& value) {
        return formatPrintf("%-25s: %s\n", LoadText(label).c_str(), value.c_str());
    };
    std::string block;
    block += formatPrintf("%-25s: %d\n", LoadText(2304).c_str(), v.registerNo);
    block += line(2301, texts.coordinateText(v, md));
    block += line(2317, v.macro);
    block += formatPrintf("%-25s: %d\n", LoadText(2318).c_str(), v.registerCount);
    block += line(2319, texts.typeName(v, md));
    block += line(2320, kind ? std::string(1, kind->letter) : std::string());
    block += line(2303, v.unitSource ? v.unitSource->macro + formatPrintf(" (%d)", v.unitSource->registerNo)
                                     : texts.unit(v, md));
    // The name as each language's menu shows it: a technician on the phone may read another.
    const CDeviceValue& variant = matrix.variantForDevice(v, md);
    const int languages[3] = {2356, 2357, 2358};
    for (std::size_t l = 0; l < 3; ++l)
        block += formatPrintf("%-25s: %s\n", (LoadText(2355) + " " + LoadText(languages[l])).c_str(), variant.texts[l].c_str());
    if (v.type == EValueType::Menue) {
        for (int i = 0; i < row.options.size(); ++i)
            block += formatPrintf("%-25d: %s\n", i, row.options[i].toStdString().c_str());
    } else {
        block += line(2322, texts.format(v, md));
    }
    block += line(1025, variant.textColumn16);
    block += line(59, variant.textColumn14);
    block += line(60, variant.textColumn15);
    block += line(2323, texts.description(v, md));
    return QStringLiteral("<pre>") + qs(block).toHtmlEscaped() + QStringLiteral("</pre>");
}

QVariant CGridValuesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Header texts by column position. Any other orientation, role or out-of-range section goes to
    // the base class.
    static const int kHeaders[kColumnCount] = {756, 2301, 22, 2302, 2303, 2304};
    return qs(LoadText(kHeaders[section]));
}

Qt::ItemFlags CGridValuesModel::flags(const QModelIndex& index) const
{
    if (!isRowIndex(index, rowCount(), columnCount()))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only value cells can be editable, and only while mayEdit allows it at that moment.
    if (index.column() == kColValue && mayEdit(index.row()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool CGridValuesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !isRowIndex(index, rowCount(), columnCount())
        || index.column() != kColValue)
        return false;
    const int r = index.row();
    sValueRow& row = m_rows[static_cast<std::size_t>(r)];
    // If an editor was opened but the row at this index now holds another device or variable, the
    // rows changed meanwhile and the text is dropped. The marker is cleared either way, so
    // refreshes update this row again.
    const bool sameOrigin = m_editRow < 0 || (row.device == m_editDevice && row.variable == m_editVariable);
    m_editRow = -1;
    if (!sameOrigin)
        return false;
    // The level may have dropped while the cell was open: the gate is asked again here.
    if (!mayEdit(r)) {
        emit writeMessage(catalogText(2315, {row.name}), true);
        emit dataChanged(index, index);
        return false;
    }
    const QString text = value.toString();
    // Every write gets a new tag, and onWriteResult finds its name and text in m_pending by that
    // tag.
    const int tag = m_nextTag++;
    const std::string error =
        row.device->Model().WriteFromText(row.variable, *row.device, text.toStdString(), true, m_relay, tag);
    if (!error.empty()) {
        // Not a value of this variable: the cell shows the current value again.
        row.value = qs(row.device->Model().ValueAsText(row.variable, *row.device));
        emit dataChanged(index, index);
        // The reason comes from the value reader in English (for the command-line tool); the
        // line itself says what was refused, in the user's language.
        emit writeMessage(catalogText(2316, {row.name, text}), true);
        return false;
    }
    // Only accepted writes are kept pending. The cell is not set to the typed text; the next
    // refresh shows what the device holds.
    m_pending[tag] = {row.name, text};
    emit writeQueued(row.device, row.variable, text);
    return true;
}

void CGridValuesModel::onWriteResult(int outcome, int tag)
{
    // Unknown tags, including a second result for a tag already handled, are ignored.
    auto it = m_pending.find(tag);
    if (it == m_pending.end())
        return;
    const sPendingWrite write = it->second;
    m_pending.erase(it);
    // The outcome picks the message: written, refused by the device, or any other outcome as a
    // failure. Only a successful write is reported as not failed.
    const int number = outcome == kMbWriteOk ? 2312 : outcome == kMbWriteRefused ? 2314 : 2313;
    emit writeMessage(catalogText(number, {write.name, write.text}), outcome != kMbWriteOk);
    if (outcome == kMbWriteRefused) {
        // The device's own word for the refusal, as the exception check words it.
        const std::uint8_t illegalData[] = {0x00, 0x90, 0x03};
        emit writeRefusedByDevice(QString::fromStdString(qrn::modbus::CheckException(illegalData).text));
    }
}

} // namespace qrn::ui
