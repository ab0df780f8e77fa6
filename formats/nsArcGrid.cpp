// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nsArcGrid.h"

#include "base/bbase.h"
#include "formats/TerrainText.h"
#include "formats/niRead.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using terraintext::Fixed;
using terraintext::ParseNumber;

namespace {

// Keeps an ESRI ASCII grid in two forms, its text and a work file of values, so that a cell is
// read without searching the text. Open parses an existing text into the work file, while Create
// writes a text of zeros to a staged file. Both leave the data start, row length and cell length
// from which WriteCell works out where a cell's text lies. WriteCell changes the text first and
// the work file second, and Finish closes the text or puts the staged one in place.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

TarcGrid::~TarcGrid() {
    // While the stage is open this handle is borrowed from it, so just a handle that WriteCell
    // opened itself is closed here.
    if (m_textHandle >= 0 && !m_staged.IsOpen())
        platform::CloseHandle(m_textHandle);
}

bool TarcGrid::Open(const std::string& name) {
    m_name = name;
    niRead::Tread text;
    if (!text.OpenFile(name)) {
        error = name + ": the grid cannot be opened";
        return false;
    }
    double cellSize = 0;
    bool haveColumns = false, haveRows = false;
    std::string line;
    for (int i = 0; i < 6 && !text.AtEnd(); ++i) {
        const int64_t start = text.Position();
        text.ReadLine(line);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || !std::isalpha(static_cast<unsigned char>(line[first]))) {
            // A line that does not begin with a letter is already the first row of values; going
            // back to its start keeps those values for the cell loop.
            text.Seek(start);
            break;
        }
        const size_t blank = line.find_first_of(" \t", first);
        const std::string key =
            Lower(line.substr(first, blank == std::string::npos ? std::string::npos : blank - first));
        std::string valueText = blank == std::string::npos ? "" : line.substr(blank);
        // A text of blanks alone ends up empty: the search gives npos, which erases everything
        // here, and npos + 1 wraps to 0 in the next line.
        valueText.erase(0, valueText.find_first_not_of(" \t"));
        valueText.erase(valueText.find_last_not_of(" \t\r") + 1);
        double value = 0;
        if (!ParseNumber(valueText, value)) {
            error = name + ": header line \"" + line + "\" holds no number";
            return false;
        }
        if (key == "ncols") {
            // The range is tested on the double, since converting one outside int32_t is
            // undefined; a NaN fails both comparisons and counts as missing.
            haveColumns = value >= 1 && value <= INT32_MAX;
            columns = haveColumns ? static_cast<int32_t>(value) : 0;
        } else if (key == "nrows") {
            haveRows = value >= 1 && value <= INT32_MAX;
            rows = haveRows ? static_cast<int32_t>(value) : 0;
        } else if (key == "cellsize") {
            cellSize = value;
        } else if (key == "xllcorner") {
            xMin = value;
        } else if (key == "yllcorner") {
            yMin = value;
        } else if (key == "nodata_value") {
            nullValue = value;
        }
    }
    // Written as a negated comparison so that a NaN cell size is refused along with 0 and negative
    // ones.
    if (!haveColumns || !haveRows || !(cellSize > 0)) {
        error = name + ": not an ESRI ASCII grid (ncols, nrows and cellsize above 0 are needed)";
        return false;
    }
    m_dataStart = text.Position();
    {
        std::string firstRow;
        text.ReadLine(firstRow);
        // The bytes the read passed over beyond the characters it returned are taken as the line
        // end. The reader then goes back, as this row still has to be parsed.
        m_lineEndLength =
            std::max<int64_t>(0, text.Position() - m_dataStart - static_cast<int64_t>(firstRow.size()));
        text.Seek(m_dataStart);
    }
    const int64_t dataBytes = text.FileSize() - m_dataStart;
    // Widened before multiplying: 50000 x 50000 cells already exceed 32 bits.
    const int64_t cellCount = static_cast<int64_t>(columns) * rows;
    // Every value takes at least one byte; a grid that keeps half its text still opens, its lost
    // values as nulls, but a count the file cannot come near is refused before any work.
    if (cellCount > dataBytes + 1) {
        error = name + ": " + std::to_string(columns) + " x " + std::to_string(rows) +
                " cells cannot be held by the " + std::to_string(dataBytes) + " bytes of values";
        return false;
    }
    cellWidth = cellHeight = cellSize;
    xMax = xMin + columns * cellSize;
    yMax = yMin + rows * cellSize;
    if (!m_cells.Make("tempgrd", error))
        return false;
    std::string token;
    int64_t read = 0;
    while (read < cellCount && terraintext::NextToken(text, token)) {
        double value = nullValue;
        // A token that is no number still fills its cell, as a null, so that the values after it
        // keep their places.
        if (!ParseNumber(token, value))
            value = nullValue;
        m_cells.Append(value);
        ++read;
        if (value != nullValue) {
            zMin = std::min(zMin, value);
            zMax = std::max(zMax, value);
        }
    }
    m_cells.AppendRepeated(nullValue, cellCount - read);
    if (!m_cells.Flush()) {
        error = m_cells.Path() + ": the cells cannot be written";
        return false;
    }
    // A row's length in the text: a row holds its line end, the last row perhaps none. Measured
    // on the text without the final line end, so that a file of one or two rows with one is not
    // written beside its cells.
    int64_t textEnd = text.FileSize();
    for (int i = 0; i < 2 && textEnd > m_dataStart; ++i) {
        text.Seek(textEnd - 1);
        const uint8_t c = text.ReadChar();
        if (c != '\r' && c != '\n')
            break;
        --textEnd;
    }
    // The missing last line end is added back before dividing. Two rows "1 2" with CR LF take 10
    // bytes; trimmed to 8, plus 2, over 2 rows gives 5 bytes a row.
    m_rowLength = (textEnd - m_dataStart + m_lineEndLength) / rows;
    m_cellLength = m_rowLength / columns;
    return true;
}

// Writes the complete text at a fixed cell width before any value is known, so that each later
// write replaces bytes without moving others. The layout fields are set from the strings written,
// not measured.
bool TarcGrid::Create(const TsurfaceGridSpec& spec) {
    m_name = spec.name;
    if (!TakeGridShape(*this, spec, "grid"))
        return false;
    decimals = std::clamp(spec.decimals, 0, 15);
    // With 0 as the null value, the zeros that fill a new grid would count as nulls.
    nullValue = spec.nullValue == 0 ? -32766 : spec.nullValue;
    if (!m_staged.Open(spec.name)) {
        error = spec.name + ": the grid cannot be made";
        return false;
    }
    // The cell size keeps every decimal it has: cut to the cell decimals, the lattice read back
    // would no longer be the one made.
    std::string cellSizeText = Fixed(spec.cellSize, decimals);
    double back = 0;
    // With 2 decimals a cell size of 0.125 does not read back as 0.125, so its shortest exact text
    // is used; 12.5 stays "12.50".
    if (!ParseNumber(cellSizeText, back) || back != spec.cellSize)
        cellSizeText = terraintext::Shortest(spec.cellSize);
    const std::string header = "ncols " + std::to_string(columns) + "\r\n" + "nrows " + std::to_string(rows) +
                               "\r\n" + "xllcorner " + Fixed(xMin, 6) + "\r\n" + "yllcorner " +
                               Fixed(yMin, 6) + "\r\n" + "cellsize " + cellSizeText + "\r\n" +
                               "nodata_value " + Fixed(nullValue, decimals) + "\r\n";
    // Six blanks and a zero set the width: 7 characters without decimals, 10 with two. At two
    // decimals "-32766.00" has 9 characters and fits, "1234567.89" has 10 and is refused by
    // WriteCell.
    const std::string cell = decimals == 0 ? std::string("      0") : "      0." + std::string(decimals, '0');
    std::string line;
    line.reserve(cell.size() * columns + 2);
    for (int32_t c = 0; c < columns; ++c)
        line += cell;
    line += "\r\n";
    bool written =
        platform::WriteHandle(m_staged.Handle(), header.data(), static_cast<int64_t>(header.size()));
    for (int32_t r = 0; r < rows && written; ++r)
        written = platform::WriteHandle(m_staged.Handle(), line.data(), static_cast<int64_t>(line.size()));
    if (!written || !m_cells.Make("tempgrd", error)) {
        if (!written)
            error = spec.name + ": the grid cannot be written";
        m_staged.Abandon();
        return false;
    }
    m_cells.AppendRepeated(0, static_cast<int64_t>(columns) * rows);
    m_cells.Flush();
    // Borrowed from the stage, which keeps ownership; WriteCell then finds a handle and does not
    // open the file by name.
    m_textHandle = m_staged.Handle();
    m_dataStart = static_cast<int64_t>(header.size());
    m_rowLength = static_cast<int64_t>(line.size());
    m_cellLength = static_cast<int64_t>(cell.size());
    return true;
}

bool TarcGrid::ReadCell(double& value, int32_t column, int32_t row) {
    value = 0;
    return Inside(column, row) && m_cells.Read(CellIndex(column, row), value);
}

bool TarcGrid::WriteCell(int32_t column, int32_t row, double value) {
    if (!Inside(column, row) || !std::isfinite(value))
        return false;
    const std::string text = Fixed(value, decimals);
    // Equality is refused too, because a text as wide as the cell would touch the value to its
    // left.
    if (static_cast<int64_t>(text.size()) >= m_cellLength)
        return false;
    if (m_textHandle < 0) {
        m_textHandle = platform::OpenFileHandle(m_name, platform::OpenMode::ReadWrite);
        if (m_textHandle < 0) {
            error = m_name + ": the grid cannot be opened for writing";
            return false;
        }
    }
    const std::string field = terraintext::RightAligned(text, static_cast<size_t>(m_cellLength));
    // Row 0 is the southern row and so the last line of the text. With 3 rows of 22 bytes and
    // cells of 10, column 1 of row 0 lies 2 x 22 + 10 = 54 bytes after the data start.
    const int64_t at =
        m_dataStart + static_cast<int64_t>(rows - 1 - row) * m_rowLength + column * m_cellLength;
    // The cell holds what its text reads as.
    ParseNumber(text, value);
    // The text goes first: if that write fails, the work file keeps its former value.
    if (!platform::WriteHandleAt(m_textHandle, field.data(), static_cast<int64_t>(field.size()), at) ||
        !m_cells.Write(CellIndex(column, row), value)) {
        error = m_name + ": a cell cannot be written";
        return false;
    }
    // The range just widens; overwriting the highest cell with a lower value leaves zMax as it
    // was.
    if (value != nullValue) {
        zMin = std::min(zMin, value);
        zMax = std::max(zMax, value);
    }
    return true;
}

bool TarcGrid::Finish() {
    if (m_staged.IsOpen()) {
        // Forgotten before the commit, since once the stage is no longer open the destructor would
        // take the handle for its own and close it.
        m_textHandle = -1;
        if (!m_staged.Commit()) {
            error = m_name + ": the grid cannot be put in place";
            return false;
        }
        return true;
    }
    if (m_textHandle >= 0) {
        platform::CloseHandle(m_textHandle);
        m_textHandle = -1;
    }
    return true;
}
