// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nsUSGS75.h"

#include "formats/TerrainText.h"

#include <cmath>

namespace {

// Indexes the profiles once, when the file is opened, and afterwards fetches each elevation by
// seeking straight to its text field. `ReadHeader` returns nothing, so it leaves the reason for a
// refusal in `m_fault`, which `Open` turns into the error once `OpenFile` has returned. `ReadCell`
// turns a row into one or two nodes, `Node` turns a node into a file offset through the index, and
// `Number` parses the field there.
constexpr double kNull = -999.0;
constexpr double kFoot = 0.3048;
constexpr int kFirstElevations = 146;
constexpr int kFurtherElevations = 170;
constexpr int kProfileHeader = 144;

// The division rounds up: 146 elevations need 1 record, 147 and 316 need 2, and 317 need 3. An
// empty profile still takes one record.
int64_t RecordsOfProfile(int64_t elevations) {
    if (elevations <= kFirstElevations)
        return 1;
    return 1 + (elevations - kFirstElevations + kFurtherElevations - 1) / kFurtherElevations;
}

} // namespace

std::string Tusgs::Field(int64_t offset, int width) {
    std::string text(static_cast<size_t>(width), ' ');
    Seek(offset);
    if (!ReadBytes(text.data(), width))
        return {};
    return text;
}

// A field that is blank, unreadable or cut off by the end of the file gives 0, the same as a real
// zero, so callers must check ranges themselves. "1.5D+03" reads as 1500.
double Tusgs::Number(int64_t offset, int width) {
    std::string text = Field(offset, width);
    if (text.find('!') != std::string::npos)
        return 0;
    for (char& c : text)
        if (c == 'D' || c == 'd')
            c = 'E';
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return 0;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    double value = 0;
    return terraintext::ParseNumber(text, value) ? value : 0;
}

bool Tusgs::Open(const std::string& name) {
    nullValue = kNull;
    if (!OpenFile(name)) {
        error = name + ": the DEM cannot be opened";
        return false;
    }
    if (!m_fault.empty()) {
        error = name + ": " + m_fault;
        return false;
    }
    return true;
}

void Tusgs::ReadHeader() {
    m_profiles.clear();
    m_fault.clear();
    if (FileSize() < 1024) {
        m_fault = "too short for a DEM header record";
        return;
    }
    Seek(1030);
    m_recordLength = FileSize() > 1030 && ReadChar() == '\r' ? 1032 : 1024;
    m_arcSeconds = std::lround(Number(528, 6)) == 3;
    m_feet = std::lround(Number(534, 6)) == 1;
    // Corners in arc-seconds become degrees here, for example -432000 becomes -120; `ReadHeader`
    // must apply the same factor to each profile's start.
    const double angle = m_arcSeconds ? 1.0 / 3600 : 1.0;
    xMin = Number(546, 24) * angle;
    yMin = Number(570, 24) * angle;
    xMax = Number(642, 24) * angle;
    yMax = Number(666, 24) * angle;
    zMin = Number(738, 24);
    zMax = Number(762, 24);
    if (m_feet) {
        zMin *= kFoot;
        zMax *= kFoot;
    }
    const long long xResolution = std::llround(Number(816, 12));
    const long long yResolution = std::llround(Number(828, 12));
    // A y resolution finer than the x resolution would give a ratio of 0 and no spacing.
    m_ratio = xResolution > 0 && yResolution / xResolution > 1 && yResolution / xResolution < 1000
                  ? static_cast<int32_t>(yResolution / xResolution)
                  : 1;
    const double profiles = Number(858, 6);
    const int64_t records = FileSize() / m_recordLength;
    // One record is the header and each profile takes at least one more. The upper limit also
    // keeps the conversion to an integer and the reservation below within the file's size; the
    // lower one keeps columns - 1 from being 0.
    if (!(profiles >= 2) || profiles > static_cast<double>(records - 1)) {
        m_fault = "a profile count of " + terraintext::Shortest(profiles) + " does not fit the file";
        return;
    }
    columns = static_cast<int32_t>(profiles);
    cellWidth = cellHeight = (xMax - xMin) / (columns - 1);
    const double spacing = m_ratio * cellWidth;
    // With a cell width of 10 and a ratio of 3, nodes lie 30 apart; a y extent of 90 gives 4 nodes
    // and 3 * 3 + 1 = 10 rows.
    const double nodes = std::round((yMax - yMin) / spacing) + 1;
    if (!(cellWidth > 0) || !std::isfinite(cellWidth) || !(nodes >= 1) ||
        (nodes - 1) * m_ratio + 1 > static_cast<double>(INT32_MAX)) {
        m_fault = "the corners and the profile count give no lattice";
        return;
    }
    rows = m_ratio == 1 ? static_cast<int32_t>(nodes) : static_cast<int32_t>(m_ratio * (nodes - 1) + 1);
    m_profiles.reserve(static_cast<size_t>(columns));
    int64_t at = m_recordLength;
    for (int32_t p = 0; p < columns; ++p) {
        const double count = Number(at + 12, 6);
        const double recordsLeft = static_cast<double>((FileSize() - at) / m_recordLength);
        // The first limit keeps the count small enough to convert to an integer; the second then
        // compares the exact number of records with those left, this one included.
        if (!(count >= 0) || count > recordsLeft * kFurtherElevations + kFirstElevations ||
            RecordsOfProfile(static_cast<int64_t>(count)) > static_cast<int64_t>(recordsLeft)) {
            m_fault = "profile " + std::to_string(p + 1) + " runs past the end of the file";
            m_profiles.clear();
            return;
        }
        Profile profile;
        profile.start = at;
        profile.count = static_cast<int32_t>(count);
        // This counts nodes, not grid rows: a profile starting 60 above the minimum with a spacing
        // of 30 begins at node 2.
        const double firstRow = std::round((Number(at + 48, 24) * angle - yMin) / spacing);
        profile.firstRow =
            std::isfinite(firstRow) && std::fabs(firstRow) < INT32_MAX ? static_cast<int32_t>(firstRow) : 0;
        m_profiles.push_back(profile);
        at += RecordsOfProfile(profile.count) * m_recordLength;
    }
}

double Tusgs::Node(int32_t column, int64_t node) {
    const Profile& profile = m_profiles[static_cast<size_t>(column)];
    const int64_t k = node - profile.firstRow;
    if (k < 0 || k >= profile.count)
        return kNull;
    // Elevations are 6 characters wide. Number 145 is the last in the first record, at offset 144
    // + 870 = 1014; number 146 opens the second record at its offset 0, and number 316 the third.
    int64_t offset = profile.start + kProfileHeader + 6 * k;
    if (k >= kFirstElevations) {
        const int64_t further = k - kFirstElevations;
        offset = profile.start + m_recordLength * (1 + further / kFurtherElevations) +
                 6 * (further % kFurtherElevations);
    }
    const double value = Number(offset, 6);
    // The null value is tested before the conversion from feet, since a scaled -999 would no
    // longer compare equal to it.
    return m_feet && value != kNull ? value * kFoot : value;
}

bool Tusgs::ReadCell(double& value, int32_t column, int32_t row) {
    value = 0;
    // A refused header can leave columns set with no profiles, and `Node` indexes the profiles
    // without a check of its own.
    if (!Inside(column, row) || m_profiles.size() != static_cast<size_t>(columns))
        return false;
    if (m_ratio == 1 || row % m_ratio == 0) {
        value = Node(column, row / m_ratio);
        return true;
    }
    // With a ratio of 3, row 7 lies a third of the way from node 2 to node 3, so 100 and 130 give
    // 110. The last row falls on a node, so the node above exists whenever this is reached.
    const int64_t below = row / m_ratio;
    const double t = static_cast<double>(row % m_ratio) / m_ratio;
    const double low = Node(column, below);
    const double high = Node(column, below + 1);
    value = low == kNull || high == kNull ? kNull : low + (high - low) * t;
    return true;
}
