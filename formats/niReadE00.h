// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niRead.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ArcInfo export files (".e00"), plain or compressed, for the import paths: a coverage's arcs as
// lines, its label points as points, or its polygons rebuilt from the polygon arc lists (PAL),
// and its polygon attribute table (PAT) as a dBase table.
//
// Reading modes: 0 nothing found, 1 the arcs as lines in arc-number order, 2 polygons, 3 label
// points. The header sets 2 for an ARC section (3 when the ARC section is empty and a LAB section
// follows) and 3 for a LAB section; a caller may set 1 or 2 after the header was read. Polygons
// fall back to arcs when the file has no PAL section.
//
// Objects: kind 1 line, 2 polygon, 3 point (also an arc of one vertex); id = the arc's coverage
// number, the label's id, or the polygon's running number from 1 (the outer polygon of the
// coverage is passed over). The first and last vertex of an arc carry bit 4; the last vertex of
// a polygon part followed by another, and the object's flags, carry bit 7.
//
// Counts and arc numbers read from the file are checked against the bytes it holds before they
// size or drive anything: an arc number, a vertex count, an arc count or a table count that the
// file cannot hold ends its section with a line in the vector log naming the file.
class TreadE00 : public niRead::Tread {
public:
    void ReadHeader() override;
    bool ReadObject(gobRec* obj) override;
    // The extents of the label points (mode 3) or of the arcs (other modes); the arc pass also
    // builds the arc position index.
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) override;

    // The coverage's PAT table (the section named after the file, "roads.e00" -> "roads.pat") as
    // a dBase table: "KT_ID" (record k holds k - 1, the id of the k-th polygon after the outer
    // one) and one column per item. False when the section is missing or the table cannot be
    // written (the old table then stays).
    bool WriteAttributeTable(const std::string& dbasePath);

    // True when the header found an ARC or LAB section.
    bool HeaderFound() const { return mode > 0; }
    bool Compressed() const { return m_compressed; }
    int32_t Precision() const { return m_precision; }

    int32_t mode = 0;

    struct TarcVertex {
        double x = 0, y = 0;
        uint8_t flag = 0;
    };

private:
    // A line of the file, decoded when it is compressed; false when nothing was left to read.
    bool ReadE00Line(std::string& line);
    bool FindSections();
    bool ReadArc(gobRec* obj);
    bool ReadLabel(gobRec* obj);
    bool ReadPolygon(gobRec* obj);
    bool ReadPalRecord(std::vector<int32_t>& arcNumbers);
    void BuildPolygon(gobRec* obj, const std::vector<int32_t>& arcNumbers);
    bool NextIndexedArc(gobRec* obj);
    // Reads every arc of the ARC section into the position index; the reader then stands after
    // the section.
    void IndexArcs();
    // A count of items that each take at least one byte fits in the bytes left.
    bool CountFits(int64_t count) const { return count >= 0 && count <= FileSize() - Position(); }
    // Ends the section at damage, with a line in the vector log; false.
    bool Damaged(const std::string& fault);
    int32_t CoordinateWidth(int32_t precision) const { return precision == 3 ? 21 : 14; }

    bool m_compressed = false;
    int32_t m_precision = 2;
    int32_t m_palPrecision = 2;
    // Byte position of the ARC record of each arc number; -1 where no arc has that number.
    std::vector<int64_t> m_arcPositions;
    // The vertices of the indexed arcs, kept by the index pass so that polygons are built without
    // seeking back to each arc: arc n has m_arcVertexCount[n] vertices from m_arcFirstVertex[n].
    // Their number is bounded by the bytes of the file, as every vertex takes some.
    std::vector<TarcVertex> m_arcVertices;
    std::vector<int64_t> m_arcFirstVertex;
    std::vector<int64_t> m_arcVertexCount;
    int64_t m_lastArcNumber = -1;
    void ForgetArcs();
    void KeepArcVertices(const gobRec& arc);
    bool m_arcsIndexed = false;
    bool m_palFound = false;
    bool m_palDone = false;
    int64_t m_palPosition = 0;
    size_t m_nextArc = 0;
    int32_t m_counter = 0;
    std::unique_ptr<gobRec> m_work;
};

// The compression level of an export file from its first 12 bytes: 0 plain, 1 compressed, 255
// when the file does not start with "EXP" or the level is neither.
int E00CompressionLevel(const std::string& path);
