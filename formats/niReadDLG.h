// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niRead.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Digital Line Graph files (".dlg") for the import paths, in the optional format (80-byte
// records) and the standard format (144-byte records, marked by ".STD" in the first 150 bytes);
// a file whose first 150 bytes hold a line feed is read as text lines instead.
//
// Two passes: the first gives the nodes (kind 3, id "P" + number) and lines (kind 1, id = the
// line number, bit 4 on both ends) in file order and indexes where each line record lies; the
// second gives the areas (kind 2), built from their line references: a positive reference walks
// the line forwards, a negative one backwards, 0 starts a new part (bit 7 on the last vertex of
// the part before and in the object's flags). A reference to a line that was not indexed is
// passed over.
//
// Line numbers, pair counts and reference counts are checked against the bytes the file holds
// before they size or drive anything; one the file cannot hold ends the reading with a line in
// the vector log.
class TReadDLG : public niRead::Tread {
public:
    void ReadHeader() override;
    bool ReadObject(gobRec* obj) override;
    // From the corner records ("NE", "NW", "SW", "SE" in the optional format, the "SW" record in
    // the standard format); from the objects when there are none.
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) override;
    // The first pass is the first half of the work, the areas the second.
    double PercentRead() const;

    bool FixedRecords() const { return m_fixedRecords; }
    int32_t RecordLength() const { return m_recordLength; }
    bool OptionalFormat() const { return m_optionalFormat; }

private:
    bool ReadRecord(std::string& record);
    // The next token of the record, or of the records after it when it is used up.
    bool TokenOnward(std::string& record, std::string& token);
    bool ReadNodeOrLine(gobRec* obj);
    bool ReadLineBody(std::string& record, gobRec* obj, bool indexing, int64_t recordStart);
    bool ReadArea(gobRec* obj);
    bool Damaged(const std::string& fault);

    bool m_fixedRecords = true;
    int32_t m_recordLength = 80;
    bool m_optionalFormat = true;
    int32_t m_pass = 1;
    bool m_stopped = false;
    std::vector<int64_t> m_linePositions;
    std::unique_ptr<gobRec> m_work;
};

// Cuts the first blank-separated token off the record (surrounding double quotes removed) and
// leaves the trimmed rest.
std::string NextDlgToken(std::string& record);
