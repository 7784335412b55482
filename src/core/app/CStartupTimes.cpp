/*
 * Prints the milliseconds since Start for each named phase to the given stream, or nothing when
 * the stream is null.
 */
#include "core/app/CStartupTimes.h"

namespace qrn {

void CStartupTimes::Start()
{
    m_start = std::chrono::steady_clock::now();
    m_started = true;
}

void CStartupTimes::Mark(std::string_view phase)
{
    // Without a stream, the count is never even started.
    if (!m_out)
        return;
    if (!m_started)
        Start();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    std::fprintf(m_out, "start-up: %-24.*s %8.1f ms\n", static_cast<int>(phase.size()), phase.data(), ms);
    std::fflush(m_out);
}

} // namespace qrn
