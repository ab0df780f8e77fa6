// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nsIdrisi.h"

#include "base/bbase.h"
#include "formats/TerrainText.h"
#include "formats/niRead.h"
#include "platform/PrivateFiles.h"

#include <algorithm>
#include <bit>
#include <cmath>

using terraintext::Fixed;

namespace {

// Reads and writes IDRISI rasters, whose shape and extents stand in a separate text file beside
// the cells. Open reads that documentation first, then either opens binary cells directly or
// converts a text raster into a temporary grid. Create stages a raster of zero floats, which
// WriteCell fills. ReadCell turns to the temporary grid if there is one, then to the stage, then
// to the opened file. Finish puts the staged raster in place and writes the documentation again,
// now with the height range gathered by the writes.
constexpr double kNull = -999.0;

// Pads the key to 12 characters so that the colons line up: "rows" gets 8 blanks before its ": ".
std::string Line(const std::string& key, const std::string& value) {
    std::string line = key;
    if (line.size() < 12)
        line.resize(12, ' ');
    return line + ": " + value + "\r\n";
}

} // namespace

Trst::~Trst() {
    // The grid is released before its file is removed, as some systems refuse to delete a file
    // that is still open.
    m_ter.reset();
    if (!m_textGrid.empty())
        platform::RemoveFileAsWritten(m_textGrid);
}

std::string Trst::DocumentationName(const std::string& name) {
    // Cuts four characters, a dot and a three-letter extension, without checking them: "dem.rst"
    // gives "dem.rdc". A name shorter than four is kept whole.
    return (name.size() >= 4 ? name.substr(0, name.size() - 4) : name) + ".rdc";
}

// Fills in shape, extents and height range from lines of "key : value", in any order. Without a
// file type or data type line the raster counts as binary with one byte a cell.
bool Trst::ReadDocumentation(const std::string& name, bool& binary, int& cellBytes) {
    const std::string documentation = DocumentationName(name);
    niRead::Tread text;
    if (!text.OpenFile(documentation)) {
        error = documentation + ": the raster's documentation file is missing";
        return false;
    }
    binary = true;
    cellBytes = 1;
    double count[2] = {0, 0};
    std::string line;
    bool more = true;
    while (more) {
        more = text.ReadLine(line);
        // The line is examined even when the read has just reported the end, so text delivered
        // with that last call still counts.
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon);
        std::string valueText = line.substr(colon + 1);
        valueText.erase(0, valueText.find_first_not_of(" \t"));
        valueText.erase(valueText.find_last_not_of(" \t\r") + 1);
        double value = 0;
        const bool number = terraintext::ParseNumber(valueText, value);
        // A word matches anywhere in the key, so the padding before the colon does no harm; case
        // matters, as in "min. X".
        const auto is = [&key](const char* word) { return key.find(word) != std::string::npos; };
        if (is("file type")) {
            binary = valueText.find("binary") != std::string::npos;
        } else if (is("data type")) {
            // The width in bytes decides how ReadCell decodes: 2 for integer, 4 for real, and 1
            // for other types.
            cellBytes = valueText.find("integer") != std::string::npos ? 2
                        : valueText.find("real") != std::string::npos  ? 4
                                                                       : 1;
        } else if (!number) {
            continue;
        } else if (is("columns")) {
            count[0] = value;
        } else if (is("rows")) {
            count[1] = value;
        } else if (is("min. X")) {
            xMin = value;
        } else if (is("min. Y")) {
            yMin = value;
        } else if (is("max. X")) {
            xMax = value;
        } else if (is("max. Y")) {
            yMax = value;
        } else if (is("min. value")) {
            zMin = value;
        } else if (is("max. value")) {
            zMax = value;
        }
    }
    // Negated so that a NaN is refused too; past this test both conversions to int32_t are in
    // range.
    if (!(count[0] >= 1 && count[0] <= INT32_MAX && count[1] >= 1 && count[1] <= INT32_MAX)) {
        error = documentation + ": the raster has no size";
        return false;
    }
    columns = static_cast<int32_t>(count[0]);
    rows = static_cast<int32_t>(count[1]);
    // The extents run from the first lattice point to the last, so 11 columns from 0 to 100 lie 10
    // apart. A single column takes the whole width, which avoids a division by zero.
    cellWidth = columns > 1 ? (xMax - xMin) / (columns - 1) : xMax - xMin;
    cellHeight = rows > 1 ? (yMax - yMin) / (rows - 1) : yMax - yMin;
    return true;
}

bool Trst::Open(const std::string& name) {
    m_name = name;
    nullValue = kNull;
    bool binary = true;
    if (!ReadDocumentation(name, binary, m_cellBytes))
        return false;
    if (!binary)
        return ConvertText(name);
    m_file.Reset(platform::OpenFileHandle(name, platform::OpenMode::Read));
    if (!m_file) {
        error = name + ": the raster cannot be opened";
        return false;
    }
    const int64_t length = platform::HandleLength(m_file.Get());
    const int64_t cells = static_cast<int64_t>(columns) * rows;
    // Dividing the length avoids an overflow: the largest cell count times 4 would not fit in 64
    // bits.
    if (length / m_cellBytes < cells) {
        error = name + ": " + std::to_string(length) + " bytes cannot hold " + std::to_string(columns) +
                " x " + std::to_string(rows) + " cells";
        return false;
    }
    // The layout is measured from the file. For 3 rows of 4 two-byte cells, 24 bytes give rows of
    // 8 and cells of 2; one extra byte at the end is rounded away.
    m_rowLength = std::llround(static_cast<double>(length) / rows);
    m_cellLength = m_rowLength / columns;
    return true;
}

bool Trst::ConvertText(const std::string& name) {
    niRead::Tread text;
    if (!text.OpenFile(name)) {
        error = name + ": the raster cannot be opened";
        return false;
    }
    const int64_t cells = static_cast<int64_t>(columns) * rows;
    // A value takes a line of at least one character and its line end.
    if (cells > text.FileSize() / 2 + 1) {
        error = name + ": " + std::to_string(text.FileSize()) + " bytes cannot hold " +
                std::to_string(columns) + " x " + std::to_string(rows) + " values";
        return false;
    }
    // The name is kept in the member at once, so that the destructor removes the file even if a
    // later step fails.
    m_textGrid = platform::CreateUniqueFile(TempFolder(), "temp", ".ter", "");
    auto grid = std::make_unique<nsTer::Tter>();
    if (m_textGrid.empty() || !grid->Create(m_textGrid, xMin, yMin, cellWidth, columns, rows, kNull)) {
        error = name + ": no work grid can be made for the raster";
        return false;
    }
    std::string token;
    for (int64_t i = 0; i < cells; ++i) {
        double value = kNull;
        if (!terraintext::NextToken(text, token) || !terraintext::ParseNumber(token, value))
            value = kNull;
        // The text begins with the northern row, while row 0 is the southern one. With 4 columns
        // and 3 rows, value 6 goes to column 2, row 3 - 1 - 1 = 1.
        grid->WriteCell(static_cast<int32_t>(i % columns), rows - 1 - static_cast<int32_t>(i / columns),
                        value);
    }
    // The grid is closed after writing and opened again for reading. It becomes m_ter after both
    // succeed, so ReadCell does not see a half-made one.
    if (!grid->Close() || !grid->Open(m_textGrid)) {
        error = name + ": the work grid of the raster cannot be written";
        return false;
    }
    m_ter = std::move(grid);
    return true;
}

bool Trst::Create(const TsurfaceGridSpec& spec) {
    m_name = spec.name;
    if (!TakeGridShape(*this, spec, "raster"))
        return false;
    m_cellBytes = 4;
    m_cellLength = 4;
    m_rowLength = 4 * static_cast<int64_t>(columns);
    if (!m_staged.Open(spec.name)) {
        error = spec.name + ": the raster cannot be made";
        return false;
    }
    // One row of zeros is written for each row, giving the file its full size; a cell not written
    // later reads as 0.
    const std::vector<uint8_t> zeros(static_cast<size_t>(m_rowLength), 0);
    for (int32_t r = 0; r < rows; ++r) {
        if (!platform::WriteHandle(m_staged.Handle(), zeros.data(), m_rowLength)) {
            error = spec.name + ": the raster cannot be written";
            m_staged.Abandon();
            return false;
        }
    }
    // The height range is not gathered yet at this point, so Finish writes this text a second
    // time.
    if (!platform::ReplaceFileContent(DocumentationName(spec.name), DocumentationText())) {
        error = DocumentationName(spec.name) + ": the documentation file cannot be written";
        m_staged.Abandon();
        return false;
    }
    return true;
}

bool Trst::ReadCell(double& value, int32_t column, int32_t row) {
    value = 0;
    if (!Inside(column, row))
        return false;
    if (m_ter)
        return m_ter->ReadCell(value, column, row);
    // Until Finish, a created raster exists just in its stage, so cells are read back from there.
    const int handle = m_staged.IsOpen() ? m_staged.Handle() : m_file.Get();
    uint8_t bytes[4] = {0, 0, 0, 0};
    const int64_t at = static_cast<int64_t>(rows - 1 - row) * m_rowLength + column * m_cellLength;
    if (handle < 0 || platform::ReadHandleAt(handle, bytes, m_cellBytes, at) != m_cellBytes)
        return false;
    if (m_cellBytes == 1) {
        value = bytes[0];
    } else if (m_cellBytes == 2) {
        // The low byte comes first, whatever the machine's own order. Passing through int16_t
        // restores the sign: bytes FF FF make 65535, then -1.
        value = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
    } else {
        // The top byte is widened to unsigned before its shift, since 128 or more shifted by 24
        // does not fit in an int.
        value = std::bit_cast<float>(static_cast<uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                                           static_cast<uint32_t>(bytes[3]) << 24));
    }
    return true;
}

bool Trst::WriteCell(int32_t column, int32_t row, double value) {
    // Writing needs an open stage, so a raster opened from disk is read-only here.
    if (!m_staged.IsOpen() || !Inside(column, row) || !std::isfinite(value))
        return false;
    const auto bits = std::bit_cast<uint32_t>(static_cast<float>(value));
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    const int64_t at = static_cast<int64_t>(rows - 1 - row) * m_rowLength + column * m_cellLength;
    if (!platform::WriteHandleAt(m_staged.Handle(), bytes, 4, at))
        return false;
    // The range widens with the value as given, before its rounding to float, and does not shrink
    // when a cell is overwritten.
    zMin = std::min(zMin, value);
    zMax = std::max(zMax, value);
    return true;
}

bool Trst::Finish() {
    if (!m_staged.IsOpen())
        return true;
    // The cells take their name first. If the documentation then fails, the result is false
    // although the raster is already in place.
    if (!m_staged.Commit()) {
        error = m_name + ": the raster cannot be put in place";
        return false;
    }
    if (!platform::ReplaceFileContent(DocumentationName(m_name), DocumentationText())) {
        error = DocumentationName(m_name) + ": the documentation file cannot be written";
        return false;
    }
    return true;
}

// The keys and the words "real" and "binary" must stay as ReadDocumentation looks for them, or a
// created raster could not be opened again with its four-byte cells.
std::string Trst::DocumentationText() const {
    const auto real = [](double value) { return Fixed(value, 7); };
    return Line("file format", "IDRISI Raster A.1") + Line("file title", "Kartolo image") +
           Line("data type", "real") + Line("file type", "binary") +
           Line("columns", std::to_string(columns)) + Line("rows", std::to_string(rows)) +
           Line("ref. system", "plane") + Line("ref. units", "m") + Line("unit dist", real(1)) +
           Line("min. X", real(xMin)) + Line("max. X", real(xMax)) + Line("min. Y", real(yMin)) +
           Line("max. Y", real(yMax)) + Line("pos'n error", "unknown") + Line("resolution", "unknown") +
           Line("min. value", real(zMin)) + Line("max. value", real(zMax)) + Line("display min", real(zMin)) +
           Line("display max", real(zMax)) + Line("value units", "unspecified") +
           Line("value error", "unknown") + Line("flag value", real(0)) + Line("flag def'n", "none") +
           Line("legend cats", "0") + Line("lineage", "file created by Kartolo from:") +
           Line("lineage", FileNameOf(m_name));
}
