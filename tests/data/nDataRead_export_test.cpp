// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-table writes of the table reader. Where an outside reader is installed (python3 with
// dbfread or csv, shapelib's dbfdump) the files written here are also read by it.
#include "data/nDataRead.h"

#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/TextCodec.h"
#include "tests/data/DbfTestTables.h"
#include "tests/support/MdbFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using nDataRead::TdataRead;

// Runs the operations of TdataRead that write a whole table, such as extracts, saves, updates and
// emptying, and reads the result back from disk in independent ways: as raw bytes, through
// ndDBF::Tdbf, through a second TdataRead and, where installed, through an outside program. The
// tests share the helpers of ExportTest, whose SetUp clears the log so that a message found
// belongs to the running test. Checks that need an outside program come last in tests that have
// others, because skipping ends the test. The enumerators are column indexes of the table
// MakePlaces makes and must follow its column order.
enum Column { Name, Count, Area, When, Ok, Code };

constexpr int kToolTimeoutMs = 60000;

// Reads a dBase table with python3's dbfread: the header's count, header and record lengths,
// the fields (name, type, width, decimals), every record as trimmed texts in the encoding, and
// how many records are marked deleted.
const char* const kDbfreadScript = R"(
import dbfread, json, sys
t = dbfread.DBF(sys.argv[1], encoding=sys.argv[2], raw=True, load=True)
print(json.dumps({
    "count": t.header.numrecords, "headerlen": t.header.headerlen, "recordlen": t.header.recordlen,
    "fields": [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],
    "records": [[v.decode(sys.argv[2]).strip() for v in r.values()] for r in t.records],
    "deleted": len(t.deleted)}))
)";

// Gives the first interpreter that can really import the module, or an empty path, on which the
// callers skip. An interpreter that exists but lacks the module is passed over, so the second
// candidate still gets its chance.
std::string PythonWith(const std::string& module) {
    for (const std::string candidate : {"/usr/bin/python3", "python3"}) {
        const std::string path = platform::ResolveProgram(candidate);
        if (!path.empty() && platform::RunAndRead(path, {"-c", "import " + module}, kToolTimeoutMs))
            return path;
    }
    return {};
}

struct DbfreadTable {
    // Stays -1 when the output has no count, since 0 would look like a valid empty table.
    int count = -1;
    int headerLength = 0;
    int recordLength = 0;
    std::vector<std::string> fields; // "NAME C 10 0"
    std::vector<std::vector<std::string>> records;
    int deleted = 0;
};

std::optional<DbfreadTable> ReadWithDbfread(const std::string& python, const std::string& table,
                                            const std::string& encoding = "cp1252") {
    // With "-c" the arguments after the script start at sys.argv[1], so the table and then the
    // encoding must follow in this order.
    const auto output = platform::RunAndRead(python, {"-c", kDbfreadScript, table, encoding}, kToolTimeoutMs);
    if (!output)
        return std::nullopt;
    // Output that is no JSON gives an empty object, not a missing result: the count is then -1 and
    // the lists are empty, which the comparisons of the caller catch.
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(*output)).object();
    DbfreadTable result;
    result.count = object.value("count").toInt(-1);
    result.headerLength = object.value("headerlen").toInt();
    result.recordLength = object.value("recordlen").toInt();
    result.deleted = object.value("deleted").toInt();
    for (const QJsonValue& field : object.value("fields").toArray()) {
        const QJsonArray f = field.toArray();
        // Each field comes as an array of name, type, width and decimals and is joined into one
        // text, so a wrong field shows whole in a failure message.
        result.fields.push_back(f.at(0).toString().toStdString() + " " + f.at(1).toString().toStdString() +
                                " " + std::to_string(f.at(2).toInt()) + " " +
                                std::to_string(f.at(3).toInt()));
    }
    for (const QJsonValue& record : object.value("records").toArray()) {
        std::vector<std::string> values;
        for (const QJsonValue& value : record.toArray())
            values.push_back(value.toString().toStdString());
        result.records.push_back(values);
    }
    return result;
}

using Rows = std::vector<std::vector<std::string>>;

class ExportTest : public DbfTest {
protected:
    // The log is shared by all tests of the program; without clearing it, a message of an earlier
    // test could satisfy LoggedContaining.
    void SetUp() override {
        DbfTest::SetUp();
        ClearDataReadLogLines();
    }

    // Every field of every record as the table reader gives its text.
    static Rows TextsOf(const std::string& file) {
        // A reader of its own sees what is in the file, not what the reader under test holds in
        // memory.
        TdataRead reader;
        // Not ASSERT, which can only be used in functions that return nothing.
        EXPECT_TRUE(reader.Open(file)) << file;
        Rows rows;
        for (int32_t record = 0; record < reader.RecordCount(); ++record) {
            std::vector<std::string> row;
            for (int column = 0; column < reader.ColumnCount(); ++column) {
                std::string text;
                reader.GetText(column, record, text);
                row.push_back(text);
            }
            rows.push_back(row);
        }
        return rows;
    }

    static std::vector<std::string> ColumnNamesOf(const std::string& file) {
        // Uses the table class directly, so the names are those stored in the file, whatever
        // TdataRead makes of them.
        ndDBF::Tdbf table;
        EXPECT_TRUE(table.OpenTable(file));
        std::vector<std::string> names;
        for (int i = 0; i < table.ColumnCount(); ++i)
            names.push_back(table.ColumnName(i));
        return names;
    }

    // The count at byte 4 and whether the file holds exactly that many whole records.
    static void ExpectCountMatchesRecords(const std::string& bytes, unsigned records) {
        // The header fields read below lie in the first 32 bytes. A failure here leaves only this
        // helper; the calling test goes on.
        ASSERT_GE(bytes.size(), 32u);
        EXPECT_EQ(Long(bytes, 4), records);
        // Bytes 8 and 10 hold the header length and the record length. Three records of 40 bytes
        // must make the file exactly 120 bytes longer than its header, so neither a missing record
        // nor a stray byte at the end passes.
        EXPECT_EQ(bytes.size(), Word(bytes, 8) + records * Word(bytes, 10));
    }

    // A part of a line is enough, so the tests name only the words they depend on.
    bool LoggedContaining(const std::string& text) const {
        for (const std::string& line : DataReadLogLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST(ExportFieldWidth, NumberColumnsOfOtherSourcesTakeTwelvePlusDecimals) {
    struct Row {
        const char* label;
        int kind, width, decimals;
        bool dbaseSource;
        int expected;
    };
    // For other sources the given width does not count for numbers: 20 becomes 12, and 8 with 3
    // decimals becomes 12 + 3 = 15. Kind 3 leaves its decimals out, so the Access integer gets 12
    // and not 14, while kind 2 adds them: 12 + 1 = 13.
    const Row rows[] = {
        {"an Access integer keeps the model's 2 decimals and is 12 wide", 3, 10, 2, false, 12},
        {"whole number", 3, 4, 0, false, 12},
        {"decimal number without decimals", 6, 20, 0, false, 12},
        {"decimal number", 6, 8, 3, false, 15},
        {"short integer counts as a number", 2, 6, 1, false, 13},
        {"unsigned integer counts as a number", 4, 6, 0, false, 12},
        {"text keeps its width", 1, 30, 0, false, 30},
        {"yes/no keeps its width", 5, 1, 0, false, 1},
        {"date keeps its width", 9, 8, 0, false, 8},
        {"a dBase number keeps its width", 3, 5, 0, true, 5},
        {"a dBase decimal keeps its width", 6, 9, 2, true, 9},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ExportFieldWidth(row.kind, row.width, row.decimals, row.dbaseSource), row.expected)
            << row.label;
}

TEST_F(ExportTest, FieldListsDescribeTheColumnsAndMakeEveryNameUnique) {
    // Names that become equal once blanks are "_": the later ones get "A", "B", ... as their last
    // character, also when the name so made was itself taken.
    const std::string file =
        MakeTable("clash.dbf", "LONG NAME 1,10,C,0\r\nLONG_NAME_1,5,N,0\r\nLONG NAME_1,9,N,2\r\n"
                               "LONG_NAME_A,8,D,0\r\nLONG_NAME 1,1,L,0\r\nX,3,C,0\r\n");
    TdataRead reader;
    ASSERT_TRUE(reader.Open(file));
    const std::string list = folder.file("fields.txt");
    ASSERT_TRUE(reader.SaveFieldList(list));
    // The second column clashes with the first and becomes LONG_NAME_A. The third finds "A" taken
    // and gets "B". The fourth really is called LONG_NAME_A, but that name is now used, so it gets
    // "C", and the fifth gets "D".
    EXPECT_EQ(folder.read("fields.txt"), "LONG_NAME_1,10,C,0\r\nLONG_NAME_A,5,N,0\r\nLONG_NAME_B,9,N,2\r\n"
                                         "LONG_NAME_C,8,D,0\r\nLONG_NAME_D,1,L,0\r\nX,3,C,0\r\n");
    // The leading 1 is the deletion mark in front of each record, which no column describes.
    EXPECT_EQ(reader.RecordLength(), 1 + 10 + 5 + 9 + 8 + 1 + 3);

    // The wanted names are matched exactly, case counting.
    ASSERT_TRUE(reader.SaveFieldListOf(list, "X,long_name_a,LONG_NAME_A"));
    // Names are matched against the table's own, not the ones made unique: LONG_NAME_A is the date
    // column here, although the full list gave that name to the second column. The order is the
    // table's, so X comes last though it was asked for first.
    EXPECT_EQ(folder.read("fields.txt"), "LONG_NAME_A,8,D,0\r\nX,3,C,0\r\n");

    // A field list so written makes a table, which keeps every column.
    ASSERT_TRUE(reader.SaveFieldList(list));
    std::string error;
    ASSERT_GT(WriteDbfHeader(folder.file("made.dbf"), list, &error), 0) << error;
    EXPECT_EQ(ColumnNamesOf(folder.file("made.dbf")),
              (std::vector<std::string>{"LONG_NAME_1", "LONG_NAME_A", "LONG_NAME_B", "LONG_NAME_C",
                                        "LONG_NAME_D", "X"}));
}

TEST_F(ExportTest, ExtractRecordsCopiesTheListedRecordsInTheirOrder) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    const std::string target = folder.write("extract.dbf", "an older file");
    // -1 and 99 are no records and are left out without failing the call; record 2 is listed twice
    // and copied twice, which leaves three.
    ASSERT_TRUE(reader.ExtractRecords(target, {2, -1, 0, 99, 2}));
    const std::string bytes = folder.read("extract.dbf");
    ExpectCountMatchesRecords(bytes, 3);
    // One byte for the deletion mark and widths of 10, 5, 9, 8, 1 and 6 make 40.
    EXPECT_EQ(Word(bytes, 10), 40u);
    const Rows rows = TextsOf(target);
    const Rows all = TextsOf(folder.file("places.dbf"));
    // Each copied record is compared with its source, in the order of the list and not of the
    // table.
    EXPECT_EQ(rows, (Rows{all[2], all[0], all[2]}));
    EXPECT_EQ(ColumnNamesOf(target),
              (std::vector<std::string>{"NAME", "COUNT", "AREA", "WHEN", "OK", "CODE"}));
    EXPECT_TRUE(platform::FolderEntries(TempFolder()).empty()); // work files removed

    const std::string python = PythonWith("dbfread");
    if (python.empty())
        GTEST_SKIP() << "python3-dbfread is not installed";
    const auto read = ReadWithDbfread(python, target);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->count, 3);
    EXPECT_EQ(read->recordLength, 40);
    EXPECT_EQ(read->fields, (std::vector<std::string>{"NAME C 10 0", "COUNT N 5 0", "AREA N 9 2",
                                                      "WHEN D 8 0", "OK L 1 0", "CODE C 6 0"}));
    ASSERT_EQ(read->records.size(), 3u);
    // Record 2 comes first, as listed. The values are the stored texts without their blanks, so
    // the date reads 20200229.
    EXPECT_EQ(read->records[0], (std::vector<std::string>{"Gamma", "7", "1234.75", "20200229", "Y", ""}));
    EXPECT_EQ(read->records[1], (std::vector<std::string>{"Alpha", "3", "3.25", "20240105", "Y", "12.5"}));
}

// Records marked deleted are not records of the table: the indexes count the live ones, and no
// deleted record reaches an extract.
TEST_F(ExportTest, ExtractsSkipRecordsMarkedDeleted) {
    const std::string file = MakePlaces();
    {
        std::string bytes = folder.read("places.dbf");
        // A record starts with its deletion mark, "*" when deleted. Record 1 begins one record
        // length after the header, so this byte marks it without touching its fields.
        bytes[Word(bytes, 8) + 1 * Word(bytes, 10)] = '*'; // "beta"
        folder.write("places.dbf", bytes);
    }
    TdataRead reader;
    ASSERT_TRUE(reader.Open(file));
    // Four records are stored and three are live, so indexes 1 and 2 now mean the third and fourth
    // stored ones.
    ASSERT_EQ(reader.RecordCount(), 3);
    ASSERT_TRUE(reader.ExtractRecords(folder.file("live.dbf"), {0, 1, 2}));
    const Rows rows = TextsOf(folder.file("live.dbf"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][Name], "Alpha");
    EXPECT_EQ(rows[1][Name], "Gamma");
    EXPECT_EQ(rows[2][Name], "alpha");

    const std::string dbfdump = platform::ResolveProgram("dbfdump");
    if (dbfdump.empty())
        GTEST_SKIP() << "dbfdump is not installed";
    const auto dump = platform::RunAndRead(dbfdump, {"-m", folder.file("live.dbf")}, kToolTimeoutMs);
    ASSERT_TRUE(dump);
    // The dump reads the file without the table reader's rule of hiding deleted records, so a
    // "beta" copied along with its mark would show here.
    EXPECT_EQ(dump->find("beta"), std::string::npos) << *dump;
    // The dump counts from 0: three records end with "Record: 2".
    EXPECT_NE(dump->find("Record: 2"), std::string::npos) << *dump;
    EXPECT_EQ(dump->find("Record: 3"), std::string::npos) << *dump;
}

TEST_F(ExportTest, ExtractByKeyListCountsTheRecordsAppended) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    const std::string keys = folder.write("keys.txt", "Gamma\r\nnobody\r\nbeta\r\n\r\nALPHA\r\n");
    const std::string target = folder.file("found.dbf");
    // Only keys that are found give a record: "nobody" and the empty line add nothing, so five
    // lines make three records.
    ASSERT_TRUE(reader.ExtractByKeyListAll(target, keys, Name));
    ExpectCountMatchesRecords(folder.read("found.dbf"), 3);
    Rows names;
    for (const auto& row : TextsOf(target))
        names.push_back({row[Name], row[Count]});
    // "ALPHA" is looked for after "beta": the next record ("Gamma") is tried, then the scan
    // finds the first.
    EXPECT_EQ(names, (Rows{{"Gamma", "7"}, {"beta", "12"}, {"Alpha", "3"}}));

    // With wanted columns every line gives a record: the columns in the table's order, and the
    // key alone where no record has it.
    ASSERT_TRUE(reader.ExtractByKeyList(target, keys, "code,NAME,nothing,CODE", Name));
    // One record for each of the five lines, the empty one included, so line and record numbers
    // stay in step. The older target is replaced, not added to.
    ExpectCountMatchesRecords(folder.read("found.dbf"), 5);
    // CODE comes once although it is listed twice, and "nothing" names no column and is ignored.
    EXPECT_EQ(ColumnNamesOf(target), (std::vector<std::string>{"NAME", "CODE"}));
    EXPECT_EQ(TextsOf(target),
              (Rows{{"Gamma", ""}, {"nobody", ""}, {"beta", "x, y"}, {"", ""}, {"Alpha", "12.5"}}));

    // Without the key column a key that is not found leaves its record blank.
    ASSERT_TRUE(reader.ExtractByKeyList(target, keys, "AREA", Name));
    // A blank number field reads as zero, so a key that was not found looks the same here as an
    // area of 0.
    EXPECT_EQ(TextsOf(target), (Rows{{"1234.75"}, {"0.00"}, {"0.50"}, {"0.00"}, {"3.25"}}));

    const std::string python = PythonWith("dbfread");
    if (python.empty())
        GTEST_SKIP() << "python3-dbfread is not installed";
    // The target holds only the AREA column by now, so the full extract is made again for the
    // outside reader.
    ASSERT_TRUE(reader.ExtractByKeyListAll(target, keys, Name));
    const auto read = ReadWithDbfread(python, target);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->count, 3);
    EXPECT_EQ(read->records.size(), 3u);
    EXPECT_EQ(read->deleted, 0);
}

TEST_F(ExportTest, ExtractsRefuseTheirOwnTableAndKeepATargetTheyCannotReplace) {
    const std::string file = MakePlaces();
    const std::string before = folder.read("places.dbf");
    const std::string keys = folder.write("keys.txt", "beta\n");
    TdataRead reader;
    ASSERT_TRUE(reader.Open(file));
    // Each kind of extract must notice that target and source are the same file before it writes,
    // as replacing the target would destroy the records still to be read.
    EXPECT_FALSE(reader.ExtractRecords(file, {0}));
    EXPECT_FALSE(reader.ExtractByKeyListAll(file, keys, Name));
    EXPECT_FALSE(reader.ExtractByKeyList(file, keys, "NAME", Name));
    EXPECT_EQ(folder.read("places.dbf"), before);
    EXPECT_TRUE(LoggedContaining("places.dbf: the records are not extracted into the table they come from"));

    // A folder where the target would go: nothing can be renamed over it.
    ASSERT_TRUE(CreateFolderPath(folder.file("busy.dbf/")));
    EXPECT_FALSE(reader.ExtractRecords(folder.file("busy.dbf"), {0}));
    EXPECT_FALSE(reader.ExtractByKeyList(folder.file("busy.dbf"), keys, "NAME", Name));
    // The key list is missing, so the call must fail before any target is made.
    EXPECT_FALSE(reader.ExtractByKeyList(folder.file("none.dbf"), folder.file("missing.txt"), "NAME", Name));
    EXPECT_FALSE(FileIsThere(folder.file("none.dbf")));
    EXPECT_TRUE(LoggedContaining("missing.txt: the key list cannot be read"));
    // The failed extracts must remove their work files as well.
    EXPECT_TRUE(platform::FolderEntries(TempFolder()).empty());
}

TEST_F(ExportTest, UpdateFromTableMatchesColumnsByPosition) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    // The second column is named as our third, yet it goes into our second.
    const std::string other = MakeTable("other.dbf", "NAME,10,C,0\r\nAREA,6,N,0\r\n");
    {
        // The block frees the table before the update opens the same file.
        ndDBF::Tdbf table;
        ASSERT_TRUE(table.OpenTable(other));
        const std::pair<const char*, int> rows[] = {{"Gamma", 99}, {"nobody", 5}, {"BETA", 42}};
        for (const auto& [name, number] : rows) {
            const int32_t record = table.AppendBlankRecord();
            table.WriteText(0, record, name);
            table.WriteInteger(1, record, number);
        }
    }
    // Sets which of our columns the keys of the other table are looked up in; it has to be chosen
    // before the update.
    reader.SetKeyColumn(Name);
    ASSERT_TRUE(reader.UpdateFromTable(other));
    Rows counts;
    for (const auto& row : TextsOf(folder.file("places.dbf")))
        counts.push_back({row[Name], row[Count], row[Area]});
    // "BETA" finds "beta" and writes its own spelling of the key back.
    EXPECT_EQ(counts, (Rows{{"Alpha", "3", "3.25"},
                            {"BETA", "42", "0.50"},
                            {"Gamma", "99", "1234.75"},
                            {"alpha", "3", "1.00"}}));
    EXPECT_FALSE(reader.UpdateFromTable(folder.file("missing.dbf")));
}

TEST_F(ExportTest, SaveAsDbaseThenCsvThenDbaseKeepsTheValues) {
    const std::string original = MakePlaces();
    TdataRead reader;
    ASSERT_TRUE(reader.Open(original));
    const std::string csv = folder.file("places.csv");
    ASSERT_TRUE(reader.SaveAs(csv, "default"));
    // Only the beginning is compared: the header with all names quoted, then the first record with
    // text and numbers bare, up to the date.
    EXPECT_EQ(folder.read("places.csv")
                  .rfind("\"NAME\",\"COUNT\",\"AREA\",\"WHEN\",\"OK\",\"CODE\"\r\nAlpha,3,3.25,", 0),
              0u);

    TdataRead fromCsv;
    ASSERT_TRUE(fromCsv.Open(csv));
    const std::string back = folder.file("back.dbf");
    ASSERT_TRUE(fromCsv.SaveAs(back, "default"));
    fromCsv.Close();
    // The names travel in the quoted header line, the only part of the column description that a
    // text file keeps.
    EXPECT_EQ(ColumnNamesOf(back), ColumnNamesOf(original));

    // Columns are typed from their texts on the way through text, so numbers are compared as
    // numbers and every other value as its text.
    TdataRead first;
    TdataRead second;
    ASSERT_TRUE(first.Open(original));
    ASSERT_TRUE(second.Open(back));
    ASSERT_EQ(second.RecordCount(), first.RecordCount());
    for (int32_t record = 0; record < first.RecordCount(); ++record) {
        for (int column = 0; column < first.ColumnCount(); ++column) {
            std::string a;
            std::string b;
            first.GetText(column, record, a);
            second.GetText(column, record, b);
            // The type in the table that came back decides. A number may have other decimals than
            // in the original, so its text can differ while the value is the same.
            if (second.ColumnLetter(column) == "N")
                EXPECT_DOUBLE_EQ(second.GetReal(column, record), std::stod(a)) << record << "/" << column;
            else
                EXPECT_EQ(b, a) << record << "/" << column;
        }
    }
}

TEST_F(ExportTest, SaveAsDbaseCopiesTheTableAndReplacesAnOldTarget) {
    const std::string file = MakePlaces();
    // Written before the table is opened, so that the reader finds the code page it names.
    const std::string cpg = folder.write("places.cpg", "UTF-8");
    TdataRead reader;
    ASSERT_TRUE(reader.Open(file));
    ASSERT_TRUE(reader.SetText(Name, 0, "Zürich"));
    folder.write("copy.dbf", "old");
    ASSERT_TRUE(reader.SaveAs(folder.file("copy.dbf"), "default"));
    // The edit above is in both files: the copy shows the table as it stands after SetText, not as
    // it was opened.
    EXPECT_EQ(folder.read("copy.dbf"), folder.read("places.dbf"));
    // The code page the table names beside it is named beside the copy too.
    EXPECT_EQ(folder.read("copy.cpg"), "UTF-8");
    EXPECT_EQ(TextsOf(folder.file("copy.dbf"))[0][Name], "Zürich");

    // Saving onto itself leaves the table as it is and open.
    ASSERT_TRUE(reader.SaveAs(file, "default"));
    // Writing and reading a further record shows that the table is still open and can be changed
    // after the save.
    ASSERT_TRUE(reader.SetText(Name, 1, "Bern"));
    std::string text;
    reader.GetText(Name, 1, text);
    EXPECT_EQ(text, "Bern");

    const std::string before = folder.read("copy.dbf");
    ASSERT_TRUE(CreateFolderPath(folder.file("busy.dbf/")));
    // A folder stands at the target's name and cannot be replaced by a file, so the save must fail
    // and say so in the log.
    EXPECT_FALSE(reader.SaveAs(folder.file("busy.dbf"), "default"));
    EXPECT_TRUE(LoggedContaining("busy.dbf: the table cannot be saved there"));
}

TEST_F(ExportTest, CsvSourcesSaveWithTheirHeaderAndKeepWindowsText) {
    // The switch is shared with the other tests, so its value is kept here for the last line to
    // put back.
    const bool oem = DbaseOemText;
    DbaseOemText = true;
    struct Row {
        const char* label;
        const char* csv;
    };
    const Row rows[] = {
        {"with a header", "\"TOWN\",\"POP\"\r\nZürich,120\r\nBern,45\r\n"},
        {"without one", "Zürich,120\r\nBern,45\r\n"},
    };
    for (const Row& row : rows) {
        // Adds the row's label to the failures within this round.
        SCOPED_TRACE(row.label);
        const std::string source = folder.write("towns.csv", row.csv);
        TdataRead reader;
        ASSERT_TRUE(reader.Open(source));
        ASSERT_TRUE(reader.SaveAs(folder.file("copy.csv"), "default"));
        // The copy equals the source byte for byte: names are written only where the source had
        // them, and "ü" stays UTF-8.
        EXPECT_EQ(folder.read("copy.csv"), row.csv);

        // The dBase copies name the code page of their text, so "ü" reads back whatever the OEM
        // switch says.
        ASSERT_TRUE(reader.SaveAs(folder.file("towns.dbf"), "default"));
        ASSERT_TRUE(reader.ExtractRecords(folder.file("first.dbf"), {0}));
        // Byte 29 of a dBase header names the code page of the text. The extract has to set it, or
        // a reader would fall back on the OEM switch, which is on here.
        EXPECT_EQ(Byte(folder.read("first.dbf"), 29), 0x57u);
        for (const char* name : {"towns.dbf", "first.dbf"}) {
            ndDBF::Tdbf table;
            ASSERT_TRUE(table.OpenTable(folder.file(name)));
            EXPECT_EQ(table.ReadText(0, 0), "Zürich") << name;
            EXPECT_EQ(table.ReadInteger(1, 0), 120) << name;
        }
    }
    DbaseOemText = oem;
}

TEST_F(ExportTest, CsvTextOfADbaseTableReadsTheSameInPythonsCsvModule) {
    const std::string python = PythonWith("csv");
    if (python.empty())
        GTEST_SKIP() << "python3 is not installed";
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    // A letter beyond ASCII makes the test cover the encoding too, as the script below opens the
    // file as UTF-8.
    ASSERT_TRUE(reader.SetText(Name, 2, "Zürich"));
    ASSERT_TRUE(reader.SaveAs(folder.file("out.csv"), "default"));
    // newline='' hands the line ends to the csv module unchanged, as that module expects.
    const auto output = platform::RunAndRead(
        python,
        {"-c",
         "import csv, json, sys\nprint(json.dumps(list(csv.reader(open(sys.argv[1], encoding='utf-8', "
         "newline='')))))",
         folder.file("out.csv")},
        kToolTimeoutMs);
    ASSERT_TRUE(output);
    Rows cells;
    for (const QJsonValue& line : QJsonDocument::fromJson(QByteArray::fromStdString(*output)).array()) {
        std::vector<std::string> row;
        for (const QJsonValue& cell : line.toArray())
            row.push_back(cell.toString().toStdString());
        cells.push_back(row);
    }
    // The module knows no header, so the names are simply the first line it returns.
    Rows expected{{"NAME", "COUNT", "AREA", "WHEN", "OK", "CODE"}};
    for (const auto& row : TextsOf(folder.file("places.dbf")))
        expected.push_back(row);
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(cells[2][Code], "x, y");
    EXPECT_EQ(cells[3][Name], "Zürich");
}

TEST_F(ExportTest, DatabaseAndOlderWorkbookTargetsAreNotAvailable) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    const struct {
        const char* name;
        const char* logged;
    } targets[] = {{"out.mdb", "out.mdb: cannot create the database: not available"},
                   {"out.xls", "out.xls: cannot save the table into it: not available"}};
    for (const auto& target : targets) {
        // Cleared for each target, so that the message of the one before cannot stand in for a
        // missing one.
        ClearDataReadLogLines();
        EXPECT_FALSE(reader.SaveAs(folder.file(target.name), "Sheet1")) << target.name;
        EXPECT_FALSE(FileIsThere(folder.file(target.name))) << target.name;
        EXPECT_TRUE(LoggedContaining(target.logged)) << target.name;
    }
    // Into an existing database: the table would be replaced or imported, neither of which
    // can be done; the file stays as it was.
    const std::string database =
        folder.write("kept.mdb", testsupport::BuildMdb({{"Places", {{"NAME", 10, 10}}, {}}}));
    const std::string before = folder.read("kept.mdb");
    // "places" names the table that is there, in another case, and "Other" one that is not, so
    // both ways into an existing database are tried.
    for (const char* table : {"places", "Other"}) {
        ClearDataReadLogLines();
        EXPECT_FALSE(reader.SaveAs(database, table));
        EXPECT_TRUE(LoggedContaining("not available")) << table;
    }
    EXPECT_EQ(folder.read("kept.mdb"), before);
    ClearDataReadLogLines();
    EXPECT_FALSE(reader.SaveAs(folder.file("out.txt"), "default")); // no writer of that kind
    EXPECT_FALSE(reader.ReplaceFromDbf(folder.file("places.dbf"))); // database sources only
    // Nothing was logged since the last clearing: these two refusals are silent, unlike the ones
    // above.
    EXPECT_TRUE(DataReadLogLines().empty());
    EXPECT_TRUE(platform::FolderEntries(TempFolder()).empty());

    // A reader that never opened a table must refuse and must not leave an empty target behind.
    TdataRead nothing;
    EXPECT_FALSE(nothing.SaveAs(folder.file("empty.dbf"), "default"));
    EXPECT_FALSE(nothing.ExtractRecords(folder.file("empty.dbf"), {0}));
    EXPECT_FALSE(FileIsThere(folder.file("empty.dbf")));
}

TEST_F(ExportTest, EmptyTableKeepsTheColumnsAndTheCodePage) {
    const std::string file = MakePlaces();
    {
        std::string bytes = folder.read("places.dbf");
        // Sets the code page byte by hand, so the checks below can tell a header that was kept
        // from one that was made anew.
        bytes[29] = 0x57;
        folder.write("places.dbf", bytes);
    }
    const std::string before = folder.read("places.dbf");
    TdataRead reader;
    ASSERT_TRUE(reader.Open(file));
    ASSERT_TRUE(reader.EmptyTable());
    EXPECT_EQ(reader.RecordCount(), 0);
    EXPECT_EQ(reader.ColumnCount(), 6);
    const std::string bytes = folder.read("places.dbf");
    // With no records the file must be exactly as long as its header.
    ExpectCountMatchesRecords(bytes, 0);
    EXPECT_EQ(bytes.substr(8, 4), before.substr(8, 4));                // header and record lengths
    // The old file goes on with its records, so only as much of it is compared as the emptied file
    // has.
    EXPECT_EQ(bytes.substr(32), before.substr(32, bytes.size() - 32)); // descriptors
    EXPECT_EQ(Byte(bytes, 29), 0x57u);
    // The new record gets index 0, which shows that the reader still works on the emptied table
    // without being opened again.
    EXPECT_EQ(reader.AppendRecordWithText(Name, "new"), 0);

    // A read-only table and a CSV file are not emptied.
    const std::string locked = MakePlaces("locked.dbf");
    const std::string lockedBytes = folder.read("locked.dbf");
    // Takes away the right to write before the table is opened; it is given back once the table is
    // shown to be unchanged.
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    TdataRead readOnly;
    ASSERT_TRUE(readOnly.Open(locked));
    EXPECT_FALSE(readOnly.EmptyTable());
    EXPECT_EQ(folder.read("locked.dbf"), lockedBytes);
    ::chmod(locked.c_str(), 0644);
    TdataRead csv;
    ASSERT_TRUE(csv.Open(folder.write("t.csv", "\"A\"\r\nx\r\n")));
    EXPECT_FALSE(csv.EmptyTable());
    EXPECT_EQ(csv.RecordCount(), 1);
}

TEST_F(ExportTest, FormattedRecordImagesLayFieldsOutByKind) {
    const std::string file =
        MakeTable("kinds.dbf", "NAME,6,C,0\r\nCOUNT,5,N,0\r\nAREA,9,N,2\r\nWHEN,8,D,0\r\nOK,1,L,0\r\n");
    {
        ndDBF::Tdbf table;
        ASSERT_TRUE(table.OpenTable(file));
        table.AppendBlankRecord();
        // The six letters fill the stored field completely, so the cut to five can only come from
        // the image.
        table.WriteText(0, 0, "Zürich");
        table.WriteInteger(1, 0, -42);
        table.WriteReal(2, 0, 3.5);
        table.WriteDate(3, 0, EncodeDate(2024, 2, 29));
        table.WriteLogical(4, 0, true);
    }
    TdataRead reader;
    ASSERT_TRUE(reader.Open(file));
    std::vector<uint8_t> image;
    // "Zürich" becomes "Züric" and a blank fills its sixth place. Numbers stand at the right: -42
    // in five places, 3.5 with two decimals in nine.
    ASSERT_TRUE(reader.FormattedRecordImage(0, image));
    // Text is cut to one less than its width and stored as Windows-1252.
    const std::string expected =
        " " + platform::Utf8ToWindows1252("Züric") + " " + "  -42" + "     3.50" + "20240229" + "Y";
    EXPECT_EQ(std::string(image.begin(), image.end()), expected);
    EXPECT_FALSE(reader.FormattedRecordImage(1, image));
    // The refused record leaves the buffer as it was: 1 + 6 + 5 + 9 + 8 + 1 = 30 bytes from the
    // call before.
    EXPECT_EQ(image.size(), 30u);
}

TEST_F(ExportTest, SavesIntoSheetsOfWorkbooksAndKeepsTheOtherSheets) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    const std::string target = folder.file("out.xlsx");
    ASSERT_TRUE(reader.SaveAs(target, "Places"));
    ASSERT_TRUE(reader.SaveAs(target, "Again"));
    // By now the book has two sheets, so this save has to replace one and carry the other over.
    ASSERT_TRUE(reader.SaveAs(target, "Places")) << "the sheet of that name is replaced";
    EXPECT_TRUE(platform::FolderEntries(TempFolder()).empty()) << "the work files are gone";

    TdataRead book;
    ASSERT_TRUE(book.Open(target));
    // The replaced sheet keeps its place before "Again", and no second "Places" appears.
    EXPECT_EQ(book.Tables, (std::vector<std::string>{"Places", "Again"}));
    // Counts, names and cells below are those of the selected sheet, so the choice comes first.
    book.SelectTable("Places");
    ASSERT_EQ(book.ColumnCount(), reader.ColumnCount());
    ASSERT_EQ(book.RecordCount(), reader.RecordCount());
    for (int column = 0; column < reader.ColumnCount(); ++column) {
        std::string ours;
        std::string theirs;
        reader.ColumnName(column, ours);
        book.ColumnName(column, theirs);
        EXPECT_EQ(theirs, ours);
        for (int32_t record = 0; record < reader.RecordCount(); ++record) {
            // Flags become cells of TRUE and FALSE, which a sheet gives back as texts.
            if (reader.ColumnLetter(column) != "L") {
                // Dates are compared here too, as numbers, so a different way of showing them does
                // not matter.
                EXPECT_EQ(book.GetNumber(column, record), reader.GetNumber(column, record)) << ours << record;
            }
            reader.GetDisplayText(column, record, ours);
            book.GetDisplayText(column, record, theirs);
            if (reader.ColumnLetter(column) == "C") {
                EXPECT_EQ(theirs, ours) << record;
            }
        }
    }
    // A sheet has cells but no column types, so kind and decimals are worked out again on reading:
    // areas must come back as decimals with 2 places and dates as dates.
    EXPECT_EQ(book.ColumnKind(Area), 6);
    EXPECT_EQ(book.ColumnDecimals(Area), 2);
    EXPECT_EQ(book.ColumnKind(When), 9);
    std::string flag;
    book.GetText(Ok, 0, flag);
    EXPECT_EQ(flag, reader.GetBoolean(Ok, 0) ? "True" : "False");

    // A workbook source is not written into its own file.
    const std::string before = folder.read("out.xlsx");
    // The book being read is also the target, so the save is refused although the sheet exists and
    // could be replaced from another source.
    EXPECT_FALSE(book.SaveAs(target, "Places"));
    book.Close();
    EXPECT_EQ(folder.read("out.xlsx"), before);
}

} // namespace
