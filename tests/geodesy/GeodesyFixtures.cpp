// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/geodesy/GeodesyFixtures.h"

#include "base/bbase.h"
#include "platform/ByteOrder.h"

#include <numbers>

// Redirects the global program and configuration folders for a test, and lays out correction
// matrix files in memory. The constructor saves both globals before it overwrites them and the
// destructor restores them, so nested guards must end in reverse order. MatrixBytes writes a fixed
// header, then one record per cell, then the node grids, working out each grid's offset before any
// grid is written.
ScopedProgramFolders::ScopedProgramFolders(const std::string& folder)
    : m_programFolder(BaseFolder), m_configFolder(ConfigFolder) {
    BaseFolder = folder;
    ConfigFolder = folder;
}

ScopedProgramFolders::~ScopedProgramFolders() {
    BaseFolder = m_programFolder;
    ConfigFolder = m_configFolder;
}

namespace matrixtest {

namespace {
constexpr size_t kHeaderBytes = 213;
// 4 unused bytes, three doubles, three 32-bit integers and 10 more unused bytes: 4 + 24 + 12 + 10.
constexpr size_t kCellBytes = 50;
constexpr int kNodesPerRow = 41;
constexpr int64_t kNodeBytes = 12;
} // namespace

std::string MatrixBytes(const Header& header, const std::vector<Cell>& cells) {
    platform::ByteWriter out;
    out.Zeros(4);
    // The sentinel is INT32_MIN, so a test can still write a wrong count, even 0 or a negative
    // one.
    out.I32(header.cellCount != Header::kCellsGiven ? header.cellCount : static_cast<int32_t>(cells.size()));
    out.I32(header.unitCode);
    out.Zeros(4);
    out.F64(header.originLatitude);
    out.F64(header.originLongitude);
    out.F64(header.scaleFactor);
    EncodeDatumRec(out, header.ellipsoid);
    out.I32(header.falseEasting);
    out.I32(header.falseNorthing);
    // The fields so far must not pass 213 bytes, or this unsigned difference would wrap round.
    out.Zeros(kHeaderBytes - out.Size());

    int64_t next = static_cast<int64_t>(kHeaderBytes + kCellBytes * cells.size());
    std::vector<int64_t> offsets;
    for (const Cell& cell : cells) {
        const int64_t offset = cell.offset >= 0 ? cell.offset : next;
        offsets.push_back(offset);
        // Two cells put the first grid at 213 + 2 * 50 = 313; if it has 2 rows it takes 41 * 3 *
        // 12 = 1476 bytes and the next starts at 1789.
        if (cell.offset < 0)
            next += (int64_t{kNodesPerRow} * (cell.rows + 1)) * kNodeBytes;
        out.Zeros(4);
        out.F64(cell.west);
        out.F64(cell.south);
        out.F64(cell.spacing);
        out.I32(cell.columns);
        out.I32(cell.rows);
        out.I32(static_cast<int32_t>(offset));
        out.Zeros(10);
    }
    for (size_t index = 0; index < cells.size(); ++index) {
        const Cell& cell = cells[index];
        // A cell with its own offset reserved no space above, so writing its grid would shift all
        // later ones off their offsets.
        if (cell.offset >= 0)
            continue;
        std::vector<Node> grid(static_cast<size_t>(kNodesPerRow * (cell.rows + 1)), cell.fill);
        // A node at column 2, row 1 lands at 41 * 1 + 2 = 43. Columns must stay within 0 to 40 and
        // rows within 0 to cell.rows, as nothing here checks them.
        for (const auto& node : cell.nodes)
            grid[static_cast<size_t>(kNodesPerRow * node[1] + node[0])] = {node[2], node[3], node[4]};
        for (const Node& node : grid) {
            out.I32(node.easting);
            out.I32(node.northing);
            out.I32(node.height);
        }
    }
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

Header NationalGridHeader() {
    constexpr double degree = std::numbers::pi / 180;
    Header header;
    header.originLatitude = 49 * degree;
    header.originLongitude = -2 * degree;
    header.scaleFactor = 0.9996012717;
    header.ellipsoid.a = 6377563.396;
    header.ellipsoid.b = 6356256.909;
    header.falseEasting = 400000;
    header.falseNorthing = -100000;
    return header;
}

} // namespace matrixtest
