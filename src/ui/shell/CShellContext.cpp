/*
 * Holds the state all windows share and announces its changes. setSite, setLanguage and
 * setAccessLevel store a value and emit the matching signal. Screen factories and folders change
 * without any signal.
 */
#include "ui/shell/CShellContext.h"

namespace qrn::ui {

CShellContext::CShellContext(IDeviceList& devices, QObject* parent)
    : QObject(parent)
    , m_devices(devices)
{
}

void CShellContext::setScreenFactory(int index, ScreenFactory factory)
{
    if (index >= 0 && index < static_cast<int>(m_screenFactories.size()))
        m_screenFactories[index] = std::move(factory);
}

const CShellContext::ScreenFactory& CShellContext::screenFactory(int index) const
{
    // An out-of-range index gets a static empty function, which tests false, instead of a
    // reference to nothing.
    static const ScreenFactory kNone;
    return index >= 0 && index < static_cast<int>(m_screenFactories.size()) ? m_screenFactories[index] : kNone;
}

void CShellContext::setSite(const QString& name, bool siteMode)
{
    m_siteName = name;
    m_siteMode = siteMode;
    emit siteSettingsChanged();
}

QString CShellContext::languageCode() const
{
    // Any number other than 0 or 2 yields "en".
    switch (m_language) {
    case 0: return QStringLiteral("de");
    case 2: return QStringLiteral("ru");
    default: return QStringLiteral("en");
    }
}

void CShellContext::setLanguage(int language)
{
    // Setting the same language again emits nothing, so the windows do not retranslate for no
    // change.
    if (language == m_language)
        return;
    m_language = language;
    emit languageChanged();
}

void CShellContext::setAccessLevel(int level)
{
    // Emits even when the level is unchanged. The fixed level is read only while no access level
    // source is set.
    m_fixedLevel = level;
    emit accessLevelChanged();
}

} // namespace qrn::ui
