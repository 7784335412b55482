#pragma once

#include "core/plots/PlotFile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qrn {

// Where the plot files live and what the store tells the rest of the program.
struct sPlotStoreSetup {
    std::string programFolder;  // "defplot.xml"
    std::string userDataFolder; // "usrplot.xml", legacy "usrplot.ini"
    PlotMacroLookup lookup;
    // Writes the site plots as the site file's "usrplot" element and saves the site; returns an
    // empty string or the reason it failed. Unset: site plots are not saved.
    std::function<std::string(const std::string& element)> saveSitePlots;
};

// The program-wide array of plots: default plots first, then user plots in file order, then the
// plots of the site; every change goes through Change(), which tells the observers before and
// after and saves the file of the plot concerned. Plots are held by pointer so that a screen may
// keep one across changes it is told about.
class CPlotStore {
public:
    using Observer = std::function<void(bool after, const sPlotList* oldPlot, const sPlotList* newPlot)>;

    explicit CPlotStore(sPlotStoreSetup setup) : m_setup(std::move(setup)) {}

    // Reads "defplot.xml" and "usrplot.xml" (or converts "usrplot.ini" once when there is no
    // "usrplot.xml"). Returns the collected messages (empty when all was read).
    std::string Load(int deviceCount);
    // Replaces the site plots by those of the site file's "usrplot" elements.
    std::string LoadSitePlots(const std::vector<std::string>& elements, const std::string& siteFileName, int deviceCount);

    const std::vector<std::unique_ptr<sPlotList>>& Plots() const { return m_plots; }
    const sPlotList* Find(const std::string& name) const;

    // Adds (no old plot), replaces, or deletes (no new plot) a plot and saves by its source.
    // Returns the new plot's place in the array (null when deleted) and, through `error`, a save
    // failure. A changed default plot carries the default name along.
    const sPlotList* Change(const sPlotList* oldPlot, std::unique_ptr<sPlotList> newPlot, std::string* error = nullptr);

    // The site's device `index` is going away: the site plots drop its entries (a plot left
    // without entries goes too) and the entries of later devices move down one place. Saves the
    // site plots when something changed. Returns true when something changed.
    bool RemoveSiteDevice(int index);
    // The site's devices changed places: the entry naming old place i names newPlace[i] from now
    // on. Saves the site plots when something changed. Returns true when something changed.
    bool MoveSiteDevices(const std::vector<int>& newPlace);

    // The name of the plot shown first (the setting "DefaultPlot").
    void SetDefaultPlotName(std::string* name) { m_defaultName = name; }
    std::string DefaultPlotName() const { return m_defaultName ? *m_defaultName : std::string(); }
    void SetDefaultPlot(const std::string& name)
    {
        if (m_defaultName)
            *m_defaultName = name;
    }

    // The smallest "Benutzerdefinierter Plot %d" that no plot uses.
    std::string NewPlotName() const;

    // Returns a number for RemoveObserver (a screen that closes stops listening).
    int AddObserver(Observer observer)
    {
        m_observers.emplace_back(++m_lastObserver, std::move(observer));
        return m_lastObserver;
    }
    void RemoveObserver(int id)
    {
        std::erase_if(m_observers, [id](const auto& o) { return o.first == id; });
    }

    std::string UserFilePath() const { return m_setup.userDataFolder + "/usrplot.xml"; }
    std::string SaveUserPlots() const;
    std::string SaveSitePlots() const;
    std::string SitePlotElement() const;

private:
    std::vector<const sPlotList*> plotsOf(EPlotSource source) const;
    void notify(bool after, const sPlotList* oldPlot, const sPlotList* newPlot) const;

    sPlotStoreSetup m_setup;
    std::vector<std::unique_ptr<sPlotList>> m_plots;
    std::vector<std::pair<int, Observer>> m_observers;
    int m_lastObserver = 0;
    std::string* m_defaultName = nullptr;
};

} // namespace qrn
