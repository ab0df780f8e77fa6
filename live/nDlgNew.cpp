// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgNew.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Edits the options for new objects directly in the configuration file. The constructor fills the
// widgets from the file, with a default for each missing key, and only then connects them. From
// there each handler writes its own key as soon as the user changes something, and Enable greys
// out what the two check boxes make irrelevant. No step applies or reverts the changes as a whole,
// so closing the dialog writes nothing more.
const char* const kSection = "New object";

std::string Text(const char* key, const std::string& byDefault) {
    std::string value;
    IniTextOr(PathOfConfigFile(), kSection, key, value, byDefault);
    return value;
}

bool YesNo(const char* key, bool byDefault) {
    return IniYesNo(PathOfConfigFile(), kSection, key, byDefault);
}

QLabel* NewLabel(QWidget* owner, const char* caption, int top) {
    auto* label = new QLabel(QString::fromLatin1(caption), owner);
    label->setGeometry(8, top, 260, 18);
    return label;
}

QLineEdit* NewEdit(QWidget* owner, const char* name, int top) {
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(8, top, 180, 22);
    return edit;
}

QCheckBox* NewBox(QWidget* owner, const char* caption, int top) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), owner);
    box->setGeometry(8, top, 280, 20);
    return box;
}

} // namespace

TDlgNew::TDlgNew(QWidget* owner) : QWidget(owner) {
    resize(300, 290);
    SerialLabel = NewLabel(this, "Next serial number for ID", 8);
    SerialEdit = NewEdit(this, "SerialEdit", 26);
    PrefixLabel = NewLabel(this, "Prefix ID (if any)", 54);
    PrefixEdit = NewEdit(this, "PrefixEdit", 72);
    SpaceBox = NewBox(this, "Space after prefix", 98);
    NameEqualsIdBox = NewBox(this, "Set display label equal to ID", 122);
    NameLabel = NewLabel(this, "else set label to...", 146);
    NameEdit = NewEdit(this, "NameEdit", 164);
    ShowParametersBox = NewBox(this, "Show parameters dialogue box on creation", 194);
    StartPageLabel = NewLabel(this, "Start page in the parameters dialogue box", 218);
    StartPageList = new QComboBox(this);
    StartPageList->setObjectName(QStringLiteral("StartPageList"));
    StartPageList->setGeometry(8, 238, 200, 24);
    StartPageList->addItems({"Basics", "Styles", "Data", "Remember last page used"});

    // Held in a variable because the space box below depends on it as well as the edit.
    const std::string prefix = Text("prefix", "Object");
    SerialEdit->setText(QString::number(IniColourOr(PathOfConfigFile(), kSection, "next serial number", 1)));
    PrefixEdit->setText(QString::fromStdString(prefix));
    // A blank after no prefix means nothing, so the box is shown off then.
    SpaceBox->setChecked(YesNo("space after prefix", true) && !prefix.empty());
    NameEqualsIdBox->setChecked(YesNo("name equals ID", true));
    NameEdit->setText(QString::fromStdString(Text("name", "New")));
    ShowParametersBox->setChecked(YesNo("show parameters", true));
    const int page = IniColourOr(PathOfConfigFile(), kSection, "start page", 1);
    // The file counts pages from 1, the list from 0. Numbers out of range go to the nearest page:
    // 7 becomes 4 and selects index 3, 0 becomes 1 and selects index 0.
    StartPageList->setCurrentIndex(std::clamp(page, 1, 4) - 1);
    Enable();

    QObject::connect(SerialEdit, &QLineEdit::textChanged, this, [this] { SerialChange(); });
    QObject::connect(PrefixEdit, &QLineEdit::textChanged, this, [this] { PrefixChange(); });
    QObject::connect(NameEdit, &QLineEdit::textChanged, this, [this] { NameChange(); });
    QObject::connect(SpaceBox, &QCheckBox::clicked, this, [this] { SpaceClick(); });
    QObject::connect(NameEqualsIdBox, &QCheckBox::clicked, this, [this] { NameEqualsIdClick(); });
    QObject::connect(ShowParametersBox, &QCheckBox::clicked, this, [this] { ShowParametersClick(); });
    QObject::connect(StartPageList, &QComboBox::activated, this, [this] { StartPageChange(); });
    // Until here the handlers of the edits write nothing. They need the flag because textChanged,
    // unlike clicked and activated, also fires when code sets the text.
    m_filling = false;
}

// Runs once after filling and again after a click on either box it reads. A disabled field keeps
// its text and its stored key, so unticking the box brings the old label back.
void TDlgNew::Enable() {
    NameEdit->setEnabled(!NameEqualsIdBox->isChecked());
    NameLabel->setEnabled(!NameEqualsIdBox->isChecked());
    StartPageList->setEnabled(ShowParametersBox->isChecked());
    StartPageLabel->setEnabled(ShowParametersBox->isChecked());
}

void TDlgNew::SerialChange() {
    // The focus is required too, so that text set by code while the user is elsewhere is not
    // written as the user's number.
    if (!m_filling && SerialEdit->hasFocus())
        IniPutText(PathOfConfigFile(), kSection, "next serial number", SerialEdit->text().toStdString());
}

void TDlgNew::PrefixChange() {
    if (!m_filling)
        IniPutText(PathOfConfigFile(), kSection, "prefix", PrefixEdit->text().toStdString());
}

void TDlgNew::NameChange() {
    if (!m_filling)
        IniPutText(PathOfConfigFile(), kSection, "name", NameEdit->text().toStdString());
}

void TDlgNew::SpaceClick() {
    IniPutYesNo(PathOfConfigFile(), kSection, "space after prefix", SpaceBox->isChecked());
}

void TDlgNew::NameEqualsIdClick() {
    IniPutYesNo(PathOfConfigFile(), kSection, "name equals ID", NameEqualsIdBox->isChecked());
    Enable();
}

void TDlgNew::ShowParametersClick() {
    IniPutYesNo(PathOfConfigFile(), kSection, "show parameters", ShowParametersBox->isChecked());
    Enable();
}

// The page is stored counting from 1, so "Data" at index 2 is written as 3. PreferenceSwitches
// gets the same number, which keeps the value in memory equal to the file.
void TDlgNew::StartPageChange() {
    const int page = StartPageList->currentIndex() + 1;
    IniPutInteger(PathOfConfigFile(), kSection, "start page", page);
    PreferenceSwitches.newObjectStartPage = page;
}

void OpenNewObjectOptions() {
    TKTdlg shell;
    shell.setWindowTitle("New object options");
    shell.PlaceFrame(new TDlgNew);
    shell.CancelBut->hide();
    // The result is not looked at: by now each change has been written by its handler.
    shell.exec();
}
