#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;

namespace qrn::ui::theme {

// The design's colours. The menu bar and its hover/disabled colours and the header line are the
// program's fixed look; the rest of the palette is chosen to sit with them.
QColor menuBar();          // RGB(51, 63, 72): menu bar and popups
QColor menuHover();        // RGB(235, 235, 235): hovered menu entry background
QColor menuDisabled();     // RGB(212, 212, 212): disabled menu entry text
QColor headerLine();       // RGB(212, 212, 212): line under a screen header
QColor tabBar();           // background of the 40-pixel tab bar
QColor tabHover();
QColor tabText();
QColor accent();           // selected tab marker, focus, chart cursor
QColor screenBackground(); // behind the header panels
QColor panel();            // header panel face
QColor panelBorder();
QColor titleText();
QColor stateOk();
QColor stateWarning();
QColor stateFault();
QColor stateUnknown();

inline constexpr int kTabBarHeight = 40;
inline constexpr int kDeviceRowHeight = 34;
inline constexpr int kMinWindowWidth = 440;
inline constexpr int kMinWindowHeight = 280;

// Title font of screen headers and dialogs.
QFont titleFont();

// The style sheet that gives menus, dialogs, buttons and inputs the program's look.
QString styleSheet();

// Applies palette, font and style sheet to the whole program.
void applyProgramStyle(QApplication& app);

// "#rrggbb" of a colour, for style sheets.
QString cssColor(const QColor& color);

} // namespace qrn::ui::theme
