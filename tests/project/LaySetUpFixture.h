// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bPolyIni.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "tests/project/ProjectFixture.h"
#include "tests/support/ModalDialog.h"
#include "vector/bReadDRA.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <string>

namespace projecttest {

// The world of the layer set-up tests: the project folder of `ProjectTest`, screen scaling 1
// (so pictures are alike everywhere), and readers of what the pages wrote.
class LaySetUpTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        m_savedFactor = ScreenScalingFactor;
        ScreenScalingFactor = 1.0;
    }
    void TearDown() override {
        ScreenScalingFactor = m_savedFactor;
        ProjectTest::TearDown();
    }
    // A key as stored: "<missing>" when it is not there.
    static std::string Key(const std::string& file, const std::string& section, const std::string& key) {
        return platform::ReadProfileValue(file, section, key).value_or("<missing>");
    }
    static std::string Bytes(const std::string& file) {
        return platform::ReadWholeFile(file).value_or("<none>");
    }
    // The picture of a widget with no text cursor in it.
    static QImage Picture(QWidget* widget) {
        widget->show();
        QApplication::processEvents();
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        return widget->grab().toImage();
    }
    // A drawing file of one line in the project folder.
    std::string OneLineDrawing(const std::string& name) {
        const std::string path = m_folder.file(name);
        draFileRecPtr rec;
        EXPECT_TRUE(CreateDrawingFile(rec, path));
        gobRecPtr line = NewObjectRecord();
        line->kind = ObjectLine;
        AddObjectNode(line.get(), 0, 0);
        AddObjectNode(line.get(), 10, 10);
        EXPECT_TRUE(WriteDrawingObject(rec.get(), line.get()));
        CloseDrawingFile(rec);
        return path;
    }
    // Presses Cancel in the next modal dialog shell and notes that it showed.
    static void CancelNextShell(bool& shown) {
        shown = false;
        testsupport::WhenModalShows([&shown](QWidget* modal) {
            shown = true;
            static_cast<TKTdlg*>(modal)->CancelBut->click();
        });
    }

private:
    double m_savedFactor = 1.0;
};

} // namespace projecttest
