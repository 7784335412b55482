#include "core/comm/CMbId.h"

#include <algorithm>

#include "core/comm/CBlockCache.h"

namespace qrn {

CMbId::~CMbId()
{
    ReleaseAll();
}

bool CMbId::AllValid()
{
    if (m_allValid)
        return true;
    m_allValid = std::all_of(m_blocks.begin(), m_blocks.end(), [](const sEntry& e) { return e.block->valid.load(); });
    return m_allValid;
}

int CMbId::CountValid() const
{
    return static_cast<int>(
        std::count_if(m_blocks.begin(), m_blocks.end(), [](const sEntry& e) { return e.block->valid.load(); }));
}

void CMbId::ReleaseAll()
{
    // One master's lock at a time, each taken once: group the entries by cache in the order the
    // caches first appear.
    std::vector<bool> done(m_blocks.size(), false);
    std::vector<sWert*> group;
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        if (done[i])
            continue;
        group.clear();
        for (std::size_t j = i; j < m_blocks.size(); ++j) {
            if (!done[j] && m_blocks[j].cache == m_blocks[i].cache) {
                group.push_back(m_blocks[j].block);
                done[j] = true;
            }
        }
        m_blocks[i].cache->Release(group);
    }
    m_blocks.clear();
}

} // namespace qrn
