/*
 * Gives each site test a fresh CSiteStore in its own temporary folder, together with the value
 * model, message lists and device events it is built on. It also routes every message box through
 * a responder that records the text and answers from a queue. Declaration order matters: folder is
 * initialised before site, which takes it, and matrix before model. The destructor clears the
 * responder and then removes the folder.
 */
#pragma once

#include "core/base/CMessageLists.h"
#include "core/device/CDevice.h"
#include "core/device/CDeviceEvents.h"
#include "core/device/CValueModel.h"
#include "core/matrix/CVariableMatrix.h"
#include "core/sites/CSiteStore.h"
#include "ui/controls/CMessageBox.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <random>

namespace qrn::ui {

// A site in a temporary folder (devices without running masters) and scripted answers to the
// message boxes.
class SitesFixture : public ::testing::Test {
protected:
    SitesFixture()
    {
        site.startDevices = false;
        site.siteName = "Werk";
        // Each box appends its text to boxes before its answer is taken, so refused questions are
        // recorded as well; queued answers are used front first.
        CMessageBox::setResponder([this](CMessageBox::EKind, const QString& text) {
            boxes << text;
            if (answers.empty())
                return true;
            const bool answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~SitesFixture() override
    {
        // An empty responder is installed so that boxes shown later do not call into this
        // destroyed fixture.
        CMessageBox::setResponder({});
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing inside a destructor.
        std::filesystem::remove_all(folder, ec);
    }

    // Two random_device draws joined form the name, so parallel runs are unlikely to share a
    // folder; create_directories also makes any missing parents.
    static std::string makeFolder()
    {
        std::random_device rd;
        auto path = std::filesystem::temp_directory_path() / ("qrn-ui-sites-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path);
        return path.string();
    }
    std::string file(const std::string& name) const { return folder + "/" + name; }
    QString qfolder() const { return QString::fromStdString(folder); }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

    // Only the IP address of the record is set; every other field keeps its default.
    CDevice& addTcp(const std::string& name, const std::string& ip)
    {
        sDeviceRecord r;
        r.ipadresse = ip;
        return site.AddDevice(r, name, 0, 0, false);
    }

    std::string folder = makeFolder();
    CVariableMatrix matrix;
    CValueModel model{matrix};
    CMessageLists messages;
    CDeviceEvents events;
    CSiteStore site{folder, model, messages, events};
    QStringList boxes;
    std::deque<bool> answers; // Yes/No for the next questions; Yes when none are left
};

} // namespace qrn::ui
