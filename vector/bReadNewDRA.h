// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileHandle.h"
#include "vector/NewerDrawingRecord.h"
#include "vector/btypes.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Reader of drawing files of the newer variant (48-byte record headers with double extents, a
// key=value text per record, double coordinates, polygons built from shared edges) into drawing
// objects. It reads forward only and never writes.
//
// Taken are points (kind 1), lines (2), polygons (6), texts (20) and polygons built from rings
// (52); rings (5) and lines met on the way are remembered by id so that later polygons find
// their edges, also edges that lie outside the box. Damaged records (lengths that do not
// advance, counts that do not fit the record) end the reading or are passed over; the reader
// never reads past a record. A polygon record may use each stored edge at most twice (once each
// way round, for an edge that runs into the polygon and back): one that asks for more would make
// a few kilobytes of file into millions of vertices, and is refused and passed over, with the
// file and record named in `LastFault`. No messages are shown.
class TnewDra {
public:
    // Opens the file and reads the file header; a missing file gives a reader that reports the
    // end at once.
    explicit TnewDra(const std::string& path);
    ~TnewDra();
    TnewDra(const TnewDra&) = delete;
    TnewDra& operator=(const TnewDra&) = delete;

    // Resets obj and reads records until one is taken; false at the end, obj then empty. The
    // box is lower-left x1, y1 and upper-right x2, y2; it is tested strictly unless noBoxTest.
    bool ReadObject(gobRec* obj, bool noBoxTest, double x1, double y1, double x2, double y2);

    double fileMinX = 0, fileMinY = 0, fileMaxX = 0, fileMaxY = 0;

    // The last record refused, naming the file and the record; empty when none was.
    const std::string& LastFault() const { return m_fault; }

private:
    bool ReadHeaderAt(int64_t position, NewerRecordHeader& header) const;
    bool ReadAt(int64_t position, void* buffer, int64_t count) const;
    bool DecodeRecord(gobRec* obj, const NewerRecordHeader& header);
    bool AppendRingPoints(gobRec* obj, int32_t ringId);
    bool AppendEdgePoints(gobRec* obj, int64_t edgeId);

    std::string m_path;
    std::string m_fault;
    platform::FileHandle m_file;
    int64_t m_fileSize = 0;
    int64_t m_recordPosition = 0;
    // Position of every line and ring record met so far, by numeric id; the first record of an
    // id is the one found.
    std::unordered_map<int32_t, int64_t> m_edges;
    // How often each edge is used by the polygon record being read.
    std::unordered_map<int32_t, int> m_edgeUses;
    int64_t m_decodingAt = 0;
};
