// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/af_QBB.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nOS.h"
#include "data/af_strings.h"
#include "platform/TextCodec.h"
#include "vector/af_Read.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace af_QBB {

namespace {

// Reads sectioned text geometry files into memory and hands their contents out one object at a
// time. `Load` picks the layout from the first line, then runs one `GeometryReader` per geometry
// over a shared `LineSource`, so the geometries are consumed in file order. A reader takes the
// header, then the sections, and checks references last, because the vertex section ends a
// geometry. Coordinates stay as stored until asked for: `Vertex` and `TakePoint` scale and shift
// them. `NextObject` and `NextObjectInBox` share one counter and one current object, which the
// next match overwrites.
struct UnitRow {
    const char* word;
    double divisor;
};

// A stored integer is divided by the divisor, so 1234500 under "degrees x 10000" becomes 123.45.
// The whole word must match, case included; any other word leaves the geometry's divisor as it
// was, 1 by default.
constexpr UnitRow Units[] = {
    {"metres", 1.0},  {"cm", 0.01},     {"mm", 0.001},    {"km", 1000.0},
    {"yard", 0.9144}, {"foot", 0.3048}, {"inch", 0.0254}, {"degrees x 10000", 10000.0},
};

// Plain number conversions: a text that is no number gives 0.
int32_t IntegerOf(const std::string& text) {
    int32_t value = 0;
    return ParseInteger(nOS::Tos::TrimBlanks(text), value) ? value : 0;
}

double RealOf(const std::string& text) {
    double value = 0;
    return ParseReal(nOS::Tos::TrimBlanks(text), value) ? value : 0.0;
}

// Takes one field off the front of the text per turn: "3,-4,x" gives 3, -4 and 0. A field that is
// no number stays in the list as 0, which refers to no line or loop, so `CheckReferences` later
// drops and logs it.
TiList IntegersOf(std::string text) {
    TiList list;
    while (!text.empty()) {
        std::string field;
        nOS::Tos::SplitCommaField(text, field);
        list.push_back(IntegerOf(field));
    }
    return list;
}

// Cuts at the first "=" only, so "12=caption=Oak" gives "12" and "caption=Oak", and the second
// part can hold further pairs. A line without "=" comes back whole as the first part.
std::pair<std::string, std::string> SplitAtEquals(const std::string& line) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        return {line, std::string()};
    return {line.substr(0, equals), line.substr(equals + 1)};
}

// The lines of the file, trimmed of blanks, with one line that can be handed back.
class LineSource {
public:
    explicit LineSource(af_Read::Tread& file) : m_file(file) {}
    // A line handed back is served before the file is read again. Lines are decoded first and
    // trimmed after, so callers can test `line[0]` directly, and a line of blanks counts as empty.
    bool Next(std::string& line) {
        if (m_pending) {
            line = std::move(*m_pending);
            m_pending.reset();
            return true;
        }
        std::string raw;
        if (!m_file.ReadLine(raw))
            return false;
        line = nOS::Tos::TrimBlanks(platform::DecodeTextBytes(raw));
        return true;
    }
    // There is room for one line only: a second call before the next `Next` would overwrite the
    // first.
    void PutBack(std::string line) { m_pending = std::move(line); }

private:
    af_Read::Tread& m_file;
    std::optional<std::string> m_pending;
};

enum class Section { Points, Lines, Loops, Polygons, Vertices };

struct SectionRow {
    const char* name;
    Section section;
};

// Names are in lower case because `Read` lowers the bracketed text before comparing; they also
// appear in the log lines.
constexpr SectionRow Sections[] = {
    {"points", Section::Points},     {"lines", Section::Lines},       {"loops", Section::Loops},
    {"polygons", Section::Polygons}, {"vertices", Section::Vertices},
};

// Reads one geometry with its section prefix and checks its references.
class GeometryReader {
public:
    GeometryReader(Tgeometry& geometry, LineSource& lines, std::string prefix, std::string fileName,
                   TlogBook& log)
        : m_geometry(geometry), m_lines(lines), m_prefix(std::move(prefix)), m_fileName(std::move(fileName)),
          m_log(log) {}

    // Walks from one bracketed line to the next, skipping whatever belongs to no known section.
    // The sections before the vertices may come in any order, since references are resolved only
    // after all of them are in memory.
    void Read() {
        ReadHeader();
        std::string line;
        while (m_lines.Next(line)) {
            if (line.empty() || line[0] != '[')
                continue;
            const size_t close = line.find(']');
            std::string inside =
                platform::LowerAscii(line.substr(1, close == std::string::npos ? close : close - 1));
            // The prefix is cut by length, not compared: with the prefix "geometry,a," (11
            // characters) "geometry,a,points" leaves "points". For a "[header]" file the prefix is
            // empty and nothing is cut.
            inside.erase(0, std::min(inside.size(), m_prefix.size()));
            const auto row = std::find_if(std::begin(Sections), std::end(Sections),
                                          [&](const SectionRow& r) { return inside == r.name; });
            if (row == std::end(Sections))
                continue;
            ReadSection(*row);
            // The vertices close a geometry. Reading on would consume the sections of the next
            // one, which has its own reader on the same line source.
            if (row->section == Section::Vertices)
                break;
        }
        CheckReferences();
    }

private:
    void Note(const char* section, const std::string& entry, const std::string& fault) {
        m_log.Add(FileNameOf(m_fileName) + ": [" + m_prefix + section + "]" +
                  (entry.empty() ? "" : " entry " + entry) + ": " + fault);
    }

    // Ends at a blank line or at the first bracketed line that is not its own header. In a
    // "[header]" file `Load` has already consumed the header line; in a "[contains]" file it is
    // still ahead and is stepped over here.
    void ReadHeader() {
        const std::string headerLine = platform::LowerAscii("[" + m_prefix + "header]");
        std::string line;
        while (m_lines.Next(line)) {
            if (line.empty())
                break;
            if (line[0] == '[') {
                if (platform::LowerAscii(line) == headerLine)
                    continue;
                // This line opens a section, so `Read` must see it again.
                m_lines.PutBack(line);
                break;
            }
            if (line[0] == '!')
                continue;
            const auto [key, value] = SplitAtEquals(line);
            const std::string word = nOS::Tos::TrimBlanks(value);
            if (nOS::Tos::TrimBlanks(key) == "units") {
                for (const UnitRow& unit : Units)
                    if (word == unit.word)
                        m_geometry.unitDivisor = unit.divisor;
            } else if (nOS::Tos::TrimBlanks(key) == "bounds") {
                std::string rest = word;
                // Missing fields become 0, because an empty field is no number.
                for (int32_t& bound : m_geometry.bounds) {
                    std::string field;
                    nOS::Tos::SplitCommaField(rest, field);
                    bound = IntegerOf(field);
                }
            }
        }
        // Done after the loop because "bounds" may stand before "units". The bounds are integers
        // in the same unit as the vertices and need the same divisor.
        const double divisor = m_geometry.unitDivisor;
        m_geometry.minX = m_geometry.bounds[0] / divisor;
        m_geometry.minY = m_geometry.bounds[1] / divisor;
        m_geometry.maxX = m_geometry.bounds[2] / divisor;
        m_geometry.maxY = m_geometry.bounds[3] / divisor;
    }

    // Reads the count line and then at most that many entries. A bracketed line always ends the
    // section early and is handed back, so a wrong count cannot swallow the section that follows.
    void ReadSection(const SectionRow& row) {
        std::string line;
        if (!m_lines.Next(line))
            return;
        if (!line.empty() && line[0] == '[') {
            m_lines.PutBack(line);
            Note(row.name, "", "no count line");
            return;
        }
        const auto [key, countText] = SplitAtEquals(line);
        // Without "=" the whole line is taken as the count.
        const int32_t count = IntegerOf(line.find('=') == std::string::npos ? key : countText);
        if (count < 0)
            Note(row.name, "", "count " + std::to_string(count) + " is below 0");
        int32_t position = 0;
        // `position` outlives the loop because the check below it compares the entries met with
        // the count. A line without "=" is logged and skipped but still uses up one position.
        for (; position < count; ++position) {
            if (!m_lines.Next(line))
                break;
            if (!line.empty() && line[0] == '[') {
                m_lines.PutBack(line);
                break;
            }
            if (line.find('=') == std::string::npos) {
                Note(row.name, std::to_string(position + 1), "no \"=\" in \"" + line + "\"");
                continue;
            }
            const auto [number, rest] = SplitAtEquals(line);
            ReadEntry(row.section, IntegerOf(number), rest);
        }
        // With a count of 5 and a bracketed line after 3 entries, this logs "count 5 but 3 entries
        // follow". A negative count never gets here, as `position` stays 0.
        if (position < count)
            Note(row.name, "",
                 "count " + std::to_string(count) + " but " + std::to_string(position) + " entries follow");
    }

    // Stores one entry without judging its references. Vertices hold just two integers, so they
    // skip the key parsing that the other kinds need.
    void ReadEntry(Section section, int32_t number, const std::string& rest) {
        TstringKeys keys;
        if (section != Section::Vertices)
            keys.SetCommaText(rest);
        switch (section) {
        case Section::Vertices: {
            std::string text = rest;
            std::string x;
            nOS::Tos::SplitCommaField(text, x);
            // The entry's own number is not kept: a vertex is found by its place in the table,
            // counted from 1. After the split `text` holds what follows the first comma, the y
            // value.
            m_geometry.vertices.emplace_back(IntegerOf(x), IntegerOf(text));
            m_geometry.empty = false;
            break;
        }
        case Section::Points: {
            Tpoint& point = Add(m_geometry.points, number, keys);
            std::string xy = keys.RawValue("xy", "");
            std::string x;
            nOS::Tos::SplitCommaField(xy, x);
            // Points are stored unscaled as real numbers; `TakePoint` applies the divisor and the
            // offset.
            point.x = RealOf(x);
            point.y = RealOf(xy);
            m_geometry.empty = false;
            break;
        }
        case Section::Lines: {
            Tline& line = Add(m_geometry.lines, number, keys);
            line.start = IntegerOf(keys.RawValue("start", "0"));
            line.count = IntegerOf(keys.RawValue("count", "0"));
            line.left = IntegerOf(keys.RawValue("left", "-1"));
            line.right = IntegerOf(keys.RawValue("right", "-1"));
            line.level = IntegerOf(keys.RawValue("level", "0"));
            break;
        }
        case Section::Loops: {
            Tloop loop;
            loop.geometry = &m_geometry;
            loop.index = static_cast<int32_t>(m_geometry.loops.size());
            // A loop without the key gets the single number 0, which `CheckReferences` rejects,
            // leaving the loop empty. Loops carry no number of their own; polygons refer to them
            // by place.
            loop.lines = IntegersOf(keys.RawValue("lines", "0"));
            m_geometry.loops.push_back(std::move(loop));
            break;
        }
        case Section::Polygons: {
            Tpolygon& polygon = Add(m_geometry.polygons, number, keys);
            // Loop numbers from 1 in the file, indexes from 0 in memory; checked later.
            for (const int32_t loop : IntegersOf(keys.RawValue("loops", "0")))
                polygon.loops.push_back(loop - 1);
            break;
        }
        }
    }

    // Appends an entry and fills the part shared by all kinds. The returned reference holds only
    // until the list grows again, so the caller must finish the entry before adding another.
    template <typename Entity>
    Entity& Add(std::vector<Entity>& list, int32_t number, const TstringKeys& keys) {
        Entity& entity = list.emplace_back();
        entity.geometry = &m_geometry;
        entity.index = static_cast<int32_t>(list.size() - 1);
        entity.number = number;
        entity.ReadKeys(keys);
        return entity;
    }

    // Works upwards, as each step relies on the one before: lines are marked valid against the
    // vertex table, loops then drop lines that are not valid, and polygons drop loops left without
    // lines. The later lookups by index in `LoopPoints` and `TakePolygon` depend on this.
    void CheckReferences() {
        const int64_t vertexCount = static_cast<int64_t>(m_geometry.vertices.size());
        for (Tline& line : m_geometry.lines) {
            // Computed in 64 bits so that large values cannot overflow. Start 3 with count 4 ends
            // at vertex 6, so a table of 5 vertices makes the line invalid.
            const int64_t last = static_cast<int64_t>(line.start) + line.count - 1;
            line.valid = line.count >= 1 && line.start >= 1 && last <= vertexCount;
            if (!line.valid)
                Note("lines", std::to_string(line.number),
                     "vertices " + std::to_string(line.start) + " to " + std::to_string(last) +
                         " are not all in the table of " + std::to_string(vertexCount));
        }
        std::unordered_map<int32_t, int32_t> polygonAt;
        // Polygons are found by number, unlike lines and loops, which are found by place. If a
        // number occurs twice, `emplace` keeps the first polygon.
        for (const Tpolygon& polygon : m_geometry.polygons)
            polygonAt.emplace(polygon.number, polygon.index);
        for (Tline& line : m_geometry.lines) {
            const auto left = polygonAt.find(line.left);
            const auto right = polygonAt.find(line.right);
            line.leftPolygon = left == polygonAt.end() ? -1 : left->second;
            line.rightPolygon = right == polygonAt.end() ? -1 : right->second;
        }
        const int64_t lineCount = static_cast<int64_t>(m_geometry.lines.size());
        for (Tloop& loop : m_geometry.loops) {
            TiList held;
            std::erase_if(loop.lines, [&](int32_t number) {
                // The sign is only the walking direction. Widening before the negation keeps the
                // lowest 32-bit value from overflowing. The duplicate test below compares signed
                // numbers, so 5 and -5 may both stay while a second 5 is dropped.
                const int64_t at = number < 0 ? -static_cast<int64_t>(number) : number;
                std::string fault;
                if (at < 1 || at > lineCount || !m_geometry.lines[static_cast<size_t>(at - 1)].valid)
                    fault = "line " + std::to_string(number) + " is not read";
                else if (std::find(held.begin(), held.end(), number) != held.end())
                    fault = "line " + std::to_string(number) + " is named twice";
                if (fault.empty()) {
                    held.push_back(number);
                    return false;
                }
                Note("loops", std::to_string(loop.index + 1), fault);
                return true;
            });
        }
        const int64_t loopCount = static_cast<int64_t>(m_geometry.loops.size());
        for (Tpolygon& polygon : m_geometry.polygons) {
            TiList held;
            std::erase_if(polygon.loops, [&](int32_t index) {
                // The log shows the number as the file has it, one above the index, again widened
                // before the addition.
                const std::string loop = "loop " + std::to_string(static_cast<int64_t>(index) + 1);
                std::string fault;
                if (index < 0 || index >= loopCount ||
                    m_geometry.loops[static_cast<size_t>(index)].lines.empty())
                    fault = loop + " is not read";
                else if (std::find(held.begin(), held.end(), index) != held.end())
                    fault = loop + " is named twice";
                if (fault.empty()) {
                    held.push_back(index);
                    return false;
                }
                Note("polygons", std::to_string(polygon.number), fault);
                return true;
            });
        }
    }

    Tgeometry& m_geometry;
    LineSource& m_lines;
    std::string m_prefix;
    std::string m_fileName;
    TlogBook& m_log;
};

// The geometry names of a "[contains]" file: after its "[geometry]" line, a "count" and that
// many lines, each naming one geometry after "=".
std::vector<std::string> GeometryNames(LineSource& lines, const std::string& fileName, TlogBook& log) {
    std::vector<std::string> names;
    std::string line;
    bool found = false;
    // Everything before the "[geometry]" line is passed over; if that line never comes, the list
    // stays empty.
    while (!found && lines.Next(line))
        found = line == "[geometry]";
    while (found && lines.Next(line) && !line.empty()) {
        if (line[0] == '[') {
            lines.PutBack(line);
            break;
        }
        const auto [key, value] = SplitAtEquals(line);
        if (nOS::Tos::TrimBlanks(key) != "count")
            continue;
        const int32_t count = IntegerOf(value);
        for (int32_t i = 0; i < count; ++i) {
            const bool more = lines.Next(line);
            // The names ran out before the count did. A bracketed line is handed back for the
            // first geometry's reader, and the names found so far are still used.
            if (!more || line.empty() || line[0] == '[') {
                if (more && !line.empty())
                    lines.PutBack(line);
                log.Add(FileNameOf(fileName) + ": [geometry]: count " + std::to_string(count) + " but " +
                        std::to_string(i) + " names follow");
                return names;
            }
            names.push_back(nOS::Tos::TrimBlanks(SplitAtEquals(line).second));
        }
    }
    return names;
}

} // namespace

void Tentity::ReadKeys(const TstringKeys& keys) {
    caption = keys.ReadText("caption", "");
    id = keys.ReadText("id", "");
    feature = keys.ReadText("feature", "");
    labelX = keys.ReadText("labelx", "");
    labelY = keys.ReadText("labely", "");
    labelR = keys.ReadText("labelr", "");
    tipX = keys.ReadText("tipx", "");
    tipY = keys.ReadText("tipy", "");
    hJustify = keys.ReadText("hjustify", "");
    vJustify = keys.ReadText("vjustify", "");
}

// Builds the points and their extent on first use and keeps them. Nothing sets `m_stale` again, so
// later changes to the vertices, the stretch or `valid` do not show. The first call must therefore
// come after `CheckReferences`: before it `valid` is false and an empty list would be kept.
void Tline::Update() {
    if (!m_stale)
        return;
    m_stale = false;
    m_points.clear();
    if (valid && geometry)
        for (int32_t n = start; n < start + count; ++n)
            m_points.push_back(geometry->Vertex(n));
    SharedTrig().ListBounds(m_minX, m_minY, m_maxX, m_maxY, m_points);
}

const Txyvalues& Tline::Points() {
    Update();
    return m_points;
}

// An index outside the line gives a default record instead of failing.
TxyRec Tline::Point(int32_t index) {
    Update();
    if (index < 0 || static_cast<size_t>(index) >= m_points.size())
        return {};
    return m_points[static_cast<size_t>(index)];
}

void Tline::Extent(double& minX, double& minY, double& maxX, double& maxY) {
    Update();
    minX = m_minX;
    minY = m_minY;
    maxX = m_maxX;
    maxY = m_maxY;
}

// With divisor 10000 and min x 12, a stored 1500 gives 0.15 + 12 = 12.15. The minimum has already
// been divided by the reader, so it is added as it is.
TxyRec Tgeometry::Vertex(int32_t n) const {
    const auto& [vx, vy] = vertices[static_cast<size_t>(n - 1)];
    return {vx / unitDivisor + minX, vy / unitDivisor + minY};
}

Txyvalues Tgeometry::LoopPoints(const Tloop& loop) {
    Txyvalues ring;
    for (size_t i = 0; i < loop.lines.size(); ++i) {
        const int32_t number = loop.lines[i];
        // A copy, because the reversal below must not turn the points cached in the line, which
        // other loops may walk forwards.
        Txyvalues points = lines[static_cast<size_t>(std::abs(number) - 1)].Points();
        if (number < 0)
            std::reverse(points.begin(), points.end());
        // Each further line starts at the joint it shares with the line before.
        ring.insert(ring.end(), points.begin() + (i > 0 && !points.empty() ? 1 : 0), points.end());
    }
    return ring;
}

int32_t Tgeometry::ObjectCount() const {
    return static_cast<int32_t>(polygons.size() + lines.size() + points.size() + texts.size());
}

bool Tgeometry::NextObject() {
    return Next(false, 0, 0, 0, 0);
}

// Any two opposite corners will do: they are sorted here into the lower and upper corner that the
// tests expect.
bool Tgeometry::NextObjectInBox(double x1, double y1, double x2, double y2) {
    return Next(true, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// One counter runs through polygons, lines and points in turn. With 2 polygons and 3 lines,
// counter 4 is the line at index 2. Entries that are refused also advance it, so a box search
// never returns to them; setting `objectCounter` back to 0 starts over.
bool Tgeometry::Next(bool inBox, double x1, double y1, double x2, double y2) {
    const size_t polygonEnd = polygons.size();
    const size_t lineEnd = polygonEnd + lines.size();
    const size_t pointEnd = lineEnd + points.size();
    const int32_t total = ObjectCount();
    while (objectCounter >= 0 && static_cast<size_t>(objectCounter) < pointEnd) {
        const size_t counter = static_cast<size_t>(objectCounter++);
        // The counter has already moved on, so the first of 4 objects gives 25 and the last gives
        // 100.
        progress = total > 0 ? 100.0 * objectCounter / total : 0.0;
        bool taken = false;
        if (counter < polygonEnd)
            taken = TakePolygon(counter, inBox, x1, y1, x2, y2);
        else if (counter < lineEnd)
            taken = TakeLine(counter - polygonEnd, inBox, x1, y1, x2, y2);
        else
            taken = TakePoint(counter - lineEnd, inBox, x1, y1, x2, y2);
        if (taken) {
            m_object.Recompute();
            return true;
        }
    }
    return false;
}

// The first loop that is left serves as the outer ring, and its extent alone decides the box test.
// A polygon without loops is passed over.
bool Tgeometry::TakePolygon(size_t index, bool inBox, double x1, double y1, double x2, double y2) {
    const Tpolygon& polygon = polygons[index];
    if (polygon.loops.empty())
        return false;
    Txyvalues outer = LoopPoints(loops[static_cast<size_t>(polygon.loops.front())]);
    if (inBox) {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        const Ttrig& trig = SharedTrig();
        trig.ListBounds(minX, minY, maxX, maxY, outer);
        if (!trig.BoxesOverlap(minX, minY, maxX, maxY, x1, y1, x2, y2))
            return false;
    }
    // Cleared only once the polygon is accepted, so a refused candidate leaves the current object
    // untouched. `TakeLine` and `TakePoint` keep the same order.
    m_object.Clear();
    m_object.SetKind(VecKind::Polygon);
    m_object.SetId(polygon.number);
    m_object.SetCaption(polygon.caption);
    m_object.geometry.chains.push_back(std::move(outer));
    for (size_t i = 1; i < polygon.loops.size(); ++i)
        m_object.geometry.chains.push_back(LoopPoints(loops[static_cast<size_t>(polygon.loops[i])]));
    // The place within the polygons, not the running counter; the kind of the object tells which
    // list it refers to.
    currentIndex = static_cast<int32_t>(index);
    return true;
}

bool Tgeometry::TakeLine(size_t index, bool inBox, double x1, double y1, double x2, double y2) {
    Tline& line = lines[index];
    if (!line.valid)
        return false;
    if (inBox) {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        line.Extent(minX, minY, maxX, maxY);
        if (!SharedTrig().BoxesOverlap(minX, minY, maxX, maxY, x1, y1, x2, y2))
            return false;
    }
    m_object.Clear();
    m_object.SetKind(VecKind::Line);
    m_object.SetId(line.number);
    m_object.baseNumber = line.level;
    // The caption carries the neighbours as positions in the polygon list, not as file numbers:
    // "0|-1" means the first polygon on the left and none on the right.
    m_object.SetCaption(std::to_string(line.leftPolygon) + "|" + std::to_string(line.rightPolygon));
    m_object.geometry.chains.push_back(line.Points());
    currentIndex = static_cast<int32_t>(index);
    return true;
}

bool Tgeometry::TakePoint(size_t index, bool inBox, double x1, double y1, double x2, double y2) {
    const Tpoint& point = points[index];
    // Here `minX` and `minY` are the geometry's offsets, whereas `TakePolygon` and `TakeLine` hide
    // them behind locals of the same name.
    const double x = point.x / unitDivisor + minX;
    const double y = point.y / unitDivisor + minY;
    if (inBox && !SharedTrig().PointInBox(x, y, x1, y1, x2, y2))
        return false;
    m_object.Clear();
    m_object.SetKind(VecKind::Point);
    m_object.SetId(point.number);
    m_object.SetCaption(point.caption);
    m_object.idText = point.id;
    m_object.geometry.chains.push_back({{x, y}});
    currentIndex = static_cast<int32_t>(index);
    return true;
}

// Old geometries and log lines go first, so a failed load leaves nothing of the file before.
// Problems inside a geometry are only logged and do not make the result false.
bool Tqbb::Load(const std::string& fileName) {
    Clear();
    m_log.Clear();
    af_Read::Tread file;
    if (!file.Open(fileName))
        return false;
    LineSource lines(file);
    std::string first;
    if (!lines.Next(first))
        return false;
    std::vector<std::string> prefixes;
    if (first == "[header]")
        prefixes.emplace_back();
    else if (first == "[contains]")
        for (const std::string& name : GeometryNames(lines, fileName, m_log))
            prefixes.push_back("geometry," + name + ",");
    else
        return false;
    for (const std::string& prefix : prefixes) {
        auto geometry = std::make_unique<Tgeometry>();
        // Strips the 9 characters of "geometry," and the closing comma: "geometry,a," has 11
        // characters, so 1 is kept, "a".
        geometry->name = prefix.empty() ? std::string() : prefix.substr(9, prefix.size() - 10);
        GeometryReader(*geometry, lines, prefix, fileName, m_log).Read();
        // Entries point back to their geometry, so it lives on the heap, where its address stays
        // the same while this list grows.
        m_geometries.push_back(std::move(geometry));
    }
    return true;
}

// Ends the life of all geometries, so references from `Geometry` must not be used afterwards. The
// log is kept; `Load` clears it separately.
void Tqbb::Clear() {
    m_geometries.clear();
}

} // namespace af_QBB
