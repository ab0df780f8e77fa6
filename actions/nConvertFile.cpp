// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/nConvertFile.h"

#include "actions/nExecute_parts.h"
#include "base/bbase.h"
#include "base/nTypes.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "platform/DeadRunLeftovers.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"
#include "raster/nbBitmap.h"
#include "styles/nStyleFile.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"
#include "vectortools/niImport.h"

#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

namespace {

// Converts one file into another, choosing the route from the types of both names. ConvertFile
// first asks CommandMayWrite, then hands over to a layer export, a table copy, an image conversion
// or an object copy. A layer export turns the options into columns, builds a TlayerTable from them
// and reads the drawing once, asking for one row per object; the rows become CSV text or dBASE
// records. Tables in dBASE format are built in a work file beside the target and renamed onto it
// at the end. Failures return false, with the reason passed through Fail.
constexpr int kTextWidth = 25;
constexpr int kLinkedTextWidth = 50;
// The width of a dBASE number counts the point and the decimals: 15 with 3 decimals leaves 11
// places before the point, a minus sign included.
constexpr int kNumberWidth = 15;
constexpr int kNumberDecimals = 3;
constexpr int kStyleWidth = 4;
// dBASE field names hold at most 10 characters, so "DESCRIPTION" becomes "DESCRIPTIO" in the
// table.
constexpr int kDbfNameLength = 10;
constexpr int kTextColumnKind = 1;
constexpr double kSquareMetresPerHectare = 10000;
constexpr int kWorldFileCalibration = 2;

std::string Trimmed(const std::string& text) {
    return platform::Trim(text, " \t");
}

// The column texts of the options, each cut at the first ";" outside double quotes.
std::vector<std::string> ColumnTexts(const std::string& options) {
    std::vector<std::string> parts;
    std::string part;
    bool quoted = false;
    for (char c : options) {
        // The quote only switches the state; it is still added to the part below, so quotes stay
        // in the column text.
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted) {
            parts.push_back(Trimmed(part));
            part.clear();
        } else {
            part += c;
        }
    }
    // The last part has no ";" after it and is added here. "CAPTION; AREA;;" gives four parts, of
    // which the two empty ones are dropped below.
    parts.push_back(Trimmed(part));
    std::vector<std::string> kept;
    for (std::string& each : parts)
        if (!each.empty())
            kept.push_back(std::move(each));
    return kept;
}

// Empty parts are kept because the caller goes by position: "ID, a.dbf,,KEY" gives four parts, the
// third empty. Even an empty text gives one part, so the first may be read without a check.
std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        parts.push_back(
            Trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

// Changes ASCII letters only; the bytes of other characters pass through unchanged.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Digits after a ":" (two at most) set the decimals of a position column.
int DecimalsOf(const std::string& name) {
    const size_t colon = name.find(':');
    if (colon == std::string::npos)
        return -1;
    // With two digits at most, checked below, stoi cannot throw and the result lies between 0 and
    // 99. "SEED:3" gives 3; "SEED:" and "SEED:x" give -1.
    const std::string digits = name.substr(colon + 1, 2);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(digits);
}

TlayerColumn PlainColumn(const std::string& upper) {
    static const std::pair<const char*, TlayerColumn::Kind> kBuiltIn[] = {
        {"ID", TlayerColumn::Id},         {"CAPTION", TlayerColumn::Caption},
        {"STYLE", TlayerColumn::Style},   {"STYLENAME", TlayerColumn::StyleName},
        {"AREA", TlayerColumn::Area},     {"HECTARES", TlayerColumn::Hectares},
        {"LENGTH", TlayerColumn::Length},
    };
    TlayerColumn column;
    // The name is kept even when it matches no built-in one; the kind then stays Other and the
    // column has empty values.
    column.name = upper;
    for (const auto& [name, kind] : kBuiltIn)
        if (upper == name)
            column.kind = kind;
    return column;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string Fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// The linked tables, each opened once for every column naming the same file and table.
class TlinkedTables {
public:
    // The returned reader belongs to the map and lives as long as this object, so callers must not
    // delete it.
    nDataRead::TdataRead* Reader(const std::string& file, const std::string& table) {
        // The lower-cased key lets "Trees.dbf" and "trees.DBF" share a reader. The reference
        // points into the map, so the assignment below stores the new reader there.
        auto& reader = m_readers[{LowerText(file), LowerText(table)}];
        if (!reader) {
            reader = std::make_unique<nDataRead::TdataRead>();
            if (!reader->Open(file))
                return nullptr;
            // An empty table name or "none" leaves the reader as Open set it up.
            if (!table.empty() && table != "none")
                reader->SelectTable(table);
        }
        return reader.get();
    }

private:
    std::map<std::pair<std::string, std::string>, std::unique_ptr<nDataRead::TdataRead>> m_readers;
};

// One cell in both forms: the CSV export uses the text and the quoted flag, while the dBASE export
// can write the unrounded number and leave the rounding to the field's decimals.
struct TcolumnValue {
    std::string text;
    bool quoted = false;
    double number = 0;
    bool isNumber = false;
};

// Computes the rows of a layer table, with values in the same order as the columns. Style names
// are read at construction; linked tables are opened when a row first needs them, which is why Row
// is not const.
class TlayerTable {
public:
    explicit TlayerTable(std::vector<TlayerColumn> columns) : m_columns(std::move(columns)) {
        // Each style set is read once, even when several columns name it; Value then only looks
        // the names up.
        for (const TlayerColumn& column : m_columns)
            if (column.kind == TlayerColumn::StyleName && !m_styleNames.count(column.styleSet))
                ReadStyleNames(m_styleNames[column.styleSet], column.styleSet);
    }
    const std::vector<TlayerColumn>& Columns() const { return m_columns; }

    std::vector<TcolumnValue> Row(const gobRec& object) {
        std::vector<TcolumnValue> row;
        long double labelX = 0, labelY = 0;
        // The label point is worked out once per object and serves both the X and the Y column.
        ObjectLabelPoint(&object, labelX, labelY);
        for (const TlayerColumn& column : m_columns)
            row.push_back(Value(column, object, static_cast<double>(labelX), static_cast<double>(labelY)));
        return row;
    }

private:
    TcolumnValue Value(const TlayerColumn& column, const gobRec& object, double labelX, double labelY) {
        TcolumnValue value;
        // Keeps the full value in `number` and a rounded copy in `text`: 12.3456 with 2 decimals
        // stays 12.3456 and reads "12.35".
        const auto number = [&](double x, int decimals) {
            value.number = x;
            value.isNumber = true;
            value.text = Fixed(x, decimals);
        };
        // Without decimals in the options a position gets 2 in its text; this is separate from the
        // 3 that AddDbfField gives the dBASE field.
        const int positionDecimals = column.decimals >= 0 ? column.decimals : 2;
        switch (column.kind) {
        case TlayerColumn::Id:
            value.text = GetObjectString(object.id);
            value.quoted = true;
            break;
        case TlayerColumn::Caption:
            value.text = GetObjectString(object.name);
            value.quoted = true;
            break;
        case TlayerColumn::Style:
            number(object.styleNumber, 0);
            break;
        case TlayerColumn::StyleName: {
            const std::vector<std::string>& names = m_styleNames[column.styleSet];
            // The style number is the index into the names, counted from 0. A number outside the
            // list leaves the text empty, so the cell is an empty quoted string in CSV.
            if (object.styleNumber >= 0 && static_cast<size_t>(object.styleNumber) < names.size())
                value.text = names[static_cast<size_t>(object.styleNumber)];
            value.quoted = true;
            break;
        }
        case TlayerColumn::Area:
            number(PolygonArea(&object).ToDouble(), 2);
            break;
        case TlayerColumn::Hectares:
            // An area of 25000 gives 2.50.
            number(PolygonArea(&object).ToDouble() / kSquareMetresPerHectare, 2);
            break;
        case TlayerColumn::Length:
            number(ObjectLength(&object).ToDouble(), 2);
            break;
        case TlayerColumn::X:
            number(labelX, positionDecimals);
            break;
        case TlayerColumn::Y:
            number(labelY, positionDecimals);
            break;
        case TlayerColumn::Linked:
            LinkedValue(column, object, value);
            break;
        case TlayerColumn::Other:
            break;
        }
        return value;
    }

    // Looks the object up in a data table: its id, caption or style number is searched for in the
    // key column, and the text of the value column in the record found becomes the value. Without
    // a reader or one of the columns the value stays empty and unquoted.
    void LinkedValue(const TlayerColumn& column, const gobRec& object, TcolumnValue& value) {
        nDataRead::TdataRead* reader = m_tables.Reader(column.dataFile, column.table);
        if (!reader)
            return;
        const int keyColumn = reader->ColumnIndex(column.keyColumn);
        const int valueColumn = reader->ColumnIndex(column.valueColumn);
        if (keyColumn < 0 || valueColumn < 0)
            return;
        // Set before the search, so an object without a record gives "" in a text column and
        // nothing between the commas in other columns.
        value.quoted = reader->ColumnKind(valueColumn) == kTextColumnKind;
        // Any link key other than "ID" and "CAPTION" falls back to the style number.
        const std::string key = column.linkKey == "ID"        ? GetObjectString(object.id)
                                : column.linkKey == "CAPTION" ? GetObjectString(object.name)
                                                              : std::to_string(object.styleNumber);
        // A negative record means the key was not found; the text then stays empty.
        const int32_t record = reader->FindRecord(keyColumn, key);
        if (record >= 0)
            reader->GetDisplayText(valueColumn, record, value.text);
    }

    std::vector<TlayerColumn> m_columns;
    std::map<std::string, std::vector<std::string>> m_styleNames;
    TlinkedTables m_tables;
};

// Returns false whatever happens, so a caller can report and leave in one statement; a null
// `error` drops the text.
bool Fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return false;
}

// Each exported object of the drawing in file order; false when it cannot be read.
bool ForEachExported(const std::string& drawing, const std::function<void(const gobRec&)>& visit) {
    Tvector source;
    if (!source.Open(drawing))
        return false;
    // One record is filled again for each object, so a visitor must copy what it wants to keep
    // beyond its call.
    gobRecPtr object = NewObjectRecord();
    while (source.ReadObject(object.get()))
        if (object->kind >= ObjectLine && object->kind <= ObjectText)
            visit(*object);
    source.Close();
    return true;
}

// The whole table is gathered in memory and written only after the drawing has been read, so an
// unreadable drawing leaves the target untouched.
bool ExportCsv(const std::string& drawing, const std::string& target, TlayerTable& table,
               std::string* error) {
    std::string content;
    // The header names every column in quotes; the comma goes before each entry but the first, so
    // no line ends in one.
    for (size_t i = 0; i < table.Columns().size(); ++i)
        content += (i ? "," : "") + Quoted(table.Columns()[i].name);
    content += "\r\n";
    const bool read = ForEachExported(drawing, [&](const gobRec& object) {
        const std::vector<TcolumnValue> row = table.Row(object);
        for (size_t i = 0; i < row.size(); ++i)
            content += (i ? "," : "") + (row[i].quoted ? Quoted(row[i].text) : row[i].text);
        content += "\r\n";
    });
    if (!read)
        return Fail(error, drawing + ": the drawing cannot be read");
    if (!platform::ReplaceFileContent(target, content))
        return Fail(error, target + ": the table could not be written");
    return true;
}

// Every column gets a field of its own, so each value lands in its own column's field.
void AddDbfField(ndDBF::TdbfMake& make, const TlayerColumn& column) {
    // The cut can make two long names equal; values still go to the right field because ExportDbf
    // addresses fields by position.
    const std::string name = column.name.substr(0, kDbfNameLength);
    switch (column.kind) {
    case TlayerColumn::Id:
    case TlayerColumn::Caption:
    case TlayerColumn::StyleName:
        make.AddField(name, 'C', kTextWidth, 0);
        break;
    case TlayerColumn::Style:
        make.AddField(name, 'N', kStyleWidth, 0);
        break;
    case TlayerColumn::Area:
    case TlayerColumn::Length:
    case TlayerColumn::Hectares:
        make.AddField(name, 'N', kNumberWidth, kNumberDecimals);
        break;
    case TlayerColumn::X:
    case TlayerColumn::Y:
        // "X,Y:1" makes both position fields 15 wide with 1 decimal; without a number they get 3.
        make.AddField(name, 'N', kNumberWidth, column.decimals >= 0 ? column.decimals : kNumberDecimals);
        break;
    case TlayerColumn::Linked:
    // A column of unknown name still takes a field, because skipping it would shift the positions
    // of those after it.
    case TlayerColumn::Other:
        make.AddField(name, 'C', kLinkedTextWidth, 0);
        break;
    }
}

constexpr char kWorkTableEnding[] = ".work.dbf";

// The work table carries this run's id: a save of the same target by a later run removes
// those that killed runs left.
std::string WorkNameBeside(const std::string& target) {
    const std::string folder = FolderPart(target);
    // Takes the folder part to be a leading piece of the target that ends with its separator.
    const std::string name = target.substr(folder.size());
    platform::RemoveLeftoversOfDeadRuns(folder.empty() ? "." : folder, "." + name + ".",
                                        [](std::string_view rest) { return rest == kWorkTableEnding; });
    // For "out/parts.dbf" and process 4711 this is "out/.parts.dbf.4711.work.dbf". Being in the
    // target's folder, it can be renamed into place without a copy across file systems.
    return folder + "." + name + "." + std::to_string(::getpid()) + kWorkTableEnding;
}

// Makes an empty work table with one field per column, appends a record per object, then renames
// the table onto the target. The later failures delete the work table, so the old target stays as
// it was.
bool ExportDbf(const std::string& drawing, const std::string& target, TlayerTable& table,
               std::string* error) {
    const std::string work = WorkNameBeside(target);
    ndDBF::TdbfMake make;
    for (const TlayerColumn& column : table.Columns())
        AddDbfField(make, column);
    if (!make.MakeTable(work))
        return Fail(error, target + ": the table could not be made (" + make.LastError() + ")");
    bool written = true;
    bool read = false;
    {
        // This block ends the table object's life before the file is renamed or deleted below.
        ndDBF::Tdbf dbf;
        if (!dbf.OpenTable(work)) {
            DeleteFileIfThere(work);
            return Fail(error, target + ": the table could not be made");
        }
        read = ForEachExported(drawing, [&](const gobRec& object) {
            const int32_t record = dbf.AppendBlankRecord();
            const std::vector<TcolumnValue> row = table.Row(object);
            for (size_t i = 0; i < row.size(); ++i) {
                const int field = static_cast<int>(i);
                const bool asNumber = row[i].isNumber && table.Columns()[i].kind != TlayerColumn::Y;
                // The write stands before `&& written`, so the remaining fields are still written
                // after a failure, and one failure is enough to make the whole export fail.
                written = (asNumber ? dbf.WriteReal(field, record, row[i].number)
                                    : dbf.WriteText(field, record, row[i].text)) &&
                          written;
            }
        });
    }
    // The rename is tried only when reading and writing both succeeded.
    if (!read || !written || !platform::ReplaceByRename(work, target)) {
        DeleteFileIfThere(work);
        return Fail(error, read ? target + ": the table could not be written"
                                : drawing + ": the drawing cannot be read");
    }
    return true;
}

// Replaces the last three characters, so "roads.shp" gives "roads.dbf"; the path must end in a
// three-letter extension. Shorter paths come back unchanged.
std::string CompanionTable(const std::string& path) {
    return path.size() < 3 ? path : path.substr(0, path.size() - 3) + "dbf";
}

// The shapefile's table goes along with its objects; a drawing target's copy numbers its
// records from 0 in "KT_ID".
bool CopyShapeTable(const std::string& source, const std::string& target, std::string* error) {
    const std::string from = CompanionTable(source);
    const std::string to = CompanionTable(target);
    // With no source table, or with source and target sharing one, there is nothing to copy, and
    // that counts as success.
    if (LowerText(from) == LowerText(to) || !FileIsThere(from))
        return true;
    const std::string work = WorkNameBeside(to);
    if (!platform::CopyFileReplacing(from, work))
        return Fail(error, to + ": the table could not be copied");
    bool written = true;
    if (FileTypeOf(target) == FileTypeDrawing) {
        bool hasColumn = false;
        {
            // Opened only to look for the column; the block closes it again before AddColumnsToDbf
            // changes the same file by name.
            ndDBF::Tdbf dbf;
            written = dbf.OpenTable(work);
            hasColumn = written && dbf.ColumnIndex("KT_ID") >= 0;
        }
        if (written && !hasColumn)
            written = AddColumnsToDbf(work, "KT_ID,8,N,0");
        if (written) {
            ndDBF::Tdbf dbf;
            written = dbf.OpenTable(work);
            // Looked up after reopening, since the column may have been added just now. An
            // existing "KT_ID" keeps its place and has its values overwritten.
            const int column = dbf.ColumnIndex("KT_ID");
            // The first record gets 0, the second 1; the loop stops at the first failed write.
            for (int32_t record = 0; written && record < dbf.RecordCount(); ++record)
                written = dbf.WriteInteger(column, record, record);
        }
    }
    if (!written || !platform::ReplaceByRename(work, to)) {
        DeleteFileIfThere(work);
        return Fail(error, to + ": the table could not be written");
    }
    return true;
}

// The objects go first and the attribute table after them, so when the table fails the result is
// false although the object file has already been written.
bool CopyObjects(const std::string& source, const std::string& target, std::string* error) {
    if (niImport::CopyVectorFile(source, target, -1) != niImport::TimportEnd::Done)
        return Fail(error, source + ": " + niImport::ImportFaultText());
    if (FileTypeOf(source) == FileTypeShape)
        return CopyShapeTable(source, target, error);
    return true;
}

bool CopyTable(const std::string& source, const std::string& target, std::string* error) {
    nDataRead::TdataRead reader;
    if (!reader.Open(source))
        return Fail(error, source + ": the table cannot be read");
    if (!reader.SaveAs(target, ""))
        return Fail(error, target + ": the table could not be written");
    return true;
}

// The image in the format of the target's name, with a world file of the source's calibration.
// The source is read directly whatever its kind, so no fixed work file of a shared folder is
// needed.
bool ConvertImageFile(const std::string& source, const std::string& target, std::string* error) {
    Tmapbits image;
    image.LoadImage(source);
    if (image.LoadFailed() || image.isNull())
        return Fail(error, source + ": the image cannot be read");
    if (!image.SaveImage(target, kWorldFileCalibration))
        return Fail(error, target + ": the image could not be written");
    return true;
}

} // namespace

std::vector<TlayerColumn> LayerColumnsOfOptions(const std::string& options) {
    // "ID" is put in before the options are read: empty options give a table of ids alone, and an
    // "ID" in the options adds a second such column.
    std::vector<TlayerColumn> columns{PlainColumn("ID")};
    for (const std::string& columnText : ColumnTexts(options)) {
        const size_t open = columnText.find('(');
        const std::string upper = Upper(columnText);
        // Tested before the bracket and by the beginning only, so "SEED:3" gives X and Y with 3
        // decimals each.
        if (upper.starts_with("SEED") || upper.starts_with("X,Y")) {
            TlayerColumn x;
            x.kind = TlayerColumn::X;
            x.name = "X";
            x.decimals = DecimalsOf(upper);
            TlayerColumn y = x;
            y.kind = TlayerColumn::Y;
            y.name = "Y";
            columns.push_back(x);
            columns.push_back(y);
            continue;
        }
        if (open == std::string::npos) {
            columns.push_back(PlainColumn(upper));
            continue;
        }
        const std::string head = Upper(Trimmed(columnText.substr(0, open)));
        // The last ")" ends the inside, so brackets within a file name survive; without one, the
        // inside runs to the end of the text.
        const size_t close = columnText.rfind(')');
        const std::string inside = columnText.substr(
            open + 1, close == std::string::npos || close < open ? std::string::npos : close - open - 1);
        TlayerColumn column;
        if (head == "STYLENAME") {
            column.kind = TlayerColumn::StyleName;
            column.name = "STYLENAME";
            column.styleSet = Trimmed(inside);
            columns.push_back(column);
            continue;
        }
        const std::vector<std::string> parts = SplitAtCommas(inside);
        // Any head other than STYLENAME makes a linked column. "LINK(ID, trees.dbf, none, TREE,
        // HEIGHT)" looks the object's id up in column TREE of trees.dbf and shows HEIGHT, which
        // also names the column; parts left out at the end stay empty.
        column.kind = TlayerColumn::Linked;
        column.linkKey = Upper(parts[0]);
        column.dataFile = parts.size() > 1 ? parts[1] : "";
        column.table = parts.size() > 2 ? parts[2] : "";
        column.keyColumn = parts.size() > 3 ? parts[3] : "";
        column.valueColumn = parts.size() > 4 ? parts[4] : "";
        column.name = Upper(column.valueColumn);
        columns.push_back(column);
    }
    return columns;
}

bool ExportLayerTable(const std::string& drawing, const std::string& target, const std::string& options,
                      std::string* error) {
    // The options are parsed and the style sets read before the drawing is opened.
    TlayerTable table(LayerColumnsOfOptions(options));
    // Every target type but dBASE gets CSV text, whatever its name ends in.
    if (FileTypeOf(target) == FileTypeDbase)
        return ExportDbf(drawing, target, table, error);
    return ExportCsv(drawing, target, table, error);
}

bool ConvertFile(const std::string& source, const std::string& target, const std::string& options,
                 std::string* error) {
    // Asked before the types are looked at, so a refused target fails even for a pair that would
    // do nothing.
    if (!CommandMayWrite(target, error))
        return false;
    const int32_t from = FileTypeOf(source);
    const int32_t to = FileTypeOf(target);
    if (from == FileTypeDrawing && (to == FileTypeDbase || to == FileTypeCsv))
        return ExportLayerTable(source, target, options, error);
    // Table sources end here: a target that is not the other table type returns true with nothing
    // written.
    if (from == FileTypeDbase)
        return to == FileTypeCsv ? CopyTable(source, target, error) : true;
    if (from == FileTypeCsv)
        return to == FileTypeDbase ? CopyTable(source, target, error) : true;
    // The target's type is not checked here, so a target that SaveImage cannot write is reported
    // as a failure.
    if (from == FileTypeBitmap || from == FileTypeTiff || from == FileTypeJpeg)
        return ConvertImageFile(source, target, error);
    if (IsVectorFileType(from) && IsVectorFileType(to))
        return CopyObjects(source, target, error);
    // A pair without a conversion counts as success, so true does not prove that a target exists.
    return true;
}
