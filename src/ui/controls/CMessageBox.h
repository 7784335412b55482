#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qrn::ui {

// The program's message boxes: the program name (text 62) as caption, a warning icon for
// messages, the question icon with Yes/No for questions.
class CMessageBox {
public:
    static void warning(QWidget* parent, const QString& text);
    // A notice with the information icon.
    static void information(QWidget* parent, const QString& text);
    static bool question(QWidget* parent, const QString& text); // true for Yes
    // OK/Cancel with a warning icon; true for OK.
    static bool okCancel(QWidget* parent, const QString& text);
    static QString caption();

    // Tests answer the boxes instead of a user: while a responder is set no box is shown and its
    // answer is taken (true for Yes/OK; ignored for a warning).
    enum class EKind { Warning, Question, OkCancel, Information };
    using Responder = std::function<bool(EKind kind, const QString& text)>;
    static void setResponder(Responder responder);
};

} // namespace qrn::ui
