// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/ab_Draw.h"
#include "vector/af_Read.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>

// Idrisi raster images: a data file (".rst", or the older ".img") of cells, row by row from the
// top, and a documentation file beside it (".rdc", or ".doc" for ".img") of lines "key: value".
// Both raster fronts read the documentation through this unit and write images through it.
//
// Documentation read: each line is taken by its key, the text before its first ":" (a value is
// never taken for a key): "file type" sets binary when its value holds "binary"; "columns" and
// "rows" take their value rounded; "min. X", "min. Y", "max. X", "max. Y", "min. value" and
// "max. value" their value; "data type" is 1 for a value holding "integer", else 2 for "real",
// else 3 for "rgb24" (words compared without case, as other programs write "rgb24"), else 0
// (byte). Values are the text after the first ":", trimmed, read as a real; 0 when they are not
// a number (or not finite), and counts outside 0 to 2^31 - 1 read as 0.
//
// Documentation written: lines of the key padded with blanks to 12 characters, ": " and the
// value; reals in fixed notation with 7 decimals, integers as plain decimals. The unit distance
// goes under the format's own key "unit dist." (with its point), which other programs need to
// take the ground edges.
//
// Data written: 1-bit bitmaps one byte a cell (1 for a pixel whose colour is not black, else 0)
// and 8-bit bitmaps one byte a cell (the palette index), data type "byte"; deeper bitmaps as
// "RGB24", three bytes a cell in the order blue, green, red, which other programs read as the
// colours they are. (An Idrisi "integer" is a 16-bit number: the 32-bit colour values the
// program once wrote as "integer" cells are read back, but not written, so that every reader of
// the format reads our files.) The value range of an RGB24 image is written as three numbers,
// the red, green and blue ranges.
//
// Both files are written under temporary names beside their targets and renamed over them, so
// an old image stays whole until the new one is.
namespace ab_RST {

enum TidrisiDataType : int32_t { IdrisiByte = 0, IdrisiInteger = 1, IdrisiReal = 2, IdrisiRgb24 = 3 };

// What a documentation file tells.
struct TidrisiDoc {
    int32_t columns = 0;
    int32_t rows = 0;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    double minValue = 0;
    double maxValue = 0;
    int32_t dataType = IdrisiByte;
    bool binary = false;
};

// The documentation file of a data file: ".rdc" when the last three characters of its name are
// "rst" in any case, else ".doc", in place of its last four characters.
std::string DocFileName(const std::string& dataFile);
// Reads the documentation into `doc`; false, `doc` untouched, when the file is missing.
bool ReadDocFile(const std::string& docFile, TidrisiDoc& doc);
// One line of a documentation file.
void ReadDocLine(const std::string& line, TidrisiDoc& doc);

// The palette index of a cell value in an 8-bit image of the value range: trunc((v - min) /
// (max - min) x 256), kept to 0 .. 255. An empty range (max = min) counts as one of 256, so a
// byte image without a range reads its values as they are, and a constant image reads 0.
int PaletteIndexOf(double value, double minimum, double maximum);
// The percentage of the grey ramp (0 black, 100 white) a cell value takes: (v - min) / (max -
// min) x 100, with the empty range as above; not kept to 0 .. 100.
double GreyPercentOf(double value, double minimum, double maximum);

// A documentation line.
std::string WriteDocLine(const std::string& key, const std::string& value);
std::string WriteDocLine(const std::string& key, int64_t value);
std::string WriteDocLine(const std::string& key, double value);

// The ground edges written into the documentation.
struct TidrisiEdges {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
};

// Writes the bitmap as the data file and its ".rdc" (the data file's name less its last three
// characters, plus "rdc"), the lineage line naming `lineage`. `row` is called before each row
// with its number from the top; its false stops the save. False, both old files kept, for a
// null bitmap, a name too short to hold an extension, a stopped save or a write that failed.
bool WriteImage(const std::string& dataFile, const QImage& bitmap, const TidrisiEdges& edges,
                const std::string& lineage, const std::function<bool(int row)>& row);

// The documentation reader of the raster file front: it learns an image's size and extent and
// prepares the row buffer a reader of the image's rows fills; it also writes in-memory bitmaps as
// images. (The Idrisi vector files of the vector formats are another class of that name.)
class Tidrisi {
public:
    // Closes an open file, opens the data file through `Reader`, reads the documentation and
    // prepares the row buffer (`SetRowHeader`, `LoadPalette`).
    void Open(const std::string& fileName);
    // Reads the documentation of the data file; true, also when the file is missing (columns,
    // rows and extent then stay as they were: 0 for a new object).
    bool ReadDocFile();
    // The row buffer's header: 40 bytes, columns x rows, one plane, 24 bits for RGB24 and 8
    // otherwise, no compression, 10000 pixels per metre both ways; 8-bit buffers say 256 colours
    // used and important (a header block of 1064 bytes with the palette), others 40 bytes.
    void SetRowHeader(int32_t columns, int32_t rows);
    // Without a palette file: a grey ramp (entry i = i, i, i).
    void LoadPalette();
    // Writes the bitmap as the named data file and its ".rdc": "max. X" is left x + width x
    // metres per pixel, "max. Y" lower y + height x metres per pixel, and the lineage names the
    // ".rdc" itself. False as `WriteImage`.
    bool SaveBitmap(const std::string& fileName, const QImage& bitmap, double metresPerPixel, double lowerY,
                    double leftX);

    // Bytes of the row buffer's header block.
    int32_t HeaderBytes() const;

    std::string FileName;
    af_Read::Tread Reader;
    TidrisiDoc Doc;
    TbDraw RowBuffer;
};

} // namespace ab_RST
