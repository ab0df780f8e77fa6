// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <cstdint>
#include <string>
#include <vector>

class Tvector;
class TbufCells;
struct cellLinkRec;

// Buffer zones round the objects of a drawing file, file to file: one or more zones at given
// distances outside or inside polygons, left, right or on both sides of lines, and round point
// objects. Each zone's outline is built from offset points, split at its crossings by the line
// intersector, cut into links by the polygon-cell builder, and the links that lie nearer to the
// source than the zone's distance are dropped; the zone's outline is then written as lines. On
// request all outlines together are turned into polygons.
//
// Distances are ground units of the source file; bearings are atan2(dx, dy), clockwise from +y,
// in radians; offsets lie on the right of the direction of travel.
//
// Use: `AddZone` for each zone, `SetSource`, (`actionMode` on), `BuildZones`, then `WriteLines`
// or `WritePolygons`. Work files live in the temporary folder: "tempbuf<n>.dra" per zone (deleted
// when the builder is freed), "tempbuf.dra", "tempPolys.dra", "temptarget.dra" and "tempP.dra"
// (deleted by the steps that make them). A missing source gives empty zone files. A step of an
// engine that fails (the intersector, the cell builder's node merge or a write) ends the run with
// false and a line in the vector log naming the step; the user's abort ends the loops early with
// what they have written.

// A zone: its distance and side code (0 outside a polygon or left of a line, 1 inside a polygon
// or right of a line, 2 both sides). Codes 1 and 2 form one side group, 0 the other.
struct TbufZone {
    double distance = 0;
    int32_t side = 0;
};

// End modes of lines.
enum : int32_t {
    BufferRoundEnds = 0,
    BufferFlatEnds = 2,
};

class TpolyBuf {
public:
    TpolyBuf();
    ~TpolyBuf();
    TpolyBuf(const TpolyBuf&) = delete;
    TpolyBuf& operator=(const TpolyBuf&) = delete;

    void AddZone(int32_t side, double distance);
    // Keeps the path and reads objects until both a line and a polygon were met (a mixed source)
    // or the file ends.
    void SetSource(const std::string& path);
    // Builds every zone file in list order; false when a step failed (logged).
    bool BuildZones();
    // The source objects (when kept or collected) and then the zones' outlines, into the target.
    bool WriteLines(const std::string& target);
    // The outlines and the source objects made into polygons in the cell builder's mode; inside
    // only keeps the polygons whose label point lies in a source polygon.
    bool WritePolygons(const std::string& target, int32_t mode, bool insideOnly);

    // The path of zone file `index` (1-based).
    static std::string ZoneFile(int32_t index);

    double angularStep;
    int32_t endMode = BufferRoundEnds;
    bool keepOriginals = true;
    bool dropResidual = true;
    // Set by the action's caller: round ends always, sides 0 and 2 of lines both sides, side 1 of
    // lines and inner circles of points nothing.
    bool actionMode = false;
    std::vector<TbufZone> zones;
    std::string sourcePath;
    bool mixedSource = false;

private:
    struct OutlineVertex {
        long double x = 0, y = 0;
    };

    bool BuildZone(int32_t side, int32_t index, double distance);
    void BuildOutlines(gobRec& object, int32_t side);
    bool SplitAndValidate(const std::string& zoneFile, double distance);
    bool ResolveCells(const std::string& zoneFile, double distance);
    void ValidateLinks(TbufCells& cells, double distance);
    bool LinkEndsAtInnerPoint(const TbufCells& cells, const cellLinkRec& link, const Tvector& source) const;
    static void DropDuplicateLinks(TbufCells& cells);
    static bool WriteEmpty(const std::string& zoneFile);
    static bool CopyBufferCells(const std::string& cellsFile, const std::string& zoneFile, double distance);
    static bool AppendFile(Tvector& output, const std::string& path);
    bool KeepInsideSource(const std::string& polygonFile, const std::string& target);

    void OutlinePart(const gobRec& object, const gobNodeRec* firstVertex, const gobNodeRec* stopVertex,
                     bool polygon);
    void OutlineReverse(const gobRec& object);
    void OutlineRings(gobRec& polygon);
    void PointCircle(const gobRec& point);
    void OutlineSide(std::vector<OutlineVertex>& line, bool polygon);
    void StartCap(const OutlineVertex& v, const OutlineVertex& n);
    void EndCap(const OutlineVertex& p, const OutlineVertex& v, bool polygon);
    void RoundJoin(const OutlineVertex& p, const OutlineVertex& v, const OutlineVertex& n, long double turn);
    void InnerJoin(const OutlineVertex& p, const OutlineVertex& v, const OutlineVertex& n, long double turn);
    OutlineVertex OffsetPoint(const OutlineVertex& base, const OutlineVertex& towards, bool fromBase);
    void AddAt(const OutlineVertex& centre, long double bearing, long double distance, uint8_t flag);
    void AddVertex(long double x, long double y, uint8_t flag);
    void FlushOutlinePart();

    bool m_collectingOriginals = false;
    bool m_innerSide = false;
    bool m_sourceHasLines = false;
    bool m_outliningLine = false;
    double m_innerDistance = 0;
    double m_distance = 0;
    long double m_lastNormal = 0;
    // The inner start and end points of flat line ends, whose links close the outline.
    std::vector<OutlineVertex> m_innerPoints;
    gobRecPtr m_work;
    Tvector* m_output = nullptr;
    int32_t m_builtZones = 0;
};
