// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/Tedge.h"

#include "base/aError.h"
#include "base/bbase.h"
#include "live/nLiveFields.h"
#include "live/nUndo.h"
#include "platform/Canvas.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"
#include "vector/bgeom.h"
#include "vector/nHit.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <numbers>

namespace {

// Moves, inserts or deletes a vertex of the lines and polygons under a picked point, with a
// preview while the pointer moves. Pick records the hit objects by file position and vertex index,
// DrawRubberBand previews from those records, and Apply reads each object again, changes it and
// appends it as a new record in place of the deleted one. The free functions drive one shared
// edit: begin, draw as often as needed, then end or delete. RepairVertices stands apart: it works
// on two objects in memory, marking the ends of their shared stretches and dropping needless
// vertices there.
constexpr int64_t kHeaderBytes = 24;
// A vertex with this bit is a node: a move fades out at it, and DeleteVertex refuses it.
constexpr uint8_t kKept = 16;
// Set on the last vertex of a part, so the vertex after it starts a new ring.
constexpr uint8_t kPenUp = 128;
constexpr int16_t kUndoVertexEdit = 7;
// A shared vertex whose course turns by less than this is on a straight stretch.
constexpr double kStraightTolerance = 0.1 * std::numbers::pi / 180;

gobNodeRec* VertexAt(const gobRec& object, int32_t index) {
    gobNodeRec* vertex = object.first.get();
    for (int32_t i = 0; i < index && vertex != nullptr; ++i)
        vertex = vertex->next.get();
    return vertex;
}

bool SamePlace(const gobNodeRec* a, const gobNodeRec* b) {
    return !RealsDiffer(a->x, b->x) && !RealsDiffer(a->y, b->y);
}

bool ReadRecordAt(draFileRec* file, int64_t position, gobRec* object) {
    file->position = position;
    return ReadDrawingObject(file, object) && file->recordPosition == position;
}

// The neighbours from `from` on, in one direction, each with its distance along the line from
// the picked point, up to the first kept vertex or the object's end.
std::vector<Tedge::Neighbour> FollowLine(const gobNodeRec* from, bool forward, double x, double y) {
    // From a pick at (0, 0) past vertices at (3, 4) and (3, 10) the distances are 5 and 11. The
    // kept vertex itself is included, so the last entry is the point that stays fixed.
    std::vector<Tedge::Neighbour> list;
    double along = 0, lastX = x, lastY = y;
    for (const gobNodeRec* vertex = from; vertex != nullptr;
         vertex = forward ? vertex->next.get() : vertex->previous) {
        const double vx = vertex->x.ToDouble(), vy = vertex->y.ToDouble();
        along += std::hypot(vx - lastX, vy - lastY);
        list.push_back({vx, vy, along});
        lastX = vx;
        lastY = vy;
        if ((vertex->flag & kKept) != 0)
            break;
    }
    return list;
}

// The share of the offset a neighbour takes: all of it at the picked point, none at the list's
// last entry (the node).
double FollowShare(const std::vector<Tedge::Neighbour>& list, const Tedge::Neighbour& entry) {
    // With entries at 10, 30 and 40 the shares are 0.75, 0.25 and 0. A list of no length gives 0,
    // which also avoids dividing by zero.
    const double length = list.empty() ? 0 : list.back().distance;
    return length > 0 ? (length - entry.distance) / length : 0;
}

void Shift(gobNodeRec* vertex, double dx, double dy) {
    vertex->x = Real48(vertex->x.ToDouble() + dx);
    vertex->y = Real48(vertex->y.ToDouble() + dy);
}

void Place(gobNodeRec* vertex, double x, double y) {
    vertex->x = Real48(x);
    vertex->y = Real48(y);
}

std::unique_ptr<Tedge>& OpenEdit() {
    static std::unique_ptr<Tedge> edit;
    return edit;
}

} // namespace

bool Tedge::Pick(const std::string& drawing, int64_t startPosition, bool move, double x, double y,
                 double tolerance) {
    moveMode = move;
    file = drawing;
    hits.clear();
    draFileRecPtr reader;
    if (!OpenDrawingFile(reader, drawing))
        return false;
    if (startPosition >= 1)
        reader->position = startPosition;
    gobRecPtr object = NewObjectRecord();
    while (ReadDrawingObjectInBox(reader.get(), object.get(), Real48(x - tolerance), Real48(y - tolerance),
                                  Real48(x + tolerance), Real48(y + tolerance))) {
        if (object->kind != ObjectLine && object->kind != ObjectPolygon)
            continue;
        if (!HitObjectOutline(object.get(), x, y, tolerance))
            continue;
        // The first object added decides for the whole edit whether a vertex or a segment was
        // picked. The Hit values belong to the latest HitObjectOutline call, so they are used
        // before the next object is tested.
        if (hits.empty()) {
            vertexMode = !HitNewPoint;
            pickedKept = vertexMode && HitNodeKept;
        }
        AddHit(*object, reader->recordPosition);
        // A segment pick ends at two objects, while a vertex pick reads on because more lines can
        // meet at one point.
        if (!vertexMode && hits.size() >= 2)
            break;
    }
    CloseDrawingFile(reader);
    return !hits.empty();
}

// Turns the hit into a record that Apply can use later. In segment mode the index is that of the
// vertex before the picked point. The first object's point becomes the start from which the
// offsets for all objects are measured.
void Tedge::AddHit(const gobRec& object, int64_t position) {
    int32_t index = HitNodeIndex;
    const gobNodeRec* vertex = VertexAt(object, index);
    if (vertex == nullptr)
        return;
    const bool edge = !vertexMode;
    if (hits.empty()) {
        if (edge) {
            startX = static_cast<double>(HitPointX);
            startY = static_cast<double>(HitPointY);
        } else {
            startX = vertex->x.ToDouble();
            startY = vertex->y.ToDouble();
        }
    } else if (vertexMode) {
        // A later object takes part only when it has a vertex at the picked vertex's place
        // (not merely a segment or another vertex near the pick).
        const Real48 x(startX), y(startY);
        index = 0;
        for (vertex = object.first.get(); vertex != nullptr; vertex = vertex->next.get(), ++index)
            if (!RealsDiffer(vertex->x, x) && !RealsDiffer(vertex->y, y))
                break;
        if (vertex == nullptr)
            return;
    }
    Hit hit;
    hit.position = position;
    hit.hitIndex = index;
    hit.lastIndex = index;
    const bool ringStart = vertex->previous == nullptr || (vertex->previous->flag & kPenUp) != 0;
    // A ring's first vertex takes its closing vertex along, kept or not, so the ring stays closed.
    if (!edge && object.kind == ObjectPolygon && ringStart) {
        int32_t closing = index + 1;
        for (const gobNodeRec* later = vertex->next.get(); later != nullptr;
             later = later->next.get(), ++closing)
            if (SamePlace(later, vertex)) {
                // For a square stored as vertices 0 to 4, with 4 on top of 0, a pick on 0 gives
                // hitIndex 0 and lastIndex 4.
                hit.lastIndex = closing;
                break;
            }
    }
    // Without move mode the direct neighbours stay put, so one entry per side is enough. Their
    // distance of 0 makes FollowShare return 0.
    if (!moveMode) {
        if (vertex->next)
            hit.forward.push_back({vertex->next->x.ToDouble(), vertex->next->y.ToDouble(), 0});
        const gobNodeRec* before = edge ? vertex : vertex->previous;
        if (before != nullptr)
            hit.backward.push_back({before->x.ToDouble(), before->y.ToDouble(), 0});
    } else {
        hit.forward = FollowLine(vertex->next.get(), true, startX, startY);
        // The picked point of a segment lies after vertex, so the walk back starts at vertex
        // itself; for a picked vertex it starts at the one before.
        hit.backward = FollowLine(edge ? vertex : vertex->previous, false, startX, startY);
        if (!hit.forward.empty() && !hit.backward.empty() && !pickedKept &&
            hit.forward.back().x == hit.backward.back().x && hit.forward.back().y == hit.backward.back().y)
            hit.closedLoop = true;
    }
    hits.push_back(std::move(hit));
}

void Tedge::ApplyToObject(gobRec& object, const Hit& hit, double x, double y) {
    const double dx = x - startX, dy = y - startY;
    gobNodeRec* vertex = VertexAt(object, hit.hitIndex);
    if (vertex == nullptr)
        return;
    gobNodeRec* last = hit.lastIndex == hit.hitIndex ? vertex : VertexAt(object, hit.lastIndex);
    if (moveMode && hit.closedLoop) {
        for (gobNodeRec* v = vertex; v != nullptr; v = v->next.get()) {
            Shift(v, dx, dy);
            if (v == last)
                break;
        }
        return;
    }
    if (moveMode) {
        gobNodeRec* pivot = vertex;
        if (vertexMode) {
            Place(vertex, x, y);
        } else {
            pivot = InsertObjectNode(&object, vertex, 0, Real48(x), Real48(y));
            if (pivot == nullptr)
                return;
        }
        gobNodeRec* v = pivot->next.get();
        for (const Neighbour& entry : hit.forward) {
            if (v == nullptr)
                break;
            // With dx 8 and entries at 10 and 40, the first vertex moves by 6 and the last by 0.
            const double share = FollowShare(hit.forward, entry);
            Shift(v, share * dx, share * dy);
            v = v->next.get();
        }
        // Backwards from the vertex before the moved one (edge mode: the first vertex of the hit
        // segment; a ring's kept first vertex: before its closing vertex).
        gobNodeRec* backFrom = pivot;
        if (vertexMode && last != nullptr && last != vertex) {
            Place(last, x, y);
            backFrom = last;
        }
        v = backFrom->previous;
        for (const Neighbour& entry : hit.backward) {
            if (v == nullptr)
                break;
            const double share = FollowShare(hit.backward, entry);
            Shift(v, share * dx, share * dy);
            v = v->previous;
        }
        return;
    }
    if (vertexMode) {
        Place(vertex, x, y);
        if (last != nullptr && last != vertex)
            Place(last, x, y);
        if (deleting) {
            if (last != nullptr && last != vertex)
                DeleteObjectNode(&object, last);
            DeleteObjectNode(&object, vertex);
        }
        return;
    }
    InsertObjectNode(&object, vertex, 0, Real48(x), Real48(y));
}

void Tedge::Apply(double x, double y) {
    if (hits.empty())
        return;
    draFileRecPtr drawing;
    if (!OpenDrawingForAppend(drawing, file))
        return;
    UndoKeepHeader(file);
    gobRecPtr object = NewObjectRecord();
    std::vector<uint8_t> kinds;
    // The kinds are collected before anything is changed, because the undo group is closed before
    // the first record is deleted. Kind 0 marks a record that could not be read, and both loops
    // below skip it.
    for (const Hit& hit : hits) {
        const bool read = ReadRecordAt(drawing.get(), hit.position, object.get());
        kinds.push_back(read ? object->kind : 0);
    }
    const int64_t length = std::max(drawing->fileLength, kHeaderBytes);
    for (size_t i = 0; i < hits.size(); ++i)
        if (kinds[i] != 0)
            UndoAddPending(static_cast<int32_t>(hits[i].position), kinds[i]);
    UndoCloseGroup(static_cast<int32_t>(length), kUndoVertexEdit);
    for (size_t i = 0; i < hits.size(); ++i) {
        const Hit& hit = hits[i];
        if (kinds[i] == 0 || !ReadRecordAt(drawing.get(), hit.position, object.get()))
            continue;
        ApplyToObject(*object, hit, x, y);
        RecalcObjectExtents(object.get());
        // The changed object is appended instead of overwritten, since its size can change with a
        // vertex added or removed. The loop relies on the positions recorded for the other hits
        // staying valid meanwhile.
        DeleteDrawingObject(drawing.get(), hit.position);
        drawing->position = std::max(drawing->fileLength, kHeaderBytes);
        if (WriteDrawingObject(drawing.get(), object.get()))
            UpdateLiveRecord(tableReader, object.get());
    }
    CloseDrawingFile(drawing);
}

bool Tedge::DeleteVertex() {
    if (pickedKept || moveMode) {
        ErrorBeep();
        return false;
    }
    deleting = true;
    if (!vertexMode) {
        deleting = false;
        return false;
    }
    // The coordinates do not matter: ApplyToObject puts the vertex there and removes it in the
    // same call.
    Apply(0, 0);
    return true;
}

void Tedge::DrawRubberBand(platform::DeviceContext& canvas, double metresPerPixel, double viewLeft,
                           double viewBottom, double x, double y) {
    if (!(metresPerPixel > 0))
        return;
    const auto column = [&](double gx) {
        return static_cast<int>(std::lround((gx - viewLeft) / metresPerPixel));
    };
    const auto row = [&](double gy) {
        const int up = static_cast<int>(std::lround((gy - viewBottom) / metresPerPixel));
        // With canvasBottom 400, viewBottom 1000 and 2 metres per pixel, a gy of 1100 is 50 pixels
        // up and lands on row 350. With canvasBottom 0 the rows count upwards.
        return canvasBottom > 0 ? canvasBottom - up : up;
    };
    const double dx = x - startX, dy = y - startY;
    platform::PenSpec dotted;
    dotted.colour = platform::RgbColour(0, 0, 255);
    dotted.style = platform::PenStyle::Dot;
    platform::PenSpec solid = dotted;
    solid.style = platform::PenStyle::Solid;
    canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
    for (const Hit& hit : hits) {
        // Each side is drawn outwards from the pick, first dotted as it is, then solid as it would
        // become. The last entry keeps its place in both.
        for (const std::vector<Neighbour>* list : {&hit.forward, &hit.backward}) {
            if (list->empty())
                continue;
            canvas.SelectPen(dotted);
            canvas.MoveTo(column(startX), row(startY));
            for (const Neighbour& entry : *list)
                canvas.LineTo(column(entry.x), row(entry.y));
            canvas.SelectPen(solid);
            canvas.MoveTo(column(x), row(y));
            for (const Neighbour& entry : *list) {
                const double share = &entry == &list->back() ? 0 : FollowShare(*list, entry);
                canvas.LineTo(column(entry.x + share * dx), row(entry.y + share * dy));
            }
            if (moveMode) {
                const int cx = column(list->back().x), cy = row(list->back().y);
                canvas.Ellipse(cx - 3, cy - 3, cx + 3, cy + 3);
            }
        }
    }
}

// Pairs the vertices of a with those of b at the same place and flags the ends of shared
// stretches. If B, C and D of A to E are shared, B is flagged when reached and D when E finds no
// partner. D's partner has been passed by then and gets its flag from the call with the objects
// swapped.
void Tedge::MatchVertices(gobRec* a, gobRec* b, bool keepPairs) {
    m_pairs.clear();
    gobNodeRec* previousOwn = nullptr;
    gobNodeRec* previousMatch = nullptr;
    bool previousMatched = false;
    for (gobNodeRec* own = a->first.get(); own != nullptr; own = own->next.get()) {
        gobNodeRec* match = nullptr;
        // A shared stretch mostly runs the other way round in the other object.
        if (previousMatch != nullptr && previousMatch->previous != nullptr &&
            SamePlace(previousMatch->previous, own))
            match = previousMatch->previous;
        for (gobNodeRec* other = b->first.get(); match == nullptr && other != nullptr;
             other = other->next.get())
            if (SamePlace(other, own))
                match = other;
        if (match != nullptr && !previousMatched)
            own->flag |= kKept;
        if (match == nullptr && previousMatched && previousOwn != nullptr)
            previousOwn->flag |= kKept;
        if (match != nullptr) {
            if (((own->flag | match->flag) & kKept) != 0) {
                own->flag |= kKept;
                match->flag |= kKept;
            }
            previousMatch = match;
        }
        if (keepPairs)
            m_pairs.push_back({own, match});
        previousMatched = match != nullptr;
        previousOwn = own;
    }
}

// Removes a shared vertex from both objects at once, so their common outline stays the same. A
// candidate needs matched neighbours on both sides, which also rules out the first and last pairs.
void Tedge::RemoveSpuriousVertices(gobRec* second, gobRec* first) {
    if (m_pairs.size() < 3)
        return;
    for (size_t k = 1; k + 1 < m_pairs.size(); ++k) {
        const VertexPair& pair = m_pairs[k];
        if (pair.match == nullptr || m_pairs[k - 1].match == nullptr || m_pairs[k + 1].match == nullptr)
            continue;
        if (((pair.own->flag | pair.match->flag) & kPenUp) != 0)
            continue;
        const gobNodeRec* before = pair.own->previous;
        const gobNodeRec* after = pair.own->next.get();
        // The other object's ends stay: a ring would lose its closure.
        if (before == nullptr || after == nullptr || pair.match->previous == nullptr || !pair.match->next)
            continue;
        const long double angle =
            AngleBetween(before->x, before->y, pair.own->x, pair.own->y, after->x, after->y);
        // A straight course gives an angle of about pi in either sign. At 179.95 degrees the
        // vertex goes, at 179.8 degrees it stays, since the limit is 0.1 degrees.
        if (std::fabs(std::fabs(static_cast<double>(angle)) - std::numbers::pi) >= kStraightTolerance)
            continue;
        DeleteObjectNode(second, pair.own);
        DeleteObjectNode(first, pair.match);
        // The pair is gone; its neighbours are judged with the vertices that are left.
        m_pairs[k].own = nullptr;
        m_pairs[k].match = nullptr;
        m_pairs.erase(m_pairs.begin() + static_cast<std::ptrdiff_t>(k));
        // The next pair has slid into slot k, so the step back lets the loop look at it. k is at
        // least 1 here, so it cannot wrap round.
        --k;
    }
}

void Tedge::RepairVertices(gobRec* first, gobRec* second) {
    if (first == nullptr || second == nullptr)
        return;
    try {
        MatchVertices(first, second, false);
    } catch (const std::exception&) {
        TellUser("repair vertices a");
    }
    try {
        // With the roles swapped, flags set in first reach their partners in second, and the pairs
        // now hold second's vertices as own. RemoveSpuriousVertices depends on that order.
        MatchVertices(second, first, true);
    } catch (const std::exception&) {
        // A half-filled list must not reach the removal step; with no pairs it returns at once.
        m_pairs.clear();
        TellUser("repair vertices b");
    }
    try {
        RemoveSpuriousVertices(second, first);
    } catch (const std::exception&) {
        TellUser("spurious vertices");
    }
    // The pairs point into the two objects and must not outlive this call.
    m_pairs.clear();
    RecalcObjectExtents(first);
    RecalcObjectExtents(second);
}

// Replaces an edit still open. The new one stays open even if nothing was hit, so EdgeEditActive
// can be true after a false result.
bool EdgeEditBegin(const std::string& file, int64_t startPosition, bool moveMode, nDataRead::TdataRead* table,
                   double tolerance, double x, double y) {
    OpenEdit() = std::make_unique<Tedge>();
    OpenEdit()->tableReader = table;
    return OpenEdit()->Pick(file, startPosition, moveMode, x, y, tolerance);
}

void EdgeEditDraw(platform::DeviceContext& canvas, int canvasBottom, double metresPerPixel, double viewLeft,
                  double viewBottom, double x, double y) {
    if (!OpenEdit())
        return;
    OpenEdit()->canvasBottom = canvasBottom;
    OpenEdit()->DrawRubberBand(canvas, metresPerPixel, viewLeft, viewBottom, x, y);
}

void EdgeEditEnd(double x, double y) {
    if (!OpenEdit())
        return;
    OpenEdit()->Apply(x, y);
    OpenEdit().reset();
}

// A refused deletion leaves the edit open, so it can still be drawn and ended.
bool EdgeEditDelete() {
    if (!OpenEdit() || !OpenEdit()->DeleteVertex())
        return false;
    OpenEdit().reset();
    return true;
}

bool EdgeEditActive() {
    return OpenEdit() != nullptr;
}

// The pointer is borrowed: EdgeEditBegin, EdgeEditEnd and a successful EdgeEditDelete destroy the
// object it points to.
Tedge* CurrentEdgeEdit() {
    return OpenEdit().get();
}
