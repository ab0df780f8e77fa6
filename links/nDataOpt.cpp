// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nDataOpt.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "live/TliveLay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Builds the options panel of a query tool and ties its controls directly to one section of the
// settings. Load fills the controls and starts a single-shot timer, whose tick selects the unit
// through ReadUnits; edits by the user go through WriteBoth and then Changed, which calls onChange
// when one is set. The section picks the keys that are read and written, so it has to be right
// before Load. ShowDataQueryOptions runs the panel in a modal shell and then passes the snap rule
// to the live layer.
constexpr int kFrameWidth = 330;
constexpr int kUnitsTickMs = 100;
// The order gives the indexes of UnitsBox, and ReadUnits matches the stored unit against these
// names in lower case, so renaming an entry orphans values already in settings files.
constexpr const char* kUnits[] = {"Pixels", "Metres", "Kilometres", "Yards", "Miles"};

} // namespace

TDataOpt::TDataOpt(QWidget* parent) : QWidget(parent) {
    setObjectName("TDataOpt");
    Heading = new QLabel(QStringLiteral("Options for the \"Data query\" tool"), this);
    Heading->setObjectName("Heading");
    Heading->setGeometry(8, 6, kFrameWidth - 16, 18);
    auto* rangeLabel = new QLabel(QStringLiteral("Hit range"), this);
    rangeLabel->setGeometry(8, 34, 70, 20);
    RangeEdit = new QLineEdit(this);
    RangeEdit->setObjectName("RangeEdit");
    RangeEdit->setGeometry(80, 32, 80, 22);
    UnitsBox = new QComboBox(this);
    UnitsBox->setObjectName("UnitsBox");
    UnitsBox->setGeometry(168, 32, 120, 22);
    for (const char* unit : kUnits)
        UnitsBox->addItem(QString::fromUtf8(unit));
    auto box = [this](const char* name, const QString& caption, int y) {
        auto* made = new QCheckBox(caption, this);
        made->setObjectName(name);
        made->setGeometry(8, y, kFrameWidth - 16, 20);
        return made;
    };
    ContainedBox = box("ContainedBox", "Only select objects entirely within area", 64);
    FirstOnlyBox = box("FirstOnlyBox", "Stop search after first object found", 88);
    BottomUpBox = box("BottomUpBox", "Search from bottom layer up", 112);
    RefreshBox = box("RefreshBox", "Refresh map after data change", 136);
    SnapToBox = box("SnapToBox", "Apply \"snap to\" rules", 160);
    ReadOnlyBox = box("ReadOnlyBox", "Display data as read-only", 184);
    resize(kFrameWidth, 212);

    // Only what the user changes is written: `clicked` and `textEdited` are not sent when the
    // controls are filled.
    const auto tie = [this](QCheckBox* control, const char* key) {
        // The key is captured as a bare pointer, which holds because each tie call below passes a
        // string literal.
        connect(control, &QCheckBox::clicked, this, [this, control, key] {
            WriteBoth(key, control->isChecked() ? "yes" : "no");
            Changed();
        });
    };
    tie(ContainedBox, "fully contained");
    tie(FirstOnlyBox, "find one object only");
    tie(BottomUpBox, "search from bottom");
    tie(RefreshBox, "refresh after query");
    tie(SnapToBox, "snap to");
    tie(ReadOnlyBox, "read only");
    connect(RangeEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        double value = 0;
        // This runs at each keystroke, so half-typed text is stored too; whatever ParseReal
        // rejects is written as 0.
        if (!ParseReal(text.trimmed().toStdString(), value))
            value = 0;
        WriteBoth("range", FormatFixed(value, 6));
        Changed();
    });
    // activated is sent only for a choice by the user, so setCurrentIndex in ReadUnits does not
    // write the unit back.
    connect(UnitsBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            WriteBoth("units", UnitsBox->itemText(index).toStdString());
        Changed();
    });
    UnitsTimer = new QTimer(this);
    UnitsTimer->setSingleShot(true);
    UnitsTimer->setInterval(kUnitsTickMs);
    connect(UnitsTimer, &QTimer::timeout, this, [this] { ReadUnits(); });
}

void TDataOpt::SetSelectVariant() {
    section = "Select";
    Heading->setText(QStringLiteral("Options for the \"Select\" tool"));
    BottomUpBox->hide();
    ReadOnlyBox->hide();
}

void TDataOpt::WriteBoth(const std::string& key, const std::string& value) {
    IniWriteText(settingsFile, section, key, value);
    // When the panel already works on the main configuration file, the second write would only
    // repeat the first.
    if (settingsFile != PathOfConfigFile())
        IniWriteText(PathOfConfigFile(), section, key, value);
}

void TDataOpt::Changed() {
    if (onChange)
        onChange();
}

void TDataOpt::Load(const std::string& file) {
    settingsFile = file;
    if (section.empty())
        section = "Data query";
    std::string range;
    IniText(settingsFile, section, "range", range);
    // A range of "none" is replaced by 4 and stored at once, so that the field shows a number and
    // the file agrees with it.
    if (range == "none") {
        range = "4";
        IniWriteText(settingsFile, section, "range", range);
    }
    RangeEdit->setText(QString::fromStdString(range));
    const auto yes = [this](const char* key) { return IniYesNo(settingsFile, section, key, false); };
    ContainedBox->setChecked(yes("fully contained"));
    FirstOnlyBox->setChecked(yes("find one object only"));
    BottomUpBox->setChecked(yes("search from bottom"));
    RefreshBox->setChecked(yes("refresh after query"));
    // The snap rule counts as on when the section does not say; the other boxes default to off.
    SnapToBox->setChecked(IniYesNo(settingsFile, section, "snap to", true));
    ReadOnlyBox->setChecked(yes("read only"));
    ReadOnlyBox->setVisible(section == "Data query");
    UnitsTimer->start();
}

void TDataOpt::ReadUnits() {
    // After a direct call this cancels a tick still pending from Load, so the unit is not read a
    // second time.
    UnitsTimer->stop();
    std::string units;
    IniLower(settingsFile, section, "units", units);
    if (units == "none") {
        units = "pixels";
        WriteBoth("units", "Pixels");
    }
    // Index 0, pixels, also catches units that match no name: "miles" gives 4, "feet" stays at 0.
    int index = 0;
    for (int i = 1; i < static_cast<int>(std::size(kUnits)); ++i)
        if (units == LowerText(kUnits[i]))
            index = i;
    UnitsBox->setCurrentIndex(index);
}

void ShowDataQueryOptions(TliveLay* live, const std::string& section, const std::string& settingsFile) {
    TKTdlg shell;
    shell.setWindowTitle(QString::fromStdString(section + " options"));
    auto* frame = new TDataOpt;
    if (section == "Select")
        frame->SetSelectVariant();
    // SetSelectVariant and the default have set a section too; the caller's is put in place before
    // Load reads by it.
    frame->section = section;
    frame->resize(frame->width(), frame->RefreshBox->y() + 50);
    frame->Load(settingsFile);
    shell.PlaceFrame(frame);
    // Cancel could take nothing back, since the changes are written as they are made.
    if (shell.CancelBut)
        shell.CancelBut->hide();
    shell.exec();
    // Read from the main configuration file because WriteBoth writes there whichever settings file
    // the panel uses. The live layer may be null.
    if (live)
        live->snapTo = IniYesNo(PathOfConfigFile(), section, "snap to", true);
}
