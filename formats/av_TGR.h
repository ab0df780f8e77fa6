// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"
#include "vector/af_Read.h"
#include "vector/av_file.h"

#include <cstdint>
#include <string>
#include <vector>

// Reader of the line features of TIGER/Line files (file-type code 52) for the newer vector file
// front. The complete-chain records of the record type 1 file give each feature's name,
// classification and end points; the shape points come from the record type 2 file beside it
// (the same name with its last character replaced by "2"), whose records are read alongside in
// the same order of TLIDs. Without that file a feature is its two end points.
//
// Positions count characters from 1; a field past the end of a short record reads blank.
// Coordinates are millionths of a degree, x the longitude and y the latitude.
//
// Which features come out depends on the label mode: 0 by classification (kept when the class
// filter is empty or holds the feature's lower-case class letter; the id is the TLID), 1 county
// boundaries and 3 tract boundaries (the default: kept when the left and right codes differ,
// which make the id joined by "|"); mode 2 returns nothing.
namespace av_TGR {

class Ttiger : public af_Read::Tread {
public:
    Ttiger();

    // Opens the shape-point file beside the record type 1 file (called by `Open`).
    void OnOpen() override;

    // The next accepted feature with points; false at the end of the file.
    bool ReadObject(shapeRec& geometry);
    // The next accepted feature whose bounds overlap the box strictly; a box whose minimum x
    // equals its maximum x lets every feature through.
    bool ReadObjectInBox(shapeRec& geometry, double minX, double minY, double maxX, double maxY);
    // Reads every feature from the current position for the bounds of their lines, then goes
    // back to that position; the record counter starts again at 0. The values stay as the
    // caller gave them when no feature is found.
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY);

    const std::string& Id() const { return m_idText; }
    // The feature name, or a blank when it has none.
    const std::string& Caption() const { return m_name; }
    // The category of the classification letter (label mode 0).
    const std::string& Category() const { return m_category; }
    int32_t RecordCount() const { return m_recordCounter; }

    int32_t labelMode = 3;
    // Lower-case classification letters to keep in mode 0; empty keeps all.
    std::string classFilter;
    const std::vector<std::string> categoryNames;

private:
    void ReadShapeRecord();

    af_Read::Tread m_shapes;
    std::string m_shapeRecord;
    std::string m_shapeTlid;
    // The shape record in hand is one the file holds (not read past its end).
    bool m_shapeValid = false;
    std::string m_category;
    std::string m_idText;
    std::string m_name;
    int32_t m_recordCounter = 0;
};

// TIGER/Line in the newer vector file front (default label mode): the reader's id, caption and
// category are the object's id text, caption and base.
class TTigerFormatReader : public av_file::TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& current) override;
    av_file::Textent Extent() const override { return m_extent; }
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;

private:
    Ttiger m_reader;
    av_file::Textent m_extent;
};

} // namespace av_TGR
