// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nTypes_colours.h"
#include "base/nUtils.h"
#include "tests/project/ProjectFixture.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <string>

namespace projecttest {

// The dialog shell showing a frame of the type, once it is the modal window; nothing otherwise.
template <typename Frame> Frame* ShownFrame(QWidget* modal) {
    auto* shell = dynamic_cast<TKTdlg*>(modal);
    return shell != nullptr && shell->isVisible() ? dynamic_cast<Frame*>(shell->HostedFrame) : nullptr;
}

// Runs the action once a dialog shell showing a frame of the type is the modal window (an
// outer dialog that is still open is passed over), so that a test can answer a dialog that
// opens from within another.
template <typename Frame> void WhenFrameShows(std::function<void(TKTdlg*, Frame*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        Frame* frame = ShownFrame<Frame>(QApplication::activeModalWidget());
        if (frame == nullptr)
            return;
        timer->stop();
        timer->deleteLater();
        action(static_cast<TKTdlg*>(QApplication::activeModalWidget()), frame);
    });
    timer->start();
}

// The next file picker: shows the folder and presses OK (a folder choice).
inline void PickFolderNext(const std::string& folder) {
    WhenFrameShows<TFilePickold>([folder](TKTdlg* shell, TFilePickold* picker) {
        picker->ShowFolder(folder);
        shell->OKBut->click();
    });
}

// The next file picker: types the name in the folder and presses OK (a save choice).
inline void NameFileNext(const std::string& folder, const std::string& name) {
    WhenFrameShows<TFilePickold>([folder, name](TKTdlg* shell, TFilePickold* picker) {
        picker->ShowFolder(folder);
        picker->Edit1->setText(QString::fromStdString(name));
        picker->Edit1Change();
        shell->OKBut->click();
    });
}

// The next file picker: chooses the file of the folder and presses OK; with a type code, that
// type is chosen first.
inline void PickFileNext(const std::string& folder, const std::string& name, int typeCode = -1) {
    WhenFrameShows<TFilePickold>([folder, name, typeCode](TKTdlg* shell, TFilePickold* picker) {
        for (int row = 0; typeCode >= 0 && row < picker->TypeList->count(); ++row)
            if (TagAt(picker->TypeList, row) == typeCode)
                picker->TypeList->setCurrentRow(row);
        picker->ShowFolder(folder);
        picker->Timer1Timer();
        for (int i = 0; i < picker->FileView->topLevelItemCount(); ++i)
            if (picker->FileView->topLevelItem(i)->text(0).toStdString() == name)
                picker->FileViewClick(picker->FileView->topLevelItem(i));
        shell->OKBut->click();
    });
}

inline void CancelPickerNext() {
    WhenFrameShows<TFilePickold>([](TKTdlg* shell, TFilePickold*) { shell->CancelBut->click(); });
}

// `ProjectTest` with the program folder of its own, the scaling factor 1 and the program's own
// file picker, for tests of the project dialogs.
class ProjectDialogTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        InitUiColours(24);
        m_savedBase = BaseFolder;
        m_savedFactor = ScreenScalingFactor;
        m_savedOverride = ConfigFileOverride;
        BaseFolder = m_program.path();
        ScreenScalingFactor = 1.0;
        ConfigFileOverride.clear();
        PreferenceSwitches = {};
    }
    void TearDown() override {
        // Let what the dialogs posted arrive while the test's window is still there.
        Posted();
        BaseFolder = m_savedBase;
        ScreenScalingFactor = m_savedFactor;
        ConfigFileOverride = m_savedOverride;
        PreferenceSwitches = {};
        ProjectTest::TearDown();
    }

    // The picture of the frame in the dialog shell, as the user sees it, without a text cursor.
    static QImage ShellPicture(QWidget* frame, const QString& title) {
        TKTdlg dialog;
        dialog.setWindowTitle(title);
        dialog.PlaceFrame(frame);
        dialog.show();
        QApplication::processEvents();
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        return dialog.grab().toImage();
    }

    testsupport::TempFolder m_program;
    testsupport::TempFolder m_work;

private:
    std::string m_savedBase, m_savedOverride;
    double m_savedFactor = 1.0;
};

} // namespace projecttest
