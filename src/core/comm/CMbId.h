#pragma once

#include <memory>
#include <vector>

namespace qrn {

class CBlockCache;
struct sWert;

// A subscriber's handle on the register blocks it registered (with CModbusMaster::AddBlock),
// possibly with several masters. Used from one thread; not locked itself.
class CMbId {
public:
    CMbId() = default;
    CMbId(const CMbId&) = delete;
    CMbId& operator=(const CMbId&) = delete;
    virtual ~CMbId();

    // True when every registered block has been read at least once (no blocks: true). Once true
    // it stays true until the next registration.
    bool AllValid();
    // Registrations whose block has been read at least once (for progress displays).
    int CountValid() const;
    // Drops every registration, taking each master's block lock once.
    void ReleaseAll();
    std::size_t Size() const { return m_blocks.size(); }

private:
    friend class CModbusMaster;
    struct sEntry {
        std::shared_ptr<CBlockCache> cache;
        sWert* block = nullptr;
    };
    std::vector<sEntry> m_blocks; // registration order; a block may appear more than once
    bool m_allValid = false;
};

} // namespace qrn
