// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgNumber.h"

#include "base/bPolyIni.h"
#include "base/nKTdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>

namespace {

// Offers the label formats as a list and writes the user's answers into one step of a script file.
// Each format pairs a stored code with its description, and the code travels with the list item,
// so ChosenFormat reads it back whatever the row. ListClick turns the separator controls on or off
// to suit that code. Separator and rounding are written at each change, while the format waits for
// OK, where Apply writes it.
struct Tformat {
    int code;
    const char* text;
};

// The codes have gaps, so a row number is not a code: row 6 holds 10 and row 9 holds 20. The step
// stores the code, so rows may change places but a code must keep its meaning.
constexpr Tformat kFormats[] = {
    {0, "Full one-metre resolution grid reference, e.g. 542560:256432"},
    {1, "Ten metre resolution, e.g. 54256:25643"},
    {2, "One hundred metres resolution, e.g. 5425:2564"},
    {3, "Kilometre resolution, e.g. 543:256"},
    {4, "Ten kilometre resolution, e.g. 54:25"},
    {5, "Hundred kilometre resolution, e.g. 5:3"},
    {10, "Metre resolution within a kilometre range, e.g. 560:432"},
    {11, "Ten metre resolution within a kilometre range, e.g. 56:43"},
    {12, "Hundred metre resolution within a kilometre resolution, e.g. 5:4"},
    {20, "UK Ordnance Survey land parcel number, e.g. 5643"},
    {21, "UK National Grid reference, one-metre resolution, e.g. TL4256056432"},
    {22, "UK National Grid reference, ten-metre resolution, e.g. TL42565643"},
    {23, "UK National Grid reference, hundred-metre resolution, e.g. TL425564"},
    {24, "UK National Grid reference, kilometre resolution, e.g. TL4256"},
    {25, "UK National Grid reference, ten kilometre resolution, e.g. TL45"},
    {26, "UK National Grid reference, hundred- kilometre resolution, e.g. TL"},
};

// The grid-reference formats write their letters and digits without a separator.
bool HasSeparator(int code) {
    // Codes 20 to 29 count as that group, so 24 gives false and 12 gives true.
    return code < 20 || code > 29;
}

} // namespace

TDlgNumber::TDlgNumber(QWidget* parent, const std::string& scriptFile, const std::string& stepSection)
    : QWidget(parent), m_script(scriptFile), m_step(stepSection) {
    setObjectName("TDlgNumber");
    resize(470, 330);
    List = new QListWidget(this);
    List->setObjectName("List");
    List->setGeometry(0, 0, 470, 270);
    for (const Tformat& format : kFormats) {
        auto* item = new QListWidgetItem(format.text, List);
        item->setData(Qt::UserRole, format.code);
    }
    Label1 = new QLabel("Separator", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 282, 60, 17);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setGeometry(72, 280, 90, 22);
    ComboBox1->addItems({"none", "space", ":", "-", ","});
    CheckBox1 = new QCheckBox("Numbers rounded to closest", this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(190, 281, 220, 20);

    std::string separator;
    IniText(m_script, m_step, "separator", separator);
    // findText gives -1 for a separator that is not in the list, and "none" is shown then without
    // being written. The step holds the list's own word, such as "space", not the character.
    const int shown = ComboBox1->findText(QString::fromStdString(separator));
    ComboBox1->setCurrentIndex(shown >= 0 ? shown : 0);
    List->setCurrentRow(0);
    // Called by hand, since a row set by code does not fire itemClicked.
    ListClick();
    connect(List, &QListWidget::itemClicked, this, [this] { ListClick(); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
}

int TDlgNumber::ChosenFormat() const {
    const QListWidgetItem* item = List->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TDlgNumber::ListClick() {
    const int code = ChosenFormat();
    const bool separated = code < 0 || HasSeparator(code);
    Label1->setEnabled(separated);
    ComboBox1->setEnabled(separated);
}

void TDlgNumber::ComboBox1Change() {
    IniWriteText(m_script, m_step, "separator", ComboBox1->currentText().toStdString());
}

void TDlgNumber::CheckBox1Click() {
    IniWriteYesNo(m_script, m_step, "rounded to closest", CheckBox1->isChecked());
}

bool TDlgNumber::Apply() {
    const int code = ChosenFormat();
    if (code < 0)
        return false;
    IniWriteInteger(m_script, m_step, "format", code);
    return true;
}

bool AskLabelNumbering(const std::string& scriptFile, const std::string& stepSection) {
    TKTdlg shell;
    shell.setWindowTitle("Generate Display labels based on co-ordinate");
    shell.SetSizeable(true);
    auto* frame = new TDlgNumber(nullptr, scriptFile, stepSection);
    shell.PlaceFrame(frame);
    // OK is accepted only once the format is written; when Apply returns false, no modal result is
    // set here. Cancelling leaves the format as it was, but not a separator or rounding already
    // changed.
    shell.OnOK = [&](QObject*) {
        if (frame->Apply())
            shell.SetModalResult(mrOk);
    };
    return shell.exec() == mrOk;
}
