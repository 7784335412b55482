#pragma once

#include "core/lists/ListFiles.h"
#include "core/matrix/CDeviceValue.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

// A few variables by name, so that the readers find some macros and skip others, and three
// stand-ins for the devices of a site: the list files only compare device addresses and never
// reach into a device.
struct sListFuzzWorld {
    sListFuzzWorld()
    {
        const char* names[] = {"Ho_S1", "CabinetTemp", "CalMode", "Ü"};
        for (std::size_t i = 0; i < variables.size(); ++i)
            variables[i].macro = names[i];
        for (std::size_t i = 0; i < devices.size(); ++i)
            devices[i] = reinterpret_cast<qrn::CDevice*>(&storage[i]);
    }
    qrn::MacroLookup lookup() const
    {
        return [this](std::string_view macro) -> const qrn::CDeviceValue* {
            for (const auto& v : variables)
                if (v.macro == macro)
                    return &v;
            return nullptr;
        };
    }
    std::array<qrn::CDeviceValue, 4> variables;
    alignas(std::max_align_t) std::array<std::max_align_t, 3> storage{};
    std::array<qrn::CDevice*, 3> devices{};
};
