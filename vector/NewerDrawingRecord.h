// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The record header of newer-variant drawing files: 48 bytes, little-endian, at the start of
// every record (the first record is the file header, kind 100). The record's text block of
// `textLength` bytes follows it, then the body, up to `length` bytes from the record's start.
struct NewerRecordHeader {
    static constexpr int64_t Bytes = 48;

    int32_t length = 0; // header, text and body
    int32_t kind = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int32_t id = 0;
    int32_t textLength = 0;

    // The fields of the 48 bytes given.
    static NewerRecordHeader Decode(const uint8_t* bytes);
    // The length reaches past the header and the text fits between the header and the end.
    bool TextFits() const { return length >= Bytes && textLength >= 0 && textLength <= length - Bytes; }
};

// The value at offset 4 of a newer-variant file (the kind of its file header).
inline constexpr int32_t NewerDrawingMark = 100;
