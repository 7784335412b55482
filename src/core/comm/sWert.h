#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace qrn {

class CBlockCache;

// One cached register block of a master (`CModbusMaster::sWert`). Lives in its master's block
// cache from the first registration until the last one is dropped.
struct sWert {
    int start = 0;
    int count = 0;                   // fixed by the first registration; 0 = empty placeholder
    std::vector<std::uint8_t> data;  // 2 x count raw register bytes, wire order
    int references = 0;              // registrations across all subscribers
    // Set by the first successful read and never cleared; staleness shows through the master's
    // error state. Atomic because subscribers look at it without the block lock.
    std::atomic<bool> valid{false};
    CBlockCache* owner = nullptr;    // the cache (one per master) that holds the block
};

} // namespace qrn
