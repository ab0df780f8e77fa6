// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "platform/MessageService.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <string>

namespace testsupport {

// The world of a dialog test: the program and configuration folders (with the main configuration
// file) in a fresh temporary folder,
// the scaling factor 1 and an empty message sink (boxes answer with their default button unless
// a test presets the answer). Everything is put back afterwards.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApp();
        m_savedBase = BaseFolder;
        m_savedConfig = ConfigFolder;
        m_savedFactor = ScreenScalingFactor;
        m_savedOverride = ConfigFileOverride;
        ConfigFileOverride.clear();
        BaseFolder = m_folder.path();
        ConfigFolder = m_folder.path();
        ScreenScalingFactor = 1.0;
        platform::ClearRecordedMessages();
    }
    void TearDown() override {
        BaseFolder = m_savedBase;
        ConfigFolder = m_savedConfig;
        ScreenScalingFactor = m_savedFactor;
        ConfigFileOverride = m_savedOverride;
        platform::ClearRecordedMessages();
    }

    // Shows the widget as the active window, so that its controls can take the focus.
    static void ShowActive(QWidget* widget) {
        widget->show();
        widget->activateWindow();
        QApplication::processEvents();
    }

    // The widget's picture without a blinking text cursor in it.
    static QImage Picture(QWidget* widget) {
        widget->show();
        QApplication::processEvents();
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        return widget->grab().toImage();
    }

    // The dialog shell's picture with the frame placed in it, as the user sees the frame.
    static QImage ShellPicture(QWidget* frame, const QString& title) {
        TKTdlg dialog;
        dialog.setWindowTitle(title);
        dialog.PlaceFrame(frame);
        return Picture(&dialog);
    }

    TempFolder m_folder;

private:
    std::string m_savedBase, m_savedConfig, m_savedOverride;
    double m_savedFactor = 1.0;
};

} // namespace testsupport
