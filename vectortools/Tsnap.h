// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Makes line work meet exactly. Each vertex of an object within the tolerance of a vertex of the
// reference line work moves onto it; a vertex that finds no vertex moves onto the nearest point
// of a reference segment, and that point is later inserted into the reference object as a shared
// vertex; reference vertices lying on the object's own segments are inserted into the object. In
// the ends-only mode just the two ends of a line are snapped.
//
// The reference line work is one object, or the lines and polygons of up to two old-variant
// drawing files near the object; only the segments whose box overlaps the snap box (what is
// snapped, grown by the tolerance) are indexed, each vertex once. Tolerances are ground units.
class Tsnap {
public:
    // With a reference object it is indexed as reference object 0; otherwise the reference file
    // (leaving out the record at `excludedPosition`, -1 none) and then the second file ("" none).
    Tsnap(const gobRec* reference, double xmin, double ymin, double xmax, double ymax,
          const std::string& referenceFile, const std::string& secondFile, int64_t excludedPosition);

    double tolerance = 0;
    int mode = 0; // 0 every vertex, 1 only the ends of lines

    // Snaps one object by the mode; true when anything moved or was inserted.
    bool Snap(gobRec* object);
    bool SnapPoint(double& x, double& y);
    bool SnapVertices(gobRec* object);
    // Inserts the collected snap points into the objects of the reference file they belong to:
    // each such record is marked deleted and its amended copy appended to the file. The shared
    // vertices of each with the snapped object are repaired (`Tedge::RepairVertices`).
    void UpdateReferenceFile(gobRec* snapped);
    // Inserts the snap points of reference object `number` into the reference object, then
    // repairs the vertices the two objects share: the ends of shared stretches become kept
    // vertices, shared vertices on straight stretches go from both. No repair without a snapped
    // object.
    void InsertSnapPoints(gobRec* snapped, gobRec* reference, int number);
    void ClearSnapRecords() { m_snaps.clear(); }
    bool HasSnapRecords() const { return !m_snaps.empty(); }
    // The reference file positions the last update marked deleted.
    const std::vector<int64_t>& RewrittenPositions() const { return m_rewritten; }
    // Their kind bytes before.
    const std::vector<uint8_t>& RewrittenKinds() const { return m_rewrittenKinds; }

private:
    struct SegmentRec {
        int first = 0, second = 0;
        int object = 0;
    };
    struct PointRec {
        double x = 0, y = 0;
        int object = 0;
        uint8_t flag = 0, savedFlag = 0;
        bool used = false;
    };
    struct SnapRec {
        double x = 0, y = 0;
        int object = 0;
    };

    void IndexObject(const gobRec& object, int number);
    void IndexFile(const std::string& file, int64_t excludedPosition, bool positionsKept);
    int AddPoint(const gobNodeRec& vertex, int number);

    double m_xmin, m_ymin, m_xmax, m_ymax;
    std::vector<SegmentRec> m_segments;
    std::vector<PointRec> m_points;
    std::vector<SnapRec> m_snaps;
    std::string m_referenceFile;
    // Per reference object: its record's position in the reference file (-1 for the others).
    std::vector<int64_t> m_objectPositions;
    std::vector<int64_t> m_rewritten;
    std::vector<uint8_t> m_rewrittenKinds;
};

// The entries of the callers.

// Every object of the source snapped to the reference file (which receives the inserted points)
// and written to the target; true when any object changed.
bool SnapFile(const std::string& source, const std::string& reference, const std::string& target, int mode,
              double tolerance);
bool SnapFileVertices(const std::string& source, const std::string& reference, const std::string& target,
                      double tolerance);
bool SnapFileLineEnds(const std::string& source, const std::string& reference, const std::string& target,
                      double tolerance);
// The object snapped to two drawing files; the reference file's rewritten records become pending
// undo patches of the live layer.
bool SnapObjectToFiles(gobRec* object, const std::string& referenceFile, const std::string& secondFile,
                       double tolerance);
// The point snapped to two drawing files (nothing is written).
bool SnapPointToFiles(double& x, double& y, int64_t excludedPosition, const std::string& referenceFile,
                      const std::string& secondFile, double tolerance);
// The object snapped to the reference object, which receives the inserted points.
bool SnapObjectToObject(gobRec* object, gobRec* reference, double tolerance);
// The object snapped to the live record at the position; when anything changed, that record is
// marked deleted, its amended copy appended, its position left as a pending undo patch and an
// undo run of the snap type opened at the length before the append.
bool SnapLiveObject(gobRec* object, const std::string& drawingFile, int64_t position, double tolerance);
