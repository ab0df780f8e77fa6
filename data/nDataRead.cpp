// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDataRead.h"

#include "base/LogBook.h"
#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/bbase.h"
#include "base/nOS.h"
#include "base/nScale.h"
#include "base/nTypes.h"

#include <algorithm>

namespace {

constexpr int32_t kCurrentRecord = -3;

TlogBook& Log() {
    static TlogBook book;
    return book;
}

// The formats whose readers stand on outside database and spreadsheet components.
const char* MissingReaderFormat(int32_t kind) {
    switch (kind) {
    case FileTypeAccess:
        return "Access database";
    case FileTypeExcel:
        return "Excel workbook";
    case FileTypeExcel2007:
        return "Excel 2007 workbook";
    default:
        return nullptr;
    }
}

bool LogUnavailable(const std::string& file, int32_t kind, const std::string& what) {
    const char* format = MissingReaderFormat(kind);
    if (format == nullptr)
        return false;
    Log().Add(FileNameOf(file) + ": cannot " + what +
              ": not available, this build has no reader for the format " + format + " (file type " +
              std::to_string(kind) + ")");
    return true;
}

} // namespace

namespace nDataRead {

void TdataRead::LogLine(const std::string& text) {
    Log().Add(text);
}

bool TdataRead::NotAvailable(const std::string& file, int32_t kind, const std::string& what) {
    return LogUnavailable(file, kind, what);
}

TdataRead::TdataRead() = default;

TdataRead::~TdataRead() {
    Close();
}

ndDBF::Tdbf* TdataRead::Table() const {
    if (SourceKind == FileTypeDbase && m_dbf && m_dbf->IsOpen())
        return m_dbf.get();
    if (SourceKind == FileTypeCsv && m_csv && m_csv->IsOpen())
        return m_csv.get();
    return nullptr;
}

int32_t TdataRead::RecordOf(int32_t record) const {
    return record == kCurrentRecord ? CurrentRecord : record;
}

void TdataRead::Touched(int32_t record) {
    SetCurrentRecord(record);
}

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
        m_dbf->OpenTable(fileName);
        break;
    case FileTypeCsv:
        m_csv = nCSV::Tcsv::CreateAsDbf();
        m_csv->OpenCsv(fileName);
        break;
    default:
        NotAvailable(fileName, SourceKind, "open it");
        return false;
    }
    Tables = {"default"};
    TableName = "default";
    return Table() != nullptr;
}

void TdataRead::SelectTable(const std::string& tableName) {
    CurrentRecord = -1;
    TableName = tableName;
}

void TdataRead::Close() {
    // A failed write-back must not pass unseen: the work table then keeps the edits.
    if (m_csv && m_csv->IsOpen() && !m_csv->CloseCsv())
        LogLine(FileNameOf(m_csv->CsvFileName()) + ": the changes cannot be written back; they are kept in " +
                m_csv->WorkTableName());
    m_dbf.reset();
    m_csv.reset();
    Tables.clear();
    SourceKind = 0;
}

bool TdataRead::IsReadOnly() const {
    return false;
}

void TdataRead::SetKeyColumn(int column) {
    KeyColumn = column;
}

void TdataRead::SetCurrentRecord(int32_t record) {
    if (record >= -2)
        CurrentRecord = record;
}

int TdataRead::ColumnCount() const {
    const ndDBF::Tdbf* table = Table();
    return table ? table->ColumnCount() : 0;
}

int32_t TdataRead::RecordCount() const {
    const ndDBF::Tdbf* table = Table();
    return table ? table->RecordCount() : 0;
}

void TdataRead::ColumnName(int column, std::string& name) const {
    if (const ndDBF::Tdbf* table = Table())
        name = table->ColumnName(column);
}

int TdataRead::ColumnIndex(const std::string& name) const {
    const ndDBF::Tdbf* table = Table();
    return table ? table->ColumnIndex(name) : -1;
}

int TdataRead::ColumnKind(int column) const {
    const ndDBF::Tdbf* table = Table();
    return table ? table->ColumnKind(column) : -1;
}

std::string TdataRead::ColumnLetter(int column) const {
    return std::string(1, KindLetter(ColumnKind(column)));
}

int TdataRead::ColumnWidth(int column) const {
    const ndDBF::Tdbf* table = Table();
    if (!table || column < 0 || column >= table->ColumnCount())
        return 0;
    return table->Columns()[static_cast<size_t>(column)].width;
}

int TdataRead::ColumnDecimals(int column) const {
    const ndDBF::Tdbf* table = Table();
    if (!table || column < 0 || column >= table->ColumnCount())
        return 0;
    return table->Columns()[static_cast<size_t>(column)].decimals;
}

void TdataRead::ColumnDefinition(int column, std::string& text) const {
    text.clear();
    if (column < 0 || column >= ColumnCount())
        return;
    std::string name;
    ColumnName(column, name);
    text = name + "," + std::to_string(ColumnWidth(column)) + "," + ColumnLetter(column) + "," +
           std::to_string(ColumnDecimals(column));
}

bool TdataRead::ColumnHasFormula(int) const {
    return false;
}

bool TdataRead::ColumnIsPercent(int) const {
    return false;
}

void TdataRead::GetText(int column, int32_t record, std::string& text) {
    text.clear();
    if (ndDBF::Tdbf* table = Table()) {
        text = table->ReadText(column, RecordOf(record));
        Touched(record);
    }
}

void TdataRead::GetValue(int column, int32_t record, TVariant& value) {
    if (ndDBF::Tdbf* table = Table()) {
        table->ReadVariant(column, RecordOf(record), value);
        Touched(record);
    }
}

int32_t TdataRead::GetInteger(int column, int32_t record) {
    ndDBF::Tdbf* table = Table();
    if (!table)
        return 0;
    const int32_t value = table->ReadInteger(column, RecordOf(record));
    Touched(record);
    return value;
}

double TdataRead::GetReal(int column, int32_t record) {
    ndDBF::Tdbf* table = Table();
    if (!table)
        return 0;
    const double value = table->ReadReal(column, RecordOf(record));
    Touched(record);
    return value;
}

bool TdataRead::GetBoolean(int column, int32_t record) {
    ndDBF::Tdbf* table = Table();
    if (!table)
        return false;
    const bool value = table->ReadLogical(column, RecordOf(record));
    Touched(record);
    return value;
}

TDateTime TdataRead::GetDate(int column, int32_t record) {
    ndDBF::Tdbf* table = Table();
    if (!table)
        return 0;
    const TDateTime value = table->ReadDate(column, RecordOf(record));
    Touched(record);
    return value;
}

bool TdataRead::SetValue(int column, int32_t record, const TVariant& value) {
    ndDBF::Tdbf* table = Table();
    return table && table->WriteVariant(column, RecordOf(record), value);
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

bool TdataRead::SetDate(int column, int32_t record, TDateTime date) {
    return SetValue(column, record, TVariant::Date(date));
}

bool TdataRead::ClearField(int column, int32_t record) {
    if (SourceKind != FileTypeDbase)
        return false;
    ndDBF::Tdbf* table = Table();
    return table && table->WriteDefault(column, RecordOf(record));
}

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
        if (ParseReal(text, value) || nOS::OS().TryTextToReal(text, value))
            text = nOS::OS().RealToText(ColumnDecimals(column), value);
        return;
    }
    default:
        GetText(column, record, text);
        return;
    }
}

double TdataRead::GetNumber(int column, int32_t record) {
    switch (ColumnLetter(column)[0]) {
    case 'D':
        return GetDate(column, record);
    case 'L':
        return GetBoolean(column, record) ? 1 : 0;
    case 'N':
        return ColumnDecimals(column) > 0 ? GetReal(column, record) : GetInteger(column, record);
    default: {
        std::string text;
        GetText(column, record, text);
        double value = 0;
        return ParseReal(text, value) ? value : 0;
    }
    }
}

int32_t TdataRead::NextRecord() {
    ndDBF::Tdbf* table = Table();
    if (!table || table->RecordCount() == 0)
        return -1;
    // The table's own position may lie elsewhere (a caller set the current record): start
    // from the reader's current record.
    if (CurrentRecord < 0) {
        table->GoToRecord(0);
        CurrentRecord = 0;
    } else {
        table->GoToRecord(std::min(CurrentRecord, table->RecordCount() - 1));
        CurrentRecord = table->NextRecord();
    }
    return CurrentRecord;
}

int32_t TdataRead::AppendRecord() {
    ndDBF::Tdbf* table = Table();
    if (!table)
        return -1;
    const int32_t record = table->AppendBlankRecord();
    Touched(record);
    return record;
}

int32_t TdataRead::AppendRecordWithText(int column, const std::string& text) {
    const int32_t record = AppendRecord();
    if (record >= 0)
        Table()->WriteText(column, record, text);
    return record;
}

bool TdataRead::InsertRecord(int32_t record) {
    ndDBF::Tdbf* table = Table();
    return table && table->InsertBlankRecord(RecordOf(record));
}

bool TdataRead::DeleteRecord(int32_t record) {
    ndDBF::Tdbf* table = Table();
    return table && table->DeleteRecord(RecordOf(record));
}

bool TdataRead::SwapRecords(int32_t first, int32_t second) {
    ndDBF::Tdbf* table = Table();
    return table && table->SwapRecords(RecordOf(first), RecordOf(second));
}

int32_t TdataRead::FindRecord(int column, const std::string& text) {
    const int32_t count = RecordCount();
    if (ColumnLetter(column) == "N") {
        double wanted = 0;
        if (!ParseReal(text, wanted))
            return -1;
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

bool TdataRead::InsertColumn(int position, int kind, const std::string& name, int decimals, int width) {
    ndDBF::Tdbf* table = Table();
    return table && table->InsertColumn(position, kind, width, decimals, name);
}

bool TdataRead::ChangeColumn(int column, int kind, const std::string& name, int decimals, int width) {
    ndDBF::Tdbf* table = Table();
    return table && table->ChangeColumn(column, kind, width, decimals, name);
}

bool TdataRead::DeleteColumn(int column) {
    ndDBF::Tdbf* table = Table();
    return table && table->DeleteColumn(column);
}

bool TdataRead::MoveColumnLeft(int column) {
    ndDBF::Tdbf* table = Table();
    return table && table->MoveColumnLeft(column);
}

bool TdataRead::MoveColumnRight(int column) {
    ndDBF::Tdbf* table = Table();
    return table && table->MoveColumnRight(column);
}

} // namespace nDataRead

std::vector<std::string> ListDataTables(const std::string& file, const std::string& password) {
    nDataRead::TdataRead reader;
    reader.Password = password;
    if (!reader.Open(file) && MissingReaderFormat(reader.SourceKind) == nullptr) {
        ShowError("Cannot open database");
        return {};
    }
    return reader.Tables;
}

bool CreateDataTable(const std::string& file, const std::string&, const std::string& fieldListFile) {
    if (FileTypeOf(file) != FileTypeDbase)
        return false;
    return WriteDbfHeader(file, fieldListFile) > 0;
}

bool AddTableColumns(const std::string& file, const std::string&, const std::string& definition) {
    const int32_t kind = FileTypeOf(file);
    if (kind == FileTypeDbase)
        return AddColumnsToDbf(file, definition);
    LogUnavailable(file, kind, "add columns to it");
    return false;
}

void AccessPassword(const std::string& file, std::string& password) {
    password.clear();
    const int32_t kind = FileTypeOf(file);
    if (kind == FileTypeAccess)
        LogUnavailable(file, kind, "read its password state");
}

void DrawColumnListItem(const nDataRead::TdataRead*, TDC& dc, const std::string& controlClass,
                        const TListItemInfo& item, int state, const TRect& rectangle) {
    const bool checkBoxes = controlClass == "TListBox" && item.multiSelect;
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
        dc.TextOut(left + 2 + height, top + 1, kindName);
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
    dc.TextOut(left + ScaledPixels(checkBoxes ? 98 : 82), top + 1, item.text);
    RestoreBlackPen(dc);
    RestoreWhiteBrush(dc);
}

const std::vector<std::string>& DataReadLogLines() {
    return Log().Lines();
}

void ClearDataReadLogLines() {
    Log().Clear();
}
