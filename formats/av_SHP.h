// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DataVariant.h"
#include "data/ad_DBF.h"
#include "formats/ShapeLayout.h"
#include "geometry/ag_Trig.h"
#include "platform/StagedFileSet.h"
#include "vector/af_Read.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Tcolumns;

// Shapefiles for the newer vector layer: reads the records of a ".shp" into the `shapeRec` its
// owner points it at (`geometry`, not owned) with the id and caption texts from named columns of
// the ".dbf", and writes records with a table made from the owner's column model or a fixed one.
// No unit factor is applied and no ".prj" is read.
//
// Reading (`CreateReader`, then `ReadObject` until false): geometry kinds are 1 point, 2 line
// and 6 polygon; the geometry's id is the record number.
//   point              one point; a coordinate that is not finite or beyond 1e12 in size skips it
//   polyline           one object per part, the part's points in chain 0
//   polygon            one object, one chain per part
//   multipoint         one point object per point
//   null and others    passed over
//   multipatch         ends the reading (a log line, no message)
// A box passes a point not outside it and a record whose box is not wholly outside it (strict
// comparisons); every part of a polyline record that meets it is returned. A box whose x1 equals
// its x2 passes everything. After each object `idText` and `caption` hold the values of the id
// and caption columns in the table row of the record (counted in file order), empty when the
// column is not set. A record that does not fit the file or whose counts do not fit the record
// ends the reading: false, and `LastError` names the file, the record and the fault.
//
// Writing (`CreateWriter`, then per object `idText`, `caption`, the attribute values and
// `WriteObject`; the destructor or `Finish` completes the files): the output kind (1, 2 or 6; 0
// takes the first object's kind among these) decides the shape type; objects of another kind
// are not written. Every non-empty chain of a line or polygon is a part (rings written clockwise,
// holes anticlockwise); a point record takes the first point. Record boxes and the file's bounds
// come from the points written. The main file, the index and the table (with a ".cpg" naming
// its code page) are written beside their targets and put in place together when all are
// complete; a write that fails anywhere leaves the old files as they were.
class Tshp {
public:
    static std::unique_ptr<Tshp> CreateReader(const std::string& path);
    // With a column model the table has its columns (name, type letter, width, decimals) and each
    // record the values of `attributeValues`; without one, unless `noTable`, the columns AREA,
    // PERIMETER, ID and CAPTION.
    static std::unique_ptr<Tshp> CreateWriter(const std::string& path, const Tcolumns* columns,
                                              int32_t outputKind, bool noTable = false);
    ~Tshp();
    Tshp(const Tshp&) = delete;
    Tshp& operator=(const Tshp&) = delete;

    bool IsOpen() const { return m_main.IsOpen() || m_files.IsOpen(); }
    const std::string& LastError() const { return m_error; }

    // The header box of a file being read.
    const shape::Box& Bounds() const { return m_bounds; }
    // Column names of the table being read.
    const std::vector<std::string>& ColumnNames() const { return m_columnNames; }
    // Find the column by name (without regard to case); -1 when there is none.
    void SetIdColumn(const std::string& name);
    void SetCaptionColumn(const std::string& name);

    bool ReadObject(double x1, double y1, double x2, double y2);
    // The value in the column of the current record's row; null when there is none.
    TVariant FieldValue(int column);
    double PercentDone() const { return m_main.PercentDone(); }

    bool WriteObject();
    // Writes the headers and puts the files in place; false when a write failed.
    bool Finish();

    shapeRec* geometry = nullptr;
    std::string idText;
    std::string caption;
    // Writing with a column model: one value per column.
    std::vector<TVariant> attributeValues;

private:
    Tshp() = default;
    bool OpenFile(const std::string& path);
    bool Create(const std::string& path, const Tcolumns* columns, int32_t outputKind, bool noTable);
    bool NextRecord();
    bool Fail(const std::string& fault);
    void TakeRowTexts();
    bool FlushRecords();
    void WriteTable(const std::vector<Txyvalues>& parts);

    af_Read::Tread m_main;
    // Writing: the main file, its index, its table and the table's ".cpg".
    platform::StagedFileSet m_files;
    ad_DBF::Tdbf m_table;
    std::string m_path;
    std::string m_error;
    shape::Box m_bounds;
    std::vector<std::string> m_columnNames;
    int m_idColumn = -1;
    int m_captionColumn = -1;

    // Reading: the record in progress.
    std::vector<uint8_t> m_content;
    shape::RecordView m_record;
    int32_t m_recordNumber = 0;
    int32_t m_row = -1;
    int32_t m_nextPart = 0; // polyline part or multipoint point still to return
    bool m_inRecord = false;
    bool m_ended = false;

    // Writing.
    bool m_writing = false;
    bool m_failed = false;
    int32_t m_outputKind = 0;
    int32_t m_shapeType = shape::NullShape;
    bool m_hasTable = false;
    bool m_ownColumns = false;
    int32_t m_recordsWritten = 0;
    int64_t m_mainLength = shape::HeaderBytes;
    int64_t m_indexLength = shape::HeaderBytes;
    bool m_anyBounds = false;
    std::vector<uint8_t> m_mainBuffer;
    std::vector<uint8_t> m_indexBuffer;
};
