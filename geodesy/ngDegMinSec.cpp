// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngDegMinSec.h"

#include "base/NumberFormat.h"
#include "base/nKTdlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

namespace {

// Turns a decimal angle into the texts of three fields and a hemisphere choice, and back again.
// EditAngle loads the frame, runs the dialog and reads the fields back on OK. The sign travels
// apart from the numbers: the split works on the absolute value, and the buttons alone bring the
// sign back.
constexpr long double kMicro = 1000000.0L;

QLineEdit* AddRow(QWidget* parent, const char* name, const QString& label, int top) {
    auto* caption = new QLabel(label, parent);
    caption->setGeometry(4, top + 3, 60, 16);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(66, top, 100, 21);
    return edit;
}

} // namespace

// 10.99999999999 splits into 10 degrees, 59 minutes and 59.999999964 seconds; the seconds round to
// 60, which carries to 60 minutes and then to 11 degrees, so the fields show 11, 0 and 0.
TdegMinSec DegMinSecOf(long double angle) {
    TdegMinSec split;
    split.positive = angle >= 0;
    const long double value = std::fabs(angle);
    split.degrees = std::trunc(value);
    const long double minutes = 60.0L * (value - split.degrees);
    split.minutes = std::trunc(minutes);
    // nearbyint rounds halves to even under the default rounding mode.
    split.seconds = std::nearbyint(60.0L * (minutes - split.minutes) * kMicro) / kMicro;
    // The exact comparison holds because the rounded count of millionths is whole, and 60000000 /
    // 1000000 is exactly 60. Seconds must carry before minutes, since this carry can itself bring
    // the minutes to 60.
    if (split.seconds == 60) {
        split.seconds = 0;
        split.minutes += 1;
    }
    if (split.minutes == 60) {
        split.minutes = 0;
        split.degrees += 1;
    }
    return split;
}

long double AngleOfFields(const std::string& degrees, const std::string& minutes, const std::string& seconds,
                          bool southOrWest) {
    // 12, 30 and 36 with South give -(12 + 0.5 + 0.01) = -12.51.
    const long double angle =
        NumberOrZero(degrees) + NumberOrZero(minutes) / 60.0L + NumberOrZero(seconds) / 3600.0L;
    return southOrWest ? -angle : angle;
}

TgDegMinSec::TgDegMinSec(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gDegMinSec"));
    resize(260, 84);
    Edit1 = AddRow(this, "Edit1", QStringLiteral("Degrees"), 4);
    Edit2 = AddRow(this, "Edit2", QStringLiteral("Minutes"), 30);
    Edit3 = AddRow(this, "Edit3", QStringLiteral("Seconds"), 56);
    NorthBut = new QRadioButton(QStringLiteral("North"), this);
    NorthBut->setObjectName(QStringLiteral("NorthBut"));
    NorthBut->setGeometry(180, 14, 76, 20);
    SouthBut = new QRadioButton(QStringLiteral("South"), this);
    SouthBut->setObjectName(QStringLiteral("SouthBut"));
    SouthBut->setGeometry(180, 44, 76, 20);
}

void TgDegMinSec::Load(long double angle) {
    const TdegMinSec split = DegMinSecOf(angle);
    (split.positive ? NorthBut : SouthBut)->setChecked(true);
    Edit1->setText(QString::fromStdString(FormatFixedLong(split.degrees, 0)));
    Edit2->setText(QString::fromStdString(FormatFixedLong(split.minutes, 0)));
    // Six decimals match the rounding in DegMinSecOf; showing fewer could round 59.9999996 up to a
    // displayed 60.
    Edit3->setText(QString::fromStdString(FormatFixedLong(split.seconds, 6)));
}

long double TgDegMinSec::Save() const {
    return AngleOfFields(Edit1->text().toStdString(), Edit2->text().toStdString(),
                         Edit3->text().toStdString(), SouthBut->isChecked());
}

void TgDegMinSec::UseEastWest() {
    NorthBut->setText(QStringLiteral("East"));
    SouthBut->setText(QStringLiteral("West"));
}

bool EditAngle(long double& angle, bool longitude) {
    TKTdlg dialog;
    dialog.setWindowTitle(longitude ? QStringLiteral("Edit Longitude") : QStringLiteral("Edit Latitude"));
    auto* frame = new TgDegMinSec;
    dialog.PlaceFrame(frame);
    frame->Load(angle);
    if (longitude)
        frame->UseEastWest();
    if (dialog.exec() != mrOk)
        return false;
    angle = frame->Save();
    return true;
}

bool EditAngleDouble(double& angle, bool longitude) {
    // The wider copy keeps the caller's double untouched when the dialog is cancelled.
    long double value = angle;
    if (!EditAngle(value, longitude))
        return false;
    angle = static_cast<double>(value);
    return true;
}
