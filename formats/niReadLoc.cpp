// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadLoc.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "formats/CommaFields.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Reads and writes comma-separated location lists. ReadHeader turns column names into indices,
// which ReadObject needs before it can place any field. A record of one field switches to
// ReadMultiLineObject, which lays out `values` like a one-line record so that TakeFields serves
// both forms. headerValid is also the stop flag: RecordInvalid clears it, and ReadObject then
// returns nothing until ReadHeader runs again.
bool IsBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

double NumberField(const std::string& text) {
    return FieldNumber(text);
}

int32_t IntegerField(const std::string& text) {
    // Truncates towards zero, so "12.9" gives 12 and "-3.7" gives -3. The range is tested before
    // the cast, which is undefined for a value that does not fit; "3000000000" gives 0.
    const long double value = std::trunc(NumberOrZero(text));
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return 0;
    }
    return static_cast<int32_t>(value);
}

} // namespace

Tloc::Tloc() = default;

void Tloc::TakeSettings(const Tvector& front) {
    writeCaptions = front.locationCaptions;
    decimals = front.decimals;
}

void Tloc::ReadHeader() {
    headerValid = false;
    columnNames.clear();
    // -1 marks a column as absent. The reset matters because the header is read again after a
    // rewind, and the x and y tests below take a column only while the index is negative.
    xColumn = yColumn = styleColumn = zColumn = captionColumn = -1;
    std::string line;
    ReadLine(line);
    columnNames = SplitCommaFields(line);
    for (int32_t column = 0; column < static_cast<int32_t>(columnNames.size()); ++column) {
        std::string& name = columnNames[static_cast<size_t>(column)];
        name = UpperText(name);
        if (xColumn < 0 && (name == "X" || name == "LONG")) {
            xColumn = column;
        }
        if (yColumn < 0 && (name == "Y" || name == "LAT")) {
            yColumn = column;
        }
        if (name == "Z") {
            zColumn = column;
        }
        if (name == "STYLE") {
            styleColumn = column;
        }
        if (name == "CAPTION") {
            captionColumn = column;
        }
    }
    // Index 0 is refused as well as -1, because column 0 is the id: a header "x,y,caption" is
    // invalid.
    headerValid = xColumn > 0 && yColumn > 0;
    if (!headerValid && m_invalidHeaderShownFor != m_path) {
        // Once per file: the front's rewinds read the header again.
        m_invalidHeaderShownFor = m_path;
        Report("invalid LOC file: no x and y columns after the id column");
        TellUser("invalid LOC file");
    }
}

std::string Tloc::Field(int32_t column) const {
    // An absent column and a record too short for it both read as empty. Callers rely on this
    // after a multi-line object, where the END line decides how long `values` is.
    if (column < 0 || column >= static_cast<int32_t>(values.size())) {
        return {};
    }
    return values[static_cast<size_t>(column)];
}

// Applies only to lists with a caption column. There a record with an empty caption and both
// coordinates 0 is skipped; without that column a point at 0,0 is kept.
bool Tloc::IsEmptyRecord() const {
    return captionColumn >= 0 && Field(captionColumn).empty() && NumberField(Field(xColumn)) == 0 &&
           NumberField(Field(yColumn)) == 0;
}

void Tloc::RecordInvalid(const std::string& firstLine) {
    // Cleared before the check for a repeated message, so that a second pass over the same record
    // stops too, only silently.
    headerValid = false;
    // The front's extents pass meets the same record before the reading pass does: one message.
    const std::string place = m_path + "\n" + std::to_string(LineStart());
    if (place == m_invalidLineShownAt) {
        return;
    }
    m_invalidLineShownAt = place;
    Report("reading stopped at byte " + std::to_string(LineStart()) + ": invalid line: " + firstLine);
    TellUser("invalid line: " + firstLine);
}

// Works on `values`, which the caller must have filled in header order.
void Tloc::TakeFields(gobRec* obj) const {
    SetObjectString(obj->id, Field(0));
    if (captionColumn >= 0) {
        SetObjectString(obj->name, Field(captionColumn));
    } else if (zColumn > 0) {
        SetObjectString(obj->name, Field(zColumn));
    }
    if (styleColumn > 0) {
        obj->styleNumber = IntegerField(Field(styleColumn));
    }
}

bool Tloc::ReadObject(gobRec* obj) {
    if (obj == nullptr) {
        return false;
    }
    ResetObjectRecord(obj);
    if (!headerValid) {
        return false;
    }
    const size_t columns = columnNames.size();
    // Under "id,x,y,caption" this is 2 + 1 = 3: "5,10" is invalid, while "5,10,20" passes and the
    // resize below adds the empty caption.
    const size_t coordinateFields = static_cast<size_t>(std::max(xColumn, yColumn)) + 1;
    std::string line;
    while (!AtEnd()) {
        ReadLine(line);
        if (IsBlankLine(line)) {
            continue;
        }
        SplitCommaFields(line, columns, values);
        if (values.size() == 1) {
            return ReadMultiLineObject(obj, values[0]);
        }
        if (values.size() < coordinateFields) {
            RecordInvalid(line);
            return false;
        }
        values.resize(columns);
        if (IsEmptyRecord()) {
            continue;
        }
        obj->kind = ObjectPoint;
        AddObjectNode(obj, NumberField(Field(xColumn)), NumberField(Field(yColumn)));
        TakeFields(obj);
        return true;
    }
    return false;
}

bool Tloc::ReadMultiLineObject(gobRec* obj, const std::string& idLine) {
    obj->kind = ObjectLine;
    std::vector<std::string> endFields;
    std::string line;
    while (!AtEnd()) {
        ReadLine(line);
        if (IsBlankLine(line)) {
            continue;
        }
        // Split into a local vector, not into `values`: idLine refers to values[0] of the calling
        // ReadObject and must stay intact until the object is complete.
        std::vector<std::string> fields = SplitCommaFields(line);
        // Tested before the field count, because a bare "end" has one field and would be refused
        // as a vertex line. If the file ends first, the object is returned without further fields.
        if (UpperText(fields[0]) == "END") {
            endFields = std::move(fields);
            break;
        }
        if (fields.size() < 2) {
            RecordInvalid(idLine);
            // The vertices read so far are dropped, so the caller does not get half an object.
            ResetObjectRecord(obj);
            return false;
        }
        AddObjectNode(obj, NumberField(fields[0]), NumberField(fields[1]));
    }
    // Needs at least three vertices: two equal ones remain a line.
    if (obj->count > 2 && !RealsDiffer(obj->first->x, obj->last->x) &&
        !RealsDiffer(obj->first->y, obj->last->y)) {
        obj->kind = ObjectPolygon;
    }
    // Rebuilds the order of a one-line record: id at 0, a filler at 1, the END word at 2, and its
    // further fields from 3 on. "end,Lake" thus puts "Lake" at index 3, the caption under
    // "id,x,y,caption". The braces copy idLine before `values`, which holds it, is overwritten.
    values = {idLine, "dummy"};
    values.insert(values.end(), endFields.begin(), endFields.end());
    TakeFields(obj);
    return true;
}

// Reads on from the current place, so the header must have been read. A list without objects
// leaves the NoExtent values in place.
void Tloc::GetExtents(double& outMinX, double& outMinY, double& outMaxX, double& outMaxY) {
    outMinX = outMinY = niRead::NoExtentMin;
    outMaxX = outMaxY = niRead::NoExtentMax;
    gobRecPtr obj = NewObjectRecord();
    while (ReadObject(obj.get())) {
        if (obj->kind < ObjectLine || obj->kind > ObjectText) {
            continue;
        }
        outMinX = std::min(outMinX, static_cast<double>(obj->xmin));
        outMinY = std::min(outMinY, static_cast<double>(obj->ymin));
        outMaxX = std::max(outMaxX, static_cast<double>(obj->xmax));
        outMaxY = std::max(outMaxY, static_cast<double>(obj->ymax));
    }
    // Back to the first record: the header line is read again, not given as an object.
    Rewind();
    // This also sets headerValid again if an invalid record ended the pass, so the records before
    // it can still be read.
    ReadHeader();
}

void Tloc::WriteHeader() {
    WriteLine(writeCaptions ? "id,x,y,caption" : "id,x,y");
}

std::string Tloc::Coordinate(const Real48& value) const {
    return FormatReal(decimals, static_cast<double>(value));
}

void Tloc::WriteObject(gobRec* obj) {
    if (obj == nullptr || obj->first == nullptr) {
        return;
    }
    const std::string id = CommaFieldText(GetObjectLongString(obj->id));
    const std::string caption = CommaFieldText(GetObjectLongString(obj->name));
    if (obj->kind == ObjectPoint) {
        std::string line = id + "," + Coordinate(obj->first->x) + "," + Coordinate(obj->first->y);
        if (writeCaptions) {
            line += "," + caption;
        }
        WriteLine(line);
        return;
    }
    if (obj->kind != ObjectLine && obj->kind != ObjectPolygon) {
        return;
    }
    // An empty id line would be skipped and one reading "END" would end nothing: both are
    // quoted, as an id with a comma is (which would read as a point otherwise).
    const std::string rawId = WithoutLineBreaks(GetObjectLongString(obj->id));
    // Equality with the raw text shows that CommaFieldText added no quotes; without this test an
    // id already quoted would be quoted twice.
    const bool needsQuotes = id == rawId && (rawId.empty() || UpperText(rawId) == "END");
    WriteLine(needsQuotes ? "\"" + rawId + "\"" : id);
    for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        WriteLine(Coordinate(vertex->x) + "," + Coordinate(vertex->y));
    }
    // The caption follows the END word directly, which is where ReadMultiLineObject expects column
    // 3.
    WriteLine(writeCaptions ? "end," + caption : "end");
}
