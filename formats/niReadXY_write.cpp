// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadXY.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nUnits.h"
#include "formats/CommaFields.h"
#include "vector/bPoly.h"
#include "vector/bgeom.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Turns object records into the text lines of an XY file, in the entry method given to
// WriteFormatHeader. That call comes first: it stores the output mode, the reference points and
// the bearing between them. WriteObject then passes the vertices in order through NumberPair,
// which reads this state and makes one pair of numbers per vertex. Geometry is worked out in
// metres, and lengths are converted to the file's unit before FormatNumber prints them.
constexpr long double Pi = std::numbers::pi_v<long double>;
constexpr long double FullCircle = 2 * Pi;
constexpr int RuleLength = 73;

long double Degrees(long double radians) {
    return radians * 180.0L / Pi;
}

// Into 0 <= angle < 2 pi.
long double Normalised(long double radians) {
    // fmod keeps the sign of its first argument, so a negative angle needs one full circle added:
    // -90 degrees becomes 270.
    long double angle = std::fmod(radians, FullCircle);
    if (angle < 0) {
        angle += FullCircle;
    }
    // Adding a full circle to a tiny negative angle can round to exactly 2 pi, which is outside
    // the range and becomes 0.
    return angle >= FullCircle ? 0 : angle;
}

// The x difference is passed where an arctangent normally takes y, so the angle runs clockwise
// from north: due east is 90 degrees, due west 270.
long double CompassBearing(long double fromX, long double fromY, long double toX, long double toY) {
    return Normalised(ArcTanYX(toX - fromX, toY - fromY));
}

std::string RightAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

const char* KeywordOf(int32_t mode) {
    switch (mode) {
    case XyDistance:
        return "DISTANCE";
    case XyBearing:
        return "BEARING";
    case XyAngle:
        return "ANGLE";
    case XyPolar:
        return "POLAR";
    case XyRelativePolar:
        return "RELATIVE POLAR";
    case XyCompassTraverse:
        return "COMPASS TRAVERSE";
    case XyAngleTraverse:
        return "ANGLE TRAVERSE";
    case XyOffset:
        return "OFFSET";
    case XyAreas:
        return "AREAS";
    default:
        return "COORDINATES";
    }
}

// The table is indexed by the mode itself, so its entries must stay in the order of XyCoordinates
// to XyOffset; other modes, such as XyAreas, get the empty list.
const std::vector<const char*>& HelpOf(int32_t mode) {
    static const std::vector<const char*> help[] = {
        {"Each pair of numbers is a simple XY coordinate."},
        {"The 4 numbers following the word DISTANCE define the XY cooridnates of two",
         "reference points. In the rest of the file each pair of numbers are distance",
         "from the two reference points. The distances are negative if the point is to",
         "the left-hand side of the ref line viewed from the first reference point."},
        {"The 4 numbers following the word BEARING define the XY cooridnates of two",
         "reference points. In the rest of the file each pair of numbers are compass",
         "bearings from true north taken from the two reference points."},
        {"The 4 numbers following the word ANGLE define the XY cooridnates of two",
         "reference points. In the rest of the file each pair of numbers are clockwise",
         "angles measured from the two points where zero is the line between the",
         "two points. Angles are measured clockwise"},
        {"The two numbers following the word POLAR define a reference points from",
         "which polar coordinates are measured. Each number pair in each object",
         "is a compass bearing followed by a distance"},
        {"The 4 numbers following the words RELATIVE POLAR defines the XY cooridnates",
         "of two reference points. In the rest of the file each pair of numbers are",
         "a clockwise angle measured from the first points between the reference line",
         "and the corner described. The second number is the distance."},
        {"The first number pair of each object is an XY coordinate, after that each",
         "number pair is the compass bearing from the previous point to the next",
         "point and the length of the line between them"},
        {"The first number pair of each object is an XY coordinate. The first number",
         "of the next pair is the compass bearing of the first line segment, the second",
         "number is its length. Subsequent number pairs are angles measured clockwise",
         "from the previous line segment to the next, followed by the length of the next", "line segment"},
        {"The first number of each pair is the distance along the reference line, the",
         "second figure is the offset"},
    };
    static const std::vector<const char*> none;
    return mode >= XyCoordinates && mode <= XyOffset ? help[mode] : none;
}

bool HasReferenceLine(int32_t mode) {
    return mode == XyDistance || mode == XyBearing || mode == XyAngle || mode == XyRelativePolar ||
           mode == XyOffset;
}

// A name as the reader gives it back: the characters that start fields, comments and labels
// are blanks.
std::string WrittenName(const std::string& text) {
    std::string name = WithoutLineBreaks(text);
    for (char& c : name) {
        if (c == ',' || c == '!' || c == '[') {
            c = ' ';
        }
    }
    return name;
}

} // namespace

void Treadxy::WriteComment(const std::string& text) {
    WriteLine("! " + text);
}

void Treadxy::WriteHeader() {
    WriteComment("Kartolo \"XY\" file");
    WriteComment(std::string(RuleLength, '-'));
}

void Treadxy::WriteFormatHeader(int32_t mode, double x1, double y1, double x2, double y2) {
    // Set before any number is formatted, since FormatNumber picks its notation by this mode.
    outputMode = mode;
    keyword = KeywordOf(mode);
    m_outRef1X = x1;
    m_outRef1Y = y1;
    m_outRef2X = x2;
    m_outRef2Y = y2;
    for (const char* line : HelpOf(mode)) {
        WriteComment(line);
    }
    static const char* const unitWords[] = {"METRES", "YARDS", "FEET", "CHAINS"};
    WriteLine(unitWords[units >= XyMetres && units <= XyChains ? units : XyMetres]);
    if (minutes) {
        WriteLine("MINUTES    ! angles are expressed in degrees and minutes");
    }
    if (HasReferenceLine(mode)) {
        WriteLine(keyword + "," + FormatNumber(FromMetres(x1)) + "," + FormatNumber(FromMetres(y1)) + "," +
                  FormatNumber(FromMetres(x2)) + "," + FormatNumber(FromMetres(y2)));
        // Kept in radians for NumberPair, which measures a vertex's side, angle or offset from it.
        referenceDirection = static_cast<double>(CompassBearing(x1, y1, x2, y2));
    } else {
        if (mode == XyPolar) {
            WriteLine(keyword + "," + FormatNumber(FromMetres(x1)) + "," + FormatNumber(FromMetres(y1)));
        } else if (mode == XyCompassTraverse || mode == XyAngleTraverse || mode == XyAreas) {
            WriteLine(keyword);
        }
        referenceDirection = 0;
    }
}

double Treadxy::AngleOut(double degrees) const {
    if (!minutes) {
        return degrees;
    }
    // The minutes become the digits after the point: 10.5 degrees gives 10 + 0.5 * 60 / 100 =
    // 10.30. Rounding toward zero makes -10.5 give -10.30 likewise.
    const double whole = std::trunc(degrees);
    return whole + (degrees - whole) * 60 / 100;
}

std::string Treadxy::FormatNumber(double value) const {
    // Only plain coordinates are split into degrees, minutes and seconds; in the other modes the
    // minutes setting acts through AngleOut and lengths stay decimal.
    if (outputMode != XyCoordinates || !minutes) {
        return RightAligned(FormatFixed(value, 6), 12);
    }
    // Degrees:minutes:seconds with the sign in front even at 0 degrees, so that -0:30 reads
    // back negative; counted in hundredths of seconds so that rounding carries over.
    const long long hundredths = std::llround(std::fabs(value) * 360000.0);
    // A degree is 360000 hundredths and a minute 6000. 59.999999 rounds to 21600000 hundredths and
    // prints 60:00:00.00, not 59:59:60.00.
    const long long degrees = hundredths / 360000;
    const long long minutesPart = hundredths / 6000 % 60;
    const double seconds = static_cast<double>(hundredths % 6000) / 100.0;
    char tail[16];
    std::snprintf(tail, sizeof tail, ":%02lld:", minutesPart);
    // Seconds as "05.20": zero-padded to five characters, with a point in every locale.
    std::string secondsText = FormatFixed(seconds, 2);
    if (secondsText.size() < 5)
        secondsText.insert(0, 5 - secondsText.size(), '0');
    const std::string whole = (value < 0 && hundredths > 0 ? "-" : "") + std::to_string(degrees);
    return RightAligned(whole, 4) + tail + secondsText;
}

// previous is null for an object's first vertex and matters only to the traverse modes. An angle
// traverse updates m_writerLegBearing here, so each vertex must be passed once and in order.
std::string Treadxy::NumberPair(const gobNodeRec& vertex, const gobNodeRec* previous) {
    const long double x = vertex.x, y = vertex.y;
    const long double t1 = CompassBearing(m_outRef1X, m_outRef1Y, x, y);
    const long double t2 = CompassBearing(m_outRef2X, m_outRef2Y, x, y);
    const long double d1 = FromMetres(static_cast<double>(Distance(m_outRef1X, m_outRef1Y, x, y)));
    const long double d2 = FromMetres(static_cast<double>(Distance(m_outRef2X, m_outRef2Y, x, y)));
    const long double r = referenceDirection;
    auto angle = [&](long double radians) {
        return FormatNumber(AngleOut(static_cast<double>(Degrees(radians))));
    };
    auto length = [&](long double value) { return FormatNumber(static_cast<double>(value)); };
    auto plain = [&]() {
        return length(FromMetres(static_cast<double>(x))) + "," + length(FromMetres(static_cast<double>(y)));
    };
    switch (outputMode) {
    case XyDistance: {
        // With t1 brought into the circle that begins at the reference bearing, a difference above
        // 180 degrees means left of the line, and both distances turn negative. For a line due
        // north, a vertex due west differs by 270.
        long double turned = t1;
        while (turned < r) {
            turned += FullCircle;
        }
        const long double sign = turned - r > Pi ? -1 : 1;
        return length(sign * d1) + "," + length(sign * d2);
    }
    case XyBearing:
        return angle(t1) + "," + angle(t2);
    case XyAngle:
        // The second angle is counted from the line back toward the first point, hence the half
        // circle. With reference points (0,0) and (10,0), the vertex (10,-10) has bearings 135 and
        // 180 and gives 45 and 270.
        return angle(Normalised(t1 - r)) + "," + angle(Normalised(t2 - (r + Pi)));
    case XyPolar:
        return angle(t1) + "," + length(d1);
    case XyRelativePolar: {
        long double turned = t1 - r;
        while (turned < 0) {
            turned += FullCircle;
        }
        return angle(turned) + "," + length(d1);
    }
    case XyCompassTraverse:
    case XyAngleTraverse: {
        // The first vertex is written as coordinates. A stored bearing of 180 cancels the 180 in
        // the turn below, so the first leg comes out as its plain compass bearing.
        if (previous == nullptr) {
            m_writerLegBearing = 180;
            return plain();
        }
        const long double leg = CompassBearing(previous->x, previous->y, x, y);
        const long double legLength =
            FromMetres(static_cast<double>(Distance(previous->x, previous->y, x, y)));
        if (outputMode == XyCompassTraverse) {
            return angle(leg) + "," + length(legLength);
        }
        const long double legDegrees = Degrees(leg);
        // The angle at the shared vertex, clockwise from the line back along the previous leg: a
        // leg at 90 degrees followed by one at 0 gives 0 - 90 + 180 = 90, and going straight on
        // gives 180.
        long double turn = std::fmod(legDegrees - m_writerLegBearing + 180, 360.0L);
        if (turn < 0) {
            turn += 360;
        }
        m_writerLegBearing = static_cast<double>(legDegrees);
        return FormatNumber(AngleOut(static_cast<double>(turn))) + "," + length(legLength);
    }
    case XyOffset:
        // Splits the distance into parts along and across the line, positive to the right. With
        // the line due north from (0,0), the vertex (3,4) gives 4 along and 3 across.
        return length(d1 * std::cos(t1 - r)) + "," + length(d1 * std::sin(t1 - r));
    default:
        return plain();
    }
}

void Treadxy::WriteObject(gobRec* obj) {
    // An object without vertices writes nothing, not even the empty end line.
    if (obj == nullptr || obj->first == nullptr) {
        return;
    }
    Tread::WriteObject(obj);
    const std::string objectName = WrittenName(GetObjectLongString(obj->name));
    if (outputMode == XyAreas) {
        if (obj->kind == ObjectPolygon) {
            WriteLine(objectName + "," + AreaTextWithUnit(static_cast<double>(PolygonArea(obj))));
        } else if (obj->kind == ObjectLine) {
            WriteLine(objectName + "," + GroundLengthTextWithUnit(static_cast<double>(ObjectLength(obj))));
        } else {
            return;
        }
        WriteLine("");
        return;
    }
    if (obj->kind != ObjectLine && obj->kind != ObjectPolygon && obj->kind != ObjectPoint) {
        return;
    }
    const gobNodeRec* previous = nullptr;
    for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        const std::string pair = NumberPair(*vertex, previous);
        WriteLine(previous == nullptr ? objectName + "," + pair : pair);
        previous = vertex;
    }
    // Traverse pairs describe legs, not positions, so a polygon's closing is written as a word of
    // its own.
    if (obj->kind == ObjectPolygon && (outputMode == XyCompassTraverse || outputMode == XyAngleTraverse)) {
        WriteLine("CLOSE");
    }
    // The reader's end of an object in every mode, COORDINATES included.
    WriteLine("");
}
