// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "platform/WindowMessages.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace apptest {

// One message a window received: the message number, wParam and lParam.
struct Received {
    uint32_t message;
    intptr_t command;
    intptr_t argument;
};

// A window that keeps every message it receives.
class RecordingWindow {
public:
    RecordingWindow()
        : m_window("", [this](uint32_t message, platform::MessageParam wParam, platform::MessageLong lParam) {
              received.push_back({message, static_cast<intptr_t>(wParam), lParam});
              return platform::MessageLong(0);
          }) {}
    platform::WindowId Handle() const { return m_window.Handle(); }
    // The wParams of the messages of one number, in arrival order.
    std::vector<intptr_t> Commands(uint32_t message) const {
        std::vector<intptr_t> commands;
        for (const auto& each : received)
            if (each.message == message)
                commands.push_back(each.command);
        return commands;
    }
    std::vector<Received> received;

private:
    platform::MessageWindow m_window;
};

inline void Drain() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A fresh temporary, configuration and runtime folder for each test, the application object,
// and a main window that records the internal commands posted to it.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        ::setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        m_savedTemp = TempFolder();
        m_savedConfig = ConfigFolder;
        SetTempFolder(m_folder.path());
        ConfigFolder = m_folder.path();
        // Menu tests switch draft mode on; it is the program's, not the test's.
        m_savedDraftMode = DraftMode;
        RegisterCommandMessages();
        m_mainForm = std::make_unique<RecordingWindow>();
        SetMainFormWindow(m_mainForm->Handle());
    }
    void TearDown() override {
        Drain();
        SetMainFormWindow(0);
        m_mainForm.reset();
        SetTempFolder(m_savedTemp);
        ConfigFolder = m_savedConfig;
        DraftMode = m_savedDraftMode;
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    // The internal commands the main window received, as (command, argument) pairs.
    std::vector<std::pair<intptr_t, intptr_t>> PostedCommands() {
        Drain();
        std::vector<std::pair<intptr_t, intptr_t>> commands;
        for (const auto& each : m_mainForm->received)
            if (each.message == InternalCommandMessage)
                commands.emplace_back(each.command, each.argument);
        return commands;
    }
    void Preference(const std::string& key, const std::string& typedValue) {
        IniWriteText(PathOfConfigFile(), "preferences", key, typedValue);
    }
    std::string path(const std::string& name) const { return m_folder.file(name); }

    testsupport::TempFolder m_folder;
    testsupport::TempFolder m_runtime;
    std::unique_ptr<RecordingWindow> m_mainForm;
    std::string m_savedTemp;
    std::string m_savedConfig;
    bool m_savedDraftMode = false;
};

// The text of a [Map] key of the file ("none" when missing).
inline std::string MapKey(const std::string& file, const std::string& key) {
    std::string value;
    IniText(file, "Map", key, value);
    return value;
}

using Points = std::vector<std::pair<double, double>>;

// A drawing file holding one object of the kind through the points.
inline void WriteDrawing(const std::string& file, uint8_t kind, const Points& points) {
    Tvector out;
    ASSERT_TRUE(out.CreateFile(file));
    gobRecPtr obj = NewObjectRecord();
    obj->kind = kind;
    for (const auto& [x, y] : points)
        AddObjectNode(obj.get(), x, y);
    RecalcObjectExtents(obj.get());
    ASSERT_TRUE(out.WriteObject(obj.get()));
    out.Close();
}

} // namespace apptest
