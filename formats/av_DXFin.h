// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/DxfCommon.h"
#include "geometry/ag_Trig.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// ASCII DXF for the newer vector layer. The whole file is parsed first: the entities of the
// BLOCKS and ENTITIES sections become `Tentity` records, collected per `Tblock`; then each read
// hands out the next resolved entity (an entity outside a block, or an entity of an inserted
// block placed by its inserts) as `shapeRec` geometry in the record the owner points it at
// (`geometry`, not owned). Binary DXF is not read.
//
//   entity               geometry kind
//   POINT                1 point
//   LINE, LWPOLYLINE,    2 line (a closed LWPOLYLINE or POLYLINE: 6 polygon, closed with its
//   POLYLINE, CIRCLE       first point); a CIRCLE is its 91 outline points
//   TEXT                 20 text at its insertion point; `textHeight` and `textAngle` are set
//
// An inserted entity lands at insertion + rotation x scale x (point - block base point),
// composed over nested inserts without recursion. A block is never expanded inside itself, nor
// past 32 levels; an insert outside any block is weighed before it is expanded
// (`dxf::TblockWeights`), and one that would take the file's expansion past `expansionLimit`,
// all levels counted, is not expanded at all. A log line names the file and the block (once per
// reading for the bound and the depth, once per block for a block inside itself or not found),
// and reading goes on. "$INSBASE" and "$DIMLFAC" of the header move and scale every entity
// outside a block. Layer, id text and base are the layer; the caption is a text's text, else the
// layer. A read passes an entity whose box overlaps the search box (strict comparisons); a box
// whose x1 equals its x2 passes every entity.
struct Tentity {
    int32_t kind = 0;   // geometry kind, or InsertKind
    int32_t block = -1; // owning block, -1 outside blocks
    std::string layer;
    std::string text;
    Txyvalues chain;
    double height = 0;
    double angle = 0; // degrees
    // Inserts: the block's name, insertion point, scales and rotation (degrees).
    std::string blockName;
    double x = 0, y = 0, scaleX = 1, scaleY = 1;
};

struct Tblock {
    std::string name;
    double baseX = 0;
    double baseY = 0;
    std::vector<int32_t> entities;
};

// One entity as placed: the entity and the placement of the inserts it came through.
struct Tresolved {
    int32_t entity = -1;
    dxf::TdxfPlacement placement;
};

class TdxfIn {
public:
    static constexpr int32_t InsertKind = -2;

    // Reads and parses the file; a file that does not open has no entities.
    static std::unique_ptr<TdxfIn> CreateReader(const std::string& path);

    bool IsOpen() const { return m_open; }
    // Log lines of the parse and of block expansion (a block not found, nested too deep, ...).
    const std::vector<std::string>& LogLines() const { return m_log; }

    // The extent of every resolved entity, found at the first request and kept.
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY);
    bool ReadObject(double x1, double y1, double x2, double y2);
    void Rewind();
    double PercentDone() const;
    const std::vector<std::string>& Layers() const { return m_layers; }

    // The bound of what the blocks of the file may make, all inserts and levels together.
    dxf::TexpansionCost expansionLimit = dxf::DefaultExpansionLimit();

    shapeRec* geometry = nullptr;
    std::string layer;
    std::string idText;
    std::string caption;
    std::string base;
    double textHeight = 0;
    double textAngle = 0; // degrees

private:
    TdxfIn() = default;
    void Parse(const std::string& path);
    // The next resolved entity, walking the inserts with an explicit stack; false at the end.
    bool NextResolved(Tresolved& next);
    void Log(const std::string& line);
    int32_t BlockIndex(const std::string& name) const;
    // The block index of every name and the weights of the blocks, once the file is parsed.
    void WeighBlocks();

    struct Frame {
        int32_t block = -1; // -1: the entities outside blocks
        size_t next = 0;
        dxf::TdxfPlacement placement;
    };

    bool m_open = false;
    std::string m_fileName;
    std::vector<Tentity> m_entities;
    std::vector<int32_t> m_topLevel;
    std::vector<Tblock> m_blocks;
    std::vector<std::string> m_layers;
    std::vector<std::string> m_log;
    dxf::TdxfPlacement m_global;
    std::vector<Frame> m_stack;
    std::unordered_map<std::string, int32_t> m_blockIndex; // upper-cased names
    dxf::TblockWeights m_weights;
    // Made by the inserts expanded since the start of the reading.
    dxf::TexpansionCost m_expanded;
    bool m_budgetLogged = false;
    // Logged in this reading: per block "inserts itself", and the names of missing blocks.
    std::vector<bool> m_selfLogged;
    std::unordered_set<std::string> m_missingLogged;
    bool m_quiet = false;
    int64_t m_returned = 0;
    bool m_haveExtents = false;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
};
