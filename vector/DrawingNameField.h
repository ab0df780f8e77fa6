// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ByteOrder.h"
#include "vector/btypes.h"

#include <string>
#include <string_view>

// The name field of old-variant drawing-file records: it holds an object's name, its id or a
// file path. Texts are UTF-8 in memory and Windows-1252 on disk.
//
// Forms, by the field's first byte:
// - 0 to 253, short: that many characters follow. When the first of them is 254, the rest is a
//   tagged list (below) instead of characters.
// - 254, tagged: a 16-bit length L and L bytes of tagged list.
// - 255, long: a 16-bit length L, the characters and a zero byte. A field that carries the
//   object's own style counts 255 more in L; zero bytes follow the characters up to the last 180
//   bytes before the field's final byte, and those are the 180-byte style record.
// A tagged list is a run of items, each a 32-bit tag: tag 1 is followed by a 32-bit length and
// the name's characters, tag 2 by a 32-bit length and bytes that are passed over; any other tag
// is a word of its own.

// The most characters of the short form; a first byte above it marks another form.
inline constexpr uint8_t LongestShortDrawingName = 253;

// Reads the field at the reader's position and moves the reader past it. With an own style
// expected, a long field of L >= 255 gives the style (L exactly 255, no characters, gives the
// name " "); every other form gives an all-zero style. False, the reader where it was, when the
// field runs past the reader's end. `style` may be nil.
bool ReadDrawingNameField(platform::ByteReader& reader, bool ownStyleExpected, std::string& name,
                          StyleRecordBytes* style);

// The same read over bytes in place, for readers that hold a whole record: the field at
// `field`, with `left` bytes to the record's end. Answers the field's size, or 0 when it runs
// past the end. The style is written only where the field carries one.
size_t DecodeDrawingNameField(const uint8_t* field, size_t left, bool ownStyleExpected, std::string& name,
                              StyleRecordBytes* style);

// The short form: at most 253 characters, the rest cut.
void WriteShortDrawingName(platform::ByteWriter& out, const std::string& text);
// The long form without an own style: at most `largestLength` characters (never more than
// 65 535), the rest cut.
void WriteLongDrawingName(platform::ByteWriter& out, const std::string& text, size_t largestLength = 65535);

// The same forms from text already in Windows-1252, for writers that measure the disk text
// before they choose a form. With an own style the long form counts 255 more, its characters
// are cut at 65 280 and the style's 180 bytes end one byte before the field's end.
void WriteShortDrawingNameBytes(platform::ByteWriter& out, std::string_view disk);
void WriteLongDrawingNameBytes(platform::ByteWriter& out, std::string_view disk,
                               const StyleRecordBytes* ownStyle = nullptr, size_t largestLength = 65535);
