// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/EmfRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Object tags: notes written into enhanced metafiles as comment records, which say which drawing
// object the records after them belong to ("id=" ... ",box=" ...), close it ("end"), place the
// page on the ground ("calibration=" ...) or open and close groups of the SVG page export (tag
// id 16, "<g ...>" and "</g>"). Other viewers ignore comments; the program's own readers find
// the tags again by walking the records.
//
// The comment payload (`TEmfTagRec`), little-endian without padding: the marker 0xEDCFEDCF
// (bytes CF ED CF ED), the tag id as a 32-bit number (0 to 65535), the text length n as an
// unsigned 16-bit number, then the n text bytes in Windows-1252 without a terminator.
// Texts arrive and leave as UTF-8.

constexpr uint32_t kEmfTagMarker = 0xEDCFEDCF;
constexpr uint16_t kEmfTagPlain = 0;  // object, point and calibration tags
constexpr uint16_t kEmfTagGroup = 16; // the group brackets of the SVG export
constexpr size_t kEmfTagHeaderSize = 10;

struct TEmfTagRec {
    uint32_t marker = kEmfTagMarker;
    int32_t id = 0;
    uint16_t length = 0;
    std::string text; // UTF-8
};

// A zero-filled block of 10 + length bytes with marker, id and length filled in; the text goes
// from byte 10 on.
std::vector<uint8_t> MakeEmfTag(uint16_t id, uint16_t length);

// Writes the tag as one comment record on the canvas (on a canvas that records no metafile the
// comment has no effect). False, and nothing written, for a text longer than 65535 bytes.
bool WriteEmfTagId(platform::DeviceContext& canvas, uint16_t id, const std::string& text);
bool WriteEmfTag(platform::DeviceContext& canvas, const std::string& text);

// The tag a record holds: a comment whose data is at least 10 bytes and starts with the marker;
// nothing for any other record (other comments such as "VALID PEN" included). A length running
// past the comment's data takes the bytes there are.
std::optional<TEmfTagRec> ReadEmfTag(const platform::EmfRecordView& record);
