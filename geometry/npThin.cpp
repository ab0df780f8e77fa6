// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npThin.h"

#include "base/bbase.h"
#include "base/nTypes.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "platform/FileSystem.h"
#include "platform/KeyState.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"
#include "vector/bgeom.h"
#include "vector/nVector.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr char WorkFolderName[] = "lines";
constexpr int32_t DrawingFileType = 1;

bool EndsPart(const gobNodeRec& vertex) {
    return (vertex.flag & NodePenUp) != 0;
}

bool IsLineOrPolygon(const gobRec& obj) {
    return obj.kind == ObjectLine || obj.kind == ObjectPolygon;
}

// The length of one part in extended precision: the sampling steps must add up to the very
// length walked, or the last sample would fall just short of the end and double it.
long double PartLength(const gobRec& part) {
    long double length = 0;
    for (const gobNodeRec* vertex = part.first.get(); vertex != nullptr && vertex->next != nullptr;
         vertex = vertex->next.get()) {
        length += Distance(vertex->x, vertex->y, vertex->next->x, vertex->next->y);
    }
    return length;
}

// Appends the part, resampled at equal steps of about the interval, to the object.
void ResamplePart(gobRec& obj, const gobRec& part, double interval, bool keepMarked) {
    const long double length = PartLength(part);
    long double pieces = std::nearbyint(length / interval);
    if (pieces < 1) {
        pieces = 1;
    }
    const long double step = length / pieces;
    if (obj.first != nullptr) {
        obj.last->flag |= NodePenUp;
        obj.flags |= ObjectSeveralParts;
    }
    const gobNodeRec* first = part.first.get();
    if (part.count == 1) {
        AddObjectNodeFlagged(&obj, first->flag | NodeKeep, first->x, first->y);
        return;
    }
    AddObjectNodeFlagged(&obj, NodeKeep, first->x, first->y);
    long double carried = 0; // travelled since the last sample
    for (const gobNodeRec* p = first; p->next != nullptr; p = p->next.get()) {
        const gobNodeRec* q = p->next.get();
        const long double px = p->x, py = p->y, qx = q->x, qy = q->y;
        const long double segment = Distance(px, py, qx, qy);
        if (step - carried < segment) {
            long double at = step - carried;
            for (; at <= segment; at += step) {
                const long double share = at / segment;
                AddObjectNodeFlagged(&obj, 0, px + (qx - px) * share, py + (qy - py) * share);
            }
            carried = step - (at - segment);
        } else {
            carried += segment;
        }
        if (keepMarked && q->next != nullptr && (q->flag & NodeKeep) != 0) {
            AddObjectNodeFlagged(&obj, q->flag, q->x, q->y);
        }
    }
    AddObjectNodeFlagged(&obj, NodeKeep, part.last->x, part.last->y);
}

// True when both paths name one existing file (also through links or another spelling).
bool SameFile(const std::string& a, const std::string& b) {
    const platform::FileStatus first = platform::StatPath(a);
    const platform::FileStatus second = platform::StatPath(b);
    return first.exists && second.exists && first.device == second.device && first.inode == second.inode;
}

void ApplyMode(gobRec* obj, int mode, double distance, double secondValue) {
    switch (mode) {
    case LineResample:
        ResampleObject(obj, distance);
        break;
    case LineDensify:
        DensifyObject(obj, distance);
        break;
    case LineResampleEx:
        ResampleObjectEx(obj, distance, secondValue);
        break;
    case LineThin:
        ThinByDistance(obj, distance);
        break;
    default:
        break;
    }
}

} // namespace

void ThinByDistance(gobRec* object, double distance) {
    if (object == nullptr) {
        return;
    }
    gobNodeRec* kept = object->first.get();
    while (kept != nullptr && kept->next != nullptr) {
        gobNodeRec* candidate = kept->next.get();
        // The first vertex after a jump starts afresh: nothing is measured across the jump.
        if (EndsPart(*kept)) {
            kept = candidate;
            continue;
        }
        const bool endsItsPart = candidate->next == nullptr || EndsPart(*candidate);
        const auto apart = static_cast<double>(Distance(kept->x, kept->y, candidate->x, candidate->y));
        if (!endsItsPart && apart < distance) {
            DeleteObjectNode(object, candidate);
            continue;
        }
        kept = candidate;
    }
}

void DensifyObject(gobRec* object, double gap) {
    if (object == nullptr || !(gap > 0)) {
        return;
    }
    for (gobNodeRec* p = object->first.get(); p != nullptr && p->next != nullptr;) {
        gobNodeRec* q = p->next.get();
        if (!EndsPart(*p)) {
            const long double px = p->x, py = p->y, qx = q->x, qy = q->y;
            const long double length = Distance(px, py, qx, qy);
            if (length > gap) {
                const auto pieces = static_cast<int64_t>(std::trunc(length / gap)) + 1;
                gobNodeRec* after = p;
                for (int64_t piece = 1; piece < pieces && after != nullptr; ++piece) {
                    const long double share = static_cast<long double>(piece) / pieces;
                    after =
                        InsertObjectNode(object, after, 0, px + (qx - px) * share, py + (qy - py) * share);
                }
            }
        }
        p = q;
    }
}

void ResampleObject(gobRec* object, double interval) {
    ResampleObjectEx(object, interval, 10.0);
}

void ResampleObjectEx(gobRec* object, double interval, double secondValue) {
    if (object == nullptr || !IsLineOrPolygon(*object) || !(interval > 0)) {
        return;
    }
    // The vertex chain moves to a work record; the object keeps its attributes and gets the new
    // vertices part by part.
    auto work = NewObjectRecord();
    work->kind = object->kind;
    work->first = std::move(object->first);
    work->last = object->last;
    work->count = object->count;
    object->last = nullptr;
    object->count = 0;
    object->xmin = EmptyObjectExtent;
    object->ymin = EmptyObjectExtent;
    object->xmax = -EmptyObjectExtent;
    object->ymax = -EmptyObjectExtent;
    object->flags &= static_cast<uint8_t>(~ObjectSeveralParts);

    const bool keepMarked = secondValue < 0;
    auto part = NewObjectRecord();
    part->kind = object->kind;
    for (const gobNodeRec* vertex = work->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        AddObjectNodeFlagged(part.get(), vertex->flag, vertex->x, vertex->y);
        if (EndsPart(*vertex) || vertex->next == nullptr) {
            ResamplePart(*object, *part, interval, keepMarked);
            ClearObjectNodes(part.get());
        }
    }
    work.reset();
    if (object->kind == ObjectPolygon) {
        ClosePolygon(object);
    }
}

bool ProcessLineFile(const std::string& source, const std::string& target, int mode, double distance,
                     double secondValue) {
    const TpassCount passes("line processing");
    const bool sameFile = SameFile(source, target);
    if (distance == 0) {
        if (sameFile) {
            return true; // the copy is already there
        }
        return CopyFileChecked(source, target);
    }
    const std::string folder = ToolWorkFolder(WorkFolderName);
    if (folder.empty()) {
        return false;
    }
    // The work file takes the target's extension, which picks the format written.
    const std::string work = folder + "lines." + ExtensionOf(target);
    Tvector reader;
    if (!reader.Open(source)) {
        return false;
    }
    Tvector writer;
    if (!writer.CreateFile(work)) {
        return false;
    }
    // Opening and creating a drawing file start a fresh fault record; a fault noted from here on
    // comes from this run's reading or writing.
    const bool drawingFault = FileTypeOf(source) == DrawingFileType || FileTypeOf(work) == DrawingFileType;
    auto obj = NewObjectRecord();
    bool aborted = false;
    bool writeFailed = false;
    while (reader.ReadObject(obj.get())) {
        if (!ProgressPercent(reader.PercentDone())) {
            aborted = true;
            break;
        }
        if (IsLineOrPolygon(*obj)) {
            ApplyMode(obj.get(), mode, distance, secondValue);
        }
        // The front drops objects too small for their kind without a word; a writer's refusal is
        // logged.
        const size_t logged = VectorLogLines().size();
        if (!writer.WriteObject(obj.get()) && VectorLogLines().size() > logged) {
            writeFailed = true;
            break;
        }
    }
    // Escape held down ends the front's reading as if the file had ended.
    aborted = aborted || platform::IsKeyDown(platform::KeyEscape);
    obj.reset();
    reader.Close();
    writer.Close();
    const bool sound = !writeFailed && !(drawingFault && !LastDrawingFileError().empty());
    const bool whole = sound && !aborted;
    const bool keepDone = sound && aborted && !sameFile;
    const bool copied = (whole || keepDone) && CopyFileChecked(work, target);
    DeleteFileIfThere(work);
    return whole && copied;
}
