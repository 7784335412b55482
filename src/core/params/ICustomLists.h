#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qrn {

// The user's named value lists as the parameter writer sees them: a blacklist is one of them,
// and excludes every macro it holds.
class ICustomLists {
public:
    virtual ~ICustomLists() = default;
    // Names of the user-defined lists, in their order.
    virtual std::vector<std::string> ListNames() const = 0;
    // Macros of the list `name`; empty when there is no such list.
    virtual std::set<std::string> Macros(const std::string& name) const = 0;
};

// Lists held in memory (tests, the command line's one-list files).
class CStaticCustomLists : public ICustomLists {
public:
    void Add(const std::string& name, std::set<std::string> macros)
    {
        if (!m_lists.count(name))
            m_order.push_back(name);
        m_lists[name] = std::move(macros);
    }
    std::vector<std::string> ListNames() const override { return m_order; }
    std::set<std::string> Macros(const std::string& name) const override
    {
        const auto it = m_lists.find(name);
        return it == m_lists.end() ? std::set<std::string>{} : it->second;
    }

private:
    std::vector<std::string> m_order;
    std::map<std::string, std::set<std::string>> m_lists;
};

} // namespace qrn
