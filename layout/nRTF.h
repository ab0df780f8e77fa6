// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <cstdint>
#include <string>

// The program's own reader of rich-text files for page furniture: it honours a small subset of
// RTF (bold, italic, underline, fonts, sizes, colours, alignment, paragraphs, characters by
// code, groups), lays the text out in lines inside a width with word wrapping, expands tokens
// in angle brackets, and records the result on a page metafile.
//
// Units: the width and height passed in and out are hundredths of a millimetre (canvas units);
// the line file and the continuation value are millimetres. Text before the first "\pard" is
// header and never drawn; a paragraph that ends without "\par" is laid out all the same.
// Groups keep a stack of attributes, so a "}" restores what was in force at its own "{".
// Control words are read as RTF spells them (letters, then a signed number, one blank eaten);
// "\\", "\{" and "\}" are those characters and groups opened by "\*" are skipped.

// The file whose section "tokens" serves token expansion while a caller draws (empty: none).
extern std::string RtfTokenFile;
// The top, in millimetres, of the first line after the drawn range of the last rendering; -99
// when nothing continues.
extern double RtfContinuationY;

// Renders the file onto a metafile saved as `metafileFile`. Lines outside first .. last are
// laid out but not drawn unless the first line is -1 (all drawn). A background other than -1
// fills the canvas first; wrap 1 breaks lines at the width. `height` comes back as the height
// used and `width` as the widest line. The line file, when named, receives the top of every
// line in millimetres as 8-byte little-endian doubles. False, with `height` and `width` left
// alone, when the file cannot be read or a result cannot be written.
bool RenderRtf(const std::string& rtfFile, const std::string& metafileFile, const std::string& lineFile,
               int lastLine, int firstLine, int32_t background, int wrap, int& height, int& width);
// All lines, no background, wrapping on: the height used (0 when nothing could be rendered).
int RenderRtfToFile(const std::string& rtfFile, const std::string& metafileFile, const std::string& lineFile,
                    int height, int width);
// Only lines first .. last drawn: the height used.
int RenderRtfLines(const std::string& rtfFile, const std::string& metafileFile, int width, int lastLine,
                   int firstLine, int height);
// The height the text needs at the width, rendered into "temp.zzz" of the temporary folder,
// which is deleted again.
int MeasureRtfHeight(const std::string& rtfFile, int width);

// A font of the character height (in canvas units), normal or bold, of the face name.
platform::FontSpec CreateRtfFont(int height, bool bold, bool italic, const std::string& fontName, bool underline);

// "0" to "9" are 0 to 9, "A" to "F" in either case 10 to 15; any other character 0.
int HexDigitValue(char c);
// The byte of the first two characters as hexadecimal digits (0 for a shorter text).
uint8_t HexPairValue(const std::string& text);
// The byte as two uppercase hexadecimal digits.
std::string ByteToHex(uint8_t byte);
