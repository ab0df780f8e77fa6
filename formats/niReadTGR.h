// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niRead.h"

#include <cstdint>
#include <string>

// The complete chains of a TIGER/Line file set for the import paths: each record of the type 1
// file (".rt1") becomes a line from its start to its end point through the shape points of the
// type 2 file beside it (the same name, last character "2"), whose records are read alongside in
// the same order of line ids. Without a type 2 file a line is its two end points. Coordinates are
// millionths of a degree, x the longitude and y the latitude; shape points of longitude 0 are
// blanks of the record and are passed over.
//
// What is kept follows the data type: "county" (type 1) and "tract" (type 3, the default) keep
// the boundaries, the lines whose left and right codes differ, with the two codes joined by "|"
// as id; any other text (type 0) keeps the line features whose class letter, lower-cased, it
// holds (an empty text keeps all), with the line id as id and a style by class. A line of fewer
// than two vertices is passed over. The name is the feature name, a blank when it has none.
class Ttiger : public niRead::Tread {
public:
    Ttiger();

    // Opens the type 2 file and takes its first record.
    void ReadHeader() override;
    bool ReadObject(gobRec* obj) override;

    void SetDataType(const std::string& text);
    int32_t DataType() const { return m_dataType; }

    // The style of a feature class (letter and digit) in the default style set; 0 for none.
    static int32_t ClassStyle(char letter, char digit);

private:
    void NextShapeRecord();

    int32_t m_dataType = 3;
    std::string m_dataTypeText;
    niRead::Tread m_shapes;
    std::string m_shapeRecord;
    std::string m_shapeLineId;
    bool m_shapeValid = false;
};
