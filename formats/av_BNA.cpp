// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_BNA.h"
#include "formats/ObjectBounds.h"

#include "base/bbase.h"
#include "vector/DelimitedText.h"
#include "vector/nVectorFile.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace av_BNA {

namespace {

// Turns a text file of counted point lists into shape records, one object per call. ReadObject
// drives the reading: ReadHeader skips blank lines and yields the names and the count, then
// ReadPoint is called once for each counted point, and both split their line after Normalised. The
// file position is the only cursor, so objects come in file order. Once m_ended is set, by damage
// or by the end mark, ReadObject returns false until GetExtents rewinds and clears it.
constexpr char EndOfFileMark = 26;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A line without a comma has its fields separated by runs of blanks and TABs: they become one
// comma each, except inside double quotes, where a name may hold blanks.
std::string Normalised(const std::string& line) {
    if (line.find(',') != std::string::npos)
        return line;
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && IsBlank(line[begin]))
        ++begin;
    while (end > begin && IsBlank(line[end - 1]))
        --end;
    // The input holds no comma here, so a comma at the end of text outside quotes can only be the
    // separator just added: "A B"   "C" 5 becomes "A B","C",5.
    std::string text;
    bool quoted = false;
    for (size_t i = begin; i < end; ++i) {
        const char c = line[i];
        if (c == '"')
            quoted = !quoted;
        if (IsBlank(c) && !quoted) {
            if (text.empty() || text.back() != ',')
                text += ',';
        } else {
            text += c;
        }
    }
    return text;
}

bool WholeNumber(const std::string& text, int64_t& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars accepts a minus but no plus sign, so a plus is stepped over first. The whole text
    // must be used up: 5x and 5.0 are refused, and so is a number beyond 64 bits.
    if (begin < end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end;
}

} // namespace

bool Tbna::Stopped(int64_t lineStart, const std::string& fault) {
    // Once a reading: a rewind for the extents and the reading after it meet the same line.
    if (m_reportedStop != lineStart)
        LogVectorLine(FileNameOf(FileName()) + ": reading stopped at byte " + std::to_string(lineStart) + ": " +
                      fault);
    m_reportedStop = lineStart;
    m_ended = true;
    return false;
}

bool Tbna::ReadHeader(int64_t& count) {
    std::string line;
    int64_t lineStart = 0;
    do {
        lineStart = Position();
        // A failed read that still delivered text is used as a line; only a failure with nothing
        // read is taken as the end.
        if (!ReadLine(line) && line.empty())
            return false;
        if (!line.empty() && line[0] == EndOfFileMark) {
            m_ended = true;
            return false;
        }
    } while (line.find_first_not_of(" \t") == std::string::npos);
    const std::vector<std::string> fields = delimited::SplitRow(Normalised(line), ',');
    if (fields.size() < 2)
        return Stopped(lineStart, "a header line without a name and a point count");
    m_id = fields.front();
    // The count is the last field and the caption the one before it, so a caption needs three
    // fields: 7,5 gives the id 7, the count 5 and an empty caption.
    m_caption = fields.size() >= 3 ? fields[fields.size() - 2] : std::string();
    if (!WholeNumber(fields.back(), count))
        return Stopped(lineStart, "a header line whose point count is no whole number");
    return true;
}

bool Tbna::ReadPoint(TxyRec& point) {
    std::string line;
    const int64_t lineStart = Position();
    if (!ReadLine(line) && line.empty())
        return Stopped(lineStart, "the file ends inside object " + std::to_string(m_counter));
    const std::vector<std::string> fields = delimited::SplitRow(Normalised(line), ',');
    if (fields.size() >= 2 && delimited::FieldNumber(fields[0], point.x) &&
        delimited::FieldNumber(fields[1], point.y))
        return true;
    return Stopped(lineStart, "a coordinate line of object " + std::to_string(m_counter) + " without two numbers");
}

bool Tbna::ReadObject(shapeRec& geometry) {
    geometry.chains.clear();
    geometry.id = -1;
    geometry.kind = -1;
    geometry.minX = geometry.minY = geometry.maxX = geometry.maxY = 0;
    geometry.area = geometry.midY = 0;
    m_id.clear();
    m_caption.clear();
    int64_t count = 0;
    if (!IsOpen() || m_ended || !ReadHeader(count))
        return false;
    geometry.kind = count == 1 ? 1 : count < 0 ? 2 : 6;
    // Counted before the points are read, so that a stop among them names this object.
    ++m_counter;
    // The magnitude of the most negative count does not fit the count's type.
    const uint64_t points = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
    bool first = true;
    geometry.chains.emplace_back();
    for (uint64_t i = 0; i < points; ++i) {
        TxyRec p;
        if (!ReadPoint(p))
            return false;
        objectbounds::Widen(p, first, geometry.minX, geometry.minY, geometry.maxX, geometry.maxY);
        Txyvalues& ring = geometry.chains.back();
        // The size is tested before the repeated point is added, so the smallest closed ring is a
        // triangle of four stored points.
        if (geometry.kind == 6 && ring.size() >= 3 && p.x == ring.front().x && p.y == ring.front().y) {
            ring.push_back(p);
            // A new chain is begun only when points remain, which keeps an empty one off the end.
            // It may move the chains in memory, so ring is fetched anew for each point.
            if (i + 1 < points)
                geometry.chains.emplace_back();
            continue;
        }
        ring.push_back(p);
    }
    return true;
}

bool Tbna::ReadObjectInBox(shapeRec& geometry, double minX, double minY, double maxX, double maxY) {
    return objectbounds::ReadObjectInBox(*this, geometry, minX, minY, maxX, maxY);
}

void Tbna::GetExtents(double& minX, double& minY, double& maxX, double& maxY) {
    if (!IsOpen())
        return;
    Seek(0);
    m_ended = false;
    shapeRec geometry;
    bool first = true;
    while (ReadObject(geometry)) {
        // A count of 0 gives a polygon whose only chain is empty; its zero bounds must not widen
        // the result.
        if (geometry.chains.empty() || geometry.chains[0].empty())
            continue;
        objectbounds::Widen({geometry.minX, geometry.minY}, first, minX, minY, maxX, maxY);
        objectbounds::Widen({geometry.maxX, geometry.maxY}, first, minX, minY, maxX, maxY);
    }
    Seek(0);
    m_ended = false;
    m_counter = 0;
}

} // namespace av_BNA
