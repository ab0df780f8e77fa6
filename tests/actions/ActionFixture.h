// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/ActionDispatch.h"
#include "actions/ActionScripts.h"
#include "actions/ActionTable.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace actiontest {

// The engine over a folder of its own: program, configuration, temporary-data and temporary
// folders inside one fresh temporary folder, the engine state emptied and the message sink
// cleared. Everything is put back afterwards.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_saved = {BaseFolder, ConfigFolder, TempDataFolder, TempFolder(), ConfigFileOverride};
        for (const char* folder : {"program", "config", "data", "temp"})
            std::filesystem::create_directories(m_folder.path() + folder);
        BaseFolder = m_folder.path() + "program/";
        ConfigFolder = m_folder.path() + "config/";
        TempDataFolder = m_folder.path() + "data/";
        SetTempFolder(m_folder.path() + "temp/");
        ConfigFileOverride = ConfigFolder + "ktd.ini";
        ResetEngine();
        platform::ClearRecordedMessages();
    }
    void TearDown() override {
        for (auto rows : m_registered)
            UnregisterActions(rows);
        ResetEngine();
        BaseFolder = m_saved.base;
        ConfigFolder = m_saved.config;
        TempDataFolder = m_saved.data;
        SetTempFolder(m_saved.temp);
        ConfigFileOverride = m_saved.override;
        platform::ClearRecordedMessages();
    }
    static void ResetEngine() {
        for (std::string* state : {&TitleText, &DateText, &AppliesTo, &MessageText, &ReportFile, &LastTarget})
            state->clear();
    }
    // Rows the test adds to the table for its own time.
    void Register(std::span<const TactionEntry> rows) {
        RegisterActions(rows);
        m_registered.push_back(rows);
    }
    std::string Path(const std::string& name) const { return m_folder.path() + name; }
    std::string Write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        return m_folder.write(name, text);
    }
    // Runs the steps (each "code=..." and its keys) as one script without a progress window.
    int Run(const std::vector<std::string>& steps) {
        std::string text = "[script]\ntype=action\nno waiting=yes\nreport file=" + Path("report.ini") +
                           "\nsteps=" + std::to_string(steps.size()) + "\n";
        for (size_t k = 0; k < steps.size(); ++k)
            text += "[step " + std::to_string(k + 1) + "]\n" + steps[k];
        return RunActionScript(Write("steps.act", text));
    }
    static std::string Read(const std::string& file, const std::string& section, const std::string& key) {
        return platform::GetPrivateProfileString(section, key, "(missing)", file);
    }
    static std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& message : platform::RecordedMessages())
            texts.push_back(message.request.text);
        return texts;
    }

    testsupport::TempFolder m_folder;

private:
    struct Saved {
        std::string base, config, data, temp, override;
    };
    Saved m_saved;
    std::vector<std::span<const TactionEntry>> m_registered;
};

// What the last run of a recording action was handed.
struct SeenStep {
    int runs = 0;
    TactionStep step;
};
inline SeenStep& Seen() {
    static SeenStep seen;
    return seen;
}
// Records its step and answers 1.
inline int RecordStep(TactionStep& step) {
    ++Seen().runs;
    Seen().step = step;
    return kActionDone;
}

} // namespace actiontest
