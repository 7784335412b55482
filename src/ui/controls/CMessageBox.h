#pragma once

#include <QString>

class QWidget;

namespace qrn::ui {

// The program's message boxes: the program name (text 62) as caption, a warning icon for
// messages, the question icon with Yes/No for questions.
class CMessageBox {
public:
    static void warning(QWidget* parent, const QString& text);
    static bool question(QWidget* parent, const QString& text); // true for Yes
    // OK/Cancel with a warning icon; true for OK.
    static bool okCancel(QWidget* parent, const QString& text);
    static QString caption();
};

} // namespace qrn::ui
