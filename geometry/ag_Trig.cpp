// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_Trig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Supplies plane geometry and the list editing that goes with it. The geometry side mostly takes
// coordinate differences in long double and narrows on return, to limit rounding and overflow; the
// list side keeps no state of its own and works on the lists it is handed. The label placement
// joins the two by collecting sorted crossings through the list helper. Segment intersection
// leaves its positions in fields of the geometry object, so with the shared instance they must be
// read before the next intersection call.
constexpr long double Pi = std::numbers::pi_v<long double>;
constexpr long double TwoPi = 2 * Pi;

// Inserts at index + 1 with the front and back clamps the list routines share.
template <typename List, typename Value> void InsertAfter(List& list, int32_t index, const Value& value) {
    const int64_t count = static_cast<int64_t>(list.size());
    // Widened to 64 bits so that the largest index plus one cannot overflow. An index of -1
    // inserts at the front, and one at or past the last element appends.
    int64_t position = static_cast<int64_t>(index) + 1;
    if (position < 0)
        position = 0;
    if (position > count)
        position = count;
    list.insert(list.begin() + position, value);
}

// Compares exactly, without the tolerance that `Ttrig::SamePoint` applies.
bool SameXy(const TxyRec& p, double x, double y) {
    return p.x == x && p.y == y;
}

} // namespace

double Tan(double angle) {
    return std::tan(angle);
}

// --- Ttrig ---

double Ttrig::Angle(double dx, double dy) const {
    return static_cast<double>(AngleExt(dx, dy));
}

// The arguments of `atan2` are swapped on purpose: the angle is 0 along +y and grows toward +x, so
// (1,0) gives Pi/2 and (0,-1) gives Pi. A zero vector takes the first branch and yields Pi/2.
long double Ttrig::AngleExt(long double dx, long double dy) const {
    if (dy == 0)
        return dx >= 0 ? Pi / 2 : -Pi / 2;
    return std::atan2(dx, dy);
}

// Brings an angle into 0..2 Pi, both ends included, so a full turn is not folded to 0. For
// example, -Pi/2 becomes 3 Pi/2.
double Ttrig::NormalizeAngle(double angle) const {
    // Stepping by whole turns never ends for infinities and takes forever for huge angles.
    if (!std::isfinite(angle))
        return angle;
    long double value = angle;
    // Beyond 32 turns the remainder replaces most of the stepping. `fmod` keeps the sign, so a
    // negative angle still needs the last loop.
    if (std::fabs(value) > 64 * Pi)
        value = std::fmod(value, TwoPi);
    while (value > TwoPi)
        value -= TwoPi;
    while (value < 0)
        value += TwoPi;
    return static_cast<double>(value);
}

void Ttrig::SinCos(double angle, double& sine, double& cosine) const {
    sine = std::sin(angle);
    cosine = std::cos(angle);
}

double Ttrig::Length(double dx, double dy) const {
    return static_cast<double>(LengthExt(dx, dy));
}

// Dividing by the larger side keeps the squares from overflowing or vanishing: for 3 and 4 the
// ratio is 0.75 and the result 4 * 1.25 = 5. The zero check prevents 0 / 0.
long double Ttrig::LengthExt(long double dx, long double dy) const {
    if (dx == 0 && dy == 0)
        return 0;
    long double larger = std::fabs(dx);
    long double smaller = std::fabs(dy);
    if (smaller > larger)
        std::swap(larger, smaller);
    const long double ratio = smaller / larger;
    return larger * std::sqrt(1 + ratio * ratio);
}

double Ttrig::Distance(double x1, double y1, double x2, double y2) const {
    return static_cast<double>(
        LengthExt(static_cast<long double>(x2) - x1, static_cast<long double>(y2) - y1));
}

// Borders count, so boxes that merely touch overlap. Each minimum must not exceed its maximum;
// `SegmentBoxesOverlap` sorts the ends for this reason.
bool Ttrig::BoxesOverlap(double minx1, double miny1, double maxx1, double maxy1, double minx2, double miny2,
                         double maxx2, double maxy2) const {
    return minx1 <= maxx2 && maxx1 >= minx2 && miny1 <= maxy2 && maxy1 >= miny2;
}

bool Ttrig::PointInBox(double x, double y, double minx, double miny, double maxx, double maxy) const {
    return minx <= x && x <= maxx && miny <= y && y <= maxy;
}

double Ttrig::Min(double a, double b) const {
    return a < b ? a : b;
}

double Ttrig::Max(double a, double b) const {
    return a > b ? a : b;
}

// Uses the sign of a cross product, looking from the first point to the second with y pointing up.
// For the line (0,0)-(0,10) and the point (1,5) it is -10, hence right. A point on the line gives
// false.
bool Ttrig::RightOfLine(double x, double y, double x1, double y1, double x2, double y2) const {
    const long double v = (static_cast<long double>(x2) - x1) * (static_cast<long double>(y) - y1) -
                          (static_cast<long double>(y2) - y1) * (static_cast<long double>(x) - x1);
    return v < 0;
}

// Projects the point onto the infinite line and returns its distance from the foot. For (3,4) and
// the line (0,0)-(10,0), t is 0.3, the foot (3,0) and the result 4. t is not clamped, so a foot
// beyond the ends gives a value outside 0..1. A line of zero length gives t = 0 and the distance
// to its first point.
double Ttrig::PerpendicularFoot(double px, double py, double x1, double y1, double x2, double y2, double& t,
                                double& fx, double& fy) const {
    const long double dx = static_cast<long double>(x2) - x1;
    const long double dy = static_cast<long double>(y2) - y1;
    const long double squared = dx * dx + dy * dy;
    long double position = 0;
    if (squared != 0)
        position =
            ((px - static_cast<long double>(x1)) * dx + (py - static_cast<long double>(y1)) * dy) / squared;
    t = static_cast<double>(position);
    fx = static_cast<double>(x1 + dx * position);
    fy = static_cast<double>(y1 + dy * position);
    return Distance(fx, fy, px, py);
}

// Subtracts the bearings of the two legs and wraps the difference into -Pi..Pi. With y up, a
// clockwise turn is positive: (0,0), (0,1), (1,1) goes from bearing 0 to Pi/2 and returns Pi/2.
double Ttrig::TurnAngle(double x1, double y1, double x2, double y2, double x3, double y3) const {
    long double turn = AngleExt(static_cast<long double>(x3) - x2, static_cast<long double>(y3) - y2) -
                       AngleExt(static_cast<long double>(x2) - x1, static_cast<long double>(y2) - y1);
    while (turn > Pi)
        turn -= TwoPi;
    while (turn < -Pi)
        turn += TwoPi;
    return static_cast<double>(turn);
}

void Ttrig::OrderPair(double& a, double& b) const {
    if (a > b)
        std::swap(a, b);
}

void Ttrig::OrderIntPair(int32_t& a, int32_t& b) const {
    if (a > b)
        std::swap(a, b);
}

// The coordinates are passed by value, so sorting them here leaves the caller's segments as they
// were.
bool Ttrig::SegmentBoxesOverlap(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                double y4) const {
    OrderPair(x1, x2);
    OrderPair(y1, y2);
    OrderPair(x3, x4);
    OrderPair(y3, y4);
    return BoxesOverlap(x1, y1, x2, y2, x3, y3, x4, y4);
}

// `CrossT1` and `CrossT2` change meaning with the branch: for crossing lines they are the
// positions along each segment, for segments on one line (flag 2) the positions of the second
// segment's ends along the first. `CrossT3` and `CrossT4` then place the first segment's ends
// along the second. When the boxes do not overlap, flags is 0 and the fields keep their earlier
// values.
bool Ttrig::SegmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                double y4, int32_t& flags) {
    flags = 0;
    if (!SegmentBoxesOverlap(x1, y1, x2, y2, x3, y3, x4, y4))
        return false;
    CrossT1 = 0;
    CrossT2 = 0;
    // These bits mark exactly equal ends and are set before the segments are tested, so they can
    // accompany a false result.
    if (x1 == x3 && y1 == y3)
        flags |= 0x100;
    if (x1 == x4 && y1 == y4)
        flags |= 0x200;
    if (x2 == x3 && y2 == y3)
        flags |= 0x400;
    if (x2 == x4 && y2 == y4)
        flags |= 0x800;

    const long double d1 = static_cast<long double>(x2) - x1;
    const long double d2 = static_cast<long double>(y2) - y1;
    const long double d3 = static_cast<long double>(x4) - x3;
    const long double d4 = static_cast<long double>(y4) - y3;
    const long double den = d4 * d1 - d3 * d2;

    if (std::fabs(den) >= Tolerance) {
        const long double e1 = static_cast<long double>(x1) - x3;
        const long double e2 = static_cast<long double>(y1) - y3;
        CrossT1 = static_cast<double>((d3 * e2 - d4 * e1) / den);
        CrossT2 = static_cast<double>((d1 * e2 - d2 * e1) / den);
        // The ends count, but unlike in `TlinesIntersect` there is no slack beyond them.
        return CrossT1 >= 0 && CrossT1 <= 1 && CrossT2 >= 0 && CrossT2 <= 1;
    }

    // A first segment this short has no usable direction, and its length divides the offset below.
    const double firstLength = Distance(x1, y1, x2, y2);
    if (firstLength < Tolerance)
        return false;
    double t = 0;
    double fx = 0;
    double fy = 0;
    const double offset = PerpendicularFoot(x3, y3, x1, y1, x2, y2, t, fx, fy);
    // The limit is relative: beside a first segment 10 long, the second may lie less than 0.01 off
    // the line. Only the second segment's start is measured.
    if (offset / firstLength >= 0.001) {
        flags |= 1;
        return false;
    }

    flags |= 2;
    // Positions are taken from x unless the segment is vertical. Its length was checked above, so
    // d2 cannot be zero when x1 equals x2.
    if (x1 == x2) {
        CrossT1 = static_cast<double>((static_cast<long double>(y3) - y1) / d2);
        CrossT2 = static_cast<double>((static_cast<long double>(y4) - y1) / d2);
    } else {
        CrossT1 = static_cast<double>((static_cast<long double>(x3) - x1) / d1);
        CrossT2 = static_cast<double>((static_cast<long double>(x4) - x1) / d1);
    }
    if (CrossT1 > 0 && CrossT1 < 1)
        flags |= 4;
    if (CrossT2 > 0 && CrossT2 < 1)
        flags |= 8;

    // A second segment of zero length gives no position along it: its ends stay unplaced.
    if (d3 == 0 && d4 == 0) {
        CrossT3 = 0;
        CrossT4 = 0;
    } else {
        // A zero-length segment is already excluded, so whichever difference divides here is
        // nonzero.
        if (x3 == x4) {
            CrossT3 = static_cast<double>((static_cast<long double>(y1) - y3) / d4);
            CrossT4 = static_cast<double>((static_cast<long double>(y2) - y3) / d4);
        } else {
            CrossT3 = static_cast<double>((static_cast<long double>(x1) - x3) / d3);
            CrossT4 = static_cast<double>((static_cast<long double>(x2) - x3) / d3);
        }
        if (CrossT3 > 0 && CrossT3 < 1)
            flags |= 0x10;
        if (CrossT4 > 0 && CrossT4 < 1)
            flags |= 0x20;
    }
    // Flag 2 is set by now, so a larger value means some end is shared or lies within the other
    // segment. For (0,0)-(10,0) and (5,0)-(15,0) the flags are 2 + 4 + 0x20.
    return flags > 2;
}

bool Ttrig::SegmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                          double y4) {
    int32_t flags = 0;
    return SegmentIntersection(x1, y1, x2, y2, x3, y3, x4, y4, flags);
}

// The cross product is compared without dividing by the lengths, so a segment of zero length
// counts as parallel to any other.
bool Ttrig::Parallel(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4) const {
    const long double cross = (static_cast<long double>(y4) - y3) * (static_cast<long double>(x2) - x1) -
                              (static_cast<long double>(x4) - x3) * (static_cast<long double>(y2) - y1);
    return SameValue(static_cast<double>(std::fabs(cross)), 0);
}

bool Ttrig::SameValue(double a, double b) const {
    return std::fabs(static_cast<long double>(a) - b) <= Tolerance;
}

bool Ttrig::SamePoint(const TxyRec& p, const TxyRec& q) const {
    return SameValue(p.x, q.x) && SameValue(p.y, q.y);
}

// Sums the trapezoids between each segment and the x axis. With y up, a clockwise ring is
// positive: (0,0), (0,1), (1,1), (1,0), (0,0) gives 1. No closing segment is added, so a ring must
// repeat its first point.
double Ttrig::SignedArea(const Txyvalues& list) const {
    if (list.size() < 2)
        return 0;
    long double sum = 0;
    for (size_t i = 0; i + 1 < list.size(); ++i)
        sum += (static_cast<long double>(list[i + 1].x) - list[i].x) *
               (static_cast<long double>(list[i + 1].y) + list[i].y) / 2;
    return static_cast<double>(sum);
}

// Draws a horizontal line through the middle of the first chain's bounds, intersects it with every
// chain and centres the label in the widest inside stretch. With no chains the result is (0,0).
void Ttrig::LabelPoint(double& x, double& y, const TpolyXyValues& chains) const {
    x = 0;
    y = 0;
    if (chains.empty())
        return;
    double minx = 0;
    double miny = 0;
    double maxx = 0;
    double maxy = 0;
    ListBounds(minx, miny, maxx, maxy, chains[0]);
    y = (miny + maxy) / 2;
    x = (minx + maxx) / 2;

    Tdlist crossings;
    const Tutil util;
    for (const Txyvalues& chain : chains) {
        for (size_t j = 0; j + 1 < chain.size(); ++j) {
            const TxyRec& a = chain[j];
            const TxyRec& b = chain[j + 1];
            // Each edge includes its lower end and excludes its upper one, so a vertex where the
            // outline passes through the line counts once. Horizontal edges fail both tests, which
            // also keeps the division below from meeting zero.
            if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) {
                const long double crossing = a.x + (static_cast<long double>(b.x) - a.x) *
                                                       (static_cast<long double>(y) - a.y) /
                                                       (static_cast<long double>(b.y) - a.y);
                util.InsertSorted(crossings, true, static_cast<double>(crossing));
            }
        }
    }
    // Without a pair of crossings, the centre of the bounds stays as the answer.
    if (crossings.size() < 2)
        return;
    double bestWidth = 0;
    double bestStart = crossings[0];
    // Sorted crossings alternate between entering and leaving, so the stretches are taken in
    // pairs. With an outline at 0 and 10 and a hole at 2 and 5, the widths are 2 and 5 and x
    // becomes 7.5.
    for (size_t i = 1; i < crossings.size(); i += 2) {
        const double width = crossings[i] - crossings[i - 1];
        if (width > bestWidth) {
            bestWidth = width;
            bestStart = crossings[i - 1];
        }
    }
    x = bestStart + bestWidth / 2;
}

// An empty list gives all zeros, the same as a single point at the origin. Otherwise the bounds
// start from the first point, so that 0 is not drawn in.
void Ttrig::ListBounds(double& minx, double& miny, double& maxx, double& maxy, const Txyvalues& list) const {
    minx = miny = maxx = maxy = 0;
    if (list.empty())
        return;
    minx = maxx = list[0].x;
    miny = maxy = list[0].y;
    for (const TxyRec& p : list) {
        minx = std::min(minx, p.x);
        maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
    }
}

// --- Tutil ---

void Tutil::ClearIntList(TiList& list) const {
    list.clear();
}

void Tutil::ClearXyList(Txyvalues& list) const {
    list.clear();
}

void Tutil::ClearPoints(Tpoints& list) const {
    list.clear();
}

void Tutil::ClearIntLists(TpolyIlist& lists) const {
    for (TiList& list : lists)
        list.clear();
    lists.clear();
}

void Tutil::ClearChains(TpolyXyValues& chains) const {
    for (Txyvalues& chain : chains)
        chain.clear();
    chains.clear();
}

void Tutil::ClearShape(shapeRec& shape) const {
    ClearChains(shape.chains);
    shape.id = -1;
    shape.kind = -1;
    shape.minX = shape.minY = shape.maxX = shape.maxY = 0;
    shape.area = 0;
    shape.midY = 0;
}

void Tutil::CopyIntList(const TiList& source, TiList& destination) const {
    destination = source;
}

void Tutil::CopyPoints(const Tpoints& source, Tpoints& destination) const {
    destination = source;
}

void Tutil::CopyXyList(const Txyvalues& source, Txyvalues& destination) const {
    destination = source;
}

void Tutil::CopyChains(const TpolyXyValues& source, TpolyXyValues& destination) const {
    destination = source;
}

int32_t Tutil::AddInt(TiList& list, int32_t value) const {
    list.push_back(value);
    return static_cast<int32_t>(list.size()) - 1;
}

int32_t Tutil::AddDouble(Tdlist& list, double value) const {
    list.push_back(value);
    return static_cast<int32_t>(list.size()) - 1;
}

// Drops a point that exactly repeats the last one. The returned index is the last element's, which
// holds the point either way; earlier duplicates, such as a ring's closing point, are still added.
int32_t Tutil::AddXy(Txyvalues& list, double x, double y) const {
    if (list.empty() || !SameXy(list.back(), x, y))
        list.push_back({x, y});
    return static_cast<int32_t>(list.size()) - 1;
}

int32_t Tutil::AddPoint(Tpoints& list, int32_t x, int32_t y) const {
    if (list.empty() || list.back().x != x || list.back().y != y)
        list.push_back({x, y});
    return static_cast<int32_t>(list.size()) - 1;
}

// Grows the set as needed: with one chain present and n = 3, chains 1 and 2 are created empty. A
// negative n returns -1 and changes nothing.
int32_t Tutil::AddXyToChain(TpolyXyValues& chains, int32_t n, double x, double y) const {
    if (n < 0)
        return -1;
    if (static_cast<int64_t>(chains.size()) < static_cast<int64_t>(n) + 1)
        chains.resize(static_cast<size_t>(n) + 1);
    return AddXy(chains[static_cast<size_t>(n)], x, y);
}

void Tutil::AddChain(TpolyXyValues& chains, const Txyvalues& list) const {
    chains.push_back(list);
}

void Tutil::InsertIntAfter(TiList& list, int32_t index, int32_t value) const {
    InsertAfter(list, index, value);
}

void Tutil::InsertDoubleAfter(Tdlist& list, int32_t index, double value) const {
    InsertAfter(list, index, value);
}

// At or past the last point this goes through `AddXy` and so skips an exact repeat; an insertion
// further forward adds the point without that check.
void Tutil::InsertXyAfter(Txyvalues& list, int32_t index, double x, double y) const {
    if (static_cast<int64_t>(index) >= static_cast<int64_t>(list.size()) - 1)
        AddXy(list, x, y);
    else
        InsertAfter(list, index, TxyRec{x, y});
}

void Tutil::DeleteXy(Txyvalues& list, int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    list.erase(list.begin() + index);
}

// The list must already be sorted in the same direction. Equal values are passed over, so
// inserting 3 into 1, 3, 3, 5 returns position 3, after the existing threes.
int32_t Tutil::InsertSorted(Tdlist& list, bool ascending, double value) const {
    size_t position = 0;
    while (position < list.size() && !(ascending ? list[position] > value : list[position] < value))
        ++position;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), value);
    return static_cast<int32_t>(position);
}

bool Tutil::ContainsXy(const Txyvalues& list, double x, double y) const {
    return IndexOfXy(list, x, y) >= 0;
}

int32_t Tutil::IndexOfInt(const TiList& list, int32_t value) const {
    const auto found = std::find(list.begin(), list.end(), value);
    return found == list.end() ? -1 : static_cast<int32_t>(found - list.begin());
}

int32_t Tutil::IndexOfXy(const Txyvalues& list, double x, double y) const {
    for (size_t i = 0; i < list.size(); ++i)
        if (SameXy(list[i], x, y))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t Tutil::CountInts(const TiList& list) const {
    return static_cast<int32_t>(list.size());
}

void Tutil::ReverseDoubles(Tdlist& list) const {
    std::reverse(list.begin(), list.end());
}

void Tutil::ReversePoints(Tpoints& list) const {
    std::reverse(list.begin(), list.end());
}

void Tutil::ReverseXyList(Txyvalues& list) const {
    std::reverse(list.begin(), list.end());
}

void Tutil::AppendXyList(Txyvalues& destination, const Txyvalues& source) const {
    AppendXyListEx(destination, source, false);
}

// Joins two chains without doubling the point where they meet. If the destination ends at (5,5),
// appending (9,9), (7,7), (5,5) reversed adds only (7,7) and (9,9). The two lists must be
// different objects, since a range insert does not accept iterators into its own container.
void Tutil::AppendXyListEx(Txyvalues& destination, const Txyvalues& source, bool reversed) const {
    if (source.empty())
        return;
    if (!reversed) {
        size_t first = 0;
        if (!destination.empty() && SameXy(destination.back(), source.front().x, source.front().y))
            first = 1;
        destination.insert(destination.end(), source.begin() + static_cast<std::ptrdiff_t>(first),
                           source.end());
    } else {
        size_t skip = 0;
        if (!destination.empty() && SameXy(destination.back(), source.back().x, source.back().y))
            skip = 1;
        destination.insert(destination.end(), source.rbegin() + static_cast<std::ptrdiff_t>(skip),
                           source.rend());
    }
}

// An index out of range leaves the chains as they are.
void Tutil::SwapChains(TpolyXyValues& chains, int32_t i, int32_t j) const {
    if (i < 0 || j < 0 || static_cast<size_t>(i) >= chains.size() || static_cast<size_t>(j) >= chains.size())
        return;
    std::swap(chains[static_cast<size_t>(i)], chains[static_cast<size_t>(j)]);
}

// Built on the first call and returned by reference, so all callers see the same `CrossT1` to
// `CrossT4`.
Ttrig& SharedTrig() {
    static Ttrig trig;
    return trig;
}

Tutil& SharedUtil() {
    static Tutil util;
    return util;
}
