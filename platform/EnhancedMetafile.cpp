// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EnhancedMetafile.h"

#include "platform/FileSystem.h"
#include "platform/Screen.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Keeps a metafile as one flat run of bytes plus a page size, and walks, checks, loads and saves
// it. Bytes come in through TakeRecording, or through LoadFromBytes, which checks each record
// before it replaces what is held; LoadFromFile reads the disk and hands over to it. The record
// offsets are a cache that Records fills on first use, so code that replaces or drops the bytes
// must also reset the list and its flag. While there are no bytes, FileBytes and Header work on a
// blank recording built from the page size.
int PixelsOf(int hundredthMm, int millimetres, int pixels) {
    // Dividing by 100.0 gives millimetres and keeps the sum in floating point until the rounding:
    // 21000 on a screen of 1920 pixels over 480 mm gives 210 * 1920 / 480 = 840.
    return static_cast<int>(std::nearbyint(hundredthMm / 100.0 * pixels / millimetres));
}

// Names a record in a refusal; the index counts from 0, which is the header.
std::string RecordName(size_t index, uint32_t offset, uint32_t type) {
    return "record " + std::to_string(index) + " (" + EmfRecordName(type) + ", at byte " +
           std::to_string(offset) + ")";
}

} // namespace

std::vector<uint8_t> BlankRecording(int hundredthMmWidth, int hundredthMmHeight,
                                    const DeviceCapabilities& device) {
    EmfHeader header;
    // Right and bottom lie before left and top because the edges are inclusive: 0 to 0 would
    // already cover one pixel, while 0 to -1 covers none.
    header.bounds = {0, 0, -1, -1};
    header.frame = {0, 0, hundredthMmWidth, hundredthMmHeight};
    header.records = 2;
    header.device = {device.pixelWidth, device.pixelHeight};
    header.millimetres = {device.mmWidth, device.mmHeight};
    header.micrometres = {device.mmWidth * 1000, device.mmHeight * 1000};
    ByteWriter out;
    header.Write(out);
    EmrEndOfFile().Write(out);
    // The total length is known only once both records are written, so it is filled in afterwards,
    // at byte 48 of the header. LoadFromBytes compares this field with the size of the file.
    out.PatchU32(48, static_cast<uint32_t>(out.Size()));
    return out.Bytes();
}

EnhancedMetafile::EnhancedMetafile() = default;

int EnhancedMetafile::PixelWidth() const {
    // Zero stands for "not set", so the screen is asked on each call and the result follows the
    // page size.
    if (m_pixelWidth != 0)
        return m_pixelWidth;
    const DeviceCapabilities screen = ScreenCapabilities();
    return PixelsOf(m_hundredthMmWidth, screen.mmWidth, screen.pixelWidth);
}

int EnhancedMetafile::PixelHeight() const {
    if (m_pixelHeight != 0)
        return m_pixelHeight;
    const DeviceCapabilities screen = ScreenCapabilities();
    return PixelsOf(m_hundredthMmHeight, screen.mmHeight, screen.pixelHeight);
}

void EnhancedMetafile::Clear() {
    m_bytes.clear();
    m_offsets.clear();
    m_indexed = false;
    m_boundsCover = false;
    m_pixelWidth = 0;
    m_pixelHeight = 0;
}

std::vector<uint8_t> EnhancedMetafile::ReleaseRecording() {
    std::vector<uint8_t> bytes = std::move(m_bytes);
    // Moving the bytes out does not touch the offsets, which would still describe them; Clear
    // drops those, and any pixel size set.
    Clear();
    return bytes;
}

// The bytes are taken without the checks of LoadFromBytes, and the page size stays as it is, so
// the caller sets that separately.
void EnhancedMetafile::TakeRecording(std::vector<uint8_t> bytes, bool boundsCover) {
    m_bytes = std::move(bytes);
    m_boundsCover = boundsCover;
    m_offsets.clear();
    m_indexed = false;
}

bool EnhancedMetafile::NextRecord(size_t& offset, EmfRecordView& record) const {
    // The offset is compared first because the subtraction is unsigned and would wrap for an
    // offset past the end.
    if (offset > m_bytes.size() || m_bytes.size() - offset < 8)
        return false;
    const uint8_t* at = m_bytes.data() + offset;
    const uint32_t size = ReadU32LE(at + 4);
    // A size of 0 would keep the walk on the same record for ever. On failure neither the offset
    // nor the record is changed.
    if (size < 8 || size > m_bytes.size() - offset)
        return false;
    record = EmfRecordView{ReadU32LE(at), size, at};
    offset += size;
    return true;
}

void EnhancedMetafile::IndexRecords() const {
    m_offsets.clear();
    size_t offset = 0;
    EmfRecordView record;
    // NextRecord has already moved the offset on when it returns, so the start of each record is
    // carried from the round before: records of 108 and 20 bytes store 0, then 108.
    size_t start = 0;
    while (NextRecord(offset, record)) {
        m_offsets.push_back(static_cast<uint32_t>(start));
        start = offset;
    }
    // A flag of its own, since an empty list is also the right result for an empty recording.
    m_indexed = true;
}

std::vector<uint8_t> EnhancedMetafile::FileBytes() const {
    if (!m_bytes.empty())
        return m_bytes;
    return BlankRecording(m_hundredthMmWidth, m_hundredthMmHeight, ScreenCapabilities());
}

EmfHeader EnhancedMetafile::Header() const {
    // The blank bytes need a variable that lives to the end of the method, because the record view
    // points into them; a held recording is used in place, without a copy.
    const std::vector<uint8_t> blank = m_bytes.empty() ? FileBytes() : std::vector<uint8_t>();
    const std::vector<uint8_t>& bytes = m_bytes.empty() ? blank : m_bytes;
    const std::optional<EmfRecordView> first = RecordViewOf(bytes);
    std::optional<EmfHeader> header = first ? EmfHeader::Read(*first) : std::nullopt;
    return header ? *header : EmfHeader{};
}

std::vector<EmfRecordView> EnhancedMetafile::Records() const {
    // Although the method is const, this fills the shared cache, so two threads must not make the
    // first call at once. Without a recording the list is empty; no blank one is made here.
    if (!m_indexed)
        IndexRecords();
    std::vector<EmfRecordView> records;
    records.reserve(m_offsets.size());
    for (const uint32_t offset : m_offsets) {
        const uint8_t* at = m_bytes.data() + offset;
        records.push_back(EmfRecordView{ReadU32LE(at), ReadU32LE(at + 4), at});
    }
    return records;
}

bool EnhancedMetafile::LoadFromBytes(const uint8_t* bytes, size_t size, const std::string& name,
                                     std::string& message) {
    auto refuse = [&](const std::string& why) {
        message = name + ": " + why;
        return false;
    };
    // The size is tested first, so the type is read only when there are bytes for it.
    if (size < 88 || ReadU32LE(bytes) != EmrHeader)
        return refuse("not an enhanced metafile (it does not start with a metafile header)");
    const uint32_t headerSize = ReadU32LE(bytes + 4);
    if (headerSize < 88 || headerSize % 4 != 0 || headerSize > size)
        return refuse("the metafile header has a size of " + std::to_string(headerSize) +
                      " bytes, which cannot be");
    const std::optional<EmfHeader> header = EmfHeader::Read(EmfRecordView{EmrHeader, headerSize, bytes});
    if (!header)
        return refuse("not an enhanced metafile (the header's signature is missing)");
    if (header->device.width <= 0 || header->device.height <= 0 || header->millimetres.width <= 0 ||
        header->millimetres.height <= 0)
        return refuse("the metafile header gives no size for its reference device");
    // A file may be longer than the length in the header: with a length of 500 in a file of 512
    // bytes, the last 12 are neither checked nor kept.
    if (header->bytes < headerSize || header->bytes > size)
        return refuse("the header gives a length of " + std::to_string(header->bytes) +
                      " bytes, but the file holds " + std::to_string(size) + ": it is cut short or damaged");
    const size_t end = header->bytes;
    size_t offset = 0;
    size_t index = 0;
    bool sawEnd = false;
    // The walk starts at 0, so the header passes the same checks as the other records, as record
    // 0.
    while (offset < end) {
        if (end - offset < 8)
            return refuse("the last " + std::to_string(end - offset) + " bytes do not make a record");
        const uint32_t type = ReadU32LE(bytes + offset);
        const uint32_t recordSize = ReadU32LE(bytes + offset + 4);
        if (recordSize < 8 || recordSize % 4 != 0)
            return refuse(RecordName(index, static_cast<uint32_t>(offset), type) + " has a size of " +
                          std::to_string(recordSize) + " bytes, which cannot be");
        if (recordSize > end - offset)
            return refuse(RecordName(index, static_cast<uint32_t>(offset), type) +
                          " runs past the end of the metafile");
        if (index > 0 && type == EmrHeader)
            return refuse(RecordName(index, static_cast<uint32_t>(offset), type) + " is a second header");
        if (!EmfRecordWellFormed(EmfRecordView{type, recordSize, bytes + offset}))
            return refuse(RecordName(index, static_cast<uint32_t>(offset), type) +
                          " holds counts, texts or pictures that do not fit in it");
        // The end record may stand anywhere; records after it are still checked and kept.
        sawEnd = sawEnd || type == EmrEof;
        offset += recordSize;
        ++index;
    }
    if (!sawEnd)
        return refuse("the metafile has no end record: it is cut short or damaged");
    // Members change only from here on, after the last possible refusal, which is what leaves the
    // old recording whole when a file is refused.
    m_bytes.assign(bytes, bytes + end);
    m_boundsCover = false;
    m_offsets.clear();
    m_indexed = false;
    // A frame that spans more than the numbers hold keeps the largest size they hold.
    const auto span = [](int32_t from, int32_t to) {
        // Widening comes before subtracting: from -1 to 2147483647 is 2147483648, one more than an
        // int32_t holds, and is clamped to 2147483647.
        return static_cast<int>(std::clamp<int64_t>(int64_t(to) - from, INT32_MIN, INT32_MAX));
    };
    m_hundredthMmWidth = span(header->frame.left, header->frame.right);
    m_hundredthMmHeight = span(header->frame.top, header->frame.bottom);
    // A pixel size set for the earlier recording would otherwise hide the new page size.
    m_pixelWidth = 0;
    m_pixelHeight = 0;
    return true;
}

bool EnhancedMetafile::LoadFromFile(const std::string& path, std::string& message) {
    // A folder is reported in the same words as a missing file.
    const FileStatus status = StatPath(path);
    if (!status.exists || status.isFolder) {
        message = path + ": the file does not exist";
        return false;
    }
    if (status.size > kLargestFile) {
        message = path + ": the file is too large to be a metafile this program reads";
        return false;
    }
    const std::optional<std::string> content = ReadWholeFile(path);
    if (!content) {
        message = path + ": the file cannot be read";
        return false;
    }
    return LoadFromBytes(reinterpret_cast<const uint8_t*>(content->data()), content->size(), path, message);
}

bool EnhancedMetafile::SaveToFile(const std::string& path, std::string& message) const {
    // An empty metafile is saved as a blank recording, not as a file of no bytes.
    const std::vector<uint8_t> bytes = FileBytes();
    if (!ReplaceFileContent(path, std::string(bytes.begin(), bytes.end()))) {
        message = path + ": the metafile cannot be written";
        return false;
    }
    return true;
}

} // namespace platform
