// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// One band of a filter file as the drawing reads it.
struct bandRec5 {
    std::string valueText; // "value" as written
    // The value as a number: for yes/no 1 when the text is "yes", else 0; for numbers and dates
    // (day numbers) the text read as a number, 0 when it is none; for texts 0.
    double value = 0;
    int32_t style = 0;
    platform::ColourRef colour = 0;
    int32_t type = 0;     // line type or symbol type
    double size = 0;      // line width or symbol size, millimetres
    std::string lineType; // added to fill styles; at most 20 characters
};

// One filter file loaded for drawing: turns a record's value into the key=value style text of
// its band (the texts a layer's look-up file holds, read by `LookUpStyle`).
//
// A number or date (as a day number) falls in band i when value(i) < v <= upper(i), upper(i)
// being the value of band i+1 and [filter] "max" for the last band; with "inclusive" "yes" the
// test is value(i) <= v < upper(i). With graded colours band i (never the last) covers
// value(i) <= v <= value(i+1) and the style is blended between band i and band i+1 at the
// fraction of v between them. The last band that covers the value wins. Yes/no filters match a
// band by truth value (a band value "yes" is true, anything else false), texts the bands whose
// value equals the text without regard to case (the last one wins). A value in no band, a
// number equal to the null value (yes/no values never are) and a text equal to the null text
// (both compared in lower case) take the style of [undefined].
//
// Bad input: unreadable numbers read as 0, missing keys take the defaults of the typed ini
// reads, and `Load` refuses a band count that the file is too small to hold.
class TFilt {
public:
    enum ColourMode : int32_t { StyleNumbers = 0, Colours = 1, GradedColours = 2 };
    enum Mode : int32_t { ModeNone = 0, ModeFills = 1, ModeLines = 2, ModeSymbols = 3 };
    enum DataType : int32_t { DataText = 1, DataYesNo = 5, DataNumber = 6, DataDate = 9 };

    // Reads the filter file. False (with `Error` naming the file and the fault, and no bands)
    // when the file is missing or its band count cannot be real.
    bool Load(const std::string& fileName);

    std::string StyleForNumber(double value);
    std::string StyleForText(const std::string& value) const;
    std::string UndefinedStyle() const;
    std::string BandStyle(const bandRec5& band) const;
    // Blended between the band and the next at `fraction`.
    std::string GradedStyle(const bandRec5& band, const bandRec5& next) const;

    // The null value and text of the layer (the layer's "null value" as a number and as text).
    void SetNull(double value, const std::string& text);

    std::vector<bandRec5> bands;
    bandRec5 undefinedBand;
    double max = 0;
    double fraction = 0; // of the last number inside its graded band, 0 to 1
    bool inclusive = false;
    int32_t colourMode = StyleNumbers;
    int32_t mode = ModeNone;
    int32_t subType = 0;
    int32_t dataType = DataNumber;
    std::string fileName;
    double nullValue = 0;
    std::string nullText = "none";
    std::string Error;

private:
    // The band a number falls in, -1 for none; sets `fraction` for graded filters.
    int NumberBand(double value);

    // Lower-cased band value -> the last band with that value.
    std::unordered_map<std::string, size_t> m_textBands;
};
