// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/PointGrid.h"
#include "geometry/ag_Chain.h"
#include "geometry/ag_Trig.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The topology builder: line work that may cross itself becomes a planar topology of nodes,
// links, polygons (clockwise loops) and islands (anticlockwise loops hung into the smallest
// polygon around them).
//
// Use: `AddLine` for every input line, `Node` (cuts the lines at every crossing, merges end
// points into nodes and builds the links), optionally `RemoveDangles`, then `FormLoops`; or
// `LoadGroup` to take a ready topology from a `Tgrouprec`. Link numbers in loop lists are signed
// and 1-based: +n is link n - 1 walked from its start to its end, -n walked from its end to its
// start. Rings are closed and clockwise, also those of islands.
//
// `Tspag2` owns every node, link and loop; links and legs refer to nodes and links by index and
// to loops by (non-owning) pointer into the builder's lists. Node positions are compared with the
// shared `Ttrig` tolerance. Diagnostics go to the error boxes ("populate nodes", "false link",
// "find next leg", ...) and the work goes on with what it has.

class Tspag2;
struct Tloop;

// One link leaving a node: direction 1 when the link leaves from its start, 0 from its end; the
// bearing in radians, 0 to below 2 pi, clockwise from grid north.
struct TlegRec {
    int32_t link = -1;
    uint8_t direction = 0;
    double bearing = 0;
};

struct Tnode {
    int32_t uid = 0;
    int32_t index = 0;
    double x = 0;
    double y = 0;
    // Ascending bearing.
    std::vector<TlegRec> legs;

    // Inserts the leg in bearing order and answers its position; a bearing within 0.01 degree of
    // an existing leg's adds nothing and answers -(k + 2) for that leg's position k.
    int32_t AddLeg(int32_t link, uint8_t direction, double bearing);
    int32_t LegCount() const { return static_cast<int32_t>(legs.size()); }
};

struct Tlink {
    int32_t uid = 0;
    int32_t index = 0;
    // Node indexes; -1 none.
    int32_t startNode = -1;
    int32_t endNode = -1;
    bool walkedForward = false;
    bool walkedBackward = false;
    // The loops on each side, seen from the start towards the end.
    Tloop* leftLoop = nullptr;
    Tloop* rightLoop = nullptr;
    bool valid = true;
};

struct Tloop {
    Tspag2* owner = nullptr;
    // -1 none; -2 is skipped by `FindPolygon`.
    int32_t uid = -1;
    int32_t index = 0;
    Tloop* parent = nullptr;
    std::vector<Tloop*> islands;
    // Chain 0 is the loop's own ring; chain k + 1 the ring of island k.
    TpolyXyValues chains;
    // Own ring's area minus the islands' areas.
    double area = 0;
    double labelX = 0;
    double labelY = 0;
    // The first four hold the label location of a topology file.
    std::array<double, 8> labelPlacement{};
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    TiList links;
    std::string Feature;
    std::string Caption;
    std::string Sid;
    std::string Extra;
    std::string Url;
    // The signed trapezoid sum gathered by the walk, and its start node.
    double signedArea = 0;
    int32_t startNode = -1;
};

// A position is a segment index plus the fraction along it: 2.5 lies halfway between points 2
// and 3.
struct TcutRec {
    double position = 0;
    double x = 0;
    double y = 0;
};

struct Tcutlist {
    int32_t pointCount = 0;
    int32_t lineIndex = 0;
    // Ascending position.
    std::vector<TcutRec> cuts;

    // Adds a cut at segment s, fraction t, unless it lies at the line's ends or within 1e-5 of
    // a cut already there.
    void Add(int32_t segment, double t, double x, double y);
};

struct TpointLoc {
    int32_t id = 0;
    double x = 0;
    double y = 0;
    std::array<double, 8> labelPlacement{};
};

struct TcaptionGroup {
    int32_t id = 0;
    std::array<double, 8> labelPlacement{};
};

// kind: 1 point location, 6 polygon, 12 caption group.
struct tlabelRecEx {
    int32_t id = 0;
    std::array<double, 8> labelPlacement{};
    int32_t targetIndex = 0;
    int32_t kind = 0;
};

struct TgroupLinkRec {
    int32_t startNode = 0;
    int32_t endNode = 0;
    // -1 none.
    int32_t leftPolygon = -1;
    int32_t rightPolygon = -1;
    uint8_t valid = 1;
    int32_t uid = 0;
};

struct TgroupPointRec {
    double x = 0;
    double y = 0;
    int32_t id = 0;
};

// A topology as plain lists, as the builders of ready topologies fill it.
struct Tgrouprec {
    std::string name;
    int32_t nodeCount = 0;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    std::vector<TgroupLinkRec> links;
    std::vector<TgroupPointRec> pointLocations;
    TiList nodeUids;
    // One per link, from its start node to its end node.
    TpolyXyValues linkChains;
    TpolyIlist polygons;
    TiList polygonUids;
    TpolyIlist islands;
    // Polygon index, -1 none.
    TiList islandParents;
    // One line per polygon: Feature|Caption|Sid|Extra|Url.
    std::vector<std::string> polygonTexts;
    std::vector<tlabelRecEx> labels;
};

class Tspag2 {
public:
    Tspag2();
    // Loops refer to the builder and to each other: it is neither copied nor moved.
    Tspag2(const Tspag2&) = delete;
    Tspag2& operator=(const Tspag2&) = delete;

    std::string Name;
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
    int32_t MaxUid = 0;

    std::vector<Tnode> Nodes;
    // Deques: loops are referred to by pointer and only ever appended.
    std::deque<Tloop> Polygons;
    std::deque<Tloop> Islands;
    std::vector<TpointLoc> PointLocations;
    std::vector<Tcutlist> CutLists;
    std::vector<TcaptionGroup> CaptionGroups;
    TpolyXyValues InputLines;
    // Link i's chain is noded line i.
    TpolyXyValues NodedLines;
    std::vector<Tlink> Links;
    // Node and link indexes of the duplicate legs met by the last `BuildLinks`.
    TiList DuplicateNodes;
    TiList DuplicateLinks;

    void Clear();
    void ClearTopology();
    // Appends a copy of the list as an input line, its end points snapped onto nodes; -1 for an
    // empty list, else the line index.
    int32_t AddLine(const Txyvalues& list);
    // The first node within a tolerance growing from 10 times the `Ttrig` tolerance by factors
    // of ten, up to 1e7 times the tolerance times the factor; -1 when none.
    int32_t FindNode(double x, double y, double factor);
    // The node near the point (which then takes the node's position), else a new node there.
    int32_t FindOrAddNode(double& x, double& y);
    void Node();
    bool BuildLinks();
    void RemoveDangles();
    void RemoveLink(int32_t link);
    void FormLoops();
    int32_t FindPolygon(double x, double y);
    int32_t PolygonCount() const { return static_cast<int32_t>(Polygons.size()); }
    int32_t Bounds();
    void LoadGroup(const Tgrouprec& record);
    std::string LoopText(int32_t polygon) const;
    void SetLoopText(int32_t polygon, const std::string& text);
    static void ClearGroup(Tgrouprec& record);

    int32_t FindLeg(int32_t node, int32_t link, uint8_t direction) const;
    int32_t NextLeg(int32_t node, int32_t link, uint8_t direction) const;
    void RemoveLeg(int32_t node, int32_t legIndex);
    bool IsDuplicateLine(const Txyvalues& piece, const Txyvalues& line) const;
    void GetLoopXY(Tloop& loop);
    void AttachIsland(Tloop& polygon, Tloop& island);

private:
    enum class WalkResult { Done, Dropped, Failed };

    WalkResult WalkLoop(int32_t link, uint8_t direction);
    void CutLines(TpolyXyValues& pieces);
    void KeepPieces(TpolyXyValues& pieces);
    void ForgetNodeGrid();
    void LabelWithIslands(Tloop& polygon);

    Txy m_xy;
    // Index of the node positions; rebuilt when nodes move.
    TpointGrid m_nodeGrid;
};
