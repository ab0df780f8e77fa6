// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileSystem.h"
#include "vector/btypes.h"
#include "vector/nVectorFile.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class TmyIniFile;
namespace nDataRead {
class TdataRead;
}

// The export file (".kte"): the plain-text exchange form of drawing objects. One "[header]"
// section with the object count, the extents, the units and the attribute field list, then
// one "[object N]" section per object (complex polygons add one "[object N-loop j]" section per
// part). Lines end with CR LF; texts are 8-bit (Windows-1252); numbers carry a point.
//
// Writing streams the object sections into a staging file while the running extents and the
// count grow; `Finish` then writes the header's closing keys and appends the staging file, so a
// file of any size is written in one pass with its header first.
//
// Reading loads the whole file as an in-memory ini file. With an attribute table path set, the
// writer takes each object's fields from that dBase table (matched on its key column, column 0)
// and the reader builds a new dBase table there from the fields it finds.
class TreadKTE {
public:
    TreadKTE();
    ~TreadKTE(); // finishes a file still being written
    TreadKTE(const TreadKTE&) = delete;
    TreadKTE& operator=(const TreadKTE&) = delete;

    // False when the file is missing (an empty name and "none" count as missing); otherwise the
    // header is read and the result is whether it announces any object.
    bool ReadHeader(const std::string& fileName);
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) const;
    // The next object; false when every announced object is read or a section has an unknown
    // type.
    bool ReadObject(gobRec* obj);
    double PercentDone() const;

    // Starts a new file. Raises `KteWriteError` when the file or its staging file cannot be
    // made.
    void CreateFile(const std::string& fileName);
    void ResetExtents();
    // Writes lines, polygons, points, texts, arrows and notes; other kinds are passed over.
    // `extraKeys` holds comma-separated key=value pieces written after the id.
    void WriteObject(const gobRec* obj, bool withName, bool withStyle, bool withCoordinates,
                     const std::string& extraKeys);
    void WriteObjectAll(const gobRec* obj);
    void Finish();

    std::string fileName;
    std::string attributeTable; // empty: no attribute table
    int32_t objects = 0;
    int32_t objectsDone = 0;
    double unitFactor = 1.0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int32_t decimals = 3;
    bool writing = false;

private:
    void WriteFieldList();
    void WriteAttributes(const gobRec& obj);
    void WriteVertices(const gobNodeRec* from, const gobNodeRec* to, int32_t count);
    void StageLine(const std::string& line);
    // The highest n of the file's "object n" sections: no more objects can be read.
    int32_t HighestObjectSection() const;
    void OpenAttributeTableForReading(int fieldCount);
    void ReadAttributes(const std::string& section, const std::string& id);
    void ReadVertices(gobRec* obj, const std::string& section);
    void ReadLoops(gobRec* obj, const std::string& section, int loops);

    std::unique_ptr<TmyIniFile> m_ini;
    std::unique_ptr<nDataRead::TdataRead> m_attributes;
    // The streams' buffers: large, so that each write call carries a block of many objects.
    // Declared before the streams, which use them until they are gone.
    std::vector<char> m_outputBuffer, m_stagingBuffer;
    // The export is written under a temporary name beside its target and takes the target's
    // place when it is finished, so that a failed or killed export leaves the old file whole.
    platform::StagedFile m_target;
    std::ofstream m_output;
    std::ofstream m_staging;
    std::string m_stagingPath;
};

// A file of the export writer could not be made or written; names the file.
class KteWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The export file as the vector file front (nVector) reads and writes it: reading takes the
// front's attribute table, writing its attribute table and decimals; positions are object
// numbers. A writer's fault ends up as a line in the front's log.
class TexportVectorFile final : public TvectorFile {
public:
    bool Open(const std::string& path, const Tvector& front, TvectorPlace place) override;
    bool Create(const std::string& path, const Tvector& front, TvectorPlace place) override;
    bool Close() override;
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) const override;
    bool ReadObject(gobRec* obj, TvectorPlace place) override;
    bool WriteObject(gobRec* obj, TvectorPlace place) override;
    double PercentDone() const override;
    void Rewind(TvectorPlace place) override;
    void Seek(int64_t to, TvectorPlace place) override;
    void SetDecimals(int decimals) override;

private:
    std::unique_ptr<TreadKTE> m_file;
};
