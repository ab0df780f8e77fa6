// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/DrawingNameField.h"

#include "platform/TextCodec.h"

#include <algorithm>

namespace {

constexpr uint8_t LargestShortLength = 253;
constexpr uint8_t TaggedMark = 254;
constexpr uint8_t LongMark = 255;
constexpr size_t LargestLongLength = 65535;
// What an own style adds to the length of a long field.
constexpr size_t OwnStyleLength = 255;

enum : int32_t {
    TagName = 1,
    TagSkipped = 2,
};

std::string FromDisk(const std::string& bytes) {
    return platform::Windows1252ToUtf8(bytes);
}

// The name in a tagged list; a damaged item ends the list.
std::string TaggedName(platform::ByteReader list) {
    std::string name;
    while (list.Remaining() >= 4) {
        const int32_t tag = list.I32();
        if (tag != TagName && tag != TagSkipped)
            continue;
        const int32_t length = list.I32();
        if (list.Overrun() || length < 0 || static_cast<size_t>(length) > list.Remaining())
            break;
        if (tag == TagName)
            name = FromDisk(list.Text(static_cast<size_t>(length)));
        else
            list.Skip(static_cast<size_t>(length));
    }
    return name;
}

// The characters of a long field, up to the first zero byte.
std::string UpToZero(const uint8_t* text, size_t count) {
    const uint8_t* end = std::find(text, text + count, 0);
    return FromDisk(std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(end - text)));
}

} // namespace

bool ReadDrawingNameField(platform::ByteReader& reader, bool ownStyleExpected, std::string& name,
                          StyleRecordBytes* style) {
    if (style)
        style->fill(0);
    const size_t start = reader.Position();
    const size_t left = reader.Remaining();
    if (left < 1)
        return false;
    const uint8_t first = reader.U8();
    if (first <= LargestShortLength) {
        if (left < 1u + first) {
            reader.SeekTo(start);
            return false;
        }
        const std::string bytes = reader.Text(first);
        if (!bytes.empty() && static_cast<uint8_t>(bytes[0]) == TaggedMark)
            name = TaggedName(
                platform::ByteReader(reinterpret_cast<const uint8_t*>(bytes.data()) + 1, bytes.size() - 1));
        else
            name = FromDisk(bytes);
        return true;
    }
    if (left < 3) {
        reader.SeekTo(start);
        return false;
    }
    const size_t length = reader.U16();
    const size_t size = first == TaggedMark ? length + 3 : length + 4;
    if (left < size) {
        reader.SeekTo(start);
        return false;
    }
    const std::string field = reader.Text(size - 3);
    const auto* bytes = reinterpret_cast<const uint8_t*>(field.data());
    if (first == TaggedMark) {
        name = TaggedName(platform::ByteReader(bytes, field.size()));
        return true;
    }
    if (!ownStyleExpected || length < OwnStyleLength) {
        name = UpToZero(bytes, length);
        return true;
    }
    // The style ends one byte before the field's end; the field is 3 + length + 1 bytes long.
    if (style)
        std::copy_n(bytes + length - StyleRecordSize, StyleRecordSize, style->begin());
    name = length == OwnStyleLength ? " " : UpToZero(bytes, length - OwnStyleLength);
    return true;
}

void WriteShortDrawingName(platform::ByteWriter& out, const std::string& text) {
    std::string disk = platform::Utf8ToWindows1252(text);
    disk.resize(std::min<size_t>(disk.size(), LargestShortLength));
    out.U8(static_cast<uint8_t>(disk.size()));
    out.Raw(disk);
}

void WriteLongDrawingName(platform::ByteWriter& out, const std::string& text, size_t largestLength) {
    std::string disk = platform::Utf8ToWindows1252(text);
    disk.resize(std::min({disk.size(), largestLength, LargestLongLength}));
    out.U8(LongMark);
    out.U16(static_cast<uint16_t>(disk.size()));
    out.Raw(disk);
    out.U8(0);
}
