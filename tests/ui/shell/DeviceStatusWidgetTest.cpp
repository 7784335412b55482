/*
 * Gives each device in turn to a 900-pixel-wide status widget, renders it into a text recorder and
 * expects the recorded texts to hold that device's full name, so no name is shortened, not even
 * the longest.
 */
#include "../LanguageAudit.h"
#include "ui/shell/CSimpleDeviceList.h"
#include "ui/shell/CWidgetDeviceStatus.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace qrn::ui;

// With room enough, the status field shows every device name whole, however its letters round.
TEST(DeviceStatusWidget, NamesThatFitAreNotShortened)
{
    CSimpleDeviceList devices;
    for (const char* name : {"GC-Nord", "GC-West", "GC-Sued", "Gateway", "GC-Ost", "GC5830-Gateway Hafen"})
        devices.add(QString::fromLatin1(name), {QStringLiteral("OK"), ConnectionLevel::Ok});
    CWidgetDeviceStatus status(devices);
    status.resize(900, 40);
    for (int i = 0; i < devices.count(); ++i) {
        status.setDevice(devices.deviceAt(i));
        // A new recorder for each device keeps texts drawn for earlier devices out of the check.
        qrn::test::CTextRecorder recorder(status.size());
        status.render(&recorder);
        EXPECT_TRUE(recorder.texts().contains(devices.name(devices.deviceAt(i))))
            << recorder.texts().join(" | ").toStdString();
    }
}
