// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nsEDX.h"

#include "formats/TerrainText.h"
#include "formats/niRead.h"

using terraintext::NextToken;
using terraintext::ParseNumber;

namespace {

// A height token: a leading "." gets a "0" in front.
bool ParseHeight(std::string token, double& value) {
    // ".5" becomes "0.5", while "-.5" goes to the number parser unchanged.
    if (!token.empty() && token.front() == '.')
        token.insert(token.begin(), '0');
    return ParseNumber(token, value);
}

} // namespace

// Reads the file in one forward pass of tokens, so each block must be consumed in file order, even
// where its content is not used. The shape is fixed by the constants, not read.
bool Tedx::Open(const std::string& name) {
    niRead::Tread text;
    if (!text.OpenFile(name)) {
        error = name + ": the DEM cannot be opened";
        return false;
    }
    const std::string cutShort = name + ": the file ends before its heights";
    std::string token;
    double value = 0;
    for (;;) {
        if (!NextToken(text, token)) {
            error = name + ": no EDX DEM header";
            return false;
        }
        // A word or "12." is passed over, while "12" ends the search and is itself dropped.
        if (token.back() != '.' && ParseNumber(token, value))
            break;
    }
    std::string xText, yText;
    if (!NextToken(text, xText) || !NextToken(text, yText) || !ParseNumber(xText, xMin) ||
        !ParseNumber(yText, yMin)) {
        error = name + ": the DEM's origin is no number";
        return false;
    }
    for (int i = 0; i < 18; ++i) {
        if (!NextToken(text, token)) {
            error = cutShort;
            return false;
        }
    }
    std::string lowText, highText;
    if (!NextToken(text, lowText) || !NextToken(text, highText)) {
        error = cutShort;
        return false;
    }
    double low = 0, high = 0;
    // The range is taken as a pair: if either bound is no number, both zMin and zMax stay as they
    // were.
    if (ParseHeight(lowText, low) && ParseHeight(highText, high)) {
        zMin = low;
        zMax = high;
    }
    columns = rows = kSize;
    cellWidth = cellHeight = kCell;
    xMax = xMin + kSize * kCell;
    yMax = yMin + kSize * kCell;
    nullValue = -999.0;
    if (!m_cells.Make("tempedx", error))
        return false;
    const int64_t count = static_cast<int64_t>(kSize) * kSize;
    int64_t read = 0;
    while (read < count && NextToken(text, token)) {
        // An unreadable height becomes a null but still takes its place, or the rest of its column
        // would shift.
        if (!ParseHeight(token, value))
            value = nullValue;
        m_cells.Append(value);
        ++read;
    }
    m_cells.AppendRepeated(nullValue, count - read);
    if (!m_cells.Flush()) {
        error = m_cells.Path() + ": the cells cannot be written";
        return false;
    }
    return true;
}

bool Tedx::ReadCell(double& value, int32_t column, int32_t row) {
    value = 0;
    // The index follows the file's column order: column 2, row 3 is value 3 + 2 x 401 = 805.
    return Inside(column, row) && m_cells.Read(row + static_cast<int64_t>(column) * kSize, value);
}
