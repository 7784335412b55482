#include "core/device/CDeviceEvents.h"

#include "core/base/CMessageLists.h"
#include "core/device/CDevice.h"

namespace qrn {

EMesswerkChoice CDeviceEvents::AskUnexpectedMesswerkNr(CDevice& device, std::uint32_t expected, std::uint32_t reported)
{
    // Nobody to ask: keep the expected number and mark the reported one as impossible, so that
    // no reference data are thrown away behind the user's back.
    device.Messages().AddDeviceMessage(device.Name(),
                                       "unexpected measuring unit number %u (expected %u); connection to be checked",
                                       reported, expected);
    return EMesswerkChoice::CannotBe;
}

} // namespace qrn
