// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_RST.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"
#include "raster/BitmapPixels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ab_RST {

namespace {

// Turns a documentation file into a TidrisiDoc, and an in-memory image into a data file with its
// documentation beside it. Reading goes line by line through ReadDocLine; Tidrisi::Open then sizes
// its row buffer from the result, so the documentation has to be read before the row header is
// set. Writing passes the rows through CellsOfRow, which also gathers the value range, so the
// documentation can be composed only after the last row.
constexpr size_t kKeyWidth = 12;
constexpr int32_t kPixelsPerMetre = 10000;

double ValueOf(const std::string& text) {
    double value = 0;
    if (!ParseReal(platform::Trim(text, platform::kWhiteSpace), value) || !std::isfinite(value))
        return 0;
    return value;
}

int32_t CountOf(double value) {
    const double rounded = std::nearbyint(value);
    // The range is tested after rounding, so -0.4 gives 0 and 2.6 gives 3. The negated form also
    // turns away NaN, and together with the upper bound it keeps the cast below defined.
    if (!(rounded >= 0 && rounded <= std::numeric_limits<int32_t>::max()))
        return 0;
    return static_cast<int32_t>(rounded);
}

// A substring match in which case counts, so blanks that pad a key before its colon do no harm,
// but "Columns" is not found by "columns".
bool Holds(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// The lowest and highest cell values met, per channel for colour images.
struct ValueRange {
    // The range starts inverted, with the low end above any byte value, so the first cell taken
    // sets it.
    int low[3] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    int high[3] = {0, 0, 0};
    void Take(int channel, int value) {
        low[channel] = std::min(low[channel], value);
        high[channel] = std::max(high[channel], value);
    }
    std::string Text(const int (&values)[3], bool colour) const {
        if (!colour)
            return std::to_string(values[0]);
        return std::to_string(values[0]) + " " + std::to_string(values[1]) + " " + std::to_string(values[2]);
    }
};

// The cells of one row and the range they widen.
void CellsOfRow(const QImage& bitmap, int y, int bits, std::vector<QRgb>& colours,
                std::vector<uint8_t>& cells, ValueRange& range) {
    // The caller sizes cells beforehand: one byte a pixel for 1 and 8 bits, three for 24. Nothing
    // here grows it.
    const int width = bitmap.width();
    if (bits == 8) {
        // Raw bytes are copied, so the image's colour table plays no part in the cells or in the
        // range.
        const uchar* line = bitmap.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            cells[static_cast<size_t>(x)] = line[x];
            range.Take(0, line[x]);
        }
        return;
    }
    bitmappixels::ColourRow(bitmap, y, colours);
    if (bits == 1) {
        for (int x = 0; x < width; ++x) {
            // The mask drops the alpha byte; without it opaque black, 0xFF000000, would count as
            // 1.
            const uint8_t cell = (colours[static_cast<size_t>(x)] & 0xFFFFFF) != 0 ? 1 : 0;
            cells[static_cast<size_t>(x)] = cell;
            range.Take(0, cell);
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        const QRgb colour = colours[static_cast<size_t>(x)];
        uint8_t* cell = cells.data() + 3 * static_cast<size_t>(x);
        // Cells go out blue first while the range channels count red first: colour 0x102030 stores
        // 0x30, 0x20, 0x10, and channel 0 of the range takes 0x10.
        cell[0] = static_cast<uint8_t>(qBlue(colour));
        cell[1] = static_cast<uint8_t>(qGreen(colour));
        cell[2] = static_cast<uint8_t>(qRed(colour));
        range.Take(0, qRed(colour));
        range.Take(1, qGreen(colour));
        range.Take(2, qBlue(colour));
    }
}

} // namespace

std::string DocFileName(const std::string& dataFile) {
    // Four characters are cut and the point is put back, so "map.RST" gives "map.rdc" and
    // "map.img" gives "map.doc". A shorter name gives an empty result.
    if (dataFile.size() < 4)
        return {};
    const std::string extension = LowerText(dataFile.substr(dataFile.size() - 3));
    return dataFile.substr(0, dataFile.size() - 4) + "." + (extension == "rst" ? "rdc" : "doc");
}

void ReadDocLine(const std::string& line, TidrisiDoc& doc) {
    const size_t colon = line.find(':');
    // Without a colon the length is npos, which makes the whole line the key and leaves the value
    // empty.
    const std::string key = line.substr(0, colon);
    const std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
    if (Holds(key, "file type"))
        doc.binary = Holds(value, "binary");
    if (Holds(key, "columns"))
        doc.columns = CountOf(ValueOf(value));
    if (Holds(key, "rows"))
        doc.rows = CountOf(ValueOf(value));
    if (Holds(key, "min. X"))
        doc.minX = ValueOf(value);
    if (Holds(key, "min. Y"))
        doc.minY = ValueOf(value);
    if (Holds(key, "max. X"))
        doc.maxX = ValueOf(value);
    if (Holds(key, "max. Y"))
        doc.maxY = ValueOf(value);
    if (Holds(key, "min. value"))
        doc.minValue = ValueOf(value);
    if (Holds(key, "max. value"))
        doc.maxValue = ValueOf(value);
    // A value with none of the three words, such as "byte", leaves the type as it was, which is
    // IdrisiByte in a fresh TidrisiDoc.
    if (Holds(key, "data type")) {
        const std::string type = LowerText(value);
        if (Holds(type, "integer"))
            doc.dataType = IdrisiInteger;
        else if (Holds(type, "real"))
            doc.dataType = IdrisiReal;
        else if (Holds(type, "rgb24"))
            doc.dataType = IdrisiRgb24;
    }
}

bool ReadDocFile(const std::string& docFile, TidrisiDoc& doc) {
    af_Read::Tread reader;
    if (!reader.Open(docFile))
        return false;
    std::string line;
    // Fields are overwritten as their lines come: a key the file lacks keeps the value the caller
    // passed in, and of a repeated key the last line counts.
    while (!reader.AtEnd()) {
        reader.ReadLine(line);
        ReadDocLine(line, doc);
    }
    return true;
}

int PaletteIndexOf(double value, double minimum, double maximum) {
    const double span = maximum - minimum;
    // For a range of 0 to 255, the value 128 scales to about 128.5 and gives index 128, while 255
    // scales to 256 and is held at 255. With both ends 0 the value 77 stays 77.
    const double scaled = span != 0 ? (value - minimum) / span * 256 : value - minimum;
    // Written as a negation so that NaN gives 0 as well as values below the minimum; it must not
    // reach the cast.
    if (!(scaled >= 0))
        return 0;
    return scaled >= 255 ? 255 : static_cast<int>(std::trunc(scaled));
}

double GreyPercentOf(double value, double minimum, double maximum) {
    const double span = maximum - minimum;
    // With both ends 0 the value 128 gives 50 percent, and the division by zero is avoided.
    return span != 0 ? (value - minimum) / span * 100 : (value - minimum) / 256 * 100;
}

std::string WriteDocLine(const std::string& key, const std::string& value) {
    std::string line = key;
    // "columns" gets five blanks so that the colons line up; a key longer than the width is kept
    // whole.
    if (line.size() < kKeyWidth)
        line.append(kKeyWidth - line.size(), ' ');
    return line + ": " + value;
}

std::string WriteDocLine(const std::string& key, int64_t value) {
    return WriteDocLine(key, std::to_string(value));
}

std::string WriteDocLine(const std::string& key, double value) {
    return WriteDocLine(key, FormatFixed(value, 7));
}

bool WriteImage(const std::string& dataFile, const QImage& bitmap, const TidrisiEdges& edges,
                const std::string& lineage, const std::function<bool(int row)>& row) {
    if (bitmap.isNull() || dataFile.size() < 4)
        return false;
    const bool mono = bitmap.format() == QImage::Format_Mono || bitmap.format() == QImage::Format_MonoLSB;
    const bool indexed =
        bitmap.format() == QImage::Format_Indexed8 || bitmap.format() == QImage::Format_Grayscale8;
    // Any format outside the two groups above, deeper greys included, is written as 24-bit colour.
    const int bits = mono ? 1 : indexed ? 8 : 24;
    const int width = bitmap.width();
    const int height = bitmap.height();

    platform::StagedFile data;
    if (!data.Open(dataFile))
        return false;
    std::vector<QRgb> colours;
    // Rows are stored without padding: a colour image 3 pixels wide takes 9 bytes a row.
    std::vector<uint8_t> cells(static_cast<size_t>(width) * (bits == 24 ? 3 : 1));
    ValueRange range;
    // Each return inside this loop comes before Commit and before the documentation is written,
    // which is how a stopped save keeps both old files.
    for (int y = 0; y < height; ++y) {
        if (row && !row(y))
            return false;
        CellsOfRow(bitmap, y, bits, colours, cells, range);
        if (!platform::WriteHandle(data.Handle(), cells.data(), static_cast<int64_t>(cells.size())))
            return false;
    }

    const bool colour = bits == 24;
    const std::string docFile = dataFile.substr(0, dataFile.size() - 3) + "rdc";
    std::string doc;
    const auto add = [&doc](const std::string& line) { doc += line + "\r\n"; };
    add(WriteDocLine("file format", std::string("IDRISI Raster A.1")));
    add(WriteDocLine("file title", std::string("Kartolo image")));
    add(WriteDocLine("data type", std::string(colour ? "RGB24" : "byte")));
    add(WriteDocLine("file type", std::string("binary")));
    // The explicit int64_t picks the integer overload; a plain int would be ambiguous between the
    // integer and the real one.
    add(WriteDocLine("columns", int64_t{width}));
    add(WriteDocLine("rows", int64_t{height}));
    add(WriteDocLine("ref. system", std::string("plane")));
    add(WriteDocLine("ref. units", std::string("m")));
    // The format's key ends in a point; without it other programs ignore the ground edges.
    add(WriteDocLine("unit dist.", int64_t{1}));
    add(WriteDocLine("min. X", edges.minX));
    add(WriteDocLine("max. X", edges.maxX));
    add(WriteDocLine("min. Y", edges.minY));
    add(WriteDocLine("max. Y", edges.maxY));
    add(WriteDocLine("pos'n error", std::string("unknown")));
    add(WriteDocLine("resolution", std::string("unknown")));
    add(WriteDocLine("min. value", range.Text(range.low, colour)));
    add(WriteDocLine("max. value", range.Text(range.high, colour)));
    add(WriteDocLine("display min", range.Text(range.low, colour)));
    add(WriteDocLine("display max", range.Text(range.high, colour)));
    add(WriteDocLine("value units", std::string("unspecified")));
    add(WriteDocLine("value error", std::string("unknown")));
    add(WriteDocLine("flag value", int64_t{0}));
    add(WriteDocLine("flag def'n", std::string("none")));
    add(WriteDocLine("legend cats", int64_t{0}));
    add(WriteDocLine("lineage", std::string("file created by Kartolo toolkit from:")));
    add(WriteDocLine("lineage", lineage));
    // Each file is replaced whole; the pair is not replaced as one.
    return platform::ReplaceFileContent(docFile, doc) && data.Commit();
}

void Tidrisi::Open(const std::string& fileName) {
    Reader.Close();
    FileName = fileName;
    // Reset before reading, so that a missing documentation file cannot leave the size and extent
    // of the previous image in place.
    Doc = TidrisiDoc{};
    Reader.Open(fileName);
    ReadDocFile();
    SetRowHeader(Doc.columns, Doc.rows);
    LoadPalette();
}

bool Tidrisi::ReadDocFile() {
    ab_RST::ReadDocFile(DocFileName(FileName), Doc);
    return true;
}

void Tidrisi::SetRowHeader(int32_t columns, int32_t rows) {
    // The depth comes from Doc rather than from the arguments, so Doc must be filled before this
    // call. Integer and real images also get 8-bit rows.
    RowBuffer.SetRowHeader(columns, rows, Doc.dataType == IdrisiRgb24 ? 24 : 8, kPixelsPerMetre);
}

void Tidrisi::LoadPalette() {
    for (size_t i = 0; i < RowBuffer.Header.palette.size(); ++i) {
        const auto level = static_cast<uint8_t>(i);
        RowBuffer.Header.palette[i] = {level, level, level, 0};
    }
}

int32_t Tidrisi::HeaderBytes() const {
    return RowBuffer.BitCount == 8 ? static_cast<int32_t>(TbitmapInfoHeader::kBytes + 256 * 4)
                                   : static_cast<int32_t>(TbitmapInfoHeader::kBytes);
}

bool Tidrisi::SaveBitmap(const std::string& fileName, const QImage& bitmap, double metresPerPixel,
                         double lowerY, double leftX) {
    TidrisiEdges edges;
    edges.minX = leftX;
    edges.minY = lowerY;
    // With a left edge of 500, 200 columns and 2.5 metres per pixel the right edge is 1000: the
    // outer side of the last pixel, not its centre.
    edges.maxX = leftX + bitmap.width() * metresPerPixel;
    edges.maxY = lowerY + bitmap.height() * metresPerPixel;
    // The length test keeps the subtraction from wrapping on a short name; WriteImage then refuses
    // that name itself.
    const std::string docFile =
        fileName.size() < 4 ? std::string() : fileName.substr(0, fileName.size() - 3) + "rdc";
    return WriteImage(fileName, bitmap, edges, docFile, nullptr);
}

} // namespace ab_RST
