#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>

#include "core/comm/sWert.h"

namespace qrn {

// One merged read request. `nextStart` is the start register of the first block the walk did
// not take (where the next request of the cycle begins), -1 when none is left.
struct sReadRequest {
    int start = 0;
    int count = 0;
    int nextStart = -1;
    bool operator==(const sReadRequest&) const = default;
};

// The register blocks of one master, sorted by start register, at most one per start, under the
// block lock. Shared (std::shared_ptr) by the master and by every subscriber entry that points
// into it, so a subscriber that outlives the master still releases safely.
class CBlockCache {
public:
    CBlockCache() = default;
    CBlockCache(const CBlockCache&) = delete;
    CBlockCache& operator=(const CBlockCache&) = delete;

    // Finds or creates the block at `start` and adds one reference. A new block takes `count`;
    // an existing one keeps its own. Returns nullptr (nothing registered) for a count outside
    // 1..100: such a block could never be read in one request.
    sWert* Add(int start, int count);
    // Drops one reference; frees the block at 0.
    void Release(sWert* block);
    void Release(std::span<sWert* const> blocks);
    // Copies 2 x count bytes when a block with that start and count exists; answers its valid
    // flag (false and nothing copied otherwise).
    bool Get(int start, int count, std::uint8_t* out) const;
    sWert* Find(int start) const;

    // The merge rule: beginning with the block at previous.nextStart (or the first block when the
    // previous request was empty, a new cycle), take blocks while each starts at most 20 registers
    // behind the end taken so far and ends at most 100 registers after the request start. A block
    // that lies inside the part taken leaves the count unchanged. count 0: the cycle is complete.
    sReadRequest NextRequest(const sReadRequest& previous) const;
    // Hands the response data to every block that lies wholly inside the request.
    void Distribute(const sReadRequest& request, std::span<const std::uint8_t> data);
    // Marks every block that the request would have filled as not valid: a failed request must
    // not leave its blocks showing the values of an earlier answer.
    void Invalidate(const sReadRequest& request);

    std::size_t BlockCount() const;

private:
    mutable std::mutex m_lock;
    std::map<int, std::unique_ptr<sWert>> m_blocks;
};

} // namespace qrn
