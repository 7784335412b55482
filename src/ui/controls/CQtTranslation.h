#pragma once

#include <QString>
#include <memory>

class QTranslator;

namespace qrn::ui {

// Qt's own texts (the buttons of message boxes and file dialogs) in the user's language, from
// the translations Qt ships. Putting one in force or taking it out makes Qt send every widget a
// LanguageChange event, which open windows use to follow the language.
class CQtTranslation {
public:
    CQtTranslation();
    ~CQtTranslation();
    CQtTranslation(const CQtTranslation&) = delete;
    CQtTranslation& operator=(const CQtTranslation&) = delete;

    // 0 German, 1 English (Qt's own texts need none), 2 Russian. False when Qt's translation for
    // the language is not installed; Qt's texts then stay English.
    bool apply(int language);
    // Where Qt's translations are looked for.
    static QString folder();

private:
    std::unique_ptr<QTranslator> m_translator;
    int m_language = -1;
};

} // namespace qrn::ui
