// Any byte stream a master may send, over TCP or RTU, into a device: framing, request checks,
// register reads and writes (which recode the device when they hit its byte order or text mode).

#include "tools/gcsim/SimDevice.h"
#include "tools/gcsim/SimFraming.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace qrn::sim;

namespace {

SimVariable variable(const char* macro, int reg, int count, SimType type, bool writable = true)
{
    SimVariable v;
    v.macro = macro;
    v.reg = reg;
    v.count = count;
    v.type = type;
    v.writable = writable;
    v.writableAlternate = writable;
    return v;
}

std::vector<SimVariable> layout()
{
    std::vector<SimVariable> l{
        variable("MatrixVersion", 200, 1, SimType::Integer, false),
        variable("ModbusTcpByteOrder", 2017, 1, SimType::Menue),
        variable("ModbusTcpTextMode", 2016, 1, SimType::Menue),
        variable("GCVariante", 211, 1, SimType::Integer),
        variable("Messort", 201, 10, SimType::Text),
        variable("Codewort", 2040, 4, SimType::Code),
        variable("SetColumnTemp_0", 610, 2, SimType::Float),
        variable("ColumnTemp_0", 612, 2, SimType::Float, false),
        variable("RF_C1", 3100, 4, SimType::Double),
        variable("DeviceTime", 2100, 2, SimType::Unixtime),
        variable("GasAnalyzerNo", 359, 2, SimType::Long),
        variable("UnitHs", 246, 1, SimType::Menue),
        variable("Edge", 65534, 2, SimType::Float),
    };
    l[11].optionCount = 3;
    l[6].minimum = 30;
    l[6].maximum = 150;
    return l;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // A fresh device per input, so that a finding replays on its own.
    static const std::vector<SimVariable> kLayout = layout();
    SimDevice device({}, kLayout, 310);
    const bool rtu = data[0] & 1;
    std::vector<std::uint8_t> in(data + 1, data + size);
    if (rtu) {
        std::vector<std::uint8_t> frame;
        for (bool quiet : {false, true}) {
            while (takeRtuFrame(in, quiet, frame) == SimTake::Request)
                device.handleRequest(frame.data(), frame.size() - 2);
        }
    } else {
        SimTcpRequest request;
        while (takeTcpRequest(in, request) == SimTake::Request)
            device.handleRequest(request.pdu.data(), request.pdu.size());
    }
    device.advance(1);
    return 0;
}
