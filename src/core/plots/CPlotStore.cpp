/*
 * Keeps the program's plot lists in one array of owned pointers, with default and user plots first
 * and site plots last, and loads, saves and changes them by source. Load rebuilds the default and
 * user part from the program and user-data files and leaves the site plots at the end;
 * LoadSitePlots replaces only the site part. Change, RemoveSiteDevice and MoveSiteDevices edit the
 * array in place and then write back the file of each source they touched. Change, and the removal
 * of an emptied site plot, are announced to the observers before and after. The default plot name
 * lives in an outside string that the store updates when that plot is replaced or removed.
 */
#include "core/plots/CPlotStore.h"

#include "core/base/AtomicFile.h"
#include "core/base/Texts.h"

#include <algorithm>
#include <filesystem>

namespace qrn {

namespace {
constexpr int kTextNewPlotName = 101; // "Benutzerdefinierter Plot %d"
}

// Drops every non-site plot, then gathers default and user plots in a fresh vector, so the site
// plots, moved in last, keep their place at the end.
std::string CPlotStore::Load(int deviceCount)
{
    std::string messages;
    m_plots.erase(std::remove_if(m_plots.begin(), m_plots.end(),
                                 [](const auto& p) { return p->source != EPlotSource::Site; }),
                  m_plots.end());
    std::vector<std::unique_ptr<sPlotList>> loaded;
    // Appends a read result's messages and moves its plots into owned entries, in file order.
    auto take = [&](sPlotReadResult& result) {
        messages += result.errors;
        for (auto& plot : result.plots)
            loaded.push_back(std::make_unique<sPlotList>(std::move(plot)));
    };
    auto readFile = [&](const std::string& path, EPlotSource source) {
        std::string bytes;
        // A missing or unreadable file returns false without a message; for the user file, this is
        // what lets the legacy conversion run.
        if (!std::filesystem::exists(path) || !readWholeFile(path, bytes))
            return false;
        sPlotReadResult result;
        // Even when parsing reports an error, the plots in the result are still taken below.
        if (std::string error = ParsePlotFile(bytes, path, source, m_setup.lookup, deviceCount, result); !error.empty())
            messages += error + "\n";
        take(result);
        return true;
    };
    readFile(m_setup.programFolder + "/defplot.xml", EPlotSource::Default);
    bool converted = false;
    // usrplot.ini is considered only when usrplot.xml could not be read.
    if (!readFile(UserFilePath(), EPlotSource::User)) {
        const std::string iniPath = m_setup.userDataFolder + "/usrplot.ini";
        std::string text;
        if (std::filesystem::exists(iniPath) && readWholeFile(iniPath, text)) {
            // At this point only default plots are loaded, so only their names go to the legacy
            // parser.
            std::vector<std::string> names;
            for (const auto& p : loaded)
                names.push_back(p->name);
            sPlotReadResult result = ParseLegacyPlotIni(text, iniPath, m_setup.lookup, names);
            // A conversion that yields at least one plot is written to usrplot.xml below, so a
            // later Load reads the XML file instead.
            converted = !result.plots.empty();
            take(result);
        }
    }
    // Site plots stay behind the default and user plots.
    for (auto& p : m_plots)
        loaded.push_back(std::move(p));
    m_plots = std::move(loaded);
    // Saved only after m_plots holds the new list, because SaveUserPlots takes the user plots from
    // m_plots.
    if (converted)
        if (std::string error = SaveUserPlots(); !error.empty())
            messages += error + "\n";
    return messages;
}

std::string CPlotStore::LoadSitePlots(const std::vector<std::string>& elements, const std::string& siteFileName,
                                      int deviceCount)
{
    // Only site plots are replaced; default and user plots keep their places before them.
    m_plots.erase(std::remove_if(m_plots.begin(), m_plots.end(),
                                 [](const auto& p) { return p->source == EPlotSource::Site; }),
                  m_plots.end());
    std::string messages;
    // Each element is parsed on its own under the site file name; an element's error line comes
    // before that element's collected errors.
    for (const std::string& element : elements) {
        sPlotReadResult result;
        if (std::string error = ParsePlotFile(element, siteFileName, EPlotSource::Site, m_setup.lookup, deviceCount, result);
            !error.empty())
            messages += error + "\n";
        messages += result.errors;
        for (auto& plot : result.plots)
            m_plots.push_back(std::make_unique<sPlotList>(std::move(plot)));
    }
    return messages;
}

const sPlotList* CPlotStore::Find(const std::string& name) const
{
    for (const auto& p : m_plots)
        if (p->name == name)
            return p.get();
    return nullptr;
}

std::vector<const sPlotList*> CPlotStore::plotsOf(EPlotSource source) const
{
    std::vector<const sPlotList*> out;
    for (const auto& p : m_plots)
        if (p->source == source)
            out.push_back(p.get());
    return out;
}

void CPlotStore::notify(bool after, const sPlotList* oldPlot, const sPlotList* newPlot) const
{
    // A copy: an observer may stop listening while it is told.
    const auto observers = m_observers;
    for (const auto& [id, o] : observers)
        o(after, oldPlot, newPlot);
}

std::string CPlotStore::SaveUserPlots() const
{
    // Writes the user plots, in array order, to usrplot.xml through writeFileAtomically; returns
    // the failure text, or an empty string.
    return writeFileAtomically(UserFilePath(), WritePlotFile(plotsOf(EPlotSource::User)));
}

std::string CPlotStore::SitePlotElement() const { return WritePlotElement(plotsOf(EPlotSource::Site)); }

std::string CPlotStore::SaveSitePlots() const
{
    // Without a saveSitePlots callback nothing is written, and the empty string reports success.
    return m_setup.saveSitePlots ? m_setup.saveSitePlots(SitePlotElement()) : std::string();
}

const sPlotList* CPlotStore::Change(const sPlotList* oldPlot, std::unique_ptr<sPlotList> newPlot, std::string* error)
{
    // Observers hear of the change while the old plot is still in the array.
    notify(false, oldPlot, newPlot.get());
    // The source to save comes from the new plot, else from the old one, else User. Example: a
    // plot moved from User to Site gives oldSource User and source Site, so both are saved.
    const EPlotSource source = newPlot ? newPlot->source : oldPlot ? oldPlot->source : EPlotSource::User;
    const EPlotSource oldSource = oldPlot ? oldPlot->source : source;
    // Checked before the swap, because replacing the unique_ptr destroys oldPlot.
    const bool wasDefault = oldPlot && m_defaultName && !m_defaultName->empty() && oldPlot->name == *m_defaultName;
    // Taken before newPlot is moved into the array; the array owns the object afterwards, so the
    // pointer stays valid.
    sPlotList* placed = newPlot.get();
    auto it = std::find_if(m_plots.begin(), m_plots.end(), [&](const auto& p) { return p.get() == oldPlot; });
    // An oldPlot that is not in the array makes this an add of newPlot.
    if (oldPlot && it != m_plots.end()) {
        if (newPlot)
            *it = std::move(newPlot);
        else
            m_plots.erase(it);
    } else if (newPlot) {
        m_plots.push_back(std::move(newPlot));
    }
    if (wasDefault)
        *m_defaultName = placed ? placed->name : std::string();
    std::string failure;
    // Each distinct source is saved once; after the first failure the later save is skipped, so
    // the first reason is reported.
    for (EPlotSource s : {oldSource, source}) {
        if (s == EPlotSource::User && failure.empty())
            failure = SaveUserPlots();
        else if (s == EPlotSource::Site && failure.empty())
            failure = SaveSitePlots();
        if (oldSource == source)
            break;
    }
    if (error)
        *error = failure;
    // oldPlot may already be destroyed here, so observers can only compare it and must not read
    // through it.
    notify(true, oldPlot, placed);
    return placed;
}

bool CPlotStore::RemoveSiteDevice(int index)
{
    bool changed = false;
    for (auto it = m_plots.begin(); it != m_plots.end();) {
        sPlotList& plot = **it;
        if (plot.source != EPlotSource::Site) {
            ++it;
            continue;
        }
        const auto before = plot.entries.size();
        // Drops the removed device's entries, then shifts higher device numbers down by one.
        // Example: removing index 1 from devices 0, 1, 2 leaves 0 and 1, where the old 2 is now 1.
        std::erase_if(plot.entries, [index](const CPlotEntry& e) { return e.device == index; });
        changed = changed || plot.entries.size() != before;
        for (CPlotEntry& e : plot.entries)
            if (e.device > index) {
                --e.device;
                changed = true;
            }
        // An emptied plot is announced, cleared as the default if it was one, and erased; gone is
        // then passed only as an identity.
        if (plot.entries.empty()) {
            notify(false, &plot, nullptr);
            const sPlotList* gone = &plot;
            if (m_defaultName && *m_defaultName == plot.name)
                m_defaultName->clear();
            it = m_plots.erase(it);
            notify(true, gone, nullptr);
            changed = true;
            continue;
        }
        // A remaining plot's device mode is recomputed from its shifted entries.
        plot.deviceMode = DeviceModeOf(plot.entries);
        ++it;
    }
    if (changed)
        SaveSitePlots();
    return changed;
}

bool CPlotStore::MoveSiteDevices(const std::vector<int>& newPlace)
{
    bool changed = false;
    for (auto& plot : m_plots) {
        if (plot->source != EPlotSource::Site)
            continue;
        for (CPlotEntry& e : plot->entries)
            if (e.device >= 0 && static_cast<std::size_t>(e.device) < newPlace.size() && newPlace[static_cast<std::size_t>(e.device)] != e.device) {
                e.device = newPlace[static_cast<std::size_t>(e.device)];
                changed = true;
            }
    }
    if (changed)
        SaveSitePlots();
    return changed;
}

std::string CPlotStore::NewPlotName() const
{
    // Counts up from 1 and returns the first filled text that no plot uses as name, name_de or
    // name_ru.
    for (int n = 1;; ++n) {
        std::string name = FillText(LoadText(kTextNewPlotName), {std::to_string(n)});
        const bool taken = std::any_of(m_plots.begin(), m_plots.end(), [&](const auto& p) {
            return p->name == name || p->name_de == name || p->name_ru == name;
        });
        if (!taken)
            return name;
    }
}

} // namespace qrn
