// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

// Old symbol files (".kts"): custom point symbols from before symbol sets. A file holds a title
// and up to 100 named placeable Windows metafiles (styles/nWmfPlay.h), little-endian:
//   bytes 0 to 24            the file's title
//   25 + 36 i, 4 bytes       symbol i: where its metafile starts in the file
//   29 + 36 i, 2 bytes       symbol i: the metafile's length in bytes
//   31 + 36 i, 30 bytes      symbol i: its name
// The file stores no count. An entry whose name is empty (or lies past the end of the file) holds
// no symbol. The title and the names are Windows-1252 texts in their fields, either with their
// length in the first byte (a byte below 32) or ended by a zero byte (or the field's end).
//
// A symbol's offset and length are checked against the file before anything is read: an entry
// whose metafile would reach past the end of the file, or that is too short for the metafile's
// headers, gives no symbol.

constexpr int kOldSymbolSlots = 100;
constexpr size_t kOldSymbolTitleSize = 25;
constexpr size_t kOldSymbolEntrySize = 36;
constexpr size_t kOldSymbolNameSize = 30;

struct ToldSymbolEntry {
    uint32_t offset = 0;
    uint16_t length = 0;
    std::string name; // UTF-8; empty: no symbol
};

struct ToldSymbolDirectory {
    std::string title;                    // UTF-8
    std::vector<ToldSymbolEntry> entries; // always kOldSymbolSlots of them
};

// The directory of a file's bytes (as much of them as the file has; fields past its end read as
// zero).
ToldSymbolDirectory ReadOldSymbolDirectory(const uint8_t* bytes, size_t size);

// The metafile bytes of symbol index of the file's bytes; empty when the index is outside 0 to
// 99, its entry has no name, or its offset and length do not lie inside the file.
std::vector<uint8_t> OldSymbolData(const uint8_t* bytes, size_t size, int index);

// Clears the list and adds "name,title" for every ".kts" file of the folder (the file name in
// lower case); true when the list is not empty.
bool ListOldSymbolFiles(std::vector<std::string>& list, const std::string& folder);

// The name of symbol index of the file; empty when there is none.
std::string OldSymbolName(const std::string& path, int index);

// Draws symbol index of the file into the band at (left, top) of width and height size: the box
// is size wide and as high as the picture's proportions make it, centred on the band's middle
// row, the picture upside down (the files keep their pictures y up), turned by the angle
// (degrees) and, with the colour flag, in the colour. A missing file or symbol draws nothing; a
// record that cannot be played shows "symbol error" and leaves the symbol unfinished.
void DrawOldSymbol(platform::DeviceContext& dc, int left, int top, double angle, platform::ColourRef colour,
                   bool colourFlag, int index, const std::string& path, int size);

// The box DrawOldSymbol plays into; false when the symbol's picture has no width.
bool OldSymbolBox(const std::vector<uint8_t>& data, int left, int top, int size, platform::CanvasRect& box);
