// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadE00.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/npWait.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "formats/FixedFields.h"
#include "formats/av_e00.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace {

// The integer fields of an ARC record and of a PAL arc list are 10 characters wide.
constexpr size_t kIntegerWidth = 10;
// An arc record takes at least this many bytes of the file, compressed or not: an arc number
// above file size / this cannot be the number of a real arc.
constexpr int64_t kLeastArcBytes = 8;

std::string Trimmed(const std::string& text) {
    return platform::Trim(text, platform::kBlank);
}

std::string FirstToken(const std::string& line) {
    const std::string text = Trimmed(line);
    return text.substr(0, text.find(' '));
}

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(' ', at);
        if (start == std::string::npos)
            break;
        // `find` gives npos for the last token; taking the smaller value ends it at the end of the
        // line.
        const size_t end = std::min(line.find(' ', start), line.size());
        tokens.push_back(line.substr(start, end - start));
        at = end;
    }
    return tokens;
}

// `field` counts from 0 while columns count from 1: field 6 is columns 61 to 70. A fraction is cut
// off, not rounded.
int64_t IntegerAt(const std::string& line, size_t field) {
    return static_cast<int64_t>(
        std::trunc(NumberOrZero(FixedField(line, 1 + field * kIntegerWidth, kIntegerWidth))));
}

double NumberAt(const std::string& line, size_t from, size_t width) {
    return static_cast<double>(NumberOrZero(FixedField(line, from, width)));
}

using Tvertex = TreadE00::TarcVertex;

bool SamePoint(const Tvertex& a, const Tvertex& b) {
    return std::fabs(a.x - b.x) < 1e-10 && std::fabs(a.y - b.y) < 1e-10;
}

// An object without vertices has no box to add, so the extents stay as they are.
void Widen(const gobRec& obj, double& minX, double& minY, double& maxX, double& maxY) {
    if (obj.count == 0)
        return;
    minX = std::min(minX, static_cast<double>(obj.xmin));
    minY = std::min(minY, static_cast<double>(obj.ymin));
    maxX = std::max(maxX, static_cast<double>(obj.xmax));
    maxY = std::max(maxY, static_cast<double>(obj.ymax));
}

} // namespace

// Gives 0 or 1 from the level after "EXP", and 255 when the file cannot be opened, does not start
// with "EXP" or has another level. A failed read counts as no text, since a negative length would
// turn into a huge size.
int E00CompressionLevel(const std::string& path) {
    platform::FileHandle file(platform::OpenFileHandle(path, platform::OpenMode::Read));
    if (!file.IsOpen())
        return 255;
    char head[12] = {};
    const int64_t got = platform::ReadHandle(file.Get(), head, sizeof head);
    const std::string text(head, static_cast<size_t>(std::max<int64_t>(got, 0)));
    if (text.compare(0, 3, "EXP") != 0)
        return 255;
    const std::string level = Trimmed(FixedField(text, 4, 8));
    if (!level.empty() && level[0] == '0')
        return 0;
    if (!level.empty() && level[0] == '1')
        return 1;
    return 255;
}

// False means only that nothing was left to read. A compressed line that is too long, or that the
// end of the file cuts off, still returns true with whatever `Finish` puts in `line`.
bool TreadE00::ReadE00Line(std::string& line) {
    line.clear();
    if (AtEnd())
        return false;
    if (!m_compressed) {
        ReadLine(line);
        return true;
    }
    // Compressed text runs on over the physical lines; only "~}" ends a line.
    av_e00::TE00LineDecoder decoder(av_e00::MaxE00LineLength);
    while (!AtEnd()) {
        const char c = static_cast<char>(ReadChar());
        if (c == '\n' || c == '\r')
            continue;
        if (decoder.Take(c))
            break;
    }
    if (!decoder.Finish(line))
        Report("a compressed line decodes to more than " + std::to_string(av_e00::MaxE00LineLength) +
               " characters; it is cut there");
    return true;
}

// Returns false in every case, so that a reader can report and end its section in one statement.
// The byte named is where reading stands now, past the faulty line, not where the record began.
bool TreadE00::Damaged(const std::string& fault) {
    Report(fault + " at byte " + std::to_string(Position()) + "; the section ends there");
    return false;
}

// Expects the file at its start and leaves it at the first record of the section chosen. `mode`
// becomes 2 for arcs and the polygons made of them, 3 for labels, 0 for neither.
bool TreadE00::FindSections() {
    mode = 0;
    m_compressed = false;
    std::string line;
    ReadE00Line(line);
    if (Trimmed(FixedField(line, 4, 8)).starts_with("1"))
        m_compressed = true;
    ReadE00Line(line);
    if (line.starts_with("ARC"))
        mode = 2;
    else if (line.starts_with("LAB"))
        mode = 3;
    if (mode == 2) {
        // Two lines are read ahead to tell an empty ARC section from a filled one. When there are
        // arcs, the first two lines of the file are read again, which puts the position back on
        // the first arc.
        std::string first, second;
        ReadE00Line(first);
        ReadE00Line(second);
        if (second.starts_with("LAB")) {
            // The ARC section was empty: its terminator came straight after its title.
            mode = 3;
            line = second;
        } else {
            // The "EXP" line is plain text in a compressed file too.
            const bool compressed = m_compressed;
            Rewind();
            m_compressed = false;
            ReadE00Line(first);
            m_compressed = compressed;
            ReadE00Line(line);
        }
    }
    // The digit after the title is the precision: "ARC  3" gives 3, anything else 2. After an
    // empty ARC section `line` is the LAB title, so the digit comes from there.
    if (mode > 0)
        m_precision = Trimmed(line.substr(3)) == "3" ? 3 : 2;
    return mode > 0;
}

void TreadE00::ReadHeader() {
    ForgetArcs();
    m_arcsIndexed = m_palFound = m_palDone = false;
    m_nextArc = 0;
    m_counter = 0;
    FindSections();
}

// Reads the arc at the present position and notes under its number where it starts, so that
// `NextIndexedArc` can return to it. False at the closing "-1", at the end of the file or on a
// damaged record. When a number occurs twice, the later position replaces the earlier.
bool TreadE00::ReadArc(gobRec* obj) {
    ClearObjectNodes(obj);
    std::string line;
    int64_t start = Position();
    bool got = false;
    while ((got = ReadE00Line(line)) && Trimmed(line).empty())
        start = Position();
    if (!got)
        return false;
    const std::string number = Trimmed(FixedField(line, 1, kIntegerWidth));
    if (number == "-1")
        return false;
    const int64_t arcNumber = IntegerAt(line, 0);
    // The position table is sized by this number, so it is bounded before the resize: a file of
    // 8000 bytes admits numbers up to 1000.
    if (arcNumber < 0 || arcNumber > FileSize() / kLeastArcBytes)
        return Damaged("arc number " + number + " is more than the file can hold");
    if (static_cast<size_t>(arcNumber) >= m_arcPositions.size())
        m_arcPositions.resize(static_cast<size_t>(arcNumber) + 1, -1);
    m_arcPositions[static_cast<size_t>(arcNumber)] = start;
    m_lastArcNumber = arcNumber;
    SetObjectString(obj->id, number);
    const int64_t vertexCount = IntegerAt(line, 6);
    if (!CountFits(vertexCount))
        return Damaged("arc " + number + " claims " + std::to_string(vertexCount) + " vertices");
    obj->kind = vertexCount == 1 ? ObjectPoint : ObjectLine;
    const size_t width = static_cast<size_t>(CoordinateWidth(m_precision));
    // Precision 3 has one point on a line, precision 2 has two. Three vertices at precision 2 take
    // two lines: the second vertex comes from the right half of the first line, the third from a
    // new one.
    for (int64_t vertex = 0; vertex < vertexCount; ++vertex) {
        size_t column = 1;
        if (m_precision == 3 || vertex % 2 == 0)
            ReadE00Line(line);
        else
            column = 1 + 2 * width;
        AddObjectNode(obj, NumberAt(line, column, width), NumberAt(line, column + width, width));
    }
    // An arc of no vertices has no ends to mark. The flag set here travels through
    // `KeepArcVertices` into the polygon rings, where it marks the points at which arcs meet.
    if (obj->count > 0) {
        obj->first->flag |= NodeKeep;
        obj->last->flag |= NodeKeep;
    }
    return true;
}

// Adds its vertex without clearing the object, so the caller must do that before each call. The
// box lines are read only to leave the file at the next label.
bool TreadE00::ReadLabel(gobRec* obj) {
    obj->kind = ObjectPoint;
    std::string line;
    if (!ReadE00Line(line))
        return false;
    const std::string id = Trimmed(FixedField(line, 1, kIntegerWidth));
    if (id == "-1" || id.empty())
        return false;
    SetObjectString(obj->id, id);
    // Label id and polygon id come first; the point follows them.
    const size_t width = static_cast<size_t>(CoordinateWidth(m_precision));
    AddObjectNode(obj, NumberAt(line, 1 + 2 * kIntegerWidth, width),
                  NumberAt(line, 1 + 2 * kIntegerWidth + width, width));
    // The label's box.
    ReadE00Line(line);
    if (m_precision == 3)
        ReadE00Line(line);
    ++m_counter;
    return true;
}

// Does not touch `m_arcsIndexed`: a caller must clear that flag too, or fill the arrays again.
void TreadE00::ForgetArcs() {
    m_arcPositions.clear();
    m_arcVertices.clear();
    m_arcFirstVertex.clear();
    m_arcVertexCount.clear();
    m_lastArcNumber = -1;
}

// Must follow the `ReadArc` that read this arc, because the number comes from `m_lastArcNumber`.
// The vertices of all arcs lie end to end in one array: arc 1 with three vertices and then arc 4
// with two start at 0 and 3, while the unused numbers between them keep -1.
void TreadE00::KeepArcVertices(const gobRec& arc) {
    if (m_lastArcNumber < 0)
        return;
    const size_t number = static_cast<size_t>(m_lastArcNumber);
    if (number >= m_arcFirstVertex.size()) {
        m_arcFirstVertex.resize(number + 1, -1);
        m_arcVertexCount.resize(number + 1, 0);
    }
    m_arcFirstVertex[number] = static_cast<int64_t>(m_arcVertices.size());
    m_arcVertexCount[number] = arc.count;
    for (const gobNodeRec* node = arc.first.get(); node != nullptr; node = node->next.get())
        m_arcVertices.push_back({static_cast<double>(node->x), static_cast<double>(node->y), node->flag});
}

// Reads the whole ARC section once and leaves the file just behind it, which is where
// `ReadPolygon` starts looking for the PAL title. `FindSections` sets `mode` anew, so the caller's
// value is put back.
void TreadE00::IndexArcs() {
    const int32_t keptMode = mode;
    Rewind();
    FindSections();
    mode = keptMode;
    ForgetArcs();
    if (!m_work)
        m_work = NewObjectRecord();
    while (ReadArc(m_work.get()))
        KeepArcVertices(*m_work);
    m_arcsIndexed = true;
}

// Fills the list with the signed arc numbers of one polygon, zeros included. False at the closing
// "-1", on a blank count, at the end of the file or when the count cannot fit.
bool TreadE00::ReadPalRecord(std::vector<int32_t>& arcNumbers) {
    arcNumbers.clear();
    std::string line;
    if (!ReadE00Line(line))
        return false;
    const std::string count = Trimmed(FixedField(line, 1, kIntegerWidth));
    if (count == "-1" || count.empty())
        return false;
    const int64_t arcCount = IntegerAt(line, 0);
    if (!CountFits(arcCount))
        return Damaged("a polygon claims " + count + " arcs");
    // At precision 3 the polygon's box runs on to a second line, which must be passed before the
    // arc list.
    if (m_palPrecision == 3)
        ReadE00Line(line);
    // Each arc has three fields and two arcs share a line, so the arc number is field 0 or field
    // 3; the other two fields are not used. Three arcs take two lines.
    for (int64_t triple = 0; triple < arcCount; ++triple) {
        size_t field = 0;
        if (triple % 2 == 0)
            ReadE00Line(line);
        else
            field = 3;
        const int64_t arc = IntegerAt(line, field);
        // The lower bound is -INT32_MAX, not INT32_MIN, because `BuildPolygon` takes the absolute
        // value, which INT32_MIN does not have in 32 bits.
        arcNumbers.push_back(static_cast<int32_t>(std::clamp<int64_t>(arc, -INT32_MAX, INT32_MAX)));
    }
    return true;
}

// Joins the kept arcs into closed rings. A negative number runs its arc backwards and a 0 starts
// another ring: 5, -3, 0, 7 gives one ring of arc 5 and reversed arc 3, and a second of arc 7.
// Needs the arcs indexed beforehand; the counter goes up even when no ring results.
void TreadE00::BuildPolygon(gobRec* obj, const std::vector<int32_t>& arcNumbers) {
    ClearObjectNodes(obj);
    obj->kind = ObjectPolygon;
    ++m_counter;
    SetObjectString(obj->id, std::to_string(m_counter));
    std::vector<Tvertex> ring;
    const auto closeRing = [&]() {
        // An open ring gets a copy of its first vertex at the end: A, B, C becomes A, B, C, A.
        // Rings of one or two vertices are dropped.
        if (ring.size() > 2 && !SamePoint(ring.front(), ring.back())) {
            ring.back().flag = 0;
            ring.push_back({ring.front().x, ring.front().y, NodeKeep});
        }
        if (ring.size() > 2) {
            if (obj->count > 0) {
                // Pen-up goes on the last vertex of the ring before, and only when a further ring
                // is really added, so the last ring never ends with it.
                obj->last->flag |= NodePenUp;
                obj->flags |= ObjectSeveralParts;
            }
            for (const Tvertex& vertex : ring)
                AddObjectNodeFlagged(obj, vertex.flag, vertex.x, vertex.y);
        }
        ring.clear();
    };
    for (const int32_t arc : arcNumbers) {
        if (arc == 0) {
            closeRing();
            continue;
        }
        const size_t number = static_cast<size_t>(std::abs(arc));
        // An arc number that was not found in the ARC section is passed over, and the ring goes on
        // with the next arc.
        if (number >= m_arcFirstVertex.size() || m_arcFirstVertex[number] < 0)
            continue;
        const auto first = m_arcVertices.begin() + m_arcFirstVertex[number];
        const auto last = first + m_arcVertexCount[number];
        // Neighbouring arcs share their end point, which must stand in the ring once: arcs of 4
        // and 3 vertices make 6. The flag of the later copy stays.
        const auto append = [&ring](const Tvertex& vertex) {
            if (!ring.empty() && SamePoint(ring.back(), vertex))
                ring.back().flag = vertex.flag;
            else
                ring.push_back(vertex);
        };
        if (arc > 0)
            std::for_each(first, last, append);
        else
            std::for_each(std::make_reverse_iterator(last), std::make_reverse_iterator(first), append);
    }
    closeRing();
}

// The first call finds the PAL title, searching on from where `IndexArcs` or `GetExtents` left the
// file. Later calls go on from `m_palPosition`, so other reading between them does no harm. Once
// `m_palDone` is set, each call returns false.
bool TreadE00::ReadPolygon(gobRec* obj) {
    std::vector<int32_t> arcNumbers;
    if (!m_palFound) {
        if (m_palDone)
            return false;
        if (!m_arcsIndexed)
            IndexArcs();
        std::string line;
        bool got = false;
        while ((got = ReadE00Line(line)) && LowerText(FirstToken(line)) != "pal") {
        }
        if (!got) {
            m_palDone = true;
            return false;
        }
        // Here 3 is the fallback, unlike in `FindSections`. The inner trim leaves "PAL" in front,
        // so cutting three characters cannot run past the end of the line.
        m_palPrecision = Trimmed(Trimmed(line).substr(3)) == "2" ? 2 : 3;
        m_palFound = true;
        m_counter = 0;
        // The first record is the coverage's outer polygon.
        if (!ReadPalRecord(arcNumbers)) {
            m_palDone = true;
            return false;
        }
        m_palPosition = Position();
    }
    if (m_palDone)
        return false;
    Seek(m_palPosition);
    if (!ReadPalRecord(arcNumbers)) {
        m_palDone = true;
        return false;
    }
    m_palPosition = Position();
    BuildPolygon(obj, arcNumbers);
    Seek(m_palPosition);
    // A polygon whose rings all had two vertices or fewer has nothing to show; its number stays
    // taken, so that the numbers still match the table's records.
    while (obj->count == 0) {
        if (!ReadPalRecord(arcNumbers)) {
            m_palDone = true;
            return false;
        }
        m_palPosition = Position();
        BuildPolygon(obj, arcNumbers);
        Seek(m_palPosition);
    }
    // `BuildPolygon` closes a ring with an exact copy of its first vertex, so this meets only a
    // ring whose ends lie within 1e-10 of each other but are not equal. Such an object is given
    // out as a line.
    if ((obj->flags & ObjectSeveralParts) == 0 && obj->count > 0 &&
        (obj->first->x != obj->last->x || obj->first->y != obj->last->y))
        obj->kind = ObjectLine;
    return true;
}

// Gives the arcs in the order of their numbers, not of the file. Numbers without an arc are
// skipped, and so is an arc that `ReadArc` refuses, so one damaged record does not end the
// reading.
bool TreadE00::NextIndexedArc(gobRec* obj) {
    if (!m_arcsIndexed)
        IndexArcs();
    while (m_nextArc < m_arcPositions.size()) {
        const int64_t position = m_arcPositions[m_nextArc++];
        if (position < 0)
            continue;
        Seek(position);
        if (ReadArc(obj))
            return true;
    }
    return false;
}

bool TreadE00::ReadObject(gobRec* obj) {
    ClearObjectNodes(obj);
    obj->flags = 0;
    SetObjectString(obj->name, "");
    switch (mode) {
    case 3:
        return ReadLabel(obj);
    case 2:
        if (ReadPolygon(obj))
            return true;
        // The counter is above 0 once `BuildPolygon` has run, so this is the plain end of the
        // polygons. At 0 no polygon record followed, and `mode` stays 1 for the calls after this
        // one.
        if (m_counter > 0)
            return false;
        // No PAL section: the coverage's arcs as lines.
        mode = 1;
        m_nextArc = 0;
        return NextIndexedArc(obj);
    case 1:
        return NextIndexedArc(obj);
    default:
        return false;
    }
}

// Measures labels or arcs by reading the whole section, then sets the state so that `ReadObject`
// starts from the first object again. Polygons need no pass of their own, as their vertices come
// from the arcs.
void TreadE00::GetExtents(double& minX, double& minY, double& maxX, double& maxY) {
    minX = minY = niRead::NoExtentMin;
    maxX = maxY = niRead::NoExtentMax;
    const int32_t keptMode = mode;
    Rewind();
    FindSections();
    // A reading that had already fallen back to arcs as lines (1) keeps that mode, although the
    // file itself says 2. When either value is 3, the mode just found counts.
    if (keptMode > 0 && mode > 0)
        mode = keptMode == 3 || mode == 3 ? mode : keptMode;
    const int64_t start = Position();
    gobRecPtr obj = NewObjectRecord();
    if (mode == 3) {
        while (ReadLabel(obj.get())) {
            Widen(*obj, minX, minY, maxX, maxY);
            ClearObjectNodes(obj.get());
        }
        Seek(start);
        m_counter = 0;
        return;
    }
    if (mode == 0)
        return;
    ForgetArcs();
    while (ReadArc(obj.get())) {
        Widen(*obj, minX, minY, maxX, maxY);
        KeepArcVertices(*obj);
    }
    // The arcs are kept from this pass, so `ReadPolygon` need not index them again and searches
    // for PAL from here, just behind the ARC section.
    m_arcsIndexed = true;
    m_palFound = m_palDone = false;
    m_nextArc = 0;
    m_counter = 0;
}

// Finds the polygon attribute table, turns its item list into DBF fields and copies the records.
// False when the table is not found, claims too much, or cannot be made or put in place.
bool TreadE00::WriteAttributeTable(const std::string& dbasePath) {
    std::string tableName = LowerText(FileNamePart(m_path));
    if (tableName.size() < 3)
        return false;
    // Only the last three characters are replaced, so the dot stays: "roads.e00" looks for
    // "roads.pat".
    tableName = tableName.substr(0, tableName.size() - 3) + "pat";
    Rewind();
    std::string line;
    bool got = false;
    while ((got = ReadE00Line(line)) && LowerText(FirstToken(line)).find(tableName) == std::string::npos) {
    }
    if (!got) {
        Report("no attribute table " + tableName + " in the file");
        return false;
    }
    const std::vector<std::string> tokens = Tokens(line);
    // The fourth word of the table's title line is the number of items, the sixth the number of
    // records. A shorter line counts as 0.
    const int64_t itemCount = tokens.size() > 3 ? LeadingInteger(tokens[3]) : 0;
    const int64_t recordCount = tokens.size() > 5 ? LeadingInteger(tokens[5]) : 0;
    if (!CountFits(itemCount) || !CountFits(recordCount)) {
        Damaged("the table " + tableName + " claims more items or records than the file holds");
        return false;
    }
    struct Titem {
        int type = 0;
        int width = 0;
        int decimals = 0;
    };
    std::vector<Titem> items;
    std::string fields = "KT_ID,10,N,0\r\n";
    for (int64_t item = 0; item < itemCount; ++item) {
        ReadE00Line(line);
        const std::string name = Trimmed(FixedField(line, 1, 16));
        Titem entry;
        entry.type = LeadingInteger(FixedField(line, 36, 2));
        // The width is kept from 1 to 254, the most a DBF text column holds. It is used for types
        // 20 and 30 only; the others have fixed columns.
        const int width = std::clamp(LeadingInteger(FixedField(line, 17, 3)), 1, 254);
        char kind = 'N';
        switch (entry.type) {
        case 20:
            entry.width = width;
            kind = width == 1 ? 'L' : 'C';
            break;
        case 30:
            entry.width = width;
            break;
        case 40:
        case 60:
            entry.width = 16;
            entry.decimals = 6;
            break;
        default: // 50 and anything unknown: a binary integer
            entry.width = 10;
            break;
        }
        items.push_back(entry);
        fields += name + "," + std::to_string(entry.width) + "," + kind + "," +
                  std::to_string(entry.decimals) + "\r\n";
    }
    // The table is built in the temporary folder and put in place whole.
    const std::string fieldList = TempFolder() + "def.txt";
    const std::string work = TempFolder() + "e00 table.dbf";
    std::string error;
    const bool made =
        platform::ReplaceFileContent(fieldList, fields) && WriteDbfHeader(work, fieldList, &error) > 0;
    DeleteFileIfThere(fieldList);
    nDataRead::TdataRead table;
    if (!made || !table.Open(work)) {
        DeleteFileIfThere(work);
        Report("the table " + dbasePath + " cannot be made" + (error.empty() ? "" : ": " + error));
        return false;
    }
    // Blanks missing at the end of a line are put back to make 80 columns. Without them, a value
    // running on to the next line would be joined in the wrong place.
    const auto padded = [](std::string text) {
        if (text.size() < 80)
            text.resize(80, ' ');
        return text;
    };
    for (int64_t k = 1; k <= recordCount; ++k) {
        const int32_t record = table.AppendRecord();
        ProgressPercent(PercentRead());
        // The first record belongs to the outer polygon, which `ReadPolygon` passes over, and gets
        // 0. The second gets 1, the number `BuildPolygon` gives the first polygon returned, so
        // KT_ID ties the table to the objects.
        table.SetReal(0, record, static_cast<double>(k - 1));
        ReadE00Line(line);
        std::string rest = padded(line);
        for (size_t item = 0; item < items.size(); ++item) {
            const Titem& entry = items[item];
            // The characters a value takes in the file can differ from its column: type 50 takes
            // 11 for a column of 10, type 60 takes 24 or 14 for one of 16. Using the column width
            // would shift every value after it.
            size_t take = static_cast<size_t>(entry.width);
            if (entry.type == 50)
                take = 11;
            else if (entry.type == 60)
                take = m_precision == 3 ? 24 : 14;
            else if (entry.type == 40)
                take = 14;
            // A value may cross a line end: 14 characters from column 75 take 6 here and 8 from
            // the next line. At the end of the file the loop stops, and the value is what remains.
            while (rest.size() < take && !AtEnd()) {
                ReadE00Line(line);
                rest += padded(line);
            }
            std::string value = Trimmed(rest.substr(0, std::min(take, rest.size())));
            rest.erase(0, std::min(take, rest.size()));
            // A text item of one character has a logical column: a capital T or Y counts as true,
            // anything else, blank included, as false.
            if (entry.type == 20 && entry.width == 1)
                value = !value.empty() && (value[0] == 'T' || value[0] == 'Y') ? "Y" : "N";
            else if (entry.type == 40 || entry.type == 60)
                value = FormatFixed(static_cast<double>(NumberOrZero(value)), entry.decimals);
            // A value that does not fit its column is left blank.
            if (entry.type == 20 && entry.width == 1)
                table.SetBoolean(static_cast<int>(item) + 1, record, value == "Y");
            else
                table.SetText(static_cast<int>(item) + 1, record, value);
        }
    }
    // The table must be closed before the copy, so that the work file is complete on disk.
    table.Close();
    const bool placed = platform::CopyFileReplacing(work, dbasePath);
    DeleteFileIfThere(work);
    if (!placed)
        Report(dbasePath + ": the table cannot be written there; the old one stays");
    return placed;
}
