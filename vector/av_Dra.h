// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DataVariant.h"
#include "data/ad_base.h"
#include "data/af_strings.h"
#include "geometry/ag_Chain.h"
#include "platform/FileHandle.h"
#include "vector/NewerDrawingRecord.h"
#include "vector/av_OldDRA.h"
#include "vector/av_base.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Reader of drawing files of either variant into `TvecObject`s, for the newer vector layer (not
// the fast reader of the same name in nfDRA), and the rewriting of any drawing file in the old
// variant.
//
// Newer variant (the 32-bit value 100 at offset 4): a run of records, each a 48-byte header
// (length, kind, extent as doubles, numeric id, text length), a key=value text in tree form
// ("group=key=value,key=value" lines separated by CR) and a body. The file header (kind 100)
// and further header records (101 to 103) declare the attribute columns in their "data field"
// branch. Taken are points (1), lines (2), polygons (6), texts (20), polygons built from rings of
// shared edges (52, read as polygons of kind 6), rasters (60) and grids (61); rings (5) and
// lines are remembered by id as they are met, so a polygon finds the edges stored before it (also
// edges outside the box). A polygon whose ring or edge is not found, and a record whose fields or
// counts do not fit it, are passed over; a record length shorter than a header or running past
// the end of the file ends the reading. A raster or grid object keeps this reader's file handle
// and the position of its rows or cells: read them while the reader lives.
//
// Old variant (first byte 240): read through an owned `ToldDra`. Any other file reads as empty.
//
// Texts of a taken object: "object" caption, id, feature (the base text); "label" x, y, tipx,
// tipy, rotation, hjustify ("left", "right", "stretch", "curved"), vjustify ("top", "centre");
// "text" height; "data" one value per declared column (by name, any case), converted by the
// column's type; columns the record does not name take their default values.
namespace av_Dra {

class Tdra {
public:
    // Opens a drawing file of either variant; a missing file, or one of neither variant, gives a
    // reader that reports the end at once.
    static std::unique_ptr<Tdra> CreateReader(const std::string& path);
    ~Tdra();
    Tdra(const Tdra&) = delete;
    Tdra& operator=(const Tdra&) = delete;

    // Reads the next object meeting the box into the object; a box whose x1 equals its x2 is no
    // box. Newer-variant records meet the box when their extents overlap it, edges included (or
    // when the file's min x equals its max x); old-variant records as `ToldDra` tests them.
    // False at the end.
    bool ReadObject(TvecObject& object, double x1, double y1, double x2, double y2);
    bool ReadNextInto(TvecObject& object) { return ReadObject(object, 0, 0, 0, 0); }
    // Into the reader's own object.
    bool ReadNextObject() { return ReadNextInto(m_object); }
    // Clears the object and the text tree of the record read last.
    void ClearObject(TvecObject& object);

    // Rewrites the source as an old-variant drawing file at the target. A newer-variant source
    // is read object by object and written through a `ToldDra` (rasters and grids, which the old
    // variant cannot hold, are left out); an old-variant source is copied as it stands. The
    // target is replaced whole when the conversion is complete; equal paths rewrite the file in
    // place. False, both files as they were, when the source is of neither variant or a step
    // fails.
    static bool ConvertToOld(const std::string& source, const std::string& target);

    // Reads the column declarations of a header text (its "data field" branches).
    void LoadColumnDefinitions(const std::string& text);

    bool IsNewerVariant() const { return m_file.IsOpen(); }
    bool IsOldVariant() const { return m_delegate != nullptr; }
    TvecObject& Object() { return m_object; }
    const Tcolumns& Columns() const { return m_columns; }
    // The current object's "data" values, one per column.
    const std::vector<TVariant>& Values() const { return m_values; }
    const std::vector<std::string>& ColumnNames() const { return m_columnNames; }
    // The text of the record read last.
    const TstringTree& ObjectText() const { return m_objectText; }
    const TstringTree& HeaderTree() const { return m_headerTree; }
    // Where the record being examined starts.
    int64_t RecordPosition() const { return m_recordPosition; }

    double fileMinX = 0;
    double fileMinY = 0;
    double fileMaxX = 0;
    double fileMaxY = 0;

private:
    Tdra() = default;
    bool ReadDelegate(TvecObject& object, double x1, double y1, double x2, double y2);
    bool ReadAt(int64_t position, void* buffer, int64_t count) const;
    bool ReadHeaderAt(int64_t position, NewerRecordHeader& header) const;
    bool ReadText(int64_t position, const NewerRecordHeader& header, std::string& text) const;
    bool ReadBody(int64_t position, const NewerRecordHeader& header, std::vector<uint8_t>& body) const;
    bool DecodeRecord(TvecObject& object, int64_t position, const NewerRecordHeader& header);
    void ApplyText(TvecObject& object);
    bool BuildRingChain(TvecObject& object, int32_t ringId, size_t chain, int64_t& pointBudget);

    std::unique_ptr<ToldDra> m_delegate;
    platform::FileHandle m_file;
    int64_t m_fileSize = 0;
    NewerRecordHeader m_header;
    TstringTree m_objectText;
    // File position of the first line or ring record of each numeric id.
    std::unordered_map<int32_t, int64_t> m_edges;
    TvecObject m_object;
    TstringTree m_headerTree;
    TchainFactory m_chainFactory;
    Tcolumns m_columns;
    std::vector<TVariant> m_values;
    std::vector<std::string> m_columnNames;
    int64_t m_recordPosition = 0;
};

} // namespace av_Dra
