// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_DOQ.h"

#include "base/NumberFormat.h"
#include "platform/PlainText.h"

#include <cmath>

namespace ab_DOQ {

namespace {

// Reads a keyword text header line by line and derives the image's size, depth and extent from it.
// Tdoq supplies the lines from its reader, ReadHeaderLines passes them on until the end keyword or
// the end of the input, and ReadHeaderLine stores each known value in the shared TdoqHeader. Once
// the lines are done, the row buffer is described from that header. The extent is computed when
// the origin line arrives, so the order of the lines matters.
constexpr int32_t kPixelsPerMetre = 10000;

// Consumes the word: the argument is shortened, so successive calls return successive values, and
// an empty string once none are left.
std::string NextWord(std::string& values) {
    std::string word;
    SplitFirstWord(values, word);
    return word;
}

double RealOf(const std::string& word) {
    double value = 0;
    // The finite check keeps infinities and NaN out of the extent arithmetic.
    if (!ParseReal(word, value) || !std::isfinite(value))
        return 0;
    return value;
}

int32_t IntegerOf(const std::string& word) {
    int32_t value = 0;
    return ParseInteger(word, value) ? value : 0;
}

} // namespace

void SplitFirstWord(std::string& text, std::string& word) {
    // Only the space character separates words; a tab stays inside the word. Runs of spaces are
    // absorbed by trimming the rest.
    const size_t blank = text.find(' ');
    if (blank == std::string::npos) {
        word = text;
        text.clear();
        return;
    }
    word = text.substr(0, blank);
    text = platform::Trim(std::string_view(text).substr(blank + 1), platform::kWhiteSpace);
}

// Widened before multiplying, so large widths do not overflow 32 bits.
int64_t TdoqHeader::RowBytes() const {
    return width > 0 ? int64_t{width} * (bitCount / 8) : 0;
}

// Lines with an unknown keyword change nothing and return true, so reading goes on.
bool ReadHeaderLine(const std::string& line, TdoqHeader& header) {
    std::string values = platform::Trim(line, platform::kWhiteSpace);
    const std::string keyword = NextWord(values);
    if (keyword == "END_USGS_HEADER")
        return false;
    if (keyword == "BYTE_COUNT") {
        header.headerLength = IntegerOf(NextWord(values));
    } else if (keyword == "BAND_CONTENT") {
        header.bitCount = values.find("BLACK&WHITE") != std::string::npos ? 8 : 24;
    } else if (keyword == "SAMPLES_AND_LINES") {
        header.width = IntegerOf(NextWord(values));
        header.height = IntegerOf(NextWord(values));
    } else if (keyword == "COORDINATE_ZONE") {
        NextWord(values);
    } else if (keyword == "HORIZONTAL_RESOLUTION") {
        header.pixelSize = RealOf(NextWord(values));
    } else if (keyword == "XY_ORIGIN") {
        const double x = RealOf(NextWord(values));
        const double y = RealOf(NextWord(values));
        header.xmin = x;
        header.ymax = y;
        // With width 6000, 1 metre pixels and x 500000, the right edge is 506000. Y grows upwards,
        // so the bottom edge is subtracted from the top.
        header.xmax = header.width * header.pixelSize + x;
        header.ymin = y - header.pixelSize * header.height;
    }
    return true;
}

void ReadHeaderLines(const std::function<bool(std::string& line)>& nextLine, TdoqHeader& header) {
    std::string line;
    while (nextLine(line)) {
        if (!ReadHeaderLine(line, header))
            return;
    }
}

void Tdoq::Open(const std::string& fileName) {
    Reader.Close();
    FileName = fileName;
    // Cleared before the open is tried, so a failed open leaves no values from the previous file.
    Header = TdoqHeader{};
    RowBuffer = TbDraw{};
    if (!Reader.Open(fileName) || fileName.empty())
        return;
    ReadHeader();
}

bool Tdoq::ReadHeader() {
    Reader.Rewind();
    ReadHeaderLines(
        [this](std::string& line) {
            if (Reader.AtEnd())
                return false;
            Reader.ReadLine(line);
            return true;
        },
        Header);
    // Must follow the header lines, since SetRowHeader takes the bit count from Header.
    SetRowHeader(Header.width, Header.height);
    return true;
}

void Tdoq::SetRowHeader(int32_t width, int32_t height) {
    RowBuffer.SetRowHeader(width, height, Header.bitCount, kPixelsPerMetre);
}

} // namespace ab_DOQ
