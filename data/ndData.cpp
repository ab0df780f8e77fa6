// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndData.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nOS.h"
#include "base/nUnits.h"
#include "base/npWait.h"
#include "data/nDataRead.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nVector.h"
#include "vectortools/nIdList.h"

#include <array>
#include <charconv>
#include <fstream>
#include <vector>

namespace {

// The yard the program has always used, and the areas and lengths built on it.
constexpr double kSquareYard = kYardInMetres * kYardInMetres;
constexpr double kMileInMetres = 1609.34721728;

// What a keyword column holds and how it is measured from an object.
enum class Measure { Label, Area, Length, Style, SeedX, SeedY };

// Ties a word that a script may write in angle brackets to the column type it makes and the
// measure that fills it.
struct Keyword {
    const char* word;
    // The part of a column definition after the name, letter first, in the order
    // ColumnSpecToFieldLine splits it.
    const char* field;
    Measure measure;
    // Metres or square metres are divided by this: an area of 25000 under "area_ha" gives 25000 /
    // 10000 = 2.5. Label and Style ignore it.
    double divisor;
};

// The words must be in lower case, because FindKeyword lowers only the word it is looking for.
constexpr std::array<Keyword, 16> kKeywords{{
    {"label", "T,25", Measure::Label, 1},
    {"area_m2", "N,15,6", Measure::Area, 1},
    {"area_ha", "N,15,6", Measure::Area, 10000},
    {"area_km2", "N,15,6", Measure::Area, 1000000},
    {"area_acres", "N,15,6", Measure::Area, kSquareYard * 4840},
    {"area_yd2", "N,15,6", Measure::Area, kSquareYard},
    {"area_mile2", "N,15,6", Measure::Area, kSquareYard * 3097600},
    {"length_m", "N,15,6", Measure::Length, 1},
    {"length_km", "N,15,6", Measure::Length, 1000},
    {"length_yd", "N,15,6", Measure::Length, kYardInMetres},
    {"length_mile", "N,15,6", Measure::Length, kMileInMetres},
    {"style", "N,4,0", Measure::Style, 1},
    {"x_m", "N,15,6", Measure::SeedX, 1},
    {"y_m", "N,15,6", Measure::SeedY, 1},
    {"x_km", "N,15,6", Measure::SeedX, 1000},
    {"y_km", "N,15,6", Measure::SeedY, 1000},
}};

const Keyword* FindKeyword(const std::string& word) {
    const std::string lower = LowerText(word);
    for (const Keyword& keyword : kKeywords) {
        if (lower == keyword.word)
            return &keyword;
    }
    return nullptr;
}

int WholeNumber(const std::string& text, int fallback) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text has to be the number: "12" gives 12, while "12 ", "12x", an empty text or a
    // value too large for an int gives the fallback.
    return error == std::errc() && stop == end ? value : fallback;
}

// The keyword of a two-field definition whose second field is in angle brackets, else null.
const Keyword* KeywordOfDefinition(const std::string& definition, std::string& name) {
    // "Size,<area_ha>" sets `name` to Size and leaves the bracketed word; "Size,N,10,2" leaves
    // "N,10,2", which has no brackets and gives null. `name` is set either way.
    std::string rest = definition;
    nOS::Tos::SplitCommaField(rest, name);
    const std::string second = nOS::Tos::TrimBlanks(rest);
    // The length is tested first because front() and back() need a text that is not empty.
    if (second.size() < 2 || second.front() != '<' || second.back() != '>')
        return nullptr;
    return FindKeyword(second.substr(1, second.size() - 2));
}

// Fills one field of a record just appended. The column was made from the keyword's own field
// text, so its type suits the setter chosen here.
void FillMeasure(nDataRead::TdataRead& reader, int column, int32_t record, const Keyword& keyword,
                 const gobRec* obj) {
    switch (keyword.measure) {
    case Measure::Label:
        reader.SetText(column, record, GetObjectString(obj->name));
        return;
    case Measure::Area:
        reader.SetReal(column, record, PolygonArea(obj).ToDouble() / keyword.divisor);
        return;
    case Measure::Length:
        reader.SetReal(column, record, ObjectLength(obj).ToDouble() / keyword.divisor);
        return;
    case Measure::Style:
        reader.SetInteger(column, record, obj->styleNumber);
        return;
    case Measure::SeedX:
    case Measure::SeedY: {
        long double x = 0, y = 0;
        // An object without a label point leaves the field as the append made it.
        if (ObjectLabelPoint(obj, x, y))
            reader.SetReal(column, record,
                           static_cast<double>(keyword.measure == Measure::SeedX ? x : y) / keyword.divisor);
        return;
    }
    }
}

// Writes one measure of the drawing's objects of the kinds into the value column, in `unit`.
bool UpdateColumn(const std::string& drawing, const std::string& dataFile, const std::string& table,
                  const std::string& valueColumn, const std::string& linkColumn, bool lengths, int unit) {
    // Goes through the drawing once and finds each object's record by its id in the link column.
    // Records are only updated, none is added.
    nDataRead::TdataRead reader;
    if (!reader.Open(dataFile))
        return false;
    if (!table.empty())
        reader.SelectTable(table);
    const int value = reader.ColumnIndex(valueColumn);
    const int link = reader.ColumnIndex(linkColumn);
    // The columns are checked before the drawing is opened, so a missing one ends the call with
    // nothing written.
    if (value < 0 || link < 0 || reader.ColumnKind(value) != 6)
        return false;
    Tvector front;
    if (!front.Open(drawing))
        return false;
    gobRecPtr obj = NewObjectRecord();
    while (front.ReadObject(obj.get())) {
        ProgressPercent(front.PercentDone());
        // Lengths are taken of polygons as well as lines, areas of polygons alone.
        const bool wanted = obj->kind == ObjectPolygon || (lengths && obj->kind == ObjectLine);
        if (!wanted)
            continue;
        // An object whose id is not in the table is passed over. The measures of objects that
        // share an id are not added up: each is written over what the record held.
        const int32_t record = reader.FindRecord(link, GetObjectString(obj->id));
        if (record < 0)
            continue;
        // `unit` has to come from LengthUnitOfWord when `lengths` is set and from AreaUnitOfWord
        // otherwise, as the two number their units differently: "yards" is 2 in one and 3 in the
        // other.
        const double measured = lengths ? MetresToUnit(unit, ObjectLength(obj.get()).ToDouble())
                                        : SquareMetresToUnit(unit, PolygonArea(obj.get()).ToDouble());
        reader.SetReal(value, record, measured);
    }
    front.Close();
    reader.Close();
    return true;
}

} // namespace

// Turns a definition in the order name, letter, width, decimals into a field-list line, where the
// width comes before the letter: "Town,T,25" becomes "Town,25,C,0". B and D have fixed widths, so
// whatever follows their letter is ignored. An unknown letter gives an empty line.
void ColumnSpecToFieldLine(const std::string& definition, std::string& line) {
    std::string rest = definition, name, letter, width, decimals;
    nOS::Tos::SplitCommaField(rest, name);
    nOS::Tos::SplitCommaField(rest, letter);
    nOS::Tos::SplitCommaField(rest, width);
    nOS::Tos::SplitCommaField(rest, decimals);
    letter = UpperText(nOS::Tos::TrimBlanks(letter));
    width = nOS::Tos::TrimBlanks(width);
    decimals = nOS::Tos::TrimBlanks(decimals);
    if (letter == "B")
        line = name + ",1,L,0";
    else if (letter == "D")
        line = name + ",8,D,0";
    else if (letter == "N")
        line = name + "," + width + ",N," + decimals;
    else if (letter == "T")
        line = name + "," + width + ",C,0";
    else
        line.clear();
}

// The text lacks the column name, which the caller puts in front with a comma; an unknown keyword
// gives an empty text.
std::string KeywordField(const std::string& keyword) {
    const Keyword* found = FindKeyword(keyword);
    return found != nullptr ? found->field : std::string();
}

// The numbers are those SquareMetresToUnit takes. Case does not matter, and a word not listed
// gives 0.
int AreaUnitOfWord(const std::string& word) {
    const std::string lower = LowerText(word);
    if (lower == "yards")
        return 3;
    if (lower == "hectares")
        return 1;
    if (lower == "acres")
        return 4;
    if (lower == "kms")
        return 2;
    if (lower == "miles")
        return 5;
    return 0;
}

// A numbering of its own for MetresToUnit: "kms" is 1 here but 2 for areas, and "feet" exists only
// for lengths.
int LengthUnitOfWord(const std::string& word) {
    const std::string lower = LowerText(word);
    if (lower == "yards")
        return 2;
    if (lower == "feet")
        return 3;
    if (lower == "kms")
        return 1;
    if (lower == "miles")
        return 4;
    return 0;
}

// Builds the field list from the script section, creates the table from it, then reads the drawing
// and appends a record for each line, polygon or point. With "Size,<area_ha>" and "Note,T,40" the
// columns are ID, Size and Note; Size is measured and Note is left for others to fill.
bool GenerateDataFile(const std::string& sourceDrawing, const std::string& targetFile,
                      const std::string& scriptFile, const std::string& stepSection) {
    std::string countText, table;
    IniText(scriptFile, stepSection, "columns", countText);
    IniText(scriptFile, stepSection, "table", table);
    if (table == "none")
        table.clear();
    // A count that is no whole number or is negative becomes 0, which makes a table with the ID
    // column alone.
    const int count = std::max(WholeNumber(countText, 0), 0);

    // Column 0 is the id; a keyword's column takes the keyword's field.
    std::vector<const Keyword*> keywords{nullptr};
    std::string fieldList = "ID,25,C,0\n";
    for (int n = 1; n <= count; ++n) {
        std::string definition;
        IniText(scriptFile, stepSection, "column " + std::to_string(n), definition);
        // A definition of "none" still makes a column: the third becomes COL3,N,10,2.
        if (definition == "none")
            definition = "COL" + std::to_string(n) + ",N,10,2";
        std::string name;
        const Keyword* keyword = KeywordOfDefinition(definition, name);
        // The keyword is swapped for its field text, "Size,<area_ha>" becoming "Size,N,15,6", so
        // that both sorts of definition go through the same conversion.
        if (keyword != nullptr)
            definition = name + "," + keyword->field;
        std::string line;
        ColumnSpecToFieldLine(definition, line);
        if (line.empty())
            continue; // an unknown letter makes no column
        fieldList += line + "\n";
        // Added together with the line, so that keywords[i] belongs to table column i; a skipped
        // definition must enter neither. Null marks a column without a keyword.
        keywords.push_back(keyword);
    }
    const std::string defFile = TempFolder() + "def.txt";
    {
        // The stream lives in a block of its own so that the file is closed before CreateDataTable
        // gets its name; the flush brings a failed write to light.
        std::ofstream out(defFile, std::ios::binary | std::ios::trunc);
        out << fieldList;
        if (!out.flush())
            return false;
    }
    if (!CreateDataTable(targetFile, table, defFile))
        return false;
    nDataRead::TdataRead reader;
    if (!reader.Open(targetFile))
        return false;
    if (!table.empty())
        reader.SelectTable(table);
    Tvector front;
    if (!front.Open(sourceDrawing))
        return false;
    gobRecPtr obj = NewObjectRecord();
    while (front.ReadObject(obj.get())) {
        // The test relies on the order of the kind constants: objects numbered outside this range
        // get no record.
        if (obj->kind < ObjectLine || obj->kind > ObjectPoint)
            continue;
        const int32_t record = reader.AppendRecord();
        if (record < 0)
            break;
        reader.SetText(0, record, GetObjectString(obj->id));
        // Starts at 1 because column 0 already holds the id.
        for (std::size_t column = 1; column < keywords.size(); ++column) {
            if (keywords[column] != nullptr)
                FillMeasure(reader, static_cast<int>(column), record, *keywords[column], obj.get());
        }
    }
    front.Close();
    reader.Close();
    return true;
}

bool ExtractDataForDrawing(const std::string& sourceDrawing, const std::string& targetFile,
                           const std::string& database, const std::string& table,
                           const std::string& linkColumn, std::string& failure) {
    const TprogressScope progress("Making extract", 1);
    const std::string listFile = TempFolder() + "list.txt";
    // Declared after the name it refers to and before the reader, so on every return the reader is
    // gone first and the list file is deleted after it.
    struct RemovedAfterwards {
        const std::string& file;
        ~RemovedAfterwards() { DeleteFileIfThere(file); }
    } removeList{listFile};
    // The ids are written to a file because the extraction below takes its keys from one. Each
    // false result of this function comes with its reason in `failure`.
    if (!WriteObjectIdList(sourceDrawing, listFile)) {
        failure = "the ids of " + FileNameOf(sourceDrawing) + " cannot be listed";
        return false;
    }
    nDataRead::TdataRead reader;
    if (!reader.Open(database)) {
        failure = "the database " + (database.empty() ? std::string("(none named)") : FileNameOf(database)) +
                  " cannot be opened";
        return false;
    }
    if (!table.empty())
        reader.SelectTable(table);
    // Without its link column every id would miss, and an empty extract would look made.
    const int keyColumn = reader.ColumnIndex(linkColumn);
    if (keyColumn < 0) {
        failure = "the table has no link column \"" + linkColumn + "\"";
        return false;
    }
    if (!reader.ExtractByKeyListAll(targetFile, listFile, keyColumn)) {
        failure = FileNameOf(targetFile) + " cannot be written";
        return false;
    }
    return true;
}

bool UpdateAreaColumn(const std::string& drawing, const std::string& dataFile, const std::string& table,
                      const std::string& unitWord, const std::string& areaColumn,
                      const std::string& linkColumn) {
    // The false restricts the update to polygons and makes the unit number one for areas.
    return UpdateColumn(drawing, dataFile, table, areaColumn, linkColumn, false, AreaUnitOfWord(unitWord));
}

bool UpdateLengthColumn(const std::string& drawing, const std::string& dataFile, const std::string& table,
                        const std::string& unitWord, const std::string& lengthColumn,
                        const std::string& linkColumn) {
    return UpdateColumn(drawing, dataFile, table, lengthColumn, linkColumn, true, LengthUnitOfWord(unitWord));
}
