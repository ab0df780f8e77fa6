// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"
#include "vector/af_Read.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Reader and writer of old-variant drawing files (".dra": a 24-byte file header, 24-byte record
// headers, 13-byte vertex entries of 6-byte reals) for the newer vector layer. It fills or takes
// a `shapeRec` its owner points it at (`geometry`, not owned) and keeps the record's texts, style
// number and label settings in fields of its own. One object serves either reading or writing.
//
// Reading (`CreateReader`, then `ReadObject` until it gives false): records of the kinds below
// are taken, every other kind is passed over. After each read the owner takes the geometry and
// the fields (name, id, style number, label offset, rotation, text height, `Alignment`). Fields
// a record kind does not carry keep the values of earlier records.
//
//   record kind        geometry kind
//   1, 21, 24          2 line
//   2                  6 polygon
//   3, 20              1 point
//   4                  20 text
//   5                  21 arrow
//   12                 22 note
//
// Name and id fields are read in every form of the file (short, tagged, long, with an own style;
// see DrawingNameField.h); an own style gives the style number stored in it. The geometry's id is
// the record's sequence number from 0; each vertex flagged as a part end closes a chain. A record
// whose fields or entries do not fit it is passed over by its length; a record length shorter
// than a header or running past the end of the file ends the reading.
//
// Writing (`CreateWriter`, then per object the fields and `WriteObject`): geometry kinds 1, 2, 6,
// 20, 21 and 22 are written as record kinds 3, 1, 2, 4, 5 and 12; names of more than 250
// characters in the long form, ids in the short form (at most 253 characters). The file is
// written under a temporary name beside the target and put in its place by `Finish` (or the
// destructor), with the final header: extents in hundredths and the count of records written.
// Until then an existing file of that name stays as it was.
class ToldDra {
public:
    // Opens the file and reads its header; a file that does not open reads as empty.
    static std::unique_ptr<ToldDra> CreateReader(const std::string& path);
    // Starts a new file with a provisional header (extents 0, 0, 1, 1, count 0); `IsOpen` tells
    // whether it could be made.
    static std::unique_ptr<ToldDra> CreateWriter(const std::string& path);
    // A writer is finished (see `Finish`); a reader closes its file.
    ~ToldDra();
    ToldDra(const ToldDra&) = delete;
    ToldDra& operator=(const ToldDra&) = delete;

    bool IsOpen() const { return m_file.IsOpen(); }

    // Reads the 24-byte file header: the file extents are its extents divided by 100.
    void ReadHeader();
    // Reads records until one of the kinds above is taken: with x1 equal to x2 every such record,
    // otherwise one whose extent overlaps the box strictly. False at the end.
    bool ReadObject(double x1, double y1, double x2, double y2);
    // Where the next record starts.
    int64_t Position() const { return m_file.Position(); }

    // Writes the geometry with the fields as one record: false, nothing written, for a geometry
    // without points, of another kind, or too large for a record. An empty id becomes the
    // geometry's numeric id in decimal and an empty name the id. The geometry's extent becomes
    // that of its points, and the file extents grow by it.
    bool WriteObject();
    // Writes the file header at offset 0 from the file extents and the records written.
    void WriteHeader();
    // A writer: writes the final header and puts the file in place of its target; false when a
    // write failed or the file could not be put in place (the target then stays as it was).
    bool Finish();
    // A writer: drops the file being written; the target stays as it was.
    void Discard();

    // The horizontal alignment of the newer layer from the placement, and back (0 left, 2
    // right, 6 centre, 32 stretch, 64 curved).
    int32_t Alignment() const;
    void SetAlignment(int32_t alignment);

    shapeRec* geometry = nullptr;
    std::string fileName;
    std::string name; // the text of a text record
    std::string id;
    int32_t styleNumber = 0;
    double labelDx = 0;
    double labelDy = 0;
    double sizeFactor = 1.0; // label size / 100
    double rotation = 0;     // degrees: the label angle, or the angle of a text record
    double textHeight = 0;
    uint8_t placement = 1;
    uint8_t flags = 0; // payload byte 1 of the record read last; written into text records
    std::array<uint8_t, 4> noteParameters{};
    double fileMinX = 0;
    double fileMinY = 0;
    double fileMaxX = 0;
    double fileMaxY = 0;
    int32_t recordsRead = 0;
    uint16_t recordsWritten = 0;

private:
    ToldDra() = default;
    bool DecodePayload(int32_t geometryKind, size_t vertexOffset);
    bool Write(const void* bytes, int64_t count);

    af_Read::Tread m_file;
    std::vector<uint8_t> m_record;
    bool m_writing = false;
    bool m_failed = false;
};
