// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nLiveFields.h"

#include "base/DateTime.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "data/ColumnTypes.h"
#include "data/nDataRead.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <fstream>
#include <memory>
#include <unordered_map>
#include <vector>

using nDataRead::TdataRead;

namespace {

// Keeps table records in step with map objects, matching them by the object's id in a link column.
// State holds the column indexes and the current and last selected records, and Index maps link
// texts to record numbers; both exist once for the whole program, not per reader. Operations on an
// existing object go through FindById, which tries the index before it scans the table. The link
// column must therefore be set before records are found or made, and whatever deletes or renames
// records must also drop the index.
constexpr const char* kSection = "live fields";
// Differs from -1, which means looked up and not there, so a missing column is not searched for
// again at each call.
constexpr int kNotLookedUp = -2;

const char* const kDefaultFields[] = {"ID,15,C,0", "AREA,10,N,2", "SPARE,10,N,0"};

// The kept indexes are not tied to a reader: a table with other columns needs ResetLiveColumns
// first, or values would go into the wrong columns.
struct LiveColumns {
    int area = kNotLookedUp;
    int length = kNotLookedUp;
    int style = kNotLookedUp;
    int link = 0;
    int32_t current = -1;
    int32_t lastSelected = -1;
};

LiveColumns& State() {
    static LiveColumns columns;
    return columns;
}

std::string FieldKey(int n) {
    return "field " + std::to_string(n);
}

void NameOrEmpty(const char* key, std::string& name) {
    IniTextOr(PathOfConfigFile(), kSection, key, name, "");
}

int LookUp(TdataRead* reader, int& kept, const char* key) {
    // Nothing is kept in this case, so a later call with a reader still does the lookup.
    if (reader == nullptr)
        return -1;
    if (kept == kNotLookedUp) {
        std::string name;
        NameOrEmpty(key, name);
        kept = name.empty() ? -1 : reader->ColumnIndex(name);
    }
    return kept;
}

// Records by their link text (lower case), so that finding an object's record does not read the
// whole table on every edit. The index belongs to one reader and link column and covers the
// records it has seen; appended records are taken in as they come, and any sign that records
// went or changed (fewer records, a hit whose text is another) makes it read the table afresh.
struct LinkIndex {
    // Only compared with the reader in use, to notice a change of table; the index does not own
    // it.
    const TdataRead* reader = nullptr;
    int column = -1;
    // Records 0 to covered - 1 have been read into the map.
    int32_t covered = 0;
    std::unordered_map<std::string, int32_t> records;
};

LinkIndex& Index() {
    static LinkIndex index;
    return index;
}

void ForgetIndex() {
    Index() = LinkIndex();
}

void CoverRecords(TdataRead* reader, int column) {
    LinkIndex& index = Index();
    const int32_t count = reader->RecordCount();
    // With 5 records covered and 7 in the table, only records 5 and 6 are read below; with 4 in
    // the table some have gone, and reading starts again at 0.
    if (index.reader != reader || index.column != column || count < index.covered)
        index = LinkIndex{reader, column, 0, {}};
    std::string text;
    for (int32_t record = index.covered; record < count; ++record) {
        reader->GetText(column, record, text);
        // emplace keeps the entry already there, so among records with the same link text the
        // lowest number is found.
        index.records.emplace(LowerText(text), record);
    }
    index.covered = count;
}

// Expects the wanted text in lower case, as the keys are. Gives -1 when the text is not indexed
// and -2 when the record found now holds another text, which tells FindById that the index is
// stale.
int32_t IndexedRecord(TdataRead* reader, int column, const std::string& wanted) {
    CoverRecords(reader, column);
    const auto found = Index().records.find(wanted);
    if (found == Index().records.end())
        return -1;
    std::string text;
    reader->GetText(column, found->second, text);
    return LowerText(text) == wanted ? found->second : -2;
}

bool IsRecordKind(const gobRec* object) {
    return object != nullptr &&
           (object->kind == ObjectLine || object->kind == ObjectPolygon || object->kind == ObjectPoint);
}

int32_t FindById(TdataRead* reader, const std::string& id) {
    const int link = State().link;
    // The index compares texts, so a numeric link column is left to the reader's own search.
    if (reader->ColumnLetter(link) == "N")
        return reader->FindRecord(link, id);
    const std::string wanted = LowerText(id);
    int32_t record = IndexedRecord(reader, link, wanted);
    if (record == -2) {
        // The table changed under the index: read it afresh once.
        ForgetIndex();
        record = IndexedRecord(reader, link, wanted);
    }
    if (record < 0) {
        // Not indexed: the table may have been changed in place by others; a scan has the last word.
        record = reader->FindRecord(link, id);
        // The scan found what the index did not have, so the index no longer matches the table and
        // is built again at the next search.
        if (record >= 0)
            ForgetIndex();
    }
    if (record >= 0)
        reader->SetCurrentRecord(record);
    return record;
}

void DeleteRecord(TdataRead* reader, int32_t record) {
    reader->DeleteRecord(record);
    // Its entries could otherwise still lead to the record just deleted.
    ForgetIndex();
}

void WriteAutomaticColumns(TdataRead* reader, int32_t record, const gobRec* object) {
    if (const int area = LiveAreaColumn(reader); area >= 0) {
        // Lines and points get an area of 0, which also overwrites any earlier value in the
        // column.
        const double squareMetres = object->kind == ObjectPolygon ? PolygonArea(object).ToDouble() : 0.0;
        reader->SetReal(area, record, SquareMetresToAreaUnit(squareMetres));
    }
    if (const int length = LiveLengthColumn(reader); length >= 0)
        reader->SetReal(length, record, MetresToLinearUnit(ObjectLength(object).ToDouble()));
    if (const int style = LiveStyleColumn(reader); style >= 0)
        reader->SetInteger(style, record, object->styleNumber);
}

// Calls `work` for every object of a vector file, with the reader's progress shown.
template <typename Work> void ForEachObject(const std::string& file, Work work) {
    Tvector vector;
    if (!vector.Open(file))
        return;
    // One record is reused for all objects, so the work must not keep the pointer after it
    // returns. A file that cannot be opened gives no calls at all.
    gobRecPtr object = NewObjectRecord();
    while (vector.ReadObject(object.get())) {
        ProgressBarPosition(vector.PercentDone());
        work(object.get());
    }
    vector.Close();
}

} // namespace

void LiveLinkColumnName(std::string& name) {
    IniTextOr(PathOfConfigFile(), kSection, "link", name, "ID");
}

void LiveAreaColumnName(std::string& name) {
    NameOrEmpty("automatic area", name);
}

void LiveLengthColumnName(std::string& name) {
    NameOrEmpty("automatic length", name);
}

void LiveStyleColumnName(std::string& name) {
    NameOrEmpty("automatic style", name);
}

int LiveAreaColumn(TdataRead* reader) {
    return LookUp(reader, State().area, "automatic area");
}

int LiveLengthColumn(TdataRead* reader) {
    return LookUp(reader, State().length, "automatic length");
}

int LiveStyleColumn(TdataRead* reader) {
    return LookUp(reader, State().style, "automatic style");
}

int LiveLinkColumn() {
    return State().link;
}

void SetLiveLinkColumn(int column) {
    State().link = column;
}

int32_t CurrentLiveRecord() {
    return State().current;
}

int32_t LastSelectedLiveRecord() {
    return State().lastSelected;
}

std::string LiveTablePath() {
    return TempFolder() + "KTlive.dbf";
}

bool MakeLiveTable() {
    const std::string config = PathOfConfigFile();
    const std::string listFile = TempFolder() + "temp.txt";
    // Read as a number with fraction and cut to a whole one; 0, a negative value or a missing
    // entry selects the default fields.
    const int fields = static_cast<int>(IniDoubleOr(config, kSection, "fields", 0));
    std::string lines;
    if (fields > 0) {
        for (int n = 1; n <= fields; ++n) {
            std::string line;
            IniTextOr(config, kSection, FieldKey(n), line, "");
            lines += line + "\r\n";
        }
    } else {
        for (const char* line : kDefaultFields)
            lines += std::string(line) + "\r\n";
    }
    if (!platform::ReplaceFileContent(listFile, lines))
        return false;
    const bool made = CreateDataTable(LiveTablePath(), "default", listFile);
    // The list is removed whether or not the table was made, so the result is held until
    // afterwards.
    platform::RemoveFileAsWritten(listFile);
    return made;
}

TdataRead* OpenLiveTable() {
    MakeLiveTable();
    auto reader = std::make_unique<TdataRead>();
    if (!reader->Open(LiveTablePath()))
        return nullptr;
    // Ownership passes to the caller, who has to delete the reader.
    return reader.release();
}

// Without a reader this only forgets the indexes and the current record and leaves the table's
// content alone. The link column stays as set in both cases.
void ResetLiveColumns(TdataRead* reader) {
    ForgetIndex();
    if (reader != nullptr)
        reader->EmptyTable();
    LiveColumns& state = State();
    state.area = state.length = state.style = kNotLookedUp;
    state.current = -1;
}

int32_t NewLiveRecord(TdataRead* reader, const gobRec* object) {
    if (reader == nullptr || !IsRecordKind(object))
        return -1;
    const int32_t record = reader->AppendRecord();
    if (record < 0)
        return -1;
    State().current = record;
    const int link = State().link;
    const std::string id = GetObjectString(object->id);
    // The index needs no update here: it takes in the new record at the next search, when the id
    // has been written.
    if (reader->ColumnLetter(link) == "N")
        reader->SetInteger(link, record, ParseInteger(id));
    else
        reader->SetText(link, record, id);
    WriteAutomaticColumns(reader, record, object);
    // Date columns are stamped when the record is made; later updates write the automatic columns
    // only.
    for (int column = 0; column < reader->ColumnCount(); ++column)
        if (reader->ColumnKind(column) == ColumnTypeDate)
            reader->SetDate(column, record, Today());
    return record;
}

void UpdateLiveRecord(TdataRead* reader, const gobRec* object) {
    if (reader == nullptr || object == nullptr)
        return;
    // With no automatic column there is nothing to write, so the search is saved; a missing record
    // is then not made either.
    if (LiveAreaColumn(reader) < 0 && LiveLengthColumn(reader) < 0 && LiveStyleColumn(reader) < 0)
        return;
    const int32_t record = FindById(reader, GetObjectString(object->id));
    if (record < 0)
        NewLiveRecord(reader, object);
    else
        WriteAutomaticColumns(reader, record, object);
}

void SelectLiveRecord(TdataRead* reader, const gobRec* object) {
    if (reader == nullptr || object == nullptr)
        return;
    int32_t record = FindById(reader, GetObjectString(object->id));
    if (record >= 0)
        State().current = record;
    else
        record = NewLiveRecord(reader, object);
    State().lastSelected = record;
}

bool RenameLiveRecord(TdataRead* reader, const std::string& oldId, const std::string& newId) {
    if (reader == nullptr)
        return false;
    const int32_t record = FindById(reader, oldId);
    if (record < 0)
        return false;
    const int link = State().link;
    // Records already covered are not read again, so the index would keep the old id and not know
    // the new one.
    ForgetIndex();
    if (reader->ColumnLetter(link) == "N")
        return reader->SetInteger(link, record, ParseInteger(newId));
    return reader->SetText(link, record, newId);
}

// Works on the current record, whichever object it belongs to, and leaves none current so that a
// second call does nothing.
void DeleteLiveRecord(TdataRead* reader) {
    if (reader == nullptr || State().current < 0)
        return;
    DeleteRecord(reader, State().current);
    State().current = -1;
}

void DeleteLiveRecordsOf(TdataRead* reader, const std::string& file) {
    if (reader == nullptr)
        return;
    ForEachObject(file, [&](const gobRec* object) {
        // Each deletion drops the index, so the next object is searched for in the table as it
        // then stands.
        const int32_t record = FindById(reader, GetObjectString(object->id));
        if (record >= 0)
            DeleteRecord(reader, record);
    });
}

void AddLiveRecordsOf(TdataRead* reader, const std::string& file) {
    if (reader == nullptr)
        return;
    // Each new record becomes current in turn, so the last line, polygon or point added stays the
    // current one.
    ForEachObject(file, [&](const gobRec* object) { NewLiveRecord(reader, object); });
}

void JoinLiveRecords(TdataRead* reader, const std::string& firstId, const std::string& secondId) {
    if (reader == nullptr)
        return;
    const int32_t first = FindById(reader, firstId);
    const int32_t second = FindById(reader, secondId);
    if (first >= 0 && second >= 0) {
        for (int column = 0; column < reader->ColumnCount(); ++column) {
            // A numeric link column must not be summed: joining ids 3 and 4 would turn the first
            // record's id into 7. Columns that are not numeric keep the first record's value.
            if (column == State().link || reader->ColumnLetter(column) != "N")
                continue;
            const double sum = reader->GetNumber(column, first) + reader->GetNumber(column, second);
            // The column's decimals choose the way of writing: 12.50 and 7.25 in a column with 2
            // decimals give 19.75, while a column without decimals takes the sum cut to a whole
            // number.
            if (reader->ColumnDecimals(column) > 0)
                reader->SetReal(column, first, sum);
            else
                reader->SetInteger(column, first, static_cast<int64_t>(sum));
        }
    }
    if (second >= 0)
        DeleteRecord(reader, second);
}

void CopyLiveRecord(TdataRead* reader, const std::string& sourceId, const std::string& newId) {
    if (reader == nullptr)
        return;
    // A missing source does not stop the copy: the new record is still made, with nothing but its
    // id filled in here. Unlike NewLiveRecord, this leaves the current live record as it was.
    const int32_t source = FindById(reader, sourceId);
    const int32_t record = reader->AppendRecord();
    if (record < 0)
        return;
    const int link = State().link;
    if (reader->ColumnLetter(link) == "N")
        reader->SetInteger(link, record, ParseInteger(newId));
    else
        reader->SetText(link, record, newId);
    if (source < 0)
        return;
    for (int column = 0; column < reader->ColumnCount(); ++column) {
        // Copying the link as well would replace the new id with the source's.
        if (column == link)
            continue;
        TVariant value;
        reader->GetValue(column, source, value);
        reader->SetValue(column, record, value);
    }
}

void SaveLiveTableBeside(const std::string& drawingFile, TdataRead* reader, std::string& tableFile) {
    tableFile.clear();
    // A shorter path would make the subtraction below wrap round, as sizes are unsigned.
    if (reader == nullptr || drawingFile.size() < 3)
        return;
    // The dot stays in the part that is kept: "roads.abc" becomes "roads.dbf".
    std::string target = drawingFile.substr(0, drawingFile.size() - 3) + "dbf";
    const int mode = static_cast<int>(IniDoubleOr(PathOfConfigFile(), "screen", "save live data", 1));
    if (mode == 1) {
        if (!SaveAsNamed(target, "dbf"))
            return;
    } else if (mode != 2) {
        return;
    }
    // The path is handed back only after the save has worked, so a refused picker, another mode or
    // a failed save leaves it empty.
    if (reader->SaveAs(target, "default"))
        tableFile = target;
}
