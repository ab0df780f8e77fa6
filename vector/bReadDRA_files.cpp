// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-file services of drawing files: deleting a record in a closed file, recounting and
// repairing the header, laying a file out afresh, appending one file to another, embedding and
// extracting a style set, and the extents of a file.
#include "vector/bReadDRA.h"

#include "base/bbase.h"
#include "platform/FileHandle.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"
#include "vector/bReadDRA_records.h"

#include <algorithm>

using namespace draRecords;

namespace {

// File offsets of the header's object count and of the first record's kind; where an embedded
// style set keeps the record size of its style records, and where those records start.
constexpr int64_t CountOffset = 22;
constexpr int64_t FirstRecordKindOffset = HeaderBytes + 1;
constexpr int64_t StyleRecordSizeOffset = 50;
constexpr int64_t FirstStyleRecord = 48;
// The first two bytes of a style record.
constexpr uint8_t StyleRecordMark[2] = {0xED, '<'};

platform::FileHandle OpenRegularFile(const std::string& path, platform::OpenMode mode) {
    return platform::IsRegularFile(path, true) ? platform::FileHandle(path, mode) : platform::FileHandle();
}

// Length of the first record when it is an embedded style set, else 0.
int64_t LeadingStyleSetLength(int file, int64_t length) {
    uint8_t bytes[6];
    if (length < 2 * HeaderBytes || platform::ReadHandleAt(file, bytes, 6, HeaderBytes) != 6 ||
        bytes[1] != ObjectEmbeddedStyleSet) {
        return 0;
    }
    const int64_t recordLength = platform::ReadI32LE(bytes + 2);
    return recordLength >= HeaderBytes && recordLength <= length - HeaderBytes ? recordLength : 0;
}

} // namespace

bool DeleteObjectInDrawingFile(const std::string& path, int64_t position) {
    if (position < 1 || !platform::IsRegularFile(path, true)) {
        return false;
    }
    // The caller's position may be that of an object read through a linked drawing: it is no
    // position of this file, and the record there may be the link itself.
    const std::string target = platform::ResolvedPath(path);
    for (const draFileRec* reading : FilesReadThroughLinks()) {
        if (platform::ResolvedPath(reading->path) == target &&
            RefusedWhileLinked(*reading, "deleting the object at " + std::to_string(position))) {
            return false;
        }
    }
    const platform::FileHandle file(path, platform::OpenMode::ReadWrite);
    if (!file) {
        return false;
    }
    const int64_t length = platform::HandleLength(file.Get());
    const bool endedWhole = EndsWhole(path, file.Get(), length);
    uint8_t count[2];
    bool deletedOne = false;
    if (IsLiveRecordAt(file.Get(), position, length) &&
        platform::ReadHandleAt(file.Get(), count, 2, CountOffset) == 2) {
        const uint8_t deleted = ObjectDeleted;
        const uint16_t stored = platform::ReadU16LE(count);
        deletedOne = platform::WriteHandleAt(file.Get(), &deleted, 1, position + 1);
        if (deletedOne && stored > 0) {
            platform::WriteU16LE(count, static_cast<uint16_t>(stored - 1));
            platform::WriteHandleAt(file.Get(), count, 2, CountOffset);
        }
    }
    if (endedWhole)
        RenoteWholeEnd(path);
    return deletedOne;
}

int RecountDrawingObjects(const std::string& path) {
    const platform::FileHandle file = OpenRegularFile(path, platform::OpenMode::ReadWrite);
    if (!file) {
        return 0;
    }
    // The newer variant keeps no count where the old one does (the bytes there are its extents):
    // its objects are counted as read, and the file is left as it is.
    if (IsNewerVariantFile(file.Get())) {
        draFileRecPtr rec;
        int count = 0;
        if (OpenForReading(rec, path, false)) {
            auto obj = NewObjectRecord();
            while (ReadDrawingRecord(rec.get(), obj.get(), true, 0, 0, 0, 0)) {
                ++count;
            }
        }
        return count;
    }
    uint8_t fileHeader[HeaderBytes];
    if (platform::ReadHandleAt(file.Get(), fileHeader, HeaderBytes, 0) != HeaderBytes ||
        !IsDrawingFileHeader(fileHeader)) {
        return 0;
    }
    const int64_t length = platform::HandleLength(file.Get());
    int count = 0;
    WalkRecords(file.Get(), length, [&](int64_t, const uint8_t* header) {
        if (RecordCountsAsObject(header)) {
            ++count;
        }
    });
    if (length >= HeaderBytes) {
        uint8_t stored[2];
        platform::WriteU16LE(stored, static_cast<uint16_t>(std::min(count, LargestCount)));
        platform::WriteHandleAt(file.Get(), stored, 2, CountOffset);
    }
    return count;
}

void RepairDrawingHeader(const std::string& path) {
    const platform::FileHandle file = OpenRegularFile(path, platform::OpenMode::ReadWrite);
    if (!file) {
        return;
    }
    int64_t length = platform::HandleLength(file.Get());
    uint8_t bytes[HeaderBytes];
    if (length < HeaderBytes || platform::ReadHandleAt(file.Get(), bytes, HeaderBytes, 0) != HeaderBytes) {
        return;
    }
    if (IsNewerVariantFile(file.Get()) || !IsDrawingFileHeader(bytes)) {
        return;
    }
    length = std::max<int64_t>(CutTornLastRecord(file.Get(), length, path), HeaderBytes);
    draFileHeader header;
    DecodeHeader(bytes, header);
    header.headerLength = HeaderBytes;
    header.minX = header.minY = 999999999;
    header.maxX = header.maxY = -999999999;
    int count = 0;
    WalkRecords(file.Get(), length, [&](int64_t, const uint8_t* record) {
        if (!RecordCountsAsObject(record)) {
            return;
        }
        ++count;
        const int32_t minX = platform::ReadI32LE(record + 6), minY = platform::ReadI32LE(record + 10),
                      maxX = platform::ReadI32LE(record + 14), maxY = platform::ReadI32LE(record + 18);
        const bool zeroExtents = minX == 0 && minY == 0 && maxX == 0 && maxY == 0;
        const int64_t entries =
            (platform::ReadI32LE(record + 2) - HeaderBytes - platform::ReadU16LE(record + 22)) / EntryBytes;
        // The writer gives these records zero extents that are no place on the map.
        if (IsOneOf(record[1], {ObjectEmbeddedStyleSet, ObjectNumberedVertices98, ObjectParameters99}) ||
            (zeroExtents && entries <= 0)) {
            return;
        }
        header.minX = std::min(header.minX, minX);
        header.minY = std::min(header.minY, minY);
        header.maxX = std::max(header.maxX, maxX);
        header.maxY = std::max(header.maxY, maxY);
    });
    header.count = static_cast<uint16_t>(std::min(count, LargestCount));
    EncodeHeader(header, bytes);
    platform::WriteHandleAt(file.Get(), bytes, HeaderBytes, 0);
}

void RewriteDrawingFile(const std::string& path) {
    if (path.empty()) {
        return;
    }
    const std::string copy = path.substr(0, path.size() - 1) + "x";
    draFileRecPtr source, target;
    if (!OpenForReading(source, path, false) || source->newReader != nullptr) {
        return;
    }
    if (!CreateDrawingFile(target, copy)) {
        return;
    }
    auto obj = NewObjectRecord();
    bool whole = true;
    while (ReadDrawingRecord(source.get(), obj.get(), true, 0, 0, 0, 0)) {
        whole = WriteDrawingObject(target.get(), obj.get()) && whole;
    }
    CloseDrawingFile(source);
    // The copy takes the file's place in one step, so that a failed run leaves the file whole; a
    // copy whose writing failed is not put in place (what its name holds may be an older copy).
    if (!CloseDrawingFile(target) || !platform::ReplaceByRename(copy, path)) {
        DeleteFileIfThere(copy);
    }
}

bool StartsWithStyleSet(const std::string& path) {
    const platform::FileHandle file = OpenRegularFile(path, platform::OpenMode::Read);
    if (!file) {
        return false;
    }
    uint8_t kind = 0;
    return platform::ReadHandleAt(file.Get(), &kind, 1, FirstRecordKindOffset) == 1 &&
           kind == ObjectEmbeddedStyleSet;
}

void AppendDrawingFile(const std::string& source, const std::string& target) {
    if (!FileIsThere(source)) {
        return;
    }
    if (!FileIsThere(target)) {
        CopyFileChecked(source, target);
        return;
    }
    double aMinX = 0, aMinY = 0, aMaxX = 0, aMaxY = 0, bMinX = 0, bMinY = 0, bMaxX = 0, bMaxY = 0;
    if (!DrawingFileExtents(source, aMinX, aMinY, aMaxX, aMaxY) ||
        !DrawingFileExtents(target, bMinX, bMinY, bMaxX, bMaxY)) {
        return;
    }
    int count = 0;
    {
        const platform::FileHandle from(source, platform::OpenMode::Read);
        const platform::FileHandle to(target, platform::OpenMode::ReadWrite);
        if (!from || !to) {
            return;
        }
        const int64_t length = platform::HandleLength(from.Get());
        uint8_t header[HeaderBytes];
        if (ReadDrawingHeader(from.Get(), header)) {
            count = platform::ReadU16LE(header + CountOffset);
        }
        const int64_t styleSet = LeadingStyleSetLength(from.Get(), length);
        // The style set record left behind was counted in the source's header.
        if (styleSet > 0 && count > 0) {
            --count;
        }
        const int64_t start = HeaderBytes + styleSet;
        AppendBytesFrom(from.Get(), to.Get(), start, length - start);
    }

    draFileRecPtr rec;
    bool recounted = false;
    if (!OpenForAppend(rec, target, true, &recounted)) {
        return;
    }
    rec->header.minX = RoundedHundredths(std::min(aMinX, bMinX));
    rec->header.minY = RoundedHundredths(std::min(aMinY, bMinY));
    rec->header.maxX = RoundedHundredths(std::max(aMaxX, bMaxX));
    rec->header.maxY = RoundedHundredths(std::max(aMaxY, bMaxY));
    // A count taken from the records already holds the appended ones.
    if (!recounted) {
        rec->header.count = static_cast<uint16_t>(std::min(rec->header.count + count, LargestCount));
    }
    CloseDrawingFile(rec);
}

void EmbedStyleSet(const std::string& drawingPath, const std::string& styleSetPath) {
    if (!platform::IsRegularFile(drawingPath, true) || !platform::IsRegularFile(styleSetPath, true)) {
        return;
    }
    const auto styles = platform::ReadWholeFile(styleSetPath);
    if (!styles) {
        return;
    }
    const std::string building = drawingPath + ".$$$";
    bool done = false;
    {
        const platform::FileHandle from(drawingPath, platform::OpenMode::Read);
        if (!from) {
            return;
        }
        const int64_t length = platform::HandleLength(from.Get());
        uint8_t header[HeaderBytes];
        if (!ReadDrawingHeader(from.Get(), header)) {
            return;
        }
        const int64_t oldStyleSet = LeadingStyleSetLength(from.Get(), length);
        // The new drawing is built beside the old one and takes its place in one step.
        draFileRecPtr rec;
        if (!CreateDrawingFile(rec, building)) {
            return;
        }
        DecodeHeader(header, rec->header);
        rec->header.headerLength = HeaderBytes;
        // A style set that is replaced leaves the count as it was.
        if (oldStyleSet > 0 && rec->header.count > 0) {
            rec->header.count = static_cast<uint16_t>(rec->header.count - 1);
        }
        auto obj = NewObjectRecord();
        obj->kind = ObjectEmbeddedStyleSet;
        obj->name.assign(BlockSlotBytes, 0);
        obj->name.insert(obj->name.end(), styles->begin(), styles->end());
        done = WriteDrawingObject(rec.get(), obj.get()) && FlushDrawingWrites(rec.get());
        const int64_t rest = HeaderBytes + oldStyleSet;
        if (done && length > rest) {
            AppendBytesFrom(from.Get(), rec->file.Get(), rest, length - rest);
            done = platform::HandleLength(rec->file.Get()) == rec->position + (length - rest);
        }
        CloseDrawingFile(rec);
    }
    if (!done || !platform::ReplaceByRename(building, drawingPath)) {
        DeleteFileIfThere(building);
    }
}

bool ExtractEmbeddedStyles(const std::string& drawingPath, const std::string& styleSetPath) {
    if (!StartsWithStyleSet(drawingPath)) {
        return false;
    }
    std::string content;
    {
        const platform::FileHandle file(drawingPath, platform::OpenMode::Read);
        if (!file) {
            return false;
        }
        const int64_t length = platform::HandleLength(file.Get());
        const int64_t recordLength = LeadingStyleSetLength(file.Get(), length);
        uint8_t sizeBytes[4];
        if (recordLength >= HeaderBytes + 6 &&
            platform::ReadHandleAt(file.Get(), sizeBytes, 4, StyleRecordSizeOffset) == 4) {
            const int64_t step = platform::ReadI32LE(sizeBytes);
            const int64_t end = FirstStyleRecord + recordLength - HeaderBytes;
            // The record size comes from the file: it must fit the style set before it is allocated.
            const bool stepFits = step > 0 && step <= end - FirstStyleRecord;
            std::vector<uint8_t> record(stepFits ? static_cast<size_t>(step) : 0);
            for (int64_t at = FirstStyleRecord; stepFits && at + step <= end; at += step) {
                if (platform::ReadHandleAt(file.Get(), record.data(), step, at) != step ||
                    record[0] != StyleRecordMark[0] || record[1] != StyleRecordMark[1]) {
                    break;
                }
                content.append(reinterpret_cast<const char*>(record.data()), record.size());
            }
        }
    }
    platform::ReplaceFileContent(styleSetPath, content);
    return true;
}

bool DrawingFileExtentsReal48(const std::string& path, Real48& minX, Real48& minY, Real48& maxX,
                              Real48& maxY) {
    draFileRecPtr rec;
    if (!OpenDrawingFile(rec, path)) {
        return false;
    }
    // Newer-variant files give their extents in hundredths as well, whatever the version byte.
    const long double scale =
        rec->header.version >= FirstVersionInHundredths || rec->newReader != nullptr ? 100.0L : 1.0L;
    minX = rec->header.minX / scale;
    minY = rec->header.minY / scale;
    maxX = rec->header.maxX / scale;
    maxY = rec->header.maxY / scale;
    CloseDrawingFile(rec);
    return true;
}

bool DrawingFileExtents(const std::string& path, double& minX, double& minY, double& maxX, double& maxY) {
    Real48 a, b, c, d;
    if (!DrawingFileExtentsReal48(path, a, b, c, d)) {
        return false;
    }
    minX = static_cast<double>(static_cast<long double>(a));
    minY = static_cast<double>(static_cast<long double>(b));
    maxX = static_cast<double>(static_cast<long double>(c));
    maxY = static_cast<double>(static_cast<long double>(d));
    return true;
}
