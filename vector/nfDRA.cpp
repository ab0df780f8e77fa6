// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/nfDRA.h"

#include "base/NumberFormat.h"
#include "base/Real48.h"
#include "base/nDefault.h"
#include "platform/ByteOrder.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"
#include "vector/btypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nfDRA {

namespace {

// Fast record reader for drawing files, delivering one record at a time into public fields that
// the next record overwrites. LoadOld must come first: it opens the file, fills or reuses the
// shared image and sets the origin. ReadInBox then walks from record to record, skips deleted ones
// and those outside the box, and hands the payload to DecodePayload, which passes the vertices to
// AddVertex. Bytes come through ReadAt, which checks on each call that the shared image still
// holds this reader's file and otherwise turns to the reader's own handle.
struct MemoryImage {
    std::string path;
    std::vector<uint8_t> bytes;
};

// Created on the first call; loading another file into it takes the image away from readers of the
// previous one, which ReadAt has to notice.
MemoryImage& SharedImage() {
    static MemoryImage image;
    return image;
}

// Evaluated once, so a changed setting has no effect on a running program. Text that is no number,
// or a negative one, gives 20000000; 0 is kept, and no file length is below it.
int64_t SizeLimit() {
    static const int64_t limit = [] {
        int32_t value = 20000000;
        const std::string text =
            platform::GetPrivateProfileString("limits", "file size", "20000000", PathOfConfigFile());
        if (!ParseInteger(text, value) || value < 0) {
            value = 20000000;
        }
        return static_cast<int64_t>(value);
    }();
    return limit;
}

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// Clamping comes before the cast because converting an out-of-range double to int is undefined.
int Rounded(double value) {
    return static_cast<int>(std::clamp(std::nearbyint(value), -2147483647.0, 2147483647.0));
}

// A short-form name field at offset; the offset moves past it. Empty when it does not fit.
std::string ShortName(const std::vector<uint8_t>& payload, size_t& offset) {
    if (offset >= payload.size()) {
        return {};
    }
    const size_t length = payload[offset];
    // With offset 10 and a length byte of 4 the text takes bytes 11 to 14 and the offset becomes
    // 15. A length above 253 or past the payload moves the offset to the end, so a name read after
    // it comes back empty too.
    if (length > 253 || offset + 1 + length > payload.size()) {
        offset = payload.size();
        return {};
    }
    std::string text = platform::Windows1252ToUtf8(
        std::string_view(reinterpret_cast<const char*>(payload.data() + offset + 1), length));
    offset += 1 + length;
    return text;
}

} // namespace

Tdra::~Tdra() = default;

// A failure before the header leaves no open handle and fromMemory false, so later reads fail as
// well. The handle stays open even when the image serves the reads, since ReadAt may need it
// later.
bool Tdra::LoadOld(const std::string& path) {
    m_file.Reset();
    filePath = path;
    fromMemory = false;
    if (!platform::IsRegularFile(path, true)) {
        return false;
    }
    m_file = platform::FileHandle(path, platform::OpenMode::Read);
    if (!m_file) {
        return false;
    }
    m_fileSize = platform::HandleLength(m_file.Get());
    if (m_fileSize < SizeLimit()) {
        MemoryImage& image = SharedImage();
        if (image.path != path || static_cast<int64_t>(image.bytes.size()) != m_fileSize) {
            // The path is cleared before the bytes change, so a short read leaves an image that
            // belongs to no file and this reader uses its handle.
            image.path.clear();
            image.bytes.resize(static_cast<size_t>(m_fileSize));
            if (platform::ReadHandleAt(m_file.Get(), image.bytes.data(), m_fileSize, 0) == m_fileSize) {
                image.path = path;
            }
        }
        fromMemory = image.path == path;
    }
    uint8_t header[24];
    if (!ReadAt(0, header, 24)) {
        return false;
    }
    fileMinX = platform::ReadI32LE(header + 6) / 100.0;
    fileMinY = platform::ReadI32LE(header + 10) / 100.0;
    fileMaxX = platform::ReadI32LE(header + 14) / 100.0;
    fileMaxY = platform::ReadI32LE(header + 18) / 100.0;
    // The origin is the top left corner of the file's extents, because screen y grows downwards.
    // Each load overwrites origin and scale, so a caller sets its own view afterwards.
    originX = fileMinX;
    originY = fileMaxY;
    scale = 1;
    m_position = 24;
    return true;
}

// Delivers the whole range or reports false; a range reaching past the end of the file is refused
// before anything is copied.
bool Tdra::ReadAt(int64_t position, void* target, int64_t count) {
    if (position < 0 || count < 0 || position + count > m_fileSize) {
        return false;
    }
    if (fromMemory) {
        const MemoryImage& image = SharedImage();
        // Another reader may have replaced the image with another file in the meantime.
        if (image.path == filePath && static_cast<int64_t>(image.bytes.size()) == m_fileSize) {
            // A record of no payload reads nothing, into a target that may be nil.
            if (count > 0)
                std::memcpy(target, image.bytes.data() + position, static_cast<size_t>(count));
            return true;
        }
        fromMemory = false;
    }
    return m_file && platform::ReadHandleAt(m_file.Get(), target, count, position) == count;
}

double Tdra::PercentDone() const {
    return m_fileSize > 0 ? static_cast<double>(m_position) / static_cast<double>(m_fileSize) * 100.0 : 0.0;
}

// With starts 0 and 5 and 8 vertices the lengths are 5 and 3: the last part ends at vertexCount.
int Tdra::PartLength(size_t part) const {
    if (part >= partStarts.size()) {
        return 0;
    }
    const int end = part + 1 < partStarts.size() ? partStarts[part + 1] : vertexCount;
    return end - partStarts[part];
}

bool Tdra::ReadInBox(double x1, double y1, double x2, double y2) {
    const bool noBox = x1 == x2 && y1 == y2;
    uint8_t header[24];
    while (ReadAt(m_position, header, 24)) {
        const int64_t length = platform::ReadI32LE(header + 2);
        // Moving the position to the end makes later calls return false too, until Rewind or Seek.
        if (header[0] < 237 || length < 24 || length > m_fileSize - m_position) {
            m_position = m_fileSize;
            return false;
        }
        const int64_t start = m_position;
        // Advanced before any test, so a skipped record and a taken one both leave the position at
        // the following record.
        m_position += length;
        const int recordKind = header[1];
        if (recordKind == ObjectDeleted) {
            continue;
        }
        const double rMinX = platform::ReadI32LE(header + 6) / 100.0,
                     rMinY = platform::ReadI32LE(header + 10) / 100.0;
        const double rMaxX = platform::ReadI32LE(header + 14) / 100.0,
                     rMaxY = platform::ReadI32LE(header + 18) / 100.0;
        if (!noBox && !(x2 > rMinX && x1 < rMaxX && y2 > rMinY && y1 < rMaxY)) {
            continue;
        }
        // The public fields change only from here on; when no further record is found they still
        // describe the previous one.
        recordStart = start;
        kind = recordKind;
        minX = rMinX;
        minY = rMinY;
        maxX = rMaxX;
        maxY = rMaxY;
        styleNumber = 0;
        flags = placement = 0;
        sizeFactor = 100;
        params.fill(0);
        textHeight = labelDx = labelDy = angle = 0;
        name.clear();
        id.clear();
        vertexCount = 0;
        screenPoints.clear();
        realPoints.clear();
        partStarts.assign(1, 0);
        screenMinX = screenMinY = 100000;
        screenMaxX = screenMaxY = -100000;
        m_record.resize(static_cast<size_t>(length - 24));
        if (!ReadAt(start + 24, m_record.data(), length - 24)) {
            return false;
        }
        // The header word at 22 is the vertex offset within the payload, not within the record. A
        // payload too short to decode still counts as a taken record, with no vertices.
        DecodePayload(m_record, platform::ReadU16LE(header + 22));
        return true;
    }
    return false;
}

void Tdra::AddVertex(double x, double y, uint8_t flag) {
    ScreenPoint point;
    point.x = Rounded((x - originX) / scale);
    point.y = Rounded((originY - y) / scale);
    if (flipHeight >= 1) {
        point.y = flipHeight - point.y;
    }
    screenPoints.push_back(point);
    screenMinX = std::min(screenMinX, point.x);
    screenMaxX = std::max(screenMaxX, point.x);
    screenMinY = std::min(screenMinY, point.y);
    screenMaxY = std::max(screenMaxY, point.y);
    // Kinds other than line and polygon keep their real coordinates whatever the caller asked for.
    if (keepRealPoints || (kind != ObjectLine && kind != ObjectPolygon)) {
        realPoints.push_back({x, y});
    }
    ++vertexCount;
    // The pen-up vertex closes its part, so the next part starts at the index after it.
    if ((flag & NodePenUp) != 0) {
        partStarts.push_back(vertexCount);
    }
}

void Tdra::DecodePayload(const std::vector<uint8_t>& payload, size_t vertexOffset) {
    const size_t size = payload.size();
    size_t at = 0;
    bool lastIsLabel = false;
    bool readLast = true;
    switch (kind) {
    case ObjectLine:
    case ObjectPolygon:
    case ObjectNodeLine:
    case ObjectDataLabel:
    case ObjectPoint:
    case ObjectNote:
    case ObjectNode: {
        const bool pointLike = kind == ObjectPoint || kind == ObjectNote || kind == ObjectNode;
        if (size < (pointLike ? 11u : 10u)) {
            return;
        }
        styleNumber = payload[0];
        flags = payload[1];
        std::memcpy(params.data(), payload.data() + 2, 8);
        // Style 254 means that the number does not fit the byte and stands in the first four
        // parameter bytes.
        if (styleNumber == 254) {
            styleNumber = platform::ReadI32LE(payload.data() + 2);
        }
        at = 10;
        if (pointLike) {
            placement = payload[at++];
        }
        name = ShortName(payload, at);
        id = ShortName(payload, at);
        lastIsLabel = true;
        break;
    }
    case ObjectText:
        if (size < 11) {
            return;
        }
        styleNumber = payload[0];
        flags = payload[1];
        placement = payload[2];
        std::memcpy(params.data(), payload.data() + 3, 8);
        // The eight parameter bytes of a text are a six-byte Real48 height followed by a 16-bit
        // angle in tenths of a degree.
        textHeight = static_cast<double>(DecodeReal48(payload.data() + 3));
        angle = platform::ReadI16LE(payload.data() + 9) / 10.0;
        at = 11;
        name = ShortName(payload, at);
        break;
    case ObjectArrow:
        if (size < 3) {
            return;
        }
        styleNumber = payload[0];
        flags = payload[1];
        placement = payload[2];
        at = 3;
        name = ShortName(payload, at);
        readLast = false;
        break;
    default:
        return;
    }
    if (vertexOffset > size) {
        return;
    }
    // An entry is two six-byte reals and a flag byte. A payload of 100 bytes with offset 48 holds
    // 52 / 13 = 4 entries; leftover bytes are ignored.
    size_t entries = (size - vertexOffset) / 13;
    // The last entry of an arrow is not taken as a vertex.
    if (!readLast && entries > 0) {
        --entries;
    }
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* entry = payload.data() + vertexOffset + i * 13;
        // The label entry carries bit 6; a note written with its vertex alone has none.
        if (lastIsLabel && i + 1 == entries && (entry[12] & NodeLabelEntry) != 0) {
            // The label entry uses the same 13 bytes differently: two offsets in hundredths, an
            // angle in tenths, placement and size factor. Its placement replaces the one read from
            // the fixed bytes.
            labelDx = platform::ReadI32LE(entry) / 100.0;
            labelDy = platform::ReadI32LE(entry + 4) / 100.0;
            angle = platform::ReadI16LE(entry + 8) / 10.0;
            placement = entry[10];
            sizeFactor = entry[11];
            break;
        }
        AddVertex(static_cast<double>(DecodeReal48(entry)), static_cast<double>(DecodeReal48(entry + 6)),
                  entry[12]);
    }
    // A part start after the last vertex starts nothing.
    if (partStarts.size() > 1 && partStarts.back() == vertexCount) {
        partStarts.pop_back();
    }
}

} // namespace nfDRA
