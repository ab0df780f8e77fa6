// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"
#include "vector/af_Read.h"
#include "vector/av_file.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Reader of Digital Line Graph files in their optional format (file-type code 49) for the newer
// vector file front. Opening scans the whole file once: nodes and lines are kept in memory and
// areas are remembered by the position of their records, to be built from their line references
// when they are read. The objects come out as areas (polygons), then lines, then nodes (points).
//
// Records are lines when the first 150 bytes hold a line feed, otherwise fixed records of 80
// bytes, or 144 bytes when ".STD" occurs in those first bytes. A record's first word is its type:
// "A" area, "N" node (number, x, y), "L" line (number, ..., the pair count as word 7, the
// coordinate pairs on the records that follow). An area record's word 5 counts the line
// references that follow it: 0 starts the next ring, a negative number walks its line backwards,
// and references to lines that do not exist are passed over.
//
// Pair and reference counts are checked against the bytes left in the file before they size
// anything; a line record with a number below 1 or a pair count past the file is passed over.
namespace av_DLG {

class TReadDLG : public af_Read::Tread {
public:
    TReadDLG() = default;

    // Scans the file (called by `Open`).
    void OnOpen() override;

    // The next object: areas, then lines, then nodes; false when all have been handed out.
    bool ReadObject(shapeRec& geometry);
    // The next object whose bounds overlap the box strictly; a box whose minimum x equals its
    // maximum x lets every object through.
    bool ReadObjectInBox(shapeRec& geometry, double minX, double minY, double maxX, double maxY);
    // The bounds of all lines and nodes found by the scan (all 0 when there are none).
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) const;

    // The id text of the object read last: the rest of an area record after its type word, or
    // the number of a line or node.
    const std::string& Name() const { return m_idText; }

    bool FixedRecords() const { return m_fixedRecords; }
    int32_t RecordLength() const { return m_recordLength; }

private:
    bool ReadRecord(std::string& record);
    void Scan();
    // The next word of the record, or of the records after it when it runs out; false at the
    // end of the file.
    bool NextWordOnward(std::string& record, std::string& word);
    void ReadArea(shapeRec& geometry, int64_t recordStart);

    bool m_fixedRecords = true;
    int32_t m_recordLength = 80;
    int64_t m_recordStart = 0;
    std::vector<int64_t> m_areaRecords;
    // The lines by their numbers: numbers need not be dense, so none sizes a list.
    std::map<int32_t, Txyvalues> m_lines;
    std::map<int32_t, Txyvalues>::const_iterator m_nextLine;
    size_t m_nextNode = 0;
    Txyvalues m_nodes;
    std::vector<std::string> m_nodeNumbers;
    int32_t m_objectIndex = 0;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    std::string m_idText;
};

// Digital Line Graphs in the newer vector file front: the reader's name is the object's id text
// and caption.
class TDLGFormatReader : public av_file::TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& current) override;
    av_file::Textent Extent() const override;
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;

private:
    TReadDLG m_reader;
};

} // namespace av_DLG
