// SPDX-License-Identifier: GPL-3.0-or-later
// The actions on attribute databases: tables converted to dBase (8101, 8102), databases opened
// under a number of the script's own and worked on by key lists and conditions (8201-8209), and
// value filters made and applied (8301, 8302).
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bbase.h"
#include "data/ad_filter.h"
#include "data/nDataRead.h"
#include "data/nDatabase.h"

#include <algorithm>
#include <sstream>

namespace {

// An optional key's text, empty when the step leaves it out.
std::string Optional(const TactionStep& step, const char* key) {
    // The word "none" marks a key that was left out. Callers thus get one empty value to pass on,
    // whichever key it was.
    const std::string value = step.Straight(key);
    return value == "none" ? std::string() : value;
}

// Stores the reason and returns the failure code together, so a routine can leave with one return
// statement. An earlier failure text of the step is overwritten.
int Failed(TactionStep& step, const std::string& text) {
    step.failure = text;
    return kActionFailed;
}

// Serves both 8101 and 8102. Nothing here depends on which code was used: the reader is simply
// given the source file.
int TableToDbf(TactionStep& step) {
    const std::string table = step.Text("table");
    nDataRead::TdataRead reader;
    if (!reader.Open(step.source))
        return Failed(step, step.namedSource + " could not be opened");
    // dBase and text files hold their one table "default", whatever the step names.
    const bool single = reader.Tables.size() == 1 && reader.Tables.front() == "default";
    // The name must match exactly, capitals included. It is checked before SelectTable, whose
    // outcome is not looked at, so that a wrong name ends the step with a message instead of going
    // on to the writing.
    if (!single && std::find(reader.Tables.begin(), reader.Tables.end(), table) == reader.Tables.end())
        return Failed(step, step.namedSource + " has no table " + table);
    // SaveAs writes from the reader, so the table has to be selected first.
    reader.SelectTable(table);
    if (!reader.SaveAs(step.target, table))
        return Failed(step, step.target + " could not be written from " + step.namedSource);
    return kActionDone;
}

// The database of the step's "id", or a failure naming it.
Tdata* Database(TactionStep& step) {
    // The object belongs to the register behind DatabaseOfHandle: callers must not delete it, and
    // each step looks it up again by its id. When this gives null the failure text is already set,
    // so callers only return kActionFailed.
    Tdata* data = DatabaseOfHandle(step.Integer("id"));
    if (data == nullptr)
        step.failure = "no database is open under the id " + step.Text("id");
    return data;
}

// Callers do the work inside the argument list, so `done` is settled before this body runs. `data`
// is a reference, so Error is read after the operation and tells of that one.
int Outcome(TactionStep& step, Tdata& data, bool done) {
    return done ? kActionDone : Failed(step, data.Error);
}

// Ties the database to the number in "id". The later steps of a script find it by that number
// alone.
int OpenDatabase(TactionStep& step) {
    std::string error;
    if (!RegisterDatabase(step.Integer("id"), step.Text("database"), error))
        return Failed(step, "Open database: " + error);
    return kActionDone;
}

// The list, select, extract, update and delete steps name no table to read from, so the choice
// made here has to come before them.
int OpenTable(TactionStep& step) {
    Tdata* data = Database(step);
    return data ? Outcome(step, *data, data->SelectTable(step.Text("table"))) : kActionFailed;
}

// Goes by the number without calling Database first, so an id that is not open does not make the
// step fail.
int CloseDatabase(TactionStep& step) {
    CloseDatabaseOfHandle(step.Integer("id"));
    return kActionDone;
}

// The list and the link column may both be left out and then go on as empty texts. The result is
// written to the step's target.
int ListData(TactionStep& step) {
    Tdata* data = Database(step);
    return data ? Outcome(step, *data,
                          data->ListFields(Optional(step, "list"), Optional(step, "link column"),
                                           step.Text("columns"), step.target))
                : kActionFailed;
}

// Here a condition picks the records and a file receives the result, whereas the steps from 8206
// to 8208 are told their records by "list".
int SelectData(TactionStep& step) {
    Tdata* data = Database(step);
    return data ? Outcome(step, *data,
                          data->SelectToFile(step.Text("where"), step.target, Optional(step, "link column")))
                : kActionFailed;
}

// Leaves early on null instead of using the short form of its neighbours, because the kind of
// database must be asked before the target's name can be settled.
int ExtractData(TactionStep& step) {
    Tdata* data = Database(step);
    if (data == nullptr)
        return kActionFailed;
    // In a dBase folder the new table is a file; in an SQLite database a table of the name given.
    const std::string table = data->DatabaseKind() == Tdata::Dbase ? step.target : step.Straight("target");
    return Outcome(step, *data,
                   data->ExtractRecords(table, step.Text("list"), Optional(step, "link column")));
}

// "list" says which records change and "columns" what is written to them; the link column is the
// field the list refers to.
int UpdateData(TactionStep& step) {
    Tdata* data = Database(step);
    return data ? Outcome(step, *data,
                          data->UpdateRecords(step.Text("list"), step.Text("columns"),
                                              Optional(step, "link column")))
                : kActionFailed;
}

// Takes no condition and no target: the keys in "list" alone decide which records go.
int DeleteData(TactionStep& step) {
    Tdata* data = Database(step);
    return data ? Outcome(step, *data,
                          data->DeleteRecordsByKeys(step.Text("list"), Optional(step, "link column")))
                : kActionFailed;
}

// The statement is handed over as one text. No target is read, so all a script gets back is
// success or the database's error.
int SqlStatement(TactionStep& step) {
    Tdata* data = Database(step);
    return data ? Outcome(step, *data, data->ExecSQL(step.Text("statement"))) : kActionFailed;
}

// A filter result: three integers in parentheses are a colour (red + 256 green + 65536 blue).
bool ReadResult(std::string text, double& value, bool& colour) {
    // The parameter is a copy, so trimming leaves the caller's field as it was.
    text = BasicTrimBlanks(text);
    // The length test comes first because front() and back() must not be called on an empty text.
    // `colour` is set before any reading, so it holds a value even when the function returns
    // false.
    colour = text.size() >= 2 && text.front() == '(' && text.back() == ')';
    std::istringstream in(colour ? text.substr(1, text.size() - 2) : text);
    // The whole text must be a number: "12.5" passes, "12.5m" and an empty text fail. Only eof()
    // is asked after std::ws, because skipping blanks on a stream that has already ended may set
    // the fail bit.
    if (!colour)
        return static_cast<bool>(in >> value) && (in >> std::ws).eof();
    long red = 0, green = 0, blue = 0;
    char comma1 = 0, comma2 = 0;
    // The separators are read into characters and compared, so "(255;128;0)" is refused. Blanks
    // around the numbers do no harm, as >> skips them.
    if (!(in >> red >> comma1 >> green >> comma2 >> blue) || comma1 != ',' || comma2 != ',')
        return false;
    // "(255,128,0)" gives 255 + 256 * 128 + 0 = 33023.
    value = static_cast<double>(red + 256 * green + 65536 * blue);
    return true;
}

// Builds a filter from the keys "filter 1" to "filter N", N being the value of "filters". Each
// line holds two triples of a bound, a yes or no and a result: "0,yes,(255,0,0),10,no,(0,0,255)"
// splits into six fields, not ten.
int MakeFilter(TactionStep& step) {
    // The old file goes first, so a step that fails on a bad band leaves no earlier filter that a
    // later step could take for the new one.
    DeleteFileIfThere(step.target);
    Tfilter filter;
    filter.title = step.Straight("title");
    // With zero or a negative count the loop does not run, and a filter without bands is saved.
    const int32_t count = step.Integer("filters");
    for (int32_t n = 1; n <= count; ++n) {
        std::string line = step.Straight("filter " + std::to_string(n));
        std::vector<std::string> fields;
        // Each pass cuts one field off the front of `line`. It stops at six fields, so anything
        // after them is not read, or earlier when the line runs out.
        while (!line.empty() && fields.size() < 6) {
            // A colour's own commas stay with it.
            const size_t open = line.find_first_not_of(' ');
            // Testing for npos first keeps a line of nothing but blanks from being indexed out of
            // range.
            if (open != std::string::npos && line[open] == '(') {
                const size_t close = line.find(')', open);
                // Both parentheses are kept, since ReadResult knows a colour by them. Without a
                // closing one the rest of the line is taken as the field, and ReadResult then
                // refuses it.
                fields.push_back(
                    line.substr(open, close == std::string::npos ? std::string::npos : close - open + 1));
                line = close == std::string::npos ? std::string() : line.substr(close + 1);
                // Drops the comma that follows the colour; left in place, it would yield an empty
                // field on the next pass. If none follows, the colour was the last field and the
                // line is emptied.
                const size_t comma = line.find(',');
                line = comma == std::string::npos ? std::string() : line.substr(comma + 1);
            } else {
                // Must shorten `line`, as the loop has no other way to get on past a plain field.
                fields.push_back(TakeFirstField(line));
            }
        }
        double bounds[2] = {0, 0}, results[2] = {0, 0};
        bool colour[2] = {false, false}, ignored = false;
        // The count is tested first, so fields[5] is never touched on a short line. Bounds may be
        // written as colours too, but their flag goes to `ignored` and does not mark the filter.
        // Fields 1 and 4 are not checked.
        if (fields.size() < 6 || !ReadResult(fields[0], bounds[0], ignored) ||
            !ReadResult(fields[3], bounds[1], ignored) || !ReadResult(fields[2], results[0], colour[0]) ||
            !ReadResult(fields[5], results[1], colour[1]))
            return Failed(step, "Make a data filter file: \"filter " + std::to_string(n) +
                                    "\" is not a band of six values");
        // Set for the whole filter and not cleared by later bands.
        if (colour[0])
            filter.colourValues = true;
        // Only "yes", in any capitals and with blanks around it, counts as true; every other word
        // is a no.
        filter.AddRange(LowerText(BasicTrimBlanks(fields[1])) == "yes",
                        LowerText(BasicTrimBlanks(fields[4])) == "yes", bounds[0], bounds[1], results[0],
                        results[1]);
    }
    // Written once, after all bands have been read, so no half-made filter is stored.
    if (!filter.SaveToFile(step.target))
        return Failed(step, filter.Error);
    return kActionDone;
}

// Loading and applying both leave their reason in filter.Error, which becomes the step's failure
// text.
int FilterData(TactionStep& step) {
    Tfilter filter;
    if (!filter.LoadFromFile(step.Text("filter")))
        return Failed(step, filter.Error);
    // The argument is the reverse of the key: "real values=yes" passes false, while a missing key
    // or any other word passes true.
    if (!filter.ApplyToFile(step.source, step.target, step.Text("real values") != "yes"))
        return Failed(step, filter.Error);
    return kActionDone;
}

// Used by both conversions, so a key changed here changes for 8101 and 8102 alike.
constexpr char kConvertLines[] = "source=  !required\ntable=  !required\ntarget=  !required";

// Codes 8101 and 8102 share one routine and differ only in title. The text of 8301 is a note and
// not a key list; its keys are those MakeFilter reads: "title", "filters" and "filter 1" onwards.
constexpr TactionEntry kDatabaseActions[] = {
    {.code = 8101,
     .title = "Convert Access table to DBF",
     .updated = "5/11/2002",
     .parameterLines = kConvertLines,
     .run = TableToDbf},
    {.code = 8102,
     .title = "Convert Excel sheet to DBF",
     .updated = "5/11/2002",
     .parameterLines = kConvertLines,
     .run = TableToDbf},
    {.code = 8201,
     .title = "Open database",
     .updated = "5/2/2001",
     .parameterLines = "id=  !required\ndatabase=  !required",
     .run = OpenDatabase},
    {.code = 8202,
     .title = "Open data table",
     .updated = "5/2/2001",
     .parameterLines = "id=  !required\ntable=  !required",
     .run = OpenTable},
    {.code = 8203,
     .title = "Close database",
     .updated = "5/2/2001",
     .parameterLines = "id=  !required",
     .run = CloseDatabase},
    {.code = 8204,
     .title = "List data",
     .updated = "5/2/2001",
     .parameterLines = "id=  !required\nlist=  !optional\nlink column=  !optional\ncolumns=  !optional",
     .run = ListData},
    {.code = 8205,
     .title = "Select data",
     .updated = "5/2/2001",
     .parameterLines = "id=  !required\nwhere=  !required\nlink column=  !required",
     .run = SelectData},
    {.code = 8206,
     .title = "Extract data",
     .updated = "5/2/2001",
     .parameterLines = "id=  !required\nlist=  !required\nlink column=  !required",
     .run = ExtractData},
    {.code = 8207,
     .title = "Update data",
     .updated = "5/2/2001",
     .parameterLines = "id=  !required\nlist=  !required\ncolumns=  !required\nlink column=  !required",
     .run = UpdateData},
    {.code = 8208,
     .title = "Delete data",
     .updated = "5/2/2001",
     .parameterLines = "id=  !required\nlist=  !required\nlink column=  !required",
     .run = DeleteData},
    {.code = 8209,
     .title = "SQL statement",
     .updated = "5/2/2001",
     .parameterLines = "id=  !required\nstatement=  !required",
     .run = SqlStatement},
    {.code = 8301,
     .title = "Make a data filter file",
     .updated = "5/2/2001",
     .parameterLines = "see manual",
     .run = MakeFilter},
    {.code = 8302,
     .title = "Filter data",
     .updated = "5/2/2001",
     .parameterLines =
         "source=  !required\ntarget=  !required\nfilter=  !required\nreal values=yes  !optional default=no",
     .run = FilterData},
};

} // namespace

// Hands out a view of the static table; the caller owns nothing.
std::span<const TactionEntry> DatabaseActions() {
    return kDatabaseActions;
}
