#pragma once

#include "core/matrix/CDeviceWerte.h"

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace qrn {
class CVariableMatrix;
}

namespace qrn::ui {

// The device the user Modbus list editor works on: its matrix version and where its web server
// is.
struct sUsrMblDeviceAccess {
    const qrn::CVariableMatrix* matrix = nullptr;
    qrn::sMatrixDevice device;
    std::string ipAddress; // empty: a serial device without web server
    int httpPort = 80;
};

// The file dialogs of the editor (tests replace them): the chosen path, empty when cancelled.
struct sUsrMblFileDialogs {
    using Dialog = std::function<QString(QWidget* parent, const QString& title, const QString& filter, const QString& folder)>;
    Dialog open;
    Dialog save;
};

} // namespace qrn::ui
