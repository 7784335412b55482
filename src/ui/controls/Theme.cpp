/*
 * Defines the program's colours as fixed RGB values, a title font derived from the application
 * font, and a style sheet built from those colours. Each colour function builds a new QColor on
 * every call. styleSheet turns four of the colours into "#rrggbb" strings with cssColor and fills
 * them into its placeholders. applyProgramStyle sets a palette made from the same colours and that
 * style sheet on the application, so all widgets pick them up.
 */
#include "ui/controls/Theme.h"

#include <QApplication>
#include <QPalette>

namespace qrn::ui::theme {

QColor menuBar() { return {51, 63, 72}; }
QColor menuHover() { return {235, 235, 235}; }
QColor menuDisabled() { return {212, 212, 212}; }
// This is the same RGB as menuDisabled, returned by a separate function.
QColor headerLine() { return {212, 212, 212}; }
QColor tabBar() { return {66, 80, 90}; }
QColor tabHover() { return {84, 100, 112}; }
QColor tabText() { return {226, 231, 235}; }
QColor accent() { return {0, 146, 170}; }
QColor screenBackground() { return {236, 239, 241}; }
QColor panel() { return {255, 255, 255}; }
QColor panelBorder() { return {204, 210, 214}; }
QColor titleText() { return {51, 63, 72}; }
QColor stateOk() { return {46, 160, 67}; }
QColor stateWarning() { return {230, 160, 20}; }
QColor stateFault() { return {205, 50, 50}; }
QColor stateUnknown() { return {150, 158, 164}; }

QFont titleFont()
{
    QFont font = QApplication::font();
    // The point size is scaled by 1.35, so a 9 pt application font gives a 12.15 pt title, which
    // is also set bold.
    font.setPointSizeF(font.pointSizeF() * 1.35);
    font.setBold(true);
    return font;
}

QString cssColor(const QColor& color)
{
    // HexRgb leaves out alpha, so accent(), RGB(0, 146, 170), gives "#0092aa".
    return color.name(QColor::HexRgb);
}

QString styleSheet()
{
    const QString bar = cssColor(menuBar());
    const QString hover = cssColor(menuHover());
    const QString disabled = cssColor(menuDisabled());
    const QString acc = cssColor(accent());
    // %1 is the menu bar colour. It is the background of menus and tool tips and the text colour
    // of hovered menu entries, buttons, combo lists and tabs. %2 is the hovered background, %3 the
    // disabled menu text, and %4 the accent for focus borders, default buttons, the selected tab's
    // top edge and list selection.
    return QStringLiteral(
               "QMenuBar { background: %1; color: white; padding: 2px; }"
               "QMenuBar::item { background: transparent; padding: 5px 12px; }"
               "QMenuBar::item:selected, QMenuBar::item:pressed { background: %2; color: %1; }"
               "QMenuBar::item:disabled { color: %3; }"
               "QMenu { background: %1; color: white; border: 1px solid #252e35; padding: 4px 0; }"
               "QMenu::item { padding: 6px 28px 6px 22px; background: transparent; }"
               "QMenu::item:selected { background: %2; color: %1; }"
               "QMenu::item:disabled { color: %3; background: transparent; }"
               "QMenu::separator { height: 1px; background: #56636d; margin: 4px 10px; }"
               "QMenu::right-arrow { width: 8px; height: 8px; }"
               "QDialog { background: #f6f7f8; }"
               "QPushButton { background: white; color: %1; border: 1px solid #b9c1c7;"
               "  border-radius: 3px; padding: 5px 18px; min-width: 64px; }"
               "QPushButton:hover { background: %2; }"
               "QPushButton:default { border: 1px solid %4; }"
               "QPushButton:pressed { background: #d9dee2; }"
               "QPushButton:disabled { color: #9aa3a9; }"
               "QLineEdit, QComboBox { background: white; border: 1px solid #b9c1c7; border-radius: 2px;"
               "  padding: 3px 5px; min-height: 18px; }"
               "QLineEdit:focus, QComboBox:focus { border: 1px solid %4; }"
               "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; border: none; width: 20px; }"
               "QComboBox::down-arrow { image: url(:/ui/icons/arrow-down.svg); width: 10px; height: 10px; }"
               // The open list: the entry under the mouse or the keys in the accent colour, so
               // that it reads against the white of the others.
               "QComboBox QAbstractItemView { background: white; color: %1; border: 1px solid #b9c1c7;"
               "  selection-background-color: %4; selection-color: white; outline: 0; }"
               "QComboBox::item { background: white; color: %1; }"
               "QComboBox::item:selected { background: %4; color: white; }"
               "QTabWidget::pane { border: 1px solid #ccd2d6; background: white; top: -1px; }"
               "QTabBar::tab { background: #e3e7ea; color: %1; padding: 6px 16px; border: 1px solid #ccd2d6;"
               "  border-bottom: none; margin-right: 2px; }"
               "QTabBar::tab:selected { background: white; border-top: 2px solid %4; }"
               "QGroupBox { border: 1px solid #ccd2d6; border-radius: 3px; margin-top: 14px; padding-top: 8px; }"
               "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; color: %1; }"
               "QToolTip { background: %1; color: white; border: none; padding: 4px; }")
        .arg(bar, hover, disabled, acc);
}

void applyProgramStyle(QApplication& app)
{
    // Starts from the application's current palette, so roles not set here keep their values.
    QPalette palette = app.palette();
    palette.setColor(QPalette::Window, screenBackground());
    palette.setColor(QPalette::Highlight, accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::WindowText, titleText());
    app.setPalette(palette);
    // Set after the palette: style sheet rules take precedence for the widgets they match, and the
    // palette serves everything else.
    app.setStyleSheet(styleSheet());
}

} // namespace qrn::ui::theme
