// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/DxfAsciiGroups.h"
#include "formats/DxfCommon.h"
#include "geometry/ag_Trig.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// ASCII DXF for the newer vector layer, read entity by entity: memory is bounded by the blocks
// and the largest entity, not by the size of the drawing. Opening reads the file once: the
// header, the entities of the BLOCKS section (kept as `Tentity` records, collected per
// `Tblock`, for the inserts), the layers, and the extent of every resolved entity. Each read
// then hands out the next resolved entity (an entity outside a block, or an entity of an
// inserted block placed by its inserts) as `shapeRec` geometry in the record the owner points it
// at (`geometry`, not owned), parsing the file on from where the last read stopped. ASCII and
// binary DXF are read alike (`dxf::TgroupReader`).
//
//   entity               geometry kind
//   POINT                1 point
//   LINE, LWPOLYLINE,    2 line (a closed LWPOLYLINE or POLYLINE: 6 polygon, closed with its
//   POLYLINE, CIRCLE       first point); a CIRCLE is its 91 outline points
//   TEXT                 20 text at its insertion point; `textHeight` and `textAngle` are set
//   HATCH                6 polygon of one chain per boundary path (`dxf::ThatchBoundary`)
//
// An inserted entity lands at insertion + rotation x scale x (point - block base point),
// composed over nested inserts without recursion; an array insert (MINSERT) places its block once
// per copy, each copy within the bound of expansion. A block is never expanded inside itself, nor
// past 32 levels; an insert outside any block is weighed before it is expanded
// (`dxf::TblockWeights`), and one that would take the file's expansion past `expansionLimit`,
// all levels counted, is not expanded at all. A log line names the file and the block (once per
// reading for the bound and the depth, once per block for a block inside itself or not found),
// and reading goes on. "$INSBASE" of the header moves every entity outside a block;
// "$DIMLFAC" scales only the measurements dimensions show, and no dimension is read. Blocks and header may
// stand anywhere in the file, also behind the entities. Layer, id text and base are the layer; the caption is
// a text's text, else the layer. A read passes an entity whose box overlaps the search box (strict
// comparisons); a box whose x1 equals its x2 passes every entity.
struct Tentity {
    // Back to a new record, keeping what the texts and the chain have allocated.
    void Clear();
    int64_t VertexCount() const {
        int64_t count = static_cast<int64_t>(chain.size());
        for (const Txyvalues& more : moreChains) {
            count += static_cast<int64_t>(more.size());
        }
        return count;
    }

    int32_t kind = 0;   // geometry kind, or InsertKind
    int32_t block = -1; // owning block, -1 outside blocks
    std::string layer;
    std::string text;
    Txyvalues chain;
    // The chains after the first: the further boundary paths of a HATCH.
    TpolyXyValues moreChains;
    double height = 0;
    double angle = 0; // degrees
    // Inserts: the block's name, insertion point, scales and rotation (degrees).
    std::string blockName;
    double x = 0, y = 0, scaleX = 1, scaleY = 1;
    dxf::TinsertArray array; // the copies of an array insert (MINSERT)
};

struct Tblock {
    std::string name;
    double baseX = 0;
    double baseY = 0;
    std::vector<int32_t> entities;
};

// One entity as placed: the entity and the placement of the inserts it came through.
struct Tresolved {
    const Tentity* entity = nullptr;
    dxf::TdxfPlacement placement;
};

class TdxfIn {
public:
    static constexpr int32_t InsertKind = -2;

    // Opens the file and reads it once through (see above); a file that does not open has no
    // entities.
    static std::unique_ptr<TdxfIn> CreateReader(const std::string& path);

    bool IsOpen() const { return m_open; }
    // Log lines of the reading and of block expansion (a block not found, nested too deep, ...).
    const std::vector<std::string>& LogLines() const { return m_log; }

    // The extent of every resolved entity, as the first request finds it (under the bound of
    // expansion at that time) and kept.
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
    enum class Section { None, Header, Blocks, Entities, Other };
    static Section SectionNamed(const std::string& name);

    // A pass through the file, handing out the entities outside blocks in their order. The pass
    // that opens the file (`collect`) keeps the header values, the blocks and the layers.
    struct Tpass {
        explicit Tpass(bool collect) : groups(lines), collect(collect) {}
        dxf::TfileLines lines;
        dxf::TgroupReader groups;
        bool collect;
        Section section = Section::None;
        int32_t block = -1; // open block
        bool done = false;
        bool ended = false; // the EOF group was read
        Tentity scratch;    // a block's entity while it is read
    };

    struct Frame {
        int32_t block = -1;
        size_t next = 0;
        dxf::TdxfPlacement placement;
        // The insert that opened the block, the placement it stands in and its copy read.
        const Tentity* insert = nullptr;
        dxf::TdxfPlacement outer;
        int64_t copy = 0;
    };

    // The walk through what one reading's entities outside blocks resolve to, inserts expanded
    // with an explicit stack, and what the reading made and logged so far.
    class Twalk {
    public:
        Twalk(TdxfIn& owner, bool quiet) : m_owner(owner), m_quiet(quiet) {}
        // Forgets what was expanded and logged: a new reading.
        void Restart();
        // The entity outside blocks to resolve next; it stays the caller's and must live until
        // `Next` gives false.
        void Begin(const Tentity& entity);
        // The next entity it resolves to; false when it is done.
        bool Next(Tresolved& next);

    private:
        // The entity met at the stack depth (1: outside blocks): true with `next` set for an
        // entity to hand out; an insert to expand is put on the stack.
        bool Visit(const Tentity& entity, const dxf::TdxfPlacement& placement, size_t depth, Tresolved& next);
        // Opens the next copy of the array insert of the innermost frame, when it has one the
        // bound admits.
        bool NextCopy(Frame& frame);
        void Log(const std::string& line);

        TdxfIn& m_owner;
        bool m_quiet;
        const Tentity* m_top = nullptr;
        std::vector<Frame> m_frames;
        dxf::TblockWeights m_weights;
        // Made by the inserts expanded since the start of the reading.
        dxf::TexpansionCost m_expanded;
        bool m_budgetLogged = false;
        // Logged in this reading: per block "inserts itself", and the names of missing blocks.
        std::vector<bool> m_selfLogged;
        std::unordered_set<std::string> m_missingLogged;
    };

    // The box of the resolved entities, grown point by point in their order.
    struct Tbox {
        void Add(const Tresolved& resolved);
        bool any = false;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
    };

    TdxfIn() : m_walk(*this, false) {}
    void ReadThrough(const std::string& path);
    // Starts a pass at the first entity outside blocks; false when the file has none or does not
    // open.
    bool StartPass(Tpass& pass);
    // The next entity outside blocks of the pass; false at its end.
    bool NextTopLevel(Tpass& pass, Tentity& entity);
    void ReadHeaderVariable(Tpass& pass);
    void ReadBlockRecord(Tpass& pass);
    // The extent found by a pass of its own, under the present bound.
    void FindExtents();
    // The next resolved entity of the reading; false at the end.
    bool NextResolved(Tresolved& next);
    void Log(const std::string& line);
    int32_t BlockIndex(const std::string& name) const;
    // The block index of every name and the weights of the blocks, from the blocks read so far.
    void WeighBlocks();
    dxf::TdxfPlacement HeaderPlacement() const;

    bool m_open = false;
    std::string m_fileName;
    // The entities of the blocks.
    std::vector<Tentity> m_blockEntities;
    std::vector<Tblock> m_blocks;
    std::vector<std::string> m_layers;
    std::vector<std::string> m_log;
    std::unordered_map<std::string, int32_t> m_blockIndex; // upper-cased names
    dxf::TblockWeights m_weights;
    // The header's "$INSBASE", and the placement it gives.
    double m_insertX = 0, m_insertY = 0;
    dxf::TdxfPlacement m_global;
    // Where the first entity outside blocks starts, and the section it is in; -1: none.
    int64_t m_firstEntity = -1;
    Section m_firstSection = Section::None;
    int64_t m_topLevelCount = 0;

    // The reading.
    std::unique_ptr<Tpass> m_pass;
    Twalk m_walk;
    Tentity m_top; // the entity outside blocks being resolved
    int64_t m_topLevelRead = 0;
    bool m_finished = false;
    int64_t m_returned = 0;

    // The extent of the first pass and the bound it was found under, until the first request.
    Tbox m_extent;
    bool m_extentValid = false;
    bool m_extentAsked = false;
    dxf::TexpansionCost m_extentLimit;
};
