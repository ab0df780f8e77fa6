// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDataRead.h"

#include "base/LogBook.h"
#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/bbase.h"
#include "base/nOS.h"
#include "base/nScale.h"
#include "base/nTypes.h"
#include "data/ad_Access.h"
#include "data/nAdo.h"
#include "data/nExcel2.h"

#include <algorithm>
#include <cmath>

namespace {

// Sentinel a caller passes as record number to mean "where the reader stands". It lies below -2,
// the lowest value SetCurrentRecord accepts, so it can never be stored as a position itself.
constexpr int32_t kCurrentRecord = -3;

// One log for every reader in the program, built on first use. A message therefore outlives the
// reader that wrote it and stays until ClearDataReadLogLines is called.
TlogBook& Log() {
    static TlogBook book;
    return book;
}

// Both workbook kinds go through the same objects, so tests on the source kind should use this
// rather than compare with one of the two values.
bool IsWorkbook(int32_t kind) {
    return kind == FileTypeExcel || kind == FileTypeExcel2007;
}

} // namespace

namespace nDataRead {

void TdataRead::LogLine(const std::string& text) {
    Log().Add(text);
}

// Returns false whatever it is given, so that a refusing method can log and leave in one
// statement: return NotAvailable(file, "sort", "the table is locked").
bool TdataRead::NotAvailable(const std::string& file, const std::string& what, const std::string& reason) {
    Log().Add(FileNameOf(file) + ": cannot " + what + ": not available, " + reason);
    return false;
}

TdataRead::TdataRead() = default;

// The explicit Close matters: destroying the members alone would drop a failed write-back or
// workbook save without a log line.
TdataRead::~TdataRead() {
    Close();
}

// The four accessors from here to Access are the switchboard of the class: each answers null
// unless SourceKind fits and its object is usable, so at most one of them answers at a time.
// Methods ask them in turn and fall through to a neutral result when nothing is open. The pointer
// stays owned by the reader and is dead after Close. CSV files share this accessor with dBase
// files because Tcsv is a Tdbf.
ndDBF::Tdbf* TdataRead::Table() const {
    if (SourceKind == FileTypeDbase && m_dbf && m_dbf->IsOpen())
        return m_dbf.get();
    if (SourceKind == FileTypeCsv && m_csv && m_csv->IsOpen())
        return m_csv.get();
    return nullptr;
}

// Takes precedence over Ado for workbooks, but the two never compete: Open creates the Tado only
// after m_xls has been dropped.
nExcel2::Txls* TdataRead::Xls() const {
    return IsWorkbook(SourceKind) && m_xls && m_xls->HasWorkbook() ? m_xls.get() : nullptr;
}

Tado* TdataRead::Ado() const {
    return IsWorkbook(SourceKind) && m_ado ? m_ado.get() : nullptr;
}

// A TAccess whose opening failed still exists in m_access, so the flag has to be tested as well as
// the pointer.
ad_Access::TAccess* TdataRead::Access() const {
    return SourceKind == FileTypeAccess && m_access && !m_access->OpenFailed ? m_access.get() : nullptr;
}

// Resolves only the sentinel; other negative numbers pass through unchanged. With CurrentRecord at
// -1, before anything was read, the sentinel gives -1, so callees can receive a negative record.
int32_t TdataRead::RecordOf(int32_t record) const {
    return record == kCurrentRecord ? CurrentRecord : record;
}

// Called by the getters with the record as the caller gave it, not the resolved one. Reading
// record 7 makes 7 current; reading with the sentinel -3 is ignored by SetCurrentRecord, which
// leaves the position where it was.
void TdataRead::Touched(int32_t record) {
    SetCurrentRecord(record);
}

// Closing comes first, so edits to the previous source are written back before the new one is
// read, which matters when the same file is opened again. Afterwards the position is -1, before
// the first record. dBase and CSV files are usable at once under the table name "default"; for
// Access files and workbooks Open fills Tables but leaves TableName alone, and the caller goes on
// to SelectTable.
bool TdataRead::Open(const std::string& fileName) {
    Close();
    CurrentRecord = -1;
    FileName = fileName;
    if (fileName.empty())
        return false;
    SourceKind = FileTypeOf(fileName);
    switch (SourceKind) {
    case FileTypeDbase:
        m_dbf = std::make_unique<ndDBF::Tdbf>();
        // The result is not looked at here: Table() at the end tests IsOpen and so decides what
        // Open answers.
        m_dbf->OpenTable(fileName);
        break;
    case FileTypeCsv:
        m_csv = nCSV::Tcsv::CreateAsDbf();
        // A missing file is the caller's to report, as for dBase tables.
        if (!m_csv->OpenCsv(fileName)) {
            if (FileIsThere(fileName))
                LogLine(m_csv->LoadError());
        } else if (!m_csv->LoadWarning().empty())
            LogLine(m_csv->LoadWarning());
        break;
    case FileTypeAccess:
        m_access = std::make_unique<ad_Access::TAccess>();
        // The password has to be in place before Open, which is the call that needs it.
        m_access->Password = Password;
        m_access->Open(fileName);
        // Copied even when opening failed, so the return value and not Tables tells whether the
        // database can be used.
        Tables = m_access->Tables;
        if (m_access->OpenFailed && !m_access->LastError.empty())
            LogLine(m_access->LastError);
        return Access() != nullptr;
    case FileTypeExcel:
    case FileTypeExcel2007:
        m_xls = std::make_unique<nExcel2::Txls>();
        // Without Excel the object is dropped, and the null m_xls then steers both the code below
        // and every later accessor call to Tado.
        if (!m_xls->ExcelAvailable)
            m_xls.reset();
        if (m_xls) {
            // A file that is no workbook is not made into one.
            if (!FileIsThere(fileName) || !m_xls->OpenWorkbook(fileName)) {
                // Put together before m_xls is reset, because it may take its text from
                // m_xls->LastError.
                const std::string why =
                    !FileIsThere(fileName) ? FileNameOf(fileName) + ": there is no such file"
                    : m_xls->LastError.empty()
                        ? FileNameOf(fileName) + ": the file is no workbook that can be read"
                        : m_xls->LastError;
                ShowError(why);
                LogLine(why);
                m_xls.reset();
                return false;
            }
            m_sheetNames.clear();
            std::string name;
            // Names are stored in sheet order, so an index in m_sheetNames is also the sheet
            // number. SelectTable relies on that; sorting or filtering this list would select the
            // wrong sheet.
            for (int sheet = 0; sheet < m_xls->SheetCount(); ++sheet) {
                m_xls->SheetName(sheet, name);
                m_sheetNames.push_back(name);
            }
            Tables = m_sheetNames;
            return true;
        }
        m_ado = std::make_unique<Tado>();
        m_ado->Open(fileName);
        Tables = m_ado->Tables;
        // Tado's result is judged by its table list: a workbook in which it finds no table counts
        // as not opened.
        return !Tables.empty();
    default:
        return false;
    }
    // Set before success is known, so the list holds "default" even when the dBase or CSV file did
    // not open; callers must go by the return value.
    Tables = {"default"};
    TableName = "default";
    return Table() != nullptr;
}

// Moves back to before the first record, since a position in the old table means nothing in the
// new one. For dBase and CSV files only the name is noted, as there is a single table.
void TdataRead::SelectTable(const std::string& tableName) {
    CurrentRecord = -1;
    TableName = tableName;
    if (ad_Access::TAccess* access = Access()) {
        access->SelectTable(tableName);
        // Read back from the database object, so that TableName shows the table it actually
        // settled on.
        TableName = access->TableName;
    } else if (nExcel2::Txls* xls = Xls()) {
        const auto found = std::find(m_sheetNames.begin(), m_sheetNames.end(), tableName);
        // A name that is not in the list leaves the sheet selection as it was; the search is
        // exact, including upper and lower case.
        if (found != m_sheetNames.end())
            xls->SelectSheet(static_cast<int>(found - m_sheetNames.begin()));
    } else if (Tado* ado = Ado()) {
        ado->SelectTable(tableName);
    }
}

// Edits are saved first, while the objects still exist to report errors, and only then is
// everything released. A failure is reported but does not stop the closing. With nothing open each
// step does nothing, so Open and the destructor can call it at any time. FileName, TableName and
// CurrentRecord keep their values.
void TdataRead::Close() {
    // A failed write-back must not pass unseen: the work table then keeps the edits.
    if (m_csv && m_csv->IsOpen() && !m_csv->CloseCsv())
        LogLine(FileNameOf(m_csv->CsvFileName()) + ": the changes cannot be written back; they are kept in " +
                m_csv->WorkTableName());
    if (m_xls && m_xls->HasWorkbook()) {
        // Taken before closing, so that the message does not depend on FileName surviving
        // CloseWorkbook.
        const std::string name = FileNameOf(m_xls->FileName);
        if (!m_xls->CloseWorkbook()) {
            const std::string why = m_xls->LastError.empty()
                                        ? name + ": the changes cannot be saved into the workbook"
                                        : m_xls->LastError;
            ShowError(why);
            LogLine(why);
        }
    }
    m_dbf.reset();
    m_csv.reset();
    m_xls.reset();
    m_ado.reset();
    m_access.reset();
    m_sheetNames.clear();
    Tables.clear();
    SourceKind = 0;
}

// Only a workbook opened through Txls can answer true; for the other sources false does not
// promise that a write will succeed.
bool TdataRead::IsReadOnly() const {
    const nExcel2::Txls* xls = Xls();
    return xls && xls->IsReadOnly();
}

void TdataRead::SetKeyColumn(int column) {
    KeyColumn = column;
}

// Accepts -1 (before the first record) and -2 besides real record numbers, and silently ignores
// anything lower. That is what makes the sentinel -3 harmless in Touched. There is no upper check,
// so the position may lie past the last record; NextRecord allows for that in dBase and CSV
// tables.
void TdataRead::SetCurrentRecord(int32_t record) {
    if (record >= -2)
        CurrentRecord = record;
}

int TdataRead::ColumnCount() const {
    if (const ndDBF::Tdbf* table = Table())
        return table->ColumnCount();
    if (const ad_Access::TAccess* access = Access())
        return access->Columns.Count();
    if (const nExcel2::Txls* xls = Xls())
        return xls->ColumnCount();
    if (const Tado* ado = Ado())
        return ado->ColumnCount();
    return 0;
}

int32_t TdataRead::RecordCount() const {
    if (const ndDBF::Tdbf* table = Table())
        return table->RecordCount();
    if (const ad_Access::TAccess* access = Access())
        return access->RecordCount;
    if (const nExcel2::Txls* xls = Xls())
        return xls->RecordCount();
    if (const Tado* ado = Ado())
        return ado->RecordCount;
    return 0;
}

// With nothing open the caller's string keeps its old content, unlike GetText, which empties it
// first.
void TdataRead::ColumnName(int column, std::string& name) const {
    if (const ndDBF::Tdbf* table = Table())
        name = table->ColumnName(column);
    else if (const ad_Access::TAccess* access = Access())
        access->ColumnName(column, name);
    else if (const nExcel2::Txls* xls = Xls())
        xls->ColumnName(column, name);
    else if (const Tado* ado = Ado())
        ado->ColumnName(column, name);
}

int TdataRead::ColumnIndex(const std::string& name) const {
    if (const ndDBF::Tdbf* table = Table())
        return table->ColumnIndex(name);
    if (const ad_Access::TAccess* access = Access())
        return access->ColumnIndex(name);
    if (const nExcel2::Txls* xls = Xls())
        return xls->ColumnIndex(name);
    if (const Tado* ado = Ado())
        return ado->ColumnIndex(name);
    return -1;
}

// Answers -1 when nothing is open; ColumnLetter hands that value on to KindLetter like any other
// kind.
int TdataRead::ColumnKind(int column) const {
    if (const ndDBF::Tdbf* table = Table())
        return table->ColumnKind(column);
    if (const ad_Access::TAccess* access = Access())
        return access->ColumnKind(column);
    if (const nExcel2::Txls* xls = Xls())
        return xls->ColumnKind(column);
    if (const Tado* ado = Ado())
        return ado->ColumnKind(column);
    return -1;
}

// Always exactly one character long, so callers may take element [0] without a test.
std::string TdataRead::ColumnLetter(int column) const {
    return std::string(1, KindLetter(ColumnKind(column)));
}

// The range check comes before the source is chosen because the dBase and Tado branches index a
// list directly and the Access branch dereferences what it gets. It also covers a closed reader,
// whose ColumnCount is 0.
int TdataRead::ColumnWidth(int column) const {
    if (column < 0 || column >= ColumnCount())
        return 0;
    if (const ndDBF::Tdbf* table = Table())
        return table->Columns()[static_cast<size_t>(column)].width;
    if (const ad_Access::TAccess* access = Access())
        return access->Columns.Column(column)->width;
    if (const nExcel2::Txls* xls = Xls())
        return xls->ColumnWidth(column);
    if (const Tado* ado = Ado())
        return ado->Columns[static_cast<size_t>(column)].width;
    return 0;
}

int TdataRead::ColumnDecimals(int column) const {
    if (column < 0 || column >= ColumnCount())
        return 0;
    if (const ndDBF::Tdbf* table = Table())
        return table->Columns()[static_cast<size_t>(column)].decimals;
    if (const ad_Access::TAccess* access = Access())
        return access->Columns.Column(column)->decimals;
    if (const nExcel2::Txls* xls = Xls())
        return xls->ColumnDecimals(column);
    if (const Tado* ado = Ado())
        return ado->Columns[static_cast<size_t>(column)].decimals;
    return 0;
}

// Builds name, width, kind letter and decimals joined by commas: a number column PRICE of width 10
// with 2 decimals gives "PRICE,10,N,2". A column out of range gives an empty text.
void TdataRead::ColumnDefinition(int column, std::string& text) const {
    text.clear();
    if (column < 0 || column >= ColumnCount())
        return;
    std::string name;
    ColumnName(column, name);
    text = name + "," + std::to_string(ColumnWidth(column)) + "," + ColumnLetter(column) + "," +
           std::to_string(ColumnDecimals(column));
}

bool TdataRead::ColumnHasFormula(int column) const {
    const nExcel2::Txls* xls = Xls();
    return xls && xls->ColumnHasFormula(column);
}

bool TdataRead::ColumnIsPercent(int column) const {
    const nExcel2::Txls* xls = Xls();
    return xls && xls->ColumnIsPercent(column);
}

// The pattern of all getters: resolve the record, read from whichever source is open, then make
// the record current. With nothing open they return early, so the position does not move.
void TdataRead::GetText(int column, int32_t record, std::string& text) {
    text.clear();
    const int32_t at = RecordOf(record);
    if (ndDBF::Tdbf* table = Table())
        text = table->ReadText(column, at);
    else if (ad_Access::TAccess* access = Access())
        access->GetText(column, at, text);
    else if (nExcel2::Txls* xls = Xls())
        xls->GetText(column, at, text);
    else if (Tado* ado = Ado())
        ado->GetText(column, at, text);
    else
        return;
    Touched(record);
}

// Leaves the caller's value untouched when nothing is open; there is no clearing as in GetText.
void TdataRead::GetValue(int column, int32_t record, TVariant& value) {
    const int32_t at = RecordOf(record);
    if (ndDBF::Tdbf* table = Table())
        table->ReadVariant(column, at, value);
    else if (ad_Access::TAccess* access = Access())
        access->GetValue(column, at, value);
    else if (nExcel2::Txls* xls = Xls())
        xls->GetValue(column, at, value);
    else if (Tado* ado = Ado())
        ado->GetValue(column, at, value);
    else
        return;
    Touched(record);
}

int32_t TdataRead::GetInteger(int column, int32_t record) {
    const int32_t at = RecordOf(record);
    int32_t value = 0;
    if (ndDBF::Tdbf* table = Table())
        value = table->ReadInteger(column, at);
    else if (ad_Access::TAccess* access = Access())
        value = access->GetInteger(column, at);
    else if (nExcel2::Txls* xls = Xls())
        value = static_cast<int32_t>(
            std::clamp(std::nearbyint(xls->GetReal(column, at)), -2147483648.0, 2147483647.0));
    else if (Tado* ado = Ado())
        value = ado->GetInteger(column, at);
    else
        return 0;
    Touched(record);
    return value;
}

double TdataRead::GetReal(int column, int32_t record) {
    const int32_t at = RecordOf(record);
    double value = 0;
    if (ndDBF::Tdbf* table = Table())
        value = table->ReadReal(column, at);
    else if (ad_Access::TAccess* access = Access())
        value = access->GetReal(column, at);
    else if (nExcel2::Txls* xls = Xls())
        value = xls->GetReal(column, at);
    else if (Tado* ado = Ado())
        value = ado->GetReal(column, at);
    else
        return 0;
    Touched(record);
    return value;
}

bool TdataRead::GetBoolean(int column, int32_t record) {
    const int32_t at = RecordOf(record);
    bool value = false;
    if (ndDBF::Tdbf* table = Table())
        value = table->ReadLogical(column, at);
    else if (ad_Access::TAccess* access = Access())
        value = access->GetBoolean(column, at);
    else if (nExcel2::Txls* xls = Xls())
        value = std::nearbyint(xls->GetReal(column, at)) == 1;
    else if (Tado* ado = Ado())
        value = ado->GetBoolean(column, at);
    else
        return false;
    Touched(record);
    return value;
}

TDateTime TdataRead::GetDate(int column, int32_t record) {
    const int32_t at = RecordOf(record);
    TDateTime value = 0;
    if (ndDBF::Tdbf* table = Table())
        value = table->ReadDate(column, at);
    else if (ad_Access::TAccess* access = Access())
        value = access->GetDate(column, at);
    else if (nExcel2::Txls* xls = Xls())
        value = xls->GetDate(column, at);
    else if (Tado* ado = Ado())
        value = ado->GetDate(column, at);
    else
        return 0;
    Touched(record);
    return value;
}

// All typed setters end here, apart from SetDate on a workbook. Unlike the getters, writing does
// not change CurrentRecord.
bool TdataRead::SetValue(int column, int32_t record, const TVariant& value) {
    const int32_t at = RecordOf(record);
    if (ndDBF::Tdbf* table = Table())
        return table->WriteVariant(column, at, value);
    if (ad_Access::TAccess* access = Access()) {
        if (!access->SetValue(column, at, value))
            LogLine(access->LastError);
        return false;
    }
    if (nExcel2::Txls* xls = Xls()) {
        // Bounds are checked here because SetText on the sheet gives this method no result to pass
        // on. An unresolved position of -1 is refused too.
        if (xls->IsReadOnly() || column < 0 || column >= xls->ColumnCount() || at < 0 ||
            at >= xls->RecordCount())
            return false;
        std::string text;
        try {
            // A sheet takes the value as text, and a variant that has no text form throws; that
            // becomes a plain false, with the cell left as it was.
            text = VarToText(value);
        } catch (const TVariantError&) {
            return false;
        }
        xls->SetText(column, at, text);
        return true;
    }
    if (Tado* ado = Ado())
        return ado->SetValue(column, at, value);
    return false;
}

bool TdataRead::SetText(int column, int32_t record, const std::string& text) {
    return SetValue(column, record, TVariant::Text(text));
}

bool TdataRead::SetInteger(int column, int32_t record, int64_t value) {
    return SetValue(column, record, TVariant::Integer(value));
}

bool TdataRead::SetReal(int column, int32_t record, double value) {
    return SetValue(column, record, TVariant::Real(value));
}

bool TdataRead::SetBoolean(int column, int32_t record, bool value) {
    return SetValue(column, record, TVariant::Boolean(value));
}

// A workbook gets the date as a number through SetNumber instead of the text that SetValue would
// make of it. Since this bypasses SetValue, the same bounds checks are repeated here.
bool TdataRead::SetDate(int column, int32_t record, TDateTime date) {
    if (nExcel2::Txls* xls = Xls()) {
        const int32_t at = RecordOf(record);
        if (xls->IsReadOnly() || column < 0 || column >= xls->ColumnCount() || at < 0 ||
            at >= xls->RecordCount())
            return false;
        xls->SetNumber(column, at, date);
        return true;
    }
    return SetValue(column, record, TVariant::Date(date));
}

// Limited to real dBase files: a CSV file is refused although its work table is a Tdbf as well.
bool TdataRead::ClearField(int column, int32_t record) {
    if (SourceKind != FileTypeDbase)
        return false;
    ndDBF::Tdbf* table = Table();
    return table && table->WriteDefault(column, RecordOf(record));
}

// Formats by column kind, going through the typed getters, so showing a field also makes its
// record current.
void TdataRead::GetDisplayText(int column, int32_t record, std::string& text) {
    switch (ColumnLetter(column)[0]) {
    case 'D':
        text = DayMonthYearText(GetDate(column, record));
        return;
    case 'L':
        text = GetBoolean(column, record) ? "Yes" : "No";
        return;
    case 'N': {
        GetText(column, record, text);
        // Number fields hold a point whatever the locale; a text in the locale's own form is
        // taken too.
        double value = 0;
        // ParseReal is tried first, so the stored form with a point wins over the locale's
        // reading. A text neither can read, such as an empty field, is shown unchanged.
        if (ParseReal(text, value) || nOS::OS().TryTextToReal(text, value))
            text = nOS::OS().RealToText(ColumnDecimals(column), value);
        return;
    }
    default:
        GetText(column, record, text);
        return;
    }
}

// Gives any column as a number: dates as their TDateTime value, logicals as 1 or 0, texts parsed.
// A text that is no number gives 0 and cannot be told from a real zero.
double TdataRead::GetNumber(int column, int32_t record) {
    switch (ColumnLetter(column)[0]) {
    case 'D':
        return GetDate(column, record);
    case 'L':
        return GetBoolean(column, record) ? 1 : 0;
    case 'N':
        // Columns without decimals go through GetInteger and are therefore confined to the int32_t
        // range; one decimal place is enough to take the GetReal path.
        return ColumnDecimals(column) > 0 ? GetReal(column, record) : GetInteger(column, record);
    default: {
        std::string text;
        GetText(column, record, text);
        double value = 0;
        return ParseReal(text, value) ? value : 0;
    }
    }
}

// From any negative position the first call lands on record 0 instead of stepping past it. An
// empty table answers -1 and leaves CurrentRecord alone.
int32_t TdataRead::NextRecord() {
    if (ad_Access::TAccess* access = Access()) {
        if (access->RecordCount == 0)
            return -1;
        // The database object has to be placed on record 0 as well, or its next NextRecord would
        // step from some other place.
        if (CurrentRecord < 0)
            access->MoveTo(0);
        CurrentRecord = CurrentRecord < 0 ? 0 : access->NextRecord();
        return CurrentRecord;
    }
    if (Xls())
        return 0;
    if (Tado* ado = Ado()) {
        CurrentRecord = ado->NextRecord();
        return CurrentRecord;
    }
    ndDBF::Tdbf* table = Table();
    if (!table || table->RecordCount() == 0)
        return -1;
    // The table's own position may lie elsewhere (a caller set the current record): start
    // from the reader's current record.
    if (CurrentRecord < 0) {
        table->GoToRecord(0);
        CurrentRecord = 0;
    } else {
        // The position is capped at the last record, because it may have been set too high or
        // records may have been deleted: with CurrentRecord 7 and 5 records the table goes to
        // record 4 before stepping on.
        table->GoToRecord(std::min(CurrentRecord, table->RecordCount() - 1));
        CurrentRecord = table->NextRecord();
    }
    return CurrentRecord;
}

// Answers the new record's number and makes it current, or -1 on failure. Sources read through
// Tado cannot grow, so they give -1 too.
int32_t TdataRead::AppendRecord() {
    int32_t record = -1;
    if (ndDBF::Tdbf* table = Table()) {
        record = table->AppendBlankRecord();
    } else if (ad_Access::TAccess* access = Access()) {
        record = access->AppendRecord();
        if (record < 0)
            LogLine(access->LastError);
    } else if (nExcel2::Txls* xls = Xls()) {
        // A sheet grows by raising its row count: 5 rows become 6 and the new record is number 5.
        // The count is read again so that the answer reflects what the sheet really did.
        xls->SetRowCount(xls->RecordCount() + 1);
        record = xls->RecordCount() - 1;
    }
    if (record >= 0)
        Touched(record);
    return record;
}

// Access creates the record together with its value in one call; the other sources append a blank
// record first and then fill it. The result tells only whether a record was added, as the outcome
// of writing the text is not checked.
int32_t TdataRead::AppendRecordWithText(int column, const std::string& text) {
    if (ad_Access::TAccess* access = Access()) {
        const int32_t record = access->AppendRecordWithValue(column, TVariant::Text(text));
        if (record < 0)
            LogLine(access->LastError);
        return record;
    }
    const int32_t record = AppendRecord();
    if (record < 0)
        return record;
    if (ndDBF::Tdbf* table = Table())
        table->WriteText(column, record, text);
    else if (nExcel2::Txls* xls = Xls())
        xls->SetText(column, record, text);
    return record;
}

bool TdataRead::InsertRecord(int32_t record) {
    if (nExcel2::Txls* xls = Xls()) {
        const int32_t before = xls->RecordCount();
        xls->InsertRow(RecordOf(record));
        // InsertRow's effect is judged by the row count, so a sheet that did not grow counts as a
        // failure.
        return xls->RecordCount() > before;
    }
    ndDBF::Tdbf* table = Table();
    return table && table->InsertBlankRecord(RecordOf(record));
}

bool TdataRead::DeleteRecord(int32_t record) {
    if (nExcel2::Txls* xls = Xls())
        return xls->DeleteRow(RecordOf(record));
    ndDBF::Tdbf* table = Table();
    return table && table->DeleteRecord(RecordOf(record));
}

bool TdataRead::SwapRecords(int32_t first, int32_t second) {
    if (nExcel2::Txls* xls = Xls())
        return xls->SwapRows(RecordOf(first), RecordOf(second));
    ndDBF::Tdbf* table = Table();
    return table && table->SwapRecords(RecordOf(first), RecordOf(second));
}

// Tries the record after the current one first, which is cheap when a caller looks up values in
// file order, then scans from record 0. Number columns compare by value, so "5" finds "5.00";
// others compare whole texts without regard to case. Reading moves the position: a hit becomes
// current, and a failed scan ends on the last record.
int32_t TdataRead::FindRecord(int column, const std::string& text) {
    const int32_t count = RecordCount();
    if (ColumnLetter(column) == "N") {
        double wanted = 0;
        // A search text that is no number cannot match a number column, so it fails before the
        // position is moved.
        if (!ParseReal(text, wanted))
            return -1;
        // On the last record there is nothing to step to, and at -1 the scan below starts with
        // record 0 anyway.
        if (CurrentRecord != -1 && CurrentRecord < count - 1) {
            const int32_t next = NextRecord();
            if (GetNumber(column, kCurrentRecord) == wanted)
                return next;
        }
        for (int32_t record = 0; record < count; ++record)
            if (GetNumber(column, record) == wanted)
                return record;
        return -1;
    }
    const std::string wanted = LowerText(text);
    std::string field;
    if (CurrentRecord >= 0 && CurrentRecord < count - 1) {
        const int32_t next = NextRecord();
        GetText(column, kCurrentRecord, field);
        if (LowerText(field) == wanted)
            return next;
    }
    for (int32_t record = 0; record < count; ++record) {
        GetText(column, record, field);
        if (LowerText(field) == wanted)
            return record;
    }
    return -1;
}

// For a sheet, kind and width are ignored. Access files and sources read through Tado are refused,
// as in the other methods that change columns.
bool TdataRead::InsertColumn(int position, int kind, const std::string& name, int decimals, int width) {
    if (nExcel2::Txls* xls = Xls()) {
        if (xls->IsReadOnly())
            return false;
        // InsertColumn answers where the column ended up, and the decimals go to that index rather
        // than to the requested position.
        xls->SetColumnDecimals(xls->InsertColumn(position, name), decimals);
        return true;
    }
    ndDBF::Tdbf* table = Table();
    return table && table->InsertColumn(position, kind, width, decimals, name);
}

// Only name and decimals apply to a sheet. The dBase call takes width before decimals and the name
// last, an order that differs from this method's own.
bool TdataRead::ChangeColumn(int column, int kind, const std::string& name, int decimals, int width) {
    if (nExcel2::Txls* xls = Xls()) {
        if (xls->IsReadOnly() || column < 0 || column >= xls->ColumnCount())
            return false;
        xls->SetColumnName(column, name);
        xls->SetColumnDecimals(column, decimals);
        return true;
    }
    ndDBF::Tdbf* table = Table();
    return table && table->ChangeColumn(column, kind, width, decimals, name);
}

bool TdataRead::DeleteColumn(int column) {
    if (nExcel2::Txls* xls = Xls())
        return xls->DeleteColumn(column);
    ndDBF::Tdbf* table = Table();
    return table && table->DeleteColumn(column);
}

// A sheet has only a move to the right, so the left neighbour is moved instead: moving column 3
// left is moving column 2 right.
bool TdataRead::MoveColumnLeft(int column) {
    if (nExcel2::Txls* xls = Xls())
        return xls->MoveColumnRight(column - 1);
    ndDBF::Tdbf* table = Table();
    return table && table->MoveColumnLeft(column);
}

bool TdataRead::MoveColumnRight(int column) {
    if (nExcel2::Txls* xls = Xls())
        return xls->MoveColumnRight(column);
    ndDBF::Tdbf* table = Table();
    return table && table->MoveColumnRight(column);
}

} // namespace nDataRead

std::vector<std::string> ListDataTables(const std::string& file, const std::string& password) {
    nDataRead::TdataRead reader;
    reader.Password = password;
    const int32_t kind = FileTypeOf(file);
    // Keeps the error message for files of a supported kind; any other file just gives an empty
    // list.
    const bool known =
        kind == FileTypeDbase || kind == FileTypeCsv || kind == FileTypeAccess || IsWorkbook(kind);
    if (!reader.Open(file) && known) {
        ShowError("Cannot open database");
        return {};
    }
    // The list is copied into the result before the local reader is destroyed, whose Close would
    // empty it.
    return reader.Tables;
}

// The unnamed second argument is ignored. Only dBase files can be created, and a result above 0
// from WriteDbfHeader counts as success.
bool CreateDataTable(const std::string& file, const std::string&, const std::string& fieldListFile) {
    if (FileTypeOf(file) != FileTypeDbase)
        return false;
    return WriteDbfHeader(file, fieldListFile) > 0;
}

// The table name is passed on only for Access files and workbooks, as a dBase file is a single
// table. CSV files are refused.
bool AddTableColumns(const std::string& file, const std::string& table, const std::string& definition) {
    const int32_t kind = FileTypeOf(file);
    if (kind == FileTypeDbase)
        return AddColumnsToDbf(file, definition);
    if (kind == FileTypeAccess || IsWorkbook(kind))
        return AddColumnsByAdox(file, table, definition);
    return false;
}

// The password is cleared first, so a file of another kind yields an empty one.
void AccessPassword(const std::string& file, std::string& password) {
    password.clear();
    if (FileTypeOf(file) != FileTypeAccess)
        return;
    ad_Access::TAccess access;
    access.AskForPassword = false; // only whether one is needed
    access.Open(file);
    password = access.Password;
}

// Paints one row: background, kind name, optional tick box, then the item's text in a colour
// chosen by the column kind. item.tag must hold that kind. The reader argument is unnamed and
// unused.
void DrawColumnListItem(const nDataRead::TdataRead*, TDC& dc, const std::string& controlClass,
                        const TListItemInfo& item, int state, const TRect& rectangle) {
    const bool checkBoxes = controlClass == "TListBox" && item.multiSelect;
    // The state is a set of flags, so the bit is masked out rather than the whole value compared.
    const bool selected = (state & kItemSelected) != 0;
    SelectNewBrush(dc, selected ? BaseHighlight : BaseWhite);
    FillRect(dc, rectangle);
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    dc.SetTextColour(selected ? BaseWhite : ColourOf(192, 192, 192));

    const int left = rectangle.left;
    const int top = rectangle.top;
    const std::string kindName = ColumnKindName(item.tag);
    if (checkBoxes) {
        const int height = ScaledItemHeight();
        // The kind name is moved right by one item height to make room for the square box: with a
        // height of 16 the box spans left + 1 to left + 15 and the name starts at left + 18.
        dc.TextOut(left + 2 + height, top + 1, kindName);
        // The brush still has the row's background colour, so white is selected again to keep the
        // box readable on a highlighted row.
        SelectNewBrush(dc, BaseWhite);
        SelectNewPen(dc, BaseBlack);
        dc.Rectangle(left + 1, top + 1, left + height - 1, top + height - 1);
        if (selected)
            DrawTick(dc, left + 4, top + 3);
    } else {
        dc.TextOut(left + 2, top + 1, kindName);
    }

    TColorRef colour = BaseBlack;
    switch (item.tag) {
    case ColumnTypeText:
        colour = BaseRed;
        break;
    case ColumnTypeDecimal:
        colour = ColourOf(0, 0, 255);
        break;
    case ColumnTypeDate:
        colour = ColourOf(0, 255, 0);
        break;
    default:
        break;
    }
    dc.SetTextColour(colour);
    // The text starts at a fixed scaled offset, so that the items line up whatever the length of
    // the kind name; with boxes the offset is larger.
    dc.TextOut(left + ScaledPixels(checkBoxes ? 98 : 82), top + 1, item.text);
    // The drawing context belongs to the caller, so pen and brush are put back before returning.
    RestoreBlackPen(dc);
    RestoreWhiteBrush(dc);
}

// Hands out a reference to the shared log, not a snapshot; copy the lines if they are needed after
// ClearDataReadLogLines.
const std::vector<std::string>& DataReadLogLines() {
    return Log().Lines();
}

void ClearDataReadLogLines() {
    Log().Clear();
}
