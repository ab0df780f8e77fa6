// SPDX-License-Identifier: GPL-3.0-or-later
// The GeoTIFF position of TIFF files, read and written by a walk over the image file
// directories of our own, outside libtiff.
#include "raster/af_Tiff.h"

#include "platform/FileHandle.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

namespace af_Tiff {

namespace {

// Takes the map position of a classic TIFF (pixel size and top left corner) from its directories,
// or adds one without touching the image data. Both ways start from ReadHeader, whose byte order
// sets up the Fields that decode or encode the later numbers. Reading follows the chain of
// directories until one holds a scale. Writing puts a changed copy of the first directory, with
// its new values behind it, at the end of the file and then points the header at the copy. Offsets
// stay 32 bits wide, which limits how far a file may grow.
constexpr uint16_t kLittleEndianMark = 0x4949;
constexpr uint16_t kBigEndianMark = 0x4D4D;
constexpr uint16_t kClassicVersion = 42;
constexpr uint16_t kModelPixelScale = 33550;
constexpr uint16_t kModelTransformation = 34264;
constexpr uint16_t kModelTiepoint = 33922;
constexpr uint16_t kGeoKeyDirectory = 34735;
constexpr uint16_t kGeoDoubleParams = 34736;
constexpr uint16_t kGeoAsciiParams = 34737;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeDouble = 12;
constexpr int kEntryBytes = 12;
// Directories walked at most: more than any real file chains.
constexpr int kLargestChain = 65536;

// The GeoKeyDirectory written: version 1.1.0 with two keys, a projected model
// (GTModelTypeGeoKey 1024 = 1) whose pixels are areas (GTRasterTypeGeoKey 1025 = 1).
constexpr uint16_t kGeoKeys[] = {1, 1, 0, 2, 1024, 0, 1, 1, 1025, 0, 1, 1};
constexpr int kGeoKeyCount = static_cast<int>(std::size(kGeoKeys));

// One 12-byte directory entry. Tag, type and count are decoded, but the last field stays raw, so
// an entry can be copied into a new directory unchanged whether it holds a value or an offset.
struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    // The 4-byte value or offset field, as stored.
    uint8_t value[4] = {};
};

// The fields of a file in its own byte order.
class Fields {
public:
    explicit Fields(bool bigEndian) : m_bigEndian(bigEndian) {}

    // Collects the bytes from the least significant one up, whatever the processor's own order.
    // The bytes 01 02 give 0x0201 = 513 in a little-endian file and 0x0102 = 258 in a big-endian
    // one. The width may be 8 at most, the size of the result.
    uint64_t Unsigned(const uint8_t* bytes, int width) const {
        uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= uint64_t{bytes[m_bigEndian ? width - 1 - i : i]} << (8 * i);
        return value;
    }
    uint16_t U16(const uint8_t* bytes) const { return static_cast<uint16_t>(Unsigned(bytes, 2)); }
    uint32_t U32(const uint8_t* bytes) const { return static_cast<uint32_t>(Unsigned(bytes, 4)); }
    double F64(const uint8_t* bytes) const { return std::bit_cast<double>(Unsigned(bytes, 8)); }

    // The reverse of Unsigned: the bytes are appended in file order, so what is written here reads
    // back as the same number.
    void PutUnsigned(std::vector<uint8_t>& out, uint64_t value, int width) const {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (m_bigEndian ? width - 1 - i : i);
            out.push_back(static_cast<uint8_t>(value >> shift));
        }
    }
    void PutU16(std::vector<uint8_t>& out, uint16_t value) const { PutUnsigned(out, value, 2); }
    void PutU32(std::vector<uint8_t>& out, uint32_t value) const { PutUnsigned(out, value, 4); }
    void PutF64(std::vector<uint8_t>& out, double value) const {
        PutUnsigned(out, std::bit_cast<uint64_t>(value), 8);
    }

private:
    bool m_bigEndian;
};

// A classic TIFF's header: its byte order and the offset of its first directory.
struct Header {
    // Stays false after a short read, an unknown byte order mark or another version; the other
    // fields mean something only when this is true.
    bool valid = false;
    bool bigEndian = false;
    uint32_t firstDirectory = 0;
};

Header ReadHeader(int handle) {
    uint8_t bytes[8];
    Header header;
    if (platform::ReadHandleAt(handle, bytes, 8, 0) != 8)
        return header;
    // Each mark is one byte twice, so it can be compared before the byte order is known.
    const uint16_t mark = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    if (mark != kLittleEndianMark && mark != kBigEndianMark)
        return header;
    header.bigEndian = mark == kBigEndianMark;
    const Fields fields(header.bigEndian);
    // BigTIFF files carry version 43 and 64-bit offsets, so they are turned away here.
    header.valid = fields.U16(bytes + 2) == kClassicVersion;
    header.firstDirectory = fields.U32(bytes + 4);
    return header;
}

struct Directory {
    std::vector<Entry> entries;
    uint32_t next = 0;
};

// The directory at the offset; nothing when it runs past the end of the file.
std::optional<Directory> ReadDirectory(int handle, const Fields& fields, int64_t offset, int64_t fileSize) {
    uint8_t countBytes[2];
    if (offset + 2 > fileSize || platform::ReadHandleAt(handle, countBytes, 2, offset) != 2)
        return std::nullopt;
    const uint16_t count = fields.U16(countBytes);
    // The entries and the 4-byte offset of the next directory are read as one block. The count has
    // 16 bits, so the block takes at most 65535 * 12 + 4 = 786424 bytes, and its size is checked
    // against the file before memory is taken.
    const int64_t bytes = int64_t{count} * kEntryBytes + 4;
    if (offset + 2 + bytes > fileSize)
        return std::nullopt;
    std::vector<uint8_t> block(static_cast<size_t>(bytes));
    if (platform::ReadHandleAt(handle, block.data(), bytes, offset + 2) != bytes)
        return std::nullopt;
    Directory directory;
    for (int i = 0; i < count; ++i) {
        const uint8_t* at = block.data() + i * kEntryBytes;
        Entry entry;
        entry.tag = fields.U16(at);
        entry.type = fields.U16(at + 2);
        entry.count = fields.U32(at + 4);
        std::copy(at + 8, at + 12, entry.value);
        directory.entries.push_back(entry);
    }
    directory.next = fields.U32(block.data() + count * kEntryBytes);
    return directory;
}

// `count` doubles at the entry's offset, when the entry holds at least that many.
std::optional<std::vector<double>> Doubles(int handle, const Fields& fields, const Entry& entry,
                                           uint32_t count, int64_t fileSize) {
    // A double takes 8 bytes and can't fit the 4-byte field, so for this type the field is an
    // offset even when the count is 1.
    if (entry.type != kTypeDouble || entry.count < count)
        return std::nullopt;
    const int64_t offset = fields.U32(entry.value);
    const int64_t bytes = int64_t{count} * 8;
    std::vector<uint8_t> block(static_cast<size_t>(bytes));
    if (offset + bytes > fileSize || platform::ReadHandleAt(handle, block.data(), bytes, offset) != bytes)
        return std::nullopt;
    std::vector<double> values;
    for (uint32_t i = 0; i < count; ++i) {
        values.push_back(fields.F64(block.data() + 8 * i));
        // An infinite value or a NaN rejects the whole set, so that it can't spread into the
        // position worked out from it.
        if (!std::isfinite(values.back()))
            return std::nullopt;
    }
    return values;
}

// The tags that AppendTagsTo drops from the old directory. The transformation and the parameter
// tags go too, although no new ones are written, so that nothing of an earlier position stays
// beside the new one.
bool IsPositionTag(uint16_t tag) {
    return tag == kModelPixelScale || tag == kModelTiepoint || tag == kModelTransformation ||
           tag == kGeoKeyDirectory || tag == kGeoDoubleParams || tag == kGeoAsciiParams;
}

} // namespace

bool TgeoTiff::ReadTags(const std::string& fileName, double& pixelSize, double& topY, double& leftX) {
    // Set before anything can fail: a false result leaves pixel size 1 and corner 0, 0.
    pixelSize = 1;
    topY = 0;
    leftX = 0;
    m_error.clear();
    platform::FileHandle file(fileName, platform::OpenMode::Read);
    if (!file)
        return false;
    const Header header = ReadHeader(file.Get());
    if (!header.valid)
        return false;
    const Fields fields(header.bigEndian);
    const int64_t fileSize = platform::HandleLength(file.Get());
    std::set<uint32_t> visited;
    // The first directory that holds the scale gives the position; its tie point goes with it.
    for (uint32_t offset = header.firstDirectory; offset != 0 && visited.size() < kLargestChain;) {
        // A directory offset met twice means that the chain runs in a circle, which would
        // otherwise be walked until the limit.
        if (!visited.insert(offset).second)
            return false;
        const std::optional<Directory> directory = ReadDirectory(file.Get(), fields, offset, fileSize);
        if (!directory)
            return false;
        const auto has = [&](uint16_t tag) {
            return std::find_if(directory->entries.begin(), directory->entries.end(),
                                [tag](const Entry& entry) { return entry.tag == tag; });
        };
        const auto scale = has(kModelPixelScale);
        if (scale != directory->entries.end()) {
            // When the scale can't be read, the pixel size stays 1, the tie point is still applied
            // with it, and the result is still true.
            if (const auto values = Doubles(file.Get(), fields, *scale, 1, fileSize))
                pixelSize = (*values)[0];
            const auto tie = has(kModelTiepoint);
            if (tie != directory->entries.end()) {
                if (const auto point = Doubles(file.Get(), fields, *tie, 5, fileSize)) {
                    // The tie point pairs a pixel (values 0 and 1) with a map position (values 3
                    // and 4), and is carried back to pixel 0, 0. Rows count down while map Y
                    // counts up, hence the plus for the top. Pixel 10, 20 at 5000, 8000 with size
                    // 2 gives left 5000 - 20 = 4980 and top 8000 + 40 = 8040.
                    leftX = (*point)[3] - (*point)[0] * pixelSize;
                    topY = (*point)[4] + (*point)[1] * pixelSize;
                }
            }
            return true;
        }
        offset = directory->next;
    }
    return false;
}

// Room for the entry count, the old entries and three new ones, the next offset, 3 scale doubles,
// 6 tie point doubles and the keys. Ten entries need 2 + 156 + 4 + 24 + 48 + 24 = 258 bytes. It
// must match the layout that AppendTagsTo writes.
int64_t TgeoTiff::AppendedBytes(int entries) {
    return 2 + int64_t{entries + 3} * kEntryBytes + 4 + 3 * 8 + 6 * 8 + kGeoKeyCount * 2;
}

bool TgeoTiff::AppendTags(const std::string& fileName, double topY, double leftX, double pixelSize) {
    platform::FileHandle file(fileName, platform::OpenMode::ReadWrite);
    if (!file) {
        m_error = fileName + ": the file cannot be opened for writing";
        return false;
    }
    if (!AppendTagsTo(file.Get(), topY, leftX, pixelSize)) {
        // AppendTagsTo leaves the file name out of its message, because TwriteTiff::Finish calls
        // it too and adds the name itself.
        m_error = fileName + ": " + m_error;
        return false;
    }
    return true;
}

bool TgeoTiff::AppendTagsTo(int handle, double topY, double leftX, double pixelSize) {
    m_error.clear();
    const Header header = ReadHeader(handle);
    if (!header.valid) {
        m_error = "not a classic TIFF file";
        return false;
    }
    const Fields fields(header.bigEndian);
    const int64_t fileSize = platform::HandleLength(handle);
    const std::optional<Directory> image = ReadDirectory(handle, fields, header.firstDirectory, fileSize);
    // Offset 0 is tested on its own, since ReadDirectory would take the header's bytes for a
    // directory.
    if (header.firstDirectory == 0 || !image) {
        m_error = "the image directory cannot be read";
        return false;
    }
    // Directories start on a word boundary.
    const int64_t place = fileSize + (fileSize % 2);
    // Counts the old position entries as well, so this is an upper bound. Past this limit the new
    // offsets would no longer fit 32 bits.
    if (place + AppendedBytes(static_cast<int>(image->entries.size())) > UINT32_MAX) {
        m_error = "the file is too large for the position";
        return false;
    }
    std::vector<Entry> entries;
    for (const Entry& entry : image->entries)
        if (!IsPositionTag(entry.tag))
            entries.push_back(entry);
    const auto entryCount = static_cast<int>(entries.size());
    // The values follow the directory directly. With place 1000 and ten entries kept, the scale
    // lies at 1000 + 2 + 156 + 4 = 1162, the tie point at 1186 and the keys at 1234. The order of
    // the writes into `out` below must stay the same.
    const int64_t values = place + 2 + int64_t{entryCount + 3} * kEntryBytes + 4;
    const auto addEntry = [&](uint16_t tag, uint16_t type, uint32_t count, int64_t offset) {
        Entry entry{tag, type, count, {}};
        std::vector<uint8_t> field;
        fields.PutU32(field, static_cast<uint32_t>(offset));
        std::copy(field.begin(), field.end(), entry.value);
        entries.push_back(entry);
    };
    addEntry(kModelPixelScale, kTypeDouble, 3, values);
    addEntry(kModelTiepoint, kTypeDouble, 6, values + 24);
    addEntry(kGeoKeyDirectory, kTypeShort, kGeoKeyCount, values + 24 + 48);
    // TIFF wants the entries of a directory in ascending order of tag.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.tag < b.tag; });

    std::vector<uint8_t> out;
    // The block is written at fileSize, so an odd length needs this byte to bring the directory to
    // `place`.
    if (place != fileSize)
        out.push_back(0);
    fields.PutU16(out, static_cast<uint16_t>(entries.size()));
    for (const Entry& entry : entries) {
        fields.PutU16(out, entry.tag);
        fields.PutU16(out, entry.type);
        fields.PutU32(out, entry.count);
        out.insert(out.end(), entry.value, entry.value + 4);
    }
    // Keeps the further directories of the file reachable from the new first one.
    fields.PutU32(out, image->next);
    for (int i = 0; i < 3; ++i)
        fields.PutF64(out, pixelSize);
    for (const double value : {0.0, 0.0, 0.0, leftX, topY, 0.0})
        fields.PutF64(out, value);
    for (const uint16_t key : kGeoKeys)
        fields.PutU16(out, key);

    std::vector<uint8_t> pointer;
    fields.PutU32(pointer, static_cast<uint32_t>(place));
    // The order matters: the new directory reaches the disk before the header's offset at byte 4
    // is changed. If the first write or flush fails, the header still points to the old directory
    // and the file reads as before.
    if (!platform::WriteHandleAt(handle, out.data(), static_cast<int64_t>(out.size()), fileSize) ||
        !platform::FlushToDisk(handle) || !platform::WriteHandleAt(handle, pointer.data(), 4, 4) ||
        !platform::FlushToDisk(handle)) {
        m_error = "the position cannot be written";
        return false;
    }
    return true;
}

} // namespace af_Tiff
