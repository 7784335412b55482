/*
 * Keeps the register blocks of one master in a map keyed by start register, reference counted
 * through Add and Release, and turns them into merged read requests for the polling cycle.
 * NextRequest walks the map from where the previous request stopped. Distribute copies a response
 * into the blocks it wholly covers, and Invalidate clears their valid flag after a failed read, so
 * Get answers valid only for data from the last good read. Every method takes the one mutex, so
 * subscribers' registrations and the worker's cycle can run on different threads.
 */
#include "core/comm/CBlockCache.h"

#include <algorithm>
#include <cstring>

#include "core/comm/ModbusFrame.h"

namespace qrn {

sWert* CBlockCache::Add(int start, int count)
{
    if (count < 1 || count > modbus::kMaxRegistersPerRequest || start < 0)
        return nullptr;
    std::lock_guard lock(m_lock);
    auto& slot = m_blocks[start];
    if (!slot)
        slot = std::make_unique<sWert>();
    sWert& block = *slot;
    // A count of 0 marks a slot just created here. An existing block keeps its start, count, data
    // and valid flag, so a second subscriber asking for another count shares the first one's
    // block.
    if (block.count == 0) {
        block.start = start;
        block.count = count;
        block.data.assign(static_cast<std::size_t>(2 * count), 0);
        block.valid = false;
        block.references = 0;
        block.owner = this;
    }
    ++block.references;
    return &block;
}

void CBlockCache::Release(sWert* block)
{
    Release(std::span<sWert* const>(&block, 1));
}

void CBlockCache::Release(std::span<sWert* const> blocks)
{
    std::lock_guard lock(m_lock);
    for (sWert* block : blocks) {
        // A null entry is skipped, and a block still referenced by another registration stays. The
        // erase also checks that the map still holds this very block at its start.
        if (!block || --block->references > 0)
            continue;
        auto it = m_blocks.find(block->start);
        if (it != m_blocks.end() && it->second.get() == block)
            m_blocks.erase(it);
    }
}

bool CBlockCache::Get(int start, int count, std::uint8_t* out) const
{
    std::lock_guard lock(m_lock);
    auto it = m_blocks.find(start);
    if (it == m_blocks.end() || it->second->count != count || count == 0)
        return false;
    std::memcpy(out, it->second->data.data(), it->second->data.size());
    return it->second->valid;
}

sWert* CBlockCache::Find(int start) const
{
    std::lock_guard lock(m_lock);
    auto it = m_blocks.find(start);
    return it == m_blocks.end() ? nullptr : it->second.get();
}

sReadRequest CBlockCache::NextRequest(const sReadRequest& previous) const
{
    std::lock_guard lock(m_lock);
    sReadRequest request;
    if (previous.count > 0 && previous.nextStart < 0)
        return request; // the previous request took the last blocks: the cycle is complete

    // A cycle continues at the first block the previous request did not take, not behind the
    // registers it covered: a block that starts inside the previous request but reaches too
    // far to be merged into it is read on its own instead of being skipped for good.
    auto it = previous.count > 0 ? m_blocks.lower_bound(previous.nextStart) : m_blocks.begin();
    bool first = true;
    for (; it != m_blocks.end(); ++it) {
        const sWert& block = *it->second;
        if (block.count == 0)
            continue;
        int end = block.start + block.count;
        if (first) {
            request.start = block.start;
            request.count = block.count;
            first = false;
            continue;
        }
        // Example with a gap of 20 and a limit of 100, for blocks 0+10, 25+5 and 50+60. The first
        // block gives start 0, count 10. Block 25 is near (25 <= 30) and fits (30 <= 100), so the
        // count becomes 30. Block 50 is near (50 <= 50) but ends at 110 > 100, so nextStart is 50.
        // The next call returns 50+60 with nextStart -1, and the call after that returns count 0.
        bool near = block.start <= request.start + request.count + modbus::kMergeGapRegisters;
        bool fits = end <= request.start + modbus::kMaxRegistersPerRequest;
        if (!near || !fits) {
            request.nextStart = block.start;
            break;
        }
        request.count = std::max(request.count, end - request.start);
    }
    return request;
}

void CBlockCache::Distribute(const sReadRequest& request, std::span<const std::uint8_t> data)
{
    std::lock_guard lock(m_lock);
    int requestEnd = request.start + request.count;
    for (auto it = m_blocks.lower_bound(request.start); it != m_blocks.end() && it->first < requestEnd; ++it) {
        sWert& block = *it->second;
        // Only blocks wholly inside the response get data; one reaching past it has its own request.
        if (block.count == 0 || block.start + block.count > requestEnd)
            continue;
        auto offset = static_cast<std::size_t>(2 * (block.start - request.start));
        // Guards against a response shorter than the request; such a block keeps its old data and
        // valid flag.
        if (offset + block.data.size() > data.size())
            continue;
        std::memcpy(block.data.data(), data.data() + offset, block.data.size());
        block.valid = true;
    }
}

void CBlockCache::Invalidate(const sReadRequest& request)
{
    std::lock_guard lock(m_lock);
    int requestEnd = request.start + request.count;
    for (auto it = m_blocks.lower_bound(request.start); it != m_blocks.end() && it->first < requestEnd; ++it)
        if (it->second->start + it->second->count <= requestEnd)
            it->second->valid = false;
}

std::size_t CBlockCache::BlockCount() const
{
    std::lock_guard lock(m_lock);
    return m_blocks.size();
}

} // namespace qrn
