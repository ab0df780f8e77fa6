// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-table writes of the table reader: copies in another format, extracts, field lists,
// updates from another table and emptying.
#include "data/nDataRead.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "data/ad_Access.h"
#include "data/nAdo.h"
#include "data/nExcel2.h"
#include "platform/ByteOrder.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"
#include "platform/TextCodec.h"
#include "platform/Workbook.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Offset in the 32-byte fixed part of a dBase header where the record count stands, four bytes
// with the lowest first. `StagedTable::Commit` fills it in last, when the number of records is
// known.
constexpr size_t kRecordCountAt = 4;
// Offset of the header byte that names the code page of the text fields. A copied or extracted
// table must carry the code page its bytes are really in.
constexpr size_t kLanguageDriverAt = 29;
// Counted in bytes, not characters, so a name with accented letters may keep fewer than 11
// characters.
constexpr size_t kStoredNameBytes = 11;
constexpr int kNumberFieldWidth = 12;
// Written records go to the disk in pieces of about this size.
constexpr size_t kWriteChunk = size_t{1} << 20;

// Work files in the temporary folder, replaced on every use.
std::string FieldListWork() {
    // The name is fixed, so two users of this list must not overlap: `ExportHeader` and
    // `ExtractByKeyList` each delete it before they go on to the records.
    return TempFolder() + "def.txt";
}
std::string HeaderWork() {
    return TempFolder() + "def.dbf";
}
std::string DbaseCopyWork() {
    // Shared by `ExtractByKeyList` and by the saves into CSV, database and workbook targets. Each
    // of them deletes it when done, so none may call another while it still needs the copy.
    return TempFolder() + "tempidbf.dbf";
}

// A table of UTF-8 text says so beside it, so that it is not read in a one-byte code page.
bool NameCodePageBeside(const std::string& tableFile, TableCodePage codePage) {
    return codePage != TableCodePage::Utf8 || platform::ReplaceFileContent(CpgFileOf(tableFile), "UTF-8");
}

// Compares device and inode, so two spellings of a path, or a link and its file, count as the same
// file. A path that does not exist is the same as nothing, which lets new targets pass.
bool SameFile(const std::string& a, const std::string& b) {
    const platform::FileStatus first = platform::StatPath(a);
    const platform::FileStatus second = platform::StatPath(b);
    return first.exists && second.exists && first.device == second.device && first.inode == second.inode;
}

// The most bytes of whole UTF-8 characters of the text that fit.
std::string CutToWholeCharacters(const std::string& text, size_t bytes) {
    size_t fits = 0;
    // Takes one character more in each round and stops when the prefix passes the limit or no
    // longer grows. For "Größe" and 5 bytes the prefixes are 1, 2, 4 and 6 bytes long; 6 is too
    // long, so 4 bytes, "Grö", are kept.
    for (size_t characters = 1; fits < text.size(); ++characters) {
        const size_t length = platform::Utf8PrefixLength(text, characters);
        if (length > bytes || length == fits)
            break;
        fits = length;
    }
    return text.substr(0, fits);
}

// Counts the bytes that start a character: in UTF-8 the following bytes of a character have the
// top bits 10 and are passed over.
size_t CharacterCount(const std::string& text) {
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The header a field list gives, made through a work table.
bool HeaderOf(const std::string& fieldList, std::string& header, std::string& error) {
    const std::string work = HeaderWork();
    // `WriteDbfHeader` works on files, so the header is written to the work table, read back as
    // bytes, and the work table removed whether or not this went well.
    const bool made = WriteDbfHeader(work, fieldList, &error) > 0;
    const auto bytes = made ? platform::ReadWholeFile(work) : std::nullopt;
    DeleteFileIfThere(work);
    // `StagedTable::Begin` and `EmptyTable` index into the header up to byte 29, so anything
    // shorter than the fixed 32 bytes is refused here.
    if (!bytes || bytes->size() < 32)
        return false;
    header = *bytes;
    return true;
}

// A dBase table written beside its target, records appended one by one, and put in the
// target's place whole by `Commit` with the number of records appended as its count. Until
// then the target is untouched; a table that is never committed is removed.
class StagedTable {
public:
    // Must succeed before `Append` or `Commit` is called, as it opens the staged file and learns
    // the record length. The header is not written yet: it becomes the start of the pending bytes
    // and goes out with the first flush.
    bool Begin(const std::string& target, const std::string& header, TableCodePage codePage) {
        if (header.size() < 32 || !m_file.Open(target))
            return false;
        // Bytes 10 and 11 of a dBase header hold the length of one record, delete flag included.
        m_recordLength = platform::ReadU16LE(reinterpret_cast<const uint8_t*>(header.data()) + 10);
        m_pending = header;
        m_pending[kLanguageDriverAt] = static_cast<char>(LanguageDriverOf(codePage));
        m_target = target;
        m_codePage = codePage;
        return true;
    }

    // The record is cut or padded with blanks to the table's record length.
    bool Append(const std::vector<uint8_t>& record) {
        // The start is remembered so that the resize below can bring the record to its exact
        // length. With a record length of 20, a 15-byte record gets 5 blanks and a 25-byte one
        // loses its last 5 bytes. A single record of another length would shift all that follow.
        const size_t start = m_pending.size();
        m_pending.append(reinterpret_cast<const char*>(record.data()),
                         std::min(record.size(), static_cast<size_t>(m_recordLength)));
        m_pending.resize(start + static_cast<size_t>(m_recordLength), ' ');
        ++m_count;
        // False means a failed write, not a refused record; the caller should then give up without
        // `Commit`.
        return m_pending.size() < kWriteChunk || Flush();
    }

    // The order matters. The pending bytes, with the header among them, go out first; then the
    // count is written over the header's count field; then the file takes the target's place. The
    // code page file comes last, beside a table that is already there.
    bool Commit() {
        uint8_t count[4];
        platform::WriteU32LE(count, static_cast<uint32_t>(m_count));
        return Flush() && platform::WriteHandleAt(m_file.Handle(), count, 4, kRecordCountAt) &&
               m_file.Commit() && NameCodePageBeside(m_target, m_codePage);
    }

private:
    // The pending bytes are dropped even when the write fails, so a failed flush cannot be tried
    // again.
    bool Flush() {
        const bool written =
            platform::WriteHandle(m_file.Handle(), m_pending.data(), static_cast<int64_t>(m_pending.size()));
        m_pending.clear();
        return written;
    }

    platform::StagedFile m_file;
    // The header and the records not yet on the disk, kept as one run of bytes in file order.
    std::string m_pending;
    std::string m_target;
    TableCodePage m_codePage = TableCodePage::Windows1252;
    int m_recordLength = 0;
    int32_t m_count = 0;
};

// The file copied beside the target and renamed over it.
bool CopyIntoPlace(const std::string& source, const std::string& target) {
    platform::FileHandle in(source, platform::OpenMode::Read);
    platform::StagedFile out;
    if (!in || !out.Open(target))
        return false;
    std::vector<char> buffer(kWriteChunk);
    for (;;) {
        const int64_t got =
            platform::ReadHandle(in.Get(), buffer.data(), static_cast<int64_t>(buffer.size()));
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!platform::WriteHandle(out.Handle(), buffer.data(), got))
            return false;
    }
    return out.Commit();
}

// The name a column gets in a field list, before names written earlier are looked at: its own,
// or "COL" and its number; whole characters within 11 bytes, blanks as "_".
std::string FieldListName(std::string name, int column) {
    if (name.empty())
        name = nExcel2::UnnamedColumnName(column);
    name = CutToWholeCharacters(name, kStoredNameBytes);
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// The name with its last character replaced until no name written before is equal to it,
// ignoring case: "A" to "Z", then the digits, then a number over the last characters.
std::string UnusedName(const std::string& name, const std::set<std::string>& used) {
    if (!used.count(UpperText(name)))
        return name;
    size_t last = name.size();
    // Steps back over the following bytes of a multi-byte character, so that the last character is
    // removed whole. In the 6 bytes of "Größ" it stops behind the first byte of "ß", and "Grö"
    // remains in front of the replacement.
    while (last > 0 && (static_cast<unsigned char>(name[last - 1]) & 0xC0) == 0x80)
        --last;
    const std::string before = name.substr(0, last > 0 ? last - 1 : 0);
    static const std::string replacements = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (char replacement : replacements) {
        const std::string candidate = before + replacement;
        if (!used.count(UpperText(candidate)))
            return candidate;
    }
    // Reached when all 36 single replacements are taken. The name is shortened to make room for
    // the number: "LONGCOLUMN1" with 10 becomes "LONGCOLUM10", still 11 bytes.
    for (int number = 10;; ++number) {
        const std::string digits = std::to_string(number);
        const std::string candidate = CutToWholeCharacters(name, kStoredNameBytes - digits.size()) + digits;
        if (!used.count(UpperText(candidate)))
            return candidate;
    }
}

} // namespace

// Field lists, and through them the headers, take their widths from here, and so do the formatted
// records. The two must agree, or the fields would be read at the wrong places. A decimal column
// with 2 decimals from a workbook gets 14, an integer column 12.
int ExportFieldWidth(int kind, int width, int decimals, bool dbaseSource) {
    if (KindLetter(kind) != 'N' || dbaseSource)
        return width;
    if (kind == ColumnTypeInteger || decimals <= 0)
        return kNumberFieldWidth;
    return decimals + kNumberFieldWidth;
}

namespace nDataRead {

int TdataRead::ExportWidth(int column) const {
    return ExportFieldWidth(ColumnKind(column), ColumnWidth(column), ColumnDecimals(column),
                            Table() != nullptr);
}

int TdataRead::RecordLength() const {
    // Starts at 1 for the delete flag: a text column of width 20 and an integer column of width 12
    // give 33.
    int length = 1;
    for (int column = 0; column < ColumnCount(); ++column)
        length += ExportWidth(column);
    return length;
}

// Both names are compared because they can differ: for a CSV source the records come from a work
// table, while `FileName` is the CSV file itself.
bool TdataRead::IsOwnTarget(const std::string& target) const {
    const ndDBF::Tdbf* table = Table();
    if (!(table && SameFile(table->FileName(), target)) && !(!FileName.empty() && SameFile(FileName, target)))
        return false;
    LogLine(FileNameOf(target) + ": the records are not extracted into the table they come from");
    return true;
}

// No value means that the file could not be read, which stops an extract; a list without lines is
// a valid list.
std::optional<std::vector<std::string>> TdataRead::ReadKeyList(const std::string& file) {
    const auto bytes = platform::ReadWholeFile(file);
    if (!bytes) {
        LogLine(FileNameOf(file) + ": the key list cannot be read");
        return std::nullopt;
    }
    // A break at the very end starts no further line.
    return platform::SplitLines(platform::DecodeTextBytes(*bytes), platform::LineEnds::AnyBreak);
}

bool TdataRead::WriteFieldList(const std::string& file, const std::string& wantedNames) const {
    // Commas are put around the whole list and around the name looked for, so that only whole
    // names match: "NO" is not found in ",NOTE,".
    const std::string wanted = "," + wantedNames + ",";
    std::set<std::string> used;
    std::string lines;
    for (int column = 0; column < ColumnCount(); ++column) {
        std::string name;
        ColumnName(column, name);
        if (!wantedNames.empty() && wanted.find("," + name + ",") == std::string::npos)
            continue;
        // The wanted names were compared with the table's own name before this; the shortened and
        // made-unique name appears in the written line alone.
        name = UnusedName(FieldListName(name, column), used);
        used.insert(UpperText(name));
        // A name holding a comma stays one field of the line.
        if (name.find(',') != std::string::npos)
            name = "\"" + name + "\"";
        // A decimal column PRICE with 2 decimals from a workbook gives "PRICE,14,N,2". The width
        // is the export width, not the stored one, since `FormattedRecordImage` lays out its
        // fields by it.
        lines += name + "," + std::to_string(ExportWidth(column)) + "," + ColumnLetter(column) + "," +
                 std::to_string(ColumnDecimals(column)) + "\r\n";
    }
    return platform::ReplaceFileContent(file, lines);
}

bool TdataRead::SaveFieldList(const std::string& file) const {
    return WriteFieldList(file, "");
}

bool TdataRead::SaveFieldListOf(const std::string& file, const std::string& wantedNames) const {
    return WriteFieldList(file, wantedNames);
}

// Must match what `RecordImage` delivers: stored records are passed on in their table's code page,
// while formatted ones are encoded as Windows-1252.
TableCodePage TdataRead::ImageCodePage() const {
    const ndDBF::Tdbf* table = Table();
    return table ? table->CodePage() : TableCodePage::Windows1252;
}

bool TdataRead::FormattedRecordImage(int32_t record, std::vector<uint8_t>& image) {
    const int length = RecordLength();
    // Done before the checks, so a false result still leaves a blank image of full length. The
    // blank in byte 0 marks the record as not deleted.
    image.assign(static_cast<size_t>(length), ' ');
    // Negative numbers are refused here, so -3 does not stand for the current record as it does
    // elsewhere in the reader.
    if (ColumnCount() == 0 || record < 0 || record >= RecordCount())
        return false;
    size_t position = 1;
    for (int column = 0; column < ColumnCount(); ++column) {
        const size_t width = static_cast<size_t>(ExportWidth(column));
        std::string field;
        switch (ColumnKind(column)) {
        case ColumnTypeText: {
            std::string text;
            GetText(column, record, text);
            // The limit is in characters because Windows-1252 stores one byte for each: a column
            // of width 20 takes at most 19 characters, however many bytes they have in UTF-8.
            if (width > 0 && CharacterCount(text) > width - 1)
                text = text.substr(0, platform::Utf8PrefixLength(text, width - 1));
            field = platform::Utf8ToWindows1252(text);
            break;
        }
        case ColumnTypeShortInteger:
        case ColumnTypeInteger:
        case ColumnTypeUnsigned:
            field = PadLeft(std::to_string(GetInteger(column, record)), static_cast<int>(width));
            break;
        case ColumnTypeYesNo:
            field.assign(1, GetBoolean(column, record) ? 'Y' : 'N');
            break;
        case ColumnTypeDecimal: {
            // Infinity and NaN have no dBase form, so the field stays blank.
            const double value = GetReal(column, record);
            if (std::isfinite(value))
                field = PadLeft(FormatFixed(value, ColumnDecimals(column)), static_cast<int>(width));
            break;
        }
        case ColumnTypeDate:
            field = DbfDateText(GetDate(column, record));
            break;
        default:
            break;
        }
        // A number cut to its field would read as another number: it is left out instead.
        if (field.size() > width && KindLetter(ColumnKind(column)) == 'N')
            field.clear();
        // Copies no more than the field's width, so a long value cannot run into the next field.
        // Numbers too wide were emptied above: 123456789012.34 has 15 characters and is left out
        // of a field of 14.
        std::copy_n(field.begin(), std::min(field.size(), width),
                    image.begin() + static_cast<std::ptrdiff_t>(position));
        // Moves on by the column's width, not by the length of the text, which keeps the fields
        // where the header places them.
        position += width;
    }
    return true;
}

// With a dBase table behind the source the stored bytes are taken as they are, so nothing is lost
// in converting. Negative indexes fail on both paths.
bool TdataRead::RecordImage(int32_t record, std::vector<uint8_t>& image) {
    if (ndDBF::Tdbf* table = Table())
        return record >= 0 && table->ReadRecord(record, image);
    return FormattedRecordImage(record, image);
}

bool TdataRead::ExportHeader(std::string& header, std::string& error) const {
    const std::string list = FieldListWork();
    // When the field list itself cannot be written, `error` stays empty, so callers must be ready
    // to log without a reason.
    const bool made = WriteFieldList(list, "") && HeaderOf(list, header, error);
    DeleteFileIfThere(list);
    return made;
}

bool TdataRead::ExtractRecords(const std::string& target, const std::vector<int32_t>& records) {
    // With no source open there are no columns either, so this also covers a closed reader.
    if (ColumnCount() == 0)
        return false;
    if (IsOwnTarget(target))
        return false;
    std::string header;
    std::string error;
    const bool listed = ExportHeader(header, error);
    StagedTable out;
    if (!listed || !out.Begin(target, header, ImageCodePage())) {
        LogLine(FileNameOf(target) + ": the extract cannot be made" + (error.empty() ? "" : ": " + error));
        return false;
    }
    std::vector<uint8_t> image;
    for (const int32_t record : records) {
        // An index below 0 or an unreadable record is passed over; a failed write ends the
        // extract, and the uncommitted staged table leaves the target alone. An index given twice
        // is written twice.
        if (record >= 0 && RecordImage(record, image) && !out.Append(image))
            return false;
    }
    return out.Commit();
}

// Searches first and writes afterwards: the indexes found are gathered in the order of the lines,
// and `ExtractRecords` makes the table, including the check that the target is not the source.
bool TdataRead::ExtractByKeyListAll(const std::string& target, const std::string& keyListFile,
                                    int keyColumn) {
    const auto keys = ReadKeyList(keyListFile);
    if (!keys)
        return false;
    const std::vector<std::string>& lines = *keys;
    std::vector<int32_t> records;
    records.reserve(lines.size());
    for (size_t line = 0; line < lines.size(); ++line) {
        // After an abort the records found so far are still extracted.
        if (!ProgressFraction(static_cast<double>(line), static_cast<double>(lines.size())))
            break;
        // `FindRecord` tries the record after the current one first, so keys in the table's order
        // are found without a scan from 0. It also moves `CurrentRecord`. Two equal lines can give
        // two neighbouring records that share the key.
        const int32_t record = FindRecord(keyColumn, lines[line]);
        if (record >= 0)
            records.push_back(record);
    }
    return ExtractRecords(target, records);
}

bool TdataRead::ExtractByKeyList(const std::string& target, const std::string& keyListFile,
                                 const std::string& wantedNames, int keyColumn) {
    if (wantedNames.empty())
        return ExtractByKeyListAll(target, keyListFile, keyColumn);
    if (IsOwnTarget(target))
        return false;
    const auto keys = ReadKeyList(keyListFile);
    if (!keys)
        return false;
    const std::vector<std::string>& lines = *keys;
    // The target's columns are the wanted ones in the table's order, each once; the field list
    // names them as the table does, so that it holds exactly the columns taken.
    std::set<int> taken;
    std::string rest = wantedNames;
    while (!rest.empty()) {
        // Takes one name off the front of `rest` in each round, which ends the loop. Unknown names
        // are dropped. The search ignores case but `WriteFieldList` does not, which is why the
        // names are fetched again from the table below.
        const int column = ColumnIndex(TakeFirstField(rest));
        if (column >= 0)
            taken.insert(column);
    }
    const std::vector<int> columns(taken.begin(), taken.end());
    std::string takenNames;
    for (const int column : columns) {
        std::string name;
        ColumnName(column, name);
        takenNames += (takenNames.empty() ? "" : ",") + name;
    }
    // The key column's place among the target's columns: with columns 1, 4 and 6 taken and key
    // column 4 it is 1. When the key is not wanted there is no such place, and a line without a
    // match leaves a blank record.
    const auto keyTarget = std::find(columns.begin(), columns.end(), keyColumn);

    // The table is built in the temporary folder and copied into place whole.
    const std::string list = FieldListWork();
    const std::string work = DbaseCopyWork();
    std::string error;
    // Stops at the first failure; when no wanted name exists in the table, no work file is written
    // at all.
    const bool made =
        !columns.empty() && WriteFieldList(list, takenNames) && WriteDbfHeader(work, list, &error) > 0;
    DeleteFileIfThere(list);
    if (!made) {
        DeleteFileIfThere(work);
        LogLine(FileNameOf(target) + ": the extract cannot be made" + (error.empty() ? "" : ": " + error));
        return false;
    }
    bool written = true;
    TableCodePage codePage = TableCodePage::Windows1252;
    {
        // The block ends the table's life before the work file is copied and deleted. The code
        // page is carried out of it for the file beside the target.
        ndDBF::Tdbf extract;
        written = extract.OpenTable(work) && extract.IsOpen();
        codePage = extract.CodePage();
        TVariant value;
        for (size_t line = 0; written && line < lines.size(); ++line) {
            // The record is added before the key is looked up, so the target has one record per
            // line, in the same order, even for keys that are not found.
            const int32_t record = extract.AppendBlankRecord();
            written = record >= 0;
            const int32_t found = FindRecord(keyColumn, lines[line]);
            if (found >= 0) {
                for (size_t i = 0; i < columns.size(); ++i) {
                    // A fresh value for each field, so that nothing from the field before can be
                    // carried over.
                    value = TVariant();
                    GetValue(columns[i], found, value);
                    // Two numberings meet here: `columns[i]` counts in the source, `i` in the
                    // target.
                    extract.WriteVariant(static_cast<int>(i), record, value);
                }
            } else if (keyTarget != columns.end()) {
                extract.WriteText(static_cast<int>(keyTarget - columns.begin()), record, lines[line]);
            }
        }
    }
    written = written && CopyIntoPlace(work, target) && NameCodePageBeside(target, codePage);
    DeleteFileIfThere(work);
    if (!written)
        LogLine(FileNameOf(target) + ": the extract cannot be written");
    return written;
}

bool TdataRead::UpdateFromTable(const std::string& dbfFile) {
    ndDBF::Tdbf other;
    if (!other.OpenTable(dbfFile) || !other.IsOpen())
        return false;
    TVariant value;
    for (int32_t record = 0; record < other.RecordCount(); ++record) {
        // `KeyColumn` serves as the column position in both tables, so the key must stand at the
        // same place in each. The search moves `CurrentRecord`.
        const int32_t found = FindRecord(KeyColumn, other.ReadText(KeyColumn, record));
        if (found < 0)
            continue;
        // Columns are paired by position and not by name, and the key column is written along with
        // the rest.
        for (int column = 0; column < other.ColumnCount(); ++column) {
            value = TVariant();
            other.ReadVariant(column, record, value);
            SetValue(column, found, value);
        }
    }
    return true;
}

bool TdataRead::ReplaceFromDbf(const std::string& dbfFile) {
    ad_Access::TAccess* access = Access();
    // A source that is not a database answers false without a log line; a failure of the database
    // itself is logged with its own message.
    if (!access)
        return false;
    if (access->ReplaceRowsFromDbf(dbfFile))
        return true;
    LogLine(access->LastError);
    return false;
}

bool TdataRead::EmptyTable() {
    // CSV sources also have a dBase table, but it is a work table and `FileName` is the CSV file,
    // so a dBase header must not be written there.
    if (SourceKind != FileTypeDbase || !Table())
        return false;
    // A copy, because the reader is closed and opened again before the name is last used.
    const std::string file = FileName;
    if (platform::IsReadOnlyFile(file)) {
        LogLine(FileNameOf(file) + ": the table is read-only and is not emptied");
        return false;
    }
    std::string header;
    std::string error;
    // Must come before `Close`, as the columns are read from the open table. A failure here leaves
    // the table open and unchanged.
    const bool listed = ExportHeader(header, error);
    if (!listed)
        return false;
    // The emptied table keeps the code page its header named.
    header[kLanguageDriverAt] = static_cast<char>(LanguageDriverOf(ImageCodePage()));
    // The table is let go before its file is replaced. `Open` then runs whether or not the
    // replacement worked, so that the reader goes back to the emptied or to the old table.
    Close();
    const bool emptied = platform::ReplaceFileContent(file, header);
    Open(file);
    return emptied;
}

bool TdataRead::WriteDbaseCopy(const std::string& target) {
    if (ndDBF::Tdbf* table = Table()) {
        const std::string source = table->FileName();
        // The target already is the table, so there is nothing to copy and the save counts as
        // done.
        if (SameFile(source, target))
            return true;
        // A table whose code page is named beside it keeps the name in the copy.
        const std::string cpg = CpgFileOf(FileName);
        const bool named = SourceKind == FileTypeDbase && FileIsThere(cpg);
        // The file is copied byte for byte, so widths, records and code page stay as they are. The
        // code page file follows the table, and a failure to copy it makes the whole copy fail.
        return CopyIntoPlace(source, target) && (!named || CopyIntoPlace(cpg, CpgFileOf(target)));
    }
    // Sources without a dBase table go through the extract with every index: 3 records give 0, 1,
    // 2. A negative count is taken as an empty table.
    std::vector<int32_t> all(static_cast<size_t>(std::max(0, RecordCount())));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int32_t>(i);
    return ExtractRecords(target, all);
}

bool TdataRead::SaveAs(const std::string& target, const std::string& tableName) {
    (void)tableName; // names the table or sheet of an Access or Excel target
    // Keeps a save from a closed reader, or from a table without columns, from replacing an
    // existing target.
    if (SourceKind == 0 || ColumnCount() == 0)
        return false;
    const int32_t targetKind = FileTypeOf(target);
    switch (targetKind) {
    case FileTypeDbase:
        if (!WriteDbaseCopy(target)) {
            LogLine(FileNameOf(target) + ": the table cannot be saved there");
            return false;
        }
        return true;
    case FileTypeCsv: {
        bool saved = false;
        if (SourceKind == FileTypeDbase && m_dbf) {
            saved = m_dbf->ExportCsv(target, true);
        } else if (SourceKind == FileTypeCsv && m_csv) {
            saved = m_csv->ExportCsv(target, m_csv->HasHeader);
        } else {
            // Workbook and database sources are first turned into a dBase table, which then writes
            // the CSV text. The column names in it are therefore those of a field list: at most 11
            // bytes, with "_" for blanks.
            const std::string copy = DbaseCopyWork();
            ndDBF::Tdbf table;
            saved = WriteDbaseCopy(copy) && table.OpenTable(copy) && table.ExportCsv(target, true);
            table.OpenTable("");
            DeleteFileIfThere(copy);
        }
        if (!saved)
            LogLine(FileNameOf(target) + ": the table cannot be saved there");
        return saved;
    }
    case FileTypeAccess:
        return SaveIntoAccess(target, tableName);
    case FileTypeExcel:
    case FileTypeExcel2007:
        // The open workbook is not written into while it is read.
        if (target == FileName)
            return false;
        return SaveIntoWorkbook(target, tableName);
    default:
        return false;
    }
}

bool TdataRead::SaveIntoAccess(const std::string& target, const std::string& tableName) {
    const std::string copy = DbaseCopyWork();
    if (!WriteDbaseCopy(copy)) {
        LogLine(FileNameOf(target) + ": the table cannot be saved there");
        return false;
    }
    const std::string backup = TempFolder() + "back up of tempidbf.dbf";
    PlainCopyFile(copy, backup);
    m_saveAccess = std::make_unique<ad_Access::TAccess>();
    // The password of the reader's own source is also the one tried on the target.
    m_saveAccess->Password = Password;
    bool saved = false;
    if (m_saveAccess->Open(target)) {
        // Table names are compared without regard to case. A missing table is asked for as a new
        // one, while an existing one is to have its rows replaced.
        const std::string wanted = LowerText(tableName);
        const bool present = std::any_of(m_saveAccess->Tables.begin(), m_saveAccess->Tables.end(),
                                         [&](const std::string& name) { return LowerText(name) == wanted; });
        if (!present) {
            saved = m_saveAccess->TransferDbf(tableName, copy);
        } else {
            m_saveAccess->SelectTable(tableName);
            saved = m_saveAccess->ReplaceRowsFromDbf(copy);
        }
    }
    if (!saved)
        LogLine(m_saveAccess->LastError.empty() ? FileNameOf(target) + ": the table cannot be saved there"
                                                : m_saveAccess->LastError);
    // Only after the log line above, which still reads `LastError` from this object.
    m_saveAccess.reset();
    DeleteFileIfThere(copy);
    // The backup serves an import that cannot run while databases are read only.
    if (!saved)
        DeleteFileIfThere(backup);
    return saved;
}

bool TdataRead::SaveIntoWorkbook(const std::string& target, const std::string& sheetName) {
    const std::string copy = DbaseCopyWork();
    const std::string workbookCopy = TempFolder() + "tempxls.xls";
    std::shared_ptr<platform::SpreadsheetApplication> application =
        platform::SpreadsheetApplication::Active();
    std::shared_ptr<platform::Workbook> book;
    // True when the application already had the workbook open. Such a workbook is written through
    // the open copy and is not closed at the end.
    bool held = false;
    std::string error;
    bool saved = false;
    if (!WriteDbaseCopy(copy)) {
        error = FileNameOf(target) + ": the table cannot be saved there";
    } else if (FileTypeOf(target) == FileTypeExcel) {
        error = FileNameOf(target) + ": cannot save the table into it: not available, workbooks of the older "
                                     "format cannot be written (save as .xlsx)";
    } else {
        // Decides three things: whether a workbook is opened or added, whether its first sheet may
        // be used, and whether it is saved under the target's name or its own.
        const bool isNew = !FileIsThere(target);
        if (!isNew) {
            book = application->FindOpen(target);
            held = book != nullptr;
            if (!book)
                book = application->Open(target, error);
        } else {
            book = application->Add();
        }
        ndDBF::Tdbf table;
        if (book && table.OpenTable(copy) && table.IsOpen()) {
            int index = -1;
            // Sheet names are compared exactly, case included. Without a match, a new workbook
            // uses its first sheet and an existing one gets a sheet added at the end, so its other
            // sheets are kept.
            for (size_t i = 0; i < book->sheets.size(); ++i)
                if (book->sheets[i].name == sheetName)
                    index = static_cast<int>(i);
            if (index < 0)
                index = isNew ? 0 : (book->AddSheet(), static_cast<int>(book->sheets.size()) - 1);
            // Taken after any `AddSheet`, since adding a sheet changes the list this reference
            // points into.
            platform::WorkbookSheet& sheet = book->sheets[static_cast<size_t>(index)];
            DbfIntoSheet(table, sheet);
            sheet.name = sheetName;
            book->saved = false;
            saved = application->SaveAs(*book, isNew ? target : book->fullName, error);
        }
    }
    if (!saved)
        LogLine(error.empty() ? FileNameOf(target) + ": the table cannot be saved there" : error);
    std::string ignored;
    // Closes what was opened or added here, also after a failed save. The message of the close
    // goes to `ignored`, so it cannot replace the result already logged.
    if (book && !held)
        application->Close(book, false, ignored);
    DeleteFileIfThere(copy);
    DeleteFileIfThere(workbookCopy);
    return saved;
}

} // namespace nDataRead
