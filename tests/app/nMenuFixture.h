// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/nMenu.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace menutest {

// A program folder and a main configuration file of their own, the menu targets cleared, and
// the configuration folder in the temporary folder too.
class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_savedBase = BaseFolder;
        m_savedConfig = ConfigFolder;
        m_savedOverride = ConfigFileOverride;
        BaseFolder = m_folder.path() + "program/";
        ConfigFolder = m_folder.path();
        ConfigFileOverride = m_folder.file("ktd.ini");
        Config("");
        m_folder.write("program/.keep", "");
        MenuTargets() = TMenuTargets{};
    }
    void TearDown() override {
        MenuTargets() = TMenuTargets{};
        BaseFolder = m_savedBase;
        ConfigFolder = m_savedConfig;
        ConfigFileOverride = m_savedOverride;
    }
    void Config(const std::string& content) { m_folder.write("ktd.ini", content); }
    // A file in the program folder.
    std::string Program(const std::string& name, const std::string& content = "x") {
        return m_folder.write("program/" + name, content);
    }

    testsupport::TempFolder m_folder;

private:
    std::string m_savedBase;
    std::string m_savedConfig;
    std::string m_savedOverride;
};

// The captions of the menu's items in order.
inline std::vector<std::string> Captions(const QMenu* menu) {
    std::vector<std::string> captions;
    for (const QAction* item : menu->actions())
        captions.push_back(item->text().toStdString());
    return captions;
}

} // namespace menutest
