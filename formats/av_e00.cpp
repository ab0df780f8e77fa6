// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_e00.h"
#include "formats/ObjectBounds.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nOS.h"
#include "platform/PlainText.h"
#include "vector/nVectorFile.h"

#include <algorithm>
#include <limits>

namespace av_e00 {

namespace {

// Reads Arc/Info export (E00) files, plain or compressed, as labels, polygons or lines. ReadHeader
// takes the compression, kind and precision from the first two lines, and all lines come through
// ReadE00Line. GetExtents passes once over the first section: labels are then read again from its
// start, while arcs stay in `m_arcs`, from which ReadPolygon builds rings and NextArcAsLine gives
// lines when no polygon comes. Polygons name arcs by their place in that list, so it is filled
// before the PAL section is read. Columns makes a scan of its own and restores the reading state.
constexpr double BoundsStart = 2147483647.0;

std::string Trimmed(const std::string& text) {
    return platform::Trim(text, platform::kBlank);
}

// The first blank-separated field, taken off the line; an empty field is a single blank.
std::string NextField(std::string& line) {
    // Fields are padded with blanks, so the line is trimmed before each split.
    line = Trimmed(line);
    std::string field;
    nOS::Tos::SplitField(line, ' ', field);
    return field.empty() ? std::string(" ") : field;
}

// The first count characters, taken off the line.
std::string TakeFront(std::string& line, size_t count) {
    std::string front = line.substr(0, std::min(count, line.size()));
    line.erase(0, front.size());
    return front;
}

// Cut by width and not at blanks, so neighbours that touch are still told apart.
std::string NextFixedField(std::string& line) {
    return Trimmed(TakeFront(line, 10));
}

// Text that is no number counts as 0, which callers meet as an empty count or, in an arc list, as
// the mark between rings.
int32_t IntegerOf(const std::string& text) {
    int32_t value = 0;
    return ParseInteger(Trimmed(text), value) ? value : 0;
}

// Characters from a one-based position, as many as there are.
std::string Slice(const std::string& text, size_t from, size_t count) {
    return from - 1 < text.size() ? text.substr(from - 1, count) : std::string();
}

void TakeInBounds(shapeRec& geometry, double x, double y, bool first) {
    if (first) {
        geometry.minX = geometry.maxX = x;
        geometry.minY = geometry.maxY = y;
        return;
    }
    geometry.minX = std::min(geometry.minX, x);
    geometry.minY = std::min(geometry.minY, y);
    geometry.maxX = std::max(geometry.maxX, x);
    geometry.maxY = std::max(geometry.maxY, y);
}

} // namespace

// Returns false so that a reader can end with it; in the middle of an arc or polygon the callers
// ignore the result and keep the part already read.
bool TreadE00::Stopped(const std::string& fault) {
    // Once a file: the extents pass and the reading after it meet the same damage.
    if (!m_stopReported)
        LogVectorLine(FileNameOf(FileName()) + ": reading stopped at byte " + std::to_string(Position()) + ": " +
                      fault);
    m_stopReported = true;
    return false;
}

// A rough upper limit, asked for before memory is reserved or columns are made: with 500 bytes
// left, a count of 501 is refused.
bool TreadE00::CountFits(int64_t count) const {
    return count >= 0 && count <= Size() - Position();
}

// Numbers fill 21 characters at precision 3 and 14 otherwise. Each call shortens the line, so x
// has to be read before y.
double TreadE00::NextNumber(std::string& line, int32_t precision) const {
    return static_cast<double>(NumberOrZero(TakeFront(line, precision == 3 ? 21 : 14)));
}

bool TreadE00::ReadE00Line(std::string& line) {
    line.clear();
    // After one overlong line the reading stays shut until ReadHeader clears the flag; Columns
    // lifts it only for its own scan.
    if (m_lineTooLong)
        return false;
    if (!m_compressed) {
        const int64_t start = Position();
        const bool read = ReadLine(line);
        if (line.size() > MaxE00LineLength) {
            line.clear();
            return LineTooLong(start);
        }
        return read;
    }
    // The end mark alone takes two characters, so fewer bytes cannot hold another line.
    if (Size() - Position() < 2)
        return false;
    // Compressed data runs on over physical lines; only "~}" ends a line, and line feeds are
    // left out wherever they fall.
    const int64_t start = Position();
    TE00LineDecoder decoder(MaxE00LineLength);
    while (!AtEnd()) {
        const char c = static_cast<char>(ReadChar());
        if (c != '\n' && decoder.Take(c))
            break;
    }
    if (!decoder.Finish(line)) {
        line.clear();
        return LineTooLong(start);
    }
    return true;
}

bool TreadE00::LineTooLong(int64_t start) {
    m_lineTooLong = true;
    LogVectorLine(FileNameOf(FileName()) + ": the line at byte " + std::to_string(start) +
                  " is longer than " + std::to_string(MaxE00LineLength) +
                  " characters; the reading stops there");
    return false;
}

bool TreadE00::ReadHeader() {
    m_kind = 0;
    m_stopReported = false;
    m_compressed = false;
    m_lineTooLong = false;
    std::string line;
    ReadE00Line(line);
    // The first line is read as plain text because it tells how the rest is stored: "EXP 1 /DATA"
    // gives "1 /DATA" from character 4 on and means compressed, "EXP 0 /DATA" does not.
    m_compressed = Trimmed(Slice(line, 4, 8)).starts_with("1");
    ReadE00Line(line);
    // An ARC section is first taken as polygons (6); ReadObject changes to lines (2) when none
    // comes. Another section leaves the kind at 0, and TE00FormatReader::Open then fails.
    if (line.starts_with("ARC"))
        m_kind = 6;
    else if (line.starts_with("LAB"))
        m_kind = 1;
    if (m_kind != 0)
        m_precision = IntegerOf(Slice(line, 4, line.size())) == 3 ? 3 : 2;
    m_startPosition = Position();
    m_headerRead = m_kind != 0;
    return m_headerRead;
}

void TreadE00::GetExtents(double& minX, double& minY, double& maxX, double& maxY) {
    Rewind();
    m_headerRead = false;
    if (!ReadHeader())
        return;
    // ReadArc appends, so arcs left from an earlier pass would come out twice as lines.
    m_arcs.clear();
    m_arcIds.clear();
    m_arcsComplete = m_palFound = m_palDone = false;
    m_nextArc = 0;
    m_featuresRead = 0;
    shapeRec scratch;
    bool first = true;
    while (ReadForExtents(scratch)) {
        ReportPassProgress(readerProgress, PercentDone());
        if (scratch.chains.empty() || scratch.chains[0].empty())
            continue;
        if (first) {
            minX = scratch.minX;
            minY = scratch.minY;
            maxX = scratch.maxX;
            maxY = scratch.maxY;
            first = false;
        } else {
            minX = std::min(minX, scratch.minX);
            minY = std::min(minY, scratch.minY);
            maxX = std::max(maxX, scratch.maxX);
            maxY = std::max(maxY, scratch.maxY);
        }
    }
    // Labels are not kept, so the reading goes back to the first one. Arcs are in memory by now,
    // and the position stays behind them, where the search for the PAL section begins.
    if (m_kind == 1)
        Seek(m_startPosition);
    else
        m_arcsComplete = true;
    ReportPassProgress(readerProgress, -1);
}

// With kind 6 the arcs are measured and not the polygons, which cannot be built before the arcs
// are read; this pass also fills `m_arcs`.
bool TreadE00::ReadForExtents(shapeRec& geometry) {
    return m_kind == 1 ? ReadLabel(geometry) : ReadArc(geometry);
}

bool TreadE00::ReadArc(shapeRec& geometry) {
    SharedUtil().ClearShape(geometry);
    std::string line;
    do {
        if (!ReadE00Line(line))
            return Stopped("the file ends inside the ARC section, after " + std::to_string(m_arcs.size()) + " arcs");
    } while (Trimmed(line).empty());
    const std::string number = NextFixedField(line);
    if (number == "-1")
        return false;
    geometry.id = IntegerOf(number);
    std::string field;
    // The header line has seven fields of ten characters. Only the first, the number, and the
    // last, the vertex count at characters 61 to 70, are used.
    for (int i = 0; i < 6; ++i)
        field = NextFixedField(line);
    const int32_t vertexCount = IntegerOf(field);
    if (!CountFits(vertexCount))
        return Stopped("arc " + number + " claims " + field + " vertices, more than the file holds");
    geometry.kind = vertexCount == 1 ? 1 : 2;
    geometry.chains.resize(1);
    Txyvalues& chain = geometry.chains[0];
    chain.reserve(static_cast<size_t>(vertexCount));
    for (int32_t i = 0; i < vertexCount; ++i) {
        // At precision 3 a vertex has its own line; at precision 2 a line holds two, so five
        // vertices take three lines, read at i = 0, 2 and 4.
        if ((m_precision == 3 || i % 2 == 0) && !ReadE00Line(line)) {
            Stopped("the file ends inside arc " + number + ", after " + std::to_string(i) + " of " +
                    std::to_string(vertexCount) + " vertices");
            break;
        }
        const double x = NextNumber(line, m_precision);
        const double y = NextNumber(line, m_precision);
        chain.push_back({x, y});
        TakeInBounds(geometry, x, y, i == 0);
    }
    // Even an arc without vertices goes in, because a polygon's arc 3 means the third entry here,
    // whatever id the arc carries.
    m_arcs.push_back(chain);
    m_arcIds.push_back(geometry.id);
    return true;
}

bool TreadE00::ReadLabel(shapeRec& geometry) {
    SharedUtil().ClearShape(geometry);
    geometry.kind = 1;
    std::string line;
    if (!ReadE00Line(line))
        return Stopped("the file ends inside the LAB section, after " + std::to_string(m_featuresRead) +
                       " labels");
    const std::string id = NextField(line);
    if (id == "-1")
        return false;
    geometry.id = IntegerOf(id);
    // A negative x follows the polygon number without a blank between them.
    const size_t start = std::min(line.find(' '), line.find('-'));
    // The cut keeps the blank or the minus sign as the first character, so the fixed widths hold:
    // "2-1.2345670E+02" leaves "-1.2345670E+02", exactly 14 characters.
    std::string coordinates = start == std::string::npos ? std::string() : line.substr(start);
    const double x = NextNumber(coordinates, m_precision);
    const double y = NextNumber(coordinates, m_precision);
    geometry.chains.push_back({{x, y}});
    TakeInBounds(geometry, x, y, true);
    // The label's further lines, two at precision 3 and one otherwise, are not used but must be
    // taken, or the next call would read them as a new label.
    ReadE00Line(line);
    if (m_precision == 3)
        ReadE00Line(line);
    ++m_featuresRead;
    return true;
}

bool TreadE00::ReadPolygon(shapeRec& geometry) {
    // Done once: `m_palFound` means that the search is over, and `m_palDone` tells whether it
    // failed.
    if (!m_palFound) {
        // Without an extents pass the arcs are still unread; they stand ahead of the polygons and
        // must be in memory first.
        if (!m_arcsComplete) {
            shapeRec scratch;
            while (ReadArc(scratch)) {
            }
            m_arcsComplete = true;
        }
        std::string line;
        bool found = false;
        while (!found && ReadE00Line(line))
            found = LowerText(NextField(line)) == "pal";
        m_palFound = true;
        m_palDone = !found;
        m_featuresRead = 0;
        // Here anything but "2" counts as precision 3, whereas ReadHeader takes anything but 3 as
        // 2.
        if (found)
            m_palPrecision = Trimmed(line) == "2" ? 2 : 3;
    }
    if (m_palDone || AtEnd())
        return false;
    if (!ReadPalRecord(geometry)) {
        // Past its "-1" the section is over: what follows belongs to other sections.
        m_palDone = true;
        return false;
    }
    return true;
}

bool TreadE00::ReadPalRecord(shapeRec& geometry) {
    std::string line;
    if (!ReadE00Line(line))
        return Stopped("the file ends inside the PAL section, after " + std::to_string(m_featuresRead) +
                       " polygons");
    const std::string countText = NextField(line);
    int32_t arcCount = 0;
    if (countText == "-1")
        return false;
    if (!ParseInteger(countText, arcCount) || !CountFits(arcCount))
        return Stopped("polygon " + std::to_string(m_featuresRead + 1) + " has an arc count of \"" + countText +
                       "\"");
    // At precision 3 the record's opening runs over a second line, which is taken here so that the
    // next one read starts the arc list.
    if (m_palPrecision == 3)
        ReadE00Line(line);
    TiList arcNumbers;
    arcNumbers.reserve(static_cast<size_t>(arcCount));
    // A line holds two arcs of three fields each, and only the first field is used: three arcs
    // take two lines, read at i = 0 and 2.
    for (int32_t i = 0; i < arcCount; ++i) {
        if (i % 2 == 0 && !ReadE00Line(line)) {
            Stopped("the file ends inside polygon " + std::to_string(m_featuresRead + 1) + ", after " +
                    std::to_string(i) + " of " + std::to_string(arcCount) + " arcs");
            break;
        }
        arcNumbers.push_back(IntegerOf(NextField(line)));
        NextField(line);
        NextField(line);
    }
    BuildPolygon(geometry, arcNumbers);
    return true;
}

// Joins arcs into rings, with a 0 in the list ending one ring and starting the next: {1, -2, 0, 3}
// makes a ring of arcs 1 and 2 and another of arc 3, provided each has more than two points.
void TreadE00::BuildPolygon(shapeRec& geometry, const TiList& arcNumbers) {
    Tutil& util = SharedUtil();
    util.ClearShape(geometry);
    geometry.kind = 6;
    // The id is a running number, and the same count tells ReadObject that the file does have
    // polygons.
    geometry.id = ++m_featuresRead;
    // The box starts inside out so that the first point sets both sides; a polygon without points
    // keeps it so.
    geometry.minX = geometry.minY = BoundsStart;
    geometry.maxX = geometry.maxY = -BoundsStart;
    Txyvalues ring;
    double smallestX = std::numeric_limits<double>::infinity();
    bool smallestInRing = false;
    int32_t smallestChain = -1;
    auto finishRing = [&] {
        for (const TxyRec& point : ring) {
            geometry.minX = std::min(geometry.minX, point.x);
            geometry.minY = std::min(geometry.minY, point.y);
            geometry.maxX = std::max(geometry.maxX, point.x);
            geometry.maxY = std::max(geometry.maxY, point.y);
            // Holes lie inside the outer ring, so the ring that reaches furthest left is taken as
            // the outer one. On a tie the earlier ring stays chosen.
            if (point.x < smallestX) {
                smallestX = point.x;
                smallestInRing = true;
            }
        }
        if (ring.size() > 2) {
            const TxyRec& firstPoint = ring.front();
            if (firstPoint.x != ring.back().x || firstPoint.y != ring.back().y)
                ring.push_back(firstPoint);
            geometry.chains.push_back(std::move(ring));
            if (smallestInRing)
                smallestChain = static_cast<int32_t>(geometry.chains.size()) - 1;
        } else if (smallestInRing) {
            // The ring with the smallest x is dropped as too short, so the order of the chains
            // stays as it is unless a later ring reaches further left.
            smallestChain = -1;
        }
        smallestInRing = false;
        // Moved from or not, the ring must be empty before the next arcs are appended.
        ring.clear();
    };
    for (const int32_t number : arcNumbers) {
        if (number == 0) {
            finishRing();
            continue;
        }
        // Arc numbers start at 1: 3 and -3 both pick m_arcs[2] and differ only in the flag passed
        // on. The 64-bit type keeps the lowest int32_t from overflowing when negated.
        const int64_t arcIndex = (number > 0 ? int64_t{number} : -int64_t{number}) - 1;
        // An arc that was not read, as after a damaged ARC section, is left out and the ring goes
        // on without it.
        if (arcIndex >= static_cast<int64_t>(m_arcs.size()))
            continue;
        util.AppendXyListEx(ring, m_arcs[static_cast<size_t>(arcIndex)], number < 0);
    }
    finishRing();
    // The outer ring goes first: with rings reaching down to x = 5 and x = 2, `smallestChain` is 1
    // and the two change places. At 0 it is already first, and -1 means there is no candidate.
    if (smallestChain > 0)
        util.SwapChains(geometry.chains, 0, smallestChain);
}

// Works from the arcs in memory, so the file position does not matter.
bool TreadE00::NextArcAsLine(shapeRec& geometry) {
    if (m_nextArc >= m_arcs.size())
        return false;
    geometry.kind = 2;
    geometry.id = m_arcIds[m_nextArc];
    geometry.chains = {m_arcs[m_nextArc]};
    SharedTrig().ListBounds(geometry.minX, geometry.minY, geometry.maxX, geometry.maxY, geometry.chains[0]);
    ++m_nextArc;
    return true;
}

bool TreadE00::ReadObject(shapeRec& geometry) {
    if (!m_headerRead)
        return false;
    SharedUtil().ClearShape(geometry);
    switch (m_kind) {
    case 1:
        return ReadLabel(geometry);
    case 2:
        return NextArcAsLine(geometry);
    case 6:
        if (ReadPolygon(geometry))
            return true;
        // After at least one polygon this is the normal end. With none, because the PAL section is
        // absent, empty or damaged in its first record, the reader changes to lines for good and
        // starts with the first arc.
        if (m_featuresRead != 0)
            return false;
        m_kind = 2;
        m_nextArc = 0;
        return NextArcAsLine(geometry);
    default:
        return false;
    }
}

bool TreadE00::ReadObjectInBox(shapeRec& geometry, double minX, double minY, double maxX, double maxY) {
    return objectbounds::ReadObjectInBox(*this, geometry, minX, minY, maxX, maxY);
}

// Built at the first call and kept even when it stays empty, so the file is searched only once. It
// can be called between objects, since the position and both line flags are put back.
Tcolumns& TreadE00::Columns() {
    if (m_columns)
        return *m_columns;
    m_columns = std::make_unique<Tcolumns>();
    const int64_t resumeAt = Position();
    const bool compressedBefore = m_compressed;
    const bool tooLongBefore = m_lineTooLong;
    // Lets this scan read even when the object reading has stopped at an overlong line; the old
    // value comes back at the end.
    m_lineTooLong = false;
    std::string name = FileName();
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // Drops the three letters of the extension but keeps the dot: "Roads.E00" gives "roads.pat".
    name = LowerText(name.substr(0, name.size() >= 3 ? name.size() - 3 : 0)) + "pat";

    Rewind();
    std::string line;
    // The header line says how the rest is to be read, whether or not the extents were taken.
    m_compressed = false;
    ReadE00Line(line);
    m_compressed = Trimmed(Slice(line, 4, 8)).starts_with("1");
    bool found = false;
    while (!found && ReadE00Line(line)) {
        if (Trimmed(line).empty())
            continue;
        found = LowerText(NextField(line)).find(name) != std::string::npos;
    }
    if (found) {
        NextField(line);
        NextField(line);
        // The count is the fourth field of the line, after the table name and two skipped fields.
        const int32_t columnCount = IntegerOf(NextField(line));
        if (columnCount > 0 && CountFits(columnCount)) {
            m_columns->SetCount(columnCount);
            // When the lines run out early, the remaining columns stay as SetCount made them.
            for (int32_t i = 0; i < columnCount && ReadE00Line(line); ++i) {
                TcolumnRec* column = m_columns->Column(i);
                const int32_t width = IntegerOf(Slice(line, 17, 3));
                column->name = Trimmed(Slice(line, 1, 16));
                // Codes 40, 50 and 60 get fixed widths in place of the one in the file; a code not
                // listed leaves the type untouched.
                switch (IntegerOf(Slice(line, 36, 2))) {
                case 20:
                    column->SetType(width == 1 ? ColumnTypeYesNo : ColumnTypeText);
                    if (width != 1)
                        column->width = width;
                    break;
                case 30:
                    column->SetType(ColumnTypeInteger);
                    column->width = width;
                    break;
                case 40:
                case 60:
                    column->SetType(ColumnTypeDecimal);
                    column->width = 16;
                    column->decimals = 6;
                    break;
                case 50:
                    column->SetType(ColumnTypeInteger);
                    column->width = 10;
                    break;
                default:
                    break;
                }
            }
        }
    }
    m_compressed = compressedBefore;
    m_lineTooLong = tooLongBefore;
    Seek(resumeAt);
    return *m_columns;
}

bool TE00FormatReader::Open(const std::string& path, TvecObject& /*current*/) {
    if (!m_reader.Open(path))
        return false;
    // GetExtents also reads the header and sets up the reading, so it has to run before the kind
    // is checked.
    m_reader.GetExtents(m_extent.minX, m_extent.minY, m_extent.maxX, m_extent.maxY);
    return m_reader.Kind() != 0;
}

bool TE00FormatReader::NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) {
    if (!objectbounds::ReadObjectBetweenCorners(m_reader, current.geometry, x1, y1, x2, y2))
        return false;
    // The reader gives no text besides the number, so it serves as both id and caption.
    current.idText = std::to_string(current.geometry.id);
    current.SetCaption(current.idText);
    return true;
}

} // namespace av_e00
