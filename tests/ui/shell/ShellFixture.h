/*
 * Shared gtest fixture for the shell tests. It creates a device list, a shell context over that
 * list in site mode, settings kept in an INI file inside a temporary folder, and a window manager
 * over the context. SetUp builds these in dependency order, and TearDown destroys them in reverse
 * after deleting any main windows the test left open.
 */
#pragma once

#include "core/app/CAppSettings.h"
#include "core/app/CIni.h"
#include "ui/shell/CMainFrame.h"
#include "ui/shell/CShellContext.h"
#include "ui/shell/CSimpleDeviceList.h"
#include "ui/shell/CWindowManager.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A site of three devices, the windows' context and the window manager; windows left open by a
// test are closed at its end.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the first device gets a connection state; gc1, gc2 and gc3 are the handles later
        // tests open windows on.
        gc1 = devices.add(QStringLiteral("GC-Nord"), {QStringLiteral("verbunden"), qrn::ui::ConnectionLevel::Ok});
        gc2 = devices.add(QStringLiteral("GC-Süd"));
        gc3 = devices.add(QStringLiteral("GC-West"));
        context = std::make_unique<qrn::ui::CShellContext>(devices);
        context->setSite(QStringLiteral("Raffinerie"), true);
        // The INI lives in a per-fixture temporary folder, so tests never read or write a real
        // settings file.
        ini = std::make_unique<qrn::CIni>(settingsDir.path().toStdString() + "/QRNView.ini");
        settings = std::make_unique<qrn::CAppSettings>(*ini);
        context->setSettings(settings.get());
        context->winpos().normal = {100, 80, 700, 480};
        context->winpos().showCmd = qrn::ui::kShowNormal;
        manager = std::make_unique<qrn::ui::CWindowManager>(*context);
    }

    void TearDown() override
    {
        for (qrn::ui::CMainFrame* frame : manager->mainWindows()) {
            frame->setAttribute(Qt::WA_DeleteOnClose, false);
            delete frame;
        }
        // Reset order is the reverse of construction: the manager was built on the context, the
        // context was given the settings, and the settings were built on the INI.
        manager.reset();
        context.reset();
        settings.reset();
        ini.reset();
        // Events posted during teardown are handled here while the application still runs, rather
        // than in the next test.
        QApplication::processEvents();
    }

    qrn::ui::CSimpleDeviceList devices;
    qrn::ui::DeviceHandle gc1 = 0, gc2 = 0, gc3 = 0;
    QTemporaryDir settingsDir;
    std::unique_ptr<qrn::CIni> ini;
    std::unique_ptr<qrn::CAppSettings> settings;
    std::unique_ptr<qrn::ui::CShellContext> context;
    std::unique_ptr<qrn::ui::CWindowManager> manager;
};
