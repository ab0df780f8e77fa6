// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDBF.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"
#include "platform/TextCodec.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <set>

namespace {

// Creates dBase table files and reads and edits their records, turning fixed-width field text into
// typed values and back. TdbfMake gathers field lines, and WriteDbfHeader turns the field list
// into the header of a table with no records. Tdbf needs OpenTable first, which also settles the
// code page; record storage is left to m_records. The typed readers go through ReadText and report
// in m_readValid whether the field was understood, so look at it before the next read. The typed
// writers go through WriteText, while WriteVariant uses the bytes of EncodeField.
constexpr int32_t kCurrentRecord = -3;

// The lines of a field list that hold anything; lines end at CR, LF or both.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines = platform::SplitLines(text, platform::LineEnds::AnyBreak);
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
    return lines;
}

void Put16(std::string& bytes, size_t at, uint32_t value) {
    platform::WriteU16LE(reinterpret_cast<uint8_t*>(bytes.data()) + at, static_cast<uint16_t>(value));
}

std::string RandomWorkName(const std::string& folder, const std::string& stem, int below) {
    static std::mt19937 generator{std::random_device{}()};
    // Both ends count, so 9998 gives names from def0.txt to def9998.txt. If 100 picks are all
    // taken, one more is returned unchecked so that the search ends.
    std::uniform_int_distribution<int> pick(0, below);
    // Two builders alive at once must not share a field list.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + stem + std::to_string(pick(generator)) + ".txt";
        if (!FileIsThere(name))
            return name;
    }
    return folder + stem + std::to_string(pick(generator)) + ".txt";
}

bool NumberText(double value, int decimals, int width, std::string& text) {
    // Infinity and NaN have no digits to store. A number too long for the field is refused, not
    // cut, as 12345.60 in a width of 6 would lose digits and become another number.
    if (!std::isfinite(value))
        return false;
    text = PadLeft(FormatFixed(value, decimals), width);
    return static_cast<int>(text.size()) <= width;
}

} // namespace

std::string DbfWorkFieldListName(const std::string& folder) {
    return RandomWorkName(folder, "def", 9998);
}

// Returns the record length, at least 1, or 0 with a reason in error if one is given. The checks
// come before the file is replaced, so a refused field list leaves an existing table as it was.
int WriteDbfHeader(const std::string& tableFile, const std::string& fieldListFile, std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error)
            *error = text;
        return 0;
    };
    const auto listText = platform::ReadWholeFile(fieldListFile);
    if (!listText)
        return fail(FileNameOf(fieldListFile) + ": the field list cannot be read");
    const std::vector<std::string> lines = LinesOf(*listText);
    // The header length must fit 16 bits: 2046 columns take 32 * 2046 + 33 = 65505 bytes, while
    // one more would make 65537.
    if (lines.size() > 2046)
        return fail(FileNameOf(fieldListFile) + ": more columns than a table header can hold");

    // The zero fill matters: bytes 4 to 7 hold the record count in the dBase layout, and the new
    // table has no records.
    std::string bytes(32, '\0');
    bytes[0] = 3;
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(Today(), year, month, day);
    // The year is kept as one byte counted from 1900, so the year 2000 is stored as 100.
    bytes[1] = static_cast<char>((year - 1900) & 0xFF);
    bytes[2] = static_cast<char>(month);
    bytes[3] = static_cast<char>(day);

    // Starts at 1 for the deletion mark that stands before the first field.
    int recordLength = 1;
    std::set<std::string> names;
    for (const std::string& line : lines) {
        std::string rest = line;
        // TakeFirstField cuts the field off rest, so these calls must keep the order of the line:
        // name, width, letter, decimals.
        const std::string name = StoredColumnName(TrimOrEmpty(TakeFirstField(rest)));
        int32_t width = 0;
        ParseInteger(TrimOrEmpty(TakeFirstField(rest)), width);
        const std::string letter = TrimOrEmpty(TakeFirstField(rest));
        int32_t decimals = 0;
        ParseInteger(TrimOrEmpty(TakeFirstField(rest)), decimals);
        const std::string where = FileNameOf(tableFile) + ": column \"" + name + "\" ";
        if (name.empty())
            return fail(FileNameOf(tableFile) + ": a column has no name in the line \"" + line + "\"");
        // Width and decimals get one byte each in the descriptor, hence the limit of 255 for both.
        if (width < 0 || width > 255)
            return fail(where + "has the width " + std::to_string(width) +
                        "; a field is at most 255 characters wide");
        if (decimals < 0 || decimals > 255)
            return fail(where + "has " + std::to_string(decimals) + " decimal places");
        if (!names.insert(name).second)
            return fail(where + "is there twice (names are stored upper case, 11 characters)");
        if (recordLength + width > 65535)
            return fail(where + "makes the record longer than 65535 bytes");
        // The name has at most 11 characters, so it ends by byte 10, before the letter at 11; the
        // unused bytes stay zero.
        std::string descriptor(32, '\0');
        descriptor.replace(0, name.size(), name);
        descriptor[11] = letter.empty() ? 'C' : letter[0];
        descriptor[16] = static_cast<char>(width);
        descriptor[17] = static_cast<char>(decimals);
        bytes += descriptor;
        recordLength += width;
    }
    bytes += '\x0D';
    // The first 32 bytes, 32 for each column and the end mark: three columns give 129, which is
    // where the records begin.
    Put16(bytes, 8, static_cast<uint32_t>(32 * lines.size() + 33));
    Put16(bytes, 10, static_cast<uint32_t>(recordLength));
    if (!platform::ReplaceFileContent(tableFile, bytes))
        return fail(FileNameOf(tableFile) + ": the table cannot be written");
    return recordLength;
}

// Gives eight digits for a four-digit year, with month 3 written as 03, so that stored dates sort
// as text in the order of time.
std::string DbfDateText(TDateTime date) {
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(date, year, month, day);
    auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return std::to_string(year) + two(month) + two(day);
}

// False means that the value cannot be turned into the kind or, for numbers, does not fit the
// width. Text is passed on uncut, and an unknown kind gives an empty text and true.
bool VariantToDbfText(const TVariant& value, int kind, int width, int decimals, std::string& text) {
    text.clear();
    try {
        switch (kind) {
        case ColumnTypeText:
            text = VarToText(value);
            return true;
        case ColumnTypeInteger:
            text = PadLeft(std::to_string(VarToInteger(value)), width);
            return static_cast<int>(text.size()) <= width;
        case ColumnTypeYesNo: {
            bool flag = false;
            // A value that is no boolean counts as No here, so the inner catch keeps it from
            // reaching the outer one, which would return false.
            try {
                flag = VarToBoolean(value);
            } catch (const TVariantError&) {
            }
            text = flag ? "Y" : "N";
            return true;
        }
        case ColumnTypeDecimal:
            return NumberText(VarToReal(value), decimals, width, text);
        case ColumnTypeDate:
            text = DbfDateText(VarToDate(value));
            return true;
        default:
            return true;
        }
    } catch (const TVariantError&) {
        text.clear();
        return false;
    }
}

namespace ndDBF {

TdbfMake::TdbfMake() : m_fieldList(DbfWorkFieldListName(TempFolder())) {}

TdbfMake::~TdbfMake() {
    DeleteFileIfThere(m_fieldList);
}

void TdbfMake::AddField(const std::string& name, char letter, int width, int decimals) {
    m_lines += name + "," + std::to_string(width) + "," + std::string(1, letter) + "," +
               std::to_string(decimals) + "\r\n";
    ++m_lineCount;
}

// Without a field it returns false and sets no error text. The field list on disk is removed on
// success and failure alike, while the lines stay in memory.
bool TdbfMake::MakeTable(const std::string& tableFile) {
    bool made = false;
    if (m_lineCount > 0 && !platform::ReplaceFileContent(m_fieldList, m_lines))
        m_error = "Cannot write the field list " + m_fieldList;
    else if (m_lineCount > 0)
        made = WriteDbfHeader(tableFile, m_fieldList, &m_error) > 0;
    DeleteFileIfThere(m_fieldList);
    return made;
}

Tdbf::Tdbf() = default;

Tdbf::~Tdbf() {
    m_records.Clear();
}

bool Tdbf::OpenTable(const std::string& fileName) {
    m_records.Clear();
    m_error.clear();
    // The ".cpg" beside the table the caller named, also when a read-only table is worked on
    // through a copy.
    m_namedCodePage = NamedTableCodePage(fileName, 0);
    m_preferredCodePage = PreferredTableCodePage();
    std::string name = fileName;
    // A missing or empty file is treated as no name. If OpenFile then fails, OpenTable still
    // returns true, so a caller that needs a table must also ask IsOpen, as AddColumnsToDbf does.
    if (!FileIsThere(name) || platform::StatPath(name).size == 0)
        name.clear();
    // Work on a read-only table goes to a writable copy in the temporary folder, so edits do not
    // reach the named file. A copy left from before is deleted first.
    if (!name.empty() && platform::IsReadOnlyFile(name)) {
        const std::string copy = TempFolder() + "x" + FileNameOf(name);
        DeleteFileIfThere(copy);
        if (!CopyFileChecked(name, copy)) {
            m_error = FileNameOf(name) + ": the read-only table cannot be copied";
            CloseFile();
            return false;
        }
        platform::MakeWritable(copy);
        name = copy;
    }
    if (!OpenFile(name)) {
        if (name.empty())
            return true;
        m_error = FileNameOf(name) + ": the table cannot be opened";
        return false;
    }
    if (!m_records.ReadHeader(m_error)) {
        CloseFile();
        return false;
    }
    // The language driver is known after ReadHeader, and it counts when the lookup by file name
    // gave nothing.
    if (!m_namedCodePage)
        m_namedCodePage = NamedTableCodePage({}, m_records.LanguageDriver());
    return true;
}

TableCodePage Tdbf::CodePage() const {
    return m_namedCodePage.value_or(m_preferredCodePage);
}

int Tdbf::ColumnCount() const {
    return static_cast<int>(m_records.Columns().size());
}

std::string Tdbf::ColumnName(int column) const {
    return m_records.HasColumn(column) ? m_records.Columns()[static_cast<size_t>(column)].name
                                       : std::string();
}

int Tdbf::ColumnIndex(const std::string& name) const {
    const std::string upper = UpperText(name);
    for (int i = 0; i < ColumnCount(); ++i)
        if (m_records.Columns()[static_cast<size_t>(i)].name == upper)
            return i;
    return -1;
}

int Tdbf::KindOf(int column) const {
    if (!m_records.HasColumn(column))
        return 1;
    const columnRec& c = m_records.Columns()[static_cast<size_t>(column)];
    return ColumnKindOf(c.letter, c.decimals);
}

int Tdbf::ColumnKind(int column) const {
    return KindOf(column);
}

int32_t Tdbf::RecordCount() const {
    return m_records.RecordCount();
}

int32_t Tdbf::CurrentRecord() const {
    return m_records.CurrentRecord();
}

bool Tdbf::GoToRecord(int32_t record) {
    return m_records.GoToRecord(record);
}

int32_t Tdbf::NextRecord() {
    GoToRecord(CurrentRecord() + 1);
    return CurrentRecord();
}

bool Tdbf::RecordIsLive(int32_t record) {
    return m_records.RecordIsLive(record);
}

std::string Tdbf::ReadText(int column, int32_t record) {
    // Set at the start and left true when the field cannot be read, in which case the text is
    // empty; the typed readers replace it with their own result.
    m_readValid = true;
    std::string bytes;
    if (!m_records.ReadField(column, record, bytes))
        return {};
    std::string text = TrimOrEmpty(bytes);
    const int kind = KindOf(column);
    if (kind == ColumnTypeText)
        return FromTableText(text, CodePage());
    // A blank field gets the text of its kind's zero, so that the typed readers find something to
    // parse: 0, N, or 0.00 with two decimals. A blank date stays empty.
    if (text.empty()) {
        if (kind == ColumnTypeInteger)
            return "0";
        if (kind == ColumnTypeYesNo)
            return "N";
        if (kind == ColumnTypeDecimal)
            return FormatFixed(0, m_records.Columns()[static_cast<size_t>(column)].decimals);
    }
    return text;
}

int32_t Tdbf::ReadInteger(int column, int32_t record) {
    int32_t value = 0;
    // A blank field passes as a valid 0, whereas text that is no number gives 0 with m_readValid
    // false.
    m_readValid = ParseInteger(ReadText(column, record), value);
    return m_readValid ? value : 0;
}

double Tdbf::ReadReal(int column, int32_t record) {
    double value = 0;
    m_readValid = ParseReal(ReadText(column, record), value);
    return m_readValid ? value : 0;
}

bool Tdbf::ReadLogical(int column, int32_t record) {
    std::string text = UpperText(ReadText(column, record));
    if (text.empty())
        text = "N";
    const char first = text[0];
    // Y and T mean yes, N and F no, in upper or lower case. Another character, such as ?, reads as
    // false and is marked invalid.
    m_readValid = first == 'F' || first == 'N' || first == 'T' || first == 'Y';
    return first == 'T' || first == 'Y';
}

TDateTime Tdbf::ReadDate(int column, int32_t record) {
    return DateOfText(ReadText(column, record));
}

TDateTime Tdbf::DateOfText(const std::string& text) {
    TDateTime date = 0;
    m_readValid = DbfDateOf(text, date);
    return date;
}

void Tdbf::ReadVariant(int column, int32_t record, TVariant& value) {
    switch (KindOf(column)) {
    case ColumnTypeText:
        value = TVariant::Text(ReadText(column, record));
        break;
    case ColumnTypeInteger:
        value = TVariant::Integer(ReadInteger(column, record));
        break;
    case ColumnTypeYesNo:
        value = TVariant::Boolean(ReadLogical(column, record));
        break;
    case ColumnTypeDecimal:
        value = TVariant::Real(ReadReal(column, record));
        break;
    case ColumnTypeDate: {
        const TDateTime date = ReadDate(column, record);
        // A date that cannot be read becomes an empty variant, not day zero, so that callers can
        // tell it from a real date.
        value = m_readValid ? TVariant::Date(date) : TVariant();
        break;
    }
    default:
        break;
    }
}

// Scans from the first record and skips deleted ones. The comparison is with the text that
// ReadText gives, so 0 also finds a blank integer field. Lower case is made by QString, which
// handles letters beyond ASCII too.
int32_t Tdbf::FindRecord(int column, const std::string& value) {
    const QString wanted = QString::fromStdString(value).toLower();
    for (int32_t record = 0; record < RecordCount(); ++record) {
        if (!RecordIsLive(record))
            continue;
        if (QString::fromStdString(ReadText(column, record)).toLower() == wanted)
            return record;
    }
    return -1;
}

bool Tdbf::WriteText(int column, int32_t record, const std::string& text) {
    if (record < 0 || record >= RecordCount() || !m_records.HasColumn(column))
        return false;
    const int width = m_records.Columns()[static_cast<size_t>(column)].width;
    return m_records.WriteField(column, record, ToTableText(text, CodePage(), width));
}

bool Tdbf::WriteInteger(int column, int32_t record, int64_t value) {
    if (!m_records.HasColumn(column))
        return false;
    const int width = m_records.Columns()[static_cast<size_t>(column)].width;
    // The sign counts as well: -12345 has six characters and is refused for a width of 5.
    const std::string text = PadLeft(std::to_string(value), width);
    if (static_cast<int>(text.size()) > width)
        return false;
    return WriteText(column, record, text);
}

bool Tdbf::WriteReal(int column, int32_t record, double value) {
    if (!m_records.HasColumn(column))
        return false;
    const columnRec& c = m_records.Columns()[static_cast<size_t>(column)];
    std::string text;
    if (!NumberText(value, c.decimals, c.width, text))
        return false;
    return WriteText(column, record, text);
}

bool Tdbf::WriteLogical(int column, int32_t record, bool flag) {
    return WriteText(column, record, flag ? "Y" : "N");
}

bool Tdbf::WriteDate(int column, int32_t record, TDateTime date) {
    return WriteText(column, record, DbfDateText(date));
}

bool Tdbf::WriteVariant(int column, int32_t record, const TVariant& value) {
    if (record < 0 || record >= RecordCount())
        return false;
    std::string bytes;
    // The field is encoded first and written only if that worked, so a value that does not fit
    // leaves the record untouched.
    return EncodeField(column, value, bytes) && m_records.WriteField(column, record, bytes);
}

// Makes the bytes of a field without touching the file, so a record can be built in memory.
// Stricter than VariantToDbfText: a Yes/No value that cannot be turned into a number gives false
// here.
bool Tdbf::EncodeField(int column, const TVariant& value, std::string& bytes) const {
    bytes.clear();
    if (!m_records.HasColumn(column))
        return false;
    const columnRec& c = m_records.Columns()[static_cast<size_t>(column)];
    std::string text;
    try {
        switch (KindOf(column)) {
        case ColumnTypeText:
            text = VarToText(value);
            break;
        case ColumnTypeInteger:
            text = PadLeft(std::to_string(VarToInteger(value)), c.width);
            if (static_cast<int>(text.size()) > c.width)
                return false;
            break;
        case ColumnTypeYesNo:
            text = VarToReal(value) != 0 ? "Y" : "N";
            break;
        case ColumnTypeDecimal:
            // Rounds to four places before the column's own: 1.23456 becomes 12346 / 10000 and is
            // written as 1.23460 in a column with five decimals. WriteReal does not do this.
            if (!NumberText(std::nearbyint(VarToReal(value) * 10000) / 10000, c.decimals, c.width, text))
                return false;
            break;
        case ColumnTypeDate:
            text = DbfDateText(VarToDate(value));
            break;
        default:
            return false;
        }
    } catch (const TVariantError&) {
        return false;
    }
    bytes = FitRight(ToTableText(text, CodePage(), c.width), c.width);
    return true;
}

// Numbers become 0, Yes/No becomes N and text blank, but a date gets the current day.
bool Tdbf::WriteDefault(int column, int32_t record) {
    switch (KindOf(column)) {
    case ColumnTypeInteger:
        return WriteInteger(column, record, 0);
    case ColumnTypeYesNo:
        return WriteLogical(column, record, false);
    case ColumnTypeDecimal:
        return WriteReal(column, record, 0);
    case ColumnTypeDate:
        return WriteDate(column, record, Today());
    default:
        return WriteText(column, record, "");
    }
}

bool Tdbf::ReadRecord(int32_t record, std::vector<uint8_t>& buffer) {
    // kCurrentRecord, -3, stands for the record the table is at; other numbers are passed on
    // unchanged.
    return m_records.ReadRecord(record == kCurrentRecord ? CurrentRecord() : record, buffer);
}

int32_t Tdbf::AppendRecord(std::vector<uint8_t>& buffer) {
    return m_records.AppendRecord(buffer);
}

int32_t Tdbf::AppendRecords(const std::vector<uint8_t>& records) {
    return m_records.AppendRecords(records);
}

int32_t Tdbf::AppendBlankRecord() {
    // At least one byte, so that the buffer is not empty when the record length is zero.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::max(1, m_records.RecordLength())), 0);
    return AppendRecord(buffer);
}

bool Tdbf::InsertBlankRecord(int32_t record) {
    return m_records.InsertBlankRecord(record);
}

bool Tdbf::DeleteRecord(int32_t record) {
    return m_records.DeleteRecord(record);
}

bool Tdbf::SwapRecords(int32_t first, int32_t second) {
    return m_records.SwapRecords(first, second);
}

bool Tdbf::ExportCsv(const std::string& fileName, bool withHeader) {
    // Written beside the target a block at a time and put in its place when whole, so that a
    // failed or killed save leaves the old file.
    constexpr size_t kBlockBytes = 1 << 20;
    platform::StagedFile staged;
    if (!staged.Open(fileName))
        return false;
    std::string text;
    text.reserve(kBlockBytes + 4096);
    bool written = true;
    const auto writeBlock = [&] {
        // After a failed write the later blocks are skipped, and the record loop ends on the same
        // flag.
        written =
            written && platform::WriteHandle(staged.Handle(), text.data(), static_cast<int64_t>(text.size()));
        text.clear();
    };
    if (withHeader) {
        for (int i = 0; i < ColumnCount(); ++i)
            text += (i ? ",\"" : "\"") + ColumnName(i) + "\"";
        text += "\r\n";
    }
    for (int32_t record = 0; record < RecordCount() && written; ++record) {
        for (int i = 0; i < ColumnCount(); ++i) {
            // A comma inside a field would split it in two when the file is read again, and a
            // double quote would end it: such a field goes in double quotes, its own quotes
            // doubled, which the CSV reader takes as one cell.
            const std::string field = ReadText(i, record);
            if (i)
                text += ',';
            // The field a"b,c is written as "a""b,c"; one with neither character goes out bare.
            if (field.find_first_of(",\"") == std::string::npos) {
                text += field;
                continue;
            }
            text += '"';
            for (char c : field) {
                if (c == '"')
                    text += '"';
                text += c;
            }
            text += '"';
        }
        text += "\r\n";
        if (text.size() >= kBlockBytes)
            writeBlock();
    }
    writeBlock();
    return written && staged.Commit();
}

} // namespace ndDBF

bool AddColumnsToDbf(const std::string& tableFile, const std::string& text) {
    ndDBF::Tdbf table;
    if (!table.OpenTable(tableFile) || !table.IsOpen())
        return false;
    // Text without a comma that names an existing file is taken as the path of a field list; other
    // text is taken as the field lines themselves and goes through a temporary list.
    if (text.find(',') == std::string::npos && FileIsThere(text))
        return table.AddColumnsFromList(text);
    const std::string list = TempFolder() + "newdef.txt";
    if (!platform::ReplaceFileContent(list, text + "\r\n"))
        return false;
    const bool added = table.AddColumnsFromList(list);
    DeleteFileIfThere(list);
    return added;
}
