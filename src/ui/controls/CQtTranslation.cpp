/*
 * Installs the translation Qt ships for its own texts in the chosen language and removes the one
 * that was in force before. m_translator owns the installed translator, so that the next apply and
 * the destructor can remove it. A call with the language already in force does nothing. When
 * loading fails, no translator is left in force.
 */
#include "ui/controls/CQtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qrn::ui {

CQtTranslation::CQtTranslation() = default;

CQtTranslation::~CQtTranslation()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

QString CQtTranslation::folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool CQtTranslation::apply(int language)
{
    if (language == m_language)
        return true;
    m_language = language;
    const bool hadTranslator = m_translator != nullptr;
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    // Only 0 and 2 have a catalogue. Any other value, such as 1 for English, takes the branch that
    // installs nothing.
    const char* code = language == 0 ? "de" : language == 2 ? "ru" : nullptr;
    if (!code) {
        // Nothing to install; without a removal either, the windows are told here.
        if (!hadTranslator) {
            QEvent event(QEvent::LanguageChange);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
        }
        return true;
    }
    auto translator = std::make_unique<QTranslator>();
    // The base name is "qtbase_" plus the code, for example "qtbase_de", looked for in Qt's
    // translations folder. On failure the old translator is already removed, so Qt's texts are
    // English.
    if (!translator->load(QStringLiteral("qtbase_%1").arg(QLatin1String(code)), folder()))
        return false;
    // The translator is installed before ownership moves into m_translator. Installing it makes Qt
    // send LanguageChange.
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    return true;
}

} // namespace qrn::ui
