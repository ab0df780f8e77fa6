// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgCutter.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Cutter options are edited straight in the main configuration file: each control takes its start
// value from one key and writes that key back as soon as the user changes it. No state is kept for
// a later save, so closing the dialog needs no further step.
const char* const kSection = "Cutter";

QCheckBox* NewYesNoBox(QWidget* owner, const char* caption, const char* key, bool byDefault, int top) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), owner);
    box->setGeometry(8, top, 260, 20);
    box->setChecked(IniYesNo(PathOfConfigFile(), kSection, key, byDefault));
    // The clicked signal comes from the user and not from setChecked, so showing the start value
    // writes nothing to the file.
    QObject::connect(box, &QCheckBox::clicked, owner,
                     [box, key] { IniPutYesNo(PathOfConfigFile(), kSection, key, box->isChecked()); });
    return box;
}

} // namespace

TDlgCutter::TDlgCutter(QWidget* owner) : QWidget(owner) {
    resize(280, 130);
    RetainID = NewYesNoBox(this, "Retain original polygon IDs", "retain ID", false, 8);
    RetainStyle = NewYesNoBox(this, "Retain original style number", "retain style", true, 30);
    GoodTopology = NewYesNoBox(this, "Assume good topology", "assume good topology", true, 52);
    Label1 = new QLabel("Labels of new polygons", this);
    Label1->setGeometry(8, 78, 260, 18);
    CaptionList = new QComboBox(this);
    CaptionList->setObjectName(QStringLiteral("CaptionList"));
    CaptionList->setGeometry(8, 98, 260, 24);
    CaptionList->addItems({"Default new caption", "Retain original", "Same as ID"});
    // The list position is what is stored, so the order of the entries must stay: 0 new caption, 1
    // original, 2 same as ID, matching `captionOption` of RenumberObjects. A missing key selects
    // 1.
    CaptionList->setCurrentIndex(IniColourOr(PathOfConfigFile(), kSection, "caption option", 1));
    QObject::connect(CaptionList, &QComboBox::activated, this, [this] {
        IniPutInteger(PathOfConfigFile(), kSection, "caption option", CaptionList->currentIndex());
    });
}

void OpenCutterOptions() {
    TKTdlg shell;
    shell.setWindowTitle("Cutter options");
    shell.PlaceFrame(new TDlgCutter);
    // Changes are already in the file by the time the dialog closes, so there is nothing for
    // Cancel to undo.
    shell.CancelBut->hide();
    shell.exec();
}
