// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadXY.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "base/nUnits.h"
#include "platform/ByteOrder.h"
#include "vector/bPoly.h"
#include "vector/bgeom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;
// Rays are handed to SegmentIntersection as segments of this length, in the units of the file, so
// a crossing farther out is not found.
constexpr long double RayLength = 1e8;
// Names are cut to this length before they are stored or looked up, so two names that agree in
// their first 40 characters are the same point.
constexpr size_t NamedPointLength = 40;

long double Radians(long double degrees) {
    return degrees * Pi / 180.0L;
}

// Sine and cosine of a bearing in degrees, exact on the four compass points, so that a traverse
// along whole quarter turns returns exactly to its start.
void SinCosDegrees(long double degrees, long double& sine, long double& cosine) {
    const long double turn = std::fmod(degrees, 360.0L);
    // fmod keeps the sign, so a negative turn is brought round: -90 becomes 270, which is quarter
    // 3 with sine -1 and cosine 0.
    const long double quarter = (turn < 0 ? turn + 360.0L : turn) / 90.0L;
    if (quarter == std::floor(quarter)) {
        static constexpr long double sines[] = {0, 1, 0, -1};
        // A tiny negative turn plus 360 can round to 360 itself, quarter 4; the remainder brings
        // it back to index 0.
        const int index = static_cast<int>(quarter) % 4;
        sine = sines[index];
        // The cosine is the sine one quarter turn further on, so one table serves both.
        cosine = sines[(index + 1) % 4];
        return;
    }
    SinCos(Radians(degrees), sine, cosine);
}

// Clockwise from north.
long double CompassBearing(long double fromX, long double fromY, long double toX, long double toY) {
    // The eastward difference comes first, which measures the angle from the y axis instead of the
    // x axis: due east is a quarter turn.
    return ArcTanYX(toX - fromX, toY - fromY);
}

std::string Trimmed(const std::string& text) {
    return TrimControlChars(BasicTrimBlanks(text));
}

// Empty fields are kept, so "a,,b" gives three. Even an empty text gives one field, which lets
// HandleLine read fields[0].
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

// An exact comparison of the stored coordinates, with no tolerance: a ring counts as closed when
// both ends are stored alike.
bool SameVertex(const gobNodeRec* a, const gobNodeRec* b) {
    return static_cast<long double>(a->x) == static_cast<long double>(b->x) &&
           static_cast<long double>(a->y) == static_cast<long double>(b->y);
}

bool ClosesOnItself(const gobRec* obj) {
    // More than two vertices are asked for, so that a point given twice in a row does not end the
    // object.
    return obj->count > 2 && SameVertex(obj->first.get(), obj->last);
}

} // namespace

// Reads a plain number or up to three parts parted by colons, each worth a sixtieth of the one
// before: "12:30:36" is 12 + 30/60 + 36/3600 = 12.51. Anything after a third colon is ignored, and
// an empty text is 0.
double XyNumber(const std::string& text) {
    const std::string number = BasicTrimBlanks(text);
    if (number.empty()) {
        return 0;
    }
    // The sign is taken from the text because the value of the first part can lose it: "-0:30"
    // must give -0.5. The parts are then summed as magnitudes and the total is negated.
    const bool negated = number.front() == '-';
    long double total = 0;
    long double scale = 1;
    size_t start = 0;
    for (int part = 0; part < 3; ++part) {
        const size_t colon = number.find(':', start);
        const std::string piece =
            number.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        const long double value = NumberOrZero(piece);
        total += (negated ? std::fabs(value) : value) / scale;
        scale *= 60;
        if (colon == std::string::npos) {
            break;
        }
        start = colon + 1;
    }
    return static_cast<double>(negated ? -total : total);
}

Treadxy::Treadxy() = default;

// Called by ReadObject at the start of the file, so each pass begins with the same settings. The
// named points are not cleared: a second pass finds those of the first.
void Treadxy::RestoreInitialState() {
    mode = XyCoordinates;
    units = XyMetres;
    grades = minutes = false;
    ref1X = ref1Y = ref2X = ref2Y = 0;
    referenceDirection = 0;
    referenceSine = referenceCosine = 0;
    lastX = lastY = 0;
    m_legBearing = 0;
    areasFlag = false;
    label.clear();
    name.clear();
}

// Goes by way of yards: 66 feet and 1 chain are both 22 yards.
double Treadxy::ToMetres(double value) const {
    switch (units) {
    case XyYards:
        return YardsToMetres(value);
    case XyFeet:
        return YardsToMetres(value / 3);
    case XyChains:
        return YardsToMetres(value * 22);
    default:
        return value;
    }
}

// The inverse of ToMetres. HandleLine needs it to put a named point, held in metres, back into a
// line whose numbers are in the current unit.
double Treadxy::FromMetres(double metres) const {
    switch (units) {
    case XyYards:
        return MetresToYards(metres);
    case XyFeet:
        return MetresToYards(metres) * 3;
    case XyChains:
        return MetresToYards(metres) / 22;
    default:
        return metres;
    }
}

// Grades are tested first and win over minutes. 100 grades are 90 degrees; with minutes the two
// decimals are minutes, so 45.30 is 45.5 degrees. trunc keeps this right for negative angles:
// -45.30 is -45.5.
double Treadxy::AngleDegrees(double value) const {
    if (grades) {
        return value / 400 * 360;
    }
    if (minutes) {
        const double whole = std::trunc(value);
        return whole + (value - whole) * 100 / 60;
    }
    return value;
}

// The stored names are in upper case and cut to length, so the name sought is treated the same way
// before comparing.
const TxyNamedPoint* Treadxy::FindNamedPoint(const std::string& pointName) const {
    const std::string key = UpperText(pointName.substr(0, NamedPointLength));
    for (const TxyNamedPoint& point : m_namedPoints) {
        if (point.name == key) {
            return &point;
        }
    }
    return nullptr;
}

// The coordinates must be in metres, unlike ref1X or lastX, which stay in the units of the file. A
// later change of units therefore leaves named points where they are.
void Treadxy::AddNamedPoint(const std::string& pointName, double x, double y) {
    // The first definition wins, so a second one (a second pass) adds nothing.
    if (FindNamedPoint(pointName) != nullptr) {
        return;
    }
    m_namedPoints.push_back({x, y, UpperText(pointName.substr(0, NamedPointLength))});
}

void Treadxy::ReportAtLine(const std::string& fault) {
    // A second pass over the file (the extents, then the reading) meets the same lines.
    if (m_reportedLines.insert(LineStart()).second) {
        Report("the line at byte " + std::to_string(LineStart()) + ": " + fault);
    }
}

// Works out the direction from the first to the second reference point for the three modes that
// use it. Both points and the mode must be set before the call.
void Treadxy::SetReferenceDirection() {
    if (mode != XyAngle && mode != XyRelativePolar && mode != XyOffset) {
        return;
    }
    const long double bearing = CompassBearing(ref1X, ref1Y, ref2X, ref2Y);
    // Kept in degrees for adding to the angles of a line; the sine and cosine serve the offset
    // mode.
    referenceDirection = static_cast<double>(bearing * 180.0L / Pi);
    SinCos(bearing, referenceSine, referenceCosine);
}

// Collects lines through HandleLine until one ends the object. The settings live in the members
// and carry over from call to call, so objects must be read in file order.
bool Treadxy::ReadObject(gobRec* obj) {
    if (obj == nullptr) {
        return false;
    }
    ResetObjectRecord(obj);
    // Position 0 means a new pass, such as the reading after the extents, which must not inherit
    // the units or mode left at the end of the last one.
    if (Position() == 0) {
        RestoreInitialState();
    }
    if (AtEnd() || areasFlag) {
        return false;
    }
    bool ended = false;
    std::string line;
    while (!AtEnd() && !ended && !areasFlag) {
        ReadLine(line);
        HandleLine(obj, line, ended);
        // A ring ends with its closing vertex, without waiting for a blank line.
        if (ClosesOnItself(obj)) {
            ended = true;
        }
    }
    // The last object of a file needs no blank line after it.
    if (AtEnd() && obj->count > 0) {
        ended = true;
    }
    // Reached without vertices when only settings or comments were left, or when an areas listing
    // stopped the reading.
    if (!ended || obj->count == 0) {
        ResetObjectRecord(obj);
        return false;
    }
    FinishObject(obj);
    return true;
}

// The kind follows from the vertices: a single one is a node or a point, equal ends make a polygon
// and the rest are lines.
void Treadxy::FinishObject(gobRec* obj) {
    if (obj->count == 1) {
        if (UpperText(GetObjectString(obj->name)) == "NODE") {
            obj->kind = ObjectNode;
            ++nodeCounter;
            // The running node number is stored in the object's parameters as four little-endian
            // bytes.
            platform::WriteI32LE(obj->params.data(), nodeCounter);
        } else {
            obj->kind = ObjectPoint;
        }
        return;
    }
    if (SameVertex(obj->first.get(), obj->last)) {
        obj->kind = ObjectPolygon;
        ClosePolygon(obj);
    } else {
        obj->kind = ObjectLine;
    }
}

// Strips comment, label and remarks from a line, replaces named points by their coordinates and
// then chooses the meaning by the number of fields: 1 a setting, 2 a pair, 3 a named pair or a
// reference, 4 a definition, 5 a method with two reference points.
void Treadxy::HandleLine(gobRec* obj, const std::string& rawLine, bool& ended) {
    if (rawLine.empty() || rawLine.front() == '!') {
        // An empty line ends an object that has vertices; a comment line does not, so comments may
        // stand between vertices.
        if (rawLine.empty() && obj->count > 0) {
            ended = true;
        }
        return;
    }
    std::string text = rawLine.substr(0, rawLine.find('!'));
    text = Trimmed(text);
    const size_t fieldCount = static_cast<size_t>(std::count(text.begin(), text.end(), ',')) + 1;
    // Cleared for each line, so AppendVertex names just the vertex whose own line has a bracket.
    label.clear();
    const size_t bracket = text.find('[');
    if (bracket != std::string::npos) {
        const size_t close = text.find(']', bracket + 1);
        // Without a closing bracket the label runs to the end of the text.
        label =
            text.substr(bracket + 1, close == std::string::npos ? std::string::npos : close - bracket - 1);
        text = Trimmed(text.substr(0, bracket));
    }
    std::vector<std::string> fields = SplitFields(text);
    for (size_t i = 0; i < fields.size(); ++i) {
        // "XY" and the name after it are two fields and become x and y, so the count holds:
        // "DISTANCE,XY,A,XY,B" still has five fields.
        if (UpperText(BasicTrimBlanks(fields[i])) != "XY") {
            continue;
        }
        const std::string reference = i + 1 < fields.size() ? BasicTrimBlanks(fields[i + 1]) : "";
        const TxyNamedPoint* point = FindNamedPoint(reference);
        if (point == nullptr) {
            errorText = "undefined reference point [" + reference + "]";
            ReportAtLine(errorText);
            fields.resize(i);
            break;
        }
        // Converted from metres into the current unit because the number is read like a typed one
        // and converted again on its way into a vertex. The text keeps four decimals.
        fields[i] = FormatFixed(FromMetres(point->x), 4);
        if (i + 1 < fields.size()) {
            fields[i + 1] = FormatFixed(FromMetres(point->y), 4);
        } else {
            fields.push_back(FormatFixed(FromMetres(point->y), 4));
        }
        // Steps over the y just put in, which is no keyword.
        ++i;
    }
    for (std::string& field : fields) {
        // Text from an opening parenthesis on is a remark and is dropped; without one the whole
        // field stays.
        field = BasicTrimBlanks(field.substr(0, field.find('(')));
    }
    // The count taken before the label and references changed the line decides how it reads;
    // fields it no longer has read empty.
    fields.resize(std::max(fields.size(), fieldCount));
    const std::string word = UpperText(fields[0]);
    switch (fieldCount) {
    case 1:
        HandleOneField(obj, word, ended);
        break;
    case 2:
        AddPointFromPair(obj, fields[0], fields[1]);
        break;
    case 3:
        HandleThreeFields(obj, fields, ended);
        break;
    case 4:
        if (word == "DEFINE") {
            ref1X = XyNumber(fields[2]);
            ref1Y = XyNumber(fields[3]);
            AddNamedPoint(fields[1], ToMetres(ref1X), ToMetres(ref1Y));
        }
        break;
    case 5: {
        static const std::pair<const char*, XyMode> methods[] = {{"DISTANCE", XyDistance},
                                                                 {"BEARING", XyBearing},
                                                                 {"ANGLE", XyAngle},
                                                                 {"RELATIVE POLAR", XyRelativePolar},
                                                                 {"OFFSET", XyOffset}};
        for (const auto& [method, code] : methods) {
            if (word == method) {
                mode = code;
            }
        }
        ref1X = XyNumber(fields[1]);
        ref1Y = XyNumber(fields[2]);
        ref2X = XyNumber(fields[3]);
        ref2Y = XyNumber(fields[4]);
        // Must follow the mode and both points, all of which it reads.
        SetReferenceDirection();
        // The new method ends the object in progress and is already in force for the next one.
        if (obj->count > 0) {
            ended = true;
        }
        break;
    }
    default:
        break;
    }
}

// Applies a one-word setting. Whatever the word, an object with vertices ends here, so a line of
// nothing but blanks ends it as an empty line does.
void Treadxy::HandleOneField(gobRec* obj, const std::string& word, bool& ended) {
    static const std::pair<const char*, XyUnits> unitWords[] = {
        {"METRES", XyMetres}, {"YARDS", XyYards}, {"FEET", XyFeet}, {"CHAINS", XyChains}};
    static const std::pair<const char*, XyMode> modeWords[] = {{"COMPASS TRAVERSE", XyCompassTraverse},
                                                               {"ANGLE TRAVERSE", XyAngleTraverse},
                                                               {"COORDINATES", XyCoordinates}};
    for (const auto& [unitWord, code] : unitWords) {
        if (word == unitWord) {
            units = code;
        }
    }
    for (const auto& [modeWord, code] : modeWords) {
        if (word == modeWord) {
            mode = code;
        }
    }
    // Done before the object is ended below, while its vertices can still be moved; the result is
    // a closed ring.
    if (word == "CLOSE" && obj->count > 2) {
        AdjustTraverse(obj);
    } else if (word == "MINUTES") {
        minutes = true;
    } else if (word == "GRADES") {
        grades = true;
    } else if (word == "DEGREES") {
        grades = false;
    } else if (word == "AREAS") {
        // Stops this pass for good: ReadObject returns false until the file is read from its start
        // again.
        areasFlag = true;
        errorText = "Areas listing cannot be re-imported";
        ReportAtLine("reading stopped: an areas listing cannot be re-imported");
    }
    if (obj->count > 0) {
        ended = true;
    }
}

// The keywords are tested before the line is taken as a name with a pair, so a point cannot be
// called "POLAR" or "REF1".
void Treadxy::HandleThreeFields(gobRec* obj, const std::vector<std::string>& fields, bool& ended) {
    const std::string word = UpperText(fields[0]);
    if (word == "POLAR" || word == "REF 1" || word == "REF1") {
        ref1X = XyNumber(fields[1]);
        ref1Y = XyNumber(fields[2]);
        // Polar needs a single reference point and no direction. "REF 1" leaves the mode alone,
        // and moving the point turns the reference line, so the direction is worked out again.
        if (word == "POLAR") {
            mode = XyPolar;
        } else {
            SetReferenceDirection();
        }
        return;
    }
    if (word == "REF 2" || word == "REF2") {
        ref2X = XyNumber(fields[1]);
        ref2Y = XyNumber(fields[2]);
        SetReferenceDirection();
        return;
    }
    // With plain coordinates a named line may continue an object. In the other modes the line is
    // given back by the seek; the next call has no vertices yet, so it takes the line and cannot
    // loop on it.
    if (mode != XyCoordinates && obj->count > 0) {
        // A new named line starts the next object: it is read again by the next call.
        ended = true;
        Seek(LineStart());
        return;
    }
    name = fields[0];
    SetObjectString(obj->name, name);
    SetObjectString(obj->id, name);
    AddPointFromPair(obj, fields[1], fields[2]);
}

// lastX and lastY keep the position in the units of the file, where the next traverse leg is
// worked out, while the vertex and the named point are in metres.
void Treadxy::AppendVertex(gobRec* obj, double x, double y) {
    lastX = x;
    lastY = y;
    const double metresX = ToMetres(x);
    const double metresY = ToMetres(y);
    AddObjectNode(obj, metresX, metresY);
    if (!label.empty()) {
        AddNamedPoint(label, metresX, metresY);
    }
}

// Turns the two numbers of a line into a position according to the mode and adds it as a vertex.
// All the geometry is done in the units of the file; AppendVertex converts at the end.
void Treadxy::AddPointFromPair(gobRec* obj, const std::string& first, const std::string& second) {
    const long double a = XyNumber(first);
    const long double b = XyNumber(second);
    long double x = 0, y = 0;
    auto polarFrom = [&](long double fromX, long double fromY, long double bearingDegrees,
                         long double length) {
        long double sine = 0, cosine = 0;
        SinCosDegrees(bearingDegrees, sine, cosine);
        x = fromX + length * sine;
        y = fromY + length * cosine;
    };
    // The crossing of the rays from the two reference points; false for parallel bearings.
    auto crossBearings = [&](long double b1, long double b2) {
        // Equal bearings have no single crossing, so the callers return without adding a vertex.
        if (b1 == b2) {
            return false;
        }
        // Rays that do not meet still give a vertex, at the first reference point.
        const bool crosses = SegmentIntersection(
            ref1X, ref1Y, ref1X + RayLength * std::sin(b1), ref1Y + RayLength * std::cos(b1), ref2X, ref2Y,
            ref2X + RayLength * std::sin(b2), ref2Y + RayLength * std::cos(b2));
        if (crosses) {
            GetLastPointExt(x, y);
        } else {
            x = ref1X;
            y = ref1Y;
        }
        return true;
    };
    switch (mode) {
    case XyDistance: {
        // A minus on either distance chooses the side left of the line from the first to the
        // second reference point; the lengths themselves are taken as magnitudes.
        const bool left = a < 0 || b < 0;
        const long double d1 = std::fabs(a), d2 = std::fabs(b);
        const long double length = Distance(ref1X, ref1Y, ref2X, ref2Y);
        // q is the supplement of the triangle's angle at the new point, which has the same sine.
        // With reference points (0, 0) and (0, 5) and distances 3 and 4, q is 90 degrees, the
        // angle at the first point 53.13 degrees and the vertex (2.4, 1.8).
        const long double q =
            ArcCosRatio(SquareOrZero(length) - SquareOrZero(d1) - SquareOrZero(d2), 2 * d1 * d2);
        long double angle = ArcSinRatio(d2 * std::sin(q), length);
        // The arcsine yields no angle above 90 degrees. When the square of d2 exceeds the sum of
        // the other two, the angle at the first point is obtuse and its supplement is the right
        // one.
        if (SquareOrZero(d2) > SquareOrZero(length) + SquareOrZero(d1)) {
            angle = Pi - angle;
        }
        if (left) {
            angle = -angle;
        }
        polarFrom(ref1X, ref1Y, (CompassBearing(ref1X, ref1Y, ref2X, ref2Y) + angle) * 180.0L / Pi, d1);
        break;
    }
    case XyBearing:
        if (!crossBearings(Radians(AngleDegrees(a)), Radians(AngleDegrees(b)))) {
            return;
        }
        break;
    case XyAngle:
        // The first angle is measured from the line towards the second reference point, the second
        // from the line back towards the first, hence the 180.
        if (!crossBearings(Radians(AngleDegrees(a) + referenceDirection),
                           Radians(AngleDegrees(b) + 180 + referenceDirection))) {
            return;
        }
        break;
    case XyPolar:
        polarFrom(ref1X, ref1Y, AngleDegrees(a), b);
        break;
    case XyRelativePolar:
        polarFrom(ref1X, ref1Y, AngleDegrees(a) + referenceDirection, b);
        break;
    case XyCompassTraverse:
        // The first pair of a traverse is its starting position; the pairs after it are bearing
        // and length from the last point.
        if (obj->count == 0) {
            x = a;
            y = b;
        } else {
            polarFrom(lastX, lastY, AngleDegrees(a), b);
        }
        break;
    case XyAngleTraverse: {
        if (obj->count == 0) {
            x = a;
            y = b;
            break;
        }
        // The first leg gives a bearing, later ones the clockwise angle from the way back: after a
        // leg at 90, an angle of 90 leads to 0 (north) and one of 180 goes straight on.
        const double leg = obj->count == 1 ? AngleDegrees(a) : m_legBearing + AngleDegrees(a) - 180;
        polarFrom(lastX, lastY, leg, b);
        // The bearing from the last point to the new one: the leg's own, turned round by a
        // negative length.
        m_legBearing = b > 0 ? leg : b < 0 ? leg + 180 : 0;
        break;
    }
    case XyOffset:
        // a runs along the reference line and b to its right: with a reference direction due
        // north, x grows by b and y by a.
        x = ref1X + a * referenceSine + b * referenceCosine;
        y = ref1Y + a * referenceCosine - b * referenceSine;
        break;
    default:
        x = a;
        y = b;
        break;
    }
    AppendVertex(obj, static_cast<double>(x), static_cast<double>(y));
}

// Closes a traverse by spreading the gap between its last and first vertex over all legs in
// proportion to the distance travelled, and takes along the named points on its vertices.
void Treadxy::AdjustTraverse(gobRec* obj) {
    const gobNodeRec* first = obj->first.get();
    const gobNodeRec* last = obj->last;
    if (SameVertex(first, last)) {
        return;
    }
    const long double firstX = first->x, firstY = first->y;
    const long double error = Distance(last->x, last->y, firstX, firstY);
    const long double bearing = CompassBearing(last->x, last->y, firstX, firstY);
    // The positions are copied before any vertex moves, because the lengths below must come from
    // the unadjusted traverse.
    std::vector<std::pair<long double, long double>> original;
    long double total = 0;
    for (const gobNodeRec* vertex = first; vertex != nullptr; vertex = vertex->next.get()) {
        if (!original.empty()) {
            total += Distance(original.back().first, original.back().second, vertex->x, vertex->y);
        }
        original.emplace_back(vertex->x, vertex->y);
    }
    long double travelled = 0;
    size_t index = 0;
    for (gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get(), ++index) {
        const auto [oldX, oldY] = original[index];
        if (index > 0 && total > 0) {
            // With a gap of 1 and a total of 100, a vertex 25 along moves by 0.25; the last moves
            // by the whole gap and lands on the first. The test of total keeps a zero length out
            // of the division.
            const long double shift = error * travelled / total;
            vertex->x = oldX + shift * std::sin(bearing);
            vertex->y = oldY + shift * std::cos(bearing);
            // Named points follow their vertex, so that later references meet the adjusted
            // traverse.
            for (TxyNamedPoint& point : m_namedPoints) {
                // Compared as stored in a vertex: the named point was made from the unrounded value.
                if (static_cast<long double>(Real48(point.x)) == oldX &&
                    static_cast<long double>(Real48(point.y)) == oldY) {
                    point.x = static_cast<double>(static_cast<long double>(vertex->x));
                    point.y = static_cast<double>(static_cast<long double>(vertex->y));
                }
            }
        }
        // Added after the vertex has moved, so each one is shifted by the legs that lead up to it.
        if (index + 1 < original.size()) {
            travelled += Distance(oldX, oldY, original[index + 1].first, original[index + 1].second);
        }
    }
    // Rounding may leave the last vertex a little off. Copying the first makes the ends exactly
    // equal, which SameVertex needs for the object to become a polygon.
    obj->last->x = obj->first->x;
    obj->last->y = obj->first->y;
    // The vertices were moved in place, so the extents gathered while adding them no longer fit.
    RecalcObjectExtents(obj);
}
