#pragma once

#include "core/comm/CMbId.h"
#include "core/params/CParameterFile.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qrn {

class CDevice;
class CValueModel;

// The read set of one parameter read-out: subscribes the register blocks of every selected
// variable of a device to its master, which reads them in merged requests in the background,
// and waits until all of them hold fresh data. The subscriptions end with Release or with the
// object.
class CParReader {
public:
    CParReader(const CValueModel& model, CDevice& device);
    ~CParReader();
    CParReader(const CParReader&) = delete;
    CParReader& operator=(const CParReader&) = delete;

    // Subscribes the variables of `mask` (matrix order). Returns the number of blocks.
    int Subscribe(int mask);
    int Total() const { return static_cast<int>(m_set.Size()); }
    int Valid() const { return m_set.CountValid(); }
    // Every block read and the device's data are ok.
    bool AllValid();
    // The polling path without a window: up to `attempts` looks, `interval` apart, until every
    // block is valid; stops early when `cancel` is set. On false the subscriptions are released.
    bool WaitAllValid(const std::atomic<bool>& cancel, int attempts = 200,
                      std::chrono::milliseconds interval = std::chrono::milliseconds(100));
    void Release() { m_set.ReleaseAll(); }

    const std::vector<const CDeviceValue*>& Variables() const { return m_variables; }
    // The blocks subscribed (start, count), the unit sources' included.
    const std::vector<std::pair<int, int>>& Blocks() const { return m_blocks; }
    int Mask() const { return m_mask; }

    // The rows of the parameter file from the read values (`decimal`: the decimal character of
    // the file). With `invalid`, every variable whose text does not parse back is added as
    // "coordinate macro name value" + CR LF.
    std::vector<sParRow> Rows(char decimal, std::string* invalid = nullptr) const;

private:
    const CValueModel& m_model;
    CDevice& m_device;
    CMbId m_set;
    std::vector<const CDeviceValue*> m_variables;
    std::vector<std::pair<int, int>> m_blocks;
    int m_mask = 0;
};

// The read-out without a window: subscribes the variables of `mask` and polls up to `attempts`
// times, `interval` apart (20 s by default), until every block holds fresh data; `cancel` stops
// it early. The complete read set, or null (nothing stays subscribed).
std::unique_ptr<CParReader> ReadAll(const CValueModel& model, CDevice& device, int mask,
                                    const std::atomic<bool>& cancel, int attempts = 200,
                                    std::chrono::milliseconds interval = std::chrono::milliseconds(100));

// Number of merged read requests one polling cycle needs for `blocks` (start, count) under the
// merge rule of the master: the least a read-out of them can cost per cycle.
int MergedRequestCount(const std::vector<std::pair<int, int>>& blocks);

// Writes the parameter file of the read set (atomically: an existing file stays as it was until
// the new one is complete). Unless `automatic`, every value must parse back; otherwise nothing is
// written and the text lists the variables. Returns an empty text on success, else the message.
std::string WriteParameterFile(const CParReader& reader, const std::string& path, const sParFileLayout& layout,
                               bool automatic);

} // namespace qrn
