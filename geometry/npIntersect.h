// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"
#include "geometry/npTidyPoly.h"
#include "vector/bReadDRA.h"
#include "vector/btypes.h"

#include <cstdint>
#include <string>
#include <vector>

// The line intersection engine of the older generation: it puts a vertex at every crossing of
// the lines and polygon rings of one drawing file (or at every crossing between two files), so
// that the topology tools find a shared vertex there. Objects are not divided: every object is
// written again with its kind, attributes and style, lines and polygons with their coordinates
// rounded to 0.00001, the ends of their parts keep-marked (bit 16), their rings closed and a
// keep vertex (flag 16 + `insertFlag`) at each crossing; the junction marking then gives the keep
// bit to every vertex lying on a keep vertex of any line or polygon.
//
// One run loads the segments of the lines and polygons into 100 horizontal bands over a working
// box, tests the pairs of segments that share a band, records each crossing as a distance along
// both segments, rebuilds every object into a work file and replaces the target. Coordinates are
// ground units; the search works in extended precision; bearings are atan2(dx, dy), clockwise
// from +y.
//
// Files: sources are old-variant drawing files (read through the drawing-file services, linked
// drawings followed). The whole result is written in work files in the engine's own sub-folder
// of the temporary folder ("intersect", a deeper one for a run opened inside another) and the
// target is replaced at the end by a temporary file renamed over it, so a source may be the
// target. A run that fails (a missing or damaged source, a work file that cannot be written,
// a target that cannot be replaced) answers false, replaces nothing and leaves a line naming the
// file and the step in `LineToolLogLines`. The user's abort in the progress window skips the
// bands not yet searched; the output is still written and the run answers true.

// A crossing found on a segment: its distance from the segment's start and the point itself.
struct TcrossingRec {
    double distance = 0;
    double x = 0, y = 0;
};

// One segment of a run: its ends (the vertex coordinates rounded to 0.00001), their flag bytes,
// the file it came from (1 or 2), the crossings found on it by ascending distance from its
// start, and the number of its object among the objects loaded from both files.
struct Tlinerec {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint8_t startFlag = 0, endFlag = 0;
    uint8_t source = 1;
    int32_t objectIndex = 0;
    std::vector<TcrossingRec> crossings;
};

// One band: its y range and the segments whose y range reaches into it, in loading order.
struct Tbandrec {
    double bottom = 0, top = 0;
    std::vector<int32_t> members;
};

class Tintersect {
public:
    Tintersect() = default;
    ~Tintersect();
    Tintersect(const Tintersect&) = delete;
    Tintersect& operator=(const Tintersect&) = delete;

    // Prepares every object before it is cut into segments.
    TtidyPoly tidy;
    // The distinct crossing points of the last run, rounded to 0.00001, in the order found.
    std::vector<TxyRec> crossPoints;
    std::vector<Tlinerec> segments;
    std::vector<Tbandrec> bands;
    // The working box. A new engine has none (all 0): its first run takes the source's extents,
    // and every later run keeps the box (widened again by 1% on each side and lowered by half a
    // band); objects of a later source outside it are copied unchanged. Unrelated files need a
    // fresh engine.
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    // Bits added to 16 in the flag of every inserted crossing vertex.
    uint8_t insertFlag = 0;
    // False: segments sharing an end point are not tested. True: they are, and the shared point
    // counts as a crossing.
    bool touchAllowed = false;
    // 2: the line ends left loose by the line-end extension are joined to the nearest outline
    // within `lineExtension` after the run (`CloseLooseEnds`); 0: they are left as they are.
    int32_t looseEndMode = 0;
    // Above 0: every line is extended at both ends by this distance for the search; an end within
    // twice the distance of a crossing or junction is cut back to it (closing a gap or trimming
    // an overshoot of up to the distance), any other end returns to its place.
    double lineExtension = 0;

    // Frees the segments and bands of a run.
    void Clear();

    // One run (see above); second is "" for a run over one file. Bands firstBand to endBand - 1
    // of bandCount (at least 2) are searched; every caller passes 100, 0 and 100. An abort before
    // anything was read answers false and touches nothing.
    bool FindIntersections(const std::string& source, const std::string& second, const std::string& target,
                           int32_t bandCount, int32_t firstBand, int32_t endBand);
    bool IntersectFile(const std::string& source, const std::string& target);
    // Only crossings between the two files are sought; the first file's objects come first in
    // the target, one for one, then the second's.
    bool IntersectTwoFiles(const std::string& first, const std::string& second, const std::string& target);

    // True when segment A (ax1, ay1)-(ax2, ay2) and segment B cross, with (x, y) the crossing:
    // boxes that do not meet, ends shared (unless `touchAllowed`) and bearings within 0.001 rad
    // (taken as lines, so collinear overlaps too) give false; the crossing may lie up to
    // max(|min x|, |min y|) / 1e8 of A, at least 0.00001, beyond either segment. Non-finite input
    // or arithmetic shows "intersect failed" and gives false.
    bool SegmentCrossing(double& x, double& y, long double ax1, long double ay1, long double ax2,
                         long double ay2, long double bx1, long double by1, long double bx2, long double by2);

    // The tools built on a run (npIntersect_tools.cpp). Each uses the settings as the caller
    // left them and answers false, replacing nothing, when its run fails.

    // Copies the source (a drawing file written by a run) to the target, joining each line end
    // marked loose (bit 0) to the nearest point within the radius of another object's outline
    // (`looseEndMode` 2); bit 0 is cleared on every line end. After the user's abort the lines
    // not yet reached are written with only bit 0 cleared. When a joined end lies inside another
    // object's edge, the target is intersected again with `touchAllowed`, so that the edge gets
    // a vertex there.
    bool CloseLooseEnds(const std::string& source, const std::string& target, double radius);
    // The source's objects with vertices where they cross the cutter's lines, in the target. The
    // cutter file is rewritten with the style number 200 on every object (callers hand it a work
    // file); the source's objects are taken from the run's output by position, so a source object
    // that carries style 200 itself is kept.
    bool SplitAgainstFile(const std::string& source, const std::string& cutter, const std::string& target);
    // Writes one point object (kind 3) at each crossing of the source's lines to the target,
    // after a copy of the source's objects when withLines is true. A source without crossings
    // leaves the target as it was (not made when missing).
    bool WriteCrossingPoints(const std::string& source, const std::string& target, bool withLines);
    // Puts keep vertices at the crossings of an object of more than 3 vertices with itself
    // (segments that are not neighbours; a ring's closing segment is not tested against its
    // first). On any failure the object stays as it was.
    void SelfIntersectObject(gobRec* object);

private:
    // Per loaded object: its first segment and its point count.
    struct ObjectEntry {
        int32_t firstSegment = 0;
        int32_t pointCount = 0;
        // A line's ends before the extension, rounded as its segments are.
        TxyRec start, end;
    };

    bool BoxIsEmpty() const { return xmin == xmax; }
    bool TakesPart(const gobRec& obj) const;
    bool LoadFile(const std::string& path, uint8_t source, double bandHeight, std::string& fault);
    void SearchBand(const Tbandrec& band, bool twoFiles);
    bool PairIsTested(const Tlinerec& a, int32_t aIndex, const Tlinerec& b, int32_t bIndex,
                      bool twoFiles) const;
    void RecordCrossing(Tlinerec& segment, double x, double y);
    bool RebuildFile(const std::string& path, draFileRec* writer, size_t& readIndex, int32_t& written,
                     std::string& fault);
    void RebuildObject(gobRec& obj, const ObjectEntry& entry);
    void TrimLineEnds(gobRec& obj, const ObjectEntry& entry);
    bool RunFailed(const std::string& file, const std::string& step, const std::string& fault);

    // For each object read in loading order: its entry in `m_objects`, or -1 when it took no part.
    std::vector<int32_t> m_readOrder;
    std::vector<ObjectEntry> m_objects;
    // Objects the last run wrote from its first file.
    int32_t m_firstFileObjects = 0;
    bool m_looseEnds = false;
    bool m_running = false;
    // The crossing points found so far, as the bit patterns of their coordinates, in an
    // open-addressed table of a power of two of slots, at most half of them used. A free slot
    // holds a NaN's pattern, which no crossing (finite by then) has.
    struct PointKey {
        uint64_t x, y;
        bool operator==(const PointKey&) const = default;
    };
    static constexpr PointKey FreeSlot{~uint64_t{0}, ~uint64_t{0}};
    // True when the point was not there yet.
    bool AddCrossKey(const PointKey& key);
    std::vector<PointKey> m_crossKeys;
    size_t m_crossKeyCount = 0;
    // The band search's box of one segment (its position among the band's members) and the
    // pairs found, kept from band to band for their room.
    struct SweepBox {
        double left, right, bottom, top;
        uint32_t position;
    };
    std::vector<SweepBox> m_sweepBoxes;
    std::vector<uint64_t> m_sweepPairs;
};

// A one-file run over the file into itself with `touchAllowed`, on an engine of its own.
bool IntersectFileTouching(const std::string& file);
