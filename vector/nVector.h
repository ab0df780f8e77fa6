// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/bReadDRA.h"
#include "vector/btypes.h"
#include "vector/nVectorFile.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The shared cache service for files on network drives. It is switched off, as it always was:
// every file is read where it lies, no file counts as a network file and no copy is ever made,
// so none is dropped.
class Tcache {
public:
    bool IsNetworkFile(const std::string& path) const;
    // Deletes the cached copy of a network file; with the service off there is none.
    void DropCopy(const std::string& path);
};

// The one cache service, made by the first front.
Tcache& SharedCache();

// The formats the front knows, one row each: the file-type code (nTypes), the name its log lines
// give, what the front does with it and the object that reads and writes it (`TvectorFile`;
// nil where this build has no converter for the format). The object store's own formats
// (drawing files, point tables, export files) are `OwnFormats` in nVector.cpp; every other
// format registers itself from formats/ with one row of `RegisteredVectorFormats`.
//
// Adding a format:
// 1. Its converter in a unit of its own in formats/ (<unit>.cpp and .h, one line in the folder's
//    CMakeLists.txt): a `niRead::Tread` subclass, which needs no wrapping by hand (its row names
//    `MakeConverterFile<TheConverter>`, formats/ConverterVectorFile.h), or a class that
//    implements `TvectorFile` (nVectorFile.h) for the abilities its row names.
// 2. Its file-type code: the named constant in base/nTypes.h, where the file type is registered.
// 3. Its registration row in formats/FormatRegistry.cpp, with the abilities the converter has;
//    the row's name is what log lines say of the format.
// 4. The table test (tests/vector/nVector_test.cpp) and the registration test
//    (tests/formats/FormatRegistry_test.cpp) list every row: add it there too.
// Nothing in vector/ changes: opening, creating, appending, reading, writing, the log lines of a
// format without a converter and `IsVectorFileType` all follow the row.
enum VectorFormatAbility : unsigned {
    VectorFormatReads = 1,   // read object by object
    VectorFormatWrites = 2,  // written object by object
    VectorFormatAppends = 4, // objects are added behind those a file holds
    VectorFormatListed = 8,  // `IsVectorFileType` answers true
};

using MakeVectorFile = std::unique_ptr<TvectorFile> (*)();

struct TvectorFormatRow {
    int32_t code;
    const char* name;
    unsigned abilities;
    MakeVectorFile make;
};

// The front's table: its own rows and the registered ones, in the order of the codes.
std::span<const TvectorFormatRow> VectorFormatTable();

// The rows the formats of formats/ register with this front, defined by the registration table
// there (formats/FormatRegistry.cpp). The front asks for them on its first look-up, so every
// program that uses the front links them; none can be lost by the linker.
std::span<const TvectorFormatRow> RegisteredVectorFormats();

// The one front to every vector file read or written object by object. The file-type code of
// the path picks the row of the format table, and the row's object does the format's part; a
// format without a row, or whose reader or writer this build lacks, answers false and leaves a
// line naming the format in the log (see `VectorLogLines`), never a message and never an empty
// read that looks like success. An allocation that fails while a format opens, rewinds or reads
// a file ends the reading the same way: false, a line naming the file, and the file closed.
//
// Appending to a drawing file (`OpenAppend`) leaves the reads at the first record, so that a
// caller can read the objects and write them back in place (`Seek` to an object's position,
// then `WriteObject`); a write that no read and no `Seek` placed since opening or `Rewind` goes
// behind the last record.
class Tvector {
public:
    Tvector();
    ~Tvector();
    Tvector(const Tvector&) = delete;
    Tvector& operator=(const Tvector&) = delete;

    static std::unique_ptr<Tvector> CreateOpen(const std::string& path);
    static std::unique_ptr<Tvector> CreateOutput(const std::string& path);
    static std::unique_ptr<Tvector> CreateAppend(const std::string& path);

    bool Open(const std::string& path);
    bool CreateFile(const std::string& path);
    bool OpenAppend(const std::string& path);
    // Closes the file. A file being written takes its target's place now: false when it did not
    // (a write or the final rename failed; the target stays as it was), with a line in the log.
    bool Close();

    bool ReadObject(gobRec* obj);
    bool ReadObjectInBox(gobRec* obj, double x1, double y1, double x2, double y2);
    bool WriteObject(gobRec* obj);
    bool WriteObjectOnLayer(gobRec* obj, const std::string& layer);

    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) const;
    double PercentDone() const;
    void Rewind();
    void Seek(int64_t position);
    void SyncPosition();
    int64_t DrawingPosition() const;
    void DeleteObjectAt(int64_t position);
    int CountKind(int kind);
    bool SameValue(double a, double b) const;
    void SetDecimals(int n);
    void SetOutputKind(int kind) { outputKind = kind; }
    void SetAttributeTable(const std::string& path) { attributeTable = path; }
    void TakeFastObject(gobRec* obj);
    // The open drawing file's record; nil when no drawing file is open.
    draFileRec* DrawingFile() const;

    int32_t outputKind = 0;
    // Handed to the shapefile writer: while 0 it makes the table of its default fields.
    uint8_t shapefileOption = 0;
    bool open = false;
    bool fromCache = false;
    bool writing = false;
    std::string filePath;
    std::string attributeTable;
    // Handed to the point table reader (dBase, Access and Excel tables): the table within the
    // file and the names of its columns.
    std::string tableName;
    std::string xColumnName;
    std::string yColumnName;
    std::string idColumnName;
    std::string styleColumnName;
    // The field list a new point table is made from; empty: the default list.
    std::string pointTableFieldList;
    int32_t decimals = 6;
    // Handed to the location list writer: a caption column.
    bool locationCaptions = false;
    // Handed to the line list writer: how ids are written (0 serial number, 1 style number,
    // 2 the object's id).
    int32_t lineParameter = 0;
    // MIF: ids are the object numbers, not the first field of the MID rows; the dBase table the
    // MID rows are copied into when a file is opened (none when empty); the attribute table's
    // column that holds the object ids when writing; the coordinate system written.
    bool counterIds = false;
    std::string midTable;
    std::string attributeIdColumn;
    std::string coordSys;
    // Idrisi vector writer: the feature count of the header until the file is closed, and what
    // "ID or Value" carries (1 the style number, 2 the object's id, else the feature number).
    int32_t featureCount = 0;
    int32_t idMode = 0;
    // Handed to the NTF reader before opening: objects keep their raw feature codes as style
    // numbers, for a later step to choose and style them.
    bool ntfFeatureCodes = false;
    // Handed to the DXF reader before opening: not 0 ignores the header extents.
    uint8_t dxfReadingOption = 0;
    // Handed to the DXF writer: the layers of its LAYER table (none when empty).
    std::vector<std::string> dxfOutputLayers;
    // The DXF reader's layer list (its layer filter) as it stands once the file is open; empty
    // for other formats.
    std::vector<std::string> dxfLayers;
    bool useFastReader = false;
    // Writing divides the extents and vertices of a copy of the object by 1000; the caller's
    // object stays as it was.
    bool divideBy1000 = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double tolerance = 0;
    gobRecPtr currentObject;
    int32_t fileType = 0;
    // Of the last object read: in the linked drawing's file for an object read through one.
    int64_t position = 0;
    int64_t nextPosition = 0;
    int32_t objectsRead = 0;

private:
    bool Unsupported(const std::string& path, int32_t code, const char* what);
    // Frees the format object after an allocation failed inside it: the file reads as closed.
    void DropAfterAllocationFailure();
    void FindRealExtents();
    TvectorPlace Place() { return {position, nextPosition}; }
    TdrawingVectorFile* Drawing() const;

    // The open file's format object; one at a time, made by opening or creating, freed by
    // `Close`.
    std::unique_ptr<TvectorFile> m_file;
};

bool VectorFileExtents(const std::string& path, double& minX, double& minY, double& maxX, double& maxY);
bool IsVectorFileType(int32_t code);

// Lines logged by the fronts (a format this build cannot read or write, a writer's refusal),
// oldest first; also written to the standard log stream.
const std::vector<std::string>& VectorLogLines();
void ClearVectorLogLines();
