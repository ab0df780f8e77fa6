// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npSubtract.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "geometry/PolygoniseFile.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"
#include "vector/nHit.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

constexpr char LoopsFileName[] = "ploops.dra";
constexpr char ChildrenFileName[] = "temploops.dra";
constexpr char DraftFileName[] = "psubtract.dra";
constexpr int64_t FirstObjectPosition = 24;

using RingKey = std::vector<std::pair<double, double>>;

// The ring's points as a key that is the same for every starting vertex and both directions,
// so that a ring written twice (traced on both sides) is known again.
RingKey KeyOfRing(const gobRec& ring) {
    RingKey points;
    for (const gobNodeRec* v = ring.first.get(); v != nullptr; v = v->next.get()) {
        points.emplace_back(static_cast<double>(v->x), static_cast<double>(v->y));
    }
    // The closing point repeats the first one. Left in, it would sit at a different place in the
    // key for each starting vertex.
    if (points.size() > 1 && points.front() == points.back()) {
        points.pop_back();
    }
    // An empty ring has to leave here, because the rotation of the reversed list below needs at
    // least one point.
    if (points.empty()) {
        return points;
    }
    auto smallest = std::min_element(points.begin(), points.end());
    std::rotate(points.begin(), smallest, points.end());
    RingKey reversed(points.rbegin(), points.rend());
    // The smallest point comes last in the reversed list and is brought to the front. The square
    // (0,0) (1,0) (1,1) (0,1) then reads (0,0) (0,1) (1,1) (1,0) in reverse. That is the smaller
    // of the two lists, so it is the key for both directions.
    std::rotate(reversed.begin(), reversed.end() - 1, reversed.end());
    return std::min(points, reversed);
}

// Appends a vertex even where it repeats the last one: an island that starts where its parent's
// outline ends must not merge into the parent's last vertex and take its pen-up bit away.
void AppendSeparateVertex(gobRec& object, Real48 x, Real48 y) {
    auto vertex = std::make_unique<gobNodeRec>();
    vertex->x = x;
    vertex->y = y;
    // The back link is a plain pointer and the forward link owns the next vertex, so the address
    // is noted before ownership moves into the list. The object's extents are not updated here.
    vertex->previous = object.last;
    gobNodeRec* added = vertex.get();
    if (object.last != nullptr) {
        object.last->next = std::move(vertex);
    } else {
        object.first = std::move(vertex);
    }
    object.last = added;
    ++object.count;
}

// The face the node network forms of a lone child that is one closed link (keep bits only at
// its first and last vertex, which are one point): its vertices in their own order when they run
// clockwise, else in reverse order, closed. The network gives exactly this ring for such a child,
// so it is taken without building one. Nil for any other child.
gobRecPtr LoneRingFace(const gobRec& child) {
    // Four vertices are the least for a ring: three corners and the repeated first point.
    if (child.first == nullptr || child.count < 4 || GetObjectString(child.id) == "cutter" ||
        RealsDiffer(child.first->x, child.last->x) || RealsDiffer(child.first->y, child.last->y)) {
        return nullptr;
    }
    for (const gobNodeRec* v = child.first->next.get(); v != nullptr && v->next != nullptr;
         v = v->next.get()) {
        // A keep bit in between means that the child consists of several links, a pen-up bit that
        // it has several parts. Either way it needs the node network.
        if ((v->flag & (NodeKeep | NodePenUp)) != 0) {
            return nullptr;
        }
    }
    auto trace = [&](bool forward) {
        gobRecPtr face = NewObjectRecord();
        face->kind = ObjectPolygon;
        for (const gobNodeRec* v = forward ? child.first.get() : child.last; v != nullptr;
             v = forward ? v->next.get() : v->previous) {
            const bool end = v == child.first.get() || v == child.last;
            AddObjectNodeFlagged(face.get(), end ? NodeKeep : 0, v->x, v->y);
        }
        return face;
    };
    gobRecPtr face = trace(true);
    // A true answer means that the forward trace does not run clockwise. The ring is then traced
    // again from its last vertex, and the new record has to be closed as well.
    if (ClosePolygon(face.get())) {
        face = trace(false);
        ClosePolygon(face.get());
    }
    return face;
}

} // namespace

Tsubtract::Tsubtract() : mainFile(std::make_unique<Tvector>()), loopsFile(std::make_unique<Tvector>()) {}

Tsubtract::~Tsubtract() {
    Destroy();
}

// Closes the files before deleting them. It may run twice, once by call and once from the
// destructor, since the pointers are tested and missing files are passed over. Afterwards Run
// reports a fault, because the two file objects are gone.
void Tsubtract::Destroy() {
    loops.clear();
    if (mainFile) {
        mainFile->Close();
    }
    if (loopsFile) {
        loopsFile->Close();
    }
    mainFile.reset();
    loopsFile.reset();
    DeleteFileIfThere(WorkFile(LoopsFileName));
    DeleteFileIfThere(WorkFile(DraftFileName));
}

std::string Tsubtract::WorkFile(const char* name) const {
    return TempFolder() + name;
}

// Keeps and logs the first fault only, so a later one that follows from it cannot hide the cause.
// The answer is always false, which lets callers return it directly. Many loops end as soon as
// m_fault is set.
bool Tsubtract::Fail(const std::string& step, const std::string& fault) {
    if (m_fault.empty()) {
        m_fault = fault;
        LineToolLog(sourcePath, step, fault);
    }
    return false;
}

bool Tsubtract::Run(const std::string& target) {
    const TpassCount passes("island subtraction");
    // State left by an earlier run is cleared, as any text in m_fault would stop the steps below.
    m_fault.clear();
    m_aborted = false;
    if (!mainFile || !loopsFile) {
        return Fail("forming loops", "the run was destroyed");
    }
    if (!FormLoops(target)) {
        return false;
    }
    if (ProgressPoll()) {
        FormHierarchy();
    }
    if (m_fault.empty() && countLevels && ProgressPoll()) {
        CountLevels();
    }
    if (m_fault.empty() && ProgressPoll()) {
        return SubtractIslands();
    }
    // A cancelled run gets here with m_fault empty, which is how it can be told from a failed one.
    return false;
}

bool Tsubtract::FormLoops(const std::string& target) {
    targetPath = target;
    loops.clear();
    multiPartSeen = false;
    // SubtractIslands picks its part number by the same setting, so the two have to change
    // together.
    ProgressSetParts(countLevels ? 4 : 3);
    ProgressStage("Forming loops");
    if (!loopsFile->CreateFile(WorkFile(LoopsFileName))) {
        return Fail("forming loops", "the work file cannot be made: " + WorkFile(LoopsFileName));
    }
    loopsFile->currentObject->kind = ObjectPolygon;
    if (!mainFile->Open(sourcePath)) {
        const std::string fault = LastDrawingFileError();
        return Fail("forming loops", fault.empty() ? "the file cannot be opened" : fault);
    }
    TfaultWatch faults;
    gobRec* object = mainFile->currentObject.get();
    gobRec* part = loopsFile->currentObject.get();
    bool aborted = false;
    while (m_fault.empty() && mainFile->ReadObject(object)) {
        if (!faults.Check()) {
            break;
        }
        if (!aborted && !ProgressPercent(mainFile->PercentDone())) {
            aborted = true;
        }
        // After a cancel the remaining records are still read, but no more rings are added from
        // them.
        if (aborted || object->kind != ObjectPolygon) {
            continue;
        }
        if ((object->flags & ObjectSeveralParts) == 0) {
            AddLoop(object);
            continue;
        }
        multiPartSeen = true;
        for (const gobNodeRec* v = object->first.get(); v != nullptr && m_fault.empty(); v = v->next.get()) {
            AddObjectNode(part, v->x, v->y);
            // The pen-up bit sits on the last vertex of a part. With nine vertices and the bit on
            // the fifth, vertices 1 to 5 make one ring and 6 to 9 the next.
            if ((v->flag & NodePenUp) == 0 && v->next != nullptr) {
                continue;
            }
            // The ends of a part carry the keep bit, as those of a ring read whole, so that the
            // node network joins the part when it is a child of another ring.
            part->first->flag |= NodeKeep;
            part->last->flag |= NodeKeep;
            // The same record gathers every part, so the label offset of the part before must not
            // carry over.
            part->labelDx = 0;
            part->labelDy = 0;
            AddLoop(part);
            // Only the first part of the polygon is kept then, and the parts after it never become
            // rings.
            if (outerRingsOnly) {
                break;
            }
        }
        ClearObjectNodes(part);
    }
    faults.Check();
    mainFile->Close();
    // A source that was not read whole fails the run here, before anything is written to the
    // target.
    if (!faults.Whole()) {
        return Fail("forming loops", faults.Fault());
    }
    loopsFile->Seek(FirstObjectPosition);
    return m_fault.empty();
}

bool Tsubtract::AddLoop(gobRec* object) {
    TloopRec loop;
    // Everything the later steps need in memory is measured now, because the vertices are cleared
    // below and then exist only in the loops file.
    loop.area = static_cast<double>(static_cast<long double>(PolygonArea(object)));
    loop.xmin = static_cast<double>(object->xmin);
    loop.ymin = static_cast<double>(object->ymin);
    loop.xmax = static_cast<double>(object->xmax);
    loop.ymax = static_cast<double>(object->ymax);
    CentreLabelInPolygon(object);
    // This point stands for the whole ring when FormHierarchy asks which ring contains it.
    ObjectLabelPoint(object, loop.labelX, loop.labelY);
    // Taken before the write, so that it names the start of the record ReadLoop will seek to.
    loop.offset = loopsFile->DrawingPosition();
    const bool written = loopsFile->WriteObject(object);
    ClearObjectNodes(object);
    if (!written) {
        // A ring too small to be a polygon is left out; its record would name the next ring's
        // place in the loops file.
        const std::string fault = LastDrawingFileError();
        return fault.empty() || Fail("forming loops", fault);
    }
    // Keeps the list in ascending order of area, with equal areas in the order they were read: a
    // new 5 goes behind 2, 5, 5. The hierarchy depends on this, since a ring's parent is searched
    // for only further on.
    const auto place = std::upper_bound(loops.begin(), loops.end(), loop.area,
                                        [](double area, const TloopRec& other) { return area < other.area; });
    loops.insert(place, loop);
    return true;
}

// A false answer has two meanings: reading was stopped, which sets m_aborted, or a fault was
// recorded. Callers tell them apart by whether m_fault is empty.
bool Tsubtract::ReadLoop(int32_t index, gobRec* object) {
    loopsFile->Seek(loops[index].offset);
    if (loopsFile->ReadObject(object)) {
        return true;
    }
    if (ReadingStoppedEarly()) {
        m_aborted = true;
        return false;
    }
    const std::string fault = LastDrawingFileError();
    return Fail("reading the loops file",
                fault.empty() ? "a ring is missing from " + WorkFile(LoopsFileName) : fault);
}

void Tsubtract::FormHierarchy() {
    ProgressSetPart(1);
    ProgressStage("Forming heirarchy");
    const auto count = static_cast<int32_t>(loops.size());
    auto candidate = NewObjectRecord();
    bool aborted = false;
    // The last ring is left out, because none with a larger area follows that could hold it.
    for (int32_t a = 0; a + 1 < count && m_fault.empty(); ++a) {
        if (!aborted && !ProgressFraction(a, count - 2)) {
            aborted = true;
        }
        if (aborted) {
            continue;
        }
        TloopRec& inner = loops[a];
        // Candidates come in order of growing area, so the first ring that contains this one is
        // its direct parent. With nested rings of area 1, 10 and 100, the smallest gets the second
        // as parent and not the third.
        for (int32_t i = a + 1; i < count; ++i) {
            const TloopRec& outer = loops[i];
            // The box test needs no file access and rules out candidates before their vertices are
            // read. It is strict, so a ring that touches the edge of the other's box does not
            // count as inside.
            if (!(inner.xmin > outer.xmin && inner.ymin > outer.ymin && inner.xmax < outer.xmax &&
                  inner.ymax < outer.ymax)) {
                continue;
            }
            if (!ReadLoop(i, candidate.get())) {
                aborted = true;
                break;
            }
            // Only one point of the inner ring is tested, which is enough as long as rings do not
            // cross each other.
            if (PointInObject(candidate.get(), static_cast<double>(inner.labelX),
                              static_cast<double>(inner.labelY))) {
                inner.parent = i;
                break;
            }
        }
    }
}

void Tsubtract::CountLevels() {
    for (TloopRec& loop : loops) {
        // Parents lie further on in the list, so the chain ends.
        for (int32_t up = loop.parent; up >= 0; up = loops[up].parent) {
            // The level goes up by one for each ring around this one: of three nested rings, the
            // outermost gains 0, the middle one 1 and the innermost 2.
            ++loop.level;
        }
    }
}

bool Tsubtract::SubtractIslands() {
    ProgressSetPart(countLevels ? 3 : 2);
    ProgressStage("Subtracting islands");
    const std::string draft = WorkFile(DraftFileName);
    // The result goes to a draft first, as the target may be the source itself. The source was
    // closed at the end of FormLoops, so its file object can be used again for writing.
    if (!mainFile->CreateFile(draft)) {
        return Fail("subtracting islands", "the work file cannot be made: " + draft);
    }
    const auto count = static_cast<int32_t>(loops.size());
    std::vector<std::vector<int32_t>> children(loops.size());
    for (int32_t c = 0; c < count; ++c) {
        if (loops[c].parent >= 0) {
            // Indexes are added in ascending order, so each list of children also runs from the
            // smallest ring to the largest.
            children[loops[c].parent].push_back(c);
        }
    }
    auto ring = NewObjectRecord();
    bool aborted = false;
    // Going backwards writes the largest rings first, so a parent comes before the rings inside
    // it.
    for (int32_t i = count - 1; i >= 0 && m_fault.empty(); --i) {
        if (!aborted && !ProgressFraction(count - i, count)) {
            aborted = true;
        }
        if (aborted) {
            continue;
        }
        if (!ReadLoop(i, ring.get())) {
            aborted = true;
            continue;
        }
        // Ring 0 is the smallest and holds none; a ring without children has nothing to cut.
        if (!children[i].empty() && !CutIslands(children[i], *ring)) {
            // CutIslands also fails without a fault when the user stops the run; that has to count
            // as a cancel here.
            aborted = m_fault.empty();
            continue;
        }
        const int32_t style = loops[i].level % 2 != 0 ? oddStyle : evenStyle;
        // A negative style leaves rings of this depth out of the output. They have still been cut
        // from their parents.
        if (style < 0) {
            continue;
        }
        ring->styleNumber = style;
        // Tested after the cutting, so the record measured already contains its islands.
        if (minimumAreaOn && static_cast<long double>(PolygonArea(ring.get())) < minimumArea) {
            continue;
        }
        if (!mainFile->WriteObject(ring.get())) {
            // As in AddLoop, a refused write without a fault text only leaves this ring out.
            const std::string fault = LastDrawingFileError();
            if (!fault.empty()) {
                Fail("subtracting islands", fault);
            }
        }
    }
    mainFile->Close();
    // Closing can bring up a write fault that has not shown before, so it is checked before the
    // target is replaced.
    const std::string closeFault = LastDrawingFileError();
    if (m_fault.empty() && !closeFault.empty()) {
        Fail("subtracting islands", closeFault);
    }
    // A cancelled run may leave its partial result in a separate target, but it must not replace
    // the source, whose remaining polygons would be lost. The method returns false for such a run
    // in either case.
    bool replaced = m_fault.empty() && !((aborted || m_aborted) && SameFileOnDisk(targetPath, sourcePath));
    if (replaced && !ReplaceFileByCopy(draft, targetPath)) {
        replaced = Fail("replacing the target", "the target cannot be written: " + targetPath);
    }
    DeleteFileIfThere(draft);
    return replaced && !aborted && !m_aborted;
}

// Adds the island as a further part, with its vertices in reverse, so A-B-C-A goes in as A-C-B-A
// and the hole runs against the direction it was traced in. Both records must have at least one
// vertex.
void Tsubtract::AppendIsland(gobRec& ring, const gobRec& island) {
    ring.flags |= ObjectSeveralParts;
    // Ends the part before the island; without this bit the outline would run straight on into the
    // hole.
    ring.last->flag |= NodePenUp;
    AppendSeparateVertex(ring, island.last->x, island.last->y);
    for (const gobNodeRec* v = island.last->previous; v != nullptr; v = v->previous) {
        AddObjectNode(&ring, v->x, v->y);
    }
}

bool Tsubtract::CutIslands(const std::vector<int32_t>& children, gobRec& ring) {
    // Only a lone child can take the short way. Several children may share edges or points and
    // have to be joined by the network first.
    if (children.size() == 1) {
        auto child = NewObjectRecord();
        if (!ReadLoop(children.front(), child.get())) {
            return false;
        }
        if (gobRecPtr face = LoneRingFace(*child)) {
            AppendIsland(ring, *face);
            return true;
        }
    }
    const std::string joined = WorkFile(ChildrenFileName);
    // Declared before the writer and the reader, so it is destroyed after them: the file is closed
    // by the time it is deleted, whichever return is taken.
    struct Remove {
        const std::string& path;
        ~Remove() { DeleteFileIfThere(path); }
    } remove{joined};
    {
        Tvector writer;
        if (!writer.CreateFile(joined)) {
            return Fail("subtracting islands", "the work file cannot be made: " + joined);
        }
        auto child = NewObjectRecord();
        for (auto c = children.rbegin(); c != children.rend(); ++c) {
            if (!ReadLoop(*c, child.get())) {
                return false;
            }
            if (!writer.WriteObject(child.get()) && !LastDrawingFileError().empty()) {
                return Fail("subtracting islands", LastDrawingFileError());
            }
        }
        // Closed by hand and not left to the destructor, so that a fault in closing is seen before
        // PolygoniseFile works on the file.
        writer.Close();
        if (!LastDrawingFileError().empty()) {
            return Fail("subtracting islands", LastDrawingFileError());
        }
    }
    if (!PolygoniseFile(joined)) {
        // A false answer can also mean that the user stopped the work, so the progress is asked
        // before a fault is recorded.
        if (!ProgressPoll()) {
            m_aborted = true;
            return false;
        }
        return Fail("subtracting islands", "the rings inside a ring could not be joined in " + joined);
    }
    Tvector reader;
    if (!reader.Open(joined)) {
        return Fail("subtracting islands", "the joined rings cannot be read: " + joined);
    }
    // A group that is one ring of several links comes out twice, traced inside and outside;
    // it is one hole.
    std::set<RingKey> cut;
    gobRec* island = reader.currentObject.get();
    while (reader.ReadObject(island)) {
        // The kind and the vertices are tested before the key is stored. The insertion fails for a
        // ring already cut, which keeps the second trace from adding the same hole again.
        if (island->kind != ObjectPolygon || island->last == nullptr ||
            !cut.insert(KeyOfRing(*island)).second) {
            continue;
        }
        AppendIsland(ring, *island);
    }
    // The loop ends alike at the end of the file, on a cancel and on a fault. In the last two
    // cases the ring may be only partly cut, and the false answer keeps the caller from writing
    // it.
    if (ReadingStoppedEarly()) {
        m_aborted = true;
        return false;
    }
    if (!LastDrawingFileError().empty()) {
        return Fail("subtracting islands", LastDrawingFileError());
    }
    return true;
}
