// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileHandle.h"
#include "vector/bReadNewDRA.h"
#include "vector/btypes.h"
#include "vector/nVectorFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Access to drawing files (".dra"): opening for reading, creating and appending, reading objects
// one at a time (all of them or those meeting a box), following linked drawings, writing
// objects, deleting records in place, and the whole-file services built on them.
//
// Old-variant layout: a 24-byte file header (version byte 240, flag byte 8, header length 24,
// extents in hundredths as int32, object count as uint16) followed by records, each a 24-byte
// record header (version, kind, record length, extents, vertex offset) and a payload laid out
// by kind with 13-byte vertex entries (6-byte reals x and y and a flag byte). All integers are
// little-endian. Files of the newer variant (int32 100 at offset 4) are read through a
// `TnewDra` that belongs to the open file.
//
// The object count of the header is the number of records whose kind is not 0 (deleted): the
// writer raises it by one per record it adds (not for a record it writes over a live one),
// recounting and repairing count the same records, and deleting lowers it only for a record
// that was live. The field holds 16 bits: every count stops at 65535.
//
// Objects read through a linked drawing come from another file: `recordPosition` stays the
// position of the link record in this file, and `linked->recordPosition` is the object's own.
// While a file is read through a linked drawing nothing is deleted in it and nothing is written
// over its records (the position of an object just read belongs to the linked file); such a
// request does nothing, answers false where it answers, and leaves a line in the log
// (`DrawingFileLogLines`).
//
// Faults (a missing or unusable file, a damaged record) give false; the text of the last fault,
// naming the file, is kept for the caller (`LastDrawingFileError`).

struct draFileHeader {
    uint8_t version = 240;
    uint8_t flag = 8;
    int32_t headerLength = 24;
    int32_t minX = 999999999, minY = 999999999;
    int32_t maxX = -999999999, maxY = -999999999;
    uint16_t count = 0;
};

// What a pass over a drawing file left out: records deleted, records of kinds the readers do not
// read, damaged records passed over, and objects the writer refused (kinds it cannot write).
struct TdrawingPassCounts {
    int64_t deleted = 0;
    int64_t unreadKinds = 0;
    int64_t damaged = 0;
    int64_t refused = 0;
    bool Any() const { return deleted > 0 || unreadKinds > 0 || damaged > 0 || refused > 0; }
};

struct draFileRec {
    draFileRec();
    ~draFileRec();
    draFileRec(const draFileRec&) = delete;
    draFileRec& operator=(const draFileRec&) = delete;

    std::string path;
    int64_t recordPosition = 0; // file position of the header of the record read last
    platform::FileHandle file;
    // A file created over an existing one: written under a temporary name beside its path and put
    // in its place when it is closed (or its record dropped), so that the drawing it replaces
    // stays whole until then. `file` is a second handle on it. A new file is written in place
    // (`madeInPlace`). After a failed write the old file stays (the temporary file is dropped),
    // and a new file is removed.
    std::unique_ptr<platform::StagedFile> staged;
    bool madeInPlace = false;
    bool writing = false;
    bool writeFailed = false;
    TdrawingPassCounts passCounts;
    bool noteWritten = false; // a note was written: header byte 1 becomes 136 on closing
    draFileHeader header;

    // Where the next record is read or written.
    int64_t position = 24;
    int64_t fileLength = 0;
    // Read buffer over the file.
    std::vector<uint8_t> buffer;
    int64_t bufferStart = 0;
    // A record longer than the buffer, read whole.
    std::vector<uint8_t> largeRecord;
    // Records written and not yet on the file: one run of bytes from `pendingStart`, written out
    // in large blocks (`FlushDrawingWrites`) rather than one write per record. `fileLength`
    // counts them already. Every read of the file and every close writes them out first.
    std::vector<uint8_t> pending;
    int64_t pendingStart = 0;
    // The record being encoded, kept so that writing an object allocates nothing.
    std::vector<uint8_t> encodeScratch;

    std::unique_ptr<TnewDra> newReader; // newer-variant files only
    // The linked drawing being read through in place of its record.
    std::unique_ptr<draFileRec> linked;
};

using draFileRecPtr = std::unique_ptr<draFileRec>;

draFileRecPtr NewDrawingFileRec();
void FreeDrawingFileRec(draFileRecPtr& rec);

bool CreateDrawingFile(draFileRecPtr& rec, const std::string& path);
bool OpenDrawingForAppend(draFileRecPtr& rec, const std::string& path);
bool OpenDrawingFile(draFileRecPtr& rec, const std::string& path);
// Closing a file that was written writes out what it still holds, then its header, and puts it
// in place; false when any write to it failed (the old file then stays, a new one is removed) or
// it could not take the old one's place. Writes are held in blocks, so a failing disk may show
// only here: a caller that must know whether the whole file was written checks the result.
bool CloseDrawingFile(draFileRecPtr& rec);
bool ReadDrawingHeader(int file, uint8_t* buffer);

// The box is lower-left x1, y1 and upper-right x2, y2, tested strictly unless noBoxTest.
bool ReadDrawingRecord(draFileRec* rec, gobRec* obj, bool noBoxTest, Real48 x1, Real48 y1, Real48 x2,
                       Real48 y2);
bool ReadDrawingObjectFiltered(draFileRec* rec, gobRec* obj, bool noBoxTest, Real48 x1, Real48 y1, Real48 x2,
                               Real48 y2);
bool ReadDrawingObject(draFileRec* rec, gobRec* obj);
bool ReadDrawingObjectInBox(draFileRec* rec, gobRec* obj, Real48 x1, Real48 y1, Real48 x2, Real48 y2);
bool WriteDrawingObject(draFileRec* rec, gobRec* obj);
// Writes out the records a file open for writing still holds; false when that write failed (the
// file's write then counts as failed, as for `WriteDrawingObject`). Needed only by a caller that
// reads or writes the file's handle itself or has another reader open the file before closing.
bool FlushDrawingWrites(draFileRec* rec);

int DeleteDrawingObject(draFileRec* rec, int64_t position);
// True when a live record at the position was deleted.
bool DeleteObjectInDrawingFile(const std::string& path, int64_t position);
int RecountDrawingObjects(const std::string& path);
void RepairDrawingHeader(const std::string& path);
void RewriteDrawingFile(const std::string& path);
void AppendDrawingFile(const std::string& source, const std::string& target);
bool StartsWithStyleSet(const std::string& path);
void EmbedStyleSet(const std::string& drawingPath, const std::string& styleSetPath);
bool ExtractEmbeddedStyles(const std::string& drawingPath, const std::string& styleSetPath);
bool DrawingFileExtentsReal48(const std::string& path, Real48& minX, Real48& minY, Real48& maxX,
                              Real48& maxY);
bool DrawingFileExtents(const std::string& path, double& minX, double& minY, double& maxX, double& maxY);
int DraReaderPercent(const draFileRec* rec);

// The text of the last fault met by these routines ("roads.dra: record at 1024 runs past the
// end of the file"); empty when none since the last open.
std::string LastDrawingFileError();

// The passes that left something out, as their files were closed (or their records dropped),
// oldest first: each file's path and its counts. `DrawingPassSequence` counts every pass ever
// recorded, so a caller can ask for those after a point of its own even when older ones were
// forgotten (only the latest few thousand are kept).
struct TdrawingPassRecord {
    uint64_t sequence = 0;
    std::string path;
    TdrawingPassCounts counts;
};
uint64_t DrawingPassSequence();
std::vector<TdrawingPassRecord> DrawingPassesSince(uint64_t sequence);

// Requests refused because a file is read through a linked drawing, oldest first; also written
// to the standard log stream.
const std::vector<std::string>& DrawingFileLogLines();
void ClearDrawingFileLogLines();

namespace nfDRA {
class Tdra;
}

// The drawing file as the vector file front (nVector) reads and writes it: through the routines
// above, or through the fast reader (nfDRA) when the front's use-fast-reader flag is set on
// opening. Appending leaves the reads at the first record, so that a caller can read the objects
// and write them back in place (a seek to an object's position, then a write); a write that no
// read and no seek placed since opening or rewinding goes behind the last record.
class TdrawingVectorFile final : public TvectorFile {
public:
    TdrawingVectorFile();
    ~TdrawingVectorFile() override;

    bool Open(const std::string& path, const Tvector& front, TvectorPlace place) override;
    bool Create(const std::string& path, const Tvector& front, TvectorPlace place) override;
    bool OpenAppend(const std::string& path, const Tvector& front, TvectorPlace place) override;
    bool Close() override;
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) const override;
    bool ExtentsNeedScan() const override;
    bool ReadObject(gobRec* obj, TvectorPlace place) override;
    bool ReadsBoxes() const override { return true; }
    bool ReadObjectInBox(gobRec* obj, double x1, double y1, double x2, double y2,
                         TvectorPlace place) override;
    bool WriteObject(gobRec* obj, TvectorPlace place) override;
    double PercentDone() const override;
    void Rewind(TvectorPlace place) override;
    void Seek(int64_t to, TvectorPlace place) override;
    void SyncPosition(TvectorPlace place) override;
    // The file's length (the fast reader's file size when it reads).
    int64_t FileLength() const override;
    void DeleteObjectAt(int64_t at, TvectorPlace place) override;

    // Copies the fast reader's current record into obj: extents, kind, parameters, flags,
    // placement, label, angle, size, id, name and style; vertices for lines and polygons only.
    void TakeFastObject(gobRec* obj) const;
    draFileRec* Record() const { return m_record.get(); }

private:
    std::string m_path;
    draFileRecPtr m_record;
    std::unique_ptr<nfDRA::Tdra> m_fastReader;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    // A read or a seek chose where a write goes.
    bool m_writePlaced = false;
};
