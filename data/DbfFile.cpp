// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DbfFile.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/ByteOrder.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace {

// Reads and edits the records of a dBase table in place, and settles the code page and text forms
// of its fields. ReadHeader must succeed first: it fills the columns, the lengths and the map of
// live records that the other methods use. Callers number only live records; PhysicalOf turns such
// a number into a slot in the file, and StartOf turns the slot into a byte position. ReadField
// serves fields from a block read ahead, while the other record methods go straight to m_file,
// whose position also tells which record is current.
constexpr int32_t kCurrentRecord = -3;

} // namespace

void TdbfRecords::Clear() {
    m_columns.clear();
    m_headerLength = 0;
    m_recordLength = 0;
    m_headerCount = 0;
    m_physicalCount = 0;
    m_languageDriver = 0;
    m_mapped = false;
    m_live.clear();
    m_heldFirst = -1;
    m_heldCount = 0;
    m_heldLength = 0;
    m_readAhead = 1;
}

// The members are filled only after the header and column checks pass; a failure before that
// leaves the table cleared, with the reason in error.
bool TdbfRecords::ReadHeader(std::string& error) {
    Clear();
    const std::string name = FileNameOf(m_file.FileName());
    const int64_t fileLength = m_file.FileSize();
    uint8_t header[32] = {};
    if (fileLength < 32 || !m_file.Seek(0) || m_file.ReadBytes(header, 32) != 32) {
        error = name + ": the file is too short for a table header";
        return false;
    }
    const int64_t headerCount = platform::ReadI32LE(header + 4);
    const uint16_t headerLength = platform::ReadU16LE(header + 8);
    const uint16_t recordLength = platform::ReadU16LE(header + 10);
    // 33 is the 32-byte header plus the byte that ends the column descriptors; a zero record
    // length would divide by zero below.
    if (headerLength < 33 || recordLength == 0) {
        error = name + ": the header gives a header length of " + std::to_string(headerLength) +
                " and a record length of " + std::to_string(recordLength);
        return false;
    }
    if (headerLength > fileLength) {
        error =
            name + ": the header length " + std::to_string(headerLength) + " runs past the end of the file";
        return false;
    }
    // Each descriptor takes 32 bytes: a header length of 97 gives (97 - 33) / 32 = 2 columns. The
    // read carries on from byte 32, where the header read stopped.
    const int count = (headerLength - 33) / 32;
    std::vector<uint8_t> descriptors(static_cast<size_t>(count) * 32);
    if (count > 0 && m_file.ReadBytes(descriptors.data(), static_cast<int64_t>(descriptors.size())) !=
                         static_cast<int64_t>(descriptors.size())) {
        error = name + ": the column descriptors run past the end of the file";
        return false;
    }
    columnSet columns;
    columns.reserve(static_cast<size_t>(count));
    int offset = 1;
    for (int i = 0; i < count; ++i) {
        const uint8_t* d = descriptors.data() + static_cast<size_t>(i) * 32;
        columnRec column;
        std::string raw(reinterpret_cast<const char*>(d), 11);
        raw = raw.substr(0, raw.find('\0'));
        column.name = UpperText(TrimOrEmpty(raw));
        column.letter = static_cast<char>(d[11]);
        column.width = d[16];
        column.decimals = d[17];
        column.offset = static_cast<uint16_t>(offset);
        offset += column.width;
        // The offset began at 1, after the delete flag, and now points past this column: widths 10
        // and 5 reach 16 and just fit a record length of 16.
        if (offset > recordLength) {
            error = name + ": column " + std::to_string(i + 1) + " (" + column.name +
                    ") runs past the record length " + std::to_string(recordLength);
            return false;
        }
        columns.push_back(column);
    }
    m_columns = std::move(columns);
    m_headerLength = headerLength;
    m_recordLength = recordLength;
    m_languageDriver = header[29];
    // Counted from the file length, not the header's count; the division drops a partial record or
    // an end byte. With a header of 97, records of 16 and a file of 258 bytes, 161 / 16 gives 10.
    m_physicalCount = (fileLength - headerLength) / recordLength;
    m_headerCount = static_cast<int32_t>(std::clamp<int64_t>(headerCount, 0, m_physicalCount));

    // Deleted records are skipped, not removed: the file stays as it is until it is written.
    std::vector<int64_t> live;
    // The delete flags are read a block of records at a time.
    const int64_t perBlock = std::max<int64_t>(1, 65536 / m_recordLength);
    std::vector<uint8_t> block(static_cast<size_t>(perBlock * m_recordLength));
    for (int64_t first = 0; first < m_physicalCount; first += perBlock) {
        const int64_t count = std::min(perBlock, m_physicalCount - first);
        if (!m_file.Seek(StartOf(first)) ||
            m_file.ReadBytes(block.data(), count * m_recordLength) != count * m_recordLength)
            break;
        for (int64_t k = 0; k < count; ++k) {
            const int64_t p = first + k;
            if (block[static_cast<size_t>(k * m_recordLength)] != ' ') {
                // The map is built only when the first deleted record turns up; the slots before
                // it were all live, so they are entered in one go. Without a map, record numbers
                // equal slots.
                if (!m_mapped) {
                    m_mapped = true;
                    live.reserve(static_cast<size_t>(m_physicalCount));
                    for (int64_t q = 0; q < p; ++q)
                        live.push_back(q);
                }
            } else if (m_mapped) {
                live.push_back(p);
            }
        }
    }
    if (m_mapped) {
        m_live = std::move(live);
        m_headerCount = std::min(m_headerCount, static_cast<int32_t>(m_live.size()));
    }
    m_file.Seek(m_headerLength);
    return true;
}

int32_t TdbfRecords::RecordCount() const {
    return static_cast<int32_t>(m_mapped ? static_cast<int64_t>(m_live.size()) : m_physicalCount);
}

bool TdbfRecords::HasColumn(int column) const {
    return column >= 0 && column < static_cast<int>(m_columns.size());
}

int64_t TdbfRecords::PhysicalOf(int32_t record) const {
    return m_mapped ? m_live[static_cast<size_t>(record)] : record;
}

int64_t TdbfRecords::StartOf(int64_t physical) const {
    return m_headerLength + physical * m_recordLength;
}

int32_t TdbfRecords::CurrentRecord() const {
    if (m_recordLength <= 0)
        return 0;
    const int64_t position = m_file.Position();
    if (position < m_headerLength)
        return 0;
    const int64_t physical = (position - m_headerLength) / m_recordLength;
    if (!m_mapped)
        return static_cast<int32_t>(physical);
    // m_live is ascending, so from a deleted slot the search finds the next live record: with live
    // slots 0, 2, 3, a position in slot 1 gives record 1. Past the last live slot it gives
    // RecordCount(), which GoToRecord refuses.
    return static_cast<int32_t>(std::lower_bound(m_live.begin(), m_live.end(), physical) - m_live.begin());
}

bool TdbfRecords::GoToRecord(int32_t record) {
    if (record < 0 || record >= RecordCount())
        return false;
    return m_file.Seek(StartOf(PhysicalOf(record)));
}

bool TdbfRecords::RecordIsLive(int32_t record) {
    if (record == kCurrentRecord)
        record = CurrentRecord();
    if (!GoToRecord(record))
        return false;
    uint8_t flag = 0;
    const bool live = m_file.ReadBytes(&flag, 1) == 1 && flag == ' ';
    // Reading the flag moved the file on by a byte; this puts it back at the start of the record.
    GoToRecord(record);
    return live;
}

// A held field serves one read only: asking for it again goes back to the file, as does a read
// after the write generation or the number of columns has changed.
bool TdbfRecords::HeldFieldServes(int64_t physical, int column) const {
    if (m_heldFirst < 0 || physical < m_heldFirst || physical >= m_heldFirst + m_heldCount ||
        m_heldGeneration != Tamend::WriteGeneration() || m_heldColumns != m_columns.size())
        return false;
    return m_served[static_cast<size_t>((physical - m_heldFirst) * static_cast<int64_t>(m_heldColumns) +
                                        column)] == 0;
}

// Reads ahead only for a caller going forward: a fetch right after the held block doubles the
// count, another falls back to one record. From slot 0 the blocks grow 1, 2, 4, 8 up to 64 KB,
// which is 4096 records of 16 bytes.
bool TdbfRecords::FetchRecords(int64_t physical) {
    constexpr int64_t ReadAheadBytes = 65536;
    const bool following = m_heldFirst >= 0 && physical == m_heldFirst + m_heldCount;
    const int64_t most = std::max<int64_t>(1, ReadAheadBytes / m_recordLength);
    m_readAhead = following ? std::min(most, 2 * m_readAhead) : 1;
    const int64_t count =
        std::clamp<int64_t>(m_readAhead, 1, std::max<int64_t>(1, m_physicalCount - physical));
    // Nothing counts as held while the buffer changes, so a failed seek leaves no stale block
    // behind.
    m_heldFirst = -1;
    m_held.resize(static_cast<size_t>(count * m_recordLength));
    m_heldGeneration = Tamend::WriteGeneration();
    if (!m_file.Seek(StartOf(physical)))
        return false;
    // A block cut short by the end of the file is still held; this length tells ReadField how many
    // of its bytes are real.
    m_heldLength = std::max<int64_t>(0, m_file.ReadBytes(m_held.data(), count * m_recordLength));
    m_heldFirst = physical;
    m_heldCount = count;
    m_heldColumns = m_columns.size();
    m_served.assign(static_cast<size_t>(count) * m_heldColumns, 0);
    return true;
}

bool TdbfRecords::ReadField(int column, int32_t record, std::string& bytes) {
    bytes.clear();
    if (record == kCurrentRecord)
        record = CurrentRecord();
    if (!HasColumn(column) || record < 0 || record >= RecordCount() || !m_file.IsOpen())
        return false;
    const columnRec& c = m_columns[static_cast<size_t>(column)];
    const int64_t physical = PhysicalOf(record);
    if (!HeldFieldServes(physical, column) && !FetchRecords(physical))
        return false;
    const int64_t inBlock = physical - m_heldFirst;
    m_served[static_cast<size_t>(inBlock * static_cast<int64_t>(m_columns.size()) + column)] = 1;
    // What a read of the field alone would have got: the bytes up to the end of the file.
    const int64_t at = inBlock * m_recordLength + c.offset;
    // With 20 bytes held, a field of width 10 at 15 gives 5 bytes; one starting past the held
    // bytes gives an empty text.
    const int64_t length = std::clamp<int64_t>(m_heldLength - at, 0, c.width);
    bytes.assign(m_held.data() + at, static_cast<size_t>(length));
    // A block read may have left the file further on, and a held field does not move it at all.
    // The position is set where reading this field alone would have ended, because CurrentRecord
    // depends on it.
    m_file.Seek(StartOf(physical) + c.offset + length);
    return true;
}

bool TdbfRecords::WriteField(int column, int32_t record, const std::string& bytes) {
    if (!HasColumn(column) || record < 0 || record >= RecordCount())
        return false;
    const columnRec& c = m_columns[static_cast<size_t>(column)];
    const std::string field = FitRight(bytes, c.width);
    return m_file.Seek(StartOf(PhysicalOf(record)) + c.offset) && m_file.WriteBytes(field.data(), c.width);
}

bool TdbfRecords::ReadRecord(int32_t record, std::vector<uint8_t>& buffer) {
    buffer.assign(static_cast<size_t>(m_recordLength), 0);
    if (record < 0 || record >= RecordCount() || !m_file.Seek(StartOf(PhysicalOf(record))))
        return false;
    return m_file.ReadBytes(buffer.data(), m_recordLength) == m_recordLength;
}

bool TdbfRecords::WriteRecord(int32_t record, const std::vector<uint8_t>& buffer) {
    // Another size is refused, as it would run into the next record or leave part of the old one.
    if (record < 0 || record >= RecordCount() || buffer.size() != static_cast<size_t>(m_recordLength) ||
        !m_file.Seek(StartOf(PhysicalOf(record))))
        return false;
    return m_file.WriteBytes(buffer.data(), m_recordLength);
}

void TdbfRecords::WriteHeaderCount() {
    uint8_t bytes[4];
    platform::WriteU32LE(bytes, static_cast<uint32_t>(m_headerCount));
    // The position is restored because it marks the current record.
    const int64_t position = m_file.Position();
    if (m_file.Seek(4))
        m_file.WriteBytes(bytes, 4);
    m_file.Seek(position);
}

// The caller's buffer itself is brought to the record length and flagged live. The new slot starts
// where the last whole record ends, over any end byte there. Returns the new record's number, or
// -1 with the counts unchanged.
int32_t TdbfRecords::AppendRecord(std::vector<uint8_t>& buffer) {
    if (!m_file.IsOpen() || m_recordLength <= 0)
        return -1;
    buffer.resize(static_cast<size_t>(m_recordLength), 0);
    buffer[0] = ' ';
    const int64_t physical = m_physicalCount;
    if (!m_file.Seek(StartOf(physical)) || !m_file.WriteBytes(buffer.data(), m_recordLength))
        return -1;
    ++m_physicalCount;
    if (m_mapped)
        m_live.push_back(physical);
    ++m_headerCount;
    WriteHeaderCount();
    const int32_t record = RecordCount() - 1;
    m_file.Seek(StartOf(physical));
    return record;
}

// Each row must already start with its space flag, since the bytes are written as they come and
// the rows are entered as live. Returns the number of the first new record: 3 rows added to 10
// records give 10.
int32_t TdbfRecords::AppendRecords(const std::vector<uint8_t>& records) {
    if (!m_file.IsOpen() || m_recordLength <= 0 || records.empty() || records.size() % m_recordLength != 0)
        return -1;
    const int64_t count = static_cast<int64_t>(records.size()) / m_recordLength;
    const int64_t physical = m_physicalCount;
    if (!m_file.Seek(StartOf(physical)) ||
        !m_file.WriteBytes(records.data(), static_cast<int64_t>(records.size())))
        return -1;
    m_physicalCount += count;
    if (m_mapped)
        for (int64_t i = 0; i < count; ++i)
            m_live.push_back(physical + i);
    m_headerCount += static_cast<int32_t>(count);
    WriteHeaderCount();
    return RecordCount() - static_cast<int32_t>(count);
}

bool TdbfRecords::InsertBlankRecord(int32_t record) {
    if (record < 0 || record >= RecordCount())
        return false;
    const int64_t physical = PhysicalOf(record);
    if (!m_file.InsertBytes(StartOf(physical), m_recordLength))
        return false;
    const uint8_t blank = ' ';
    m_file.Seek(StartOf(physical));
    m_file.WriteBytes(&blank, 1);
    ++m_physicalCount;
    if (m_mapped) {
        // Live slots from here on move up by one before the new slot goes in: 0, 2, 3 with a
        // record inserted at 1 become 0, 3, 4 and then 0, 2, 3, 4. The ascending order that
        // CurrentRecord searches is kept.
        for (size_t i = static_cast<size_t>(record); i < m_live.size(); ++i)
            ++m_live[i];
        m_live.insert(m_live.begin() + record, physical);
    }
    ++m_headerCount;
    WriteHeaderCount();
    m_file.Seek(StartOf(physical));
    return true;
}

bool TdbfRecords::DeleteRecord(int32_t record) {
    if (record < 0 || record >= RecordCount())
        return false;
    const int64_t physical = PhysicalOf(record);
    if (!m_file.RemoveBytes(StartOf(physical), m_recordLength))
        return false;
    --m_physicalCount;
    if (m_mapped) {
        // The reverse of the insert: 0, 2, 3 without record 1 becomes 0, 3 and then 0, 2.
        m_live.erase(m_live.begin() + record);
        for (size_t i = static_cast<size_t>(record); i < m_live.size(); ++i)
            --m_live[i];
    }
    // Only live records are numbered, so the removed one was live.
    m_headerCount = std::min(m_headerCount - 1, RecordCount());
    if (m_headerCount < 0)
        m_headerCount = 0;
    WriteHeaderCount();
    m_file.Seek(StartOf(physical));
    return true;
}

bool TdbfRecords::SwapRecords(int32_t first, int32_t second) {
    std::vector<uint8_t> a;
    std::vector<uint8_t> b;
    // Both are read before either is written, as the first write overwrites a row still needed.
    if (!ReadRecord(first, a) || !ReadRecord(second, b))
        return false;
    return WriteRecord(first, b) && WriteRecord(second, a);
}

// Cuts by bytes, not characters, so UTF-8 text should have gone through ToTableText with the same
// width first.
std::string FitRight(const std::string& text, int width) {
    if (width <= 0)
        return {};
    std::string field = text.substr(0, static_cast<size_t>(width));
    field.resize(static_cast<size_t>(width), ' ');
    return field;
}

// Text that is already wide enough is returned whole, not cut: "42" to width 5 gains three spaces,
// "123456" stays as it is.
std::string PadLeft(const std::string& text, int width) {
    if (static_cast<int>(text.size()) >= width)
        return text;
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

// Gives today's date for a text that cannot be read; the false result is the only sign of it.
bool DbfDateOf(const std::string& text, TDateTime& date) {
    if (!DbfDateOfText(text, date)) {
        date = Today();
        return false;
    }
    return true;
}

bool DbfDateOfText(const std::string& text, TDateTime& date) {
    if (text.empty())
        return false;
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    // Each length test stands before the substr that needs it, because substr throws when its
    // start lies past the end of the text.
    if (!ParseInteger(text.substr(0, 4), year) || text.size() < 5 ||
        !ParseInteger(text.substr(4, 2), month) || text.size() < 7 || !ParseInteger(text.substr(6, 7), day))
        return false;
    if (year < 1 || year > 2999 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    TDateTime parsed = 0;
    if (!TryEncodeDate(year, month, day, parsed))
        return false;
    // Written only here, so a refused text leaves the caller's date as it was.
    date = parsed;
    return true;
}

namespace {

// The most bytes of whole characters of the UTF-8 text that fit the width.
std::string CutToWholeCharacters(const std::string& text, size_t width) {
    size_t fits = 0;
    // Keeps the last prefix length that fits: "Zoë" measures 1, 2 and 4 bytes, so a width of 3
    // keeps "Zo".
    for (size_t characters = 1; fits < text.size(); ++characters) {
        const size_t length = platform::Utf8PrefixLength(text, characters);
        if (length > width)
            break;
        fits = length;
    }
    return text.substr(0, fits);
}

constexpr int64_t LanguageDriverAt = 29;

} // namespace

std::string CpgFileOf(const std::string& tableFile) {
    const size_t separator = tableFile.find_last_of("/\\");
    const size_t dot = tableFile.rfind('.');
    // A dot in a folder name is no extension: "maps.old/roads" becomes "maps.old/roads.cpg".
    const bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    return (hasExtension ? tableFile.substr(0, dot) : tableFile) + ".cpg";
}

// The .cpg file beside the table comes first; the driver byte counts only when that file is
// absent, longer than 64 bytes or names something unlisted. With nullopt, TableCodePageOf falls
// back on the preference.
std::optional<TableCodePage> NamedTableCodePage(const std::string& tableFile, uint8_t languageDriver) {
    const auto bytes = tableFile.empty() ? std::nullopt : platform::ReadWholeFile(CpgFileOf(tableFile));
    if (bytes && bytes->size() <= 64) {
        std::string name = UpperText(TrimOrEmpty(*bytes));
        // Inner spaces go too, so "ANSI 1252" matches "ANSI1252".
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        struct Named {
            const char* name;
            TableCodePage codePage;
        };
        // Latin-1 is read as Windows-1252, which has the same printable characters and adds more
        // between 0x80 and 0x9F.
        static const Named names[] = {
            {"UTF-8", TableCodePage::Utf8},
            {"UTF8", TableCodePage::Utf8},
            {"65001", TableCodePage::Utf8},
            {"CP1252", TableCodePage::Windows1252},
            {"1252", TableCodePage::Windows1252},
            {"WINDOWS-1252", TableCodePage::Windows1252},
            {"ANSI1252", TableCodePage::Windows1252},
            {"ISO-8859-1", TableCodePage::Windows1252},
            {"ISO8859-1", TableCodePage::Windows1252},
            {"88591", TableCodePage::Windows1252},
            {"LATIN1", TableCodePage::Windows1252},
            {"850", TableCodePage::Oem850},
            {"CP850", TableCodePage::Oem850},
            {"OEM850", TableCodePage::Oem850},
            {"IBM850", TableCodePage::Oem850},
        };
        for (const Named& named : names)
            if (name == named.name)
                return named.codePage;
    }
    if (languageDriver == 0x57 || languageDriver == 0x03)
        return TableCodePage::Windows1252;
    if (languageDriver == 0x02)
        return TableCodePage::Oem850;
    return std::nullopt;
}

TableCodePage PreferredTableCodePage() {
    const std::string choice = ReadPreference("Miscellaneous:Code page of tables that name none");
    if (choice == "1")
        return TableCodePage::Oem850;
    if (choice == "2")
        return TableCodePage::Utf8;
    return TableCodePage::Windows1252;
}

TableCodePage TableCodePageOf(const std::string& tableFile, uint8_t languageDriver) {
    return NamedTableCodePage(tableFile, languageDriver).value_or(PreferredTableCodePage());
}

uint8_t LanguageDriverOf(TableCodePage codePage) {
    switch (codePage) {
    case TableCodePage::Oem850:
        return 0x02;
    case TableCodePage::Windows1252:
        return 0x57;
    case TableCodePage::Utf8:
        // NamedTableCodePage takes 0 as naming no code page, so a UTF-8 table needs its .cpg file
        // to be recognised.
        return 0;
    }
    return 0;
}

// Each text is in NamedTableCodePage's list, so it reads back as the same code page.
std::string CpgTextOf(TableCodePage codePage) {
    switch (codePage) {
    case TableCodePage::Oem850:
        return "850";
    case TableCodePage::Windows1252:
        return "1252";
    case TableCodePage::Utf8:
        return "UTF-8";
    }
    return {};
}

// Works through a handle of its own, so a loaded TdbfRecords keeps its old m_languageDriver until
// ReadHeader runs again. The length test keeps the write from lengthening a file that ends before
// this byte.
bool SetDbfLanguageDriver(const std::string& tableFile, uint8_t languageDriver) {
    const platform::FileHandle file(tableFile, platform::OpenMode::ReadWrite);
    return file && platform::HandleLength(file.Get()) > LanguageDriverAt &&
           platform::WriteHandleAt(file.Get(), &languageDriver, 1, LanguageDriverAt);
}

namespace {

// Plain ASCII reads the same in every code page a table may name.
bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// Only the UTF-8 case uses the width; ASCII text and the one-byte code pages can come back longer
// than the field, for FitRight to cut.
std::string ToTableText(const std::string& text, TableCodePage codePage, int width) {
    if (IsAscii(text))
        return text;
    switch (codePage) {
    case TableCodePage::Oem850:
        return platform::Utf8ToOem850(text);
    case TableCodePage::Windows1252:
        return platform::Utf8ToWindows1252(text);
    case TableCodePage::Utf8:
        // A cut inside a character would leave bytes no reader can show.
        return CutToWholeCharacters(text, static_cast<size_t>(std::max(width, 0)));
    }
    return text;
}

std::string FromTableText(const std::string& bytes, TableCodePage codePage) {
    // ASCII bytes come back as they are, with the spaces that padded the field.
    if (IsAscii(bytes))
        return bytes;
    switch (codePage) {
    case TableCodePage::Oem850:
        return platform::Oem850ToUtf8(bytes);
    case TableCodePage::Windows1252:
        return platform::Windows1252ToUtf8(bytes);
    case TableCodePage::Utf8:
        return platform::DecodeTextBytes(bytes);
    }
    return bytes;
}
