// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/bReadDRA.h"

#include "base/LogBook.h"
#include "base/bbase.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"
#include "vector/bReadDRA_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <unordered_map>

using namespace draRecords;

namespace {

// A read at a new place fills the buffer with this many bytes; each read that carries on where
// the buffer ends takes twice as many as it holds, up to `StreamReadBytes`. A file read through
// costs few calls, and a record read here and there no more than before.
constexpr size_t ReadBufferBytes = 1 << 16;
constexpr size_t StreamReadBytes = 1 << 18;
// Records written are held until this many bytes are waiting and then written in one call; a
// single record this large is written on its own without being copied.
constexpr size_t WriteBlockBytes = 1 << 20;
constexpr int NewerVariantMark = 100;
// The flag byte of a file that holds a note.
constexpr uint8_t HeaderFlagWithNote = 136;

std::string g_lastError;

// The latest passes that left something out, and how many were ever recorded.
constexpr size_t KeptPassRecords = 4096;
std::deque<TdrawingPassRecord>& PassRecords() {
    static std::deque<TdrawingPassRecord> records;
    return records;
}
uint64_t g_passSequence = 0;

void RecordPass(const draFileRec& rec) {
    if (!rec.passCounts.Any())
        return;
    auto& records = PassRecords();
    records.push_back({++g_passSequence, rec.path, rec.passCounts});
    if (records.size() > KeptPassRecords)
        records.pop_front();
}

TlogBook& Log() {
    static TlogBook book;
    return book;
}

std::vector<const draFileRec*>& ReadThroughLinks() {
    static std::vector<const draFileRec*> files;
    return files;
}

void ForgetLinkReading(const draFileRec* rec) {
    auto& files = ReadThroughLinks();
    files.erase(std::remove(files.begin(), files.end(), rec), files.end());
}

// Writes out the bytes written and held; a failed write fails the file's whole write.
bool FlushPending(draFileRec* rec) {
    if (rec->pending.empty())
        return true;
    const bool wrote = platform::WriteHandleAt(rec->file.Get(), rec->pending.data(),
                                               static_cast<int64_t>(rec->pending.size()), rec->pendingStart);
    rec->pending.clear();
    if (!wrote)
        rec->writeFailed = true;
    return wrote;
}

// The bytes of the file at the position, read through the buffer: a pointer into the buffer, or
// (for a run longer than it) into `largeRecord`; valid until the next read. Nil when the file
// does not hold them.
const uint8_t* ReadIntoBuffer(draFileRec* rec, int64_t position, int64_t count);

// Inline, for the reads met once or twice per record: those the buffer holds.
inline const uint8_t* ViewFileAt(draFileRec* rec, int64_t position, int64_t count) {
    // The buffer holds bytes of the file only (its start and size within the file's length), and
    // nothing while writes are held.
    const int64_t offset = position - rec->bufferStart;
    if (offset >= 0 && count >= 0 && offset + count <= static_cast<int64_t>(rec->buffer.size()) &&
        rec->pending.empty())
        return rec->buffer.data() + offset;
    return ReadIntoBuffer(rec, position, count);
}

const uint8_t* ReadIntoBuffer(draFileRec* rec, int64_t position, int64_t count) {
    if (!rec->pending.empty())
        FlushPending(rec);
    if (position < 0 || count < 0 || position + count > rec->fileLength) {
        return nullptr;
    }
    if (count > static_cast<int64_t>(ReadBufferBytes)) {
        rec->largeRecord.resize(static_cast<size_t>(count));
        return platform::ReadHandleAt(rec->file.Get(), rec->largeRecord.data(), count, position) == count
                   ? rec->largeRecord.data()
                   : nullptr;
    }
    const int64_t bufferEnd = rec->bufferStart + static_cast<int64_t>(rec->buffer.size());
    if (position < rec->bufferStart || position + count > bufferEnd) {
        const bool carriesOn = !rec->buffer.empty() && position >= rec->bufferStart && position <= bufferEnd;
        const size_t chunk = carriesOn ? std::clamp(2 * rec->buffer.size(), ReadBufferBytes, StreamReadBytes)
                                       : ReadBufferBytes;
        const int64_t wanted = std::min<int64_t>(static_cast<int64_t>(chunk), rec->fileLength - position);
        rec->buffer.resize(static_cast<size_t>(wanted));
        const int64_t got = platform::ReadHandleAt(rec->file.Get(), rec->buffer.data(), wanted, position);
        rec->buffer.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
        rec->bufferStart = position;
        if (got < count) {
            return nullptr;
        }
    }
    return rec->buffer.data() + (position - rec->bufferStart);
}

bool ExemptFromBox(int kind, uint8_t version) {
    if (version < FirstVersionInHundredths) {
        return IsOneOf(kind, {ObjectArrow, ObjectEmbeddedStyleSet, ObjectNamedVertices17, ObjectNode,
                              ObjectParameters99});
    }
    return IsOneOf(kind, {ObjectPoint, ObjectArrow, ObjectEmbeddedStyleSet, ObjectNamedVertices17, ObjectNode,
                          ObjectNodeLine, ObjectPointWithSymbol, ObjectParameters99});
}

// Kinds the readers pass over: those without a payload of their own, and the numbers no kind has.
bool SkippedKind(int kind) {
    return kind == ObjectBare7 || kind == ObjectHeaderLike8 || kind == ObjectBare10 || kind == 23 ||
           (kind > ObjectDataLabel && kind < ObjectPointWithSymbol) || kind == ObjectNumberedVertices98 ||
           kind > ObjectParameters99;
}

// Opens the file in the mode, reads and decodes its header; nil with the fault noted when either
// fails. The header bytes stay with the caller for the checks only they make.
draFileRecPtr OpenWithHeader(const std::string& path, platform::OpenMode mode, const char* openFault,
                             uint8_t (&header)[HeaderBytes]) {
    auto opened = NewDrawingFileRec();
    opened->path = path;
    opened->file = platform::FileHandle(path, mode);
    if (!opened->file) {
        NoteFault(path, openFault);
        return nullptr;
    }
    opened->fileLength = platform::HandleLength(opened->file.Get());
    if (!ReadDrawingHeader(opened->file.Get(), header)) {
        NoteFault(path, "the file header is incomplete");
        return nullptr;
    }
    // A file of another kind given this extension is never read as a drawing, nor repaired
    // into one.
    if (!IsDrawingFileHeader(header)) {
        NoteFault(path, "this is not a drawing file");
        return nullptr;
    }
    DecodeHeader(header, opened->header);
    return opened;
}

} // namespace

namespace draRecords {

namespace {

struct WholeEnd {
    int64_t length = 0;
    int64_t lastRecord = 0;
    uint64_t inode = 0;
    uint64_t device = 0;
    std::array<uint8_t, HeaderBytes> header{};
};

std::unordered_map<std::string, WholeEnd>& WholeEnds() {
    static std::unordered_map<std::string, WholeEnd> ends;
    return ends;
}

} // namespace

void NoteWholeEnd(const std::string& path, int64_t lastRecord) {
    const platform::FileStatus status = platform::StatPath(path);
    if (!status.exists || lastRecord < HeaderBytes) {
        WholeEnds().erase(path);
        return;
    }
    WholeEnd noted{static_cast<int64_t>(status.size), lastRecord, status.inode, status.device, {}};
    const platform::FileHandle file(path, platform::OpenMode::Read);
    if (!file || platform::ReadHandleAt(file.Get(), noted.header.data(), HeaderBytes, 0) != HeaderBytes) {
        WholeEnds().erase(path);
        return;
    }
    WholeEnds()[path] = noted;
}

void RenoteWholeEnd(const std::string& path) {
    const auto found = WholeEnds().find(path);
    if (found != WholeEnds().end())
        NoteWholeEnd(path, found->second.lastRecord);
}

bool EndsWhole(const std::string& path, int file, int64_t length) {
    const auto found = WholeEnds().find(path);
    if (found == WholeEnds().end() || found->second.length != length)
        return false;
    const platform::FileStatus status = platform::StatPath(path);
    if (status.inode != found->second.inode || status.device != found->second.device)
        return false;
    // The header as this process left it (a count another writer left behind is recounted), and
    // a last record that runs to the end.
    std::array<uint8_t, HeaderBytes> fileHeader{};
    if (platform::ReadHandleAt(file, fileHeader.data(), HeaderBytes, 0) != HeaderBytes ||
        fileHeader != found->second.header)
        return false;
    uint8_t header[HeaderBytes];
    const int64_t last = found->second.lastRecord;
    return platform::ReadHandleAt(file, header, HeaderBytes, last) == HeaderBytes &&
           header[0] >= OldestVersion && platform::ReadI32LE(header + 2) == length - last;
}

void NoteFault(const std::string& path, const std::string& fault) {
    g_lastError = FileNameOf(path) + ": " + fault;
}

void ClearFault() {
    g_lastError.clear();
}

const std::vector<const draFileRec*>& FilesReadThroughLinks() {
    return ReadThroughLinks();
}

// Refuses a change at a position of a file that is read through a linked drawing.
bool RefusedWhileLinked(const draFileRec& rec, const std::string& what) {
    if (rec.linked == nullptr) {
        return false;
    }
    const std::string line = FileNameOf(rec.path) + ": " + what +
                             " refused: the objects are read through the linked drawing " +
                             FileNameOf(rec.linked->path) + ", whose positions are not this file's";
    g_lastError = line;
    Log().Add(line);
    return true;
}

bool WriteFileAt(draFileRec* rec, int64_t position, const void* data, int64_t count) {
    rec->buffer.clear();
    if (count <= 0)
        return true;
    const bool continuesPending =
        !rec->pending.empty() && position == rec->pendingStart + static_cast<int64_t>(rec->pending.size());
    if ((!continuesPending || static_cast<size_t>(count) >= WriteBlockBytes) && !FlushPending(rec))
        return false;
    if (static_cast<size_t>(count) >= WriteBlockBytes) {
        if (!platform::WriteHandleAt(rec->file.Get(), data, count, position)) {
            rec->writeFailed = true;
            return false;
        }
    } else {
        // The block grows as it fills, and keeps its room once flushed: a small file never
        // takes a whole block of memory, and many are written (a work file per pass of a tool).
        if (rec->pending.empty())
            rec->pendingStart = position;
        const auto* bytes = static_cast<const uint8_t*>(data);
        rec->pending.insert(rec->pending.end(), bytes, bytes + count);
    }
    rec->fileLength = std::max(rec->fileLength, position + count);
    return rec->pending.size() < WriteBlockBytes || FlushPending(rec);
}

bool IsNewerVariantFile(int file) {
    uint8_t mark[4];
    return platform::ReadHandleAt(file, mark, 4, 4) == 4 && platform::ReadI32LE(mark) == NewerVariantMark;
}

int64_t CutTornLastRecord(int file, int64_t length, const std::string& path, int* liveRecords) {
    int unused = 0;
    int& live = liveRecords != nullptr ? *liveRecords : unused;
    live = -1;
    // Newer-variant files have records of another layout, and are never written here.
    if (IsNewerVariantFile(file)) {
        return length;
    }
    int64_t end = HeaderBytes;
    int counted = 0;
    WalkRecords(file, length, [&](int64_t position, const uint8_t* header) {
        end = position + platform::ReadI32LE(header + 2);
        counted += RecordCountsAsObject(header) ? 1 : 0;
    });
    if (end >= length) {
        live = counted;
        return length;
    }
    if (end + HeaderBytes <= length) {
        uint8_t header[HeaderBytes];
        if (platform::ReadHandleAt(file, header, HeaderBytes, end) != HeaderBytes) {
            return length;
        }
        const int64_t recordLength = platform::ReadI32LE(header + 2);
        // Damage rather than a cut: a record that does not run past the end.
        if (header[0] < OldestVersion || recordLength < HeaderBytes || recordLength <= length - end) {
            return length;
        }
    }
    if (!platform::TruncateHandle(file, end)) {
        return -1;
    }
    Log().Add(FileNameOf(path) + ": the record at " + std::to_string(end) + " was cut short (" +
              std::to_string(length - end) + " bytes); it was cut off");
    live = counted;
    return end;
}

bool IsLiveRecordAt(int file, int64_t position, int64_t length) {
    uint8_t bytes[2];
    return position >= HeaderBytes && position + HeaderBytes <= length &&
           platform::ReadHandleAt(file, bytes, 2, position) == 2 && bytes[0] >= OldestVersion &&
           bytes[1] != ObjectDeleted;
}

bool RecordCountsAsObject(const uint8_t* header) {
    return header[1] != ObjectDeleted;
}

bool OpenForAppend(draFileRecPtr& rec, const std::string& path, bool mayRewrite, bool* recounted) {
    if (recounted != nullptr)
        *recounted = false;
    rec.reset();
    ClearFault();
    if (!PathIsUsable(path)) {
        NoteFault(path, "the path cannot be used");
        return false;
    }
    if (!FileIsThere(path)) {
        return CreateDrawingFile(rec, path);
    }
    uint8_t header[HeaderBytes];
    auto opened =
        OpenWithHeader(path, platform::OpenMode::ReadWrite, "the file cannot be opened for writing", header);
    if (!opened)
        return false;
    opened->writing = true;
    uint8_t lastByte = 0;
    const bool endsWithLineFeed =
        opened->fileLength > HeaderBytes &&
        platform::ReadHandleAt(opened->file.Get(), &lastByte, 1, opened->fileLength - 1) == 1 &&
        lastByte == 10;
    // A line feed at the end means a text tool touched the file; it is laid out afresh first.
    // Once only: a rewritten file may well end with that byte again.
    if (mayRewrite && endsWithLineFeed && !FileIsThere(BaseFolder + "test.fix")) {
        opened.reset();
        RewriteDrawingFile(path);
        return OpenForAppend(rec, path, false, recounted);
    }
    // What is appended behind a record cut short could never be read back. A killed append
    // leaves the header counting the records before it: the count starts from the records that
    // are there, so the next close writes the number the file holds.
    int live = -1;
    if (!EndsWhole(path, opened->file.Get(), opened->fileLength))
        opened->fileLength = CutTornLastRecord(opened->file.Get(), opened->fileLength, path, &live);
    if (opened->fileLength < 0) {
        NoteFault(path, "a record cut short cannot be cut off");
        return false;
    }
    if (live >= 0) {
        opened->header.count = static_cast<uint16_t>(std::min(live, LargestCount));
        if (recounted != nullptr)
            *recounted = true;
    }
    opened->position = HeaderBytes;
    rec = std::move(opened);
    return true;
}

bool OpenForReading(draFileRecPtr& rec, const std::string& path, bool repair) {
    rec.reset();
    ClearFault();
    if (!FileIsThere(path) || !platform::IsRegularFile(path, true)) {
        NoteFault(path, "the file is missing");
        return false;
    }
    uint8_t header[HeaderBytes];
    auto opened = OpenWithHeader(path, platform::OpenMode::Read, "the file cannot be opened", header);
    if (!opened)
        return false;
    if (platform::ReadI32LE(header + 4) == NewerVariantMark) {
        opened->file.Reset();
        opened->newReader = std::make_unique<TnewDra>(path);
        opened->header.version = OldestVersion;
        opened->header.flag = 3;
        opened->header.minX = RoundedHundredths(opened->newReader->fileMinX);
        opened->header.minY = RoundedHundredths(opened->newReader->fileMinY);
        opened->header.maxX = RoundedHundredths(opened->newReader->fileMaxX);
        opened->header.maxY = RoundedHundredths(opened->newReader->fileMaxY);
        rec = std::move(opened);
        return true;
    }
    const draFileHeader& stored = opened->header;
    if (repair && (stored.minX > stored.maxX || stored.minY > stored.maxY || stored.count == 0)) {
        opened.reset();
        RepairDrawingHeader(path);
        return OpenForReading(rec, path, false);
    }
    if (opened->header.maxX == opened->header.minX) {
        opened->header.maxX += 1;
    }
    if (opened->header.maxY == opened->header.minY) {
        opened->header.maxY += 1;
    }
    opened->position = HeaderBytes;
    rec = std::move(opened);
    return true;
}

} // namespace draRecords

draFileRec::draFileRec() = default;
draFileRec::~draFileRec() {
    ForgetLinkReading(this);
    RecordPass(*this);
    if (file)
        FlushPending(this);
    // A created file whose record is dropped unclosed stays as written, header and all, unless
    // a write failed.
    if (staged != nullptr) {
        file.Reset();
        if (writeFailed)
            staged->Abandon();
        else
            staged->Commit();
    } else if (madeInPlace && writeFailed) {
        file.Reset();
        platform::RemoveFile(path);
    }
}

std::string LastDrawingFileError() {
    return g_lastError;
}

uint64_t DrawingPassSequence() {
    return g_passSequence;
}

std::vector<TdrawingPassRecord> DrawingPassesSince(uint64_t sequence) {
    std::vector<TdrawingPassRecord> since;
    for (const TdrawingPassRecord& record : PassRecords()) {
        if (record.sequence > sequence)
            since.push_back(record);
    }
    return since;
}

const std::vector<std::string>& DrawingFileLogLines() {
    return Log().Lines();
}

void ClearDrawingFileLogLines() {
    Log().Clear();
}

draFileRecPtr NewDrawingFileRec() {
    return std::make_unique<draFileRec>();
}

void FreeDrawingFileRec(draFileRecPtr& rec) {
    rec.reset();
}

bool FlushDrawingWrites(draFileRec* rec) {
    return rec != nullptr && (rec->pending.empty() || FlushPending(rec));
}

bool ReadDrawingHeader(int file, uint8_t* buffer) {
    return file >= 0 && platform::ReadHandleAt(file, buffer, HeaderBytes, 0) == HeaderBytes;
}

bool CreateDrawingFile(draFileRecPtr& rec, const std::string& path) {
    rec.reset();
    ClearFault();
    if (!PathIsUsable(path)) {
        NoteFault(path, "the path cannot be used");
        return false;
    }
    auto created = NewDrawingFileRec();
    created->path = path;
    if (FileIsThere(path)) {
        // A drawing already there stays whole until the new one is closed and takes its place.
        created->staged = std::make_unique<platform::StagedFile>();
        if (created->staged->Open(path)) {
            created->file = platform::FileHandle(platform::DuplicateHandle(created->staged->Handle()));
        }
        if (!created->file) {
            created->staged.reset();
            NoteFault(path, "the file cannot be created");
            return false;
        }
    } else {
        // A new file is written in place: it may be read while it grows, block by block.
        created->file = platform::FileHandle(path, platform::OpenMode::CreateTruncate);
        if (!created->file) {
            NoteFault(path, "the file cannot be created");
            return false;
        }
        created->madeInPlace = true;
    }
    created->writing = true;
    uint8_t header[HeaderBytes];
    EncodeHeader(created->header, header);
    if (!WriteFileAt(created.get(), 0, header, HeaderBytes)) {
        created->staged.reset();
        NoteFault(path, "the header cannot be written");
        return false;
    }
    created->position = HeaderBytes;
    rec = std::move(created);
    return true;
}

bool OpenDrawingForAppend(draFileRecPtr& rec, const std::string& path) {
    return OpenForAppend(rec, path, true);
}

bool OpenDrawingFile(draFileRecPtr& rec, const std::string& path) {
    return OpenForReading(rec, path, true);
}

bool CloseDrawingFile(draFileRecPtr& rec) {
    if (rec == nullptr) {
        return false;
    }
    // A close after a write at the end leaves the file ending in the record written last.
    const bool appended = rec->newReader == nullptr && rec->writing && rec->file &&
                          rec->recordPosition >= HeaderBytes && rec->position == rec->fileLength &&
                          rec->position > rec->recordPosition;
    const std::string path = rec->path;
    const int64_t lastRecord = rec->recordPosition;
    const int64_t end = rec->position;
    bool placed = true;
    if (rec->newReader == nullptr && rec->writing && rec->file) {
        uint8_t header[HeaderBytes];
        if (rec->noteWritten) {
            rec->header.flag = HeaderFlagWithNote;
        }
        EncodeHeader(rec->header, header);
        if (FlushPending(rec.get()))
            WriteFileAt(rec.get(), 0, header, HeaderBytes);
    }
    FlushPending(rec.get());
    if (rec->staged != nullptr) {
        rec->file.Reset();
        if (rec->writeFailed) {
            rec->staged->Abandon();
            NoteFault(rec->path, "a write failed; the old file was kept");
        } else if (!rec->staged->Commit()) {
            NoteFault(rec->path, "the new file cannot take the old one's place");
            placed = false;
        }
        rec->staged.reset();
    } else if (rec->madeInPlace && rec->writeFailed) {
        // What a failed write left of a new file is no drawing anyone asked for.
        rec->file.Reset();
        platform::RemoveFile(rec->path);
        NoteFault(rec->path, "a write failed; the file was not made");
    } else if (rec->writeFailed) {
        NoteFault(rec->path, "a write failed");
    }
    const bool wrote = rec->newReader == nullptr && rec->writing;
    const bool whole = placed && !rec->writeFailed;
    rec.reset();
    // A reading leaves the note as it is; a writing that did not end at its last record drops it.
    if (appended && whole && static_cast<int64_t>(platform::StatPath(path).size) == end)
        NoteWholeEnd(path, lastRecord);
    else if (wrote)
        NoteWholeEnd(path, 0);
    return whole;
}

namespace {

// The box a read tests records against (lower left, upper right), as the public routines take it.
struct ReadBox {
    bool noBoxTest;
    Real48 x1, y1, x2, y2;
};

// The end of a read that gives no object: the object as `ResetObjectRecord` leaves it.
bool NoObjectRead(gobRec* obj) {
    ResetObjectRecord(obj);
    return false;
}

// The ways a read ends without an object at a record that cannot be read, apart from the loop
// over the records, which meets none of them in a sound file.
[[gnu::noinline, gnu::cold]] bool NoRecordHeader(draFileRec* rec, gobRec* obj, int64_t position) {
    if (position < rec->fileLength) {
        NoteFault(rec->path, "record at " + std::to_string(position) + " runs past the end of the file");
    }
    return NoObjectRead(obj);
}

[[gnu::noinline, gnu::cold]] bool UnsoundRecordLength(draFileRec* rec, gobRec* obj, int64_t position,
                                                      int64_t length) {
    NoteFault(rec->path, "record at " + std::to_string(position) +
                             (length < HeaderBytes ? " has a length shorter than its header"
                                                   : " runs past the end of the file"));
    return NoObjectRead(obj);
}

[[gnu::noinline, gnu::cold]] bool UnreadablePayload(draFileRec* rec, gobRec* obj, int64_t position) {
    NoteFault(rec->path, "record at " + std::to_string(position) + " cannot be read");
    return NoObjectRead(obj);
}

[[gnu::noinline, gnu::cold]] void NoteDamagedRecord(draFileRec* rec, int64_t position) {
    // The record's length is sound, so reading goes on after it.
    NoteFault(rec->path, "record at " + std::to_string(position) + " is damaged and was passed over");
    ++rec->passCounts.damaged;
}

[[gnu::noinline]] bool ReadNewerVariantRecord(draFileRec* rec, gobRec* obj, const ReadBox& box) {
    const bool read =
        rec->newReader->ReadObject(obj, box.noBoxTest, static_cast<double>(static_cast<long double>(box.x1)),
                                   static_cast<double>(static_cast<long double>(box.y1)),
                                   static_cast<double>(static_cast<long double>(box.x2)),
                                   static_cast<double>(static_cast<long double>(box.y2)));
    if (!rec->newReader->LastFault().empty()) {
        g_lastError = rec->newReader->LastFault();
    }
    return read;
}

// The stored extents of the record header against the box, strictly.
bool MeetsBox(const uint8_t* header, const ReadBox& box) {
    const long double boxMinX = box.x1, boxMinY = box.y1, boxMaxX = box.x2, boxMaxY = box.y2;
    const long double scale = header[0] >= FirstVersionInHundredths ? 100.0L : 1.0L;
    const long double minX = platform::ReadI32LE(header + 6) / scale,
                      minY = platform::ReadI32LE(header + 10) / scale,
                      maxX = platform::ReadI32LE(header + 14) / scale,
                      maxY = platform::ReadI32LE(header + 18) / scale;
    return boxMaxX > minX && boxMinX < maxX && boxMaxY > minY && boxMinY < maxY;
}

bool ReadRecord(draFileRec* rec, gobRec* obj, const ReadBox& box) {
    if (rec->newReader != nullptr) {
        return ReadNewerVariantRecord(rec, obj, box);
    }
    // The vertices of the object read before are used again for this one.
    TspareVertices spare(obj);
    while (true) {
        const int64_t position = rec->position;
        const uint8_t* header = ViewFileAt(rec, position, HeaderBytes);
        if (header == nullptr) {
            return NoRecordHeader(rec, obj, position);
        }
        const uint8_t version = header[0];
        const int kind = header[1];
        const int64_t length = platform::ReadI32LE(header + 2);
        if (version < OldestVersion) {
            return NoObjectRead(obj);
        }
        if (length < HeaderBytes || length > rec->fileLength - position) {
            return UnsoundRecordLength(rec, obj, position, length);
        }
        rec->position = position + length;
        rec->recordPosition = position;
        if (kind == ObjectDeleted) {
            ++rec->passCounts.deleted;
            continue;
        }
        if (SkippedKind(kind)) {
            ++rec->passCounts.unreadKinds;
            continue;
        }
        if (!box.noBoxTest && !ExemptFromBox(kind, version) && !MeetsBox(header, box)) {
            continue;
        }
        // The payload follows the header in the buffer, which holds the header (`ViewFileAt`)
        // and so no writes held. A payload beyond it is read, which may move the buffer: the
        // header is kept aside first.
        const int64_t payloadLength = length - HeaderBytes;
        const uint8_t* payload = header + HeaderBytes;
        uint8_t keptHeader[HeaderBytes];
        if (position - rec->bufferStart + length > static_cast<int64_t>(rec->buffer.size())) {
            std::memcpy(keptHeader, header, HeaderBytes);
            header = keptHeader;
            payload = ReadIntoBuffer(rec, position + HeaderBytes, payloadLength);
            if (payload == nullptr) {
                return UnreadablePayload(rec, obj, position);
            }
        }
        if (!DecodeRecord(obj, header, position,
                          std::span<const uint8_t>(payload, static_cast<size_t>(payloadLength)), &spare)) {
            NoteDamagedRecord(rec, position);
            continue;
        }
        return true;
    }
}

// Opens the drawing the link record just read names, to be read in its place: false (the link
// is then the object read) unless the link is followed. A link is followed only to a plain file
// other than this one; the linked drawing's own links are returned as objects, so no chain of
// links can loop. It is opened without the header repair: following a link never writes to the
// linked file.
bool OpenLinkedDrawing(draFileRec* rec, const gobRec* obj) {
    const std::string linkPath = platform::NativePath(GetObjectLongString(obj->name));
    const std::string self = platform::ResolvedPath(rec->path);
    const std::string target = platform::ResolvedPath(linkPath);
    draFileRecPtr linked;
    if (target.empty() || target == self || !platform::IsRegularFile(linkPath, true) ||
        !OpenForReading(linked, linkPath, false)) {
        return false;
    }
    rec->linked = std::move(linked);
    ReadThroughLinks().push_back(rec);
    return true;
}

// Reading where a link record was just read (`linkRead`) or a linked drawing is open.
bool ReadFollowingLinks(draFileRec* rec, gobRec* obj, const ReadBox& box, bool linkRead) {
    while (true) {
        if (linkRead && !OpenLinkedDrawing(rec, obj)) {
            return true;
        }
        if (rec->linked != nullptr) {
            if (ReadRecord(rec->linked.get(), obj, box)) {
                return true;
            }
            CloseDrawingFile(rec->linked);
            ForgetLinkReading(rec);
        }
        if (!ReadRecord(rec, obj, box)) {
            return false;
        }
        linkRead = obj->kind == ObjectLinkedDrawing;
        if (!linkRead) {
            return true;
        }
    }
}

bool ReadFiltered(draFileRec* rec, gobRec* obj, const ReadBox& box) {
    // Most files hold no link: their records are read straight.
    if (rec->linked == nullptr) {
        if (!ReadRecord(rec, obj, box)) {
            return false;
        }
        if (obj->kind != ObjectLinkedDrawing) {
            return true;
        }
        return ReadFollowingLinks(rec, obj, box, true);
    }
    return ReadFollowingLinks(rec, obj, box, false);
}

} // namespace

bool ReadDrawingRecord(draFileRec* rec, gobRec* obj, bool noBoxTest, Real48 x1, Real48 y1, Real48 x2,
                       Real48 y2) {
    if (rec == nullptr || obj == nullptr) {
        return false;
    }
    return ReadRecord(rec, obj, ReadBox{noBoxTest, x1, y1, x2, y2});
}

bool ReadDrawingObjectFiltered(draFileRec* rec, gobRec* obj, bool noBoxTest, Real48 x1, Real48 y1, Real48 x2,
                               Real48 y2) {
    if (rec == nullptr || obj == nullptr) {
        return false;
    }
    return ReadFiltered(rec, obj, ReadBox{noBoxTest, x1, y1, x2, y2});
}

bool ReadDrawingObject(draFileRec* rec, gobRec* obj) {
    if (rec == nullptr || obj == nullptr) {
        return false;
    }
    // Zero boxes as stored zeros: no value to encode for a box that is not tested.
    static const ReadBox everything{true, Real48(), Real48(), Real48(), Real48()};
    return ReadFiltered(rec, obj, everything);
}

bool ReadDrawingObjectInBox(draFileRec* rec, gobRec* obj, Real48 x1, Real48 y1, Real48 x2, Real48 y2) {
    if (rec == nullptr) {
        return false;
    }
    long double minX = x1, minY = y1, maxX = x2, maxY = y2;
    const draFileHeader& header = rec->header;
    // A file in hundredths of a degree: objects on the edge of the box are taken too.
    if (header.minX > -18100 && header.minY >= -9000 && header.maxX < 18100 && header.maxY <= 9000) {
        minX -= 0.01L;
        minY -= 0.01L;
        maxX += 0.01L;
        maxY += 0.01L;
    }
    return ReadDrawingObjectFiltered(rec, obj, false, minX, minY, maxX, maxY);
}

bool WriteDrawingObject(draFileRec* rec, gobRec* obj) {
    if (rec == nullptr || obj == nullptr || !rec->writing || !rec->file || rec->newReader != nullptr) {
        return false;
    }
    // After a failed write the file is dropped on closing: nothing more counts as written.
    if (rec->writeFailed) {
        NoteFault(rec->path, "the record cannot be written");
        return false;
    }
    const int kind = obj->kind;
    EncodedRecord encoded;
    // The payload is built in the file's own scratch bytes, which keep their room between objects.
    rec->encodeScratch.clear();
    encoded.payload.Bytes().swap(rec->encodeScratch);
    const bool encodedWhole = EncodeObject(obj, encoded);
    encoded.payload.Bytes().swap(rec->encodeScratch);
    if (!encodedWhole) {
        ++rec->passCounts.refused;
        return false;
    }
    const std::vector<uint8_t>& payload = rec->encodeScratch;
    const int64_t recordLength = HeaderBytes + static_cast<int64_t>(payload.size());
    uint8_t header[HeaderBytes];
    header[0] = WrittenVersion;
    header[1] = static_cast<uint8_t>(encoded.kind);
    platform::WriteI32LE(header + 2, static_cast<int32_t>(recordLength));
    platform::WriteI32LE(header + 6, encoded.minX);
    platform::WriteI32LE(header + 10, encoded.minY);
    platform::WriteI32LE(header + 14, encoded.maxX);
    platform::WriteI32LE(header + 18, encoded.maxY);
    platform::WriteU16LE(header + 22, static_cast<uint16_t>(encoded.vertexOffset));
    bool replacesLiveRecord = false;
    if (rec->position < rec->fileLength) {
        if (RefusedWhileLinked(*rec, "writing over the record at " + std::to_string(rec->position))) {
            return false;
        }
        // A record written over a live one replaces it: the count stays. The test reads the
        // file, so what is held is written out first.
        FlushPending(rec);
        replacesLiveRecord = IsLiveRecordAt(rec->file.Get(), rec->position, rec->fileLength);
    }
    if (!WriteFileAt(rec, rec->position, header, HeaderBytes) ||
        !WriteFileAt(rec, rec->position + HeaderBytes, payload.data(),
                     static_cast<int64_t>(payload.size()))) {
        NoteFault(rec->path, "the record cannot be written");
        return false;
    }
    rec->recordPosition = rec->position;
    rec->position += recordLength;
    if (encoded.hasExtents) {
        rec->header.minX = std::min(rec->header.minX, encoded.minX);
        rec->header.minY = std::min(rec->header.minY, encoded.minY);
        rec->header.maxX = std::max(rec->header.maxX, encoded.maxX);
        rec->header.maxY = std::max(rec->header.maxY, encoded.maxY);
    }
    if (!replacesLiveRecord) {
        rec->header.count = static_cast<uint16_t>(std::min(rec->header.count + 1, LargestCount));
    }
    if (kind == ObjectNote) {
        rec->noteWritten = true;
    }
    return true;
}

int DeleteDrawingObject(draFileRec* rec, int64_t position) {
    if (rec == nullptr) {
        return 0;
    }
    if (rec->file)
        FlushPending(rec);
    if (position >= 1 && rec->file && rec->writing &&
        IsLiveRecordAt(rec->file.Get(), position, rec->fileLength) &&
        !RefusedWhileLinked(*rec, "deleting the object at " + std::to_string(position))) {
        const uint8_t deleted = ObjectDeleted;
        if (WriteFileAt(rec, position + 1, &deleted, 1) && rec->header.count > 0) {
            rec->header.count = static_cast<uint16_t>(rec->header.count - 1);
        }
    }
    return rec->header.count;
}

int DraReaderPercent(const draFileRec* rec) {
    if (rec == nullptr || rec->fileLength <= 0) {
        return 0;
    }
    return static_cast<int>(
        std::nearbyint(static_cast<double>(rec->position) / static_cast<double>(rec->fileLength) * 100.0));
}
