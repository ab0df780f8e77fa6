// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_PostScript.h"
#include "formats/ObjectBounds.h"
#include "formats/PostScriptPathLine.h"

#include "formats/av_e00.h"

#include <algorithm>
#include <vector>

namespace av_PostScript {

namespace {

// Beside the operator, this reader needs a blank before the operator's own blank, so a bare
// "x m" of two words is no step.
char PathOperator(const std::string& line) {
    const char op = postscriptline::PathOperator(line);
    // The first blank must lie before the last two characters: "10 20 m" has it at 2, below 7 - 2,
    // and passes; "x m" has it at 1, not below 3 - 2, and gives 0.
    if (op == 0 || line.find(' ') >= line.size() - 2)
        return 0;
    return op;
}

using postscriptline::Numbers;

} // namespace

// Without a "%%BeginDocument" line the loop runs to the end of the file, so no path follows. The
// mirror is left alone here, which lets a rewind keep it.
void Tps::OnOpen() {
    std::string line;
    while (ReadLine(line)) {
        if (line.starts_with("%%BeginDocument"))
            break;
    }
    m_objectCounter = 0;
    m_pendingStart = false;
}

void Tps::RewindPaths() {
    Rewind();
    OnOpen();
}

// A path is known to be complete only at the next moveto or at the end of the file, so the moveto
// that closes one path is kept in `m_start` and begins the chain of the following call.
bool Tps::ReadPath(shapeRec& geometry) {
    SharedUtil().ClearShape(geometry);
    geometry.chains.resize(1);
    Txyvalues& chain = geometry.chains[0];
    if (m_pendingStart) {
        chain.push_back(m_start);
        m_pendingStart = false;
    }
    auto complete = [&] {
        if (chain.size() <= 1)
            return false;
        geometry.kind = 2;
        // Text and number agree: the first path gets "0" and 0 while the counter moves on to 1.
        m_idText = std::to_string(m_objectCounter++);
        geometry.id = m_objectCounter - 1;
        SharedTrig().ListBounds(geometry.minX, geometry.minY, geometry.maxX, geometry.maxY, chain);
        return true;
    };
    std::string line;
    while (ReadLine(line)) {
        const char op = PathOperator(line);
        if (op == 0)
            continue;
        const std::vector<double> numbers = Numbers(line.substr(0, line.size() - 2));
        if (op == 'm') {
            TxyRec start;
            if (numbers.size() >= 2)
                start = {numbers[0], Mirrored(numbers[1])};
            if (complete()) {
                m_start = start;
                m_pendingStart = true;
                return true;
            }
            // A moveto after a lone point moves the start of the path being built.
            chain.assign(1, start);
            continue;
        }
        // "1 2 3 4 5 6 c" adds (1,2), (3,4) and (5,6); a number without a partner is dropped.
        for (size_t i = 0; i + 1 < numbers.size(); i += 2)
            chain.push_back({numbers[i], Mirrored(numbers[i + 1])});
    }
    if (complete())
        return true;
    // A lone point must not stay behind as a chain when false is returned.
    geometry.chains.clear();
    return false;
}

bool Tps::ReadObject(shapeRec& geometry) {
    const bool read = ReadPath(geometry);
    av_e00::ReportPassProgress(av_e00::readerProgress, read ? PercentDone() : -1);
    return read;
}

bool Tps::ReadObjectInBox(shapeRec& geometry, double minX, double minY, double maxX, double maxY) {
    return objectbounds::ReadObjectInBox(*this, geometry, minX, minY, maxX, maxY);
}

void Tps::GetExtents(double& minX, double& minY, double& maxX, double& maxY) {
    shapeRec geometry;
    bool first = true;
    double lowX = 0, lowY = 0, highX = 0, highY = 0;
    while (ReadObject(geometry)) {
        if (first) {
            lowX = geometry.minX;
            lowY = geometry.minY;
            highX = geometry.maxX;
            highY = geometry.maxY;
            first = false;
            continue;
        }
        lowX = std::min(lowX, geometry.minX);
        lowY = std::min(lowY, geometry.minY);
        highX = std::max(highX, geometry.maxX);
        highY = std::max(highY, geometry.maxY);
    }
    if (!first) {
        // The coordinates so far were mirrored at the old mirror; undo that before setting it anew.
        if (m_mirrorY != 0) {
            // With an old mirror of 100 and heights read as 0 to 90, the file's own heights are
            // 100 - 90 = 10 and 100 - 0 = 100.
            const double low = m_mirrorY - highY;
            highY = m_mirrorY - lowY;
            lowY = low;
        }
        m_mirrorY = highY;
        minX = lowX;
        maxX = highX;
        // Mirroring swaps the ends: own heights of 10 and 100, mirrored at 100, become 90 and 0,
        // so the smaller has to be picked anew.
        minY = std::min(Mirrored(highY), Mirrored(lowY));
        maxY = std::max(Mirrored(highY), Mirrored(lowY));
    }
    RewindPaths();
}

bool TPostScriptFormatReader::Open(const std::string& path, TvecObject& /*current*/) {
    if (!m_reader.Open(path))
        return false;
    // This full pass sets the mirror, so it has to come before the first object is handed out;
    // otherwise the objects would not match the extents.
    m_reader.GetExtents(m_extent.minX, m_extent.minY, m_extent.maxX, m_extent.maxY);
    return true;
}

bool TPostScriptFormatReader::NextObjectInBox(TvecObject& current, double x1, double y1, double x2,
                                              double y2) {
    if (!objectbounds::ReadObjectBetweenCorners(m_reader, current.geometry, x1, y1, x2, y2))
        return false;
    current.idText = m_reader.Name();
    current.SetCaption(m_reader.Name());
    return true;
}

} // namespace av_PostScript
