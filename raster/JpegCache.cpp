// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/JpegCache.h"

#include "base/bbase.h"
#include "base/nTypes.h"
#include "platform/ByteOrder.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"
#include "raster/ImageCalibration.h"
#include "raster/LargeBitmap.h"
#include "raster/ab_BMP.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

// Serves JPEGs as bitmap files from a folder, keeping a tab-separated index of what it converted.
// A request is looked up in the index, which is read from disk again each time; on a miss the JPEG
// is converted, given its calibration and only then listed. Only the folder, the limit and the
// last error text live in memory, shared by the functions here. BmpRowInfo reaches the cache
// through BmpNameFor, so merely asking for a JPEG's row size can start a conversion.
constexpr int kDefaultLimit = 16;
constexpr const char* kIndexName = "cache index.txt";
constexpr uint8_t kTrailerVersion = 4;
constexpr uint8_t kTrailerMark = 237;
constexpr int64_t kPositionBlockBytes = 24;
constexpr int64_t kReservedBlockBytes = 26;
constexpr int kTrailerDpi = 254;

struct CacheState {
    // Empty until JpegCacheFolder works out the default or SetJpegCacheFolder sets one; it then
    // ends in a slash, because file names are joined to it by plain concatenation.
    std::string folder;
    int limit = kDefaultLimit;
    // Cleared at the start of each JpegCacheBmp call; JpegToBmp also writes it, and JpegCacheBmp
    // keeps that more exact text over its general one.
    std::string error;
};

CacheState& State() {
    static CacheState state;
    return state;
}

// One file the cache made: its name in the folder and the JPEG it came from as it was then.
struct IndexEntry {
    std::string bmpName;
    std::string source;
    int64_t size = 0;
    int64_t modified = 0;
};

bool MakePrivateFolder(const std::string& folder) {
    if (!CreateFolderPath(folder))
        return false;
    // The folder holds pictures of the user's images: the user's alone.
    QFile::setPermissions(QString::fromStdString(platform::NativePath(folder)),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

// The index: one line per file, fields separated by tabs (names hold no tab or line break that
// matters here: a line that does not split into four fields is dropped).
std::vector<IndexEntry> ReadIndex() {
    std::vector<IndexEntry> entries;
    // An index that cannot be read counts as an empty cache, so the next request simply converts.
    const std::optional<std::string> text = platform::ReadWholeFile(JpegCacheFolder() + kIndexName);
    if (!text)
        return entries;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        // Each tab closes one field and the rest of the line is the last: "a.bmp", a path, "500"
        // and "7" joined by three tabs give three fields in the loop and the fourth after it.
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        // A name with a slash could point outside the cache folder, and JpegCacheBmp deletes files
        // by these names, so such a line is dropped.
        if (fields.size() != 4 || fields[0].empty() || fields[0].find('/') != std::string::npos)
            continue;
        IndexEntry entry{fields[0], fields[1], std::strtoll(fields[2].c_str(), nullptr, 10),
                         std::strtoll(fields[3].c_str(), nullptr, 10)};
        entries.push_back(entry);
    }
    return entries;
}

bool WriteIndex(const std::vector<IndexEntry>& entries) {
    std::string text;
    for (const IndexEntry& entry : entries)
        text += entry.bmpName + '\t' + entry.source + '\t' + std::to_string(entry.size) + '\t' +
                std::to_string(entry.modified) + '\n';
    return platform::ReplaceFileContent(JpegCacheFolder() + kIndexName, text);
}

// Entries whose file is gone are forgotten.
std::vector<IndexEntry> PresentEntries() {
    // The list is trimmed in memory only; the index file keeps the stale lines until the next
    // WriteIndex.
    std::vector<IndexEntry> entries = ReadIndex();
    std::erase_if(entries, [](const IndexEntry& entry) { return !platform::FileTimesOf(JpegCacheFolder() + entry.bmpName); });
    return entries;
}

std::string BaseNameOf(const std::string& file) {
    const size_t slash = file.find_last_of("/\\");
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    // Only the last extension goes, and a dot in first place is kept: "photo.old.jpg" gives
    // "photo.old", while ".jpg" stays ".jpg".
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::string AbsolutePath(const std::string& file) {
    // Makes the name independent of the current folder, so that a relative and a full path to one
    // JPEG match the same index entry. Symbolic links are not resolved.
    return QFileInfo(QString::fromStdString(platform::NativePath(file))).absoluteFilePath().toStdString();
}

bool AppendBytes(const std::string& file, const uint8_t* bytes, int64_t count) {
    platform::FileHandle out(file, platform::OpenMode::ReadWrite);
    // Writing at the present length is what appends. The flush comes before success is reported,
    // so that the index is not written before the trailer has been flushed.
    return out && platform::WriteHandleAt(out.Get(), bytes, count, platform::HandleLength(out.Get())) &&
           platform::FlushToDisk(out.Get());
}

} // namespace

std::string JpegCacheFolder() {
    CacheState& state = State();
    if (state.folder.empty())
        state.folder = platform::UserCacheFolder() + "ktx/jpeg cache/";
    return state.folder;
}

void SetJpegCacheFolder(const std::string& folder) {
    State().folder = platform::WithTrailingSlash(folder);
    MakePrivateFolder(State().folder);
}

int JpegCacheLimit() {
    return State().limit;
}

void SetJpegCacheLimit(int limit) {
    // A limit of at least 1 also means that the list is not empty when JpegCacheBmp looks for a
    // file to drop, so it finds one.
    State().limit = std::max(1, limit);
}

const std::string& JpegCacheError() {
    return State().error;
}

int64_t BmpRowInfo(const std::string& image, int32_t& width, int32_t& height, int32_t& bitsPerPixel) {
    std::string bmp;
    if (!BmpNameFor(image, bmp))
        return 0;
    platform::FileHandle file(bmp, platform::OpenMode::Read);
    uint8_t info[ab_BMP::InfoHeaderBytes];
    if (!file || platform::ReadHandleAt(file.Get(), info, sizeof info, ab_BMP::FileHeaderBytes) !=
                     static_cast<int64_t>(sizeof info))
        return 0;
    const auto fileWidth = static_cast<int32_t>(platform::ReadU32LE(info + 4));
    const auto fileHeight = static_cast<int32_t>(platform::ReadU32LE(info + 8));
    const int bits = platform::ReadU16LE(info + 14);
    // A negative height marks a bitmap stored top row first and is accepted. INT32_MIN is refused
    // because std::abs cannot represent its positive value.
    if (fileWidth <= 0 || fileHeight == 0 || fileHeight == INT32_MIN || bits <= 0 || bits > 32)
        return 0;
    width = fileWidth;
    height = std::abs(fileHeight);
    bitsPerPixel = bits;
    const int64_t bitsPerRow = int64_t{width} * bits;
    // Part bytes are rounded up first, then the row to a multiple of 4: 5 pixels of 24 bits are
    // 120 bits, 15 bytes, a row of 16; 10 pixels of 1 bit are 2 bytes, a row of 4.
    const int64_t bytes = bitsPerRow / 8 + (bitsPerRow % 8 != 0 ? 1 : 0);
    return (bytes + 3) / 4 * 4;
}

bool BmpNameFor(const std::string& image, std::string& bmpName) {
    if (FileTypeOf(image) == FileTypeJpeg)
        return JpegCacheBmp(image, bmpName);
    bmpName = image;
    return true;
}

bool JpegCacheHas(const std::string& baseName) {
    const std::string name = baseName + ".bmp";
    for (const IndexEntry& entry : PresentEntries())
        if (entry.bmpName == name)
            return true;
    return false;
}

int JpegCacheScan() {
    return static_cast<int>(PresentEntries().size());
}

bool JpegCacheBmp(const std::string& jpeg, std::string& bmpName) {
    CacheState& state = State();
    state.error.clear();
    const std::string folder = JpegCacheFolder();
    const std::string name = BaseNameOf(jpeg) + ".bmp";
    bmpName = folder + name;
    // Size and time are taken before the conversion. If the JPEG changes while it is being
    // converted, the index holds the earlier values and the next request converts again.
    const std::optional<platform::FileTimes> source = platform::FileTimesOf(jpeg);
    if (!source) {
        state.error = jpeg + ": the file does not exist";
        return false;
    }
    const std::string sourcePath = AbsolutePath(jpeg);
    std::vector<IndexEntry> entries = PresentEntries();
    const auto held = std::find_if(entries.begin(), entries.end(), [&](const IndexEntry& entry) { return entry.bmpName == name; });
    if (held != entries.end() && held->source == sourcePath && held->size == source->size &&
        held->modified == source->modified) {
        // The choice of the file to drop goes by access time, which a file system need not update
        // on reading, so a hit marks it explicitly.
        platform::MarkAccessed(bmpName);
        return true;
    }
    // Another JPEG of this base name, or this one changed: its old file goes.
    if (held != entries.end()) {
        // This also frees a place: with 16 files at a limit of 16, replacing one leaves 15 and no
        // other file has to go.
        entries.erase(held);
        platform::RemoveFile(bmpName);
    }
    if (!MakePrivateFolder(folder)) {
        state.error = folder + ": the cache folder cannot be made";
        return false;
    }
    // At the limit the file read least recently goes; the first listed wins a tie.
    if (static_cast<int>(entries.size()) >= state.limit) {
        auto oldest = entries.end();
        int64_t oldestAccess = 0;
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            const std::optional<platform::FileTimes> times = platform::FileTimesOf(folder + entry->bmpName);
            // A file that has vanished since the list was made counts as the oldest, so its entry
            // goes first.
            const int64_t accessed = times ? times->accessed : 0;
            if (oldest == entries.end() || accessed < oldestAccess) {
                oldest = entry;
                oldestAccess = accessed;
            }
        }
        platform::RemoveFile(folder + oldest->bmpName);
        entries.erase(oldest);
    }
    // The file enters the index only once it is whole, with its calibration.
    WriteIndex(entries);
    // The calibration is appended to the finished bitmap, so the conversion must come first.
    // Failure of either step removes the file, since a bitmap without its position would otherwise
    // be served later.
    if (!JpegToBmp(jpeg, bmpName) || !CopyJpegCalibration(jpeg, bmpName)) {
        platform::RemoveFile(bmpName);
        if (state.error.empty())
            state.error = jpeg + ": the image cannot be converted";
        return false;
    }
    entries.push_back(IndexEntry{name, sourcePath, source->size, source->modified});
    if (!WriteIndex(entries)) {
        // A file the index does not list would not be counted or dropped later, so it cannot stay.
        platform::RemoveFile(bmpName);
        state.error = folder + kIndexName + ": the cache index cannot be written";
        return false;
    }
    return true;
}

bool JpegToBmp(const std::string& jpeg, const std::string& bmp) {
    TLargeBitmap image;
    image.Open(jpeg);
    if (!image.IsOpen()) {
        State().error = image.ErrorText();
        return false;
    }
    if (!image.SaveAsBmp(bmp)) {
        State().error = image.ErrorText();
        return false;
    }
    return true;
}

bool CopyJpegCalibration(const std::string& jpeg, const std::string& bmp) {
    if (WorldFileExists(jpeg)) {
        // Read as every other reader of the image reads it (feet turned into metres when the
        // world files are said to hold feet), so that the bitmap lies where the JPEG lies.
        double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
        // For an image of 1 by 1 pixels the extent is one pixel, so xmax - xmin is the pixel size:
        // 0.5 m gives a scale of 5000. The source is checked after the call, and any source but a
        // world file falls through to the JPEG's own trailer.
        if (ReadImageCalibration(jpeg, xmin, ymin, xmax, ymax, 1, 1) && ImageCalibrationSource == CalibrationWorldFile)
            return AppendCalibrationTrailer(bmp, kTrailerDpi, (xmax - xmin) * 10000, xmin, ymax, 0);
    }
    platform::FileHandle file(jpeg, platform::OpenMode::Read);
    if (!file)
        return true;
    const int64_t length = platform::HandleLength(file.Get());
    // The reserved block comes first and the position block at offset 26, as in the file, so that
    // both can be appended in one write.
    uint8_t trailer[kReservedBlockBytes + kPositionBlockBytes];
    if (length < kPositionBlockBytes)
        return true;
    uint8_t* position = trailer + kReservedBlockBytes;
    // The position block is the last 24 bytes and must end in the version and the mark. In a JPEG
    // of 1000 bytes it starts at 976, and a reserved block would start at 950.
    if (platform::ReadHandleAt(file.Get(), position, kPositionBlockBytes, length - kPositionBlockBytes) !=
            kPositionBlockBytes ||
        position[22] != kTrailerVersion || position[23] != kTrailerMark)
        return true;
    // The reserved block before it ends in the same two bytes when the JPEG has one.
    const bool reserved = length >= kReservedBlockBytes + kPositionBlockBytes &&
                          platform::ReadHandleAt(file.Get(), trailer, kReservedBlockBytes,
                                                 length - kReservedBlockBytes - kPositionBlockBytes) ==
                              kReservedBlockBytes &&
                          trailer[24] == kTrailerVersion && trailer[25] == kTrailerMark;
    return reserved ? AppendBytes(bmp, trailer, sizeof trailer) : AppendBytes(bmp, position, kPositionBlockBytes);
}
