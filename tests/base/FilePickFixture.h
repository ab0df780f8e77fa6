// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nTypes_colours.h"
#include "base/nUtils.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

// The picker's world in a temporary folder: the program folder "program/", the configuration
// folder "config/" (with "ktd.ini" and "files.ini"), the temporary folder "temp/" and a folder
// "maps/" for the files to choose. The switches and the message sink start clean; the folders,
// the scaling factor and the current folder are put back afterwards.
class FilePickTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApp();
        InitUiColours(24);
        m_savedBase = BaseFolder;
        m_savedConfig = ConfigFolder;
        m_savedTemp = ::TempFolder();
        m_savedFactor = ScreenScalingFactor;
        m_savedCurrent = std::filesystem::current_path();
        for (const char* folder : {"program", "config", "temp", "maps"})
            std::filesystem::create_directories(m_root.path() + folder);
        BaseFolder = m_root.path() + "program/";
        ConfigFolder = m_root.path() + "config/";
        SetTempFolder(m_root.path() + "temp/");
        ConfigFileOverride.clear();
        PreferenceSwitches = {};
        ScreenScalingFactor = 1.0;
        platform::ClearRecordedMessages();
    }
    void TearDown() override {
        std::filesystem::current_path(m_savedCurrent);
        BaseFolder = m_savedBase;
        ConfigFolder = m_savedConfig;
        SetTempFolder(m_savedTemp);
        ScreenScalingFactor = m_savedFactor;
        PreferenceSwitches = {};
        platform::ClearRecordedMessages();
    }

    std::string Maps() const { return m_root.path() + "maps/"; }
    std::string MapFile(const std::string& name, const std::string& bytes = "x") const {
        return m_root.write("maps/" + name, bytes);
    }
    std::string Stored(const std::string& file, const std::string& section, const std::string& key) const {
        return platform::ReadProfileValue(ConfigFolder + file, section, key).value_or("<missing>");
    }

    TempFolder m_root;

private:
    std::string m_savedBase, m_savedConfig, m_savedTemp;
    double m_savedFactor = 1.0;
    std::filesystem::path m_savedCurrent;
};

// The picker frame that the dialog shell shows (none for another modal window).
inline TFilePickold* PickerFrameOf(QWidget* modal) {
    auto* dialog = dynamic_cast<TKTdlg*>(modal);
    return dialog != nullptr ? dynamic_cast<TFilePickold*>(dialog->HostedFrame) : nullptr;
}

// Presses OK in the file picker that shows next, with the named file of its folder and the type
// of the code chosen when one is named; a picker left open is cancelled.
inline void AcceptNextPicker(const std::string& name, int typeCode = -1) {
    WhenModalShows([name, typeCode](QWidget* modal) {
        auto* frame = PickerFrameOf(modal);
        ASSERT_NE(frame, nullptr);
        for (int row = 0; row < frame->TypeList->count(); ++row) {
            if (TagAt(frame->TypeList, row) == typeCode)
                frame->TypeList->setCurrentRow(row);
        }
        frame->Timer1Timer();
        for (int i = 0; i < frame->FileView->topLevelItemCount(); ++i) {
            if (frame->FileView->topLevelItem(i)->text(0).toStdString() == name)
                frame->FileViewClick(frame->FileView->topLevelItem(i));
        }
        static_cast<TKTdlg*>(modal)->OKBut->click();
        if (modal->isVisible())
            static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
}

} // namespace testsupport
