// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/TliveLay.h"

#include "app/nTracker.h"
#include "base/bbase.h"
#include "live/Tinherit.h"
#include "live/nLiveFields.h"
#include "live/nUndo.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"
#include "vector/bReadDRA_records.h"
#include "vector/nHit.h"
#include "vector/nVector.h"
#include "vectortools/JoinPolygonPair.h"
#include "vectortools/Tsnap.h"

#include <algorithm>
#include <cmath>

namespace {

// Used in two ways: as the offset where records start in a drawing, and as the fixed part of a
// record that EncodedLength adds to the payload.
constexpr int64_t kHeaderBytes = 24;
// Set on a vertex when no line is drawn from it to the next one.
constexpr uint8_t kPenUp = 0x80;
constexpr uint8_t kCornerFlag = 0x10;
constexpr int kNoteKind = 12;
constexpr int16_t kUndoJoin = 6;
// Tracked points are picked within this many pixels; a hit shows as this style number.
constexpr double kTrackPickPixels = 3;
constexpr int32_t kTrackHitStyle = 100;

// Distance from the point to the segment, clamped to its ends.
double SegmentDistance(double px, double py, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double length2 = dx * dx + dy * dy;
    // The position of the nearest point along the segment, 0 at the first end and 1 at the second.
    // A segment of no length takes 0, which avoids a division by zero and measures to its first
    // end. For point (3,4) and segment (0,0) to (2,0), t is 6/4, clamped to 1, and the distance is
    // hypot(1,4), about 4.12.
    double t = length2 > 0 ? ((px - x1) * dx + (py - y1) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

// A segment of the object (none across a pen-up) within the tolerance of the point.
bool SegmentWithin(const gobRec& object, double x, double y, double tolerance) {
    for (const gobNodeRec* vertex = object.first.get(); vertex != nullptr && vertex->next;
         vertex = vertex->next.get()) {
        // The flag belongs to the start of the gap, so the segment leaving this vertex is skipped
        // and the next one is tested again.
        if ((vertex->flag & kPenUp) != 0)
            continue;
        const gobNodeRec& next = *vertex->next;
        if (SegmentDistance(x, y, vertex->x.ToDouble(), vertex->y.ToDouble(), next.x.ToDouble(),
                            next.y.ToDouble()) <= tolerance)
            return true;
    }
    return false;
}

// The vertex strictly inside the square of half side `half` round the point.
bool InSquare(const gobNodeRec* vertex, double x, double y, double half) {
    return vertex != nullptr && std::fabs(vertex->x.ToDouble() - x) < half &&
           std::fabs(vertex->y.ToDouble() - y) < half;
}

// Decides a hit by kind. Mode 1 takes polygons by their outline, other modes by their inside; mode
// 2 also leaves lines out. Points, texts, notes and arrows ignore the mode and are tested at their
// vertices, so tolerance there is half the side of a square and not a radius.
bool Hits(const gobRec& object, int mode, double x, double y, double tolerance) {
    switch (object.kind) {
    case ObjectLine:
        return mode != 2 && SegmentWithin(object, x, y, tolerance);
    case ObjectPolygon:
        if (mode == 1)
            return SegmentWithin(object, x, y, tolerance);
        // A closed triangle repeats its first vertex and so has four; anything shorter encloses no
        // area.
        return object.count >= 4 && PointInObject(&object, x, y);
    case ObjectPoint:
    case ObjectText:
    case kNoteKind:
        return InSquare(object.first.get(), x, y, tolerance);
    case ObjectArrow:
        return InSquare(object.first.get(), x, y, tolerance) || InSquare(object.last, x, y, tolerance);
    case ObjectDataLabel:
        // The test byte of the object says whether it is tested as a line or by its end.
        if (object.params[0] < 2)
            return SegmentWithin(object, x, y, tolerance);
        return object.params[0] == 2 && InSquare(object.last, x, y, tolerance);
    default:
        return false;
    }
}

// The length is a four-byte little-endian number two bytes into the record. A short read gives -1,
// which WriteBack treats as a record that cannot be overwritten.
int64_t StoredRecordLength(draFileRec* file, int64_t position) {
    uint8_t bytes[4];
    if (platform::ReadHandleAt(file->file.Get(), bytes, 4, position + 2) != 4)
        return -1;
    return platform::ReadI32LE(bytes);
}

// The length the object's record would have.
int64_t EncodedLength(gobRec* object) {
    draRecords::EncodedRecord encoded;
    if (!draRecords::EncodeObject(object, encoded))
        return -1;
    return kHeaderBytes + static_cast<int64_t>(encoded.payload.Bytes().size());
}

// The live record at the position read into the object: false when no live record starts
// there (a deleted record would let the reader run on to the next one).
bool ReadRecordAt(draFileRec* file, int64_t position, gobRec* object) {
    file->position = position;
    return ReadDrawingObject(file, object) && file->recordPosition == position;
}

// Writes the object over its record when its new form has the record's length; otherwise the
// record is marked deleted and the object appended. The object's position afterwards.
int64_t WriteBack(draFileRec* file, int64_t position, gobRec* object) {
    const int64_t stored = StoredRecordLength(file, position);
    // Equal length is required because a longer record would run into the next one and a shorter
    // one would leave stray bytes before it. With 120 bytes stored, a new form of 120 is written
    // in place and one of 126 goes to the end.
    if (stored > 0 && EncodedLength(object) == stored) {
        file->position = position;
        if (WriteDrawingObject(file, object))
            return position;
        return -1;
    }
    // An append never starts inside the header, even if the file is shorter than that.
    const int64_t end = std::max(file->fileLength, kHeaderBytes);
    file->position = end;
    // The new record is written before the old one is marked deleted, so a failed append leaves
    // the object in the drawing.
    if (!WriteDrawingObject(file, object))
        return -1;
    DeleteDrawingObject(file, position);
    return end;
}

// Counts from 0 and gives null when the index lies past the last vertex.
const gobNodeRec* VertexAt(const gobRec& object, int index) {
    const gobNodeRec* vertex = object.first.get();
    for (int i = 0; vertex != nullptr && i < index; ++i)
        vertex = vertex->next.get();
    return vertex;
}

// A missing vertex matches nothing, not even another missing one, so callers may pass the ends of
// a chain unchecked.
bool SamePlace(const gobNodeRec* a, const gobNodeRec* b) {
    return a != nullptr && b != nullptr && !RealsDiffer(a->x, b->x) && !RealsDiffer(a->y, b->y);
}

// Gives the first match in vertex order; in a closed polygon the closing place therefore yields
// the first vertex, not the last.
gobNodeRec* VertexAtPlace(gobRec& object, const gobNodeRec& place) {
    for (gobNodeRec* vertex = object.first.get(); vertex != nullptr; vertex = vertex->next.get())
        if (SamePlace(vertex, &place))
            return vertex;
    return nullptr;
}

} // namespace

// Scans the drawing in file order and stops at the first object that passes the excluded position,
// the kinds and the hit test, so of overlapping objects the earliest record wins. An empty list of
// kinds accepts every kind. The hit becomes the current object, and changeEvent is called on a
// miss too, unless the drawing has no content.
bool TliveLay::FindObjectAt(int mode, int64_t excluded, const std::vector<int>& kinds, double x, double y) {
    if (!HasContent())
        return false;
    const int64_t before = currentPosition;
    // Turns pixels into ground units: 5 pixels at 2 metres each reach 10 metres.
    const double tolerance = pickTolerance * metresPerPixel;
    draFileRecPtr file;
    bool hit = false;
    if (OpenDrawingFile(file, m_liveDrawing)) {
        gobRecPtr object = NewObjectRecord();
        while (ReadDrawingObject(file.get(), object.get())) {
            const int64_t position = file->recordPosition;
            if (position == excluded)
                continue;
            if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), object->kind) == kinds.end())
                continue;
            if (!Hits(*object, mode, x, y, tolerance))
                continue;
            hit = true;
            currentPosition = position;
            lastPickedPosition = position;
            current = std::move(object);
            break;
        }
        // The scan has reused the object for other records, so after a miss the earlier current
        // object is read again from its own position. If that record is no longer live, current
        // stays untouched.
        if (!hit && before >= 1 && ReadRecordAt(file.get(), before, object.get())) {
            currentPosition = before;
            current = std::move(object);
        }
        CloseDrawingFile(file);
    }
    if (changeEvent)
        changeEvent();
    return hit;
}

bool TliveLay::PickAt(int mode, double x, double y) {
    // Records start after the header, so position 0 excludes nothing.
    return FindObjectAt(mode, 0, {}, x, y);
}

bool TliveLay::PickAnyAt(double x, double y) {
    lastPickResult = FindObjectAt(0, 0, {}, x, y);
    return lastPickResult;
}

bool TliveLay::PickNoteAt(double x, double y) {
    // While tracking, a track point takes precedence over the notes in the drawing. The hit is
    // shown through the style of the current object in memory; nothing is written to the drawing,
    // and neither the current position nor changeEvent is touched.
    if (Tracker().tracking && HitTrackPoint(x, y, kTrackPickPixels * metresPerPixel) >= 0) {
        if (!current)
            current = NewObjectRecord();
        current->styleNumber = kTrackHitStyle;
        return true;
    }
    return FindObjectAt(0, 0, {kNoteKind}, x, y);
}

bool TliveLay::PickPolygonAt(int64_t excluded, double x, double y) {
    // Mode 2 tests the inside of the polygon, and the excluded position lets a caller find a
    // second polygon when one is already chosen.
    return FindObjectAt(2, excluded, {ObjectPolygon}, x, y);
}

// Copies both objects to a temporary drawing, joins them there and appends the result, marking the
// two originals deleted. The live drawing is not changed until the rules have agreed and the join
// has succeeded, so the earlier exits have just temporary files to clear up.
void TliveLay::JoinObjects(int64_t firstPosition, int64_t secondPosition, bool) {
    Deselect();
    const std::string pair = TempFolder() + "join.dra";
    const std::string joined = TempFolder() + "join1.dra";
    std::string firstId, secondId;
    double firstArea = 0, secondArea = 0;
    {
        gobRecPtr first = ReadObjectAt(firstPosition);
        gobRecPtr second = ReadObjectAt(secondPosition);
        // An object cannot be joined to itself, and both positions must still hold a readable
        // record.
        if (!first || !second || firstPosition == secondPosition)
            return;
        Tvector out;
        if (!out.CreateFile(pair))
            return;
        const bool written = out.WriteObject(first.get()) && out.WriteObject(second.get());
        out.Close();
        if (!written) {
            platform::RemoveFileAsWritten(pair);
            return;
        }
        // Identities and areas are kept outside the block because the rules or the live table need
        // them after the objects are released.
        firstId = GetObjectString(first->id);
        secondId = GetObjectString(second->id);
        firstArea = PolygonArea(first.get()).ToDouble();
        secondArea = PolygonArea(second.get()).ToDouble();
    }
    if (RulesOn() && !m_rules->JoinCheck(firstId, secondId)) {
        platform::RemoveFileAsWritten(pair);
        return;
    }
    UndoClearPending();
    if (JoinPolygonPair(pair, joined)) {
        // Taken before the append, so the undo group records the drawing's length without the
        // joined polygon.
        const int64_t length = DrawingLength();
        DeleteObjectAt(firstPosition);
        DeleteObjectAt(secondPosition);
        UndoAddPending(static_cast<int32_t>(firstPosition), ObjectPolygon);
        UndoAddPending(static_cast<int32_t>(secondPosition), ObjectPolygon);
        if (RulesOn())
            m_rules->Join(firstId, secondId, firstArea, secondArea);
        else
            JoinLiveRecords(m_liveTable.get(), firstId, secondId);
        AppendDrawingFile(joined, m_liveDrawing);
        UndoCloseGroup(static_cast<int32_t>(length), kUndoJoin);
        Log("join made");
    }
    platform::RemoveFileAsWritten(joined);
    platform::RemoveFileAsWritten(pair);
    if (changeEvent)
        changeEvent();
}

void TliveLay::SnapObject(int64_t firstPosition, int64_t secondPosition, double x1, double y1, double x2,
                          double y2) {
    if (firstPosition == secondPosition)
        return;
    gobRecPtr first = ReadObjectAt(firstPosition);
    if (!first)
        return;
    // The two points serve just to give a distance: (0,0) and (3,4) allow a snap within 5 units.
    const double tolerance = std::hypot(x2 - x1, y2 - y1);
    // Cleared before the snap, which leaves the second object's patch pending; clearing afterwards
    // would lose it.
    UndoClearPending();
    // On success the second record is superseded by its copy with the shared vertices, its patch
    // pending in an open snap run.
    if (!SnapLiveObject(first.get(), m_liveDrawing, secondPosition, tolerance)) {
        platform::MessageBoxRequest request;
        request.text = "Snap not found";
        request.icon = platform::MessageIcon::Information;
        platform::ShowMessageBox(request);
        return;
    }
    const uint8_t kind = first->kind;
    // The snapped first object goes to the end of the drawing as a new record, and its old one is
    // marked deleted. The object is already in memory, so the deletion does not affect what is
    // written.
    DeleteObjectAt(firstPosition);
    draFileRecPtr file;
    if (OpenDrawingForAppend(file, m_liveDrawing)) {
        file->position = std::max(file->fileLength, kHeaderBytes);
        WriteDrawingObject(file.get(), first.get());
        CloseDrawingFile(file);
    }
    UpdateLiveRecord(m_liveTable.get(), first.get());
    // Recorded after the snap, so that the first object's old position joins the patch of the
    // second in the open run.
    UndoRecord(static_cast<int32_t>(firstPosition), kind, 0, 0);
    RereadCurrent();
    if (changeEvent)
        changeEvent();
}

// Applies the move to every vertex of the records listed. A record that could not be rewritten in
// place gets a new position, which is passed on to the selection, the current object and the
// caller's list. Positions without a live record are skipped.
void TliveLay::MoveRecords(std::vector<int64_t>& positions,
                           const std::function<void(double&, double&)>& move) {
    draFileRecPtr file;
    if (!OpenDrawingForAppend(file, m_liveDrawing))
        return;
    gobRecPtr object = NewObjectRecord();
    for (int64_t& position : positions) {
        if (!ReadRecordAt(file.get(), position, object.get()))
            continue;
        for (gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            double vx = vertex->x.ToDouble(), vy = vertex->y.ToDouble();
            move(vx, vy);
            vertex->x = Real48(vx);
            vertex->y = Real48(vy);
        }
        // The extents are stored with the object and used by box searches, so they must follow the
        // vertices before the record is written.
        RecalcObjectExtents(object.get());
        const int64_t written = WriteBack(file.get(), position, object.get());
        // A failed write leaves the old position in use, and a record written in place needs no
        // correction.
        if (written < 0 || written == position)
            continue;
        for (ThitRec& entry : selection)
            if (entry.position == position)
                entry.position = static_cast<int32_t>(written);
        if (currentPosition == position)
            currentPosition = written;
        position = written;
    }
    // Closed before the repair, which works on the drawing by its path.
    CloseDrawingFile(file);
    // The header's extents only grow while records are written: they are taken afresh.
    RepairDrawingHeader(m_liveDrawing);
}

void TliveLay::MoveBy(double x1, double y1, double x2, double y2) {
    // The whole drawing is copied for undo because records may be overwritten in place, which
    // marking them deleted could not take back. Without that copy nothing is moved.
    if (!HasContent() || !UndoSnapshot(m_liveDrawing, "Move live layer"))
        return;
    std::vector<int64_t> positions;
    // The positions are gathered before anything is written; a scan running during the move could
    // meet the appended records and move them twice.
    ForEachObject([&](const gobRec&, int64_t position) { positions.push_back(position); });
    const double dx = x2 - x1, dy = y2 - y1;
    MoveRecords(positions, [dx, dy](double& x, double& y) {
        x += dx;
        y += dy;
    });
    // The current object in memory still has the old coordinates.
    RereadCurrent();
    if (changeEvent)
        changeEvent();
}

// The angle is in radians. The positions are listed before the turn, as in MoveBy, and a failed
// snapshot leaves the drawing unturned.
void TliveLay::Revolve(double angle, double centreX, double centreY) {
    if (!HasContent() || !UndoSnapshot(m_liveDrawing, "Revolve live layer"))
        return;
    std::vector<int64_t> positions;
    ForEachObject([&](const gobRec&, int64_t position) { positions.push_back(position); });
    // A positive angle turns clockwise, as bearings run.
    const double c = std::cos(angle), s = std::sin(angle);
    MoveRecords(positions, [=](double& x, double& y) {
        // Both offsets are taken before x is overwritten, since the new y needs the old x. For an
        // angle of pi/2 a point 1 north of the centre has dx 0 and dy 1 and ends 1 east of it.
        const double dx = x - centreX, dy = y - centreY;
        x = centreX + dx * c + dy * s;
        y = centreY - dx * s + dy * c;
    });
    RereadCurrent();
    if (changeEvent)
        changeEvent();
}

void TliveLay::MoveSelectedGroup(double dx, double dy) {
    if (selection.empty() || !HasContent() || !UndoSnapshot(m_liveDrawing, "Move selected group"))
        return;
    // A separate list is used because MoveRecords changes the positions inside the selection while
    // it runs.
    std::vector<int64_t> positions;
    for (const ThitRec& entry : selection)
        positions.push_back(entry.position);
    MoveRecords(positions, [dx, dy](double& x, double& y) {
        x += dx;
        y += dy;
    });
    // The selection keeps its own copy of the extents, which MoveRecords does not touch, so they
    // are shifted by the same amount.
    for (ThitRec& entry : selection) {
        entry.minX = entry.minX + dx;
        entry.minY = entry.minY + dy;
        entry.maxX = entry.maxX + dx;
        entry.maxY = entry.maxY + dy;
    }
    RereadCurrent();
    if (changeEvent)
        changeEvent();
}

// The copies are appended with unchanged coordinates and lie exactly over their originals. The
// selection keeps pointing at the originals, so a following group move shifts those and leaves the
// copies behind.
void TliveLay::DuplicateSelectedGroup() {
    if (selection.empty() || !HasContent() || !UndoSnapshot(m_liveDrawing, "Duplicate selected group"))
        return;
    draFileRecPtr file;
    if (!OpenDrawingForAppend(file, m_liveDrawing))
        return;
    gobRecPtr object = NewObjectRecord();
    for (const ThitRec& entry : selection) {
        if (!ReadRecordAt(file.get(), entry.position, object.get()))
            continue;
        // Reading has moved the file position, so it is set to the end again for each copy.
        file->position = std::max(file->fileLength, kHeaderBytes);
        WriteDrawingObject(file.get(), object.get());
    }
    CloseDrawingFile(file);
    if (changeEvent)
        changeEvent();
}

// Carries an edit of one vertex over to the polygon that shares it. Mode 0 toggles the corner,
// mode 1 deletes the vertex and mode 2 sets the corner. True means the caller may go on, also when
// no other polygon has the vertex; false means the file would not open, more than one polygon
// matched, or the boundaries beside the vertex differ.
bool TliveLay::EditSharedVertex(int vertexIndex, const gobRec& object, int mode) {
    const gobNodeRec* vertex = VertexAt(object, vertexIndex);
    if (vertex == nullptr || !HasContent())
        return true;
    draFileRecPtr file;
    if (!OpenDrawingForAppend(file, m_liveDrawing))
        return false;
    const double x = vertex->x.ToDouble(), y = vertex->y.ToDouble();
    int64_t neighbour = 0;
    bool result = true;
    gobRecPtr other = NewObjectRecord();
    // The box of 0.1 on each side just narrows the search; VertexAtPlace then decides on the exact
    // place. The object passed in is not excluded, so its own record counts as a match if it is
    // still live in the drawing.
    file->position = kHeaderBytes;
    while (ReadDrawingObjectInBox(file.get(), other.get(), Real48(x - 0.1), Real48(y - 0.1), Real48(x + 0.1),
                                  Real48(y + 0.1))) {
        if (other->kind != ObjectPolygon || VertexAtPlace(*other, *vertex) == nullptr)
            continue;
        // A second match means the vertex is shared by several polygons, and none of them is
        // changed.
        if (neighbour != 0) {
            result = false;
            break;
        }
        neighbour = file->recordPosition;
    }
    // The scan has read on past the neighbour, so its record is loaded again before it is edited.
    if (result && neighbour != 0 && ReadRecordAt(file.get(), neighbour, other.get())) {
        gobNodeRec* shared = VertexAtPlace(*other, *vertex);
        // Toggling and deleting need a common boundary on both sides of the vertex. Neighbouring
        // polygons may run the same way or opposite ways round, so the adjacent vertices are
        // compared in both orders. The first and last vertex of a chain lack one neighbour and are
        // refused, which keeps a deletion from opening a closed polygon.
        if (mode != 2) {
            const gobNodeRec* before = vertex->previous;
            const gobNodeRec* after = vertex->next.get();
            const gobNodeRec* theirBefore = shared->previous;
            const gobNodeRec* theirAfter = shared->next.get();
            const bool ends = before && after && theirBefore && theirAfter;
            result = ends && ((SamePlace(before, theirBefore) && SamePlace(after, theirAfter)) ||
                              (SamePlace(before, theirAfter) && SamePlace(after, theirBefore)));
        }
        if (result) {
            if (mode == 0) {
                // The shared vertex gets the opposite of the object's present corner flag, so this
                // must run before the caller toggles its own vertex. With 0x10 set there the
                // neighbour's bit is cleared, with 0 it is set; its other flag bits stay.
                shared->flag =
                    static_cast<uint8_t>((shared->flag & ~kCornerFlag) | (~vertex->flag & kCornerFlag));
                WriteBack(file.get(), neighbour, other.get());
            } else if (mode == 1) {
                // One vertex fewer changes the length of the record, so it is always appended anew
                // instead of being written back in place.
                DeleteDrawingObject(file.get(), neighbour);
                DeleteObjectNode(other.get(), shared);
                RecalcObjectExtents(other.get());
                file->position = std::max(file->fileLength, kHeaderBytes);
                WriteDrawingObject(file.get(), other.get());
            } else {
                shared->flag |= kCornerFlag;
                WriteBack(file.get(), neighbour, other.get());
            }
        }
    }
    CloseDrawingFile(file);
    return result;
}

bool TliveLay::ToggleSharedCorner(int vertexIndex, const gobRec& object) {
    // Other kinds have no shared boundary to keep in step, so they answer true without opening the
    // drawing.
    return object.kind != ObjectPolygon || EditSharedVertex(vertexIndex, object, 0);
}

bool TliveLay::DeleteSharedVertex(int vertexIndex, const gobRec& object) {
    // A false answer means the neighbour still has the vertex; deleting it on one side alone would
    // part the common boundary.
    return object.kind != ObjectPolygon || EditSharedVertex(vertexIndex, object, 1);
}

void TliveLay::SetSharedCorner(const gobRec& object) {
    // Handles the first vertex, whose missing predecessor would fail the boundary test; mode 2
    // skips that test. The result is dropped, so a vertex shared by several polygons simply stays
    // as it is.
    EditSharedVertex(0, object, 2);
}
