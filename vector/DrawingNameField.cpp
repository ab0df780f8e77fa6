// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/DrawingNameField.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads and writes the name field of a drawing record in its short, tagged and long forms. The
// first byte picks the form, and the size is checked against the bytes left before the name or the
// style is touched. ReadDrawingNameField wraps the in-place decoder and moves the reader only on
// success. The writers convert the text to Windows-1252 first and cut it afterwards, so their
// limits count bytes on disk.
constexpr uint8_t TaggedMark = 254;
constexpr uint8_t LongMark = 255;
constexpr size_t LargestLongLength = 65535;
// What an own style adds to the length of a long field.
constexpr size_t OwnStyleLength = 255;

enum : int32_t {
    TagName = 1,
    TagSkipped = 2,
};

std::string FromDisk(const uint8_t* bytes, size_t count) {
    return platform::Windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes), count));
}

// The name in a tagged list; a damaged item ends the list.
std::string TaggedName(const uint8_t* bytes, size_t size) {
    platform::ByteReader list(bytes, size);
    std::string name;
    while (list.Remaining() >= 4) {
        const int32_t tag = list.I32();
        // An unknown tag has no length after it, so only its own four bytes are consumed and the
        // next word is tried as a tag.
        if (tag != TagName && tag != TagSkipped)
            continue;
        const int32_t length = list.I32();
        // Overrun catches a list that ends inside the length word. The sign is tested before the
        // cast, which would turn a negative length into a huge one.
        if (list.Overrun() || length < 0 || static_cast<size_t>(length) > list.Remaining())
            break;
        // With several name items the last one wins.
        if (tag == TagName)
            name = FromDisk(bytes + list.Position(), static_cast<size_t>(length));
        list.Skip(static_cast<size_t>(length));
    }
    return name;
}

// The characters of a long field, up to the first zero byte.
std::string UpToZero(const uint8_t* text, size_t count) {
    const uint8_t* end = std::find(text, text + count, 0);
    return FromDisk(text, static_cast<size_t>(end - text));
}

} // namespace

size_t DecodeDrawingNameField(const uint8_t* field, size_t left, bool ownStyleExpected, std::string& name,
                              StyleRecordBytes* style) {
    if (left < 1)
        return 0;
    const uint8_t first = field[0];
    if (first <= LongestShortDrawingName) {
        if (left < 1u + first)
            return 0;
        // The test on first keeps field[1] from being read when no character follows. The mark is
        // one of the counted characters, so a first byte of 10 leaves 9 bytes of list.
        if (first > 0 && field[1] == TaggedMark)
            name = TaggedName(field + 2, first - 1u);
        else
            name = FromDisk(field + 1, first);
        return 1u + first;
    }
    if (left < 3)
        return 0;
    const size_t length = platform::ReadU16LE(field + 1);
    // Both forms have three bytes before their content, and the long one also a closing zero: a
    // length of 5 makes 8 bytes tagged and 9 bytes long.
    const size_t size = first == TaggedMark ? length + 3 : length + 4;
    if (left < size)
        return 0;
    const uint8_t* bytes = field + 3;
    if (first == TaggedMark) {
        name = TaggedName(bytes, length);
    } else if (!ownStyleExpected || length < OwnStyleLength) {
        name = UpToZero(bytes, length);
    } else {
        // The style ends one byte before the field's end; the field is 3 + length + 1 bytes long.
        if (style)
            std::memcpy(style->data(), bytes + length - StyleRecordSize, StyleRecordSize);
        if (length == OwnStyleLength)
            name.assign(1, ' ');
        else
            name = UpToZero(bytes, length - OwnStyleLength);
    }
    return size;
}

bool ReadDrawingNameField(platform::ByteReader& reader, bool ownStyleExpected, std::string& name,
                          StyleRecordBytes* style) {
    // The decoder writes the style only when the field carries one, so it is zeroed beforehand.
    if (style)
        style->fill(0);
    const size_t size = DecodeDrawingNameField(reader.Data() + reader.Position(), reader.Remaining(),
                                               ownStyleExpected, name, style);
    // A field cut short leaves the name as it was and the reader in place.
    if (size == 0)
        return false;
    reader.Skip(size);
    return true;
}

void WriteShortDrawingName(platform::ByteWriter& out, const std::string& text) {
    WriteShortDrawingNameBytes(out, platform::Utf8ToWindows1252(text));
}

void WriteLongDrawingName(platform::ByteWriter& out, const std::string& text, size_t largestLength) {
    WriteLongDrawingNameBytes(out, platform::Utf8ToWindows1252(text), nullptr, largestLength);
}

void WriteShortDrawingNameBytes(platform::ByteWriter& out, std::string_view disk) {
    const size_t characters = std::min<size_t>(disk.size(), LongestShortDrawingName);
    out.U8(static_cast<uint8_t>(characters));
    out.Raw(disk.data(), characters);
}

void WriteLongDrawingNameBytes(platform::ByteWriter& out, std::string_view disk,
                               const StyleRecordBytes* ownStyle, size_t largestLength) {
    const size_t extra = ownStyle != nullptr ? OwnStyleLength : 0;
    // The style's 255 is taken off the limit first, so the sum still fits the 16-bit length: 65280
    // + 255 = 65535.
    const size_t characters = std::min({disk.size(), largestLength, LargestLongLength - extra});
    const size_t length = characters + extra;
    out.U8(LongMark);
    out.U16(static_cast<uint16_t>(length));
    out.Raw(disk.data(), characters);
    out.U8(0);
    // Ten characters give a length of 265 and 74 filling zeros: 3 + 10 + 1 + 74 + 180 + 1 = 269
    // bytes, which is the length plus 4.
    if (ownStyle != nullptr) {
        // 3 + characters + 1 bytes written of the field's 3 + length + 1; the style and the
        // final zero byte end it.
        out.Zeros(length - characters - StyleRecordSize - 1);
        out.Raw(ownStyle->data(), StyleRecordSize);
        out.U8(0);
    }
}
