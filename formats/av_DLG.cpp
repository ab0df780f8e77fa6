// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_DLG.h"
#include "formats/ObjectBounds.h"

#include "base/NumberFormat.h"
#include "platform/PlainText.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace av_DLG {

namespace {

// Reads a map file of typed records in two stages: OnOpen scans it once, keeping lines, nodes and
// the positions of area records, and ReadObject then hands out the objects. ReadArea goes back to
// an area's record and joins the stored lines it refers to, so the scan must be complete before
// the first object is read. Both stages take their words through ReadRecord, TakeWord and
// NextWordOnward, which hide the record layout chosen on opening. TDLGFormatReader passes its
// calls on to this reader and copies the name into the current object.
constexpr int64_t PeekLength = 150;

std::string Trimmed(const std::string& text) {
    return platform::Trim(text, platform::kControlsAndBlank);
}

// The first word of the record, taken off it: it ends at a blank, and loses its double quotes.
std::string TakeWord(std::string& record) {
    record = Trimmed(record);
    const size_t blank = record.find(' ');
    std::string word = record.substr(0, blank);
    record = blank == std::string::npos ? std::string() : Trimmed(record.substr(blank + 1));
    // The quotes go only when both stand on the same word: "12" 3 4 yields 12 and leaves 3 4.
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
        word = word.substr(1, word.size() - 2);
    return word;
}

// Unreadable text counts as 0. For a line number that drops the line, and for an area's reference
// it ends the ring.
int32_t IntegerOf(const std::string& word) {
    int32_t value = 0;
    return ParseInteger(word, value) ? value : 0;
}

double RealOf(const std::string& word) {
    return static_cast<double>(NumberOrZero(word));
}

} // namespace

void TReadDLG::OnOpen() {
    std::string start(PeekLength, '\0');
    ReadBytes(start.data(), PeekLength);
    m_fixedRecords = start.find('\n') == std::string::npos;
    m_recordLength = start.find(".STD") != std::string::npos ? 144 : 80;
    // The peek has moved the file position, and the scan must begin at the first byte.
    Rewind();
    Scan();
    Rewind();
    m_objectIndex = 0;
    // Taken after the scan, which clears and refills the map this iterator points into.
    m_nextLine = m_lines.begin();
    m_nextNode = 0;
}

bool TReadDLG::ReadRecord(std::string& record) {
    while (!AtEnd()) {
        // Noted anew for each record, blank ones included, so that it ends up at the start of the
        // record returned.
        m_recordStart = Position();
        if (m_fixedRecords) {
            record.assign(static_cast<size_t>(m_recordLength), '\0');
            ReadBytes(record.data(), m_recordLength);
            // A short last record is padded with zeros; they are no part of it.
            record.resize(std::strlen(record.c_str()));
        } else if (!ReadLine(record)) {
            return false;
        }
        record = Trimmed(record);
        if (!record.empty())
            return true;
    }
    record.clear();
    return false;
}

// Lets a list run across records: the x of a pair may be the last word of one record and its y the
// first of the next.
bool TReadDLG::NextWordOnward(std::string& record, std::string& word) {
    while (Trimmed(record).empty()) {
        if (!ReadRecord(record))
            return false;
    }
    word = TakeWord(record);
    return true;
}

void TReadDLG::Scan() {
    m_areaRecords.clear();
    m_lines.clear();
    m_nodes.clear();
    m_nodeNumbers.clear();
    std::string record;
    // Records of other types are passed over. This includes the reference lists after area
    // records, whose first word is a number and no type.
    while (ReadRecord(record)) {
        const int64_t recordStart = m_recordStart;
        const std::string type = TakeWord(record);
        if (type == "A") {
            m_areaRecords.push_back(recordStart);
        } else if (type == "N") {
            const std::string number = TakeWord(record);
            const double x = RealOf(TakeWord(record));
            const double y = RealOf(TakeWord(record));
            m_nodes.push_back({x, y});
            m_nodeNumbers.push_back(number);
        } else if (type == "L") {
            std::string word = TakeWord(record);
            const int32_t number = IntegerOf(word);
            // The number was word 2, so five more words are taken and the last one kept is word 7.
            for (int i = 3; i <= 7; ++i)
                word = TakeWord(record);
            const int32_t pairCount = IntegerOf(word);
            const int64_t left = Size() - Position();
            // A pair takes up more than one byte, so a count above the bytes left cannot be met;
            // the test comes before the reserve it protects.
            if (number < 1 || pairCount < 0 || pairCount > left)
                continue;
            Txyvalues& line = m_lines[number];
            // A number that occurs twice keeps only the pairs of its later record.
            line.clear();
            line.reserve(static_cast<size_t>(pairCount));
            // The pairs start on the next record and run on over as many records as they need.
            record.clear();
            for (int32_t k = 0; k < pairCount; ++k) {
                std::string x, y;
                // When the file ends inside the list, the whole pairs read so far stay in the
                // line.
                if (!NextWordOnward(record, x) || !NextWordOnward(record, y))
                    break;
                line.push_back({RealOf(x), RealOf(y)});
            }
        }
    }
    bool first = true;
    m_minX = m_minY = m_maxX = m_maxY = 0;
    for (const auto& [number, line] : m_lines) {
        for (const TxyRec& point : line)
            objectbounds::Widen(point, first, m_minX, m_minY, m_maxX, m_maxY);
    }
    for (const TxyRec& node : m_nodes)
        objectbounds::Widen(node, first, m_minX, m_minY, m_maxX, m_maxY);
}

void TReadDLG::ReadArea(shapeRec& geometry, int64_t recordStart) {
    Tutil& util = SharedUtil();
    geometry.kind = 6;
    Seek(recordStart);
    std::string record;
    ReadRecord(record);
    TakeWord(record);
    m_idText = record;
    std::string word;
    // The type word is gone already, so these four words are 2 to 5 and the count is left in word.
    for (int i = 2; i <= 5; ++i)
        word = TakeWord(record);
    int32_t referenceCount = IntegerOf(word);
    if (referenceCount < 0 || referenceCount > Size() - Position())
        referenceCount = 0;
    Txyvalues ring;
    auto finishRing = [&] {
        if (!ring.empty())
            geometry.chains.push_back(std::move(ring));
        // A moved-from ring has no guaranteed content, so it is emptied before the next one is
        // gathered. An empty ring adds no chain.
        ring.clear();
    };
    // References begin on the next record; whatever follows word 5 is dropped.
    record.clear();
    for (int32_t k = 0; k < referenceCount; ++k) {
        if (!NextWordOnward(record, word))
            break;
        const int32_t reference = IntegerOf(word);
        if (reference == 0) {
            finishRing();
            continue;
        }
        // This value has no positive counterpart in 32 bits, so negating it below would overflow.
        if (reference == std::numeric_limits<int32_t>::min())
            continue;
        const auto line = m_lines.find(reference > 0 ? reference : -reference);
        if (line == m_lines.end())
            continue;
        util.AppendXyListEx(ring, line->second, reference < 0);
    }
    finishRing();
    bool first = true;
    for (const Txyvalues& chain : geometry.chains) {
        for (const TxyRec& point : chain)
            objectbounds::Widen(point, first, geometry.minX, geometry.minY, geometry.maxX, geometry.maxY);
    }
}

// Works through three lists in turn. m_objectIndex selects the area and afterwards only counts on,
// while lines and nodes have cursors of their own. Lines come in rising order of number, the order
// of the map.
bool TReadDLG::ReadObject(shapeRec& geometry) {
    SharedUtil().ClearShape(geometry);
    const auto areaCount = static_cast<int32_t>(m_areaRecords.size());
    if (m_objectIndex < areaCount) {
        ReadArea(geometry, m_areaRecords[static_cast<size_t>(m_objectIndex)]);
        ++m_objectIndex;
        return true;
    }
    if (m_nextLine != m_lines.end()) {
        geometry.kind = 2;
        geometry.chains = {m_nextLine->second};
        SharedTrig().ListBounds(geometry.minX, geometry.minY, geometry.maxX, geometry.maxY,
                                geometry.chains[0]);
        m_idText = std::to_string(m_nextLine->first);
        ++m_nextLine;
        ++m_objectIndex;
        return true;
    }
    const size_t node = m_nextNode;
    if (node < m_nodes.size()) {
        ++m_nextNode;
        geometry.kind = 1;
        geometry.chains = {{m_nodes[node]}};
        geometry.minX = geometry.maxX = m_nodes[node].x;
        geometry.minY = geometry.maxY = m_nodes[node].y;
        // Scan adds to m_nodes and m_nodeNumbers together, so one index serves both.
        m_idText = m_nodeNumbers[node];
        ++m_objectIndex;
        return true;
    }
    return false;
}

bool TReadDLG::ReadObjectInBox(shapeRec& geometry, double minX, double minY, double maxX, double maxY) {
    return objectbounds::ReadObjectInBox(*this, geometry, minX, minY, maxX, maxY);
}

void TReadDLG::GetExtents(double& minX, double& minY, double& maxX, double& maxY) const {
    minX = m_minX;
    minY = m_minY;
    maxX = m_maxX;
    maxY = m_maxY;
}

bool TDLGFormatReader::Open(const std::string& path, TvecObject& /*current*/) {
    return m_reader.Open(path);
}

av_file::Textent TDLGFormatReader::Extent() const {
    av_file::Textent extent;
    m_reader.GetExtents(extent.minX, extent.minY, extent.maxX, extent.maxY);
    return extent;
}

bool TDLGFormatReader::NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) {
    if (!objectbounds::ReadObjectBetweenCorners(m_reader, current.geometry, x1, y1, x2, y2))
        return false;
    // The format has one name per object, so it serves as id text and caption alike.
    current.idText = m_reader.Name();
    current.SetCaption(m_reader.Name());
    return true;
}

} // namespace av_DLG
