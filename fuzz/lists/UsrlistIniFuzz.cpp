#include "ListFuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The older "usrlist.ini" is 8-bit text of any age: every list imported has a title that is
// unique and not taken, and at least one known entry.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const sListFuzzWorld world;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> taken{"Vorhanden"};
    const std::vector<qrn::sValueList> lists = qrn::ImportUsrlistIni(bytes, world.lookup(), taken);
    std::vector<std::string> titles = taken;
    for (const qrn::sValueList& list : lists) {
        if (list.title.empty() || list.entries.empty() || std::find(titles.begin(), titles.end(), list.title) != titles.end())
            std::abort();
        titles.push_back(list.title);
    }
    return 0;
}
