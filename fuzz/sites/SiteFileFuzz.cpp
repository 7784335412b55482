#include "core/sites/SiteFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Site files come from users and from imports: any bytes must give a site or a reason, and a site
// that was read must survive writing and reading again unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qrn::sSiteFile site;
    if (!qrn::ParseSiteFile(bytes, site).empty())
        return 0;
    const std::string written = qrn::WriteSiteFile(site);
    qrn::sSiteFile again;
    if (!qrn::ParseSiteFile(written, again).empty())
        std::abort();
    if (qrn::WriteSiteFile(again) != written)
        std::abort();
    return 0;
}
