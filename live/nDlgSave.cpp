// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgSave.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// Edits two settings on saving the live layer in a small modal dialog. The constructor loads them
// from the configuration file into the controls; OK writes them back and updates the running
// preference.
const char* const kSection = "screen";

} // namespace

TDlgSave::TDlgSave(QWidget* owner) : QWidget(owner) {
    resize(400, 90);
    PromptBox = new QCheckBox("Prompt to save the live layer on clear and exit", this);
    PromptBox->setGeometry(8, 8, 380, 20);
    PromptBox->setChecked(IniYesNo(PathOfConfigFile(), kSection, "save on clear", true));
    Label1 = new QLabel("When saving the live layer....", this);
    Label1->setGeometry(8, 36, 380, 18);
    DataList = new QComboBox(this);
    DataList->setObjectName(QStringLiteral("DataList"));
    DataList->setGeometry(8, 56, 384, 24);
    DataList->addItems({"Do not save the live database", "Prompt to save and name the live database",
                        "Automatically save the live database as a DBF with the same prefix"});
    // The stored number is the row index itself, so reordering the rows above would change the
    // meaning of saved files. The clamp keeps a stray value on a real row: 7 becomes 2 and -1
    // becomes 0.
    DataList->setCurrentIndex(
        std::clamp(IniColourOr(PathOfConfigFile(), kSection, "save live data", 1), 0, 2));
}

void TDlgSave::OKClick(TKTdlg& dialog) {
    IniPutYesNo(PathOfConfigFile(), kSection, "save on clear", PromptBox->isChecked());
    IniPutInteger(PathOfConfigFile(), kSection, "save live data", DataList->currentIndex());
    PreferenceSwitches.saveLiveData = DataList->currentIndex();
    dialog.SetModalResult(mrOk);
}

void OpenSaveOptions() {
    TKTdlg shell;
    shell.setWindowTitle("Live layer save options");
    auto* frame = new TDlgSave;
    shell.PlaceFrame(frame);
    // Capturing the shell by reference holds because exec() returns before the shell leaves scope.
    shell.OnOK = [frame, &shell](QObject*) { frame->OKClick(shell); };
    shell.exec();
}
