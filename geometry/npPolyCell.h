// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/LineToolFiles.h"
#include "geometry/PointGrid.h"
#include "geometry/VertexListBuilder.h"
#include "live/LivePointList.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// The polygon builder behind the line-to-polygon commands. It reads the lines and polygons of a
// drawing file, cuts them into links between nodes (at the first and last vertex of every part
// and at every vertex carrying the keep bit, which the line intersection engine leaves on each
// crossing), snaps link ends lying within `Tolerance` onto one node, keeps each node's arms
// (link ends) in increasing bearing and merges a link that repeats an existing one. The network
// can then be edited (pruning, joining links through nodes of degree two, merging near nodes),
// its faces walked into cells with parents, islands and four colours, shared boundaries
// dissolved, and the cells written in one of ten modes.
//
// Coordinates are ground units, x east and y north. A bearing is atan2(dx, dy), clockwise from
// +y, in [0, 2π). Left and right of a link are seen looking from its start node to its end node.
//
// The fields and records are a public data model: tools derive from the builder and read and
// change its nodes, links and cells in place. Nodes, links, cells and steps sit in vectors the
// builder owns, and so do the arms: those of a node form a singly linked list through the arms'
// `next` pointers, and links point at their two arms (a null arm pointer means the arm was freed
// by joining or merging; a freed arm stays where it is, out of every list, until `Clear`). Only
// topology is held in memory: the vertices of every link lie in the link file "celllink.dra"
// and are read back by position, the cells' rings in "cellpolys.dra".
//
// Work files: "<FilePrefix>orig.dra" (a copy of the loaded drawing), "<FilePrefix>link.dra",
// "<FilePrefix>polys.dra" and "<FilePrefix>qwerty.dra", in a sub-folder of the temporary folder
// that no other builder alive at the same time uses (a builder made inside a command that holds
// another has its own), deleted when the builder is freed.
//
// Faults of the drawing files come back as false where an operation answers; the log of the
// vector file fronts names the file. The user's abort in the progress window ends loading and
// skips the remaining items of forming, parenting, colouring and writing quietly.

// Kinds of a node.
enum : uint8_t {
    NodeMergedAway = 0,
    NodeOrdinary = 1,
    NodeFixedKind = 2,
};

// Value of a link none of whose lines had a numeric name; also "no value" for island links.
constexpr float NoLinkValue = 9.9e32f;

// Bearing of (x2, y2) seen from (x1, y1): clockwise from +y, in [0, 2π).
double LinkBearing(long double x1, long double y1, long double x2, long double y2);

// One link end at a node.
struct cellArmRec {
    float bearing = 0; // of the link as it leaves the node
    uint8_t end = 0;   // 0: the link starts at this node; 1: it ends here
    int32_t link = 0;
    cellArmRec* next = nullptr;
};

struct cellNodeRec {
    double x = 0, y = 0; // the first link end that made the node
    uint8_t kind = NodeOrdinary;
    cellArmRec* arms = nullptr; // the first in increasing bearing
};

struct cellLinkRec {
    int32_t startNode = 0, endNode = 0;
    cellArmRec* startArm = nullptr;
    cellArmRec* endArm = nullptr;
    int32_t leftCell = -1;  // traced by the walk from start to end
    int32_t rightCell = -1; // traced by the walk from end to start
    uint8_t walkedBackward = 0;
    uint8_t walkedForward = 0;
    uint8_t active = 1;
    uint8_t cutter = 0;        // the line it came from was named "cutter"
    uint8_t used = 0;          // written in a polygon or island, pruned, or joined into another link
    uint8_t duplicate = 0;     // a second piece of line work lay on it
    float value = NoLinkValue; // least numeric name among the lines that made it
    float length = 0;          // of the first piece that made it
    double middleX = 0, middleY = 0;
    int64_t position = 0; // of its geometry record in the link file
};

// A cell: a face of the network (clockwise ring) or the outline of a connected group of links
// (counter-clockwise ring).
struct cellRec {
    int32_t firstStep = 0, lastStep = -1; // its boundary in `Steps`, in walk order
    uint8_t clockwise = 0;
    uint8_t cutter = 0; // a link of the boundary is a cutter link
    double area = 0;    // absolute
    double labelX = 0, labelY = 0;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    int64_t position = 0; // of its polygon record in the polygon file
    // Index of its label source, -1 none; after `ColourCells` its style number.
    int32_t source = -1;
    uint8_t innerNode = 0; // a node lies inside the ring without being on it
    int32_t parent = -1;
};

struct cellStepRec {
    int32_t link = 0;
    uint8_t direction = 1; // 1: from the link's start to its end; 0: back
};

// A label source: the attributes a cell takes from a polygon or point.
struct IDrec {
    std::string id;
    std::string name;
    int32_t style = 0;
    int64_t position = 0; // of the source object in the file it was read from
    double boxArea = 0;   // of the source object's extents
};

class Tpolycell {
public:
    Tpolycell();
    virtual ~Tpolycell();
    Tpolycell(const Tpolycell&) = delete;
    Tpolycell& operator=(const Tpolycell&) = delete;

    // ---- fields (settings marked S are set by callers between the calls)
    std::unique_ptr<Tvector> PolyFile;     // the polygon file, made when cells are first formed
    std::unique_ptr<Tvector> SourceReader; // reads the copy of the loaded drawing
    gobRecPtr WorkObject;
    bool Parented = false;
    bool FindParents = false; // forming cells also finds their inner nodes
    bool PolygonsFormed = false;
    std::string SourceCopyPath;
    std::string FilePrefix = "cell";
    std::unique_ptr<Tvector> LinkFile; // made by the first `LoadLines`
    std::vector<cellRec> Cells;
    std::vector<cellNodeRec> Nodes;
    std::vector<cellLinkRec> Links;
    std::vector<cellStepRec> Steps;
    bool PointSources = false;   // a point object is among the label sources
    bool FourColour = false;     // S
    int32_t FirstStyle = 0;      // S
    int32_t PolygonCount = 0;    // written by the last `WritePolygons`
    int32_t ForegroundStyle = 0; // S: cells at odd nesting depth (top level is depth 1)
    int32_t BackgroundStyle = 0; // S: cells at even depth
    // S: node snapping tolerance; 0 means 1/100000 of the loaded file's larger extent, -1 none.
    double Tolerance = 0;
    double AutoTolerance = 0;
    bool SaveUnusedLines = false;  // S: the writers add the links no written polygon used
    bool CollectSources = false;   // S: loading records every polygon as a label source
    bool KeepUnlabelled = false;   // S: cells without a label source are written too
    bool SourceHoldsCell = false;  // S: a source is one whose polygon holds the cell's label point
    bool AllowSelfContact = false; // S: boundaries may run along both sides of a link
    bool PairIds = false;          // S: links carry "left|right" polygon ids
    TliveList LabelPoints;
    std::vector<IDrec> LabelSources; // parallel to `LabelPoints`

    // ---- network and links (npPolyCell.cpp)

    // Empties the label sources, frees every arm, empties nodes, links, steps and cells.
    void Clear();
    void ClearLabelSources();
    // Builds the network from the lines and polygons of a drawing file (starting with `Clear`).
    // False when the file cannot be copied or read as a drawing, or the link file cannot be
    // made; an abort ends loading quietly with what was read (true).
    bool LoadLines(const std::string& path);
    // Records a polygon or point as a label source; other kinds are ignored.
    void AddLabelSource(gobRec* object, int64_t position);
    // Every object of the file, in file order; false when it cannot be opened.
    bool LoadLabelSources(const std::string& path);
    // The first node in index order (merged-away ones included) within `Tolerance` on both axes
    // (strict), the vertex moved onto it; else a new node there (kind 2 when fixed).
    int32_t FindOrAddNode(Real48& x, Real48& y, bool fixed);
    // Adds the piece as a link, or merges it into the link it repeats; empties the piece.
    void AddLink(gobRec* piece, bool cutter, float value);
    cellArmRec* AddArm(int32_t node, int32_t link, uint8_t end, float bearing);
    // Re-sorts by insertion: each arm goes before the arms of equal bearing already placed.
    void SortArms(int32_t node);
    // The first arm in the node's order whose link is active and whose bearing lies within 1e-4.
    cellArmRec* FindArm(int32_t node, double bearing);
    // The active link from p to q whose arms are those `FindArm` gives for the two bearings;
    // its duplicate flag is set. -1 when there is none.
    int32_t FindDuplicateLink(int32_t p, int32_t q, double bearingAtP, double bearingAtQ);
    int32_t NodeDegree(int32_t node) const;
    void RestoreLinks();
    bool LinkToObject(int32_t link, gobRec* object);
    // Appends the link's vertices (node positions at the ends, flag 16) to the object.
    void AppendLinkToObject(gobRec* object, int32_t link, bool forward);
    // Every active link as a line; false (and no file) when there are no links or the file
    // cannot be made.
    bool WriteLinks(const std::string& path);
    // The live links written out and loaded again.
    bool ReloadLinks();
    // The path of a work file: the builder's work folder, `FilePrefix` and the suffix.
    std::string WorkFile(const std::string& suffix) const;
    // The builder keeps a copy of the vertices of the link records it wrote, so that walking
    // the cells need not read them back. Code that rewrites a link record in place itself
    // calls this afterwards (appending new records and pointing a link at them needs nothing).
    void ForgetLinkGeometry();

    // ---- link editing (npPolyCell_edit.cpp)

    // Kills overlapping links (equal bearings at a node) and dangles: one pass over the nodes
    // when once is set, else passes until no node of degree 1 is left.
    void PruneLinks(bool once);
    void PruneDangles();
    // Each dangling chain once as a line; false, and no file, when there is none.
    bool WriteDangles(const std::string& path);
    // Joins the two active links of a node of degree two into the first; true when it did.
    bool MergeAtNode(int32_t node);
    void RemoveRedundantNodes();
    void MergeNearNodes();
    // Moves the links of an ordinary node j onto node i (a link between them shorter than three
    // tolerances is dropped); a fixed or merged-away j is left alone.
    void MergeNodes(int32_t i, int32_t j);
    // The link's end vertices set to its nodes, the record rewritten in place, the arm bearings
    // renewed.
    void RewriteLinkEnds(int32_t link);

    // ---- cells, parents and colours (npPolyCell_cells.cpp)

    void CreatePolygons();
    // Walks the face on the left of the link in the direction; false when no cell is to be made.
    bool WalkCell(int32_t link, uint8_t direction);
    // Stores the last walk as a cell; false when its ring has fewer than four vertices.
    bool StoreCell();
    // The next link and direction of a walk arriving at the node by the arm (of the node's list;
    // else by an arm of its bearing); -1 when the node has no such arm.
    int32_t NextArm(int32_t node, const cellArmRec* arrivalArm, uint8_t& direction);
    void ParentPolygons();
    void AssignCells(bool useParents);
    bool DepthIsOdd(int32_t cell) const;
    // Appends the island outlines directly inside the cell as further rings; the least value
    // of their links (`NoLinkValue` when none).
    float AddIslands(int32_t cell, gobRec* object);
    void ColourCells();
    // Makes inactive the links between cells that agree by the rule (0 style, 1 id, 2 and 5
    // always, 3 name, 4 same source): duplicate links (a boundary two outlines share), and links
    // only one outline made that have faces of label sources on both sides (an outline running
    // inside an overlapping polygon); true when any was removed.
    bool DissolveBoundaries(int32_t rule);

    // ---- output (npPolyCell_write.cpp)

    // Writes the cells in the mode (0-9) to a new file; false when there are no cells (no
    // file then), the file cannot be made, or a write fails (outside mode 1).
    bool WritePolygons(const std::string& path, int32_t mode);

protected:
    // Writes the record to the link file where it stands (after a `Seek` or `SyncPosition`) and
    // keeps its vertices; false when the file refused it.
    bool WriteLinkRecord(gobRec* record);
    // Reads the record at the position of a work file into the object; false at a fault.
    static bool ReadRecordAt(Tvector& file, int64_t position, gobRec* object);
    // Frees the node's arms; links that pointed at them are left with a null arm.
    void FreeNodeArms(int32_t node);
    // The arm the walk arrives at when it runs along the link in the direction.
    cellArmRec* ArrivalArm(const cellLinkRec& link, uint8_t direction) const;
    void KillLink(int32_t link);

private:
    struct LinkVertex {
        Real48 x, y;
        uint8_t flag = 0;
    };
    // The vertices of one link record kept in memory: a stretch of `m_keptVertices`, and the id
    // the record reads back with.
    struct KeptRecord {
        int64_t position = 0;
        uint32_t first = 0, count = 0;
        std::string id;
        // No vertex between the ends ends a part and each differs from the one before it, so
        // that they are appended as a whole (`TvertexListBuilder::AddDistinct`); their extents.
        bool plainInterior = false;
        std::array<Real48, 4> interiorExtents{};
    };
    void KeepGeometry(const gobRec& record, int64_t position);
    void CompactKeptVertices();
    void DescribeInterior(KeptRecord& kept) const;
    // The kept record of the link, nil when its record is not kept.
    const KeptRecord* KeptRecordOf(int32_t link);
    void AppendLinkVertices(TvertexListBuilder& vertices, gobRec* object, int32_t link, bool forward);

    void SplitObject(gobRec* object, int64_t position);
    void SyncNodeIndex();
    bool StepWalk(int32_t cell, int32_t& link, uint8_t& direction);
    bool UndoSelfContact(int32_t cell);
    int32_t ChooseLabelSource(const cellRec& cell, const gobRec& ring);
    bool RingHoldsOtherNode(const gobRec& ring, const cellRec& cell) const;
    float AddIslandsFrom(int32_t cell, gobRec* object, const std::vector<int32_t>& islands);
    // The new ids and the name rule of one `WritePolygons` run.
    struct NewNames;
    bool EmitPolygon(Tvector& output, int32_t cell, gobRec* polygon, NewNames& names);
    bool EmitPolygonWithSources(Tvector& output, gobRec* polygon);
    bool FindSourcePolygon(Tvector& reader, gobRec* polygon);
    void DetachCell(int32_t cell);
    void MarkStepsUsed(const cellRec& cell);

    TlineToolRun m_workRun{"polycell"};
    // Nodes by position: fine cells for the snapping search, cells of about one node for the
    // inner-node search of forming.
    TpointGrid m_nodeIndex;
    double m_nodeIndexCell = 0;
    TpointGrid m_nodeAreaIndex;
    std::vector<uint8_t> m_nodeMarks; // the nodes of the walk being stored
    // The walk in progress: its steps, the nodes it passed and whether it met a cutter link.
    std::vector<cellStepRec> m_walkSteps;
    std::vector<int32_t> m_walkNodes;
    bool m_walkCutter = false;
    gobRecPtr m_cellObject;
    // Vertices of the link records by their position in the link file, up to a budget: the
    // records by ascending position, their vertices, and how many of those still belong to a
    // record. A link's last found record is remembered, to be tried first.
    std::vector<KeptRecord> m_keptRecords;
    std::vector<LinkVertex> m_keptVertices;
    size_t m_liveKeptVertices = 0;
    std::vector<int32_t> m_keptRecordOfLink;
    // Every arm made since the last `Clear`, at a fixed place.
    std::deque<cellArmRec> m_arms;
};
