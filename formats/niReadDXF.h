// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/DxfCommon.h"
#include "formats/niRead.h"

#include <cstdint>
#include <string>
#include <vector>

class Tvector;

// DXF drawings for the vector front `Tvector` and the import tools: ASCII and binary DXF read
// entity by entity into drawing objects, block inserts expanded, and R12 ASCII DXF written.
//
// Reading. A file whose first line is "AutoCAD Binary DXF" is binary (from byte 22, values typed
// by their code; group codes of 2 bytes, or of one byte, 255 and two more for a larger code, as
// release 12 and older write them); any other is ASCII (a code line and a value line, values
// over 255 characters cut to 255). A value starting with "." reads as "0." and every value but a
// text string (code 1) is upper-cased.
//   POLYLINE / VERTEX    a line (kind 1); closed: a polygon (kind 2) ending on its first vertex;
//                        polyface face records and spline frame points are passed over
//   LWPOLYLINE           the same from its vertex list
//   LINE, POINT          a line of two vertices, a point symbol (kind 3)
//   CIRCLE               a line of 91 outline vertices (bearings 0, 4 ... 360 degrees)
//   TEXT                 a text (kind 4) of two vertices along its angle, height x 1.3
//   HATCH                a polygon (kind 2) of its boundary paths, one part each
//                        (`dxf::ThatchBoundary`)
//   INSERT               the block's entities, placed at insertion + rotation x scale x (point -
//                        block base point), composed over nested inserts; an array insert
//                        (MINSERT: groups 70, 71 columns and rows, 44, 45 their spacing) places
//                        them once per copy, each copy within the bound of expansion
// Objects are named after their layer (upper-cased, as every value); ids count the objects
// returned. Every object is read, wherever it lies: the extents are the header's
// "$EXTMIN"/"$EXTMAX" box (when they form one, min < max both ways, and `ignoreHeaderExtents` is
// off) widened to every object outside it, found by reading the file at opening. A layer list filters by
// layer (without regard to case). A block that is already being expanded is not expanded again, nor one past
// 32 levels of inserts; an insert outside any block is weighed before it is expanded
// (`dxf::TblockWeights`), and one that would take the file's expansion past `expansionLimit`,
// all levels counted, is not expanded at all. The first such insert of a reading leaves a log
// line naming the file and the block, and reading goes on. A block that does not exist ends the
// reading with "block not found: " and its name; an ENDBLK outside any insert with "insert not
// found".
//
// Writing: see `WriteEntity`; coordinates with `decimals` decimals and a point as separator.
class TreadDXF : public niRead::Tread {
public:
    TreadDXF();

    void ReadHeader() override;
    bool ReadObject(gobRec* obj) override;
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) override;
    void WriteHeader() override;
    void WriteObject(gobRec* obj) override;
    void WriteTrailer() override;
    bool ExportDrawing(const std::string& drawingPath, const std::string& outputPath) override;

    void TakeSettings(const Tvector& front);
    void SetDecimals(int n);

    // The header with a LAYER table of the layers (none when empty).
    void WriteHeaderWithLayers(const std::vector<std::string>& layers);
    // One object on the layer: a line of two vertices as LINE, other lines as POLYLINE; each
    // part of a polygon (and of a line) as its own LINE or POLYLINE; a point symbol as POINT; a
    // text as TEXT (height x 0.7, its angle, its alignment when not 0); an arrow as a LINE of its
    // first two vertices and its text lines centred below the second at `arrowTextHeight`. Other
    // kinds write nothing. The header extents grow by every vertex written.
    void WriteEntity(gobRec* obj, const std::string& layer);

    // The layers of the file: its LAYER table, else the layer of every entity; sorted.
    std::vector<std::string> ListLayers();
    // "G8040201" gives 201: characters 5 to 8 of an 8-character name starting "G8"; else 0.
    static int32_t FeatureCode(const std::string& layer);
    double Percent() const { return m_highestPercent; }

    bool ignoreHeaderExtents = false;
    // The bound of what the blocks of the file may make, all inserts and levels together; set
    // before the file is opened.
    dxf::TexpansionCost expansionLimit = dxf::DefaultExpansionLimit();
    int32_t decimals = 6;
    double arrowTextHeight = 10;
    std::string currentLayer;
    // The layer list and filter: sorted, no duplicates.
    std::vector<std::string> layers;
    std::vector<std::string> attributeTags;
    std::vector<std::string> attributeValues;
    int32_t groupCode = 0;
    std::string groupValue;

private:
    struct Block {
        int64_t position = 0;
        std::string name;
        double baseX = 0, baseY = 0;
        // What its entities make, and the names its inserts give (until the weighing).
        dxf::TexpansionCost own;
        std::vector<std::string> inserts;
    };
    struct Insert {
        int64_t resume = 0;
        std::string blockName;
        std::string layer;
        double x = 0, y = 0, z = 0;
        dxf::TdxfPlacement placement; // of the entities of its block, nested inserts included
        // An array (MINSERT): the copies, row by row, and the one being read.
        dxf::TinsertArray array;
        int64_t copy = 0;
        size_t block = 0;
        double scaleX = 1, scaleY = 1, rotation = 0;
        dxf::TdxfPlacement outer; // of the block this insert stands in
    };

    bool ReadGroup();
    bool ReadAsciiGroup();
    bool ReadBinaryGroup();
    // Gives the group read last once more; after the end of the file there is none.
    void PushBack() { m_pushed = m_lastRead; }
    double Real() const;
    void DxfRewind();
    void ScanHeader();
    void ReadBlocks();
    void WeighBlocks();
    void Transform(double& x, double& y) const;
    bool StartInsert(gobRec* obj);
    // The next copy of the innermost array insert, when it has one the bound admits: true with
    // the reading moved to its block.
    bool NextCopy();
    // Whether the bound admits one more copy of a block from the insert stack as it stands.
    bool AdmitCopy(size_t block, const std::string& blockName);
    void AddVertex(gobRec* obj, double x, double y, uint8_t flag = 0);
    bool ReadPolyline(gobRec* obj);
    bool ReadLwPolyline(gobRec* obj);
    bool ReadLineOrPoint(gobRec* obj, bool point);
    bool ReadCircle(gobRec* obj);
    bool ReadText(gobRec* obj);
    bool ReadHatch(gobRec* obj);
    bool Accept(gobRec* obj);
    void Finish(gobRec* obj);
    void SkipEntity();
    void AddLayer(const std::string& name);
    void Flush();
    void ShowPercent();

    int m_mode = -1; // -1 not known, 0 ASCII, 1 binary, 2 binary of one-byte group codes
    std::string m_line;
    bool m_pushed = false;
    bool m_lastRead = false;
    double m_number = 0;
    bool m_haveNumber = false;
    int64_t m_groupStart = 0;
    bool m_headerDone = false;
    bool m_headerBox = false; // the header gave a box (min < max both ways)
    double m_extMinX = 0, m_extMinY = 0, m_extMaxX = 0, m_extMaxY = 0;
    std::vector<Block> m_blocks;
    std::vector<Insert> m_inserts;
    bool m_attributesFollow = false;
    int32_t m_entityCounter = 0;
    double m_highestPercent = 0;
    dxf::TblockWeights m_weights;
    // Made and read inside inserts since the start of the reading.
    dxf::TexpansionCost m_expanded;
    int64_t m_expandedGroups = 0;
    bool m_expansionLogged = false;
    bool m_quiet = false; // while the extents are found by reading
    // The EOF group was read; the log was told of a drawing cut short.
    bool m_endSeen = false;
    bool m_stopReported = false;
    std::string m_insertLayer;

    // Writing.
    dxf::TdxfR12Writer m_lines{6};
};
