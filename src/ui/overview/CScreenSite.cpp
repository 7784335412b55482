/*
 * Shows the site screen: the site's name, client and location painted in the header, and a device
 * table filling the rest of the window. The table gets a row builder that asks the device lookup
 * for each handle. A click on a row chooses that device in the main frame and then switches to the
 * dashboard screen.
 */
#include "ui/overview/CScreenSite.h"

#include "core/base/Texts.h"
#include "ui/overview/CWidgetSiteContent.h"
#include "ui/shell/CMainFrame.h"

#include <QPainter>

namespace qrn::ui {

CScreenSite::CScreenSite(const sOverviewServices& services, QWidget* parent)
    : CScreen(false, parent)
    , m_services(services)
{
    auto rows = [this](DeviceHandle handle) {
        const qrn::CDevice* device = m_services.device ? m_services.device(handle) : nullptr;
        // A handle the lookup does not resolve still gets a row holding its list name, so no
        // listed device is left out of the table.
        if (!device) {
            sSiteRow row;
            row.name = m_services.devices->name(handle);
            return row;
        }
        return siteRowOf(*device);
    };
    m_content = new CWidgetSiteContent(*m_services.devices, rows, this);
    connect(m_content, &CWidgetSiteContent::deviceClicked, this, &CScreenSite::openOnDashboard);
    layoutChildren();
}

QString CScreenSite::title() const
{
    const sSiteTexts site = m_services.siteTexts ? m_services.siteTexts() : sSiteTexts{};
    return QStringLiteral("%1 - %2").arg(site.name, QString::fromStdString(qrn::LoadText(851)));
}

// The header texts set the widths of the table's columns.
void CScreenSite::retranslate()
{
    m_content->refresh();
    update();
}

void CScreenSite::layoutChildren()
{
    // The content fills the window from (11,61) to 12 px inside the bottom-right corner, below the
    // header.
    if (m_content)
        m_content->setGeometry(QRect(QPoint(11, 61), QPoint(width() - 12, height() - 12)));
}

void CScreenSite::deviceListChanged()
{
    m_content->refresh();
}

void CScreenSite::openOnDashboard(DeviceHandle device)
{
    CMainFrame* frame = mainFrame();
    // Without a main frame, the click does nothing.
    if (!frame)
        return;
    // The device is chosen before the screen switch, so the dashboard is shown with that device
    // already set.
    frame->chooseDevice(device);
    frame->setCurrentScreen(kScreenDashboard);
}

void CScreenSite::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintHeader(p, title());
    const sSiteTexts site = m_services.siteTexts ? m_services.siteTexts() : sSiteTexts{};
    QStringList lines;
    if (!site.client.isEmpty())
        lines << QStringLiteral("%1: %2").arg(QString::fromStdString(qrn::LoadText(921)), site.client);
    // Location and country are joined by a comma only when both are set, e.g. "A, B"; with one of
    // them missing, the line holds just that one.
    if (!site.location.isEmpty() || !site.country.isEmpty())
        lines << QStringLiteral("%1: %2%3 %4")
                     .arg(QString::fromStdString(qrn::LoadText(922)), site.location,
                          !site.location.isEmpty() && !site.country.isEmpty() ? QStringLiteral(",") : QString(),
                          site.country);
    const QFontMetrics fm(font());
    // Line spacing comes from the font height: a 16 px font gives (25-16)*2/3+10 = 16 px. y then
    // advances by at least the font height plus 2.
    const int step = (25 - fm.height()) * 2 / 3 + 10;
    int y = step;
    p.setPen(QColor(51, 63, 72));
    const int right = width() - 20 - 10; // inside the header panel
    for (const QString& line : lines) {
        // Each line is right-aligned between 20 px right of the title and the panel's right edge;
        // a negative width becomes 0.
        p.drawText(QRect(headerTitleRect().right() + 20, y, std::max(0, right - headerTitleRect().right() - 20), fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, line);
        y += std::max(step, fm.height() + 2);
    }
}

} // namespace qrn::ui
