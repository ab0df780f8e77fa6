// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadBNA.h"

#include "base/NumberFormat.h"
#include "formats/CommaFields.h"

#include <cstdlib>
#include <vector>

namespace {

// Turns a BNA header and its coordinate lines into one object, and writes objects back as such
// lines. On reading, lines pass the blank-line skip and then the field splitter, and a small
// counter tells the rings apart as the points arrive. On writing, the coordinate lines are built
// first because the header must carry their number. The writer adds the closing and return points
// that the reader expects, so a change on one side needs its match on the other.
bool HasCommaOutsideQuotes(const std::string& line) {
    bool quoted = false;
    for (const char c : line) {
        // A doubled quote inside a quoted field flips the state twice and so leaves it unchanged.
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            return true;
    }
    return false;
}

// A line without a comma outside quotes: each run of tabs stands for one comma.
std::string WithTabsAsCommas(const std::string& line) {
    if (HasCommaOutsideQuotes(line))
        return line;
    std::string text;
    text.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        // Quotes are not looked at here, so a tab inside a quoted field becomes a comma too;
        // WrittenField must therefore keep tabs out of its text. An empty label does no harm:
        // `A1`, two tabs and `5` give `A1,5`, whose last field is still the count.
        if (line[i] != '\t') {
            text += line[i];
        } else if (i == 0 || line[i - 1] != '\t') {
            text += ',';
        }
    }
    return text;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields = SplitCommaFields(WithTabsAsCommas(line));
    // The splitter trims blanks only; tabs round a field are blanks here too.
    for (std::string& field : fields) {
        const size_t from = field.find_first_not_of(" \t");
        const size_t to = field.find_last_not_of(" \t");
        // An all-blank field is made empty directly, since substr would throw with npos as its
        // start.
        field = from == std::string::npos ? std::string() : field.substr(from, to - from + 1);
    }
    return fields;
}

bool IsBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// A text as one field of a written line: quoted (inner quotes doubled) when it holds a comma, a
// tab or a quote, so that it reads back as it was; tabs inside become blanks.
std::string WrittenField(const std::string& text) {
    std::string plain = WithoutLineBreaks(text);
    if (plain.find_first_of(",\t\"") == std::string::npos)
        return plain;
    std::string quoted = "\"";
    for (const char c : plain) {
        if (c == '"')
            quoted += "\"\"";
        else
            quoted += c == '\t' ? ' ' : c;
    }
    return quoted + "\"";
}

} // namespace

TreadBNA::TreadBNA() = default;

bool TreadBNA::NextFilledLine(std::string& text) {
    while (!AtEnd()) {
        // The result is ignored because the last line answers false even when it holds text; the
        // blank test decides instead.
        ReadLine(text);
        if (!IsBlankLine(text))
            return true;
    }
    text.clear();
    return false;
}

bool TreadBNA::ReadObject(gobRec* obj) {
    if (obj == nullptr)
        return false;
    ResetObjectRecord(obj);
    std::string line;
    if (!NextFilledLine(line))
        return false;
    const std::vector<std::string> header = Fields(line);
    if (header.empty())
        return false;
    SetObjectString(obj->id, header.front());
    if (header.size() >= 3)
        SetObjectString(obj->name, header[header.size() - 2]);
    const int32_t count = header.size() >= 2 ? LeadingInteger(header.back()) : 0;
    obj->kind = count == 1 ? ObjectPoint : count < 0 ? ObjectLine : ObjectPolygon;
    // Widened before the sign is turned, since the smallest 32-bit value has no positive
    // counterpart in 32 bits.
    const int64_t points = count < 0 ? -static_cast<int64_t>(count) : count;

    // k is the place within a ring: 0 expects a ring's first point, -1 a return point to skip.
    // Closing a ring sets -2, which the increment turns into -1, or into 0 after the first ring,
    // which no return follows. With count 9 and points A B C A D E F D A, the first eight are
    // stored, with pen-up on the fourth and eighth, and the last A is skipped.
    int64_t k = 0;
    int32_t ringsBegun = 0;
    double ringStartX = 0, ringStartY = 0;
    for (int64_t i = 0; i < points; ++i) {
        if (!NextFilledLine(line)) {
            Report("the file ends inside an object after " + std::to_string(i) + " of its " +
                   std::to_string(points) + " points");
            break;
        }
        const std::vector<std::string> values = Fields(line);
        const double x = values.empty() ? 0.0 : FieldNumber(values[0]);
        const double y = values.size() >= 2 ? FieldNumber(values[1]) : 0.0;
        uint8_t flag = 0;
        if (k == 0) {
            ringStartX = x;
            ringStartY = y;
            ++ringsBegun;
        } else if (k > 0 && x == ringStartX && y == ringStartY) {
            flag = NodePenUp;
            obj->flags = ObjectSeveralParts;
            k = -2;
        }
        if (k != -1)
            AddObjectNodeFlagged(obj, flag, x, y);
        if (k == -2 && ringsBegun == 1)
            k = -1;
        ++k;
    }
    return true;
}

// The coordinate lines of a polygon as BNA holds it: each part closed on its first point, and after
// each island the return to the outline's first point, so that a reader finds every ring again.
std::vector<std::string> TreadBNA::PolygonLines(const gobRec& obj) const {
    const std::string tab(1, separator);
    std::vector<std::vector<std::string>> parts(1);
    for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        parts.back().push_back(FormatFixed(static_cast<double>(vertex->x), decimals) + tab +
                               FormatFixed(static_cast<double>(vertex->y), decimals));
        // A pen-up on the last vertex opens no new part. As WriteObject turns away objects without
        // vertices, no part is empty and front() below is valid.
        if ((vertex->flag & NodePenUp) != 0 && vertex->next != nullptr)
            parts.emplace_back();
    }
    std::vector<std::string> lines;
    for (size_t part = 0; part < parts.size(); ++part) {
        std::vector<std::string>& ring = parts[part];
        // Compared as written: the reader sees the rounded numbers.
        if (parts.size() > 1 && ring.size() > 1 && ring.back() != ring.front())
            ring.push_back(ring.front());
        lines.insert(lines.end(), ring.begin(), ring.end());
        if (part > 0)
            lines.push_back(parts.front().front());
    }
    return lines;
}

void TreadBNA::WriteObject(gobRec* obj) {
    if (obj == nullptr || obj->first == nullptr)
        return;
    const std::string tab(1, separator);
    std::vector<std::string> lines;
    if (obj->kind == ObjectPolygon) {
        lines = PolygonLines(*obj);
    } else if (obj->kind == ObjectLine || obj->kind == ObjectPoint) {
        for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            lines.push_back(FormatFixed(static_cast<double>(vertex->x), decimals) + tab +
                            FormatFixed(static_cast<double>(vertex->y), decimals));
            if (obj->kind == ObjectPoint)
                break;
        }
    } else {
        return;
    }
    // Comes after the kind test, so objects that are not written leave the extents as they were.
    Tread::WriteObject(obj);
    // Counts the lines, not the vertices: parts A B C and D E F become nine lines with both
    // closings and the return to A.
    const int64_t count =
        obj->kind == ObjectLine ? -static_cast<int64_t>(lines.size()) : static_cast<int64_t>(lines.size());
    WriteLine(WrittenField(GetObjectLongString(obj->id)) + tab +
              WrittenField(GetObjectLongString(obj->name)) + tab + std::to_string(count));
    for (const std::string& line : lines)
        WriteLine(line);
}
