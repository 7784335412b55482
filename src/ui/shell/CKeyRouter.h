#pragma once

#include <QObject>

class QWidget;

namespace qrn::ui {

// Page Up/Down and the arrow keys scroll the scrollable area that holds the focused control when
// that control has no use for them (a grid, a text field, a tab bar or a drop-down keeps the keys
// it needs). Wheel events already reach the widget under the pointer in Qt, and charts pass them
// on to their parent, so only keys are routed here. Install once on the application.
class CKeyRouter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Set to true on a widget that needs every key for itself.
    static constexpr const char* kKeepsAllKeysProperty = "qrnKeepsAllKeys";

    // Whether a focused widget keeps a key for itself.
    static bool keepsKey(const QWidget* focus, int key);
    // Scrolls the nearest scrollable ancestor; true when one took the key.
    static bool routeKey(QWidget* focus, int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qrn::ui
