// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadSRTM.h"

#include "base/bbase.h"

#include <cctype>
#include <cmath>

namespace {

// The number of the digits at [first, first + count) of the name; false when one is no digit.
bool Digits(const std::string& name, size_t first, size_t count, int& value) {
    if (name.size() < first + count)
        return false;
    value = 0;
    for (size_t i = first; i < first + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
        value = value * 10 + (name[i] - '0');
    }
    return true;
}

} // namespace

// Takes the tile's place from the name first and its size from the file afterwards; each refusal
// puts its reason in `error`.
bool Tsrtm::Open(const std::string& name) {
    const std::string file = FileNameOf(name);
    int latitude = 0, longitude = 0;
    if (!Digits(file, 1, 2, latitude) || !Digits(file, 4, 3, longitude)) {
        error = name + ": the name gives no tile position (as in \"S34W071.hgt\")";
        return false;
    }
    // The second Digits call needed seven characters, so file[0] and file[3] exist here.
    // "S34W071.hgt" gives yMin -34 and xMin -71.
    yMin = std::toupper(static_cast<unsigned char>(file[0])) == 'N' ? latitude : -latitude;
    xMin = std::toupper(static_cast<unsigned char>(file[3])) == 'E' ? longitude : -longitude;
    xMax = xMin + 1;
    yMax = yMin + 1;
    nullValue = -32768.0;
    if (!OpenFile(name)) {
        error = name + ": the tile cannot be opened";
        return false;
    }
    // ReadHeader leaves columns at 0 for a length it refuses, which this test turns into a failed
    // open.
    if (columns < 2) {
        error = name + ": " + std::to_string(FileSize()) + " bytes hold no tile of 2 x 2 cells or more";
        return false;
    }
    return true;
}

void Tsrtm::ReadHeader() {
    // A file of 2884802 bytes holds 1442401 heights, so n is 1201.
    const auto n = static_cast<int64_t>(std::llround(std::sqrt(static_cast<double>(FileSize() / 2))));
    // The rounded n may ask for more cells than a cut-off file holds.
    if (n < 2 || n > INT32_MAX || 2 * n * n > FileSize()) {
        columns = rows = 0;
        return;
    }
    columns = rows = static_cast<int32_t>(n);
    // n samples span n - 1 intervals: 1201 samples lie 1/1200 degree apart. The test above keeps n
    // - 1 from being 0.
    cellWidth = cellHeight = 1.0 / static_cast<double>(n - 1);
    m_rowBytes = 2 * n;
}

bool Tsrtm::ReadCell(double& value, int32_t column, int32_t row) {
    value = 0;
    if (!Inside(column, row))
        return false;
    // Row 0 is the southern one but the file starts in the north: in a 3 x 3 tile row 0 starts at
    // byte 12.
    Seek(static_cast<int64_t>(rows - 1 - row) * m_rowBytes + 2 * static_cast<int64_t>(column));
    uint8_t bytes[2];
    if (!ReadBytes(bytes, 2))
        return false;
    // The bytes are joined unsigned and then read as signed: FF FF is -1, and 80 00 is -32768, the
    // null value.
    value = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] << 8 | bytes[1]));
    return true;
}
