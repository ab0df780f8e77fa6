// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DataVariant.h"
#include "data/ad_base.h"
#include "formats/MifText.h"
#include "geometry/ag_Trig.h"
#include "platform/StagedFileSet.h"
#include "vector/af_Read.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// MIF/MID pairs (see MifText) for the newer vector file front, read and written with a column
// model.
//
// Reading: `Open` reads the header: the columns go into the column model ("char" as "string",
// "smallint" and "largeint" as "integer", "float" as "decimal", "logical" as "boolean", "time"
// and "datetime" as "time" and "date/time"), the bounds of a
// "CoordSys ... Bounds" line become the extents, and the ".mid" beside the file (found without
// regard to case when the exact name is missing) is opened when columns were declared. Then one
// object at a time: points (kind 1), lines and polylines (kind 2, each section of a multiple
// polyline an object of its own), regions (kind 6, one chain per polygon) and "none" objects
// (kind 0 without chains: records without geometry, which meet no box); texts, arcs, rectangles,
// rounded rectangles and ellipses are passed over but take their MID row. The geometry's id is the object
// counter; each object's MID row, cut at the declared delimiter (TAB until one is declared), gives the
// values, and the id and caption columns, set by name, the id text and the caption. Dates, times, date-times
// and logicals are read in the format's forms ("20230115", "123000000", "T"), a largeint to all its digits; a
// quoted value may hold line ends (`mif::ReadMidRow`). An object the file ends inside, or a vertex line
// without two numbers, shows the keyword and the point count and ends the reading.
//
// Writing: `CreateFile`, `WriteGeometry` per object, `Finish` (or freeing the writer): the
// ".mif" is written when the writer finishes, with the bounds the front set and the columns of
// the model (none: "ID char(20)" and "Label char(35)", with the id text and the caption as
// values), then the body (an object of kind 0 without chains as "none"); the ".mid" beside it. Both are put
// in place together when both are complete, all or none: a write that fails leaves the old pair as it was.
// Numbers are written with a point and `decimals` decimals, text as Windows-1252.
namespace av_Mif {

class Tmif : public af_Read::Tread {
public:
    Tmif();
    ~Tmif() override;

    void OnOpen() override;
    // The extents of the "Bounds" of the header; false when the header had none.
    bool GetExtents(double& minX, double& minY, double& maxX, double& maxY) const;
    // The bounds of all objects, from one pass over them; the reading then starts again at the
    // first object. The values stay as they were when there is no object.
    void ScanExtents(double& minX, double& minY, double& maxX, double& maxY);
    bool ReadObject(shapeRec& geometry);
    // Reads on until an object whose bounds overlap the box strictly; a box whose minimum x
    // equals its maximum x lets every object through.
    bool ReadObjectInBox(shapeRec& geometry, double minX, double minY, double maxX, double maxY);
    void SetIdColumn(const std::string& name);
    void SetCaptionColumn(const std::string& name);

    const std::string& IdText() const { return m_id; }
    const std::string& CaptionText() const { return m_caption; }
    // The values of the current object's MID row by column; column defaults without a row.
    const std::vector<TVariant>& Values() const { return m_values; }
    const Tcolumns& Columns() const { return m_columns; }
    char Delimiter() const { return m_delimiter; }

    // Starts a new pair; `columns` may be nil (the id and caption columns are written then).
    bool CreateFile(const std::string& path, const Tcolumns* columns, const std::string& coordSys);
    void SetBounds(double minX, double minY, double maxX, double maxY);
    // The geometry with its row: the values by column (missing ones as the column's default).
    bool WriteGeometry(const shapeRec& geometry, const std::string& idText, const std::string& caption,
                       const std::vector<TVariant>& values = {});
    // Writes both files; false when either could not be written (the old files then stay).
    bool Finish();

    bool counterIds = false;
    int32_t decimals = 2;
    int32_t objectCounter = 0;

private:
    void TakeRow();
    void WriteRows();
    std::string RowOf(const std::string& idText, const std::string& caption,
                      const std::vector<TVariant>& values) const;

    Tcolumns m_columns;
    std::vector<char> m_letters; // the declared type of each column (`mif::Column` letters)
    char m_delimiter = '\t';
    bool m_hasBounds = false;
    double m_bounds[4] = {0, 0, 0, 0};
    std::unique_ptr<af_Read::Tread> m_mid;
    mif::ObjectReader m_objects{[this](std::string& line) { return ReadLine(line); }};
    bool m_failShown = false;
    int32_t m_sectionId = 0;
    int m_idColumn = -1;
    int m_captionColumn = -1;
    std::string m_id;
    std::string m_caption;
    std::vector<TVariant> m_values;

    // Writing.
    bool m_writing = false;
    bool m_ownColumns = false;
    std::string m_path;
    std::string m_coordSys;
    std::string m_body;
    // Table rows held for the ".mid" file and written a block at a time.
    std::string m_rows;
    // Writing: the MID file (member 0) and, once complete, the MIF file.
    platform::StagedFileSet m_outputs;
    bool m_writeFailed = false;
};

} // namespace av_Mif
