// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niRead.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The tables of a Vector Product Format library (the VMap Level 0 discs): a header of column
// definitions followed by fixed or variable-length records, little-endian. `Tvpf` reads the
// header and the shared field types; `TvEdge`, `TvFace` and `TvPoints` turn the edge, face and
// entity node tables of one tile into drawing objects. Coordinates stay in decimal degrees.
//
// Every count, length and offset read from a table or an index is checked against the bytes the
// file holds; a record that runs past the end ends the table. Join tables are named by columns
// of the header: a name other than letters, digits, "_" and "." (no separator, no "..") or one
// that would leave the coverage folder opens nothing, with a line in the vector front's log.

// The VPF null integer (bytes 00 00 00 80).
constexpr int32_t VpfNullInteger = INT32_MIN;
// A column without a join table.
constexpr uint8_t VpfNoJoin = 255;

struct TvCol {
    std::string name; // lower case
    char type = 0;
    int32_t count = -1; // element count; -1 for "*" (variable length)
    char keyType = 0;
    int32_t byteSize = 0; // 4 for I, 2 for S, the element count for T, else 0
    // The last triplet read: total width and the three values.
    int32_t tripletWidth = 0;
    uint32_t tripletId = 0, tripletTile = 0, tripletExternal = 0;
    bool join = false; // the name holds a point
    uint8_t joinIndex = VpfNoJoin;
};

class Tvpf;

struct TvJoin {
    std::string name;
    std::unique_ptr<Tvpf> table;          // open only when the feature table is present
    std::unique_ptr<niRead::Tread> index; // open only when the index is present
};

class Tvpf : public niRead::Tread {
public:
    Tvpf();
    ~Tvpf() override;

    void ReadHeader() override;
    // Opens a join entry per join column, in column order, from the coverage folder.
    void OpenJoinTables();
    // Closes the table and its join tables.
    void CloseTable();
    // The triplet of the column at the read position; false when it runs past the end.
    bool ReadTriplet(TvCol& column);
    // Names the object after the feature of the join table (see the source for the record
    // layout); leaves the name alone when the table, its index or the record is missing.
    void ReadFeatureName(size_t joinIndex, gobRec* object, int32_t featureId);

    // A 4-byte integer; false when fewer than 4 bytes remain.
    bool ReadInt32(int32_t& value);
    bool ReadFloat(float& value);
    // Skips a column this reader does not interpret; false when its size is unknown or it runs
    // past the end.
    bool SkipColumn(const TvCol& column);

    std::vector<TvCol> columns;
    std::vector<TvJoin> joins;
    int64_t dataStart = 0;
    int32_t recordSize = 0;
    int32_t variableCount = 0;
    bool headerRead = false; // the header parsed within the file
    // The folder the join tables are looked up in, ending with "/".
    std::string coverageFolder;
};

class TvEdge : public Tvpf {
public:
    // A line of the next edge: its vertices, "left|right" face id, and the name and column
    // position of the last feature join that is set. False at the end of the table.
    bool ReadObject(gobRec* object) override;
};

struct TfaceFeature {
    int32_t joinIndex = -1;
    int32_t featureId = -1; // -1 for none
};

class TvFace : public Tvpf {
public:
    std::vector<TfaceFeature> faceMap; // one per face record, in file order
    // Opens the join tables and reads every face record into the face map.
    void LoadFaceMap();
    // Copies the polygons file to the target: a polygon whose id is a face number with a
    // feature is named after it and written, other polygons are dropped, other kinds kept.
    // False when the target could not be written.
    bool AssignFeatures(const std::string& polygons, const std::string& target);
};

class TvPoints : public Tvpf {
public:
    // A point symbol of the next entity node, named after its feature. False at the end.
    bool ReadObject(gobRec* object) override;
};
