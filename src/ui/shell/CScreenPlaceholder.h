#pragma once

#include "ui/shell/CScreen.h"

namespace qrn::ui {

// Stands in for a screen that this build does not contain: the screen's header and a notice.
class CScreenPlaceholder : public CScreen {
    Q_OBJECT
public:
    CScreenPlaceholder(int screenIndex, int language, QWidget* parent = nullptr);

    QString className() const override;
    void retranslate() override;
    void setLanguage(int language);

    // The notice in the given language (0 German, 1 English, 2 Russian).
    static QString notice(int language);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_index;
    int m_language;
};

} // namespace qrn::ui
