// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nZip.h"

#include "base/bbase.h"
#include "platform/ByteOrder.h"
#include "platform/FileHandle.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

namespace {

// Packs files and folders into zip archives and unpacks them through libzip, onto the disk or, for
// one named entry, into memory. The packing routines turn their arguments into a list of entry
// names and paths, which one writer puts into a fresh archive. Unpacking to disk first plans all
// entries and checks their names, overlapping data, free space and total size, and only then
// extracts them one by one. After a successful `UnzipInto` the archive stays open until
// `CloseUnzip` or the next `UnzipInto`. Failures leave their message in the text below, which
// `ZipErrorText` returns and a successful run empties.
std::string g_errorText;

// `zip_discard` frees the archive without writing pending changes, so an early return from
// `WriteArchive` leaves an older archive of the same name as it was.
struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscarder>;

// The result of `zip_fclose` is dropped here. Code that needs it, to learn whether the entry's
// data was sound, releases the reader and closes it itself.
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using EntryReader = std::unique_ptr<zip_file_t, EntryCloser>;

// The archive `UnzipInto` leaves open for its caller.
Archive& KeptArchive() {
    // Empty until an `UnzipInto` succeeds. Moving another archive in or resetting it discards the
    // one held before.
    static Archive archive;
    return archive;
}

// The file-type bits of a Unix mode as the zip format stores them in the external attributes.
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixSymlink = 0120000;

// Returns false in every case, so that a failing routine can store its message and leave in one
// statement.
bool Fail(const std::string& text) {
    g_errorText = text;
    return false;
}

std::string ErrorOf(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The message belongs to the error object, so it is copied into a string before
    // `zip_error_fini` releases it.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Names with a leading point are left out of wildcard matches and folder trees. A path given
// without wildcards is not put to this test.
bool IsHiddenName(const std::string& name) {
    return !name.empty() && name[0] == '.';
}

// Compares device and inode rather than paths, so two spellings of one file match. A missing file
// matches nothing, not even another missing one.
bool SamePlace(const platform::FileStatus& a, const platform::FileStatus& b) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// `entryName` is the name inside the archive, with "/" between its parts; `path` is where the file
// lies on the disk.
struct PackedFile {
    std::string entryName;
    std::string path;
};

// Writes the files into a fresh archive; libzip builds it under a temporary name and renames it
// over the old archive on close.
bool WriteArchive(const std::string& zipFile, const std::vector<PackedFile>& files,
                  const std::string& password) {
    // Asked before the archive is opened, so a library built without AES fails at once instead of
    // at the first entry. An empty password means plain entries.
    if (!password.empty() && !zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        return Fail(zipFile + ": AES-256 encryption is not available");
    int code = 0;
    Archive archive(zip_open(platform::NativePathForCreate(zipFile).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive)
        return Fail(zipFile + ": cannot be created: " + ErrorOf(code));
    for (const auto& file : files) {
        if (!platform::IsRegularFile(file.path, true))
            return Fail(zipFile + ": " + file.path + " is not a file that can be packed");
        // The first file with a given entry name wins and later ones are passed over without an
        // error. Packing a/x.txt and b/x.txt by pattern gives both the name x.txt, so only a/x.txt
        // goes in.
        if (zip_name_locate(archive.get(), file.entryName.c_str(), ZIP_FL_ENC_UTF_8) >= 0)
            continue;
        // The source only names the file; libzip reads the data during `zip_close`, so the files
        // must stay in place until then.
        zip_source_t* source =
            zip_source_file_create(platform::NativePath(file.path).c_str(), 0, -1, nullptr);
        if (source == nullptr)
            return Fail(zipFile + ": " + file.path + " cannot be read");
        const zip_int64_t index =
            zip_file_add(archive.get(), file.entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes over the source only when `zip_file_add` succeeds; after a failure
            // it still belongs to this routine and must be freed here.
            zip_source_free(source);
            return Fail(zipFile + ": " + file.entryName + ": " + zip_strerror(archive.get()));
        }
        if (!password.empty() && zip_file_set_encryption(archive.get(), static_cast<zip_uint64_t>(index),
                                                         ZIP_EM_AES_256, password.c_str()) != 0)
            return Fail(zipFile + ": " + file.entryName + ": the entry cannot be encrypted");
    }
    // The entries are compressed and written here, so an unreadable file or a full disk may show
    // up only now. After a failure the archive is still open and its owner discards it.
    if (zip_close(archive.get()) != 0)
        return Fail(zipFile + ": " + zip_strerror(archive.get()));
    archive.release(); // closed: zip_close freed it
    g_errorText.clear();
    return true;
}

// The files named by one file pattern: a path, or a path whose name holds wildcards.
std::vector<std::string> FilesOfPattern(const std::string& pattern) {
    const std::string name = FileNamePart(pattern);
    // A path without wildcards is passed on unchecked, so a missing file makes `WriteArchive`
    // fail. A wildcard pattern that matches nothing just adds no files.
    if (name.find_first_of("*?") == std::string::npos)
        return {pattern};
    std::vector<std::string> paths;
    const std::string folder = pattern.substr(0, pattern.size() - name.size());
    TSearchRec search;
    for (int code = FindFirstAny(pattern, search); code == 0; code = FindNextAny(search)) {
        if (!IsHiddenName(search.Name) && platform::IsRegularFile(folder + search.Name, true))
            paths.push_back(folder + search.Name);
    }
    FindCloseAny(search);
    return paths;
}

// Walks the folder depth first and appends to `files`. `folder` and `prefix` must end in "/" or,
// for the prefix at the top, be empty: below the root "maps/", the file maps/a/b.txt gets the
// entry name a/b.txt. Only files are recorded, so an empty folder leaves no entry.
void CollectTree(const std::string& folder, const std::string& prefix, const platform::FileStatus& archive,
                 std::vector<PackedFile>& files) {
    auto names = platform::FolderEntries(platform::NativePath(folder));
    // Sorting makes the order of the entries independent of the order in which the file system
    // lists the names.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (IsHiddenName(name))
            continue;
        const std::string path = folder + name;
        const auto status = platform::StatPath(path, false);
        // A symbolic link to a folder is not descended into, which also keeps a link to a parent
        // folder from making the walk endless.
        if (status.isFolder && !status.isSymlink)
            CollectTree(path + "/", prefix + name + "/", archive, files);
        else if (platform::IsRegularFile(path, true) && !SamePlace(platform::StatPath(path), archive))
            files.push_back({prefix + name, path});
    }
}

// The entry name as a safe relative path with "/" between its parts; false for a name that is
// empty, absolute, names a drive or climbs with "..".
bool SafeRelativeName(const std::string& name, std::string& relative, bool& isFolder) {
    std::string text = name;
    // Backslashes count as separators too, so the checks for a leading "/" and for ".." also hold
    // for names written in the Windows manner.
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.empty() || text[0] == '/')
        return false;
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    isFolder = text.back() == '/';
    relative.clear();
    size_t start = 0;
    // Empty and "." parts are dropped: "a\.\b//c/" becomes "a/b/c" with `isFolder` true. The loop
    // runs up to and including the text's size, so the empty part behind a trailing "/" is passed
    // like any other.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            relative += (relative.empty() ? "" : "/") + part;
        start = end + 1;
    }
    // A name made only of dropped parts, such as "./", would mean the target folder itself and is
    // refused.
    return !relative.empty();
}

// Entries may together unpack to at most this many times the archive's own size: deflate, which
// zip writers use, cannot make more than about 1,032 bytes of one.
constexpr uint64_t kMaxUnpackRatio = 1100;

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
// The end record without its comment, which makes it the smallest possible archive too.
constexpr int64_t kEndBytes = 22;
// The comment's length is a 16-bit field, so the end record starts within the last 22 + 65,535 =
// 65,557 bytes.
constexpr int64_t kLongestComment = 65535;
// The fixed part only; the name and the extra field follow it with lengths of their own.
constexpr int64_t kLocalHeaderBytes = 30;
constexpr int64_t kCentralHeaderBytes = 46;
constexpr uint16_t kZip64ExtraId = 0x0001;

// The stretch of the archive one entry takes: its local header, name, extra field and data.
struct EntrySpan {
    uint64_t start = 0;
    uint64_t end = 0;
    std::string name;
};

// A short read counts as a failure, so callers may use the whole buffer after true.
bool ReadAt(int handle, uint64_t offset, void* buffer, int64_t count) {
    return SeekTo(handle, static_cast<int64_t>(offset)) && ReadBytes(handle, buffer, count) == count;
}

// The spans of the entries as the archive's central directory and local headers give them, in
// the order of the directory; nothing when they cannot be read as the format lays them out.
std::optional<std::vector<EntrySpan>> EntrySpans(const std::string& zipFile) {
    int opened = -1;
    if (!OpenToRead(opened, zipFile))
        return std::nullopt;
    const platform::FileHandle handle(opened);
    const int64_t signedLength = FileLengthOf(handle.Get());
    if (signedLength < kEndBytes)
        return std::nullopt;
    const auto length = static_cast<uint64_t>(signedLength);
    const int64_t tailBytes = std::min<int64_t>(signedLength, kEndBytes + kLongestComment);
    std::vector<uint8_t> tail(static_cast<size_t>(tailBytes));
    if (!ReadAt(handle.Get(), length - static_cast<uint64_t>(tailBytes), tail.data(), tailBytes))
        return std::nullopt;
    // Searches backwards from the last place an end record fits, so the signature nearest the end
    // of the file is taken. Without a comment the first try hits.
    int64_t end = tailBytes - kEndBytes;
    while (end >= 0 && platform::ReadU32LE(&tail[static_cast<size_t>(end)]) != kEndSignature)
        --end;
    if (end < 0)
        return std::nullopt;
    const uint8_t* record = &tail[static_cast<size_t>(end)];
    // The position in the file, where `end` is one in the tail. The zip64 locator lies in the 20
    // bytes directly before it.
    const uint64_t endAt = length - static_cast<uint64_t>(tailBytes) + static_cast<uint64_t>(end);
    uint64_t entries = platform::ReadU16LE(record + 10);
    uint64_t directoryBytes = platform::ReadU32LE(record + 12);
    uint64_t directoryAt = platform::ReadU32LE(record + 16);
    // A field of all ones says the value did not fit. One such field is enough to take all three
    // values from the 64-bit end record, which the locator points to.
    if (entries == 0xFFFF || directoryBytes == 0xFFFFFFFF || directoryAt == 0xFFFFFFFF) {
        uint8_t locator[20];
        uint8_t end64[56];
        if (endAt < sizeof locator ||
            !ReadAt(handle.Get(), endAt - sizeof locator, locator, sizeof locator) ||
            platform::ReadU32LE(locator) != kEnd64LocatorSignature ||
            !ReadAt(handle.Get(), platform::ReadU64LE(locator + 8), end64, sizeof end64) ||
            platform::ReadU32LE(end64) != kEnd64Signature)
            return std::nullopt;
        entries = platform::ReadU64LE(end64 + 32);
        directoryBytes = platform::ReadU64LE(end64 + 40);
        directoryAt = platform::ReadU64LE(end64 + 48);
    }
    // Subtracting from `length` keeps the test from overflowing, and it comes before the
    // allocation so that the buffer is never larger than the file. Each entry takes at least 46
    // bytes: a directory of 460 bytes can hold at most 10.
    if (directoryAt > length || directoryBytes > length - directoryAt ||
        entries > directoryBytes / kCentralHeaderBytes)
        return std::nullopt;
    std::vector<uint8_t> directory(static_cast<size_t>(directoryBytes));
    if (!ReadAt(handle.Get(), directoryAt, directory.data(), static_cast<int64_t>(directoryBytes)))
        return std::nullopt;
    std::vector<EntrySpan> spans;
    size_t at = 0;
    for (uint64_t i = 0; i < entries; ++i) {
        if (directory.size() - at < kCentralHeaderBytes ||
            platform::ReadU32LE(&directory[at]) != kCentralHeaderSignature)
            return std::nullopt;
        const uint8_t* header = &directory[at];
        uint64_t compressed = platform::ReadU32LE(header + 20);
        const uint64_t uncompressed = platform::ReadU32LE(header + 24);
        const size_t nameBytes = platform::ReadU16LE(header + 28);
        const size_t extraBytes = platform::ReadU16LE(header + 30);
        const size_t commentBytes = platform::ReadU16LE(header + 32);
        uint64_t offset = platform::ReadU32LE(header + 42);
        // The variable parts must lie inside the directory before they are read. This also keeps
        // `at` within the buffer, so the subtraction at the top of the next round cannot wrap.
        if (directory.size() - at - kCentralHeaderBytes < nameBytes + extraBytes + commentBytes)
            return std::nullopt;
        EntrySpan span;
        span.name.assign(reinterpret_cast<const char*>(header + kCentralHeaderBytes), nameBytes);
        // The 64-bit sizes and offset, each present when its 32-bit field is all ones.
        const uint8_t* extra = header + kCentralHeaderBytes + nameBytes;
        // Each extra block is a 2-byte id, a 2-byte size and that many bytes. Fewer than 4 bytes
        // left over at the end are ignored.
        for (size_t e = 0; e + 4 <= extraBytes;) {
            const uint16_t id = platform::ReadU16LE(extra + e);
            const size_t size = platform::ReadU16LE(extra + e + 2);
            if (e + 4 + size > extraBytes)
                return std::nullopt;
            if (id == kZip64ExtraId) {
                size_t field = e + 4;
                // Reads the next 8 bytes only when the 32-bit field is all ones, and moves on only
                // then. If the offset alone overflowed, it stands first in the block.
                const auto take = [&](uint64_t& value, uint64_t stored) {
                    if (stored != 0xFFFFFFFF)
                        return true;
                    if (field + 8 > e + 4 + size)
                        return false;
                    value = platform::ReadU64LE(extra + field);
                    field += 8;
                    return true;
                };
                uint64_t ignoredSize = 0;
                // The calls must keep this order, uncompressed size, compressed size, offset,
                // because the block stores its values so. The uncompressed size is taken only to
                // step over it.
                if (!take(ignoredSize, uncompressed) || !take(compressed, compressed) ||
                    !take(offset, offset))
                    return std::nullopt;
            }
            e += 4 + size;
        }
        uint8_t local[kLocalHeaderBytes];
        if (offset > length || !ReadAt(handle.Get(), offset, local, kLocalHeaderBytes) ||
            platform::ReadU32LE(local) != kLocalHeaderSignature)
            return std::nullopt;
        // The lengths come from the local header, since its extra field may differ in size from
        // the one in the directory.
        const uint64_t dataAt =
            offset + kLocalHeaderBytes + platform::ReadU16LE(local + 26) + platform::ReadU16LE(local + 28);
        if (dataAt > length || compressed > length - dataAt)
            return std::nullopt;
        span.start = offset;
        span.end = dataAt + compressed;
        spans.push_back(std::move(span));
        at += kCentralHeaderBytes + nameBytes + extraBytes + commentBytes;
    }
    return spans;
}

// The fault of entries that share bytes of the archive (several names for one stream, or a header
// inside another entry's data); nothing when every entry has bytes of its own.
std::optional<std::string> SharedBytesFault(std::vector<EntrySpan> spans) {
    // Once sorted by start, comparing neighbours is enough: if each entry begins at or after the
    // end of the one before, no two can overlap. Spans of 0 to 100 and 100 to 180 pass; a second
    // start of 99 does not.
    std::sort(spans.begin(), spans.end(),
              [](const EntrySpan& a, const EntrySpan& b) { return a.start < b.start; });
    for (size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].start < spans[i - 1].end)
            return "the entries " + spans[i - 1].name + " and " + spans[i].name + " share their data";
    }
    return std::nullopt;
}

// One entry as `UnzipInto` has checked it; `ExtractEntry` works from this and returns to the
// archive only for the data.
struct PlannedEntry {
    zip_uint64_t index = 0;
    std::string name;     // as stored, for messages
    std::string relative; // below the target
    bool isFolder = false;
    int64_t modified = 0;      // seconds since the Unix epoch
    uint64_t declaredSize = 0; // uncompressed, as the archive states it
};

// An entry is written over an existing file only when it is newer than the file.
bool IsKeptAsItIs(const std::string& target, const PlannedEntry& entry) {
    const auto existing = platform::StatPath(target, false);
    // The file's time is cut to whole seconds, and equal times keep the file. An entry without a
    // time has `modified` 0 and so does not replace a file dated 1970 or later.
    return existing.exists && existing.modifiedNanoseconds / 1000000000LL >= entry.modified;
}

// False when an existing part of the path below the base is a symbolic link, or a part that
// must be a folder is something else.
bool PathStaysBelow(const std::string& base, const std::string& relative, bool lastIsFolder) {
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        const bool last = end == std::string::npos;
        if (last)
            end = relative.size();
        // Tests each leading part in turn: for "a/b/c" these are "a", "a/b" and "a/b/c". Parts
        // that do not exist yet pass.
        const auto status = platform::StatPath(base + relative.substr(0, end), false);
        if (status.isSymlink)
            return false;
        if (status.exists && (!last || lastIsFolder) && !status.isFolder)
            return false;
        start = end + 1;
    }
    return true;
}

// Extracts one planned entry below `base`, which must end in "/". A file kept because it is not
// older than the entry counts as success.
bool ExtractEntry(zip_t* archive, const std::string& zipFile, const std::string& base,
                  const PlannedEntry& entry) {
    const std::string target = base + entry.relative;
    if (!PathStaysBelow(base, entry.relative, entry.isFolder))
        return Fail(zipFile + ": " + entry.name + " would be written through a symbolic link or over a file");
    if (entry.isFolder) {
        if (!CreateFolderPath(target))
            return Fail(zipFile + ": folder " + entry.name + " cannot be created");
        return true;
    }
    const std::string folder = FolderPart(target);
    // The path is tested again because its folders may have been made only now, after the first
    // test.
    if (!CreateFolderPath(folder) || !PathStaysBelow(base, entry.relative, false))
        return Fail(zipFile + ": folder of " + entry.name + " cannot be created");
    if (IsKeptAsItIs(target, entry))
        return true;

    EntryReader reader(zip_fopen_index(archive, entry.index, 0));
    if (!reader)
        return Fail(zipFile + ": " + entry.name + ": " + zip_strerror(archive));
    // Written beside the target under a temporary name and put in its place whole; what a killed
    // extraction leaves there is removed by the next writer of the file.
    platform::StagedFile staged;
    if (!staged.Open(target))
        return Fail(zipFile + ": " + entry.name + " cannot be written");
    std::vector<char> buffer(65536);
    bool written = true;
    std::string fault;
    uint64_t total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(reader.get(), buffer.data(), buffer.size());
        if (got < 0) {
            fault = zip_file_strerror(reader.get());
            written = false;
            break;
        }
        if (got == 0)
            break;
        // The declared size is what the free space was checked against: a stream that gives more
        // is stopped there, whatever it would inflate to.
        total += static_cast<uint64_t>(got);
        // An entry whose size the archive does not state has 0 here, so its first byte ends the
        // extraction.
        if (total > entry.declaredSize) {
            fault = "inflates past its declared size of " + std::to_string(entry.declaredSize) + " bytes";
            written = false;
            break;
        }
        if (!WriteBytes(staged.Handle(), buffer.data(), got)) {
            fault = "the disk refused the data";
            written = false;
            break;
        }
    }
    // The reader is released first because `zip_fclose` frees it; its result tells whether the
    // checksum agreed. This must come before the commit, so that a damaged entry never replaces
    // the existing file.
    if (written && zip_fclose(reader.release()) != 0) {
        fault = "the entry is damaged";
        written = false;
    }
    if (!written || !staged.Commit()) {
        staged.Abandon();
        // With no fault noted, the commit itself was what failed.
        return Fail(zipFile + ": " + entry.name + ": " + (fault.empty() ? "cannot be put in place" : fault));
    }
    // Gives the file the entry's time, so that unpacking the same archive again finds it not older
    // and keeps it.
    platform::SetModifiedTime(target, entry.modified);
    return true;
}

} // namespace

// libzip is linked into the program, so there is nothing to look for at run time.
bool UnzipLibraryPresent() {
    return true;
}

bool ZipFiles(const std::vector<std::string>& files, const std::string& zipFile) {
    return ZipFilesWithPassword(files, zipFile, std::string());
}

// Entry names are the bare file names; the folders of the given paths are not stored.
bool ZipFilesWithPassword(const std::vector<std::string>& files, const std::string& zipFile,
                          const std::string& password) {
    std::vector<PackedFile> packed;
    for (const auto& pattern : files) {
        for (const auto& path : FilesOfPattern(pattern))
            packed.push_back({FileNamePart(path), path});
    }
    return WriteArchive(zipFile, packed, password);
}

// The name goes through the pattern code, so "*" or "?" in it selects several files.
bool ZipOneFile(const std::string& file, const std::string& zipFile) {
    return ZipFiles({file}, zipFile);
}

// Lists the whole tree before the new archive is written, with entry names relative to the folder.
// An empty password gives plain entries.
bool ZipFolder(const std::string& folder, const std::string& zipFile, const std::string& password) {
    const std::string root = WithoutTrailingSeparator(folder);
    if (!IsFolder(root))
        return Fail(zipFile + ": the folder " + folder + " does not exist");
    std::vector<PackedFile> files;
    CollectTree(root + "/", std::string(), platform::StatPath(zipFile), files);
    return WriteArchive(zipFile, files, password);
}

bool ZipFolderPlain(const std::string& folder, const std::string& zipFile) {
    return ZipFolder(folder, zipFile, std::string());
}

bool UnzipAll(const std::string& zipFile, const std::string& folder) {
    return UnzipAllWithPassword(zipFile, folder, std::string());
}

bool UnzipAllWithPassword(const std::string& zipFile, const std::string& folder,
                          const std::string& password) {
    const bool unpacked = UnzipInto(zipFile, folder, password);
    // Closing leaves the error text alone, so after a failure the caller can still read it.
    CloseUnzip();
    return unpacked;
}

bool UnzipInto(const std::string& zipFile, const std::string& folder, const std::string& password) {
    // The earlier archive is closed even if this call fails, so after a failure none is kept open.
    KeptArchive().reset();
    const std::string root = WithoutTrailingSeparator(folder);
    if (!PathIsUsable(root + "/x.x") && !CreateFolderPath(root))
        return Fail(zipFile + ": the folder " + folder + " cannot be made");
    if (!IsFolder(root))
        return Fail(zipFile + ": the folder " + folder + " cannot be made");
    int code = 0;
    Archive archive(zip_open(platform::NativePath(zipFile).c_str(), ZIP_RDONLY, &code));
    if (!archive)
        return Fail(zipFile + ": cannot be opened: " + ErrorOf(code));
    if (!password.empty())
        zip_set_default_password(archive.get(), password.c_str());

    // Every entry is checked before the first one is written.
    std::vector<PlannedEntry> plan;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        // libzip marks in `valid` which fields it filled in; the name must not be used without its
        // bit.
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0)
            return Fail(zipFile + ": entry " + std::to_string(i + 1) + " cannot be read");
        PlannedEntry entry;
        entry.index = index;
        entry.name = stat.name;
        if (!SafeRelativeName(entry.name, entry.relative, entry.isFolder))
            return Fail(zipFile + ": the entry " + entry.name + " points outside the target folder");
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // For entries made on Unix the upper 16 bits hold the file mode: a link with mode 0120777
        // masked by 0170000 gives 0120000.
        if (zip_file_get_external_attributes(archive.get(), index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kUnixTypeMask) == kUnixSymlink)
            return Fail(zipFile + ": the entry " + entry.name + " is a symbolic link");
        entry.modified = (stat.valid & ZIP_STAT_MTIME) != 0 ? static_cast<int64_t>(stat.mtime) : 0;
        entry.declaredSize = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
        plan.push_back(std::move(entry));
    }
    // Each entry must have bytes of its own: names that share one stream would unpack it once
    // for each, however small the archive.
    const auto spans = EntrySpans(zipFile);
    // `EntrySpans` reads the directory on its own, so its count is compared with libzip's before
    // the spans are relied on.
    if (!spans || spans->size() != plan.size())
        return Fail(zipFile + ": the archive's directory does not match its entries");
    if (const auto fault = SharedBytesFault(*spans))
        return Fail(zipFile + ": " + *fault);
    const std::string base = root + "/";
    // What the entries that will be written declare must fit the free space before any is.
    uint64_t needed = 0;
    uint64_t total = 0;
    // Stops at the largest value instead of wrapping, so huge declared sizes cannot add up to a
    // small sum that passes the checks.
    const auto add = [](uint64_t sum, uint64_t size) {
        return sum > UINT64_MAX - size ? UINT64_MAX : sum + size;
    };
    for (const auto& entry : plan) {
        total = add(total, entry.declaredSize);
        // Files that will be kept need no space, but their sizes still count in `total`, which the
        // ratio test uses.
        if (!entry.isFolder && !IsKeptAsItIs(base + entry.relative, entry))
            needed = add(needed, entry.declaredSize);
    }
    const auto free = platform::FreeSpaceAt(base);
    // When the free space cannot be found out, this check is passed over.
    if (free && needed > *free)
        return Fail(zipFile + ": the entries need " + std::to_string(needed) + " bytes; the folder " +
                    folder + " has " + std::to_string(*free) + " free");
    const uint64_t archiveBytes = platform::StatPath(zipFile).size;
    // Dividing avoids an overflow in the product. For an archive of 1,000 bytes, 1,101,099 bytes
    // still pass, as the quotient is 1,000; one byte more gives 1,001 and fails.
    if (total / kMaxUnpackRatio > archiveBytes)
        return Fail(zipFile + ": the entries would unpack to " + std::to_string(total) +
                    " bytes, more than " + std::to_string(kMaxUnpackRatio) + " times the archive's " +
                    std::to_string(archiveBytes));
    for (const auto& entry : plan) {
        // The first failure ends the run; entries extracted before it stay on the disk.
        if (!ExtractEntry(archive.get(), zipFile, base, entry))
            return false;
    }
    KeptArchive() = std::move(archive);
    g_errorText.clear();
    return true;
}

void CloseUnzip() {
    KeptArchive().reset();
}

// Unpacks one entry of an archive held in memory, of at most `largest` bytes. `content` is emptied
// first and is empty after every failure.
bool UnzipEntryToMemory(const std::vector<uint8_t>& archive, const std::string& entryName, uint64_t largest,
                        std::vector<uint8_t>& content) {
    content.clear();
    g_errorText.clear();
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes with the caller: libzip reads them in place, so `archive` must not
    // change while it is open here.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return Fail("archive in memory: " + entryName + " cannot be read");
    }
    Archive opened(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!opened) {
        // The archive owns the source only once it is open; after a failed open it must be freed
        // here.
        zip_source_free(source);
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return Fail("archive in memory: " + text);
    }
    zip_error_fini(&error);
    const zip_int64_t index = zip_name_locate(opened.get(), entryName.c_str(), 0);
    if (index < 0)
        return Fail("archive in memory: no entry " + entryName);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(opened.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return Fail("archive in memory: " + entryName + " has no size");
    // No password is ever set on this archive, so an encrypted entry is refused before it is
    // opened.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        return Fail("archive in memory: " + entryName + " is encrypted");
    // Tested before the buffer is allocated, as its size comes from the declared one.
    if (stat.size > largest || stat.size > kMaxUnpackRatio * std::max<uint64_t>(archive.size(), 1))
        return Fail("archive in memory: " + entryName + " declares " + std::to_string(stat.size) + " bytes");
    EntryReader reader(zip_fopen_index(opened.get(), static_cast<zip_uint64_t>(index), 0));
    if (!reader)
        return Fail("archive in memory: " + entryName + ": " + zip_strerror(opened.get()));
    content.resize(static_cast<size_t>(stat.size) + 1);
    uint64_t total = 0;
    for (;;) {
        // The buffer is never full at this point, so 0 always means the end of the stream. With 10
        // bytes declared it holds 11: after 10 are read, one more is asked for, and getting it is
        // the failure below.
        const zip_int64_t got = zip_fread(reader.get(), content.data() + total, content.size() - total);
        if (got < 0) {
            content.clear();
            return Fail("archive in memory: " + entryName + ": " + zip_file_strerror(reader.get()));
        }
        if (got == 0)
            break;
        total += static_cast<uint64_t>(got);
        // One byte of room past the declared size shows a stream that gives more.
        if (total > stat.size) {
            content.clear();
            return Fail("archive in memory: " + entryName + " inflates past its declared size");
        }
    }
    // Closing comes first so that the entry is closed in either case; the second test catches a
    // stream that ends short of its declared size.
    if (zip_fclose(reader.release()) != 0 || total != stat.size) {
        content.clear();
        return Fail("archive in memory: " + entryName + " is damaged");
    }
    // Drops the extra byte of room.
    content.resize(static_cast<size_t>(total));
    return true;
}

// Copies a text stored near the end of the archive into a file of its own, finding its length in
// the file's last two bytes.
bool ZipCommentToFile(const std::string& zipFile, const std::string& targetFile) {
    int opened = -1;
    if (!OpenToRead(opened, zipFile))
        return Fail(zipFile + ": cannot be opened");
    const platform::FileHandle handle(opened);
    const int64_t length = FileLengthOf(handle.Get());
    uint8_t tail[2] = {0, 0};
    if (length < 2 || !SeekTo(handle.Get(), length - 2) || ReadBytes(handle.Get(), tail, 2) != 2)
        return Fail(zipFile + ": too short to carry a text");
    const int64_t size = platform::ReadU16LE(tail);
    // False with an empty error text means that there is no text; the target file is not touched.
    if (size == 0) {
        g_errorText.clear();
        return false;
    }
    // A file shorter than the offsets gives what it holds.
    int64_t start = length - 22 - size;
    // With a length of 1,000 and a size of 101, the text is the 100 bytes from offset 877 on.
    int64_t count = size - 1;
    if (start < 0) {
        // `start` is negative here, so this shortens the count by the bytes that would lie before
        // the file: length 100 and size 101 give start -23 and count 77.
        count += start;
        start = 0;
    }
    count = std::max<int64_t>(0, std::min(count, length - start));
    std::string text(static_cast<size_t>(count), '\0');
    const int64_t got =
        count > 0 && SeekTo(handle.Get(), start) ? ReadBytes(handle.Get(), text.data(), count) : 0;
    text.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    if (!platform::ReplaceFileContent(targetFile, text))
        return Fail(targetFile + ": cannot be written");
    g_errorText.clear();
    return true;
}

// Describes the latest failure, so it should be read before another routine here is called.
std::string ZipErrorText() {
    return g_errorText;
}
