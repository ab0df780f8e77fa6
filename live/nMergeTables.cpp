// SPDX-License-Identifier: GPL-3.0-or-later
// The column merge of two attribute tables by a key, and its use on the live table.
#include "live/nMergeTables.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "data/DataVariant.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "data/ndDataPick.h"
#include "live/TliveLay.h"
#include "live/nLiveFields.h"
#include "live/nPickFields.h"
#include "platform/FileSystem.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Joins two attribute tables by a key into a new dBase table, and uses that join to merge a chosen
// table into the live one. MergeTables builds a field list in a work file, creates an empty table
// from it, reads both sources into memory and then writes the joined records in blocks.
// MergeTableIntoLiveData asks for the table and columns, and MergeLiveData detaches the live
// table, merges into a temporary file, swaps that in by rename and attaches the table again.
constexpr size_t kNormalLength = 11;

// The wait cursor while the merge runs (only where there is a screen).
class TwaitCursor {
public:
    // The cast gives null both without an application object and with a console-only one, so
    // neither touches the cursor. The answer is kept because override cursors stack and each one
    // set needs exactly one restore.
    TwaitCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TwaitCursor() {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    TwaitCursor(const TwaitCursor&) = delete;
    TwaitCursor& operator=(const TwaitCursor&) = delete;

private:
    bool m_shown;
};

// The work files go in any case, also when a step fails.
class TworkFiles {
public:
    explicit TworkFiles(std::vector<std::string> files) : m_files(std::move(files)) {}
    ~TworkFiles() {
        for (const std::string& file : m_files)
            DeleteFileIfThere(file);
    }
    TworkFiles(const TworkFiles&) = delete;
    TworkFiles& operator=(const TworkFiles&) = delete;

private:
    std::vector<std::string> m_files;
};

// Output records built in memory, field by field as the table would write them, and appended
// in blocks.
class TrecordWriter {
public:
    explicit TrecordWriter(ndDBF::Tdbf& table)
        : m_table(table), m_length(static_cast<size_t>(table.RecordLength())) {}
    void Begin() {
        // The record is added to the end of the block as zero bytes, and m_record is where it
        // starts: with a length of 20 and two records already waiting, it is 40. The blank put in
        // its first byte is dBase's mark for a record that is not deleted.
        m_block.resize(m_block.size() + m_length, 0);
        m_record = m_block.size() - m_length;
        m_block[m_record] = ' ';
    }
    // A value that does not convert leaves the field as a new record has it.
    void Put(int column, const TVariant& value) {
        if (!m_table.EncodeField(column, value, m_bytes))
            return;
        const columnRec& c = m_table.Columns()[static_cast<size_t>(column)];
        // The column offset counts from the record's first byte, the deletion mark included. The
        // bytes go straight into the block, so the encoded value must not be longer than its
        // field.
        std::copy(m_bytes.begin(), m_bytes.end(),
                  m_block.begin() + static_cast<std::ptrdiff_t>(m_record + c.offset));
    }
    // Writes only once 8192 records have gathered and otherwise just reports success. The caller
    // must therefore call Flush after the last record, or the rest of the block is lost.
    bool End() { return m_block.size() < kBlockRecords * m_length || Flush(); }
    bool Flush() {
        if (m_block.empty())
            return true;
        const bool written = m_table.AppendRecords(m_block) >= 0;
        // The block is emptied even when the append failed, so a failed block is not tried again.
        m_block.clear();
        return written;
    }

private:
    static constexpr size_t kBlockRecords = 8192;
    ndDBF::Tdbf& m_table;
    size_t m_length;
    size_t m_record = 0;
    std::vector<uint8_t> m_block;
    std::string m_bytes;
};

std::string Normal(const std::string& name) {
    std::string normal;
    NormalColumnName(name, normal);
    return normal;
}

// Keys are matched without regard to the case of A to Z, as the table search does.
std::string KeyOf(const std::string& text) {
    std::string key = text;
    // Bytes outside A to Z stay as they are: "Ab1" becomes "ab1", while accented letters match
    // only in the same case.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// The key of a record: its key column's display text, lower-cased. A text column's display
// text is the text its value already holds.
std::string KeyText(nDataRead::TdataRead& reader, int column, int32_t record, const TVariant& value) {
    if (value.kind == TVariant::Kind::Text && reader.ColumnLetter(column) == "C")
        return KeyOf(value.text);
    std::string text;
    // Numbers, dates and the like are compared as they are displayed, so a numeric key shown as 12
    // matches a text key "12" in the other table.
    reader.GetDisplayText(column, record, text);
    return KeyOf(text);
}

bool OpenTable(nDataRead::TdataRead& reader, const std::string& file, const std::string& table) {
    if (!reader.Open(file))
        return false;
    // An empty table name keeps whatever table Open has chosen. A source without columns counts as
    // not opened.
    if (!table.empty())
        reader.SelectTable(table);
    return reader.ColumnCount() > 0;
}

// The first comma-separated field of a field-list line (a quoted name may hold commas).
std::string LineName(std::string line) {
    return TakeFirstField(line);
}

bool ReadLines(const std::string& file, std::vector<std::string>& lines) {
    std::ifstream in(platform::NativePath(file), std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Each remaining line stands for one field, so blank lines are dropped. An empty file
        // still gives true, with no lines; only a file that cannot be opened gives false.
        if (!line.empty())
            lines.push_back(line);
    }
    return true;
}

} // namespace

void NormalColumnName(const std::string& name, std::string& normal) {
    // The name is cut before its blanks are replaced, and the length counts bytes. "Street Name
    // Long" is cut to "Street Name" and becomes "street_name", the same as "STREET_NAME".
    normal = KeyOf(name.substr(0, kNormalLength));
    for (char& c : normal)
        if (c == ' ')
            c = '_';
}

int FindNormalColumn(const nDataRead::TdataRead& reader, const std::string& name) {
    const std::string wanted = Normal(name);
    for (int column = 0; column < reader.ColumnCount(); ++column) {
        std::string each;
        reader.ColumnName(column, each);
        if (Normal(each) == wanted)
            return column;
    }
    return -1;
}

bool MergeTables(const std::string& firstFile, const std::string& firstTable, const std::string& firstKey,
                 bool addUnmatched, bool skipColumns, bool preferImported, const std::string& columnList,
                 const std::string& outputFile, const std::string& secondKey, const std::string& secondTable,
                 const std::string& secondFile) {
    TwaitCursor wait;
    const std::string firstList = TempFolder() + "cols1.txt";
    const std::string secondList = TempFolder() + "cols2.txt";
    TworkFiles workFiles({firstList, secondList});

    nDataRead::TdataRead first;
    nDataRead::TdataRead second;
    if (!OpenTable(first, firstFile, firstTable) || !OpenTable(second, secondFile, secondTable))
        return false;
    // Without both keys nothing could match, and every record would come in as unmatched.
    const int firstKeyColumn = first.ColumnIndex(firstKey);
    const int secondKeyColumn = second.ColumnIndex(secondKey);
    if (firstKeyColumn < 0 || secondKeyColumn < 0)
        return false;
    // The output's field list starts with the first table's own fields. The code below relies on
    // this: column n of the first table is column n of the output, and the columns from
    // firstColumns on are the added ones.
    if (!first.SaveFieldList(firstList))
        return false;

    if (!skipColumns) {
        std::vector<std::string> added;
        if (!second.WriteFieldList(secondList, columnList) || !ReadLines(secondList, added))
            return false;
        std::string firstLines;
        {
            // The inner block closes this stream before ReplaceFileContent writes to the same
            // path.
            std::ifstream in(platform::NativePath(firstList), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            firstLines = text.str();
        }
        const std::string secondKeyNormal = Normal(secondKey);
        for (const std::string& line : added) {
            const std::string name = LineName(line);
            // The second key is left out because the first table's key column already holds it. A
            // column whose normal name the first table has is left out too, so "NAME" is not added
            // beside "Name".
            if (Normal(name) == secondKeyNormal || FindNormalColumn(first, name) >= 0)
                continue;
            firstLines += line + "\r\n";
        }
        if (!platform::ReplaceFileContent(firstList, firstLines))
            return false;
    }

    if (!CreateDataTable(outputFile, "default", firstList))
        return false;
    // This reader serves only to find where each column ended up in the created table. It is
    // closed again before the file is opened for writing.
    nDataRead::TdataRead outputColumns;
    if (!outputColumns.Open(outputFile))
        return false;

    const int firstColumns = first.ColumnCount();
    const int secondColumns = second.ColumnCount();
    std::vector<int> mapped(static_cast<size_t>(secondColumns), -1);
    for (int column = 0; column < secondColumns; ++column) {
        std::string name;
        second.ColumnName(column, name);
        // Holds the output column for each column of the second table, or -1 when the output has
        // none. With ID, NAME in the first table and KEY, NAME, POP in the second, keyed on ID and
        // KEY, the output is ID, NAME, POP and the map is -1, 1, 2.
        mapped[static_cast<size_t>(column)] = FindNormalColumn(outputColumns, name);
    }

    // Both tables are read whole before the output is written: reads that follow a write go
    // to the file field by field, reads before it through the record cache.
    using Row = std::vector<TVariant>;
    const int32_t secondCount = second.RecordCount();
    std::vector<Row> secondRows(static_cast<size_t>(secondCount), Row(static_cast<size_t>(secondColumns)));
    std::vector<std::string> secondKeys(static_cast<size_t>(secondCount));
    std::unordered_map<std::string, int32_t> secondRecords;
    secondRecords.reserve(static_cast<size_t>(secondCount));
    for (int32_t record = 0; record < secondCount; ++record) {
        Row& row = secondRows[static_cast<size_t>(record)];
        // Columns with no place in the output are not read and keep an empty value. The key column
        // is read in any case, since KeyText needs its value.
        for (int column = 0; column < secondColumns; ++column)
            if (mapped[static_cast<size_t>(column)] >= 0 || column == secondKeyColumn)
                second.GetValue(column, record, row[static_cast<size_t>(column)]);
        secondKeys[static_cast<size_t>(record)] =
            KeyText(second, secondKeyColumn, record, row[static_cast<size_t>(secondKeyColumn)]);
        // The first record of a key is the one that counts.
        secondRecords.emplace(secondKeys[static_cast<size_t>(record)], record);
    }
    const int32_t firstCount = first.RecordCount();
    std::vector<Row> firstRows(static_cast<size_t>(firstCount), Row(static_cast<size_t>(firstColumns)));
    std::vector<std::string> firstKeys(static_cast<size_t>(firstCount));
    for (int32_t record = 0; record < firstCount; ++record) {
        Row& row = firstRows[static_cast<size_t>(record)];
        for (int column = 0; column < firstColumns; ++column)
            first.GetValue(column, record, row[static_cast<size_t>(column)]);
        firstKeys[static_cast<size_t>(record)] =
            KeyText(first, firstKeyColumn, record, row[static_cast<size_t>(firstKeyColumn)]);
    }
    first.Close();
    second.Close();

    outputColumns.Close();

    // The output is written whole records at a time.
    ndDBF::Tdbf output;
    // The writer does its block arithmetic with this length as an unsigned number, so zero or a
    // negative value has to be turned away first.
    if (!output.OpenTable(outputFile) || output.RecordLength() <= 0)
        return false;
    TrecordWriter writer(output);
    std::unordered_set<std::string> outputKeys;
    outputKeys.reserve(static_cast<size_t>(firstCount + secondCount));
    for (int32_t record = 0; record < firstCount; ++record) {
        writer.Begin();
        const Row& row = firstRows[static_cast<size_t>(record)];
        for (int column = 0; column < firstColumns; ++column)
            writer.Put(column, row[static_cast<size_t>(column)]);
        const std::string& key = firstKeys[static_cast<size_t>(record)];
        outputKeys.insert(key);
        // Several first records with the same key all stay and all take values from the same
        // second record. An empty key is treated like any other, so records with blank keys match
        // each other.
        const auto match = secondRecords.find(key);
        if (match != secondRecords.end()) {
            const Row& other = secondRows[static_cast<size_t>(match->second)];
            for (int column = 0; column < secondColumns; ++column) {
                const int to = mapped[static_cast<size_t>(column)];
                // The second key is passed over so that the first table keeps its own spelling of
                // the key. In the example of the map, NAME goes to column 1, below the 2 first
                // columns, and is copied only with preferImported; POP goes to column 2 and is
                // always copied.
                if (column == secondKeyColumn || to < 0 || (!preferImported && to < firstColumns))
                    continue;
                writer.Put(to, other[static_cast<size_t>(column)]);
            }
        }
        if (!writer.End())
            return false;
    }

    if (addUnmatched) {
        for (int32_t record = 0; record < secondCount; ++record) {
            // A key met a second time is in the output by then, so only its first record comes.
            if (!outputKeys.insert(secondKeys[static_cast<size_t>(record)]).second)
                continue;
            writer.Begin();
            const Row& other = secondRows[static_cast<size_t>(record)];
            // The key is put into the first table's key column by hand, because the second key
            // column often has another name and then no place in the map.
            writer.Put(firstKeyColumn, other[static_cast<size_t>(secondKeyColumn)]);
            for (int column = 0; column < secondColumns; ++column) {
                const int to = mapped[static_cast<size_t>(column)];
                // There is no preferImported test here, as the new record has no values of the
                // first table to protect. Columns that only the first table has stay as Begin left
                // them.
                if (to >= 0)
                    writer.Put(to, other[static_cast<size_t>(column)]);
            }
            if (!writer.End())
                return false;
        }
    }
    // Writes the last, partly filled block: of 10000 records, End has written 8192 and the other
    // 1808 are still waiting here.
    if (!writer.Flush())
        return false;
    output.CloseFile();
    return true;
}

bool MergeLiveData(TliveLay& live, const std::string& liveKey, const std::string& tableKey, bool addUnmatched,
                   bool preferImported, const std::string& columnList, const std::string& table,
                   const std::string& file) {
    const std::string liveTable = LiveTablePath();
    const std::string merged = TempFolder() + "merge.dbf";
    // The layer has no table from here until the reader is handed over below, so nothing in
    // between may count on one. The file is read by the merge and then replaced.
    live.SetLiveTable(nullptr);
    bool done = MergeTables(liveTable, "default", liveKey, addUnmatched, false, preferImported, columnList,
                            merged, tableKey, table, file);
    // The result takes the live table's place by rename, so a failure leaves the old table whole.
    if (done)
        done = platform::ReplaceByRename(merged, liveTable);
    // After a successful rename nothing is left under this name; after a failure this clears away
    // a partly written result.
    DeleteFileIfThere(merged);
    auto reader = std::make_unique<nDataRead::TdataRead>();
    // The reader is released to the layer only once it is open. Otherwise it is freed here and the
    // layer stays without a table, while the return value still tells only how the merge went.
    if (reader->Open(liveTable))
        live.SetLiveTable(reader.release());
    return done;
}

void MergeTableIntoLiveData(TliveLay& live) {
    std::string file, table, link;
    if (!ChooseLinkedTable(5, file, table, link, true))
        return;
    std::string columns;
    if (!PickColumns("Pick columns to import", file, table, columns))
        return;
    // The commas around both texts make only a whole name match: a link "ID" is not found in
    // "GRID,NAME". Adding the link also keeps an empty pick from reaching MergeTables as an empty
    // list, which stands for all columns.
    if (("," + columns + ",").find("," + link + ",") == std::string::npos)
        columns = columns.empty() ? link : link + "," + columns;
    std::string liveLink;
    LiveLinkColumnName(liveLink);
    const std::string config = PathOfConfigFile();
    // Each switch is on unless it says "no".
    std::string redundant, prefer;
    IniLower(config, "live fields", "allow redundant", redundant);
    IniLower(config, "live fields", "prefer imported", prefer);
    const bool addUnmatched = redundant != "no";
    const bool preferImported = prefer != "no";
    if (!MergeLiveData(live, liveLink, link, addUnmatched, preferImported, columns, table, file))
        InformUser("The data of " + file + " could not be merged into the live table");
}
