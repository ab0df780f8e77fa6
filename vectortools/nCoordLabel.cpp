// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nCoordLabel.h"

#include "base/NumberFormat.h"
#include "vector/bPoly.h"
#include "vector/nHit.h"
#include "vectortools/nFileToFile.h"

#include <cmath>

namespace {

// Makes label texts from coordinates and stores them as object names. CoordinateLabels streams a
// drawing through CoordinateLabel, which finds a position by the object's kind and passes it to
// CoordinateText. There both coordinates are reduced to the format's step before any text is made,
// so the grid letters and digits come from the same reduced values.
constexpr double kSquare = 100000;
constexpr double kHalfGrid = 500000;

// The 5 x 5 square of letters, rows from the south.
constexpr const char* kSquareRows[5] = {"VWXYZ", "QRSTU", "LMNOP", "FGHJK", "ABCDE"};

// A whole number with no decimals; a negative zero shows as 0.
std::string Whole(double value) {
    // Adding 0.0 turns -0.0 into 0.0 and changes no other value.
    return FormatFixed(value + 0.0, 0);
}

// The position within the 100 km square as five digits with leading zeros: 123456 gives "23456"
// and 100030 gives "00030". The sign comes from the original value, as the reduced one is never
// negative.
std::string GridDigits(double reduced, double value) {
    std::string digits = std::to_string(static_cast<int64_t>(std::trunc(reduced)) % 100000);
    digits.insert(0, 5 - std::min<size_t>(5, digits.size()), '0');
    return value < 0 ? "-" + digits : digits;
}

// Pascal's copy: up to `count` characters from the 1-based `from`.
std::string Copy(const std::string& text, size_t from, size_t count) {
    return from - 1 < text.size() ? text.substr(from - 1, count) : std::string();
}

} // namespace

std::string CoordinateSeparator(const std::string& separator) {
    if (separator == "none")
        return {};
    if (separator == "space")
        return " ";
    return separator;
}

// For step 10, 25 rounds to quotient 2 and value 20, while -17 is cut to -1 and -10. The caller's
// variable is overwritten.
double RoundToStep(double& value, double step, bool rounded) {
    const double quotient = rounded ? std::nearbyint(value / step) : std::trunc(value / step);
    value = step * quotient;
    return quotient;
}

double CoordinateStep(int format) {
    switch (format) {
    case 1:
    case 11:
    case 22:
        return 10;
    case 2:
    case 12:
    case 23:
        return 100;
    case 3:
    case 24:
        return 1000;
    case 4:
    case 25:
        return 10000;
    case 5:
    case 26:
        return 100000;
    default:
        return 1;
    }
}

std::string CoordinateText(const std::string& separator, bool rounded, int format, double easting,
                           double northing) {
    const double step = CoordinateStep(format);
    // The quotients feed the plain formats; the grid formats use the reduced easting and northing
    // instead.
    double qx = RoundToStep(easting, step, rounded);
    double qy = RoundToStep(northing, step, rounded);
    if (format >= 20 && format <= 29)
        return GridReferenceText(format, easting, northing);
    if (format >= 10 && format <= 12) {
        double whole = 0;
        // Keeps the last three digits: format 11 cuts 123456 to 12345, and the fraction of 12.345
        // gives 345. Whole then rounds off the floating-point residue. Leading zeros are not kept,
        // so 12005 gives 5.
        qx = std::modf(qx / 1000, &whole) * 1000;
        qy = std::modf(qy / 1000, &whole) * 1000;
    }
    return Whole(qx) + separator + Whole(qy);
}

std::string GridReferenceText(int format, double easting, double northing) {
    // Infinity or NaN would make the integer conversions below undefined.
    if (!std::isfinite(easting) || !std::isfinite(northing))
        return {};
    const double e = std::fabs(easting), n = std::fabs(northing);
    // The first letter depends on the 500 km block: three bands northwards, two columns eastwards.
    // For 530040, 180380 it is T; the remainders 30040 and 180380 then select row 1, column 0,
    // which is Q, so format 21 gives TQ3004080380.
    const int band = n < kHalfGrid ? 0 : (n < 2 * kHalfGrid ? 1 : 2);
    std::string letters(1, e < kHalfGrid ? "SNH"[band] : "TOJ"[band]);
    // The remainders stay below 500000, which keeps row and column within 0 to 4.
    const double re = std::fmod(e, kHalfGrid), rn = std::fmod(n, kHalfGrid);
    const auto column = static_cast<int>(std::trunc(re) / kSquare);
    const auto row = static_cast<int>(std::trunc(rn) / kSquare);
    letters += kSquareRows[row][column];
    const std::string eastDigits = GridDigits(re, easting), northDigits = GridDigits(rn, northing);
    switch (format) {
    case 20:
        return Copy(eastDigits, 3, 2) + Copy(northDigits, 3, 2);
    case 21:
        return letters + eastDigits + northDigits;
    case 22:
    case 23:
    case 24: {
        // Formats 22, 23 and 24 keep 4, 3 and 2 digits; those dropped are zeros after the
        // reduction to the step.
        const size_t kept = static_cast<size_t>(26 - format);
        return letters + Copy(eastDigits, 1, kept) + Copy(northDigits, 1, kept);
    }
    default:
        return letters;
    }
}

// Signed areas make the parts of the fan outside the ring cancel, so p may lie anywhere and the
// ring may run either way. No closing edge is added: the last vertex has to repeat the first.
void PolygonCentroid(const gobRec& polygon, long double px, long double py, long double& cx,
                     long double& cy) {
    long double sumX = 0, sumY = 0, weight = 0;
    for (const gobNodeRec* a = polygon.first.get(); a != nullptr && a->next; a = a->next.get()) {
        const gobNodeRec& b = *a->next;
        // The triangle P, A, B: its centroid weighted by its signed area.
        const long double ax = a->x, ay = a->y, bx = b.x, by = b.y;
        const long double area = ((ax - px) * (by - py) - (bx - px) * (ay - py)) / 2;
        sumX += (px + ax + bx) / 3 * area;
        sumY += (py + ay + by) / 3 * area;
        weight += area;
        // This node ends the first ring; its edge is already counted, and later rings are left
        // out.
        if ((b.flag & NodePenUp) != 0)
            break;
    }
    if (weight == 0) {
        cx = px;
        cy = py;
        return;
    }
    cx = sumX / weight;
    cy = sumY / weight;
}

void CoordinateLabel(gobRec& object, const std::string& separator, bool rounded, int format) {
    long double x = 0, y = 0;
    switch (object.kind) {
    case ObjectLine:
        if (!ObjectLabelPoint(&object, x, y))
            return;
        break;
    case ObjectPolygon: {
        long double px = 0, py = 0;
        if (!ObjectLabelPoint(&object, px, py))
            return;
        PolygonCentroid(object, px, py, x, y);
        // The centroid of a C-shaped polygon can fall outside it; the label point is then moved in
        // the object itself and read again.
        if (!PointInObject(&object, static_cast<double>(x), static_cast<double>(y))) {
            CentreLabelInPolygon(&object);
            ObjectLabelPoint(&object, x, y);
        }
        break;
    }
    case ObjectPoint:
        if (object.first == nullptr)
            return;
        x = object.first->x;
        y = object.first->y;
        break;
    default:
        return;
    }
    SetObjectString(object.name, CoordinateText(CoordinateSeparator(separator), rounded, format,
                                                static_cast<double>(x), static_cast<double>(y)));
}

bool CoordinateLabels(const std::string& source, const std::string& target, const std::string& separator,
                      bool rounded, int format) {
    if (!FileToFileBegin(source))
        return false;
    while (FileToFileNext()) {
        CoordinateLabel(FileToFileObject(), separator, rounded, format);
        // Objects that got no label are written too, so the target keeps them.
        FileToFileWrite();
    }
    return FileToFileEnd(target);
}
