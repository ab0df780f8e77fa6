// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgSnap.h"

#include "app/nMapFrame.h"
#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "base/nOS.h"
#include "base/nUnits.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Asks for a snapping distance, on the ground or on the screen, and turns the answer into metres.
// The frame fills its boxes from the configuration file, a click on a radio button stores the
// chosen way there at once, and Apply stores the rest and reads that way back to decide which
// distance counts. AskSnapDistance runs the frame in a modal dialog and passes on what Apply
// answered.
constexpr double kDefaultMetres = 10;
constexpr double kDefaultPixels = 3;

} // namespace

TDlgSnap::TDlgSnap(QWidget* parent) : QWidget(parent) {
    setObjectName("TDlgSnap");
    resize(400, 100);
    RadioButton1 = new QRadioButton("Snap to a maximum distance on the ground of..", this);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton1->setGeometry(8, 10, 260, 20);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(270, 10, 70, 21);
    Label1 = new QLabel(QString::fromStdString(LengthUnitName()), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(346, 12, 54, 17);
    RadioButton2 = new QRadioButton("Snap to a maximum distance on screen of..", this);
    RadioButton2->setObjectName("RadioButton2");
    RadioButton2->setGeometry(8, 40, 260, 20);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    Edit2->setGeometry(270, 40, 70, 21);
    Label2 = new QLabel("Pixels", this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(346, 42, 54, 17);
    CheckBox1 = new QCheckBox("Snap to vertices only", this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(8, 70, 200, 20);
    // The box is hidden but still loaded and saved, so the stored setting passes through the
    // dialog unchanged.
    CheckBox1->hide();

    const std::string config = PathOfConfigFile();
    double metres = IniReal(config, "defaults", "snap metres");
    double pixels = IniReal(config, "defaults", "snap pixels");
    // Zero stands for "not set", so a stored distance of 0 also shows as the default of 10 metres;
    // pixels work the same way with 3.
    if (metres == 0)
        metres = kDefaultMetres;
    if (pixels == 0)
        pixels = kDefaultPixels;
    Edit1->setText(QString::fromStdString(GroundLengthText(metres)));
    Edit2->setText(QString::fromStdString(nOS::OS().RealToText(1, pixels)));
    CheckBox1->setChecked(IniYesNo(config, "defaults", "snap to vertices", true));
    const bool ground = IniYesNo(config, "defaults", "snap to distance", false);
    (ground ? RadioButton1 : RadioButton2)->setChecked(true);
    Edit1->setEnabled(ground);
    Label1->setEnabled(ground);
    Edit2->setEnabled(!ground);
    Label2->setEnabled(!ground);
    // Qt emits clicked for the user's clicks and not for setChecked, so filling the frame writes
    // nothing to the file.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButtonClick(true); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButtonClick(false); });
}

void TDlgSnap::RadioButtonClick(bool ground) {
    // Written at the click and not at OK, because Apply takes the way from the file. The choice
    // therefore stays stored when the dialog is cancelled.
    IniWriteYesNo(PathOfConfigFile(), "defaults", "snap to distance", ground);
    Edit1->setEnabled(ground);
    Label1->setEnabled(ground);
    Edit2->setEnabled(!ground);
    Label2->setEnabled(!ground);
}

double TDlgSnap::Apply(double metresPerPixel) {
    const std::string config = PathOfConfigFile();
    IniWriteYesNo(config, "defaults", "snap to vertices", CheckBox1->isChecked());
    const double metres = ParseGroundLength(Edit1->text().toStdString());
    IniWriteReal6(config, "defaults", "snap metres", metres);
    double pixels = kDefaultPixels;
    // Text that is no number falls back to 3 pixels; the value is set again because the failed
    // conversion may have altered it.
    if (!nOS::OS().TryTextToReal(Edit2->text().toStdString(), pixels))
        pixels = kDefaultPixels;
    IniWriteReal6(config, "defaults", "snap pixels", pixels);
    // The way shown chosen: a missing key shows (and means) the screen distance.
    std::string way;
    IniLower(config, "defaults", "snap to distance", way);
    // Only "yes" selects the ground distance. Otherwise 3 pixels at 2 metres per pixel give 6
    // metres.
    return way == "yes" ? metres : pixels * metresPerPixel;
}

double AskSnapDistance(const gobRec*, const std::string& caption) {
    TKTdlg shell;
    shell.setWindowTitle(QString::fromStdString(caption));
    auto* frame = new TDlgSnap(nullptr);
    shell.PlaceFrame(frame);
    // Stays -1 until OK runs Apply. The handler captures locals by reference, which holds because
    // exec returns before they go out of scope.
    double distance = -1;
    shell.OnOK = [&](QObject*) {
        distance = frame->Apply(MapMetresPerPixel);
        shell.SetModalResult(mrOk);
    };
    return shell.exec() == mrOk ? distance : -1;
}
