#include "ui/remote/VncKeyMap.h"

#include <Qt>

namespace qrn::ui {

namespace {

struct sKeyPair {
    int qt;
    std::uint16_t vk;
};

// Keys whose codes do not follow from a range.
constexpr sKeyPair kKeys[] = {
    {Qt::Key_Return, 0x0D},   {Qt::Key_Enter, 0x0D},    {Qt::Key_Escape, 0x1B},  {Qt::Key_Tab, 0x09},
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Delete, 0x2E},  {Qt::Key_Home, 0x24},    {Qt::Key_End, 0x23},
    {Qt::Key_PageUp, 0x21},   {Qt::Key_PageDown, 0x22}, {Qt::Key_Left, 0x25},    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},    {Qt::Key_Down, 0x28},     {Qt::Key_Space, 0x20},   {Qt::Key_Insert, 0x2D},
};

} // namespace

std::optional<std::uint16_t> VirtualKeyFor(int qtKey)
{
    // Letters and digits carry their upper-case ASCII code in both worlds.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<std::uint16_t>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return static_cast<std::uint16_t>(0x70 + (qtKey - Qt::Key_F1));
    for (const sKeyPair& k : kKeys)
        if (k.qt == qtKey)
            return k.vk;
    return std::nullopt;
}

} // namespace qrn::ui
