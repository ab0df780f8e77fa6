// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ndDBF.h"
#include "formats/MifText.h"
#include "formats/niRead.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Tvector;

// MIF/MID pairs (see formats/MifText.h for the text rules) for the vector front `Tvector`.
//
// Reading: the header gives the MID delimiter (TAB until one is declared) and the columns; the
// ".mid" beside the file (found without regard to case when the exact name is missing) is
// opened when columns were declared. Objects: points (kind 3), lines and polylines (kind 1, each
// section of a multiple polyline one line object), regions (kind 2, one object of several parts
// for several polygons, the pen-up flag on the last vertex of each polygon but the last) and
// texts (kind 4: the string as name, the first corner as vertex, the height from the corners,
// the alignment from "Justify": 0 left or none, 1 centre, 2 right, and the angle in tenths of a
// degree); "none", arcs, rectangles, rounded rectangles and ellipses are passed over. Every
// object, also one passed over, takes its MID row; the id is the row's first field, or the
// object counter (from 0) with counter ids or without a ".mid". The coordinate system is not
// interpreted. An object the file ends inside, or a vertex line without two numbers, ends the
// reading with a line in the front's log.
//
// `ImportMidTable` writes the rows of the ".mid" into a new dBase table: with counter ids a first
// column "KT_ID" holding the record number (from 0, as the object ids), then one column per
// declared column (largeint as a number of 20 digits, dates as dates, times and dates with times
// as text "12:30:00" and "2023/01/15 12:30:00", logicals as logicals). A quoted MID value that
// holds a line end is one value of one row.
//
// Writing: the header (coordinate system, the attribute table's columns or "ID" and "Label"),
// then per object its geometry and its MID row: the attribute table's row whose id column holds
// the object's id (an empty row when there is none, so that rows and objects stay paired), or
// the id and the name. Texts in quotes double an inner quote and write line breaks as "|".
// Numbers are written with a point and `decimals` decimals; text as Windows-1252. The ".mid" is
// written beside the output and put in place together with the ".mif" when it is closed, all or
// none.
class TreadMif : public niRead::Tread {
public:
    TreadMif();
    ~TreadMif() override;

    void ReadHeader() override;
    bool ReadObject(gobRec* obj) override;
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) override;
    bool CreateOutput(const std::string& path) override;
    void WriteHeader() override;
    void WriteObject(gobRec* obj) override;
    void WriteTrailer() override;

    // The front's settings: counter ids, the table for the MID rows, the attribute table and its
    // id column for writing, the coordinate system written.
    void TakeSettings(const Tvector& front);
    void SetDecimals(int n) { decimals = n; }

    // The header lines, with the coordinate-system text (empty or "none": none) and bounds
    // (written when x1 differs from y1); the ".mid" is created after them.
    void WriteMifHeader(const std::string& coordSys, double x1, double y1, double x2, double y2);
    // Opens the table for the export when the file exists.
    void OpenAttributeTable(const std::string& path);
    // The id column becomes the attribute table's column of that name; 0 when there is none.
    void SetIdColumn(const std::string& name);
    // Writes the ".mid" of the open file as a dBase table (replacing one there); false when it
    // cannot be made.
    bool ImportMidTable(const std::string& tablePath);

    char delimiter = '\t';
    std::vector<mif::Column> columns;
    int32_t objectCounter = 0;
    bool counterIds = false;
    int32_t decimals = 2;
    int32_t idColumn = 0;

private:
    bool NextLine(std::string& line);
    static bool NextMidLine(niRead::Tread& mid, std::string& line);
    std::string TakeRow();
    std::string RowOf(gobRec* obj);

    mif::ObjectReader m_objects{[this](std::string& line) { return NextLine(line); }};
    std::unique_ptr<niRead::Tread> m_mid;
    std::string m_id;
    std::string m_midTable;
    std::string m_coordSys;
    std::string m_attributeTablePath;
    std::unique_ptr<ndDBF::Tdbf> m_attributeTable;
    std::string m_attributeIdColumn;
    // The MID file being written beside the output: its member of the output's set, -1 none.
    int m_midMember = -1;
    std::string m_midRows; // rows not yet written
    void WriteMidRows();
};
