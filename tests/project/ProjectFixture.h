// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase.h"
#include "base/nUtils.h"
#include "platform/MessageService.h"
#include "platform/WindowMessages.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace projecttest {

// A temporary folder that is also the program's temporary and configuration folder, and a main
// window that records the internal commands posted to it as "command:argument".
class ProjectTest : public ::testing::Test {
protected:
    // The old temporary and configuration folders are read before they are replaced, as TearDown
    // has nothing else to restore them from. The window is made last, and its handle is what
    // SetMainFormWindow registers.
    void SetUp() override {
        testsupport::QtTestApp();
        ::setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        m_savedTemp = TempFolder();
        m_savedConfig = ConfigFolder;
        SetTempFolder(m_folder.path());
        ConfigFolder = m_folder.path();
        platform::ClearRecordedMessages();
        RegisterCommandMessages();
        m_window = std::make_unique<platform::MessageWindow>(
            "TKartolo",
            [this](uint32_t message, platform::MessageParam wParam, platform::MessageLong lParam) {
                // The test for zero keeps a message of number 0 from matching an
                // InternalCommandMessage that is still 0. The command is narrowed to 32 bits and
                // signed, so command 1041 with argument 0 is recorded as "1041:0".
                if (message != 0 && message == InternalCommandMessage)
                    m_posted.push_back(std::to_string(static_cast<int32_t>(static_cast<intptr_t>(wParam))) +
                                       ":" + std::to_string(lParam));
                return platform::MessageLong(0);
            });
        SetMainFormWindow(m_window->Handle());
    }
    void TearDown() override {
        // The global handle is cleared before the window is destroyed, so that nothing can look up
        // a window that is gone.
        SetMainFormWindow(0);
        m_window.reset();
        SetTempFolder(m_savedTemp);
        ConfigFolder = m_savedConfig;
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    // Lets the posted commands arrive.
    std::vector<std::string> Posted() {
        // Handling one event may post another, so the queue is run several times. The list is not
        // emptied: a later call answers the earlier commands too.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return m_posted;
    }
    // The name is fixed, so a second call in the same test replaces the first project.
    std::string Project(const std::string& text) { return m_folder.write("KT1.geo", text); }

    testsupport::TempFolder m_runtime;
    testsupport::TempFolder m_folder;
    std::unique_ptr<platform::MessageWindow> m_window;
    std::vector<std::string> m_posted;
    std::string m_savedTemp;
    std::string m_savedConfig;
};

// Three layers: roads (a drawing), a photo (a TIFF of depth 1) and rivers (hit-able, hidden).
inline const char* ThreeLayers() {
    // The count is 3, so a layer added to this project becomes "Map-layer 4".
    return "[project]\r\ntitle=Roads\r\n"
           "[Map]\r\nlayers=3\r\n"
           "[Map-layer 1]\r\nname=roads\r\nfile type=DRA\r\nfiles=1\r\nfile 1=roads.dra\r\n"
           "[Map-layer 2]\r\nname=photo\r\nfile type=TIF\r\ncolour depth=1\r\nfiles=1\r\nfile 1=photo.tif\r\n"
           "[Map-layer 3]\r\nname=rivers\r\nfile type=DRA\r\nhit-able=yes\r\nhidden=yes\r\nfiles=1\r\n"
           "file 1=rivers.dra\r\n";
}

} // namespace projecttest
