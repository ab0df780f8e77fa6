// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/nMapFrame.h"
#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "tests/app/AppFixture.h"

#include <filesystem>
#include <memory>
#include <string>

namespace apptest {

// A map frame of 640 x 480 pixels that opens projects from "maps/" of the test folder, with a
// style library and a screen of 4 pixels per millimetre in the configuration folder.
class ProjectTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_savedFactor = ScreenScalingFactor;
        ScreenScalingFactor = 1;
        ConfigFileOverride.clear();
        platform::ClearRecordedMessages();
        std::filesystem::create_directories(m_folder.path() + "maps");
        m_folder.write("ktx.stl", "library styles");
        m_folder.write("screen.ini", "[screen]\npixels per mm=4\n");
        m_frame = std::make_unique<TMapFrame>(nullptr);
        m_frame->resize(640, 480);
    }
    void TearDown() override {
        m_frame.reset();
        ScreenScalingFactor = m_savedFactor;
        platform::ClearRecordedMessages();
        AppTest::TearDown();
    }
    std::string Maps() const { return m_folder.path() + "maps/"; }
    std::string Project(const std::string& name, const std::string& text) const {
        return m_folder.write("maps/" + name, text);
    }
    std::string Working() const { return TempFolder() + "KT1.geo"; }
    std::string Value(const std::string& file, const std::string& section, const std::string& key) const {
        return platform::ReadProfileValue(file, section, key).value_or("<missing>");
    }
    static std::string Bytes(const std::string& file) {
        return platform::ReadWholeFile(file).value_or("<missing>");
    }

    std::unique_ptr<TMapFrame> m_frame;
    double m_savedFactor = 1;
};

} // namespace apptest
