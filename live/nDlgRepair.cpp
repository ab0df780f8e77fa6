// SPDX-License-Identifier: GPL-3.0-or-later
// The topology settings frame of a vector source.
#include "live/nDlgRepair.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nUnits.h"
#include "base/nUtils.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Shows and edits the topology settings in one section of a settings file. The constructor builds
// the widgets, fills them from the file and only then connects them, so filling writes nothing.
// After that each change by the user goes to the file at once, followed by UpdateEnabling where it
// decides which controls apply. UpdateEnabling reads the widgets, not the file, so it must run
// after their state has changed.
constexpr double kDefaultSnapDistance = 0.25;
constexpr int kFrameWidth = 290;
constexpr int kFrameHeight = 150;

// A missing key reads as empty, and case is ignored. The caller's comparison then sets the
// default: a test for == "yes" is off without a key, a test for != "no" is on.
std::string Value(const std::string& file, const std::string& section, const char* key) {
    std::string value;
    IniTextOr(file, section, key, value, "");
    return LowerText(value);
}

} // namespace

TDlgRepair::TDlgRepair(QWidget* owner, const std::string& section, const std::string& settingsFile)
    : QWidget(owner), m_section(section), m_file(settingsFile) {
    setObjectName("TDlgRepair");
    resize(kFrameWidth, kFrameHeight);
    PerfectButton = new QRadioButton("Assume perfect topology", this);
    PerfectButton->setObjectName("PerfectButton");
    PerfectButton->setGeometry(8, 4, 270, 20);
    RepairButton = new QRadioButton("Attempt to repair topology", this);
    RepairButton->setObjectName("RepairButton");
    RepairButton->setGeometry(8, 26, 270, 20);
    SnapPanel = new QFrame(this);
    SnapPanel->setObjectName("SnapPanel");
    SnapPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SnapPanel->setGeometry(24, 50, 258, 64);
    AutomaticBox = new QCheckBox("Automatically calculated snap distance", SnapPanel);
    AutomaticBox->setObjectName("AutomaticBox");
    AutomaticBox->setGeometry(6, 6, 246, 20);
    DistanceLabel = new QLabel("Snap distance", SnapPanel);
    DistanceLabel->setObjectName("DistanceLabel");
    DistanceLabel->setGeometry(6, 36, 90, 20);
    DistanceEdit = new QLineEdit(SnapPanel);
    DistanceEdit->setObjectName("DistanceEdit");
    DistanceEdit->setGeometry(100, 34, 90, 22);
    UnitLabel = new QLabel(QString::fromStdString(LengthUnitName()), SnapPanel);
    UnitLabel->setObjectName("UnitLabel");
    UnitLabel->setGeometry(196, 36, 58, 20);
    IslandsBox = new QCheckBox("Automatically subtract vector islands", this);
    IslandsBox->setObjectName("IslandsBox");
    IslandsBox->setGeometry(8, 122, 270, 20);

    const bool repair = Value(m_file, m_section, "repair") == "yes";
    (repair ? RepairButton : PerfectButton)->setChecked(true);
    AutomaticBox->setChecked(Value(m_file, m_section, "Automatic snap") != "no");
    double distance = IniDoubleOr(m_file, m_section, "snap distance", kDefaultSnapDistance);
    // Written as a negation so that a value that is not a number is caught along with 0 and
    // negatives: -1 shows as 0.25 metres. The file keeps its value until the user types.
    if (!(distance > 0))
        distance = kDefaultSnapDistance;
    DistanceEdit->setText(QString::fromStdString(GroundLengthTextDecimals(3, distance)));
    IslandsBox->setChecked(Value(m_file, m_section, "automatically subtract islands") != "no");
    UpdateEnabling();

    // Shared by both buttons because they set one key: they exclude each other, so the state of
    // RepairButton alone tells the choice.
    auto writeRepair = [this] {
        IniWriteYesNo(m_file, m_section, "repair", RepairButton->isChecked());
        UpdateEnabling();
    };
    connect(PerfectButton, &QRadioButton::clicked, this, writeRepair);
    connect(RepairButton, &QRadioButton::clicked, this, writeRepair);
    connect(IslandsBox, &QCheckBox::clicked, this, [this] {
        IniWriteYesNo(m_file, m_section, "automatically subtract islands", IslandsBox->isChecked());
    });
    connect(AutomaticBox, &QCheckBox::clicked, this, [this] {
        IniWriteYesNo(m_file, m_section, "Automatic snap", AutomaticBox->isChecked());
        UpdateEnabling();
    });
    // Only the user's typing writes: filling the box above does not.
    connect(DistanceEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Converted from the shown unit to metres before storing: with metres as the unit, typing
        // 0.5 stores 0.500000.
        IniWriteText(m_file, m_section, "snap distance",
                     FormatFixed(ParseGroundLength(text.toStdString()), 6));
    });
}

void TDlgRepair::UpdateEnabling() {
    const bool repair = RepairButton->isChecked();
    // The distance needs both repairing chosen and the automatic box off. With repairing on and
    // the box ticked, the panel is enabled but the distance stays grey.
    const bool typed = repair && !AutomaticBox->isChecked();
    SnapPanel->setEnabled(repair);
    AutomaticBox->setEnabled(repair);
    DistanceLabel->setEnabled(typed);
    DistanceEdit->setEnabled(typed);
    UnitLabel->setEnabled(typed);
}
