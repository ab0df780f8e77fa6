// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/nInstall.h"
#include "app/nScreenConfig.h"
#include "base/af_OS.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace installtest {

// A program folder "program/" and fresh user folders ("xdg-config/", "xdg-data/") in a
// temporary folder; the program-wide folders, the configuration override and the environment
// object are put back afterwards.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = {BaseFolder, ConfigFolder, TempDataFolder, ConfigFileOverride, TempFolder()};
        m_environment.set("HOME", m_folder.path());
        m_environment.set("XDG_CONFIG_HOME", m_folder.path() + "xdg-config");
        m_environment.set("XDG_DATA_HOME", m_folder.path() + "xdg-data");
        m_environment.set("XDG_CURRENT_DESKTOP", "");
        BaseFolder = program("");
        std::filesystem::create_directories(BaseFolder);
        ConfigFileOverride.clear();
        ForgetScreenConfiguration();
        af_OS::FreeOS();
        platform::ClearRecordedMessages();
    }
    void TearDown() override {
        BaseFolder = m_saved.base;
        ConfigFolder = m_saved.config;
        TempDataFolder = m_saved.temporary;
        ConfigFileOverride = m_saved.override;
        SetTempFolder(m_saved.current);
        ForgetScreenConfiguration();
        af_OS::FreeOS();
    }

    std::string program(const std::string& name) const { return m_folder.path() + "program/" + name; }
    // The folders the check takes when the program folder names none: under the user's data
    // folder.
    std::string userConfig() const { return m_folder.path() + "xdg-data/Kartolo/Configuration/"; }
    std::string userTemporary() const { return m_folder.path() + "xdg-data/Kartolo/Temporary data/"; }
    std::string write(const std::string& path, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        return m_folder.write(path.substr(m_folder.path().size()), text);
    }
    static std::string Read(const std::string& file, const std::string& section, const std::string& key) {
        return platform::GetPrivateProfileString(section, key, "(missing)", file);
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // Runs the check as start-up does: the main ini path starts as "ktd.ini" in the program
    // folder. Answers the main ini path it leaves.
    std::string Check(std::string& parameter) {
        std::string mainIni = BaseFolder + "ktd.ini";
        CheckInstallation(mainIni, parameter, BaseFolder + "ktx", false);
        // As at start-up, once the folders exist.
        RebuildActionCatalogue(BaseFolder + "ktx", false);
        return mainIni;
    }
    std::string Check() {
        std::string parameter;
        return Check(parameter);
    }

    struct Saved {
        std::string base, config, temporary, override, current;
    };
    testsupport::TempFolder m_folder;
    testsupport::ScopedEnvironment m_environment;
    Saved m_saved;
};

} // namespace installtest
