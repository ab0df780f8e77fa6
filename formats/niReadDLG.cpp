// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadDLG.h"

#include "base/NumberFormat.h"
#include "base/npWait.h"
#include "platform/PlainText.h"

#include <algorithm>
#include <cmath>

namespace {

// Bytes the format's header sample holds.
constexpr int64_t kSampleBytes = 150;
// A line record and its pairs take at least this many bytes: a line number above file size /
// this names no line of the file.
constexpr int64_t kLeastLineBytes = 8;

std::string Trimmed(const std::string& text) {
    return platform::Trim(text, platform::kBlankAndTab);
}

// Drops the fraction toward zero, so 12.7 gives 12. The clamp must come before the cast, because
// casting a value beyond the 64-bit range is undefined; it also lets callers negate the result.
int64_t IntegerOf(const std::string& token) {
    const long double value = std::trunc(NumberOrZero(token));
    return static_cast<int64_t>(std::clamp<long double>(value, -1e15L, 1e15L));
}

} // namespace

// Takes the first token off the record and leaves the trimmed rest, which is empty once no token
// remains; TokenOnward relies on that. Quotes are removed after the cut at a blank, so they do not
// hold a text with blanks together.
std::string NextDlgToken(std::string& record) {
    record = Trimmed(record);
    const size_t blank = record.find_first_of(" \t");
    std::string token = record.substr(0, blank);
    record = blank == std::string::npos ? std::string() : Trimmed(record.substr(blank + 1));
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"')
        token = token.substr(1, token.size() - 2);
    return token;
}

bool TReadDLG::ReadRecord(std::string& record) {
    record.clear();
    while (!AtEnd()) {
        if (m_fixedRecords) {
            std::string bytes(static_cast<size_t>(m_recordLength), ' ');
            const int64_t left = std::min<int64_t>(m_recordLength, FileSize() - Position());
            ReadBytes(bytes.data(), left);
            bytes.resize(static_cast<size_t>(left));
            record = Trimmed(bytes);
        } else {
            // The answer is not used: it is false for the last line even when that line has text.
            ReadLine(record);
            record = Trimmed(record);
        }
        if (!record.empty())
            return true;
    }
    return false;
}

// Answers false so that callers can return it directly. The flag keeps later calls from reading
// on, or from starting the area pass, until ReadHeader or GetExtents clears it.
bool TReadDLG::Damaged(const std::string& fault) {
    Report(fault + " at byte " + std::to_string(Position()) + "; the reading ends there");
    m_stopped = true;
    return false;
}

// Picks the layout from the start of the file: no LF in the sample means fixed-length records, and
// no `.STD` means a length of 80 instead of 144. The line index is emptied because its offsets
// belong to the file read before.
void TReadDLG::ReadHeader() {
    std::string sample(static_cast<size_t>(std::min(kSampleBytes, FileSize())), ' ');
    ReadBytes(sample.data(), static_cast<int64_t>(sample.size()));
    m_fixedRecords = sample.find('\n') == std::string::npos;
    m_optionalFormat = sample.find(".STD") == std::string::npos;
    m_recordLength = m_optionalFormat ? 80 : 144;
    m_pass = 1;
    m_stopped = false;
    m_linePositions.clear();
    Rewind();
}

bool TReadDLG::TokenOnward(std::string& record, std::string& token) {
    while (record.empty()) {
        if (!ReadRecord(record))
            return false;
    }
    token = NextDlgToken(record);
    return true;
}

bool TReadDLG::ReadLineBody(std::string& record, gobRec* obj, bool indexing, int64_t recordStart) {
    obj->kind = ObjectLine;
    const std::string idText = NextDlgToken(record);
    SetObjectString(obj->id, idText);
    const int64_t id = IntegerOf(idText);
    if (indexing) {
        // The number becomes an index into m_linePositions, so it is bounded before the resize: a
        // file of 8000 bytes allows numbers up to 1000.
        if (id < 0 || id > FileSize() / kLeastLineBytes)
            return Damaged("line number " + idText + " is more than the file can hold");
        // Gaps are filled with -1, which ReadArea takes as a line never met.
        if (static_cast<size_t>(id) >= m_linePositions.size())
            m_linePositions.resize(static_cast<size_t>(id) + 1, -1);
        m_linePositions[static_cast<size_t>(id)] = recordStart;
    }
    std::string token;
    for (int i = 0; i < 5; ++i)
        token = NextDlgToken(record);
    const int64_t pairs = IntegerOf(token);
    if (pairs < 0 || pairs > FileSize() - Position())
        return Damaged("line " + idText + " claims " + token + " coordinate pairs");
    record.clear();
    for (int64_t pair = 0; pair < pairs; ++pair) {
        std::string x, y;
        if (!TokenOnward(record, x) || !TokenOnward(record, y))
            break;
        AddObjectNode(obj, static_cast<double>(NumberOrZero(x)), static_cast<double>(NumberOrZero(y)));
    }
    if (obj->count > 0) {
        obj->first->flag |= NodeKeep;
        obj->last->flag |= NodeKeep;
    }
    return true;
}

// Passes over other records, areas among them. A node's id gets a `P` in front, so node 12 becomes
// `P12` and stays apart from line `12`.
bool TReadDLG::ReadNodeOrLine(gobRec* obj) {
    ClearObjectNodes(obj);
    std::string record;
    while (!m_stopped) {
        const int64_t start = Position();
        if (!ReadRecord(record))
            return false;
        const std::string type = NextDlgToken(record);
        if (type == "N") {
            obj->kind = ObjectPoint;
            SetObjectString(obj->id, "P" + NextDlgToken(record));
            std::string x, y;
            if (TokenOnward(record, x) && TokenOnward(record, y))
                AddObjectNode(obj, static_cast<double>(NumberOrZero(x)),
                              static_cast<double>(NumberOrZero(y)));
            return true;
        }
        if (type == "L")
            return ReadLineBody(record, obj, true, start);
    }
    return false;
}

bool TReadDLG::ReadArea(gobRec* obj) {
    ClearObjectNodes(obj);
    std::string record;
    std::string type;
    while (!m_stopped) {
        if (!ReadRecord(record))
            return false;
        type = NextDlgToken(record);
        if (type == "A")
            break;
    }
    if (m_stopped)
        return false;
    obj->kind = ObjectPolygon;
    SetObjectString(obj->id, NextDlgToken(record));
    std::string token;
    for (int i = 0; i < 3; ++i)
        token = NextDlgToken(record);
    const int64_t count = IntegerOf(token);
    if (count < 0 || count > FileSize() - Position())
        return Damaged("an area claims " + token + " line references");
    record.clear();
    std::vector<int64_t> references;
    for (int64_t i = 0; i < count && TokenOnward(record, token); ++i)
        references.push_back(IntegerOf(token));
    // Fetching the lines moves the position, so the place after the reference list is kept and
    // restored at the end; the search for the next area starts there.
    const int64_t after = Position();
    if (!m_work)
        m_work = NewObjectRecord();
    for (const int64_t reference : references) {
        ProgressPercent(PercentRead());
        const uint64_t line = static_cast<uint64_t>(reference < 0 ? -reference : reference);
        if (line >= m_linePositions.size())
            continue;
        if (reference == 0) {
            if (obj->count > 0) {
                obj->last->flag |= NodePenUp;
                obj->flags |= ObjectSeveralParts;
            }
            continue;
        }
        if (m_linePositions[line] < 0)
            continue;
        Seek(m_linePositions[line]);
        std::string lineRecord;
        ClearObjectNodes(m_work.get());
        if (!ReadRecord(lineRecord) || NextDlgToken(lineRecord) != "L" ||
            !ReadLineBody(lineRecord, m_work.get(), false, 0))
            continue;
        std::vector<const gobNodeRec*> nodes;
        for (const gobNodeRec* node = m_work->first.get(); node != nullptr; node = node->next.get())
            nodes.push_back(node);
        if (reference < 0)
            std::reverse(nodes.begin(), nodes.end());
        for (const gobNodeRec* node : nodes)
            AddObjectNodeFlagged(obj, node->flag, node->x, node->y);
    }
    Seek(after);
    return true;
}

// Goes through the file twice: first nodes and lines, which also fills the line index, then areas,
// whose lines may stand anywhere in the file. Damage in the first pass ends the reading without
// areas.
bool TReadDLG::ReadObject(gobRec* obj) {
    obj->flags = 0;
    SetObjectString(obj->name, "");
    if (m_pass == 1) {
        if (ReadNodeOrLine(obj))
            return true;
        if (m_stopped)
            return false;
        m_pass = 2;
        Rewind();
    }
    return ReadArea(obj);
}

// Each pass covers half: 40 percent into the file shows as 20 in the first pass and 70 in the
// second.
double TReadDLG::PercentRead() const {
    const double half = Tread::PercentRead() / 2;
    return m_pass == 1 ? half : 50 + half;
}

void TReadDLG::GetExtents(double& minX, double& minY, double& maxX, double& maxY) {
    minX = minY = niRead::NoExtentMin;
    maxX = maxY = niRead::NoExtentMax;
    Rewind();
    const auto widen = [&](double x, double y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    std::string record;
    bool found = false;
    if (m_optionalFormat) {
        while (ReadRecord(record)) {
            std::string rest = record;
            const std::string type = NextDlgToken(rest);
            if (type == "NE" || type == "NW" || type == "SW" || type == "SE") {
                NextDlgToken(rest);
                NextDlgToken(rest);
                const std::string x = NextDlgToken(rest);
                const std::string y = NextDlgToken(rest);
                widen(static_cast<double>(NumberOrZero(x)), static_cast<double>(NumberOrZero(y)));
                // Only SE completes the corners; a file without it falls through to the full scan
                // below.
                if (type == "SE") {
                    found = true;
                    break;
                }
            }
        }
    } else {
        while (ReadRecord(record)) {
            if (record.starts_with("SW")) {
                // Each corner takes 14 columns after the two letters, so the second has x at 16
                // and y at 22, six columns each. The length tests are needed because substr throws
                // when it starts past the end.
                for (size_t corner = 0; corner < 4; ++corner) {
                    const std::string x =
                        record.size() > 2 + 14 * corner ? record.substr(2 + 14 * corner, 6) : "";
                    const std::string y =
                        record.size() > 8 + 14 * corner ? record.substr(8 + 14 * corner, 6) : "";
                    widen(static_cast<double>(NumberOrZero(x)), static_cast<double>(NumberOrZero(y)));
                }
                found = true;
                break;
            }
        }
    }
    if (!found || maxX <= minX) {
        minX = minY = niRead::NoExtentMin;
        maxX = maxY = niRead::NoExtentMax;
        Rewind();
        m_pass = 1;
        m_stopped = false;
        gobRecPtr obj = NewObjectRecord();
        while (ReadObject(obj.get())) {
            if (obj->count == 0)
                continue;
            widen(static_cast<double>(obj->xmin), static_cast<double>(obj->ymin));
            widen(static_cast<double>(obj->xmax), static_cast<double>(obj->ymax));
        }
    }
    Rewind();
    // A full scan can leave the reader in the second pass; without this reset the next ReadObject
    // would give areas only.
    m_pass = 1;
    m_stopped = false;
}
