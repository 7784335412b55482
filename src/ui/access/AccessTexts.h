#pragma once

#include "core/base/Texts.h"

#include <QString>

namespace qrn::ui {

// Numbered texts of the access dialogs.
inline constexpr int kTextPasswordEntry = 2387;  // "Passworteingabe"
inline constexpr int kTextPassword = 2388;       // "Passwort"
inline constexpr int kTextWrongPassword = 2389;  // "Falsches Passwort"
inline constexpr int kTextDuplicate = 2390;      // "Passwort doppelt %s"
inline constexpr int kTextFirstLevel = 2391;     // "Monitor", "Operator", "Konfigurator", "Experte"
inline constexpr int kTextAccessLevel = 2395;    // "Zugriffsebene"
inline constexpr int kTextName = 22;             // "Name"
inline constexpr int kTextManagePasswords = 838; // "Passworte verwalten"

inline QString accessText(int id)
{
    return QString::fromStdString(qrn::LoadText(id));
}

// The name of an access level (0..3) as the dialogs show it, in the language in force.
inline QString accessLevelLabel(int level)
{
    return accessText(kTextFirstLevel + level);
}

} // namespace qrn::ui
