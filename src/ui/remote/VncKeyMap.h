#pragma once

#include <cstdint>
#include <optional>

namespace qrn::ui {

// The Windows virtual-key code the device expects for a Qt key (letters, digits, arrows,
// Enter, Escape, F1..F12, Tab, Backspace, Delete, Home, End, Page Up and Page Down); nothing for
// keys the device does not know.
std::optional<std::uint16_t> VirtualKeyFor(int qtKey);

} // namespace qrn::ui
