#include "ListFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// "usrlist.xml", "deflist.xml" and the site file's lists come from users and other
// installations: any bytes give lists or a reason, and lists that were read are written and read
// back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const sListFuzzWorld world;
    const std::vector<qrn::CDevice*> devices(world.devices.begin(), world.devices.end());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const qrn::sListFileRead read = qrn::ParseValueListFile(bytes, qrn::kListSite, world.lookup(), devices);
    if (!read.error.empty())
        return 0;
    std::vector<qrn::ListPtr> lists;
    for (const qrn::sValueList& list : read.lists)
        lists.push_back(std::make_shared<const qrn::sValueList>(list));
    const std::string written = qrn::WriteValueListFile(lists, qrn::kListSite, devices);
    const qrn::sListFileRead again = qrn::ParseValueListFile(written, qrn::kListSite, world.lookup(), devices);
    if (!again.error.empty() || again.lists != read.lists)
        std::abort();
    return 0;
}
