/*
 * Simulates one device answering Modbus requests: it owns a register bank, a process model, event
 * and parameter archives, and a configuration with injected faults. handleRequest applies the
 * faults, then answer parses the PDU, reads or writes the bank, archives every written variable
 * and lets onWritten apply coding and identity changes. advance steps the process one second at a
 * time and archives events as they come and go; the constructor replays two hours of history so
 * the archive starts filled. Public entry points take m_lock, while the helpers they call take no
 * lock of their own.
 */
#include "tools/gcsim/SimDevice.h"

#include <algorithm>
#include <cstdio>

namespace qrn::sim {

namespace {

// The identification block holds its registers as little-endian words: a master compares the
// raw bytes of each register read as a little-endian number.
std::uint16_t littleEndianWord(int value)
{
    // Swaps the two bytes of a word: 'Q' (0x51) becomes 0x5100, whose high-first wire bytes read
    // back as 0x0051 in little endian.
    return static_cast<std::uint16_t>(((value & 0xFF) << 8) | ((value >> 8) & 0xFF));
}

} // namespace

SimDevice::SimDevice(SimDeviceConfig config, std::vector<SimVariable> layout, int matrixVersion)
    : m_config(std::move(config)),
      m_matrixVersion(matrixVersion),
      m_bank(std::move(layout), m_config.coding),
      m_process(m_config.process, m_bank)
{
    // The identity is published after the process is initialised, and the history replay runs
    // last, from the process's device time.
    m_process.initialise();
    publishIdentity();
    replayEventHistory();
}

namespace {

// Class letters of the event archive: A alarm (error), W warning, H hint.
char classLetter(SimEvent::Kind kind)
{
    // Any other kind falls back to W.
    switch (kind) {
    case SimEvent::Kind::Error: return 'A';
    case SimEvent::Kind::Warning: return 'W';
    case SimEvent::Kind::Hint: return 'H';
    }
    return 'W';
}

constexpr long kArchivedHistorySeconds = 2 * 3600;

} // namespace

void SimDevice::recordEvents(long elapsed, std::int64_t time)
{
    // Compares the events active at elapsed with those archived as active last time: a vanished
    // one is archived as "-A <text>" and the like, a new one with "+".
    const std::vector<const SimEvent*> active = m_process.activeEventsAt(elapsed);
    auto contains = [](const std::vector<const SimEvent*>& set, const SimEvent* e) {
        return std::find(set.begin(), set.end(), e) != set.end();
    };
    // Ends are archived before starts, so an event replaced within one second logs its end first.
    for (const SimEvent* gone : m_archivedActive)
        if (!contains(active, gone))
            m_archives.addEvent(time, std::string("-") + classLetter(gone->kind) + " " + gone->text);
    for (const SimEvent* came : active)
        if (!contains(m_archivedActive, came))
            m_archives.addEvent(time, std::string("+") + classLetter(came->kind) + " " + came->text);
    // Events are matched by pointer, so this relies on the process returning the same SimEvent
    // objects each time.
    m_archivedActive = active;
}

void SimDevice::replayEventHistory()
{
    // A device that has run for a while has a history: the schedule of the last two hours.
    const std::int64_t now = m_process.deviceTime();
    // Example: the event state at elapsed 1 is archived at now - 7199 and that at elapsed 7200 at
    // now, one recordEvents per second.
    for (long e = 1; e <= kArchivedHistorySeconds; ++e)
        recordEvents(e, now - kArchivedHistorySeconds + e);
}

std::vector<int> SimDevice::variablesIn(int start, int count) const
{
    std::vector<int> covered;
    // Consecutive registers of one variable add it once, and registers without a variable are
    // skipped, so a request over two variables yields both indices in register order.
    for (int reg = start; reg < start + count; ++reg) {
        const int index = m_bank.variableAt(reg);
        if (index != SimRegisterBank::kNoVariable && (covered.empty() || covered.back() != index))
            covered.push_back(index);
    }
    return covered;
}

std::string SimDevice::valueText(int index) const
{
    const SimVariable& variable = m_bank.variables()[static_cast<std::size_t>(index)];
    const SimValue& value = m_bank.value(index);
    if (isTextType(variable.type))
        return value.text;
    char text[32];
    // %.7g keeps up to seven significant digits, e.g. 12.3456789 becomes "12.34568".
    std::snprintf(text, sizeof text, "%.7g", value.number);
    return text;
}

std::vector<std::uint8_t> SimDevice::eventArchive() const
{
    std::lock_guard lock(m_lock);
    return m_archives.eventArchive();
}

std::vector<std::uint8_t> SimDevice::parameterArchive() const
{
    std::lock_guard lock(m_lock);
    return m_archives.parameterArchive();
}

std::string SimDevice::chromDateListing() const
{
    std::lock_guard lock(m_lock);
    return m_process.chromatograms().dateListing();
}

std::string SimDevice::chromFileListing(std::string_view group) const
{
    std::lock_guard lock(m_lock);
    return m_process.chromatograms().fileListing(group);
}

std::optional<std::string> SimDevice::chromFile(std::string_view remotePath) const
{
    std::lock_guard lock(m_lock);
    return m_process.chromatograms().file(remotePath);
}

std::vector<std::string> SimDevice::activeEventTexts() const
{
    std::lock_guard lock(m_lock);
    std::vector<std::string> texts;
    for (const SimEvent* e : m_process.activeEvents())
        texts.push_back(std::string(1, classLetter(e->kind)) + " " + e->text);
    return texts;
}

void SimDevice::setNumber(int index, double number)
{
    // A macro the layout lacks comes in as kNoVariable and is skipped, so a matrix version without
    // that field is left as it is.
    if (index == SimRegisterBank::kNoVariable)
        return;
    SimValue v = m_bank.value(index);
    v.number = number;
    m_bank.setValue(index, v);
}

void SimDevice::publishIdentity()
{
    // Zeroes the ten registers from kIdentificationBlock before the signature and type code are
    // written.
    for (int r = kIdentificationBlock; r < kIdentificationBlock + 10; ++r)
        m_bank.setFixedRegister(r, 0);
    m_bank.setFixedRegister(kSignatureRegister, littleEndianWord('Q'));
    m_bank.setFixedRegister(kSignatureRegister + 1, littleEndianWord('R'));
    m_bank.setFixedRegister(kSignatureRegister + 2, littleEndianWord('N'));
    m_bank.setFixedRegister(kTypeCodeRegister, littleEndianWord(m_config.typeCode));

    // Both flags are 1 for HighWordFirst and Utf16, else 0, as published in the registers and
    // variables below.
    const int byteOrder = m_config.coding.byteOrder == ByteOrder::HighWordFirst ? 1 : 0;
    const int textMode = m_config.coding.textMode == TextMode::Utf16 ? 1 : 0;
    // Registers 200 and 2017 are variables in most matrix versions; where a version has none
    // there, the device still answers them.
    if (m_bank.variableAt(kVersionRegister) == SimRegisterBank::kNoVariable)
        m_bank.setFixedRegister(kVersionRegister, static_cast<std::uint16_t>(m_matrixVersion));
    else
        setNumber(m_bank.variableAt(kVersionRegister), m_matrixVersion);
    if (m_bank.variableAt(kByteOrderRegister) == SimRegisterBank::kNoVariable)
        m_bank.setFixedRegister(kByteOrderRegister, static_cast<std::uint16_t>(byteOrder));
    else
        setNumber(m_bank.variableAt(kByteOrderRegister), byteOrder);
    setNumber(m_bank.indexOf("MatrixVersion"), m_matrixVersion);
    setNumber(m_bank.indexOf("ModbusTcpByteOrder"), byteOrder);
    setNumber(m_bank.indexOf("ModbusTcpTextMode"), textMode);
    setNumber(m_bank.indexOf("GCVariante"), m_config.variant);
    setNumber(m_bank.indexOf("GasAnalyzerNo"), static_cast<double>(m_config.measuringUnitNo));
}

void SimDevice::onWritten(const std::vector<int>& changed)
{
    // Works on a copy so that the bank and identity are touched only when the coding really
    // changed.
    SimCoding coding = m_config.coding;
    for (int index : changed) {
        const SimVariable& variable = m_bank.variables()[static_cast<std::size_t>(index)];
        const double v = m_bank.value(index).number;
        // Any non-zero byte order selects HighWordFirst; a text mode other than 0 or 1 is ignored.
        if (variable.macro == "ModbusTcpByteOrder" || index == m_bank.variableAt(kByteOrderRegister))
            coding.byteOrder = v != 0 ? ByteOrder::HighWordFirst : ByteOrder::LowWordFirst;
        else if (variable.macro == "ModbusTcpTextMode" && (v == 0 || v == 1))
            coding.textMode = v == 1 ? TextMode::Utf16 : TextMode::CodePage437;
        else if (variable.macro == "GCVariante")
            m_config.variant = static_cast<int>(v);
        else if (variable.macro == "GasAnalyzerNo")
            m_config.measuringUnitNo = static_cast<long>(v);
    }
    // Recoding happens once after all changed variables are applied, so a write that sets both
    // flags recodes the bank a single time.
    if (!(coding == m_config.coding)) {
        m_config.coding = coding;
        m_bank.setCoding(coding);
        // Republishing rewrites the byte order and text mode variables, so a written byte order of
        // 5 reads back as 1.
        publishIdentity();
    }
}

SimRegisterBank::Refusal SimDevice::forcedException(int start, int count, bool write) const
{
    for (const SimForcedException& forced : m_config.faults.exceptions) {
        if (forced.writesOnly && !write)
            continue;
        // The request overlaps the fault range: a read of 10 registers from 100 hits a fault
        // covering 105..120. The first matching fault wins.
        if (start <= forced.last && start + count - 1 >= forced.first)
            return static_cast<modbus::ExceptionCode>(forced.code);
    }
    return std::nullopt;
}

std::vector<std::uint8_t> SimDevice::answer(const std::uint8_t* pdu, std::size_t size)
{
    // Unit and function are read before any check, so size must be at least 2, which handleRequest
    // ensures.
    const std::uint8_t unit = pdu[0];
    const std::uint8_t function = pdu[1];
    auto refuse = [&](modbus::ExceptionCode code) {
        return modbus::BuildExceptionResponse(unit, function, static_cast<std::uint8_t>(code));
    };
    // Unknown functions are refused before parsing, malformed requests get IllegalDataValue, and
    // forced faults apply before any bank access.
    if (!modbus::IsReadFunction(function) && !modbus::IsWriteFunction(function))
        return refuse(modbus::ExceptionCode::IllegalFunction);
    const modbus::sRequest request = modbus::ParseRequest({pdu, size});
    if (!request.error.empty())
        return refuse(modbus::ExceptionCode::IllegalDataValue);
    if (auto forced = forcedException(request.start, request.count, modbus::IsWriteFunction(function)))
        return refuse(*forced);

    if (modbus::IsReadFunction(function)) {
        std::vector<std::uint8_t> data;
        if (auto refusal = m_bank.read(request.start, request.count, data))
            return refuse(*refusal);
        return modbus::BuildReadResponse(unit, function, data);
    }
    std::vector<int> changed;
    const std::vector<int> covered = variablesIn(request.start, request.count);
    // Old values are captured as text before the write so each archived change can show before and
    // after.
    std::vector<std::string> before;
    for (int index : covered)
        before.push_back(valueText(index));
    // The flag passed is whether the device is variant 1, the case isGateway reports.
    if (auto refusal = m_bank.write(request.start, request.count, request.data.data(), m_config.variant == 1, changed))
        return refuse(*refusal);
    // Every accepted write goes to the parameter archive, also one that kept the value.
    for (std::size_t i = 0; i < covered.size(); ++i)
        m_archives.addParameterChange(m_process.deviceTime(), m_bank.variables()[static_cast<std::size_t>(covered[i])].reg,
                                      before[i], valueText(covered[i]));
    onWritten(changed);
    return modbus::BuildWriteResponse(unit, function, request.start, request.count);
}

SimReply SimDevice::handleRequest(const std::uint8_t* pdu, std::size_t size)
{
    std::lock_guard lock(m_lock);
    SimReply reply;
    // A PDU shorter than unit and function gets no answer and is not counted as a request.
    if (size < 2) {
        reply.kind = SimReply::Kind::Silent;
        return reply;
    }
    ++m_requests;
    const SimFaults& faults = m_config.faults;
    // Outage windows follow process time: with outageEvery 600 and outageFor 30, the first 30
    // seconds of every 10 minutes stay silent.
    if (faults.outageEvery > 0 && m_process.elapsedSeconds() % faults.outageEvery < faults.outageFor) {
        reply.kind = SimReply::Kind::Silent;
        return reply;
    }
    // Silence and drop count requests, e.g. silenceEvery 5 leaves every fifth request unanswered;
    // silence is checked first when both match.
    if (faults.silenceEvery > 0 && m_requests % static_cast<std::uint64_t>(faults.silenceEvery) == 0) {
        reply.kind = SimReply::Kind::Silent;
        return reply;
    }
    if (faults.dropEvery > 0 && m_requests % static_cast<std::uint64_t>(faults.dropEvery) == 0) {
        reply.kind = SimReply::Kind::Drop;
        return reply;
    }
    reply.pdu = answer(pdu, size);
    // m_answers counts only answered requests, so badCrcEvery picks every n-th answer, not every
    // n-th request.
    ++m_answers;
    reply.corruptCrc =
        faults.badCrcEvery > 0 && m_answers % static_cast<std::uint64_t>(faults.badCrcEvery) == 0;
    // The delay and CRC corruption are only marked in the reply; applying them is left to the code
    // that sends it.
    reply.delayMs = faults.latencyMs;
    return reply;
}

void SimDevice::advance(int seconds)
{
    std::lock_guard lock(m_lock);
    // At most one hour per call, in one-second steps so each event change is archived at its own
    // second; a negative count does nothing.
    for (int s = 0; s < std::clamp(seconds, 0, 3600); ++s) {
        m_process.advance(1);
        recordEvents(m_process.elapsedSeconds(), m_process.deviceTime());
    }
    // The exchange happens once: the unit number switches, exchangeAfter is zeroed so it cannot
    // repeat, and the GasAnalyzerNo variable follows.
    if (m_config.exchangeAfter > 0 && m_process.elapsedSeconds() >= m_config.exchangeAfter &&
        m_config.measuringUnitNo != m_config.exchangedUnitNo) {
        m_config.measuringUnitNo = m_config.exchangedUnitNo;
        m_config.exchangeAfter = 0;
        setNumber(m_bank.indexOf("GasAnalyzerNo"), static_cast<double>(m_config.measuringUnitNo));
    }
}

std::optional<SimValue> SimDevice::value(std::string_view macro) const
{
    std::lock_guard lock(m_lock);
    const int index = m_bank.indexOf(macro);
    if (index == SimRegisterBank::kNoVariable)
        return std::nullopt;
    return m_bank.value(index);
}

bool SimDevice::setValue(std::string_view macro, const SimValue& value)
{
    std::lock_guard lock(m_lock);
    const int index = m_bank.indexOf(macro);
    if (index == SimRegisterBank::kNoVariable)
        return false;
    m_bank.setValue(index, value);
    // Coding and identity changes apply as for a Modbus write, but no parameter change is
    // archived.
    onWritten({index});
    return true;
}

SimDeviceConfig SimDevice::config() const
{
    std::lock_guard lock(m_lock);
    return m_config;
}

bool SimDevice::isGateway() const
{
    std::lock_guard lock(m_lock);
    return m_config.variant == 1;
}

SimCoding SimDevice::coding() const
{
    std::lock_guard lock(m_lock);
    return m_config.coding;
}

std::size_t SimDevice::variableCount() const
{
    std::lock_guard lock(m_lock);
    return m_bank.variables().size();
}

} // namespace qrn::sim
