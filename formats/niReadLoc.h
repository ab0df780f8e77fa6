// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niRead.h"

#include <cstdint>
#include <string>
#include <vector>

class Tvector;

// Location lists (".loc"): comma-separated text of named points, with a form for lines and
// polygons.
//
// Line 1 is the header of column names. Column 0 holds the id; the x column is the first named
// "X" or "LONG", the y column the first named "Y" or "LAT", and the "Z", "STYLE" and "CAPTION"
// columns the last of that name (names compared in upper case). A header without x and y
// columns after column 0 is invalid: the list reads as empty, with the message "invalid LOC
// file".
//
// A point is one line of fields in header order (see CommaFields.h for quotes and blanks; fields
// beyond the header's columns are ignored, missing ones are empty). A line or polygon is a line
// without a comma (its id), one "x,y" line per vertex and a line whose first field is "END" (any
// case), whose further fields are the object's fields from column 3 on ("end,caption" under the
// header "id,x,y,caption"); it is a polygon when its first and last vertices are equal. Empty
// lines are skipped. The caption column, else a z column after column 0, gives the name; a
// style column after column 0 the style number. A number field that is no number reads 0. A
// record that cannot be built (a vertex line or a point line without its coordinates) shows
// "invalid line: " and the record's first line, and the rest of the file reads as empty.
//
// The writer writes "id,x,y" (or "id,x,y,caption"), points as one line, lines and polygons in
// the multi-line form, coordinates with `decimals` (a negative -n: at most n decimals, no
// trailing zeros). Fields that hold a comma or a quote are quoted; line breaks become blanks.
class Tloc : public niRead::Tread {
public:
    Tloc();

    void ReadHeader() override;
    bool ReadObject(gobRec* obj) override;
    void WriteObject(gobRec* obj) override;
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) override;
    void WriteHeader() override;

    // Settings of the vector front: the captions flag; the decimals.
    void TakeSettings(const Tvector& front);
    void SetDecimals(int n) { decimals = n; }

    bool headerValid = false;
    std::vector<std::string> columnNames;
    std::vector<std::string> values;
    int32_t xColumn = -1, yColumn = -1, styleColumn = -1, zColumn = -1, captionColumn = -1;
    int32_t decimals = 6;
    bool writeCaptions = false;

private:
    bool ReadMultiLineObject(gobRec* obj, const std::string& idLine);
    bool IsEmptyRecord() const;
    void TakeFields(gobRec* obj) const;
    void RecordInvalid(const std::string& firstLine);
    std::string Field(int32_t column) const;
    std::string Coordinate(const Real48& value) const;

    std::string m_invalidHeaderShownFor;
};
