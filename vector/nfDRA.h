// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileHandle.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The fast reader of old-variant drawing files: it reads records straight into integer screen
// points (and, on request, the real coordinates as doubles) without building drawing objects.
// Files below the size limit ("limits" / "file size" of the main configuration file, default
// 20 000 000 bytes) are read from one memory image shared by all fast readers and kept while
// the same path is read again; larger files are read from the file. Extents are taken in
// hundredths (versions 239 and above). Names and ids are read in the short form only.
//
// A damaged record (a length that does not advance or runs past the end) ends the reading.
namespace nfDRA {

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

class Tdra {
public:
    Tdra() = default;
    ~Tdra();
    Tdra(const Tdra&) = delete;
    Tdra& operator=(const Tdra&) = delete;

    // Opens the file and reads its header; false when it cannot be opened or the header is short.
    bool LoadOld(const std::string& path);
    // Reads records until one is taken; false at the end. A box of x1 = x2 and y1 = y2 is no box;
    // otherwise a record is taken when its extents overlap the box strictly.
    bool ReadInBox(double x1, double y1, double x2, double y2);
    bool ReadNext() { return ReadInBox(0, 0, 0, 0); }
    void Rewind() { m_position = 24; }
    // The next record is read at the position (a record's start; the header's 24 bytes are none).
    void Seek(int64_t position) { m_position = std::max<int64_t>(position, 24); }
    int64_t FileSize() const { return m_fileSize; }
    double PercentDone() const;

    // Screen conversion: x pixel = round((x − originX) / scale), y pixel = round((originY − y) /
    // scale), or flipHeight minus that when flipHeight is 1 or more.
    double originX = 0, originY = 0, scale = 1;
    int flipHeight = 0;
    bool keepRealPoints = false;

    std::vector<ScreenPoint> screenPoints;
    std::vector<std::array<double, 2>> realPoints;
    std::vector<int> partStarts; // vertex index where each part starts; the first is 0
    int screenMinX = 100000, screenMinY = 100000, screenMaxX = -100000, screenMaxY = -100000;
    double fileMinX = 0, fileMinY = 0, fileMaxX = 0, fileMaxY = 0;

    // The current record.
    int64_t recordStart = 0;
    int kind = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int32_t styleNumber = 0;
    uint8_t flags = 0, placement = 0, sizeFactor = 100;
    std::array<uint8_t, 8> params{};
    double textHeight = 0, labelDx = 0, labelDy = 0, angle = 0; // angle in degrees
    std::string name, id;
    int vertexCount = 0;

    std::string filePath;
    bool fromMemory = false;

    int PartLength(size_t part) const;

private:
    bool ReadAt(int64_t position, void* target, int64_t count);
    void DecodePayload(const std::vector<uint8_t>& payload, size_t vertexOffset);
    void AddVertex(double x, double y, uint8_t flag);

    platform::FileHandle m_file;
    int64_t m_fileSize = 0;
    int64_t m_position = 24;
    std::vector<uint8_t> m_record;
};

} // namespace nfDRA
