/*
 * Identifies the connected device and then keeps its status table registered and sampled, as a
 * state machine whose Step never waits. Each state registers register blocks with the master
 * through m_subscription and returns; a later step checks that the blocks are valid before reading
 * them from the master's cache. The path runs from the identification block and the matrix version
 * (states 1, 2), through the optional "GCVariante" and "ModbusTcpTextMode" settings (4 to 9), to
 * the loop 13, 14, 15 that samples the table. Text mode and byte order found on the way go into
 * the device's identity and the model's coding, and each sample runs the measuring unit number
 * check.
 */
#include "core/device/sDeviceReader.h"

#include "core/base/CMessageLists.h"
#include "core/base/Texts.h"
#include "core/device/CDevice.h"
#include "core/device/CDeviceEvents.h"
#include "core/device/CValueModel.h"

#include <ctime>

namespace qrn {

namespace {

// Registers 12, 13 and 14 carry "Q", "R", "N": compared on the raw bytes of each register read
// as a little-endian number, as the device family has always put them on the wire.
constexpr int kSignature[3] = {81, 82, 78};

// Register `registerOffset` of the block read low byte first: wire bytes 81, 0 give 81, while 0,
// 81 give 20736.
int rawLittleEndian(const std::uint8_t* wire, int registerOffset)
{
    return wire[2 * registerOffset] | (wire[2 * registerOffset + 1] << 8);
}

// The first register of a wire buffer read high byte first, as the device sends it: bytes 0, 1
// give 1.
int wordOfWire(const std::uint8_t* wire)
{
    return (wire[0] << 8) | wire[1];
}

} // namespace

std::string DeviceTypeName(int typeCode)
{
    switch (typeCode) {
    case 1001:
        return "UTK";
    case 1003:
        return "FCQ4000TS";
    default:
        return "unknown QRN device";
    }
}

// Offsets count from register 10, so offsets 2..4 are registers 12..14 and offset 6 is register
// 16; `wire20` must hold 20 bytes, and all three signature registers must match.
sIdentBlock ReadIdentBlock(const std::uint8_t* wire20)
{
    sIdentBlock block;
    block.signature = rawLittleEndian(wire20, 2) == kSignature[0] && rawLittleEndian(wire20, 3) == kSignature[1]
        && rawLittleEndian(wire20, 4) == kSignature[2];
    block.typeCode = rawLittleEndian(wire20, 6);
    return block;
}

// Empty when nothing is reported missing, so the caller can skip the question; otherwise text 300,
// a line break and the report.
std::string MissingValuesQuestion(CVariableMatrix& matrix)
{
    const std::string report = matrix.missingReport();
    if (report.empty())
        return {};
    return LoadText(300) + formatPrintf("\n%s", report.c_str());
}

// The clock defaults to the wall clock in whole seconds; the status table is built for the same
// device.
sDeviceReader::sDeviceReader(CDevice& device)
    : now([] { return static_cast<std::int64_t>(std::time(nullptr)); }), m_device(device), m_table(device)
{
}

int sDeviceReader::Start()
{
    // Going through state 0 sets the table up before anything is registered.
    m_state = 0;
    return Step();
}

bool sDeviceReader::blocksValid()
{
    return m_subscription.AllValid();
}

// Releases every block of the subscription and forgets the table's registrations, so the next
// registerTable adds table and coding blocks afresh.
void sDeviceReader::dropBlocks()
{
    m_subscription.ReleaseAll();
    m_table.ClearRegistered();
    m_codingRegistered = false;
}

void sDeviceReader::registerTable()
{
    // Entries already registered keep their one registration; registering them on every pass
    // would grow the subscription without end.
    CMbId& subscription = m_subscription;
    m_table.Register(subscription);
    // State 15 reads the two coding settings again, so their blocks stay registered too.
    if (!m_codingRegistered) {
        const sMatrixDevice md = m_device.MatrixDevice();
        for (const char* macro : {"ModbusTcpTextMode", "ModbusTcpByteOrder"}) {
            const CDeviceValue* variant = m_device.Model().Variant(m_device.Model().Matrix().find(&md, macro), m_device);
            if (variant && variant->registerCount > 0)
                m_device.Master().AddBlock(subscription, variant->registerNo, variant->registerCount);
        }
        m_codingRegistered = true;
    }
}

// Reads the first register of the variant `macro` selects for this device from the master's cache,
// high byte first. It fails without a variant that has registers, without valid device data, or
// when the block is not in the cache, and leaves `value` untouched then. The whole register count
// is fetched, but only the first two bytes are used.
bool sDeviceReader::readSettingMacro(const char* macro, int& value)
{
    const sMatrixDevice md = m_device.MatrixDevice();
    const CDeviceValue* descriptor = m_device.Model().Matrix().find(&md, macro);
    const CDeviceValue* variant = m_device.Model().Variant(descriptor, m_device);
    if (!variant || variant->registerCount < 1)
        return false;
    std::uint8_t wire[2] = {0, 0};
    std::vector<std::uint8_t> block(static_cast<std::size_t>(variant->registerCount) * 2);
    if (!m_device.DataOk() || !m_device.Master().GetBlock(variant->registerNo, variant->registerCount, block.data()))
        return false;
    wire[0] = block[0];
    wire[1] = block[1];
    value = wordOfWire(wire);
    return true;
}

void sDeviceReader::readTextModeAndByteOrder(bool textMode, bool byteOrder)
{
    const sMatrixDevice md = m_device.MatrixDevice();
    // Maps 0 and 1 to themselves and any other value to 2, the unknown mode or order of ETextMode
    // and EByteOrder.
    auto settingOf = [](int value) { return value == 0 ? 0 : value == 1 ? 1 : 2; };
    // A setting is only read when its descriptor has an alternate access kind; otherwise the
    // coding stays as identification left it.
    auto hasAlternate = [&](const char* macro) {
        const CDeviceValue* d = m_device.Model().Matrix().find(&md, macro);
        return d && d->alternateAccessKind;
    };
    int value = 0;
    if (textMode && hasAlternate("ModbusTcpTextMode") && readSettingMacro("ModbusTcpTextMode", value)) {
        // Identity and model coding are set together so both hold the same value.
        m_device.Identity().textMode = settingOf(value);
        m_device.Model().Coding().textMode = settingOf(value);
    }
    if (byteOrder && hasAlternate("ModbusTcpByteOrder") && readSettingMacro("ModbusTcpByteOrder", value)) {
        m_device.Identity().byteOrder = settingOf(value);
        m_device.Model().Coding().byteOrder = settingOf(value);
    }
}

bool sDeviceReader::identify()
{
    // Works on the blocks state 1 registered, read from the cache. A signature with another type
    // code marks the device foreign and fails; a block without the signature is not taken as
    // foreign. A failed read of register 2017 keeps the previous byte order, while a failed read
    // of the matrix version fails identification.
    CModbusMaster& master = m_device.Master();
    std::uint8_t ident[2 * kIdentBlockCount] = {};
    if (!master.GetBlock(kIdentBlockStart, kIdentBlockCount, ident))
        return false;
    const sIdentBlock block = ReadIdentBlock(ident);
    if (block.signature && block.typeCode != kTypeCodeOwnKind) {
        m_device.Messages().AddDeviceMessage(m_device.Name(), "%s",
                                             FillText(LoadText(782), {DeviceTypeName(block.typeCode)}).c_str());
        m_foreign = true;
        return false;
    }
    m_foreign = false;
    std::uint8_t word[2] = {};
    if (master.GetBlock(kByteOrderRegister, 1, word)) {
        // Any non-zero word, e.g. 1 or 256, means high word first.
        const int order = wordOfWire(word) == 0 ? kLowWordFirst : kHighWordFirst;
        m_device.Model().Coding().byteOrder = order;
        m_device.Identity().byteOrder = order;
    }
    if (!master.GetBlock(kMatrixVersionRegister, 1, word))
        return false;
    // Step sets the table up again right after this succeeds, so the table follows the version
    // chosen here.
    m_device.SelectMatrixVersion(wordOfWire(word));
    return true;
}

// stateMesswerknr 0 takes any number, 1 holds an accepted number, and 2 marks a mismatch the user
// did not accept as an exchanged device. Example: stored 100 in state 1, reported 200, answer not
// exchanged gives state 2 with 100 kept and MesswerkNrChanged(false); a later report of 100
// returns to state 1 with an information message.
void sDeviceReader::CheckMesswerkNr(std::uint32_t reported)
{
    CDevice& d = m_device;
    const std::uint32_t oldNumber = d.messwerknr;
    const int oldState = d.stateMesswerknr;
    // With the check ignored, any reported number is taken without asking.
    if (d.ignoreMesswerknr || d.stateMesswerknr == 0) {
        d.messwerknr = reported;
        d.stateMesswerknr = 1;
    } else if (d.stateMesswerknr == 1) {
        if (reported != d.messwerknr) {
            if (d.Events().AskUnexpectedMesswerkNr(d, d.messwerknr, reported) == EMesswerkChoice::DeviceExchanged) {
                d.messwerknr = reported;
                d.stateMesswerknr = 1;
                d.Events().ResetReferenceDatabase(d);
            } else {
                d.stateMesswerknr = 2;
            }
        }
    } else if (d.stateMesswerknr == 2 && reported == d.messwerknr) {
        d.stateMesswerknr = 1;
        d.Events().Information(d, formatPrintf("%s %s:\n%s", LoadText(756).c_str(), d.Name().c_str(), LoadText(1589).c_str()));
    }
    // Listeners hear of any change of number or state; the flag says whether the number itself
    // changed.
    if (oldNumber != d.messwerknr || oldState != d.stateMesswerknr)
        d.Events().MesswerkNrChanged(d, oldNumber != d.messwerknr);
}

// Runs as the sampling callback; it acts only in the sampling states, which is why state 15 sets
// m_state before sampling.
void sDeviceReader::afterSample()
{
    if (m_state != 13 && m_state != 15)
        return;
    readTextModeAndByteOrder(false, true);
    const double reported = m_table.Value(CDeviceStatusTable::kGasAnalyzerNoEntry, 0);
    // The range test keeps the conversion to 32 bits defined: a missing, negative or too large
    // value skips the check.
    if (reported != CDeviceStatusTable::kNoValue && reported >= 0 && reported <= 4294967295.0)
        CheckMesswerkNr(static_cast<std::uint32_t>(reported));
}

int sDeviceReader::Step()
{
    // Read once, so every state passed within this step sees the same error state.
    const bool masterError = m_device.Master().ErrorState();
    int state = m_state;
    // "continue as" moves to the next state within the same step.
    for (int guard = 0; guard < 16; ++guard) {
        switch (state) {
        case 0:
            m_table.SetUp();
            state = 1;
            continue;
        case 1:
            // Starting over releases every earlier registration, so only the three identification
            // blocks are requested.
            dropBlocks();
            m_device.Master().AddBlock(m_subscription, kIdentBlockStart, kIdentBlockCount);
            m_device.Master().AddBlock(m_subscription, kMatrixVersionRegister, 1);
            m_device.Master().AddBlock(m_subscription, kByteOrderRegister, 1);
            m_state = 2;
            return m_state;
        case 2:
            if (masterError) {
                m_state = 1;
                return m_state;
            }
            // Blocks not yet valid have not been read by the master; stay in state 2 for the next
            // step.
            if (!blocksValid()) {
                m_state = 2;
                return m_state;
            }
            // A failed identification restarts at once: state 1 re-registers and returns 2 within
            // this same step.
            if (!identify()) {
                state = 1;
                continue;
            }
            m_table.SetUp();
            m_identificationTime = now();
            state = 4;
            continue;
        case 4: {
            const sMatrixDevice md = m_device.MatrixDevice();
            const CDeviceValue* variant = m_device.Model().Variant(m_device.Model().Matrix().find(&md, "GCVariante"), m_device);
            // Without a GCVariante for this version the alternate access flag is left as it was
            // and the text mode comes next.
            if (!variant) {
                state = 7;
                continue;
            }
            dropBlocks();
            m_device.Master().AddBlock(m_subscription, variant->registerNo, variant->registerCount);
            m_state = 5;
            return m_state;
        }
        case 5:
        case 8:
        case 14:
            // Shared waiting state of the three registrations: a master error restarts
            // identification, invalid blocks keep the same state, and valid ones go on to 6, 9 or
            // 15.
            if (masterError) {
                m_state = 1;
                return m_state;
            }
            if (!blocksValid()) {
                m_state = state;
                return m_state;
            }
            state = state == 5 ? 6 : state == 8 ? 9 : 15;
            continue;
        case 6: {
            int value = 0;
            if (readSettingMacro("GCVariante", value))
                m_device.Identity().alternateAccess = value == 1;
            state = 7;
            continue;
        }
        case 7: {
            const sMatrixDevice md = m_device.MatrixDevice();
            const CDeviceValue* variant =
                m_device.Model().Variant(m_device.Model().Matrix().find(&md, "ModbusTcpTextMode"), m_device);
            // Dropping here also clears m_codingRegistered, so the next registerTable adds the
            // coding blocks again.
            dropBlocks();
            if (!variant) {
                registerTable();
                m_state = 14;
                return m_state;
            }
            m_device.Master().AddBlock(m_subscription, variant->registerNo, variant->registerCount);
            m_state = 8;
            return m_state;
        }
        case 9:
            // Only the text mode is read here; the byte order came from register 2017 in identify.
            readTextModeAndByteOrder(true, false);
            registerTable();
            m_state = 14;
            return m_state;
        // Runs on every pass of the sampling loop; entries already registered are not added twice.
        case 13:
            registerTable();
            m_state = 14;
            return m_state;
        case 15:
            // m_state is 15 during Sample so that afterSample, which acts only in states 13 and
            // 15, runs its check.
            m_state = 15;
            readTextModeAndByteOrder(true, true);
            m_table.Sample(now(), [this] { afterSample(); });
            // Ready stays set once a sample found every block valid and no master error.
            if (m_subscription.AllValid() && !m_device.Master().ErrorState())
                m_ready = true;
            // Back to 13, so the loop repeats: register, wait for valid blocks, sample.
            m_state = 13;
            return m_state;
        default:
            // Any other state, including 3, 10, 11 and 12, restarts identification.
            m_state = 1;
            return m_state;
        }
    }
    return m_state;
}

} // namespace qrn
