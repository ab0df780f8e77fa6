// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/bTile.h"

#include "base/bbase.h"

namespace {

// Turns a sheet name into a square of the grid by adding up offsets: 500 km letter, 100 km letter,
// then digits or a quadrant. SquareOfSheetName handles up to six characters; SheetExtents builds
// on it, refining seven and eight character names and reading all-digit names itself. Validity is
// tracked apart from the corner, so a caller must look at the returned bool before using the
// numbers.
constexpr double kHundredKm = 100000;
constexpr double kTenKm = 10000;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(const std::string& text) {
    for (char c : text) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    return true;
}

// A character that is no digit counts as 0, so the corner sum stays defined; the callers test the
// digits separately for their result.
int DigitValue(char c) {
    return IsDigit(c) ? c - '0' : 0;
}

// The file name without its folder and without everything from its first ".".
std::string BareName(const std::string& fileName) {
    std::string name = FileNameOf(fileName);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) {
        name.resize(dot);
    }
    return name;
}

// A quadrant of two letters: "N" or "S", then "E" or "W"; adds the half square to the corner.
bool AddQuadrant(char northSouth, char eastWest, double half, double& x, double& y) {
    if (eastWest == 'E') {
        x += half;
    }
    if (northSouth == 'N') {
        y += half;
    }
    return (northSouth == 'N' || northSouth == 'S') && (eastWest == 'E' || eastWest == 'W');
}

} // namespace

bool AddFirstGridLetter(char letter, double& x, double& y) {
    switch (letter) {
    case 'S':
        return true;
    case 'T':
        x += 500000;
        return true;
    case 'N':
        y += 500000;
        return true;
    case 'H':
        y += 1000000;
        return true;
    default:
        return false;
    }
}

bool AddSecondGridLetter(char letter, double& x, double& y) {
    if (letter < 'A' || letter > 'Z' || letter == 'I') {
        return false;
    }
    // Closes the gap left by "I", then counts five letters to a row with the rows running from
    // north to south. For "U": 20 - 1 = 19, so x gains 4 * 100000 and y gains (4 - 3) * 100000,
    // which puts "SU" at 400000, 100000.
    const int index = letter - 'A' - (letter > 'I' ? 1 : 0);
    x += kHundredKm * (index % 5);
    y += kHundredKm * (4 - index / 5);
    return true;
}

bool SquareOfSheetName(const std::string& fileName, double& minX, double& minY, double& size) {
    const std::string name = UpperText(BareName(fileName));
    minX = 0;
    minY = 0;
    size = 0;
    if (name.size() < 2 || !AddFirstGridLetter(name[0], minX, minY) ||
        !AddSecondGridLetter(name[1], minX, minY)) {
        return false;
    }
    switch (name.size()) {
    case 2:
        size = kHundredKm;
        return true;
    case 4:
        if (IsDigit(name[2])) {
            minX += kTenKm * DigitValue(name[2]);
            minY += kTenKm * DigitValue(name[3]);
            size = kTenKm;
            return IsDigit(name[3]);
        }
        size = 50000;
        return AddQuadrant(name[2], name[3], 50000, minX, minY);
    case 6:
        // The fifth character tells the two forms apart. "SU1234" takes x from "12" and y from
        // "34", giving 412000, 134000; "SU12NE" takes one digit for each axis and half a square
        // more, giving 415000, 125000.
        if (IsDigit(name[4])) {
            minX += kTenKm * DigitValue(name[2]) + 1000 * DigitValue(name[3]);
            minY += kTenKm * DigitValue(name[4]) + 1000 * DigitValue(name[5]);
            size = 1000;
            return IsDigit(name[2]) && IsDigit(name[3]) && IsDigit(name[5]);
        }
        minX += kTenKm * DigitValue(name[2]);
        minY += kTenKm * DigitValue(name[3]);
        size = 5000;
        return AddQuadrant(name[4], name[5], 5000, minX, minY) && IsDigit(name[2]) && IsDigit(name[3]);
    default:
        return false;
    }
}

bool SheetExtents(const std::string& rawName, Real48& minX, Real48& minY, Real48& maxX, Real48& maxY) {
    const std::string name = UpperText(rawName);
    double x = 0;
    double y = 0;
    double size = 0;
    bool valid = false;
    if (!name.empty() && IsDigit(name[0])) {
        // Eight digits: x and y of the south-west corner in hundreds of metres.
        if (name.size() != 8) {
            return false;
        }
        // The digit test comes before std::stoi, which would throw on other text. "41231345" gives
        // 412300, 134500.
        valid = AllDigits(name);
        x = valid ? 100.0 * std::stoi(name.substr(0, 4)) : 0;
        y = valid ? 100.0 * std::stoi(name.substr(4, 4)) : 0;
        size = 1000;
    } else {
        // The first six characters fix the base square; the switch on the full length then refines
        // it.
        valid = SquareOfSheetName(name.substr(0, 6), x, y, size);
        switch (name.size()) {
        case 2:
            break;
        case 4:
            // A 20 km sheet named by its south-west 10 km square.
            if (IsDigit(name[2])) {
                // SquareOfSheetName gives 10000 for the same name. Here "SU12" runs from 410000,
                // 120000 to 430000, 140000.
                size = 20000;
            }
            break;
        case 6:
            break;
        case 7: {
            const char quarter = name[6];
            // Quarters count eastwards, then northwards: 0 south-west, 1 south-east, 2 north-west,
            // 3 north-east. "SU12343" starts at 412500, 134500.
            x += quarter == '1' || quarter == '3' ? 500 : 0;
            y += quarter == '2' || quarter == '3' ? 500 : 0;
            // The size still belongs to the six-character base here, so this test must precede the
            // new size; it rejects a base that ends in a quadrant, whose size is 5000.
            valid = valid && size == 1000 && quarter >= '0' && quarter <= '3';
            size = 500;
            break;
        }
        case 8:
            if (IsDigit(name[6])) {
                // Two digits from 0 to 3 pick a 250 m cell, x first: "SU123421" starts at 412500,
                // 134250.
                x += 250 * DigitValue(name[6]);
                y += 250 * DigitValue(name[7]);
                valid = valid && size == 1000 && name[6] <= '3' && name[7] >= '0' && name[7] <= '3';
                size = 250;
            } else {
                valid = valid && size == 1000 && AddQuadrant(name[6], name[7], 500, x, y);
                size = 500;
            }
            break;
        default:
            return false;
        }
    }
    // Written for an invalid name too; the earlier returns for an unsupported length leave the
    // four values untouched.
    minX = x;
    minY = y;
    maxX = x + size;
    maxY = y + size;
    return valid;
}

bool SheetExtentsOfFile(const std::string& fileName, double& minX, double& minY, double& maxX, double& maxY) {
    Real48 x1, y1, x2, y2;
    const bool found = SheetExtents(BareName(fileName), x1, y1, x2, y2);
    minX = static_cast<double>(x1);
    minY = static_cast<double>(y1);
    maxX = static_cast<double>(x2);
    maxY = static_cast<double>(y2);
    return found;
}
