// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/DateTime.h"
#include "data/nAmend.h"
#include "data/ndColumn.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The record layer that both dBase table classes share: the header of an open table file,
// the live records and the bytes of single fields.
//
// Opening never changes the file. Records whose delete flag is not a blank are skipped: the
// record numbers callers see count only the live records, in file order, and are mapped onto
// the records of the file. They stay in the file until a rebuild copies the live records.
class TdbfRecords {
public:
    explicit TdbfRecords(Tamend& file) : m_file(file) {}

    // Reads and checks the header of the open file. False, with the fault in the error text
    // (naming the file), when it is no table this class can read; the object is then empty.
    bool ReadHeader(std::string& error);
    void Clear();

    const columnSet& Columns() const { return m_columns; }
    columnSet& Columns() { return m_columns; }
    int32_t RecordCount() const;
    int32_t HeaderRecordCount() const { return m_headerCount; }
    uint16_t HeaderLength() const { return m_headerLength; }
    int32_t RecordLength() const { return m_recordLength; }
    bool HasColumn(int column) const;
    // The language driver byte (29) of the header: 0 when the file names no code page.
    uint8_t LanguageDriver() const { return m_languageDriver; }

    // The current record, worked out from the file position.
    int32_t CurrentRecord() const;
    bool GoToRecord(int32_t record);
    bool RecordIsLive(int32_t record);

    // The raw bytes of a field; record -3 is the current record. False outside the records.
    // Records are read whole, in one call, and a read of the record after the last one read
    // whole reads ahead, up to 64 KiB at a time, so that a pass through the table costs few
    // calls. A held field is served once: asked again, it is read from the file afresh, as is
    // every field once anything was written through a table file of this process (so two
    // table objects on one file see each other's writes at once).
    bool ReadField(int column, int32_t record, std::string& bytes);
    // Writes the bytes (already of the field's width) into an existing record.
    bool WriteField(int column, int32_t record, const std::string& bytes);
    bool ReadRecord(int32_t record, std::vector<uint8_t>& buffer);
    bool WriteRecord(int32_t record, const std::vector<uint8_t>& buffer);

    // The buffer gets a blank delete flag and is written after the last record; the new index.
    int32_t AppendRecord(std::vector<uint8_t>& buffer);
    // Whole records of the record length, written after the last in one write; the header's
    // count is written once. The first new index; -1 when nothing was written.
    int32_t AppendRecords(const std::vector<uint8_t>& records);
    bool InsertBlankRecord(int32_t record);
    bool DeleteRecord(int32_t record);
    bool SwapRecords(int32_t first, int32_t second);

private:
    int64_t PhysicalOf(int32_t record) const;
    bool HeldFieldServes(int64_t physical, int column) const;
    bool FetchRecords(int64_t physical);
    int64_t StartOf(int64_t physical) const;
    void WriteHeaderCount();

    Tamend& m_file;
    columnSet m_columns;
    uint16_t m_headerLength = 0;
    int32_t m_recordLength = 0;
    int32_t m_headerCount = 0;
    int64_t m_physicalCount = 0;
    uint8_t m_languageDriver = 0;
    // Physical indexes of the live records, used only when the file holds deleted ones.
    bool m_mapped = false;
    std::vector<int64_t> m_live;
    // The records last read whole: the first one's physical index (-1 none), how many, the bytes
    // read, the write generation they were read at, and which of their fields were served.
    int64_t m_heldFirst = -1;
    int64_t m_heldCount = 0;
    std::vector<char> m_held;
    int64_t m_heldLength = 0;
    uint64_t m_heldGeneration = 0;
    std::vector<uint8_t> m_served;
    size_t m_heldColumns = 0;
    // How many records the next read whole takes: one, doubling while the reads follow on.
    int64_t m_readAhead = 1;
};

// Field texts shared by the table classes.
// The text cut to the width or padded with blanks on the right.
std::string FitRight(const std::string& text, int width);
// The text padded with blanks on the left to the width (a longer text is left as it is).
std::string PadLeft(const std::string& text, int width);
// A date from the eight-digit field text; false (and today) when empty or no date.
bool DbfDateOf(const std::string& text, TDateTime& date);
// As DbfDateOf, leaving the date untouched when the text is no date.
bool DbfDateOfText(const std::string& text, TDateTime& date);

// Code pages of table text. A table names its own: a ".cpg" file beside it ("CP1252", "UTF-8",
// "850" and their usual spellings, as other programs write them; they often leave the header
// byte at 0), else the header's language driver (87 or 3 for Windows-1252, 2 for OEM 850).
enum class TableCodePage { Oem850, Windows1252, Utf8 };
// The code page the table names; nothing when neither the ".cpg" beside the file nor the
// language driver byte names one.
std::optional<TableCodePage> NamedTableCodePage(const std::string& tableFile, uint8_t languageDriver);
// The code page of a table that names none, the same for every table reader: the preference
// "Miscellaneous:Code page of tables that name none" (0 Windows-1252, the default; 1 OEM 850;
// 2 UTF-8).
TableCodePage PreferredTableCodePage();
// The code page the table names, else the preferred one.
TableCodePage TableCodePageOf(const std::string& tableFile, uint8_t languageDriver);
// The ".cpg" beside a table: its path with the extension replaced.
std::string CpgFileOf(const std::string& tableFile);
// The header byte that names the code page; UTF-8 has none (only a ".cpg" names it).
uint8_t LanguageDriverOf(TableCodePage codePage);
// The text of a ".cpg" file that names the code page.
std::string CpgTextOf(TableCodePage codePage);
// Sets the language driver byte of the table file; false when it cannot be written.
bool SetDbfLanguageDriver(const std::string& tableFile, uint8_t languageDriver);
// Text between memory (UTF-8) and the table's bytes; a UTF-8 text is cut to the width between
// characters.
std::string ToTableText(const std::string& text, TableCodePage codePage, int width);
std::string FromTableText(const std::string& bytes, TableCodePage codePage);
