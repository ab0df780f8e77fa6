// SPDX-License-Identifier: GPL-3.0-or-later
// The tools built on a run of the line intersection engine: closing loose line ends, splitting
// against a cutter, crossing points as point objects, and an object's own crossings.
#include "geometry/npIntersect.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "vector/bReadDRA.h"
#include "vector/bgeom.h"
#include "vector/nHit.h"
#include "vector/nVector.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace {

constexpr uint8_t CutterStyle = 200;
constexpr int32_t JoinToOutline = 2;

bool LooseAt(const gobNodeRec* vertex) {
    return vertex != nullptr && (vertex->flag & NodeLooseEnd) != 0;
}

void ClearLooseEnds(gobRec& line) {
    if (line.first != nullptr) {
        line.first->flag &= static_cast<uint8_t>(~NodeLooseEnd);
        line.last->flag &= static_cast<uint8_t>(~NodeLooseEnd);
    }
}

// A work file of the run named like the target, so that the vector file front writes the
// target's type.
std::string WorkFileFor(TlineToolRun& run, const std::string& stem, const std::string& target) {
    const std::string extension = ExtensionOf(target);
    return run.File(extension.empty() ? stem : stem + "." + extension);
}

// Everything the record holds passes to `into`; `from` is left empty.
void MoveObjectInto(gobRec& into, gobRec& from) {
    ResetObjectRecord(&into);
    into.kind = from.kind;
    into.xmin = from.xmin;
    into.ymin = from.ymin;
    into.xmax = from.xmax;
    into.ymax = from.ymax;
    into.labelDx = from.labelDx;
    into.labelDy = from.labelDy;
    into.angle = from.angle;
    into.styleNumber = from.styleNumber;
    into.flags = from.flags;
    into.placement = from.placement;
    into.size = from.size;
    into.params = from.params;
    into.name = std::move(from.name);
    into.id = std::move(from.id);
    into.ownStyle = std::move(from.ownStyle);
    into.extra = std::move(from.extra);
    into.count = std::exchange(from.count, 0);
    into.first = std::move(from.first);
    into.last = std::exchange(from.last, nullptr);
}

// Copies objects of the drawing file to the writer, at most `limit` of them, each passed through
// `change` first; linked drawings are read through or kept as links. The writer's refusals of
// objects it cannot store are no fault. False when the file cannot be opened or a fault is seen.
template <typename Change>
bool CopyDrawingObjects(const std::string& path, Tvector& writer, bool throughLinks, int64_t limit,
                        TfaultWatch& faults, Change change) {
    draFileRecPtr reader;
    if (!OpenDrawingFile(reader, path)) {
        faults.Check();
        return false;
    }
    auto obj = NewObjectRecord();
    for (int64_t copied = 0; copied < limit; ++copied) {
        const bool read = throughLinks ? ReadDrawingObject(reader.get(), obj.get())
                                       : ReadDrawingRecord(reader.get(), obj.get(), true, 0, 0, 0, 0);
        if (!read || !faults.Check()) {
            break;
        }
        change(*obj);
        if (!writer.WriteObject(obj.get()) && !faults.Check()) {
            break;
        }
    }
    CloseDrawingFile(reader);
    return faults.Check();
}

constexpr int64_t EveryObject = INT64_MAX;

} // namespace

bool Tintersect::CloseLooseEnds(const std::string& source, const std::string& target, double radius) {
    ProgressStage("Closing loose ends");
    TlineToolRun run("loose");
    const std::string work = WorkFileFor(run, "joined", target);
    if (work.empty()) {
        return RunFailed(source, "closing loose ends", "the work folder cannot be made");
    }
    TfaultWatch faults;
    bool rescan = false;
    {
        Tvector output;
        if (!output.CreateFile(work)) {
            return RunFailed(target, "closing loose ends", "the work file cannot be created");
        }
        faults.Check();
        // The main pass reads the drawing file itself, so that no abort can cut the output short;
        // the search goes through the vector file front.
        draFileRecPtr main;
        Tvector search;
        if (!OpenDrawingFile(main, source) || !search.Open(source)) {
            return RunFailed(source, "closing loose ends", "the file cannot be read");
        }
        faults.Check();
        auto obj = NewObjectRecord();
        auto candidate = NewObjectRecord();
        bool aborted = false;
        for (int32_t ordinal = 0; ReadDrawingObject(main.get(), obj.get()); ++ordinal) {
            if (!faults.Check()) {
                break;
            }
            if (!aborted && !ProgressPercent(DraReaderPercent(main.get()))) {
                aborted = true;
            }
            if (obj->kind == ObjectLine && (LooseAt(obj->first.get()) || LooseAt(obj->last))) {
                const bool startLoose = LooseAt(obj->first.get()), endLoose = LooseAt(obj->last);
                ClearLooseEnds(*obj);
                if (!aborted && looseEndMode == JoinToOutline) {
                    const long double startX = obj->first->x, startY = obj->first->y;
                    const long double endX = obj->last->x, endY = obj->last->y;
                    long double startReach = radius, endReach = radius;
                    bool startFound = false, endFound = false;
                    long double startToX = 0, startToY = 0, endToX = 0, endToY = 0;
                    search.Rewind();
                    for (int32_t other = 0; search.ReadObject(candidate.get()); ++other) {
                        if (other == ordinal) {
                            continue;
                        }
                        const auto meets = [&](long double x, long double y, long double reach) {
                            return BoxesOverlap(candidate->xmin, candidate->ymin, candidate->xmax,
                                                candidate->ymax, x - reach, y - reach, x + reach, y + reach);
                        };
                        const bool nearStart = startLoose && meets(startX, startY, startReach);
                        const bool nearEnd = endLoose && meets(endX, endY, endReach);
                        if (nearStart &&
                            HitObjectOutline(candidate.get(), static_cast<double>(startX),
                                             static_cast<double>(startY), static_cast<double>(startReach))) {
                            startToX = HitPointX;
                            startToY = HitPointY;
                            startReach = Distance(startX, startY, startToX, startToY);
                            startFound = true;
                            rescan = rescan || HitNewPoint;
                        }
                        if (nearEnd &&
                            HitObjectOutline(candidate.get(), static_cast<double>(endX),
                                             static_cast<double>(endY), static_cast<double>(endReach))) {
                            endToX = HitPointX;
                            endToY = HitPointY;
                            endReach = Distance(endX, endY, endToX, endToY);
                            endFound = true;
                            rescan = rescan || HitNewPoint;
                        }
                    }
                    faults.Check();
                    // A point on the end itself is no new vertex: the end keeps its flags.
                    if (startFound) {
                        gobNodeRec* oldFirst = obj->first.get();
                        InsertObjectNode(obj.get(), nullptr, oldFirst->flag, startToX, startToY);
                        if (obj->first.get() != oldFirst) {
                            oldFirst->flag &= NodePenUp;
                        }
                    }
                    if (endFound) {
                        gobNodeRec* oldLast = obj->last;
                        if (AddObjectNodeFlagged(obj.get(), oldLast->flag, endToX, endToY)) {
                            oldLast->flag = 0;
                        }
                    }
                }
            }
            // The writer refuses what it cannot store without noting a fault.
            if (!output.WriteObject(obj.get()) && !faults.Check()) {
                break;
            }
        }
        faults.Check();
        CloseDrawingFile(main);
        // The output's last block is written on closing, where a failing write shows.
        output.Close();
        faults.Check();
    }
    if (!faults.Whole()) {
        return RunFailed(source, "closing loose ends", faults.Fault());
    }
    // After an abort the new run stops at once; the joined output is whole without it.
    if (rescan && !IntersectFileTouching(work) && ProgressPoll()) {
        return RunFailed(target, "closing loose ends", "the joined ends could not be intersected again");
    }
    return ReplaceFileByCopy(work, target) ||
           RunFailed(target, "closing loose ends", "the target cannot be written");
}

bool Tintersect::SplitAgainstFile(const std::string& source, const std::string& cutter,
                                  const std::string& target) {
    TlineToolRun run("split");
    const std::string marked = run.File("cutter.dra");
    const std::string cut = run.File("cuttemp.dra");
    const std::string work = WorkFileFor(run, "split", target);
    if (run.Folder().empty()) {
        return RunFailed(source, "splitting against a cutter", "the work folder cannot be made");
    }
    // The cutter's objects get the style number 200. The file is rewritten whole and replaced,
    // links to other drawings kept as links.
    {
        TfaultWatch faults;
        Tvector writer;
        if (!writer.CreateFile(marked)) {
            return RunFailed(cutter, "marking the cutter", "the work file cannot be created");
        }
        const bool copied = CopyDrawingObjects(cutter, writer, false, EveryObject, faults,
                                               [](gobRec& obj) { obj.styleNumber = CutterStyle; });
        writer.Close();
        if (!copied) {
            return RunFailed(cutter, "marking the cutter",
                             faults.Whole() ? "the file cannot be read" : faults.Fault());
        }
        if (!ReplaceFileByCopy(marked, cutter)) {
            return RunFailed(cutter, "marking the cutter", "the file cannot be replaced");
        }
    }
    if (!IntersectTwoFiles(source, cutter, cut)) {
        return false;
    }
    // The source's objects come first in the run's output, one for one.
    TfaultWatch faults;
    bool copied = false;
    {
        Tvector writer;
        if (!writer.CreateFile(work)) {
            return RunFailed(target, "splitting against a cutter", "the work file cannot be created");
        }
        copied = CopyDrawingObjects(cut, writer, true, m_firstFileObjects, faults, [](gobRec&) {});
    }
    if (!copied) {
        return RunFailed(target, "splitting against a cutter",
                         faults.Whole() ? "the output cannot be read" : faults.Fault());
    }
    return ReplaceFileByCopy(work, target) ||
           RunFailed(target, "splitting against a cutter", "the target cannot be written");
}

bool Tintersect::WriteCrossingPoints(const std::string& source, const std::string& target, bool withLines) {
    TlineToolRun run("points");
    const std::string copy = run.File("copy.dra");
    const std::string work = WorkFileFor(run, "points", target);
    if (run.Folder().empty()) {
        return RunFailed(source, "writing crossing points", "the work folder cannot be made");
    }
    if (!IntersectFile(source, copy)) {
        return false;
    }
    if (crossPoints.empty()) {
        return true;
    }
    TfaultWatch faults;
    bool whole = true;
    {
        Tvector writer;
        if (!writer.CreateFile(work)) {
            return RunFailed(target, "writing crossing points", "the work file cannot be created");
        }
        // The source is read whole before the target is replaced, so a target that is the source
        // needs no copy first.
        if (withLines) {
            whole = CopyDrawingObjects(source, writer, true, EveryObject, faults, [](gobRec&) {});
        }
        auto obj = NewObjectRecord();
        for (size_t i = 0; whole && i < crossPoints.size(); ++i) {
            ResetObjectRecord(obj.get());
            obj->kind = ObjectPoint;
            AddObjectNode(obj.get(), crossPoints[i].x, crossPoints[i].y);
            whole = writer.WriteObject(obj.get()) || faults.Check();
        }
    }
    if (!whole) {
        return RunFailed(target, "writing crossing points",
                         faults.Whole() ? "the source cannot be read" : faults.Fault());
    }
    return ReplaceFileByCopy(work, target) ||
           RunFailed(target, "writing crossing points", "the target cannot be written");
}

void Tintersect::SelfIntersectObject(gobRec* object) {
    if (object == nullptr || object->count <= 3 || m_running) {
        return;
    }
    TlineToolRun run("object");
    const std::string single = run.File("gobint.dra");
    const std::string result = run.File("gobint1.dra");
    if (run.Folder().empty()) {
        return;
    }
    {
        // Writing marks the object (its flag byte, the keep bit of its ends, its own style); the
        // marks are taken off again, so that only a result read back changes it.
        const uint8_t objectFlags = object->flags;
        const uint8_t firstFlag = object->first->flag, lastFlag = object->last->flag;
        const int32_t style = object->styleNumber;
        const std::unique_ptr<StyleRecordBytes> ownStyle =
            object->ownStyle ? std::make_unique<StyleRecordBytes>(*object->ownStyle) : nullptr;
        draFileRecPtr writer;
        bool written = CreateDrawingFile(writer, single) && WriteDrawingObject(writer.get(), object);
        written = CloseDrawingFile(writer) && written;
        object->flags = objectFlags;
        object->first->flag = firstFlag;
        object->last->flag = lastFlag;
        object->styleNumber = style;
        if (ownStyle) {
            *object->ownStyle = *ownStyle;
        }
        if (!written) {
            return;
        }
    }
    if (IntersectFile(single, result) && FileIsThere(result)) {
        draFileRecPtr reader;
        auto obj = NewObjectRecord();
        if (OpenDrawingFile(reader, result) && ReadDrawingObject(reader.get(), obj.get()) &&
            LastDrawingFileError().empty()) {
            MoveObjectInto(*object, *obj);
        }
        CloseDrawingFile(reader);
    }
}
