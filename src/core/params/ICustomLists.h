#pragma once

#include "core/lists/ICustomLists.h"

#include <map>

namespace qrn {

// Lists held in memory (tests, the command line's one-list files).
class CStaticCustomLists : public ICustomLists {
public:
    void Add(const std::string& name, std::set<std::string> macros)
    {
        if (!m_lists.count(name))
            m_order.push_back(name);
        m_lists[name] = std::move(macros);
    }
    bool MacrosOfList(const std::string& title, std::set<std::string>& macros) const override
    {
        const auto it = m_lists.find(title);
        if (it == m_lists.end())
            return false;
        macros.insert(it->second.begin(), it->second.end());
        return true;
    }
    std::vector<std::string> UserListTitles() const override { return m_order; }
    // Macros of the list `name`; empty when there is no such list.
    std::set<std::string> Macros(const std::string& name) const
    {
        std::set<std::string> macros;
        MacrosOfList(name, macros);
        return macros;
    }

private:
    std::vector<std::string> m_order;
    std::map<std::string, std::set<std::string>> m_lists;
};

} // namespace qrn
