// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>

class QLineEdit;
class QRadioButton;

// Entering a latitude or longitude as degrees, minutes and seconds with a hemisphere. The
// caller keeps the value in decimal degrees and gets it back changed only on OK.

// An angle split for the fields: whole degrees and minutes, seconds rounded to the millionth
// (halves to even) with 60 carried into the minutes and 60 minutes into the degrees, and whether
// the value is 0 or more (North or East).
struct TdegMinSec {
    bool positive = true;
    long double degrees = 0;
    long double minutes = 0;
    long double seconds = 0;
};
TdegMinSec DegMinSecOf(long double angle);
// The field texts back to decimal degrees: degrees + minutes / 60 + seconds / 3600, each read as
// a number (a text that is none counts 0) and not held to 0-59, negated for South or West.
long double AngleOfFields(const std::string& degrees, const std::string& minutes, const std::string& seconds,
                          bool southOrWest);

// The frame of the dialog.
class TgDegMinSec : public QWidget {
public:
    explicit TgDegMinSec(QWidget* parent = nullptr);

    void Load(long double angle);
    long double Save() const;
    // The hemisphere buttons read "East" and "West".
    void UseEastWest();

    QLineEdit* Edit1 = nullptr; // degrees
    QLineEdit* Edit2 = nullptr; // minutes
    QLineEdit* Edit3 = nullptr; // seconds, 6 decimals
    QRadioButton* NorthBut = nullptr;
    QRadioButton* SouthBut = nullptr;
};

// The modal dialog ("Edit Longitude" or "Edit Latitude"); true on OK, and only then is the
// value replaced.
bool EditAngle(long double& angle, bool longitude);
bool EditAngleDouble(double& angle, bool longitude);
