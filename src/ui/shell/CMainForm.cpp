/*
 * Lays out one window's client area by hand: the tab bar, the device row, and one screen per
 * catalog entry below them. All screens are children of the form, and only the current one is
 * visible. A tab change reaches showScreen, which swaps the screens, shows or hides the device
 * row, lays out again and emits screenChanged.
 */
#include "ui/shell/CMainForm.h"

#include "ui/controls/CWidgetTab.h"
#include "ui/controls/Theme.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CScreen.h"
#include "ui/shell/CScreenPlaceholder.h"
#include "ui/shell/CShellContext.h"
#include "ui/shell/CWidgetDeviceCombo.h"
#include "ui/shell/CWidgetDeviceStatus.h"
#include "ui/shell/ScreenCatalog.h"

#include <QIcon>

namespace qrn::ui {

CMainForm::CMainForm(CMainFrame& frame, CShellContext& context, QWidget* parent)
    : QWidget(parent)
    , m_frame(frame)
    , m_context(context)
    , m_tabs(new CWidgetTab(this))
    , m_chooser(new CWidgetDeviceCombo(context.devices(), this))
    , m_status(new CWidgetDeviceStatus(context.devices(), this))
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, theme::screenBackground());
    setPalette(pal);

    for (int i = 0; i < kScreenCount; ++i) {
        m_tabs->addTab(QIcon(QString::fromLatin1(screenInfo(i).icon)), screenTabText(i));
        CScreen* screen = nullptr;
        // The context supplies a factory per index. When there is none, or it returns null, a
        // placeholder in the current language takes the slot, so every slot holds a screen.
        if (const auto& factory = context.screenFactory(i))
            screen = factory(frame, this);
        if (!screen)
            screen = new CScreenPlaceholder(i, context.language(), this);
        // Whatever parent the factory gave, the form becomes the parent. Every screen starts
        // hidden.
        screen->setParent(this);
        screen->hide();
        m_screens[i] = screen;
    }
    connect(m_tabs, &CWidgetTab::currentChanged, this, &CMainForm::showScreen);
}

CScreen* CMainForm::screen(int index) const
{
    return index >= 0 && index < kScreenCount ? m_screens[index] : nullptr;
}

void CMainForm::setCurrentScreen(int index)
{
    m_tabs->setCurrentIndex(clampStartScreen(index));
}

void CMainForm::showScreen(int index)
{
    // The same index again, or one without a screen, does nothing, so a screen is not activated
    // twice.
    if (index == m_current || !screen(index))
        return;
    if (CScreen* old = screen(m_current))
        old->hide();
    m_current = index;
    // The site overview hides the chooser and status widget; its screen covers their row instead.
    const bool deviceRow = index != kScreenSite;
    m_chooser->setVisible(deviceRow);
    m_status->setVisible(deviceRow);
    layoutForm();
    m_screens[index]->show();
    m_screens[index]->activate();
    // The second argument is true only for the error screen.
    emit screenChanged(index, index == kScreenErrors);
}

void CMainForm::retranslate()
{
    for (int i = 0; i < kScreenCount; ++i) {
        m_tabs->setTabText(i, screenTabText(i));
        // Placeholders take the new language explicitly before their retranslate.
        if (auto* placeholder = qobject_cast<CScreenPlaceholder*>(m_screens[i]))
            placeholder->setLanguage(m_context.language());
        m_screens[i]->retranslate();
    }
}

void CMainForm::resizeEvent(QResizeEvent*)
{
    layoutForm();
}

QSize CMainForm::minimumSizeHint() const
{
    // The width is at least the tab bar's minimum. Screens with an invalid hint are ignored.
    QSize least(m_tabs->minimumSizeHint().width(), 0);
    for (int i = 0; i < kScreenCount; ++i) {
        const QSize screen = m_screens[i]->minimumSizeHint();
        if (screen.isValid())
            least = least.expandedTo(screen);
    }
    // The height adds the fixed tab bar and device row heights to the tallest screen minimum.
    return {least.width(), theme::kTabBarHeight + theme::kDeviceRowHeight + least.height()};
}

// The tab bar takes the full width and 40 pixels; below it the chooser at its own width and the
// status widget in the rest of that row. The site overview uses everything below the tab bar.
void CMainForm::layoutForm()
{
    const int w = width();
    const int h = height();
    m_tabs->setGeometry(0, 0, w, theme::kTabBarHeight);
    const int rowTop = theme::kTabBarHeight;
    const int rowHeight = theme::kDeviceRowHeight;
    // The chooser gets its preferred width but at most half the form. For example, a width of 900
    // and a hint of 500 give 450.
    const int chooserWidth = std::min(m_chooser->sizeHint().width(), std::max(0, w / 2));
    m_chooser->setGeometry(0, rowTop, chooserWidth, rowHeight);
    // The status widget fills the rest of the row but never drops below its own minimum width.
    const int statusWidth = std::max(w - chooserWidth, m_status->minimumSizeHint().width());
    m_status->setGeometry(chooserWidth, rowTop, statusWidth, rowHeight);
    for (int i = 0; i < kScreenCount; ++i) {
        // Every screen gets its geometry, hidden or not, so a screen shown later needs no
        // relayout.
        const int top = i == kScreenSite ? rowTop : rowTop + rowHeight;
        m_screens[i]->setGeometry(0, top, w, std::max(0, h - top));
    }
}

} // namespace qrn::ui
