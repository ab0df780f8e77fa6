// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AccessDatabase.h"

#include "tests/support/MdbFixture.h"
#include "tests/support/TempFolder.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using testsupport::MdbCell;
using testsupport::MdbTableSpec;

// Columns of every stored type the readers map, two rows, the second with nulls.
MdbTableSpec PlacesTable() {
    // Each column gives name, type code and, for text, size. The values sit at the edges of their
    // types: 200 in a one-byte column would turn negative if read as signed, -7 needs its sign
    // kept, and 300 needs more than one byte. The date is a real number whose fraction is the part
    // of the day. Braces without a value are nulls.
    return {"Places",
            {{"Name", 10, 20},
             {"Count", 4},
             {"Area", 7},
             {"When", 8},
             {"Ok", 1},
             {"Small", 3},
             {"Tiny", 2},
             {"Price", 5},
             {"Ratio", 6},
             {"Note", 12}},
            {{std::string("Ash Lane"), int64_t{12}, 3.25, 45351.5, true, int64_t{-7}, int64_t{200}, 19.99,
              0.5, std::string("a memo")},
             {std::string("Bürgerstraße"), {}, -0.5, {}, false, int64_t{300}, {}, {}, {}, {}}}};
}

// The last field of the second table marks it as a system table, which must not be listed. The
// third has a blank in its name and no rows, and must be listed all the same.
std::vector<MdbTableSpec> SampleTables() {
    return {PlacesTable(),
            {"MSysHidden", {{"X", 4}}, {{int64_t{1}}}, true},
            {"empty table", {{"A", 10, 10}}, {}}};
}

// Runs a command-line program and returns its output. Nothing is returned when it is not
// installed, does not finish within 60 seconds or exits with an error, so callers can leave out
// the comparison on machines without it.
std::optional<std::string> Tool(const std::string& name, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(QString::fromStdString(name));
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput().toStdString();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Writes a value the way mdb-export prints it, so that fields can be compared as text: strings in
// quotes, booleans as 1 or 0, and null as nothing at all.
std::string Text(const platform::DatabaseValue& value) {
    switch (value.type) {
    case platform::DatabaseValue::Type::Null:
        return "";
    case platform::DatabaseValue::Type::Text:
        return "\"" + value.text + "\"";
    case platform::DatabaseValue::Type::Integer:
        return std::to_string(value.integer);
    case platform::DatabaseValue::Type::Boolean:
        return value.flag ? "1" : "0";
    default: {
        std::ostringstream out;
        // Ten significant digits print the test's doubles in their short form, such as 3.25 and
        // -0.5.
        out.precision(10);
        out << value.real;
        return out.str();
    }
    }
}

// The reader is first checked against the values the file was built from, then against mdbtools
// where it is installed, so an error shared by the builder and the reader can still be noticed.
TEST(AccessDatabase, TablesColumnsAndRowsMatchMdbtools) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("places.mdb", testsupport::BuildMdb(SampleTables()));
    platform::DatabaseOpenResult result;
    std::string error;
    auto database = platform::AccessDatabase::Open(path, "", result, error);
    ASSERT_TRUE(database) << error;
    EXPECT_EQ(result, platform::DatabaseOpenResult::Opened);
    EXPECT_EQ(database->TableNames(), (std::vector<std::string>{"Places", "empty table"}));
    if (const auto listed = Tool("mdb-tables", {"-1", QString::fromStdString(path)})) {
        EXPECT_EQ(Lines(*listed), database->TableNames());
    }

    platform::DatabaseTable table;
    ASSERT_TRUE(database->ReadTable("Places", table, error)) << error;
    // The same type codes as in PlacesTable, in column order.
    const std::vector<int> types = {10, 4, 7, 8, 1, 3, 2, 5, 6, 12};
    ASSERT_EQ(table.columns.size(), types.size());
    for (size_t c = 0; c < types.size(); ++c)
        EXPECT_EQ(table.columns[c].type, types[c]) << table.columns[c].name;
    EXPECT_EQ(table.columns[0].size, 20);
    // mdb-schema names the same types and text sizes.
    if (const auto schema = Tool("mdb-schema", {"-T", "Places", QString::fromStdString(path)})) {
        const std::pair<const char*, int> names[] = {
            {"Text", 10},   {"Long Integer", 4}, {"Double", 7},   {"DateTime", 8}, {"Boolean", 1},
            {"Integer", 3}, {"Byte", 2},         {"Currency", 5}, {"Single", 6},   {"Memo/Hyperlink", 12}};
        size_t described = 0;
        for (const std::string& line : Lines(*schema)) {
            // A column line has its name in brackets followed by its type. The CREATE line also
            // has brackets, around the table name, and is passed over.
            const size_t open = line.find('[');
            const size_t close = line.find(']');
            if (open == std::string::npos || close == std::string::npos ||
                line.find("CREATE") != std::string::npos)
                continue;
            const std::string column = line.substr(open + 1, close - open - 1);
            // For a line such as "[Name] Text (20)," the column is Name and the rest is "Text
            // (20),", starting right at the type name.
            const std::string rest = line.substr(line.find_first_not_of("\t ", close + 1));
            const auto found = std::find_if(table.columns.begin(), table.columns.end(),
                                            [&](const auto& c) { return c.name == column; });
            // This must stop the test when nothing is found, since found is dereferenced below.
            ASSERT_NE(found, table.columns.end()) << column;
            int type = 0;
            // Only a match at the very start counts, so "Long Integer" is not taken for "Integer".
            // An unknown type name leaves type at 0, which fails the comparison.
            for (const auto& [name, code] : names)
                if (rest.rfind(name, 0) == 0)
                    type = code;
            EXPECT_EQ(found->type, type) << line;
            if (found->type == 10) {
                EXPECT_NE(rest.find("(" + std::to_string(found->size) + ")"), std::string::npos) << line;
            }
            ++described;
        }
        // Without this count, output in which no line was recognised would pass without a single
        // column being compared.
        EXPECT_EQ(described, table.columns.size());
    }
    EXPECT_EQ(table.columns[2].decimalPlaces, -1);
    ASSERT_EQ(table.rows.size(), 2u);
    const auto& first = table.rows[0];
    EXPECT_EQ(first[0].text, "Ash Lane");
    EXPECT_EQ(first[1].integer, 12);
    EXPECT_DOUBLE_EQ(first[2].real, 3.25);
    EXPECT_EQ(first[3].type, platform::DatabaseValue::Type::Date);
    EXPECT_DOUBLE_EQ(first[3].real, 45351.5);
    EXPECT_TRUE(first[4].flag);
    EXPECT_EQ(first[5].integer, -7);
    EXPECT_EQ(first[6].integer, 200);
    // Currency is a fixed-point type that is turned into a real here, so it is compared with a
    // small tolerance.
    EXPECT_NEAR(first[7].real, 19.99, 1e-9);
    EXPECT_EQ(first[9].text, "a memo");
    // A null and a false are different things: the second row has no Count, while its Ok is a
    // stored false.
    EXPECT_EQ(table.rows[1][1].type, platform::DatabaseValue::Type::Null);
    EXPECT_FALSE(table.rows[1][4].flag);

    // mdb-export's rows, with dates as numbers of its own form left out: the other fields agree.
    const auto exported =
        Tool("mdb-export", {"-H", "-d", "|", "-b", "strip", QString::fromStdString(path), "Places"});
    // GTEST_SKIP leaves the test at once, so checks that do not need mdb-export belong above this
    // point.
    if (!exported)
        GTEST_SKIP() << "mdb-export is not installed";
    const auto rows = Lines(*exported);
    ASSERT_EQ(rows.size(), table.rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<std::string> fields;
        std::stringstream in(rows[r]);
        for (std::string field; std::getline(in, field, '|');)
            fields.push_back(field);
        // getline gives no field after a final separator. The second row ends in a null, so its
        // line splits into nine fields for ten columns; the padding adds the empty string that
        // Text returns for a null.
        fields.resize(table.columns.size());
        for (size_t c = 0; c < table.columns.size(); ++c) {
            // Dates, currency and single values are left out because their printed form may differ
            // though the value is the same.
            if (table.columns[c].type == 8 || table.columns[c].type == 5 || table.columns[c].type == 6)
                continue;
            EXPECT_EQ(Text(table.rows[r][c]), fields[c])
                << "row " << r << " column " << table.columns[c].name;
        }
    }
}

// A file without a password opens whatever is given. With one, giving nothing is reported apart
// from giving a wrong one, so that a caller can ask for it first. Case matters, and letters
// outside ASCII must survive storing and reading.
TEST(AccessDatabase, StoredPasswordDecidesWhetherItOpens) {
    testsupport::TempFolder folder;
    const struct {
        const char* stored;
        const char* given;
        platform::DatabaseOpenResult result;
    } cases[] = {
        {"", "", platform::DatabaseOpenResult::Opened},
        {"", "anything", platform::DatabaseOpenResult::Opened},
        {"s3cret", "", platform::DatabaseOpenResult::NeedsPassword},
        {"s3cret", "S3CRET", platform::DatabaseOpenResult::WrongPassword},
        {"s3cret", "s3cret", platform::DatabaseOpenResult::Opened},
        {"Grüße", "Grüße", platform::DatabaseOpenResult::Opened},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.given);
        const std::string bytes = testsupport::BuildMdb(SampleTables(), c.stored);
        // Reads the password straight from the bytes, so a failure here separates a decoding error
        // from an error in how Open compares.
        EXPECT_EQ(platform::StoredDatabasePassword(bytes), c.stored);
        platform::DatabaseOpenResult result;
        std::string error;
        auto database = platform::AccessDatabase::Open(folder.write("p.mdb", bytes), c.given, result, error);
        EXPECT_EQ(result, c.result);
        // The pointer and the result must agree: a database is returned for Opened and for no
        // other result.
        EXPECT_EQ(database != nullptr, c.result == platform::DatabaseOpenResult::Opened) << error;
    }
}

TEST(AccessDatabase, DamagedFilesGiveNoDatabase) {
    testsupport::TempFolder folder;
    const std::string good = testsupport::BuildMdb(SampleTables());
    // Changes one byte in a copy, at offset 8192, where the third page of 4096 bytes begins. The
    // rest of the file stays intact, so only the check of that page can refuse it.
    std::string badPage = good;
    badPage[2 * 4096] = 0x07; // the catalogue's definition page no longer says so
    // The text is two pages long, so it cannot be refused merely for being too short. The
    // header-only file has a good first page and nothing after it.
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", std::string(8192, 'x')},
        {"header only", good.substr(0, 4096)},
        {"catalogue damaged", badPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Declared without a value, so Open has to set it on its failure paths too.
        platform::DatabaseOpenResult result;
        std::string error;
        EXPECT_FALSE(platform::AccessDatabase::Open(folder.write("bad.mdb", c.bytes), "", result, error));
        EXPECT_EQ(result, platform::DatabaseOpenResult::Failed);
        // The same bytes go in without a file, so both ways of opening must refuse them.
        EXPECT_FALSE(platform::AccessDatabase::OpenBytes(c.bytes, "", result, error));
    }
}

} // namespace
