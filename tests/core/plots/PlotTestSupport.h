/*
 * Fixtures for the plot tests. PlotMacros owns a small fixed set of CDeviceValue descriptors keyed
 * by macro name. It hands them out through lookup(), which returns null for an unknown name, or
 * through operator[], which throws std::out_of_range via map::at. TempFolder creates a randomly
 * named folder under the system temporary directory and removes it, with its contents, on
 * destruction.
 */
#pragma once

#include "core/matrix/CDeviceValue.h"
#include "core/plots/PlotFile.h"

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace qrn::test {

// A handful of descriptors standing in for the matrix: numeric ones in bar, mol% and °C, and a
// text one that cannot be plotted.
class PlotMacros {
public:
    PlotMacros()
    {
        add("ColumnPressure_0", EValueType::Float, "bar");
        add("ColumnPressure_1", EValueType::Float, "bar");
        add("ColumnTemp_0", EValueType::Float, "°C");
        add("Methan", EValueType::Float, "mol%");
        add("Ethan", EValueType::Float, "mol%");
        add("CpSerialNumber", EValueType::Text, "");
    }
    PlotMacroLookup lookup() const
    {
        // The lambda captures this, so it must not outlive the PlotMacros object; the pointers it
        // returns stay valid as long as the map owns the descriptors.
        return [this](std::string_view macro) -> const CDeviceValue* {
            auto it = m_values.find(std::string(macro));
            return it == m_values.end() ? nullptr : it->second.get();
        };
    }
    const CDeviceValue* operator[](const std::string& macro) const { return m_values.at(macro).get(); }

private:
    void add(const std::string& macro, EValueType type, const std::string& unit)
    {
        auto v = std::make_unique<CDeviceValue>();
        v->macro = macro;
        v->type = type;
        v->unit = unit;
        v->format = "%.3f";
        // Every descriptor gets the same three-decimal format and three texts built from its
        // macro, e.g. Methan gives Methan_de, Methan_en and Methan_ru.
        v->texts = {macro + "_de", macro + "_en", macro + "_ru"};
        m_values[macro] = std::move(v);
    }
    std::map<std::string, std::unique_ptr<CDeviceValue>> m_values;
};

// A folder of its own under the temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        // Two random_device draws, written in decimal one after the other, make the folder name,
        // so concurrent runs are unlikely to clash.
        m_path = (std::filesystem::temp_directory_path() / ("qrn-plot-" + std::to_string(rd()) + std::to_string(rd()))).string();
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        // The error_code overload keeps remove_all from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // Copying is deleted so that two objects never remove the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace qrn::test
