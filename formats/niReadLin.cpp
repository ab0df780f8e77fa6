// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadLin.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "formats/CommaFields.h"
#include "vector/nVector.h"

#include <cstdlib>
#include <vector>

namespace {

// Turns text lines into drawing objects and back. When reading, the number of values on a line
// decides its role, and ReadObject gathers one group into the caller's record before it picks the
// kind from the vertices. When writing, WriteObject drops kinds that differ from fileKind, cuts
// the vertex chain at pen-up vertices and hands each piece to WriteUngenPart. fileKind and
// serialNumber carry over between calls, so the order of the objects written decides the kind of
// the file and the serial ids.
constexpr size_t IdWidth = 10;

// Separators collapse, so " 1,, 2.5" gives "1" and "2.5" and never an empty value. A blank line
// gives no values, which ReadObject ignores.
std::vector<std::string> UngenValues(const std::string& line) {
    std::vector<std::string> values;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(" \t,", at);
        if (start == std::string::npos) {
            break;
        }
        size_t end = line.find_first_of(" \t,", start);
        if (end == std::string::npos) {
            end = line.size();
        }
        values.push_back(line.substr(start, end - start));
        at = end;
    }
    return values;
}

bool IsEnd(const std::string& value) {
    return UpperText(value) == "END";
}

double Number(const std::string& text) {
    return FieldNumber(text);
}

// Pads but never cuts: a text longer than the width comes back whole.
std::string RightAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A field behind another: right-aligned, with at least one blank in front of it.
std::string NextField(const std::string& text, size_t width) {
    // front() needs a text that is not empty; FormatRight ensures it with a width of at least 10.
    // A number that fills its field gets an extra blank, or it would run into the value before it.
    const std::string aligned = RightAligned(text, width);
    return aligned.front() == ' ' ? aligned : " " + aligned;
}

void MarkEnds(gobRec* obj) {
    if (obj->first != nullptr) {
        obj->first->flag |= NodeKeep;
        obj->last->flag |= NodeKeep;
    }
}

} // namespace

TreadLIN::TreadLIN() = default;

void TreadLIN::TakeSettings(const Tvector& front) {
    fileKind = front.outputKind;
    idMode = front.lineParameter;
    decimals = front.decimals;
}

bool TreadLIN::ReadObject(gobRec* obj) {
    if (obj == nullptr) {
        return false;
    }
    std::string line;
    // A group without vertices is passed over; the final "END" of the file is one.
    while (!AtEnd()) {
        // Cleared for each group, so the id of a group without vertices does not pass to the next
        // one.
        ResetObjectRecord(obj);
        while (!AtEnd()) {
            ReadLine(line);
            const std::vector<std::string> values = UngenValues(line);
            if (values.size() == 1) {
                if (IsEnd(values[0])) {
                    break;
                }
                SetObjectString(obj->id, values[0]);
            } else if (values.size() == 2) {
                AddObjectNode(obj, Number(values[0]), Number(values[1]));
            } else if (values.size() == 3) {
                // Taken before the id and the vertex are stored, as both change what it tests. "7
                // 10 20" as the first line of a group is a whole point and needs no END; after an
                // id line it replaces the id, adds a vertex and the group goes on.
                const bool startsObject = obj->count == 0 && obj->id.empty();
                SetObjectString(obj->id, values[0]);
                AddObjectNode(obj, Number(values[1]), Number(values[2]));
                if (startsObject) {
                    break;
                }
            }
        }
        // The end of the file also leads here, so a last group without its END is still returned
        // if it has vertices.
        if (obj->count == 0) {
            continue;
        }
        if (obj->count == 1) {
            obj->kind = ObjectPoint;
        } else if (!RealsDiffer(obj->first->x, obj->last->x) && !RealsDiffer(obj->first->y, obj->last->y)) {
            obj->kind = ObjectPolygon;
        } else {
            obj->kind = ObjectLine;
        }
        MarkEnds(obj);
        return true;
    }
    ResetObjectRecord(obj);
    return false;
}

std::string TreadLIN::UngenIdText(const gobRec& obj) const {
    std::string text;
    switch (idMode) {
    case 1:
        text = std::to_string(obj.styleNumber);
        break;
    case 2:
        // The id is one value of the line: blanks and commas in it would split it.
        text = GetObjectLongString(obj.id);
        for (char& c : text) {
            if (c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n') {
                c = '_';
            }
        }
        break;
    default:
        text = std::to_string(serialNumber);
        break;
    }
    return RightAligned(text, IdWidth);
}

std::string TreadLIN::FormatRight(double value) const {
    // decimals may be negative, hence the absolute value: 6 gives a width of 16, -3 one of 13.
    return NextField(FormatReal(decimals, value), static_cast<size_t>(std::abs(decimals)) + 10);
}

void TreadLIN::WriteEnd() {
    WriteLine("END");
}

void TreadLIN::WriteUngenPart(const std::string& id, const gobNodeRec* from, const gobNodeRec* to) {
    WriteLine(id);
    for (const gobNodeRec* vertex = from; vertex != nullptr; vertex = vertex->next.get()) {
        WriteLine(FormatRight(static_cast<double>(vertex->x)) + FormatRight(static_cast<double>(vertex->y)));
        // The chain runs on into the next part, so the walk has to stop at the part's last vertex.
        if (vertex == to) {
            break;
        }
    }
    WriteEnd();
    ++serialNumber;
}

void TreadLIN::WriteObject(gobRec* obj) {
    if (obj == nullptr || obj->first == nullptr) {
        return;
    }
    const bool writable = obj->kind == ObjectLine || obj->kind == ObjectPolygon || obj->kind == ObjectPoint;
    // The first line, polygon or point with a vertex settles the kind for the rest of the output.
    // A text object met earlier leaves it open and is dropped by the next test.
    if (fileKind == 0 && writable) {
        fileKind = obj->kind;
    }
    if (obj->kind != fileKind) {
        return;
    }
    Tread::WriteObject(obj);
    if (obj->kind == ObjectPoint) {
        WriteLine(UngenIdText(*obj) + FormatRight(static_cast<double>(obj->first->x)) +
                  FormatRight(static_cast<double>(obj->first->y)));
        ++serialNumber;
        return;
    }
    // Each part on its own: a pen-up vertex ends one, and joining the parts would draw a jump.
    const gobNodeRec* partStart = obj->first.get();
    for (const gobNodeRec* vertex = partStart; vertex != nullptr; vertex = vertex->next.get()) {
        // The last vertex closes a part with or without the flag. With five vertices and pen-up on
        // the second, the parts are 1-2 and 3-5. The id is built anew for each part, after
        // WriteUngenPart has raised the serial number.
        if ((vertex->flag & NodePenUp) != 0 || vertex->next == nullptr) {
            WriteUngenPart(UngenIdText(*obj), partStart, vertex);
            partStart = vertex->next.get();
        }
    }
}
