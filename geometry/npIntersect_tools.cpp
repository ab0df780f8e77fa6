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
std::string WorkFileFor(const TlineToolRun& run, const std::string& stem, const std::string& target) {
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

// The drawing-file fault record over a pass: opening a file (a linked drawing too) starts a new
// one, so it is read after every call that may note a fault.
class FaultWatch {
public:
    bool Check() {
        if (m_fault.empty()) {
            m_fault = LastDrawingFileError();
        }
        return m_fault.empty();
    }
    const std::string& Fault() const { return m_fault; }

private:
    std::string m_fault;
};

} // namespace

bool Tintersect::CloseLooseEnds(const std::string& source, const std::string& target, double radius) {
    ProgressStage("Closing loose ends");
    const TlineToolRun run("loose");
    const std::string work = WorkFileFor(run, "joined", target);
    if (work.empty()) {
        return RunFailed(source, "closing loose ends", "the work folder cannot be made");
    }
    FaultWatch faults;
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
    }
    if (!faults.Fault().empty()) {
        DeleteFileIfThere(work);
        return RunFailed(source, "closing loose ends", faults.Fault());
    }
    // After an abort the new run stops at once; the joined output is whole without it.
    if (rescan && !IntersectFileTouching(work) && ProgressPoll()) {
        DeleteFileIfThere(work);
        return RunFailed(target, "closing loose ends", "the joined ends could not be intersected again");
    }
    const bool replaced = ReplaceFileByCopy(work, target);
    DeleteFileIfThere(work);
    return replaced || RunFailed(target, "closing loose ends", "the target cannot be written");
}

bool Tintersect::SplitAgainstFile(const std::string& source, const std::string& cutter,
                                  const std::string& target) {
    const TlineToolRun run("split");
    const std::string marked = run.File("cutter.dra");
    const std::string cut = run.File("cuttemp.dra");
    const std::string work = WorkFileFor(run, "split", target);
    if (run.Folder().empty()) {
        return RunFailed(source, "splitting against a cutter", "the work folder cannot be made");
    }
    struct WorkFiles {
        std::vector<std::string> paths;
        ~WorkFiles() {
            for (const std::string& path : paths) {
                DeleteFileIfThere(path);
            }
        }
    } workFiles{{marked, cut, work}};

    // The cutter's objects get the style number 200. The file is rewritten whole and replaced,
    // links to other drawings kept as links.
    {
        FaultWatch faults;
        draFileRecPtr reader;
        Tvector writer;
        if (!OpenDrawingFile(reader, cutter)) {
            return RunFailed(cutter, "marking the cutter", LastDrawingFileError());
        }
        if (!writer.CreateFile(marked)) {
            return RunFailed(cutter, "marking the cutter", "the work file cannot be created");
        }
        faults.Check();
        auto obj = NewObjectRecord();
        while (ReadDrawingRecord(reader.get(), obj.get(), true, 0, 0, 0, 0) && faults.Check()) {
            obj->styleNumber = CutterStyle;
            if (!writer.WriteObject(obj.get()) && !faults.Check()) {
                break;
            }
        }
        faults.Check();
        CloseDrawingFile(reader);
        writer.Close();
        if (!faults.Fault().empty()) {
            return RunFailed(cutter, "marking the cutter", faults.Fault());
        }
        if (!ReplaceFileByCopy(marked, cutter)) {
            return RunFailed(cutter, "marking the cutter", "the file cannot be replaced");
        }
    }

    if (!IntersectTwoFiles(source, cutter, cut)) {
        return false;
    }
    // The source's objects come first in the run's output, one for one.
    FaultWatch faults;
    {
        draFileRecPtr reader;
        Tvector writer;
        if (!OpenDrawingFile(reader, cut)) {
            return RunFailed(cut, "splitting against a cutter", LastDrawingFileError());
        }
        if (!writer.CreateFile(work)) {
            return RunFailed(target, "splitting against a cutter", "the work file cannot be created");
        }
        faults.Check();
        auto obj = NewObjectRecord();
        for (int32_t copied = 0;
             copied < m_firstFileObjects && ReadDrawingObject(reader.get(), obj.get()) && faults.Check();
             ++copied) {
            if (!writer.WriteObject(obj.get()) && !faults.Check()) {
                break;
            }
        }
        faults.Check();
        CloseDrawingFile(reader);
    }
    if (!faults.Fault().empty()) {
        return RunFailed(target, "splitting against a cutter", faults.Fault());
    }
    return ReplaceFileByCopy(work, target) ||
           RunFailed(target, "splitting against a cutter", "the target cannot be written");
}

bool Tintersect::WriteCrossingPoints(const std::string& source, const std::string& target, bool withLines) {
    const TlineToolRun run("points");
    const std::string copy = run.File("copy.dra");
    const std::string work = WorkFileFor(run, "points", target);
    if (run.Folder().empty()) {
        return RunFailed(source, "writing crossing points", "the work folder cannot be made");
    }
    const bool found = IntersectFile(source, copy);
    DeleteFileIfThere(copy);
    if (!found) {
        return false;
    }
    if (crossPoints.empty()) {
        return true;
    }
    FaultWatch faults;
    {
        Tvector writer;
        if (!writer.CreateFile(work)) {
            return RunFailed(target, "writing crossing points", "the work file cannot be created");
        }
        faults.Check();
        auto obj = NewObjectRecord();
        // The source is read whole before the target is replaced, so a target that is the source
        // needs no copy first.
        if (withLines) {
            draFileRecPtr reader;
            if (!OpenDrawingFile(reader, source)) {
                DeleteFileIfThere(work);
                return RunFailed(source, "writing crossing points", LastDrawingFileError());
            }
            faults.Check();
            while (ReadDrawingObject(reader.get(), obj.get()) && faults.Check()) {
                if (!writer.WriteObject(obj.get()) && !faults.Check()) {
                    break;
                }
            }
            faults.Check();
            CloseDrawingFile(reader);
        }
        for (const TxyRec& point : crossPoints) {
            if (!faults.Fault().empty()) {
                break;
            }
            ResetObjectRecord(obj.get());
            obj->kind = ObjectPoint;
            AddObjectNode(obj.get(), point.x, point.y);
            if (!writer.WriteObject(obj.get())) {
                faults.Check();
            }
        }
    }
    const bool replaced = faults.Fault().empty() && ReplaceFileByCopy(work, target);
    DeleteFileIfThere(work);
    if (!faults.Fault().empty()) {
        return RunFailed(target, "writing crossing points", faults.Fault());
    }
    return replaced || RunFailed(target, "writing crossing points", "the target cannot be written");
}

void Tintersect::SelfIntersectObject(gobRec* object) {
    if (object == nullptr || object->count <= 3 || m_running) {
        return;
    }
    const TlineToolRun run("object");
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
        const bool written = CreateDrawingFile(writer, single) && WriteDrawingObject(writer.get(), object);
        CloseDrawingFile(writer);
        object->flags = objectFlags;
        object->first->flag = firstFlag;
        object->last->flag = lastFlag;
        object->styleNumber = style;
        if (ownStyle) {
            *object->ownStyle = *ownStyle;
        }
        if (!written) {
            DeleteFileIfThere(single);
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
    DeleteFileIfThere(single);
    DeleteFileIfThere(result);
}
