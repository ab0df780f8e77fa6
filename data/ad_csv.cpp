// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ad_csv.h"

#include "platform/TextCodec.h"
#include "vector/DelimitedText.h"
#include "vector/af_Read.h"

#include <algorithm>

namespace ad_csv {

namespace {

// Loads a comma-separated file whole and answers from memory for its cells, names and points.
// LoadFile fills m_rows, FindColumns then picks the x, y and caption columns by name, and
// FindExtent runs over Point for the bounds. The accessors shift a data row by one when headerRow
// is set, so headerRow has to be chosen before LoadFile and kept until the next load.
bool IsAnyOf(const std::string& name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

} // namespace

// headerRow stays as it is: no method here writes it, so the caller's choice outlives the clear at
// the start of LoadFile.
void Tcsv::Clear() {
    m_rows.clear();
    m_columns.Clear();
    columnCount = lineCount = 0;
    xColumn = yColumn = captionColumn = -1;
    minX = minY = maxX = maxY = 0;
}

bool Tcsv::LoadFile(const std::string& fileName) {
    Clear();
    path = fileName;
    af_Read::Tread reader;
    if (!reader.Open(fileName))
        return false;
    std::string line;
    while (reader.ReadLine(line)) {
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        m_rows.push_back(delimited::SplitRow(platform::DecodeTextBytes(line), ','));
    }
    if (m_rows.empty())
        return true;
    // Set before FindColumns, which loops up to columnCount. The first row alone decides it; extra
    // cells of longer rows are still reached through Cell.
    columnCount = static_cast<int32_t>(m_rows.front().size());
    lineCount = static_cast<int32_t>(m_rows.size());
    FindColumns();
    if (xColumn >= 0 && yColumn >= 0)
        FindExtent();
    return true;
}

void Tcsv::FindColumns() {
    bool captionNamed = false;
    for (int32_t j = 0; j < columnCount; ++j) {
        const std::string name = ColumnName(j);
        m_columns.AddNamedColumn(name);
        const std::string lower = platform::LowerAscii(name);
        if (xColumn < 0 && IsAnyOf(lower, {"x", "long", "longitude", "easting"}))
            xColumn = j;
        if (yColumn < 0 && IsAnyOf(lower, {"y", "lat", "latitude", "northing"}))
            yColumn = j;
        // A column called caption wins even over an earlier name or description: for the header
        // name,caption the index is first 0, then 1.
        if (lower == "caption") {
            captionColumn = j;
            captionNamed = true;
        } else if (!captionNamed && captionColumn < 0 && IsAnyOf(lower, {"name", "description"})) {
            captionColumn = j;
        }
    }
}

void Tcsv::FindExtent() {
    bool first = true;
    for (int32_t row = 0; row < RowCount(); ++row) {
        double x = 0, y = 0;
        if (!Point(row, x, y))
            continue;
        // The first point seeds all four bounds; starting from the zeros of Clear would pull 0
        // into an extent of 500 to 600.
        if (first) {
            minX = maxX = x;
            minY = maxY = y;
            first = false;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
}

int32_t Tcsv::RowCount() const {
    return headerRow ? std::max(lineCount - 1, 0) : lineCount;
}

std::string Tcsv::Cell(int32_t column, int32_t dataRow) const {
    // Widened to 64 bits so that adding the header row cannot overflow at the largest dataRow.
    const int64_t row = static_cast<int64_t>(dataRow) + (headerRow ? 1 : 0);
    if (column < 0 || dataRow < 0 || row >= static_cast<int64_t>(m_rows.size()))
        return {};
    const std::vector<std::string>& cells = m_rows[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : std::string();
}

std::string Tcsv::RowText(int32_t dataRow) const {
    const int64_t row = static_cast<int64_t>(dataRow) + (headerRow ? 1 : 0);
    if (dataRow < 0 || row >= static_cast<int64_t>(m_rows.size()))
        return {};
    std::string text;
    for (const std::string& cell : m_rows[static_cast<size_t>(row)]) {
        if (&cell != &m_rows[static_cast<size_t>(row)].front())
            text += ',';
        text += cell;
    }
    return text;
}

std::string Tcsv::ColumnName(int32_t column) const {
    if (headerRow) {
        if (m_rows.empty() || column < 0 || static_cast<size_t>(column) >= m_rows.front().size())
            return {};
        return m_rows.front()[static_cast<size_t>(column)];
    }
    if (column < 0)
        return {};
    std::string name;
    // Letters are found last to first, with n counted from 1: column 27 starts with n = 28, 27 %
    // 26 = 1 gives B, then n = 1 gives A, so AB.
    for (int32_t n = column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

bool Tcsv::Point(int32_t dataRow, double& x, double& y) const {
    if (xColumn < 0 || yColumn < 0)
        return false;
    return delimited::FieldNumber(Cell(xColumn, dataRow), x) &&
           delimited::FieldNumber(Cell(yColumn, dataRow), y);
}

} // namespace ad_csv
