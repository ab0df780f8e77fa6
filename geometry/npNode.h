// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"
#include "platform/FileHandle.h"
#include "vector/bReadDRA.h"
#include "vector/btypes.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The node network of the older generation: the lines and polygons of a drawing file as nodes
// and links, and the polygons formed by walking round the faces of that network.
//
// Nodes arise only at vertices that carry the keep bit (16) and at the first vertex of every later
// part of an object: the input must already be noded (as the line intersector leaves it); lines
// are never split where they cross. Memory holds the nodes with their arms, sorted by bearing
// (atan2(dx, dy), clockwise from +y, in [0, 2π)), and the link records; the coordinates of every
// link lie in a work file. Coordinates are ground units of the drawing, angles radians.
//
// Work files, in the temporary folder and named after the source with the last three characters
// of its file name replaced, all little-endian:
//   "$$$" points: 16 bytes per point (x, y doubles); each link's points are one block from its
//         start node to its end node. Merged links are appended; old blocks stay.
//   "pol" attributes: per input polygon (cutters excluded), in reading order, the name block's
//         size (uint32), the id block's size (uint32), the style number (uint16, low 16 bits),
//         then the name and id blocks as held in memory (4-byte handle slot written as zeros,
//         length byte, text, 0 byte; nothing for a missing block).
//   "ind" index: per input polygon the offset of its attributes record (uint32).
// `Load` makes them, `Release` (and the destructor) deletes them.
//
// Faults: a source that cannot be read, or a work file that cannot be made, written or read,
// ends the step with a line in `LineToolLogLines` (naming the file and the step) and a false
// answer; the target of `FormPolygons` is then left as it was. The target is written to a work
// file and replaces the old one at the end (a temporary file beside it, renamed over it), so a
// source may be its own target. The user's abort through the progress window stops the step
// (see each one); a source used as its own target is never replaced after an abort.
//
// User-interface thread only; an instance is never shared. Two networks loaded at once from
// files of the same name would share their work files.

// One link end at a node.
struct armRec {
    float bearing = 0; // of the link leaving the node, [0, 2π)
    uint8_t end = 0;   // 0: the link starts here; 1: it ends here
    int16_t armId = 0; // unique within the node; never reused
    int32_t link = 0;
};

struct nodeRec {
    double x = 0, y = 0; // the first vertex that made the node
    int16_t nextArmId = 0;
    std::vector<armRec> arms; // by increasing bearing
    bool active = true;       // false once dissolved or left without arms
};

// Polygon numbers on a link side: input polygon numbers while loading (0, 1, ... in reading
// order), output polygon numbers once the side has been traced.
enum : int32_t {
    NetNoPolygon = -1,
    NetLaterPart = -2, // no polygon: the left side of links of second and later parts of an object
};

// Flag of a link that comes from a cutter (an object whose id is exactly "cutter").
constexpr uint8_t NetCutterLink = 64;

struct netLinkRec {
    int32_t startNode = -1, endNode = -1;
    int16_t startArm = 0, endArm = 0;
    int32_t rightPolygon = NetNoPolygon; // on the right running from start to end
    int32_t leftPolygon = NetNoPolygon;
    bool leftWalked = false;
    bool rightWalked = false;
    bool active = true;
    uint16_t style = 0;
    uint8_t flags = 0;
    double length = 0;
    uint32_t pointsOffset = 0; // bytes into the points file
    int32_t pointCount = 0;    // both end points included
};

class Tnet {
public:
    Tnet() = default;
    ~Tnet();
    Tnet(const Tnet&) = delete;
    Tnet& operator=(const Tnet&) = delete;

    // Reads the lines (kind 1) and polygons (kind 2) of the drawing file into the network;
    // whatever an earlier load left is dropped. An abort already reported loads nothing; an abort
    // while reading keeps what was read. False (with a log line) when the source or a work file
    // fails; the network is then empty.
    bool Load(const std::string& path);
    // Removes every link that has an input polygon on both sides (cutter links among them) and
    // merges the two numbers under the one on the removed link's right.
    void DissolveSharedBoundaries();
    // Removes the dangles, then writes one polygon per accepted face to the target drawing file
    // (replacing it): every ring of links traced clockwise with the style, name and id of the
    // input polygon on its inside, and the outside of a group that is one ring of several links.
    // True when the target was written whole; false after an abort or a fault. After an abort the
    // polygons formed so far replace a target other than the source.
    bool FormPolygons(const std::string& target);
    // Empties the network and deletes the work files.
    void Release();

    // Reading link coordinates back after a load (for the route network).
    bool OpenPoints();
    // The link's points, from its start node to its end node, into `pointBuffer`; false when
    // they cannot be read (the buffer is then empty).
    bool ReadLinkPoints(int32_t link);
    void ClosePoints();

    bool IsNoPolygon(int32_t polygon) const { return polygon == NetNoPolygon || polygon == NetLaterPart; }

    // The parts of the network, made public for the route network and for the polygon tools
    // that read them directly.
    int32_t AddNode(double x, double y);
    int16_t AddArm(int32_t node, uint8_t end, int32_t link, double bearing);
    int32_t ArmIndex(int32_t node, int16_t armId) const;
    void RemoveArm(int32_t node, int16_t armId);
    void RemoveLink(int32_t link);
    void RemoveDangles();
    void ExtendChain(int32_t node);
    // True when the link took over its neighbour at the node.
    bool MergeLinks(int32_t link, int32_t node);

    std::string sourcePath;
    std::string pointsFileName;
    std::string attributesFileName;
    std::string indexFileName;
    int32_t currentLink = -1;
    int32_t inputPolygonCounter = -1;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    bool duplicateSeen = false;
    int32_t duplicateLink = -1;
    std::vector<nodeRec> nodes;
    std::vector<netLinkRec> links;
    Txyvalues pointBuffer;
    std::vector<int32_t> loopLinks;
    int32_t polygonsWritten = 0;
    double tolerance = 0;
    double minimumLinkLength = 0;

private:
    // One step of a loop: the link walked, its direction, and at the node it reaches the arm it
    // arrived by and the arm the walk leaves by.
    struct WalkRec {
        int32_t link = 0;
        bool forward = true;
        int32_t node = 0;
        int16_t arrivalArm = 0;
        int16_t departureArm = 0;
    };

    void ClearNetwork();
    void DeleteWorkFiles();
    bool Fail(const std::string& step, const std::string& fault);
    bool LoadLines(const std::string& path);
    bool RecordInputPolygon(const gobRec& obj);
    void StartLink(int32_t node, const gobRec& obj, const gobNodeRec& vertex, bool laterPart, bool cutter,
                   bool polygon);
    bool FinishLink(int32_t node, const gobNodeRec& previous, const gobNodeRec& vertex);
    void DropOpenLink();
    bool AppendPoints(const Txyvalues& points, uint32_t& offset);
    bool ReadPoints(const netLinkRec& link, Txyvalues& points);

    // Polygon forming (npNode_polygons.cpp).
    bool BuildLoop(int32_t link, bool forward, int32_t polygon, gobRec& object, draFileRec* writer);
    bool TakeInputAttributes(int32_t polygon, gobRec& object);
    bool TraceLoop(int32_t link, bool forward, gobRec& object);
    bool AppendLinkPoints(const netLinkRec& link, bool forward, bool first, gobRec& object);
    bool PassesTwoSidedTest() const;

    // A work file written by appending through a buffer and read at offsets; `length` counts
    // the buffered bytes too.
    struct WorkFile {
        platform::FileHandle handle;
        std::vector<uint8_t> pending;
        int64_t length = 0;
        bool Create(const std::string& path);
        bool Open(const std::string& path, bool forWriting);
        bool Append(const std::vector<uint8_t>& bytes);
        bool Flush();
        bool ReadAt(int64_t offset, uint8_t* bytes, int64_t count) const;
        // Flushes and closes; false when the buffered bytes could not be written.
        bool Close();
    };

    WorkFile m_pointsFile;
    WorkFile m_attributesFile;
    WorkFile m_indexFile;
    // The first fault met by the work-file steps since `Load`.
    std::string m_fault;
    // The link being built: its start bearing, and whether a record for it is open.
    double m_startBearing = 0;
    bool m_linkOpen = false;
    bool m_loaded = false;
    std::vector<WalkRec> m_walk;
    // Nodes by grid cell of the tolerance's size, each cell's nodes in list order, so that the
    // first matching node in list order is found without a pass over all of them.
    struct CellKey {
        int64_t column = 0, row = 0;
        bool operator==(const CellKey&) const = default;
    };
    struct CellKeyHash {
        size_t operator()(const CellKey& key) const;
    };
    std::unordered_map<CellKey, std::vector<int32_t>, CellKeyHash> m_nodeCells;
    // Without usable cells (no tolerance, or coordinates too far out for them) every node is
    // searched.
    bool m_cellsUsable = false;
    bool CellOf(double x, double y, CellKey& key) const;
};
