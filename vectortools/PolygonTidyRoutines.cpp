// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/PolygonTidyRoutines.h"

#include "base/bbase.h"
#include "base/nUtils.h"
#include "geometry/npCorner.h"
#include "geometry/npIntersect.h"
#include "geometry/npTidyPoly.h"
#include "platform/FileSystem.h"
#include "vector/btypes.h"
#include "vector/nVector.h"
#include "vectortools/TPolyCut.h"
#include "vectortools/TpolyGap.h"
#include "vectortools/TpolyTidy.h"
#include "vectortools/Tsnap.h"
#include "vectortools/nMergeFiles.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// Offers the cutting, tidying, snapping and crossing tools as calls from a source file to a target
// file. The tool objects are local, set up and run within one call, so they carry no state to the
// next. CutWithFile, TrimToPolygons and MakeCut share Cut and differ only in its two switches.
// Corner marking and smoothing edit a file in place, so they first copy the source to the target.
// RemoveDuplicateObjects filters points and annotation itself, leaves the line work to
// TidyCommonBoundaries and merges the two results.
void Cut(const std::string& source, const std::string& cutter, const std::string& target, bool cutterCells,
         bool insideOnly) {
    TPolyCut cut;
    cut.cutterCells = cutterCells;
    cut.insideOnly = insideOnly;
    cut.Cut(source, cutter, target);
}

// The target made a fresh copy of the source (nothing to do when they are one file). The copy
// replaces the old target in one step, so a failed copy leaves the old target whole.
void CopySourceToTarget(const std::string& source, const std::string& target) {
    if (source == target)
        return;
    PlainCopyFile(source, target);
}

} // namespace

void CutWithFile(const std::string& source, const std::string& cutter, const std::string& target) {
    Cut(source, cutter, target, true, false);
}

void TrimToPolygons(const std::string& source, const std::string& polygonFile, const std::string& target) {
    Cut(source, polygonFile, target, false, true);
}

void MakeCut(const std::string& source, const std::string& cutter, const std::string& target,
             bool allowNewPolygons) {
    // With new polygons allowed this is the same cut as CutWithFile; otherwise both switches are
    // off.
    Cut(source, cutter, target, allowNewPolygons, false);
}

void MakeCorners(const std::string& source, const std::string& target, double minAngleDegrees,
                 double minLength, bool preserve) {
    // The steps below rewrite the target in place, so the copy must come first; the source changes
    // only when it is the target itself.
    CopySourceToTarget(source, target);
    // Only exactly 0 selects the default, which the conversion below turns into about 1.309
    // radians.
    const double degrees = minAngleDegrees == 0 ? 75.0 : minAngleDegrees;
    TtidyPoly tidy;
    tidy.keepMarks = preserve;
    tidy.minSegmentLength = minLength;
    tidy.angleTolerance = degrees * std::numbers::pi / 180;
    tidy.TidyFile(target, TidyMarkCorners);
    // Reads and rewrites the target after the corner pass, so the junction marks join the corner
    // marks. In the other order, a pass with preserve off could drop them.
    MarkLineJunctions(target, target);
}

void TidyCommonBoundaries(const std::string& source, const std::string& target, bool islands,
                          bool saveUnusedLines, double snap) {
    TpolyTidy tidy;
    tidy.SetSource(source);
    tidy.islands = islands;
    // The switch for unused lines belongs to the tidier's own cell builder, the one for islands to
    // the tidier. Both are set before MakePolygonsFromSource starts the work.
    tidy.cells.SaveUnusedLines = saveUnusedLines;
    tidy.SetTolerance(snap);
    tidy.MakePolygonsFromSource(target);
}

bool RepairLineGaps(const std::string& source, const std::string& target, double snap, double searchAngle) {
    TpolyGap gaps;
    if (!gaps.LoadLines(source))
        return false;
    // Joining comes before merging: two facing ends that are joined leave a node where two lines
    // meet, and the next step can then merge them into one line.
    gaps.JoinDangles(snap, searchAngle);
    gaps.RemoveRedundantNodes();
    return gaps.WriteLinks(target);
}

void SmoothLines(const std::string& source, const std::string& target, double tolerance) {
    CopySourceToTarget(source, target);
    TtidyPoly tidy;
    tidy.SmoothRoughLines(target, tolerance);
}

void SnapToFile(const std::string& source, const std::string& fixedFile, const std::string& target,
                double snap) {
    SnapFileVertices(source, fixedFile, target, snap);
}

void SnapLineEndsToFile(const std::string& source, const std::string& fixedFile, const std::string& target,
                        double snap) {
    SnapFileLineEnds(source, fixedFile, target, snap);
}

void LineIntersectionsAsPoints(const std::string& source, const std::string& target, bool retainLines) {
    Tintersect intersect;
    intersect.WriteCrossingPoints(source, target, retainLines);
}

bool RemoveDuplicateObjects(const std::string& source, const std::string& target) {
    const std::string points = TempFolder() + "xxx1.dra", rebuilt = TempFolder() + "xxx2.dra";
    // Removes what an earlier run may have left, so that the merge cannot pick up old polygons if
    // the rebuild writes none.
    platform::RemoveFileAsWritten(rebuilt);
    {
        Tvector reader, writer;
        if (!reader.Open(source) || !writer.CreateFile(points))
            return false;
        std::vector<std::pair<double, double>> seen;
        gobRecPtr object = NewObjectRecord();
        while (reader.ReadObject(object.get())) {
            if (object->kind == ObjectPoint && object->first) {
                // Only the position counts: two points at one place with different names are
                // repeats, and the one that comes first in the file wins.
                const std::pair<double, double> at{object->first->x.ToDouble(), object->first->y.ToDouble()};
                bool repeated = false;
                // The comparison is exact, without a tolerance. The search runs through all the
                // kept positions, so the time grows with the square of the number of distinct
                // points.
                for (const auto& earlier : seen)
                    if (earlier == at) {
                        repeated = true;
                        break;
                    }
                if (repeated)
                    continue;
                seen.push_back(at);
                writer.WriteObject(object.get());
            } else if (object->kind == ObjectText || object->kind == ObjectArrow ||
                       object->kind == ObjectNote) {
                // Only lines and polygons are rebuilt below: the annotation must not be lost.
                writer.WriteObject(object.get());
            }
        }
        reader.Close();
        writer.Close();
    }
    // Reads the source again for its line work. Unused lines must be saved here, or lines that
    // bound no polygon would be lost from the result.
    TidyCommonBoundaries(source, rebuilt, true, true, 0);
    // The target is first written here, after the last read of the source, so both may be the same
    // file.
    MergeTwoVectorFiles(points, rebuilt, target);
    platform::RemoveFileAsWritten(points);
    platform::RemoveFileAsWritten(rebuilt);
    return true;
}
