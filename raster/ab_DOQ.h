// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/ab_Draw.h"
#include "vector/af_Read.h"

#include <cstdint>
#include <functional>
#include <string>

// Digital orthophoto quadrangles with a keyword header (".doq"): text lines, each a keyword, a
// blank and values separated by blanks, up to the keyword "END_USGS_HEADER"; the image rows
// follow the header, which is "BYTE_COUNT" bytes long. Keywords are compared exactly (case
// matters); values that are not numbers read as 0.
//
//   BYTE_COUNT n                 the header length: where the first row starts
//   BAND_CONTENT words           8 bits a pixel when the words hold "BLACK&WHITE", else 24
//   SAMPLES_AND_LINES w h        width and height in pixels
//   COORDINATE_ZONE z            read, not used
//   HORIZONTAL_RESOLUTION m      ground metres per pixel
//   XY_ORIGIN x y                x of the left edge and y of the top edge; the other edges
//                                follow from the size and resolution given before this line
//
// A header without "XY_ORIGIN" has the extent 0, 0, 0, 0. An image row is width x bytes per
// pixel long (1 for black and white, 3 for colour, stored red, green, blue).
namespace ab_DOQ {

// Cuts the text at its first blank: the word is what lies before it, the text keeps the rest,
// trimmed. A text without a blank becomes the word and the text is emptied.
void SplitFirstWord(std::string& text, std::string& word);

struct TdoqHeader {
    int64_t headerLength = 0;
    int32_t width = 0;
    int32_t height = 0;
    double pixelSize = 0;
    double xmin = 0;
    double ymin = 0;
    double xmax = 0;
    double ymax = 0;
    int bitCount = 24;
    // Bytes of one image row in the file: width x bytes per pixel (0 for a negative width).
    int64_t RowBytes() const;
};

// Takes header lines from `nextLine` (false when there is none left) until "END_USGS_HEADER" or
// the end, and fills the header.
void ReadHeaderLines(const std::function<bool(std::string& line)>& nextLine, TdoqHeader& header);
// One header line; false for the line "END_USGS_HEADER".
bool ReadHeaderLine(const std::string& line, TdoqHeader& header);

// The header reader of the raster file front, which learns an image's size, depth and extent.
class Tdoq {
public:
    // Closes an open file, opens this one through `Reader` and, when the name is not empty,
    // reads the header.
    void Open(const std::string& fileName);
    // Reads the header from the start of the file, then gives the row buffer its header; true.
    bool ReadHeader();
    // The row buffer's header: 40 bytes, width x height, one plane, the bit count, no
    // compression, 10000 pixels per metre both ways; 8-bit buffers have 256 colours used and
    // important and a grey palette.
    void SetRowHeader(int32_t width, int32_t height);

    std::string FileName;
    af_Read::Tread Reader;
    TdoqHeader Header;
    TbDraw RowBuffer;
};

} // namespace ab_DOQ
