// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nObjectEdits.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "platform/ByteOrder.h"
#include "render/nDrawText.h"
#include "styles/nStyleFile.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"
#include "vector/nHit.h"
#include "vector/nVector.h"
#include "vectortools/nFileToFile.h"

#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace {

// Rewrites a vector file with its objects filtered, converted, turned or relabelled. Most routines
// run a FileToFile pass over a drawing file; they ignore the answer of a single write, because a
// failed one makes FileToFileEnd fail. TextToLines, PointsToCircles and PointsToArrows go through
// CopyThroughVector instead, which takes other formats and stops at the first false answer. In
// both ways one record is reused for reading, so whatever must outlive the next read has to be
// copied.
constexpr long double kDegree = std::numbers::pi_v<long double> / 180;

// The angle is a little-endian number in bytes 6 and 7, right behind the six-byte height, in
// tenths of a degree: 45 degrees is 450.
void SetTextAngle(gobRec& text, int16_t tenths) {
    platform::WriteI16LE(text.params.data() + 6, tenths);
}

// A Real48 fills bytes 0 to 5, so the angle behind it is left as it was.
void StoreTextHeight(gobRec& text, double height) {
    Real48(height).ToBytes(text.params.data());
}

// A minimum of 0 switches its test off, and a size equal to the minimum stays: with minLength 10 a
// line of 9.9 goes and one of 10 is kept. Polygons have to pass both the area and the length test.
// Kinds not listed are kept.
bool Dropped(const gobRec& object, bool removePolygons, double minLength, double minArea, bool removeArrows,
             bool removeNotes, bool removeText, bool removePoints, bool removeLines) {
    switch (object.kind) {
    case ObjectLine:
        return removeLines || (minLength != 0 && ObjectLength(&object).ToDouble() < minLength);
    case ObjectPolygon: {
        if (removePolygons)
            return true;
        bool clockwise = false;
        // fabs lets the size alone count, whatever sign the area comes with; the sense is a
        // required output that is not used here.
        if (minArea != 0 && std::fabs(ObjectAreaAndSense(&object, clockwise)) < minArea)
            return true;
        return minLength != 0 && ObjectLength(&object).ToDouble() < minLength;
    }
    case ObjectPoint:
        return removePoints;
    case ObjectText:
        return removeText;
    case ObjectArrow:
        return removeArrows;
    case ObjectNote:
        return removeNotes;
    default:
        return false;
    }
}

// Reads any vector format and writes the target in the format of its extension, handing each
// object to `each`, which writes what it wants; false when the source cannot be read or a write
// failed (the old target then stays).
template <typename Each>
bool CopyThroughVector(const std::string& source, const std::string& target, Each each) {
    Tvector reader;
    if (!reader.Open(source))
        return false;
    Tvector writer;
    if (!writer.CreateFile(target))
        return false;
    gobRecPtr object = NewObjectRecord();
    bool written = true;
    while (written && reader.ReadObject(object.get()))
        written = each(*object, writer);
    reader.Close();
    // Close stands first so that it also runs after a failed write; the other way round, && would
    // skip it.
    return writer.Close() && written;
}

} // namespace

bool FilterObjects(const std::string& source, const std::string& target, bool removePolygons,
                   double minLength, double minArea, bool removeArrows, bool removeNotes, bool removeText,
                   bool removePoints, bool removeLines) {
    if (!FileToFileBegin(source))
        return false;
    while (FileToFileNext())
        if (!Dropped(FileToFileObject(), removePolygons, minLength, minArea, removeArrows, removeNotes,
                     removeText, removePoints, removeLines))
            FileToFileWrite();
    return FileToFileEnd(target);
}

bool ExplodeToPoints(const std::string& source, const std::string& target) {
    if (!FileToFileBegin(source))
        return false;
    gobRecPtr point = NewObjectRecord();
    // Runs on through the whole file: a line of three vertices followed by one of two gives the
    // ids 1 to 3 and then 4 and 5.
    int64_t counter = 0;
    while (FileToFileNext()) {
        const gobRec& object = FileToFileObject();
        if (object.kind != ObjectLine && object.kind != ObjectPolygon) {
            FileToFileWrite();
            continue;
        }
        CopyObjectAttributes(&object, point.get());
        point->kind = ObjectPoint;
        for (const gobNodeRec* vertex = object.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            // A polygon's pen-up last vertex repeats its first: it gives no point of its own.
            if (object.kind == ObjectPolygon && vertex == object.last && (vertex->flag & NodePenUp) != 0)
                continue;
            // Without this the record would still hold the vertex of the point before.
            ClearObjectNodes(point.get());
            SetObjectString(point->id, std::to_string(++counter));
            AddObjectNodeFlagged(point.get(), NodeKeep, vertex->x, vertex->y);
            FileToFileWriteObject(point.get());
        }
    }
    return FileToFileEnd(target);
}

bool LineMidPoints(const std::string& source, const std::string& target) {
    if (!FileToFileBegin(source))
        return false;
    gobRecPtr point = NewObjectRecord();
    while (FileToFileNext()) {
        const gobRec& line = FileToFileObject();
        long double length = 0;
        if (line.kind == ObjectLine)
            for (const gobNodeRec* v = line.first.get(); v != nullptr && v->next; v = v->next.get())
                length += std::hypot(static_cast<long double>(v->next->x) - v->x,
                                     static_cast<long double>(v->next->y) - v->y);
        // Without length the midpoint has no segment to lie on: the line stays.
        if (!(length > 0)) {
            // Objects other than lines come here too, as their length was left at 0.
            FileToFileWrite();
            continue;
        }
        const long double half = length / 2;
        long double sum = 0;
        // The length is above 0, so there are at least two vertices and first needs no null test.
        // Summing the same terms in the same order ends at the same length, so half of it is
        // reached by the last segment at the latest.
        for (const gobNodeRec* v = line.first.get(); v->next; v = v->next.get()) {
            const gobNodeRec& end = *v->next;
            const long double segment =
                std::hypot(static_cast<long double>(end.x) - v->x, static_cast<long double>(end.y) - v->y);
            sum += segment;
            if (sum < half || segment == 0)
                continue;
            // The share of the segment to go back from its end. For (0,0), (10,0), (10,30) the
            // half is 20; the second segment brings the sum to 40, so back is 20/30 and the point
            // is (10,10).
            const long double back = (sum - half) / segment;
            // Clears what the previous line left; of the line's own attributes the id alone is
            // carried over.
            ResetObjectRecord(point.get());
            point->kind = ObjectPoint;
            point->id = line.id;
            AddObjectNodeFlagged(point.get(), NodeKeep, end.x + (v->x - end.x) * back,
                                 end.y + (v->y - end.y) * back);
            FileToFileWriteObject(point.get());
            break;
        }
    }
    return FileToFileEnd(target);
}

bool RotateText(const std::string& source, const std::string& target, double rotate, bool absolute) {
    if (!FileToFileBegin(source))
        return false;
    while (FileToFileNext()) {
        gobRec& text = FileToFileObject();
        // Text with two or more vertices takes its direction from them, so they are turned round
        // the first; with fewer, the stored angle is changed instead.
        if (text.kind == ObjectText && text.count > 1) {
            const long double x0 = text.first->x, y0 = text.first->y;
            for (gobNodeRec* v = text.first->next.get(); v != nullptr; v = v->next.get()) {
                const long double dx = v->x - x0, dy = v->y - y0;
                const long double distance = std::hypot(dx, dy);
                // atan2(dx, dy) measures clockwise from north, so a positive rotate turns
                // clockwise: a second vertex 10 to the right has bearing 90, and rotate 30 moves
                // it to 120, about (8.66, -5) from the first.
                const long double bearing =
                    absolute ? rotate * kDegree : std::atan2(dx, dy) + rotate * kDegree;
                v->x = x0 + distance * std::sin(bearing);
                v->y = y0 + distance * std::cos(bearing);
            }
            // The vertices were moved in place, and the staged header's extents grow from the
            // object's box when it is written.
            SetExtentsFromVertices(text);
        } else if (text.kind == ObjectText) {
            // Stored angles run the other way, from east, hence the subtraction: absolute 30 gives
            // 60, and a text at 10 degrees turned by 30 gives -20, which becomes 340 and is stored
            // as 3400.
            double degrees = absolute ? 90 - rotate : TextObjectAngle(text) / 10.0 - rotate;
            // 360 itself stays, as the stored angles have always been kept.
            while (degrees > 360)
                degrees -= 360;
            while (degrees < 0)
                degrees += 360;
            SetTextAngle(text, static_cast<int16_t>(std::lround(degrees * 10)));
        }
        FileToFileWrite();
    }
    return FileToFileEnd(target);
}

bool PointsToLine(const std::string& source, const std::string& target) {
    if (!FileToFileBegin(source))
        return false;
    gobRecPtr line = NewObjectRecord();
    line->kind = ObjectLine;
    gobRecPtr firstPoint;
    while (FileToFileNext()) {
        const gobRec& object = FileToFileObject();
        if (object.kind != ObjectPoint) {
            // Other objects are written as they come, so the joined line ends up behind them in
            // the target.
            FileToFileWrite();
            continue;
        }
        if (object.first == nullptr)
            continue;
        // The first point that has a vertex gives the line its id and name. It is cloned because
        // the next read overwrites the pass's record.
        if (line->count == 0) {
            line->id = object.id;
            line->name = object.name;
            firstPoint = CloneObject(&object);
        }
        AddObjectNode(line.get(), object.first->x, object.first->y);
    }
    if (line->count > 1) {
        line->first->flag |= NodeKeep;
        line->last->flag |= NodeKeep;
        FileToFileWriteObject(line.get());
    } else if (firstPoint) {
        // One place makes no line: the point stays a point rather than being lost.
        FileToFileWriteObject(firstPoint.get());
    }
    return FileToFileEnd(target);
}

bool PointsToText(const std::string& source, const std::string& target, double height) {
    if (!FileToFileBegin(source))
        return false;
    while (FileToFileNext()) {
        gobRec& object = FileToFileObject();
        if (object.kind == ObjectPoint && object.first != nullptr) {
            // Copied by value, since clearing the nodes below removes the vertex they come from.
            const Real48 x = object.first->x, y = object.first->y;
            object.kind = ObjectText;
            ClearObjectNodes(&object);
            AddObjectNode(&object, x, y);
            // The second vertex makes a level text four heights long: height 2.5 at (100,50) puts
            // it at (110,50). RotateText then turns such a text by its vertices.
            AddObjectNode(&object, static_cast<long double>(x) + 4.0L * height, y);
            StoreTextHeight(object, height);
            object.placement = 1;
        }
        FileToFileWrite();
    }
    return FileToFileEnd(target);
}

bool TextToLines(const std::string& source, const std::string& target, const std::string& styleFile) {
    return CopyThroughVector(source, target, [&](gobRec& object, Tvector& writer) {
        if (object.kind != ObjectText)
            return writer.WriteObject(&object);
        TStyleRec style;
        ReadStyle(style, styleFile, object.styleNumber);
        // The text object itself is not written; what DrawTextObject hands to the writer takes its
        // place.
        DrawTextObject(nullptr, object, &style, 0, 0, 1, 0, &writer);
        return true;
    });
}

bool PointsToCircles(const std::string& source, const std::string& target) {
    gobRecPtr circle = NewObjectRecord();
    return CopyThroughVector(source, target, [&](gobRec& object, Tvector& writer) {
        // Written before the radius is looked at, so the point stays in the target and its circle
        // follows it.
        if (!writer.WriteObject(&object))
            return false;
        double radius = 0;
        // The caption is the radius: "25" gives a circle, while a text that is no number, zero or
        // a negative value leaves the point alone.
        if (object.kind != ObjectPoint || object.first == nullptr ||
            !ParseReal(BasicTrimBlanks(GetObjectString(object.name)), radius) || !(radius > 0))
            return true;
        ResetObjectRecord(circle.get());
        circle->kind = ObjectPolygon;
        circle->name = object.name;
        circle->id = object.id;
        circle->styleNumber = object.styleNumber;
        const long double x = object.first->x, y = object.first->y;
        // Steps of 4 degrees give 91 vertices; step 90 is 360 degrees and comes back to the start,
        // which closes the ring.
        for (int step = 0; step <= 90; ++step) {
            const long double bearing = 4 * step * kDegree;
            AddObjectNode(circle.get(), x + radius * std::sin(bearing), y + radius * std::cos(bearing));
        }
        return writer.WriteObject(circle.get());
    });
}

bool PointsToArrows(const std::string& source, const std::string& target, double stemLength) {
    // Equal shares in x and y make the arrow run at 45 degrees, down to the right of the point: a
    // length of 10 gives about 7.07 each way.
    const long double side = stemLength / std::numbers::sqrt2_v<long double>;
    return CopyThroughVector(source, target, [&](gobRec& object, Tvector& writer) {
        if (object.kind == ObjectPoint && object.first != nullptr) {
            const long double x = object.first->x, y = object.first->y;
            object.kind = ObjectArrow;
            ClearObjectNodes(&object);
            object.extra.clear(); // a point's symbol means nothing to an arrow
            AddObjectNode(&object, x, y);
            AddObjectNode(&object, x + side, y - side);
        }
        return writer.WriteObject(&object);
    });
}

bool RemakeObjectIds(const std::string& source, const std::string& target, const std::string& format,
                     bool setCaptions, int32_t first) {
    // The first # marks the place of the number: "A#x" from 5 gives A5x, A6x and so on, and a
    // second # stays as text. Without one the number goes in front, so "ab" gives 5ab.
    const size_t hash = format.find('#');
    const std::string prefix = hash == std::string::npos ? std::string() : format.substr(0, hash);
    const std::string suffix = hash == std::string::npos ? format : format.substr(hash + 1);
    // With "<id>" before the #, in upper or lower case, the old id is kept and gets the suffix
    // without a number: "<id>#b" turns K7 into K7b.
    const bool appends = LowerText(prefix) == "<id>";
    // A negative start counts from 1, while 0 is taken as given. The wider type lets the count
    // pass the int32_t limit.
    int64_t counter = first < 0 ? 1 : first;
    if (!FileToFileBegin(source))
        return false;
    for (; FileToFileNext(); ++counter) {
        gobRec& object = FileToFileObject();
        const std::string numbered = prefix + std::to_string(counter) + suffix;
        SetObjectString(object.id, appends ? GetObjectString(object.id) + suffix : numbered);
        if (setCaptions)
            SetObjectString(object.name, numbered);
        FileToFileWrite();
    }
    return FileToFileEnd(target);
}

bool LineLabelsAlongLines(const std::string& source, const std::string& target) {
    if (!FileToFileBegin(source))
        return false;
    while (FileToFileNext()) {
        gobRec& line = FileToFileObject();
        if (line.kind == ObjectLine && line.count >= 2) {
            // Index of the vertex that starts the middle segment: 0 for two or three vertices, 1
            // for four or five. The upper limit makes sure a next vertex exists.
            const int start = std::min(std::max(0, line.count / 2 - 1), line.count - 2);
            const gobNodeRec* from = line.first.get();
            for (int n = 0; n < start; ++n)
                from = from->next.get();
            const gobNodeRec* to = from->next.get();
            double direction = static_cast<double>(std::atan2(static_cast<long double>(to->y) - from->y,
                                                              static_cast<long double>(to->x) - from->x) /
                                                   kDegree);
            // Turns the direction by half a circle where the label would stand upside down: 135
            // becomes -45. Exactly 90 and -90 stay.
            if (direction > 90)
                direction -= 180;
            else if (direction < -90)
                direction += 180;
            line.labelDx = 0;
            line.labelDy = 0;
            // The stored sign is opposite to the direction's: a line rising at 30 degrees gets
            // -300. Values stay within 900 either way.
            line.angle = static_cast<int16_t>(std::lround(-direction * 10));
        }
        FileToFileWrite();
    }
    return FileToFileEnd(target);
}

bool PointCountLabels(const std::string& source, const std::string& target) {
    // Exact places: the points of one place share the bits of their coordinates.
    std::map<std::pair<double, double>, int64_t> counts;
    // A place's count is known only after the whole file has been read, so the first reading
    // writes the other objects and counts, and the second writes the points, which therefore come
    // last.
    if (!FileToFileBegin(source))
        return false;
    while (FileToFileNext()) {
        const gobRec& object = FileToFileObject();
        if (object.kind != ObjectPoint)
            FileToFileWrite();
        else if (object.first != nullptr)
            ++counts[{object.first->x.ToDouble(), object.first->y.ToDouble()}];
    }
    if (!counts.empty()) {
        // The second reading of the source appends the points to the same staged file, so the
        // target is still replaced once, whole.
        draFileRecPtr again;
        if (!OpenDrawingFile(again, source)) {
            FileToFileAbandon();
            return false;
        }
        gobRecPtr point = NewObjectRecord();
        while (ReadDrawingObject(again.get(), point.get())) {
            // Skips the same objects as the count did, so the lookup below finds an entry made in
            // the first reading.
            if (point->kind != ObjectPoint || point->first == nullptr)
                continue;
            const int64_t count = counts[{point->first->x.ToDouble(), point->first->y.ToDouble()}];
            // Three points at one place are all written, each with the caption "3"; a point on its
            // own gets a blank in place of its old caption.
            SetObjectString(point->name, count == 1 ? " " : std::to_string(count));
            FileToFileWriteObject(point.get());
        }
        // Closed before the pass ends, because FileToFileEnd may replace this very file when the
        // target is the source.
        CloseDrawingFile(again);
    }
    return FileToFileEnd(target);
}
