// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ndDBF.h"
#include "formats/ShapeLayout.h"
#include "formats/niRead.h"

#include <cstdint>
#include <string>
#include <vector>

class Tvector;

// Shapefiles (".shp" with its ".shx" index, ".dbf" table and ".prj" text) for the vector front
// `Tvector` and the import tools, read into and written from drawing objects.
//
// Reading multiplies every coordinate by the unit factor: 0.3048006096012192 when the preference
// "Miscellaneous:Assume shape files in feet" is "yes" or the ".prj" names "foot_us" (any case),
// else 0.3048 when it names "foot", else 1. A file whose bytes 2 and 3 do not read 2599 has no
// objects. The extents are the header's box times the factor.
//   point              a point symbol (kind 3); a coordinate not finite or beyond 1e12 in size
//                      skips the record
//   polyline           one line (kind 1) per part, all with the record's number as id and name
//   polygon            one polygon (kind 2) of all parts: the last vertex of each part but the
//                      last carries the pen-up flag
//   multipoint         one point symbol per point
//   multipatch         ends the reading with "ArcView Multi-Patch objects are not supported"
//   null and others    an object without vertices
// A record that does not fit the file, or whose counts or part starts do not fit the record,
// ends the reading: a log line naming the record and the fault, and "Shape import error".
//
// Writing: the output kind (1 line, 2 polygon, 3 point symbol, 21 written as a line; 0 takes the
// first object of kind 1 to 3) decides the shape type; other objects are not written. The
// pen-up runs of a line or polygon become its parts; records carry the box of their vertices
// and the header the box of the objects written (9.9e32 and -9.9e32, type 0, when none was).
// Unless `noTable`, the ".dbf" gets AREA (hectares for polygons), PERIMETER, ID, caption and
// style. Polygon rings are written clockwise, holes anticlockwise. The index and table are
// written beside the main file and put in place together with it when it is closed, all or
// none: a write that fails anywhere leaves the old files as they were.
class TreadSHP : public niRead::Tread {
public:
    TreadSHP();
    ~TreadSHP() override;

    void ReadHeader() override;
    bool ReadObject(gobRec* obj) override;
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) override;
    void WriteHeader() override;
    void WriteObject(gobRec* obj) override;
    void WriteTrailer() override;

    // The vector front writes in its output kind, with the table unless its shapefile option
    // says otherwise.
    void TakeSettings(const Tvector& front);

    std::string TablePath() const { return shape::CompanionPath(m_path, "dbf"); }
    std::string IndexPath() const { return shape::CompanionPath(m_path, "shx"); }
    // The fault that ended the reading; empty while none did.
    const std::string& Fault() const { return m_fault; }

    double unitFactor = 1.0;
    int32_t outputKind = 0;
    bool noTable = false;
    std::vector<std::string> projectionText;

private:
    bool NextRecord();
    bool Damaged(const std::string& fault);
    void WriteTableRecord(gobRec* obj);
    int32_t ShapeTypeOfOutput() const;

    bool m_headerRead = false;
    bool m_isShapefile = false;
    bool m_ended = false;
    double m_boxMinX = niRead::NoExtentMin, m_boxMinY = niRead::NoExtentMin;
    double m_boxMaxX = niRead::NoExtentMax, m_boxMaxY = niRead::NoExtentMax;
    std::string m_fault;

    // The record in progress: a polyline returned part by part, a multipoint point by point.
    std::vector<uint8_t> m_content;
    shape::RecordView m_record;
    int32_t m_recordNumber = 0;
    int32_t m_nextPart = 0;
    bool m_inRecord = false;

    int32_t m_recordCounter = 0;
    int64_t m_mainLength = 0;
    std::vector<uint8_t> m_index;
    std::vector<uint8_t> m_recordBytes;
    ndDBF::Tdbf m_table;
    bool m_hasTable = false;
    int m_indexMember = -1;
};
