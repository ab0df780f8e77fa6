// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nDlgTiger.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>

namespace {

// Shows the import options as a small form and moves them to and from a section of an action
// script. Loading sets the controls from the stored text; from then on the button and box signals
// keep the enabled states and the two polygon boxes in step. Saving turns the controls back into
// text, and the modal entry does so only after OK. List rows and the table of kinds share one
// order, which both directions rely on.
constexpr int32_t kImportTiger = 3110;

// The kinds of line features in list order, each with the letter of its feature class.
struct TtigerKind {
    const char* caption;
    // Lower case, as LoadOptions searches for it; SaveOptions writes the capital.
    char letter;
};
constexpr TtigerKind kKinds[] = {
    {"Roads", 'a'},      {"Railways", 'b'},   {"Miscellaneous", 'c'}, {"Landmarks", 'd'},
    {"Topography", 'e'}, {"Boundaries", 'f'}, {"Water", 'h'},
};

} // namespace

TDlgTiger::TDlgTiger(QWidget* owner) : QWidget(owner) {
    resize(300, 330);
    RadioButton1 = new QRadioButton("Import County boundaries", this);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton1->setGeometry(8, 8, 284, 22);
    CheckBox1 = new QCheckBox("Import as polygons", this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(28, 32, 264, 22);
    RadioButton2 = new QRadioButton("Import census tract boundaries", this);
    RadioButton2->setObjectName("RadioButton2");
    RadioButton2->setGeometry(8, 62, 284, 22);
    CheckBox2 = new QCheckBox("Import as polygons", this);
    CheckBox2->setObjectName("CheckBox2");
    CheckBox2->setGeometry(28, 86, 264, 22);
    RadioButton3 = new QRadioButton("Import line features", this);
    RadioButton3->setObjectName("RadioButton3");
    RadioButton3->setGeometry(8, 116, 284, 22);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    ListBox1->setGeometry(28, 140, 264, 182);
    // Rows are added in table order, so a row number is also an index into kKinds.
    for (const TtigerKind& kind : kKinds)
        ListBox1->addItem(kind.caption);
    // `toggled` also fires when code checks a button, so LoadOptions triggers it as well as the
    // user.
    for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3})
        connect(button, &QRadioButton::toggled, this, [this] { RadioButton3Click(); });
    // `clicked` comes only from the user, not from setChecked, so mirroring one box into the other
    // does not echo back.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(CheckBox1); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox1Click(CheckBox2); });
}

void TDlgTiger::LoadOptions(const std::string& script, const std::string& section) {
    std::string dataType;
    IniLower(script, section, "data type", dataType);
    if (dataType == "none" || dataType.empty())
        dataType = "tract";
    ListBox1->clearSelection();
    // The whole words are tested before any letters: "county" contains a 'c' and "tract" an 'a'
    // and a 'c', which would otherwise select list rows.
    if (dataType == "county") {
        RadioButton1->setChecked(true);
    } else if (dataType == "tract") {
        RadioButton2->setChecked(true);
    } else {
        RadioButton3->setChecked(true);
        // Each row is set either way: "ah" selects Roads and Water and clears the rest.
        for (int row = 0; row < ListBox1->count(); ++row)
            ListBox1->item(row)->setSelected(dataType.find(kKinds[row].letter) != std::string::npos);
    }
    std::string asPolygons;
    IniLower(script, section, "as polygons", asPolygons);
    CheckBox1->setChecked(asPolygons != "no");
    CheckBox2->setChecked(asPolygons != "no");
    // Called outright because a button that was already checked emits no `toggled`.
    UpdateEnabled();
}

void TDlgTiger::SaveOptions(const std::string& script, const std::string& section) const {
    IniWriteInteger(script, section, "code", kImportTiger);
    std::string dataType;
    if (RadioButton1->isChecked()) {
        dataType = "county";
    } else if (RadioButton2->isChecked()) {
        dataType = "tract";
    } else {
        // Letters are appended in row order, whatever order the user clicked in: Water, then
        // Roads, still gives "AH".
        for (int row = 0; row < ListBox1->count(); ++row)
            if (ListBox1->item(row)->isSelected())
                dataType += static_cast<char>(kKinds[row].letter - 'a' + 'A');
    }
    IniWriteText(script, section, "data type", dataType);
    // With line features chosen the second box is read; the two agree, so either would do.
    const QCheckBox* polygons = RadioButton1->isChecked() ? CheckBox1 : CheckBox2;
    IniWriteYesNo(script, section, "as polygons", polygons->isChecked());
}

void TDlgTiger::UpdateEnabled() {
    CheckBox1->setEnabled(RadioButton1->isChecked());
    CheckBox2->setEnabled(RadioButton2->isChecked());
    ListBox1->setEnabled(RadioButton3->isChecked());
}

void TDlgTiger::CheckBox1Click(QCheckBox* sender) {
    if (sender == CheckBox1)
        CheckBox2->setChecked(CheckBox1->isChecked());
    else
        CheckBox1->setChecked(CheckBox2->isChecked());
}

bool EditTigerOptions(const std::string& script, const std::string& section) {
    TKTdlg dialog;
    dialog.setWindowTitle("Import Tiger line file");
    auto* frame = new TDlgTiger;
    frame->LoadOptions(script, section);
    dialog.PlaceFrame(frame);
    // Any result but OK leaves the script as it was.
    if (dialog.exec() != mrOk)
        return false;
    frame->SaveOptions(script, section);
    return true;
}
