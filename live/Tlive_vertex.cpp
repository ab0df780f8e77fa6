// SPDX-License-Identifier: GPL-3.0-or-later
// Vertex editing of the live object in edit: picking and inserting vertices, dragging them with
// snapping, deleting and marking key vertices, splitting and opening at a vertex, and the Snap
// tool, which closes lines, joins them end to end and moves shared polygon corners.
#include "live/Tlive.h"

#include "app/nMapPanel.h"
#include "base/aError.h"
#include "base/nDefault.h"
#include "base/nUtils.h"
#include "live/TliveBox.h"
#include "live/TliveLay.h"
#include "live/nLiveFields.h"
#include "live/nSnap.h"
#include "vector/bPoly.h"
#include "vector/bgeom.h"

#include <QCursor>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

// Works on `points`, the vertex list of the object in edit, where LivePartEnd marks the last
// vertex of a part and `pickedPoint` is the index that the flash and several edits share. Clicks
// pick or insert a vertex, and moves, deletions and splits then change the same list by index. The
// snapping code leaves details of its hit in SnapResult, which JoinLine must read before another
// search runs. Lines split off wait in `m_splitParts` until WriteSplitParts stores them or
// DropSplitParts forgets them and gives the edited object its first id back.
constexpr int32_t kRedrawCommand = 8637;
constexpr int32_t kRedrawLiveEdit = 99;
constexpr int kRunWrite = 10;
constexpr int kFlashHalf = 6;
// The flash shows the box, hides it, shows it and hides it again.
constexpr int kFlashPauses[] = {70, 100, 70};

// The comparisons are strict, so a point exactly t away is outside, and with t = 0 not even the
// centre itself counts as inside.
bool InsideSquare(double px, double py, double x, double y, double t) {
    return x - t < px && px < x + t && y - t < py && py < y + t;
}

// The outline of the square inverted in place (the inverting pen), clipped to the picture.
void InvertSquare(QImage& picture, int cx, int cy) {
    if (picture.isNull())
        return;
    // The pixels are changed below as 32-bit QRgb values, so a picture of another depth has to be
    // converted before its scan lines are read that way.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const int left = cx - kFlashHalf, top = cy - kFlashHalf;
    const int right = cx + kFlashHalf - 1, bottom = cy + kFlashHalf - 1;
    auto invert = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
            return;
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // Only the colour bits flip and the alpha byte stays. Inverting a pixel twice gives the
        // old value back, which lets FlashPoint remove the box without saving what was under it.
        row[x] = (row[x] & 0xFF000000u) | (~row[x] & 0x00FFFFFFu);
    };
    for (int x = left; x <= right; ++x) {
        invert(x, top);
        invert(x, bottom);
    }
    // The sides leave out the top and bottom rows, because a corner inverted a second time would
    // return to its old colour and show as a gap.
    for (int y = top + 1; y < bottom; ++y) {
        invert(left, y);
        invert(right, y);
    }
}

} // namespace

// Answers false when there is no live layer or no object in edit, so after a true result callers
// can use `live->current` without another check.
bool Tlive::EditedKindIs(uint8_t kind) const {
    return live && live->current && live->current->kind == kind;
}

bool Tlive::StartsPartAt(int index) const {
    return index == 0 || (index > 0 && (points[static_cast<size_t>(index) - 1].flags & LivePartEnd));
}

// The last vertex ends a part even without the flag. The index is not checked here and must lie
// inside the list.
bool Tlive::EndsPartAt(int index) const {
    return index == PointCount() - 1 || (points[static_cast<size_t>(index)].flags & LivePartEnd);
}

bool Tlive::PickPointOrSegment(double x, double y) {
    if (points.empty())
        return false;
    // Vertices are tried before segments, so that a click close to an existing vertex does not
    // insert a second one beside it.
    if (PickPointAt(x, y))
        return true;
    if (EditedKindIs(ObjectArrow))
        return false;
    // The range is turned from pixels into ground units: a range of 5 at 2 metres per pixel
    // accepts 10 metres.
    const double tolerance = snapRange * metresPerPixel;
    for (int j = 1; j < PointCount(); ++j) {
        // The vertex before the start of a part belongs to the previous part, and no segment joins
        // the two.
        if (StartsPartAt(j))
            continue;
        const TlivePoint& a = points[static_cast<size_t>(j) - 1];
        const TlivePoint& b = points[static_cast<size_t>(j)];
        if (!PointNearSegment(x, y, tolerance, a.x, a.y, b.x, b.y))
            continue;
        // The clicked place itself, not its foot on the segment, becomes the vertex.
        InsertPoint(j - 1, 0, x, y);
        PostCommand(kRedrawCommand, kRedrawLiveEdit);
        // Inserting after j - 1 puts the new vertex at j and moves the old one to j + 1. The
        // insertion may also reallocate the list, so `a` and `b` must not be used from here on.
        pickedPoint = j;
        return true;
    }
    return false;
}

// An index of -1 inserts at the front, and one past the end appends: with 4 points, 9 is cut to
// position 4. `pickedPoint` is not adjusted, so that is left to the caller.
void Tlive::InsertPoint(int afterIndex, uint16_t flags, double x, double y) {
    const int at = std::clamp(afterIndex + 1, 0, PointCount());
    points.insert(points.begin() + at, TlivePoint{x, y, flags});
}

void Tlive::MovePoint(int index, double x, double y) {
    if (index < 0 || index >= PointCount())
        return;
    // A dragged vertex snaps by the snap mode whatever the tool; nothing else sees the flag.
    forceSnap = true;
    uint16_t kind = 0;
    if (Snap(x, y, kind))
        FlashPickedPoint();
    forceSnap = false;
    TlivePoint& point = points[static_cast<size_t>(index)];
    point.x = x;
    point.y = y;
    // The snap kind is added to the flags, so a part end or key mark already on the vertex
    // survives the move.
    point.flags |= kind;
    if (Tool() != LiveToolEditObject || !EditedKindIs(ObjectPolygon) || !StartsPartAt(index))
        return;
    // A ring's start and end are one corner: the end of the part follows its start.
    int end = index;
    // The walk stops at the last vertex at the latest, since EndsPartAt is true there. With parts
    // 0 to 4 and 5 to 8, moving vertex 5 also moves vertex 8.
    while (!EndsPartAt(end))
        ++end;
    if (end != index) {
        points[static_cast<size_t>(end)].x = x;
        points[static_cast<size_t>(end)].y = y;
    }
}

bool Tlive::DeletePoint(int index) {
    if (index < 0 || index >= PointCount())
        return false;
    // Removing the start or end of a ring would leave it open, so polygons refuse that, and they
    // refuse to lose key vertices too.
    if (EditedKindIs(ObjectPolygon) && (StartsPartAt(index) || EndsPartAt(index) ||
                                        (points[static_cast<size_t>(index)].flags & LiveKeyVertex)))
        return false;
    const bool last = index == PointCount() - 1;
    points.erase(points.begin() + index);
    // The vertex that becomes the new end is marked as key, as ToggleKeyVertex expects of ends.
    if (last && !points.empty())
        points.back().flags |= LiveKeyVertex;
    pickedPoint = -1;
    return true;
}

void Tlive::ToggleKeyVertex(int index) {
    if (index < 0 || index >= PointCount())
        return;
    if (StartsPartAt(index) || EndsPartAt(index)) {
        ErrorBeep();
        return;
    }
    points[static_cast<size_t>(index)].flags ^= LiveKeyVertex;
}

bool Tlive::SplitAt(int index) {
    if (PointCount() <= 2 || index < 0 || index >= PointCount() || !live || !live->current)
        return false;
    gobRec& edited = *live->current;
    if (edited.kind == ObjectPolygon) {
        // The last vertex is left out of the search, because a part end there closes the only ring
        // and does not show a second one.
        const bool severalParts = multiPart || (edited.flags & ObjectSeveralParts) ||
                                  std::any_of(points.begin(), points.end() - 1,
                                              [](const TlivePoint& p) { return p.flags & LivePartEnd; });
        if (severalParts)
            return false;
        points[static_cast<size_t>(index)].flags |= LiveKeyVertex;
        // P0 .. Pn-1 with Pn-1 = P0 becomes Pk .. Pn-2, P0 .. Pk: the same length, one ring.
        const size_t n = points.size();
        const size_t k = static_cast<size_t>(index);
        TliveList rotated;
        rotated.reserve(n);
        // The loop stops before the closing copy of P0. For A B C D A opened at index 2 it takes C
        // D, and the next loop adds A B C, so the line starts and ends at C.
        for (size_t i = k; i + 1 < n; ++i)
            rotated.push_back(points[i]);
        for (size_t i = 0; i <= k && rotated.size() < n; ++i)
            rotated.push_back(points[i]);
        rotated.back() = rotated.front();
        points = std::move(rotated);
        pickedPoint = 0;
        edited.kind = ObjectLine;
        FlashPickedPoint();
        return true;
    }
    // The split vertex goes to both pieces, and marking it before the copy makes it key in each.
    // Splitting 6 points at index 2 puts 0 to 2 in the new part and leaves 2 to 5 in edit.
    points[static_cast<size_t>(index)].flags |= LiveKeyVertex;
    gobRecPtr part = NewObjectRecord();
    part->kind = ObjectLine;
    const std::string oldId = GetObjectLongString(edited.id);
    SetObjectString(part->id, oldId);
    part->styleNumber = edited.styleNumber;
    for (int i = 0; i <= index; ++i) {
        const TlivePoint& p = points[static_cast<size_t>(i)];
        AddObjectNodeFlagged(part.get(), static_cast<uint8_t>(p.flags), p.x, p.y);
    }
    part->flags |= ObjectWritten;
    RecalcObjectExtents(part.get());
    // Only the first split records the id. At a later split the edited object already carries an
    // id made here, which would be the wrong one to restore.
    if (m_splitParts.empty())
        m_idBeforeSplit = oldId;
    const std::string newId = NewObjectId();
    SetObjectString(edited.id, newId);
    m_splitParts.push_back({std::move(part), oldId, newId});
    points.erase(points.begin(), points.begin() + index);
    pickedPoint = 0;
    edited.kind = ObjectLine;
    FlashPickedPoint();
    return true;
}

void Tlive::WriteSplitParts() {
    if (!live || m_splitParts.empty())
        return;
    // Written as one run: the edit's own entry that follows opens at the length before them, so
    // that one undo takes back the split with the edit.
    for (TsplitPart& part : m_splitParts) {
        // The order of the list matters after repeated splits: with ids A, B and C, the record for
        // B has to be made from A before C can be made from B.
        CopyLiveRecord(live->LiveTable(), part.oldId, part.newId);
        live->WriteObject(part.object.get(), kRunWrite);
        UpdateLiveRecord(live->LiveTable(), part.object.get());
    }
    m_splitParts.clear();
    m_idBeforeSplit.clear();
}

void Tlive::DropSplitParts() {
    if (!m_splitParts.empty() && live && live->current)
        SetObjectString(live->current->id, m_idBeforeSplit);
    m_splitParts.clear();
    m_idBeforeSplit.clear();
}

// The old place is compared exactly, so it finds repeated copies of a corner but not near
// neighbours. The coordinates come by value, because SnapVertex passes those of a point in this
// list, which the loop overwrites.
void Tlive::MovePointsAt(double newX, double newY, double oldX, double oldY) {
    for (TlivePoint& point : points)
        if (point.x == oldX && point.y == oldY) {
            point.x = newX;
            point.y = newY;
        }
}

bool Tlive::SnapVertex(int index) {
    if (index < 0 || index >= PointCount() || !live)
        return false;
    const double tolerance = snapRange * metresPerPixel;
    TlivePoint& point = points[static_cast<size_t>(index)];
    const bool lineEnd = index == 0 || index == PointCount() - 1;
    if (EditedKindIs(ObjectLine)) {
        const TlivePoint& first = points.front();
        // Whichever end was picked, it is the last vertex that moves onto the first. Closing is
        // tried before the drawing is searched, so a line whose ends nearly meet becomes a polygon
        // first.
        if (lineEnd && PointCount() > 1 &&
            InsideSquare(points.back().x, points.back().y, first.x, first.y, tolerance)) {
            points.back() = first;
            live->current->kind = ObjectPolygon;
            FlashPickedPoint();
            return true;
        }
        double x = point.x, y = point.y;
        if (SnapToFile(live->LiveDrawing(), x, y, false, tolerance)) {
            point.x = x;
            point.y = y;
            // JoinLine erases and inserts in `points`, so the reference `point` is no longer valid
            // after it.
            if (lineEnd && (SnapResult.atFirstVertex || SnapResult.atLastVertex))
                JoinLine(index == 0);
            FlashPickedPoint();
            return true;
        }
        // The search starts again from the vertex itself, as the failed one worked on `x` and `y`.
        x = point.x;
        y = point.y;
        if (SnapToFile(live->LineCompanion(), x, y, false, tolerance)) {
            point.x = x;
            point.y = y;
            FlashPickedPoint();
            return true;
        }
        return false;
    }
    if (EditedKindIs(ObjectPolygon)) {
        double x = point.x, y = point.y;
        if (!SnapToFile(live->LiveDrawing(), x, y, false, tolerance))
            return false;
        // Moving all points at the old place keeps the ring closed, since its first and last
        // vertices share that place.
        MovePointsAt(x, y, point.x, point.y);
        FlashPickedPoint();
        return true;
    }
    ErrorBeep();
    return false;
}

void Tlive::JoinLine(bool atStart) {
    const int64_t position = SnapResult.position;
    const bool landedOnFirst = SnapResult.atFirstVertex;
    const bool landedOnLast = SnapResult.atLastVertex;
    gobRecPtr other = live->ReadObjectAt(position);
    // When the object found is not a line with vertices, nothing is joined, and the vertex just
    // stays where it snapped.
    if (!other || other->kind != ObjectLine || !other->first)
        return;
    TliveList joined;
    for (const gobNodeRec* v = other->first.get(); v; v = v->next.get())
        joined.push_back({v->x.ToDouble(), v->y.ToDouble(), v->flag});
    // The other line runs away from the shared point at the end it is joined by.
    if ((atStart && landedOnFirst) || (!atStart && landedOnLast))
        std::reverse(joined.begin(), joined.end());
    other.reset();
    live->DeleteDuringEdit(position);
    const size_t m = joined.size();
    if (atStart) {
        // The shared point comes from the other line.
        points.erase(points.begin());
        points.insert(points.begin(), joined.begin(), joined.end());
        // With 4 points in the other line and 3 here, the result has 6 and the shared point is at
        // index 3. In the other branch the shared point keeps its index.
        pickedPoint = static_cast<int>(m) - 1;
    } else {
        points.pop_back();
        points.insert(points.end(), joined.begin(), joined.end());
    }
}

void Tlive::FlashPoint(double x, double y) {
    // Nobody sees a hidden panel flash; its pauses would only hold the caller up.
    if (!panel || !panel->isVisible())
        return;
    QImage* shown = panel->ShownPicture();
    QImage& picture = shown ? *shown : panel->DisplayPicture();
    if (picture.isNull())
        return;
    const double m = metresPerPixel > 0 ? metresPerPixel : 1;
    const int px = static_cast<int>(std::lround((x - viewLeft) / m));
    // Ground y grows upwards and picture rows grow downwards: with the top at 1000, y = 900 at 2
    // metres per pixel is row 50.
    const int py = static_cast<int>(std::lround((viewTop - y) / m));
    const QCursor cursor = panel->cursor();
    panel->setCursor(Qt::BlankCursor);
    panel->SetShownPicture(&picture);
    // Four inversions, an even number, leave the picture as it was. `repaint` draws at once, where
    // a queued update would not show before the pause, and the calling thread is held for 240 ms
    // in all.
    for (int step = 0; step < 4; ++step) {
        InvertSquare(picture, px, py);
        panel->repaint();
        if (step < 3)
            QThread::msleep(kFlashPauses[step]);
    }
    panel->setCursor(cursor);
}

void Tlive::FlashPickedPoint() {
    if (pickedPoint >= 0 && pickedPoint < PointCount())
        FlashPoint(points[static_cast<size_t>(pickedPoint)].x, points[static_cast<size_t>(pickedPoint)].y);
}

void Tlive::EndPointDrag() {
    pickedPoint = -1;
    if (editBox)
        editBox->SetMode(BoxNone);
    Paint();
}
