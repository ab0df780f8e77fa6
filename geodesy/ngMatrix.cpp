// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngMatrix.h"

#include "base/LogBook.h"
#include "base/bbase.h"
#include "geodesy/ngProjection.h"
#include "gps/nGPS.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <cmath>

namespace {

// Reads a correction matrix file and uses it to refine a transverse Mercator conversion in both
// directions. Load checks the header and cell records and keeps the file open. Forward and Inverse
// then find the cell round a point with FindCell, and Interpolate fetches its four corner nodes
// from the file through ReadNode at each call. Where no correction can be had, both fall back to
// the plain projection with the header's false origin. Load has to succeed first, since they all
// work from the header values and cells it stores.
constexpr size_t kHeaderBytes = 213;
constexpr size_t kCellBytes = 50;
constexpr size_t kCellCountAt = 4;
constexpr size_t kUnitCodeAt = 8;
constexpr size_t kOriginLatitudeAt = 16;
constexpr size_t kEllipsoidAt = 40;
constexpr size_t kFalseEastingAt = 163;
constexpr size_t kCellWestAt = 4;
constexpr size_t kCellOffsetAt = 36;

constexpr int kNodesPerRow = 41;
// 41 nodes bound 40 spacings; a wider cell would take its last nodes from the next row.
constexpr int kMostColumns = kNodesPerRow - 1;
constexpr int64_t kNodeBytes = 12;
constexpr int32_t kNoData = -999999;
constexpr double kUnitDivisors[] = {1, 10, 100, 1000};

// Node values hold the false origin plus the correction; values that cannot be that stand for
// the National Grid's false origin.
constexpr long double kSmallestEasting = 1000;
constexpr long double kStandInEasting = 400000;
constexpr long double kLargestNorthing = -1000;
constexpr long double kStandInNorthing = -100000;

TlogBook& Log() {
    static TlogBook book;
    return book;
}

bool Finite(double value) {
    return std::isfinite(value);
}

// Bilinear interpolation with x taken first: v00 at (i, j), v10 at (i + 1, j), v01 at (i, j + 1).
long double AlongXFirst(long double v00, long double v10, long double v01, long double v11, long double fx,
                        long double fy) {
    const long double south = v00 + fx * (v10 - v00);
    const long double north = v01 + fx * (v11 - v01);
    return south + fy * (north - south);
}

// Gives the same value as AlongXFirst but for rounding; Interpolate averages the two for the
// height.
long double AlongYFirst(long double v00, long double v10, long double v01, long double v11, long double fx,
                        long double fy) {
    const long double west = v00 + fy * (v01 - v00);
    const long double east = v10 + fy * (v11 - v10);
    return west + fx * (east - west);
}

} // namespace

bool tMatrix::Load(const std::string& fileName) {
    Close();
    m_error.clear();
    if (!FileIsThere(fileName))
        return false;
    const std::string name = FileNameOf(fileName);
    // Each fault found below ends here. The new handle and cells are still locals then, so m_file
    // stays closed and IsLoaded gives false, though header members may already hold the rejected
    // file's values.
    auto fail = [&](const std::string& fault) {
        m_error = name + ": " + fault + "; the matrix is not used";
        Log().Add(m_error);
        m_cells.clear();
        m_file.Reset();
        return false;
    };

    platform::FileHandle file(fileName, platform::OpenMode::Read);
    if (!file)
        return fail("the file cannot be opened");
    const int64_t fileSize = platform::HandleLength(file.Get());
    std::vector<uint8_t> header(kHeaderBytes);
    if (fileSize < static_cast<int64_t>(kHeaderBytes) ||
        platform::ReadHandleAt(file.Get(), header.data(), kHeaderBytes, 0) !=
            static_cast<int64_t>(kHeaderBytes))
        return fail("the header is cut short");

    platform::ByteReader reader(header);
    reader.SeekTo(kCellCountAt);
    const int32_t cellCount = reader.I32();
    reader.SeekTo(kUnitCodeAt);
    const int32_t unitCode = reader.I32();
    reader.SeekTo(kOriginLatitudeAt);
    m_originLatitude = reader.F64();
    m_originLongitude = reader.F64();
    m_scaleFactor = reader.F64();
    reader.SeekTo(kEllipsoidAt);
    m_ellipsoid = DecodeDatumRec(reader);
    reader.SeekTo(kFalseEastingAt);
    m_falseEasting = reader.I32();
    m_falseNorthing = reader.I32();

    if (unitCode < 0 || unitCode > 3)
        return fail("unit code " + std::to_string(unitCode) + " is none of 0 to 3");
    if (!Finite(m_originLatitude) || !Finite(m_originLongitude) || !Finite(m_scaleFactor) ||
        !(m_scaleFactor > 0))
        return fail("the origin or the scale factor is no usable number");
    if (!Finite(m_ellipsoid.a) || !Finite(m_ellipsoid.b) || !(m_ellipsoid.a > 0) || !(m_ellipsoid.b > 0))
        return fail("the ellipsoid's axes are no usable numbers");
    // Worked out in 64 bits, where 50 times the largest int32 still fits, and ahead of the
    // allocation, so that a senseless count never sets its size.
    if (cellCount < 0 ||
        static_cast<int64_t>(kHeaderBytes) + static_cast<int64_t>(kCellBytes) * cellCount > fileSize)
        return fail("the cell count " + std::to_string(cellCount) + " runs past the end of the file");

    std::vector<uint8_t> cellBytes(kCellBytes * static_cast<size_t>(cellCount));
    if (!cellBytes.empty() &&
        platform::ReadHandleAt(file.Get(), cellBytes.data(), static_cast<int64_t>(cellBytes.size()),
                               kHeaderBytes) != static_cast<int64_t>(cellBytes.size()))
        return fail("the cells cannot be read");
    std::vector<Cell> cells;
    cells.reserve(static_cast<size_t>(cellCount));
    platform::ByteReader cellReader(cellBytes);
    for (int32_t index = 0; index < cellCount; ++index) {
        const size_t at = kCellBytes * static_cast<size_t>(index);
        cellReader.SeekTo(at + kCellWestAt);
        Cell cell;
        cell.west = cellReader.F64();
        cell.south = cellReader.F64();
        cell.spacing = cellReader.F64();
        cell.columns = cellReader.I32();
        cell.rows = cellReader.I32();
        cellReader.SeekTo(at + kCellOffsetAt);
        cell.offset = cellReader.I32();
        const std::string which = "cell " + std::to_string(index + 1);
        if (!Finite(cell.west) || !Finite(cell.south) || !Finite(cell.spacing) || !(cell.spacing > 0))
            return fail(which + " has no usable edges or spacing");
        if (cell.columns < 1 || cell.columns > kMostColumns || cell.rows < 1)
            return fail(which + " has " + std::to_string(cell.columns) + " by " + std::to_string(cell.rows) +
                        " spacings (1 to 40 west to east, at least 1 south to north)");
        // End of the cell's north-east node, the furthest one read. With 40 columns and 10 rows
        // that is node 41 × 10 + 40 = 450, so the grid takes 451 × 12 = 5412 bytes from its
        // offset. This check is what lets ReadNode compute positions without testing them.
        const int64_t lastNodeEnd =
            cell.offset + (int64_t{kNodesPerRow} * cell.rows + cell.columns + 1) * kNodeBytes;
        if (cell.offset < 0 || lastNodeEnd > fileSize)
            return fail(which + "'s nodes run past the end of the file");
        cells.push_back(cell);
    }

    // Every check has passed, so cells and handle are taken over only from here on. Scaling the
    // axes puts k0 into the ellipsoid, as the projection functions take no scale factor.
    ScaleEllipsoid(m_ellipsoid, m_scaleFactor);
    m_unitDivisor = kUnitDivisors[unitCode];
    m_cells = std::move(cells);
    m_file = std::move(file);
    m_fileName = fileName;
    return true;
}

// Header values, file name and last error outlast this; IsLoaded tells whether a file is still
// open behind them.
void tMatrix::Close() {
    m_cells.clear();
    m_file.Reset();
}

int tMatrix::FindCell(long double longitude, long double latitude) const {
    for (size_t index = 0; index < m_cells.size(); ++index) {
        const Cell& cell = m_cells[index];
        const long double east = cell.west + static_cast<long double>(cell.spacing) * cell.columns;
        const long double north = cell.south + static_cast<long double>(cell.spacing) * cell.rows;
        // Strict on all four sides, so a point exactly on an edge is not in that cell, and NaN is
        // in none. Where cells overlap, the earlier record wins.
        if (longitude > cell.west && longitude < east && latitude > cell.south && latitude < north)
            return static_cast<int>(index);
    }
    return -1;
}

bool tMatrix::ReadNode(const Cell& cell, int column, int row, int32_t values[3]) const {
    uint8_t bytes[kNodeBytes];
    // Rows are 41 nodes apart even in a narrower cell: column 2 of row 3 is node 125 and starts
    // 1500 bytes after the offset.
    const int64_t at = cell.offset + (int64_t{kNodesPerRow} * row + column) * kNodeBytes;
    if (platform::ReadHandleAt(m_file.Get(), bytes, kNodeBytes, at) != kNodeBytes)
        return false;
    platform::ByteReader reader(bytes, kNodeBytes);
    for (int value = 0; value < 3; ++value)
        values[value] = reader.I32();
    return true;
}

bool tMatrix::Interpolate(int cellIndex, long double longitude, long double latitude, long double& easting,
                          long double& northing, long double& height) const {
    if (cellIndex < 0 || cellIndex >= static_cast<int>(m_cells.size()))
        return false;
    const Cell& cell = m_cells[static_cast<size_t>(cellIndex)];
    const long double u = (longitude - cell.west) / cell.spacing;
    const long double v = (latitude - cell.south) / cell.spacing;
    // Must come before the clamps, which would let NaN through to an undefined int conversion.
    if (!std::isfinite(u) || !std::isfinite(v))
        return false;
    // A point strictly inside has u below the column count; rounding may still bring it there,
    // so the node column and row are held inside the cell.
    const int i = static_cast<int>(std::trunc(std::clamp<long double>(u, 0, cell.columns - 1)));
    const int j = static_cast<int>(std::trunc(std::clamp<long double>(v, 0, cell.rows - 1)));
    // The fractions come from u and v as they were before the clamp: with 40 columns, u = 39.7
    // gives i = 39 and fx = 0.7, and a u rounded up to 40 gives fx = 1, the east node itself.
    const long double fx = u - i, fy = v - j;
    int32_t v00[3], v01[3], v10[3], v11[3];
    if (!ReadNode(cell, i, j, v00) || !ReadNode(cell, i, j + 1, v01) || !ReadNode(cell, i + 1, j, v10) ||
        !ReadNode(cell, i + 1, j + 1, v11))
        return false;
    // Raw node values count the file's unit; with unit code 2 a raw 40009250 becomes 400092.5 m.
    easting = AlongXFirst(v00[0], v10[0], v01[0], v11[0], fx, fy) / m_unitDivisor;
    northing = AlongXFirst(v00[1], v10[1], v01[1], v11[1], fx, fy) / m_unitDivisor;
    height = (AlongXFirst(v00[2], v10[2], v01[2], v11[2], fx, fy) / m_unitDivisor +
              AlongYFirst(v00[2], v10[2], v01[2], v11[2], fx, fy) / m_unitDivisor) /
             2;
    // The mark is compared with the raw heights, before the divisor, and rules on easting and
    // northing as well. The outputs are already written when the answer is false, so callers must
    // go by the result.
    return v00[2] != kNoData && v01[2] != kNoData && v10[2] != kNoData && v11[2] != kNoData;
}

void tMatrix::ProjectForward(long double longitude, long double latitude, long double falseEasting,
                             long double falseNorthing, long double& easting, long double& northing) const {
    TransverseMercatorForward(m_ellipsoid, longitude, latitude, m_originLatitude, m_originLongitude,
                              falseEasting, falseNorthing, easting, northing);
}

void tMatrix::ProjectInverse(long double easting, long double northing, long double& longitude,
                             long double& latitude) const {
    // The inverse takes the false northing before the false easting, the other way round from the
    // forward; both are long double, so a swap would still compile.
    TransverseMercatorInverse(m_ellipsoid, easting, northing, m_originLatitude, m_originLongitude,
                              m_falseNorthing, m_falseEasting, longitude, latitude);
}

void tMatrix::Forward(long double& easting, long double& northing, long double longitude,
                      long double latitude, long double height, long double& heightOut) const {
    long double dE = 0, dN = 0, dH = 0;
    const int cell = FindCell(longitude, latitude);
    if (cell < 0 || !Interpolate(cell, longitude, latitude, dE, dN, dH)) {
        heightOut = height;
        ProjectForward(longitude, latitude, m_falseEasting, m_falseNorthing, easting, northing);
        return;
    }
    // Compared in metres after interpolation: a value such as 0 becomes 400000, while 400092 is
    // kept.
    if (dE < kSmallestEasting)
        dE = kStandInEasting;
    if (dN > kLargestNorthing)
        dN = kStandInNorthing;
    // Projected from 0, 0 since dE and dN already contain the false origin; passing the header's
    // as well would count it twice.
    ProjectForward(longitude, latitude, 0, 0, easting, northing);
    easting += dE;
    northing += dN;
    heightOut = height + dH;
}

void tMatrix::Inverse(long double& longitude, long double& latitude, long double easting,
                      long double northing, long double height, long double& heightOut) const {
    // Stands as the result when no correction is found, and otherwise only as the place to look
    // one up.
    ProjectInverse(easting, northing, longitude, latitude);
    heightOut = height;
    long double dE = 0, dN = 0, dH = 0;
    const int cell = FindCell(longitude, latitude);
    if (cell < 0 || !Interpolate(cell, longitude, latitude, dE, dN, dH))
        return;
    if (dE < kSmallestEasting)
        dE = kStandInEasting;
    if (dN > kLargestNorthing)
        dN = kStandInNorthing;
    heightOut = height - dH;
    // ProjectInverse takes off the header's false origin itself, so it is added back here: with dE
    // 400092 and a header value of 400000 the easting moves by just -92. The corrections are not
    // looked up again at the improved point, so a round trip closes only as far as they hardly
    // change over that distance.
    ProjectInverse(easting - dE + m_falseEasting, northing - dN + m_falseNorthing, longitude, latitude);
}
