// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nCSV.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr int kMaximumWidth = 255;
constexpr int kNumberWidth = 12;
// The records of the work table are appended in blocks of about this size.
constexpr size_t kRecordBlockBytes = 4 << 20;

// Lines of a file through a fixed buffer: a line ends at CR, LF or CR LF, and the last one
// needs no break. The line comes without its break, as raw bytes.
class LineReader {
public:
    explicit LineReader(const std::string& path) : m_buffer(65536) {
        int handle = -1;
        if (OpenToRead(handle, path))
            m_handle.Reset(handle);
    }

    bool IsOpen() const { return m_handle.IsOpen(); }

    bool Rewind() {
        m_used = 0;
        m_filled = 0;
        m_lineNumber = 0;
        return IsOpen() && SeekTo(m_handle.Get(), 0);
    }

    // The number of the line read last, counting empty lines, from 1.
    int LineNumber() const { return m_lineNumber; }

    bool ReadLine(std::string& line) {
        line.clear();
        if (m_used == m_filled && !Fill())
            return false;
        ++m_lineNumber;
        for (;;) {
            if (m_used == m_filled && !Fill())
                return true;
            // The line's bytes up to its break are taken in one piece.
            const char* begin = m_buffer.data() + m_used;
            const char* end = m_buffer.data() + m_filled;
            const char* stop = begin;
            while (stop < end && *stop != '\n' && *stop != '\r')
                ++stop;
            line.append(begin, stop);
            m_used += static_cast<size_t>(stop - begin);
            if (stop == end)
                continue;
            const char c = m_buffer[m_used++];
            if (c == '\r') {
                // The LF of a CR LF may lie in the next buffer.
                if ((m_used < m_filled || Fill()) && m_buffer[m_used] == '\n')
                    ++m_used;
            }
            return true;
        }
    }

    // The next line that is not empty, decoded; false at the end of the file.
    bool ReadDataLine(std::string& line) {
        while (ReadLine(m_raw)) {
            if (!m_raw.empty()) {
                if (platform::IsValidUtf8(m_raw))
                    line.swap(m_raw);
                else
                    line = platform::Windows1252ToUtf8(m_raw);
                return true;
            }
        }
        return false;
    }

private:
    bool Fill() {
        m_used = 0;
        m_filled = 0;
        if (!IsOpen())
            return false;
        const int64_t got = ReadBytes(m_handle.Get(), m_buffer.data(), static_cast<int64_t>(m_buffer.size()));
        m_filled = got > 0 ? static_cast<size_t>(got) : 0;
        return m_filled > 0;
    }

    platform::FileHandle m_handle;
    std::vector<char> m_buffer;
    size_t m_used = 0;
    size_t m_filled = 0;
    int m_lineNumber = 0;
    std::string m_raw;
};

// The cells of the first lines as they stand, nothing trimmed or unquoted; as in the data
// lines, a separator inside double quotes does not split, so that a quoted header name holding
// one names one column.
std::vector<std::string> RawCells(const std::string& line, char separator) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        if (c == separator && !quoted) {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.push_back(cell);
    return cells;
}

// The cells of a data line: a separator inside double quotes does not split, and inside a quoted
// cell two double quotes stand for one; cells are trimmed and lose their quotes, and a line
// ending with a separator has a last, empty cell. A double quote inside an unquoted cell is
// part of it. The cells go into the first places of `cells`, whose strings keep their memory
// from line to line; the result is how many there are.
size_t DataCells(std::string_view line, char separator, std::vector<std::string>& cells) {
    size_t count = 0;
    size_t at = 0;
    for (;;) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        if (count == cells.size())
            cells.emplace_back();
        std::string& cell = cells[count++];
        cell.clear();
        if (at < line.size() && line[at] == '"') {
            ++at;
            while (at < line.size()) {
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        cell += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                cell += line[at++];
            }
            // Text after the closing quote, up to the separator, still belongs to the cell.
            const size_t end = std::min(line.find(separator, at), line.size());
            cell += platform::TrimmedView(line.substr(at, end - at), platform::kBlank);
            at = end;
        } else {
            const size_t end = std::min(line.find(separator, at), line.size());
            cell.assign(platform::TrimmedView(line.substr(at, end - at), platform::kBlank));
            at = end;
        }
        if (at >= line.size())
            return count;
        ++at; // the separator
    }
}

// The lines whose cell count differs from the first line's, for one message.
class RaggedLines {
public:
    explicit RaggedLines(size_t columnCount) : m_columnCount(columnCount) {}

    void Note(int lineNumber, size_t cellCount) {
        if (cellCount == m_columnCount)
            return;
        if (m_lines.size() < kListed)
            m_lines.push_back(lineNumber);
        ++m_count;
    }

    // Empty when every line has the first line's cell count.
    std::string Message() const {
        if (m_count == 0)
            return {};
        std::string text = m_count == 1 ? "line " : "lines ";
        for (size_t i = 0; i < m_lines.size(); ++i)
            text += (i ? ", " : "") + std::to_string(m_lines[i]);
        if (m_count > m_lines.size())
            text += " and " + std::to_string(m_count - m_lines.size()) + " more";
        text += (m_count == 1 ? " does" : " do") + std::string(" not hold ") + std::to_string(m_columnCount) +
                " cells as the first line does: cells past the last column are left out, missing cells "
                "are empty";
        return text;
    }

private:
    static constexpr size_t kListed = 10;
    size_t m_columnCount;
    std::vector<int> m_lines;
    size_t m_count = 0;
};

// Characters, as the one-byte code pages of table files count them.
int CharacterCount(std::string_view text) {
    int count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

// A number field: the text with blanks before it to the width; a longer text is not written.
void PutRightAligned(uint8_t* field, int width, const std::string& text) {
    const size_t size = static_cast<size_t>(width);
    if (text.size() > size)
        return;
    std::memset(field, ' ', size - text.size());
    std::memcpy(field + size - text.size(), text.data(), text.size());
}

// A text field: the text cut to the width or with blanks after it.
void PutLeftAligned(uint8_t* field, int width, const std::string& text) {
    const size_t size = static_cast<size_t>(width);
    const size_t kept = std::min(text.size(), size);
    std::memcpy(field, text.data(), kept);
    std::memset(field + kept, ' ', size - kept);
}

int DecimalsOfCell(const std::string& cell) {
    const size_t point = cell.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(cell.size() - point - 1);
}

// A cell as a whole number: the whole part, with its sign, of a cell that is a number, else the
// digits it begins with (0 when none).
int64_t WholeNumberOf(const std::string& cell) {
    double value = 0;
    if (ParseReal(cell, value)) {
        const double whole = std::trunc(value);
        if (whole >= static_cast<double>(std::numeric_limits<int64_t>::max()) ||
            whole <= static_cast<double>(std::numeric_limits<int64_t>::min()))
            return 0;
        return static_cast<int64_t>(whole);
    }
    return LeadingInteger(cell);
}

std::string RandomTableName(const std::string& folder) {
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, 9999998);
    for (;;) {
        const std::string name = folder + std::to_string(pick(generator)) + ".dbf";
        if (!FileIsThere(name))
            return name;
    }
}

// Names of the columns of a file without header: "A" upward in character code. From the 33rd
// on that would reach the lower-case letters, which are the same names once stored upper case,
// so those columns are named "F" and their number.
std::string GeneratedName(size_t column) {
    if (column < 32)
        return std::string(1, static_cast<char>('A' + column));
    return "F" + std::to_string(column + 1);
}

// The work table names the Windows-1252 code page in its header, so that its text is kept in
// that code page whatever the table classes' OEM switch says: the cells of a CSV file are
// Windows text, and the OEM code page lacks some of its characters (the euro sign among them),
// which writing back would turn into "?".
bool MarkWindowsText(const std::string& table) {
    constexpr size_t kLanguageDriver = 29;
    auto bytes = platform::ReadWholeFile(table);
    if (!bytes || bytes->size() <= kLanguageDriver)
        return false;
    (*bytes)[kLanguageDriver] = 0x57;
    return platform::ReplaceFileContent(table, *bytes);
}

std::string WithoutQuotes(std::string text) {
    std::erase(text, '"');
    return text;
}

} // namespace

namespace nCSV {

Tcsv::Tcsv() = default;

std::unique_ptr<Tcsv> Tcsv::CreateAsDbf() {
    return std::make_unique<Tcsv>();
}

Tcsv::~Tcsv() {
    if (!IsOpen())
        return;
    const bool saved = !Changed() || WriteBack();
    OpenTable("");
    if (saved)
        DeleteFileIfThere(m_tableName);
}

bool Tcsv::WriteBack() {
    return ExportCsv(m_csvName, HasHeader);
}

bool Tcsv::CloseCsv() {
    if (IsOpen() && Changed() && !WriteBack())
        return false;
    OpenTable("");
    if (!m_tableName.empty())
        DeleteFileIfThere(m_tableName);
    m_tableName.clear();
    return true;
}

bool Tcsv::SaveAsDbf(const std::string& target) {
    if (!IsOpen())
        return false;
    const auto content = platform::ReadWholeFile(m_tableName);
    return content && platform::ReplaceFileContent(target, *content);
}

bool Tcsv::Fail(const std::string& fault) {
    m_loadError = FileNameOf(m_csvName) + ": " + fault;
    m_loading.clear();
    OpenTable("");
    if (!m_tableName.empty())
        DeleteFileIfThere(m_tableName);
    m_tableName.clear();
    return false;
}

bool Tcsv::OpenCsv(const std::string& fileName) {
    if (IsOpen() && !CloseCsv())
        return false;
    m_csvName = fileName;
    m_loadError.clear();
    m_loadWarning.clear();
    return Load();
}

bool Tcsv::Load() {
    LineReader reader(m_csvName);
    if (!reader.IsOpen())
        return Fail("the file cannot be read");
    m_tableName = RandomTableName(TempFolder());

    std::string first;
    if (!reader.ReadDataLine(first))
        return Fail("the file holds no line");
    const std::vector<std::string> firstCells = RawCells(first, m_separator);
    const size_t columnCount = firstCells.size();
    if (!firstCells[0].empty() && firstCells[0][0] == '"')
        HasHeader = true;

    std::vector<std::string> typing;
    m_loading.assign(columnCount, columnRec{});
    if (HasHeader) {
        for (size_t i = 0; i < columnCount; ++i)
            m_loading[i].name = WithoutQuotes(firstCells[i]);
        std::string second;
        if (reader.ReadDataLine(second))
            typing = RawCells(second, m_separator);
    } else {
        for (size_t i = 0; i < columnCount; ++i)
            m_loading[i].name = GeneratedName(i);
        typing = firstCells;
    }

    std::vector<int> widths(columnCount, 2);
    std::vector<int> decimals(columnCount, 0);
    // The longest whole part of a number column: a cell is written with the column's decimals.
    std::vector<int> wholeParts(columnCount, 0);
    for (size_t i = 0; i < columnCount; ++i) {
        double value = 0;
        const std::string cell = i < typing.size() ? typing[i] : std::string();
        if (ParseReal(cell, value)) {
            m_loading[i].letter = 'N';
            widths[i] = kNumberWidth;
            decimals[i] = DecimalsOfCell(cell);
        } else {
            m_loading[i].letter = 'C';
        }
    }

    // Each line fills one record: a cell past the last column is left out, a missing one is
    // empty, and the lines that differ are reported once.
    auto skipHeader = [&] {
        std::string header;
        return reader.Rewind() && (!HasHeader || reader.ReadDataLine(header));
    };
    if (!skipHeader())
        return Fail("the file cannot be read again");
    std::string line;
    std::vector<std::string> cells;
    RaggedLines ragged(columnCount);
    while (reader.ReadDataLine(line)) {
        const size_t cellCount = DataCells(line, m_separator, cells);
        ragged.Note(reader.LineNumber(), cellCount);
        for (size_t column = 0; column < std::min(cellCount, columnCount); ++column) {
            const std::string& cell = cells[column];
            const int length = CharacterCount(cell);
            if (length + 2 > kMaximumWidth)
                return Fail("a cell of line " + std::to_string(reader.LineNumber()) + " has " +
                            std::to_string(length) + " characters; a field holds at most " +
                            std::to_string(kMaximumWidth - 2));
            widths[column] = std::max(widths[column], length + 2);
            double value = 0;
            if (m_loading[column].letter != 'N' || cell.empty())
                continue;
            if (ParseReal(cell, value)) {
                decimals[column] = std::max(decimals[column], DecimalsOfCell(cell));
                wholeParts[column] = std::max(
                    wholeParts[column], CharacterCount(std::string_view(cell).substr(0, cell.find('.'))));
            } else
                m_loading[column].letter = 'C';
        }
    }

    std::string list;
    for (size_t i = 0; i < columnCount; ++i) {
        columnRec& c = m_loading[i];
        int places = 0;
        if (c.letter == 'N') {
            places = std::min(decimals[i], kMaximumWidth - 2);
            widths[i] =
                std::min(kMaximumWidth, std::max(widths[i], wholeParts[i] + (places ? places + 1 : 0)));
        }
        // Quoted, so that a name holding the separator stays one field of the list.
        list += "\"" + c.name + "\"," + std::to_string(widths[i]) + "," + std::string(1, c.letter) + "," +
                std::to_string(places) + "\r\n";
        c.width = static_cast<uint8_t>(widths[i]);
        c.decimals = static_cast<uint8_t>(places);
    }
    const std::string fieldList = DbfWorkFieldListName(TempFolder());
    if (!platform::ReplaceFileContent(fieldList, list))
        return Fail("the field list of the work table cannot be written");
    std::string error;
    const int recordLength = WriteDbfHeader(m_tableName, fieldList, &error);
    DeleteFileIfThere(fieldList);
    if (recordLength <= 0)
        return Fail(error);
    if (!MarkWindowsText(m_tableName))
        return Fail("the work table cannot be written");
    if (!OpenTable(m_tableName) || !IsOpen())
        return Fail(LastError());

    if (!skipHeader())
        return Fail("the file cannot be read again");
    // The records are made in memory as the field writes would make them (a field that is
    // not written, or whose number does not fit, stays zero bytes) and appended a block at a
    // time, so that the work table is written in a few large writes.
    const TableCodePage codePage = CodePage();
    const size_t recordBytes = static_cast<size_t>(RecordLength());
    const columnSet& stored = Columns();
    std::vector<uint8_t> block;
    block.reserve(kRecordBlockBytes + recordBytes);
    const auto appendBlock = [&] {
        const bool appended = block.empty() || AppendRecords(block) >= 0;
        block.clear();
        return appended;
    };
    std::string text;
    while (reader.ReadDataLine(line)) {
        const size_t cellCount = DataCells(line, m_separator, cells);
        const size_t start = block.size();
        block.resize(start + recordBytes, 0);
        block[start] = ' ';
        for (size_t column = 0; column < std::min(cellCount, columnCount); ++column) {
            const std::string& cell = cells[column];
            const columnRec& c = stored[column];
            uint8_t* field = block.data() + start + c.offset;
            switch (ColumnKindOf(c.letter, c.decimals)) {
            case ColumnTypeInteger:
                PutRightAligned(field, c.width, std::to_string(WholeNumberOf(cell)));
                break;
            case ColumnTypeDecimal: {
                double value = 0;
                if (!ParseReal(cell, value))
                    value = 0;
                if (std::isfinite(value))
                    PutRightAligned(field, c.width, FormatFixed(value, c.decimals));
                break;
            }
            default:
                PutLeftAligned(field, c.width, ToTableText(cell, codePage, c.width));
                break;
            }
        }
        if (block.size() >= kRecordBlockBytes && !appendBlock())
            return Fail(LastError());
    }
    if (!appendBlock())
        return Fail(LastError());
    m_loading.clear();
    SetChanged(false);
    if (const std::string message = ragged.Message(); !message.empty())
        m_loadWarning = FileNameOf(m_csvName) + ": " + message;
    return true;
}

} // namespace nCSV
