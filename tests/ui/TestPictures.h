#pragma once

#include <QString>
#include <QWidget>

namespace qrn::test {

// Saves a picture of `widget` as <folder>/<name>.png when the environment variable
// QRN_TEST_PICTURES names a folder, for a look at a screen after a test run; otherwise a test
// writes nothing outside its own temporary folders.
inline void SavePictureOnRequest(QWidget& widget, const char* name)
{
    const QString folder = qEnvironmentVariable("QRN_TEST_PICTURES");
    if (!folder.isEmpty())
        widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace qrn::test
