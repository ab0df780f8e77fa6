// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDatabase.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "data/nDataRead.h"
#include "data/nSqlCondition.h"
#include "platform/MessageService.h"
#include "tests/data/DbfTestTables.h"
#include "tests/support/MdbFixture.h"
#include "tests/support/OgrTool.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/QtTestApp.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Checks two layers: conditions compiled into SQL with bound values, and a Tdata working on dBase,
// SQLite, Access and PostgreSQL tables. Most tests open a database, pick a table where there is a
// choice, run lists, selections or changes, and then read the resulting files back from the test's
// folder. The Databases fixture gives each test its own settings file and empties the database
// registry afterwards. PostgresDatabases adds one server shared by its tests and rebuilds the
// tables on it before each of them.
TEST(SqlCondition, ConditionsBecomeQuotedColumnsAndBoundValues) {
    // The mixed spellings matter: a condition may name a column in any case, but the SQL carries
    // the column's own spelling. So "count = 3" becomes "Count" = ? with 3 bound.
    const std::vector<std::string> columns = {"NAME", "Count", "my col"};
    const struct {
        const char* text;
        const char* sql;
        std::vector<QVariant> values;
    } rows[] = {
        {"count = 3", "\"Count\" = ?", {qlonglong(3)}},
        {"NAME <> 'O''Neil' and COUNT>=2.5", "\"NAME\" <> ? AND \"Count\" >= ?", {QString("O'Neil"), 2.5}},
        {"not (name like \"a%\" or `my col` is not null)",
         "NOT (\"NAME\" LIKE ? OR \"my col\" IS NOT NULL)",
         {QString("a%")}},
        {"[my col] in (1, 'b') OR count between -1 and 1e3",
         "\"my col\" IN (?, ?) OR \"Count\" BETWEEN ? AND ?",
         {qlonglong(1), QString("b"), qlonglong(-1), 1000.0}},
        {"name != '; DROP TABLE x'", "\"NAME\" <> ?", {QString("; DROP TABLE x")}},
    };
    for (const auto& row : rows) {
        TsqlCondition compiled;
        std::string error;
        ASSERT_TRUE(CompileCondition(row.text, columns, compiled, error)) << row.text << ": " << error;
        EXPECT_EQ(compiled.sql, row.sql) << row.text;
        // Literals must not appear in the SQL text, only here. Whole numbers such as -1 are
        // expected as integers, 2.5 and 1e3 as doubles, and 'O''Neil' with its doubled quote
        // reduced to one.
        EXPECT_EQ(compiled.values, row.values) << row.text;
    }
}

TEST(SqlCondition, AnythingButAConditionOfTheTablesColumnsIsRefused) {
    // OWNER is left out on purpose, so "OWNER = 1" is well formed and still refused for its
    // unknown column.
    const std::vector<std::string> columns = {"NAME", "COUNT"};
    for (const char* text :
         {"", "COUNT = 3; DROP TABLE staged", "COUNT = 3 --", "OWNER = 1", "1 = 1", "COUNT = (SELECT 1)",
          "NAME = 'open", "COUNT = 3 OR", "NAME LIKE 3", "COUNT IS 3", "NAME = NAME", "COUNT BETWEEN 1 OR 2",
          "(COUNT = 1", "COUNT = 1)"}) {
        TsqlCondition compiled;
        std::string error;
        EXPECT_FALSE(CompileCondition(text, columns, compiled, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // A refusal leaves no partial SQL behind, so a caller that overlooks the result has
        // nothing to run.
        EXPECT_TRUE(compiled.sql.empty()) << text;
    }
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "(";
    TsqlCondition compiled;
    std::string error;
    // Two hundred open brackets have to end in an ordinary refusal with a false result. They are
    // never closed, so the text is no condition at whatever depth the compiler stops.
    EXPECT_FALSE(CompileCondition(deep + "COUNT = 1", columns, compiled, error));
    // A quote inside a name is doubled, a"b giving "a""b", so the name cannot end its own quoting
    // early.
    EXPECT_EQ(QuoteSqlIdentifier("a\"b"), "\"a\"\"b\"");
}

class Databases : public DbfTest {
protected:
    void SetUp() override {
        DbfTest::SetUp();
        // Qt loads its SQL drivers as plugins and wants an application object before a connection
        // is made.
        testsupport::QtTestApp();
        m_savedOverride = ConfigFileOverride;
        // Settings go to a file in the test's folder, so a test that switches SQL statements on
        // does not touch the user's own settings.
        ConfigFileOverride = folder.file("ktd.ini");
        platform::ClearRecordedMessages();
    }
    void TearDown() override {
        // The registry is reached through free functions and outlives the fixture object. Entries
        // left in it would shift the positions the registry test expects, and would keep files
        // open while the base class tears down.
        CloseAllDatabases();
        ConfigFileOverride = m_savedOverride;
        platform::ClearRecordedMessages();
        DbfTest::TearDown();
    }
    std::string Lines(const std::string& name) { return folder.read(name); }
    std::string List(const std::string& name, const std::string& lines) { return folder.write(name, lines); }
    // Reads the column with a TdataRead opened afresh on each call, not through the Tdata under
    // test, so the result is what was really written to the file.
    static std::vector<std::string> Column(const std::string& file, int column) {
        nDataRead::TdataRead table;
        // An ASSERT cannot be used here, because it returns without a value and this function has
        // to return one.
        EXPECT_TRUE(table.Open(file));
        std::vector<std::string> values;
        for (int32_t record = 0; record < table.RecordCount(); ++record) {
            std::string text;
            table.GetText(column, record, text);
            // dBase pads character fields with blanks to their width; trimmed, they compare with
            // plain text.
            values.push_back(BasicTrimBlanks(text));
        }
        return values;
    }
    std::string Sqlite() {
        const std::string file = folder.file("parcels.sqlite");
        {
            // The connection and the query live in this inner block because Qt wants no object
            // using a connection to be left when removeDatabase is called.
            QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", "fixture");
            database.setDatabaseName(QString::fromStdString(file));
            EXPECT_TRUE(database.open());
            QSqlQuery query(database);
            EXPECT_TRUE(query.exec("CREATE TABLE parcels (PID TEXT NOT NULL, OWNER TEXT, AREA REAL)"));
            // The lower case 'p2' lets the tests look it up as "P2" and prove that keys match
            // without case.
            EXPECT_TRUE(query.exec("INSERT INTO parcels VALUES ('P1', 'Smith', 2.5), ('p2', 'Jones', 10), "
                                   "('P3', 'O''Neil', 7)"));
            database.close();
        }
        QSqlDatabase::removeDatabase("fixture");
        return file;
    }

    std::string m_savedOverride;
};

TEST_F(Databases, ListsByPositionNameOrKeyListWithCaseBlindKeys) {
    Tdata data;
    ASSERT_TRUE(data.Open(MakePlaces())) << data.Error;
    EXPECT_EQ(data.TableNames().size(), 1u);
    EXPECT_EQ(data.FieldNames(), (std::vector<std::string>{"NAME", "COUNT", "AREA", "WHEN", "OK", "CODE"}));
    EXPECT_EQ(data.RecordCount(), 4);
    EXPECT_EQ(data.FindRecord(0, "ALPHA"), 0) << "the first of the two that match without case";
    EXPECT_EQ(data.FindRecord(0, "gamma"), 2);
    EXPECT_EQ(data.FindRecord(0, "delta"), -1);
    // Records count from 0, so 3 is the last of the four and 4 is already outside.
    EXPECT_TRUE(data.GotoRecord(3));
    EXPECT_FALSE(data.GotoRecord(4));

    // With no key list every record is listed. Fields count from 0 too, so "0,2" means NAME and
    // AREA.
    ASSERT_TRUE(data.ListFields("", "", "0,2", folder.file("out.txt"))) << data.Error;
    EXPECT_EQ(Lines("out.txt"), "Alpha,3.25\r\nbeta,0.5\r\nGamma,1234.75\r\nalpha,1\r\n");
    const std::string keys = List("keys.txt", "GAMMA\r\nnobody\r\nBeta\r\n");
    // The output follows the order of the fields asked for, COUNT before NAME, and the unknown
    // field "missing" is passed over without failing the call.
    ASSERT_TRUE(data.ListFields(keys, "name", "count, Name, missing", folder.file("out.txt")));
    EXPECT_EQ(Lines("out.txt"), "7,Gamma\r\n12,beta\r\n") << "misses skipped, list order kept";
    // A list naming no field writes nothing and makes no file.
    ASSERT_TRUE(data.ListFields("", "", "none", folder.file("none.txt")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("none.txt")));
}

TEST_F(Databases, SelectionsRunOnlyConditionsOfTheTable) {
    Tdata data;
    ASSERT_TRUE(data.Open(MakePlaces()));
    // Two records have a count of 3, with areas 3.25 and 1. The second condition leaves only the
    // first of them.
    ASSERT_TRUE(data.SelectToFile("COUNT = 3 AND AREA > 1.5", folder.file("sel.txt"), "NAME")) << data.Error;
    EXPECT_EQ(Lines("sel.txt"), "Alpha\r\n");
    // Gamma has a count of 7 and gets in through the second half. Beta meets both halves, with its
    // code "x, y" and its count of 12, and is still listed once.
    ASSERT_TRUE(data.SelectToFile("code like '%,%' or count >= 7", folder.file("sel.txt"), "name"));
    EXPECT_EQ(Lines("sel.txt"), "beta\r\nGamma\r\n");
    EXPECT_FALSE(data.SelectToFile("COUNT = 3; DELETE FROM staged", folder.file("sel.txt"), "NAME"));
    EXPECT_NE(data.Error.find("cannot be used"), std::string::npos) << data.Error;
    EXPECT_EQ(data.RecordCount(), 4);
    EXPECT_EQ(Lines("sel.txt"), "beta\r\nGamma\r\n") << "a refused selection leaves the old file";
}

// The same selections through the GDAL tools' own SQL over the dBase table.
TEST_F(Databases, SelectionsAgreeWithTheReferenceSql) {
    REQUIRE_OGR_TOOL("ogr2ogr");
    const std::string table = MakePlaces();
    Tdata data;
    ASSERT_TRUE(data.Open(table));
    // Each condition goes unchanged to both sides, so it has to be valid in the tool's SQLite
    // dialect as well. Comparison with <> and = respects case there: the fourth condition drops
    // "alpha" but keeps "Alpha".
    for (const char* where : {"COUNT = 3 AND AREA > 1.5", "AREA < 10 OR NAME = 'Gamma'", "NOT (COUNT >= 7)",
                              "COUNT IN (3, 12) AND NAME <> 'alpha'", "AREA BETWEEN 0.5 AND 3.25"}) {
        ASSERT_TRUE(data.SelectToFile(where, folder.file("ours.txt"), "NAME")) << where << ": " << data.Error;
        std::string output;
        // The tool writes its CSV to standard output, which is collected in output, so no second
        // result file is needed.
        ASSERT_TRUE(testsupport::RunOgrTool("ogr2ogr",
                                            {"-f", "CSV", "/vsistdout/", table, "-dialect", "SQLite", "-sql",
                                             std::string("SELECT NAME FROM places WHERE ") + where},
                                            output))
            << where;
        std::string expected;
        std::istringstream lines(output);
        std::string line;
        std::getline(lines, line); // the header
        while (std::getline(lines, line)) {
            // The tool's line ends are reduced to nothing and then written as \r\n, the form
            // SelectToFile uses, so only the names and their order are compared.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                expected += line + "\r\n";
        }
        EXPECT_EQ(Lines("ours.txt"), expected) << where;
    }
}

TEST_F(Databases, DbaseChangesAreWrittenBackWithTheOtherFieldsAsTheyWere) {
    const std::string table = MakePlaces();
    // Taken before any change, these are compared with the same columns after the update, which
    // names neither of them.
    const std::vector<std::string> dates = Column(table, 3), flags = Column(table, 4);
    Tdata data;
    ASSERT_TRUE(data.Open(table));
    // The first value of a line is the key, the others fill the named fields in order. The quotes
    // keep the comma inside "big, old". Beta's line stops after one value, so its CODE has to stay
    // as it is.
    const std::string updates = List("updates.txt", "GAMMA,70,\"big, old\"\r\nnobody,1,x\r\nbeta,13\r\n");
    // Names and positions may be mixed: 5 is CODE, counted from 0.
    ASSERT_TRUE(data.UpdateRecords(updates, "COUNT,5", "NAME")) << data.Error;
    EXPECT_EQ(Column(table, 1), (std::vector<std::string>{"3", "13", "70", "3"}));
    EXPECT_EQ(Column(table, 5), (std::vector<std::string>{"12.5", "x, y", "big, o", "-2"}))
        << "cut to the width";
    EXPECT_EQ(Column(table, 3), dates);
    EXPECT_EQ(Column(table, 4), flags);

    // Without a key field the first field, NAME, is searched. A key removes only the first record
    // it matches: "Alpha" goes and the later "alpha" stays.
    ASSERT_TRUE(data.DeleteRecordsByKeys(List("gone.txt", "alpha\r\nnobody\r\n"), "")) << data.Error;
    EXPECT_EQ(Column(table, 0), (std::vector<std::string>{"beta", "Gamma", "alpha"}));

    const std::string extract = folder.file("extract.dbf");
    ASSERT_TRUE(data.ExtractRecords(extract, List("want.txt", "ALPHA\r\nbeta\r\n"), "NAME")) << data.Error;
    // The table now holds beta before alpha, so this order shows that the extract follows the key
    // list.
    EXPECT_EQ(Column(extract, 0), (std::vector<std::string>{"alpha", "beta"}));
    // The dates were read before the deletion, when alpha was record 3 and beta record 1.
    EXPECT_EQ(Column(extract, 3), (std::vector<std::string>{dates[3], dates[1]}));
    EXPECT_FALSE(data.ExtractRecords(table, List("want.txt", "beta\r\n"), "NAME"))
        << "never over its own table";
    EXPECT_EQ(Column(table, 0).size(), 3u);
}

TEST_F(Databases, SqliteTablesAreWorkedOnInPlace) {
    Tdata data;
    ASSERT_TRUE(data.Open(Sqlite())) << data.Error;
    EXPECT_EQ(data.TableNames(), std::vector<std::string>{"parcels"});
    // A table name has to match an existing table, so this text is refused and never reaches the
    // database as SQL. The next selection shows that parcels is still there.
    EXPECT_FALSE(data.SelectTable("x\"; DROP TABLE parcels; --"));
    ASSERT_TRUE(data.SelectTable("PARCELS")) << data.Error;
    ASSERT_TRUE(data.UpdateRecords(List("u.txt", "P2,Brown\r\n"), "OWNER", "pid"));
    // The new table's name contains a blank, so it works only if it is quoted in each statement
    // that uses it.
    ASSERT_TRUE(data.ExtractRecords("big ones", List("k.txt", "p2\r\np3\r\n"), "PID")) << data.Error;
    ASSERT_TRUE(data.SelectTable("big ones"));
    ASSERT_TRUE(data.ListFields("", "", "", folder.file("big.txt")));
    EXPECT_EQ(Lines("big.txt"), "p2,Brown,10\r\nP3,O'Neil,7\r\n");
    EXPECT_FALSE(data.ExtractRecords("big ones", List("k.txt", "p2\r\n"), "PID"))
        << "the table is there already";

    // Statements: off unless the user allows them, then one at a time and only when confirmed.
    EXPECT_FALSE(data.ExecSQL("DELETE FROM \"big ones\""));
    EXPECT_NE(data.Error.find("switched off"), std::string::npos);
    IniWriteText(PathOfConfigFile(), "preferences", "Miscellaneous:Allow SQL statements in action scripts",
                 "boolean,yes");
    EXPECT_FALSE(data.ExecSQL("DELETE FROM \"big ones\"; DROP TABLE parcels"));
    EXPECT_FALSE(data.ExecSQL("DELETE FROM \"big ones\"")) << "unattended, the box answers no";
    // Of the three statements so far only the last one asked. The switched-off one and the pair
    // joined by a semicolon were turned down before a box appeared.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_NE(platform::RecordedMessages()[0].request.text.find("DELETE FROM \"big ones\""),
              std::string::npos);
    platform::SetNextMessageAnswer(platform::AnswerYes);
    // A semicolon at the very end still leaves one statement, so it is accepted.
    ASSERT_TRUE(data.ExecSQL("DELETE FROM \"big ones\" WHERE OWNER = 'Brown';")) << data.Error;
    // The count is that of the selected table, "big ones", and already reflects the statement: two
    // rows less Brown's.
    EXPECT_EQ(data.RecordCount(), 1);
}

TEST_F(Databases, AccessDatabasesAreReadOnly) {
    testsupport::MdbTableSpec owners{
        "Owners", {{"PID", 10, 10}, {"OWNER", 10, 20}}, {{"P1", "Smith"}, {"P2", "Jones"}}};
    const std::string file = folder.write("owners.mdb", testsupport::BuildMdb({owners}));
    Tdata data;
    ASSERT_TRUE(data.Open(file)) << data.Error;
    EXPECT_EQ(data.TableNames(), std::vector<std::string>{"Owners"});
    ASSERT_TRUE(data.SelectTable("owners")) << data.Error;
    ASSERT_TRUE(data.SelectToFile("OWNER = 'Jones'", folder.file("j.txt"), "PID"));
    EXPECT_EQ(Lines("j.txt"), "P2\r\n");
    const std::string before = folder.read("owners.mdb");
    EXPECT_FALSE(data.DeleteRecordsByKeys(List("k.txt", "P1\r\n"), "PID"));
    EXPECT_NE(data.Error.find("read only"), std::string::npos);
    // The whole file is compared byte for byte, so even a touched header would show.
    EXPECT_EQ(folder.read("owners.mdb"), before);
}

TEST_F(Databases, TheRegistryFindsAndClosesTheEarliestEntryOfAnId) {
    const std::string places = MakePlaces(), other = MakePlaces("other.dbf");
    std::string error;
    ASSERT_TRUE(RegisterDatabase(7, places, error)) << error;
    ASSERT_TRUE(RegisterDatabase(8, other, error));
    // An id may be registered twice, and the same file may be open under two ids. The entries are
    // now 7, 8, 7.
    ASSERT_TRUE(RegisterDatabase(7, other, error));
    EXPECT_FALSE(RegisterDatabase(9, folder.file("none.dbf"), error));
    // A file that cannot be opened leaves no entry behind.
    EXPECT_EQ(DatabaseOfHandle(9), nullptr);
    EXPECT_EQ(IndexOfDatabaseHandle(7), 0);
    EXPECT_EQ(DatabaseOfHandle(7)->FileName(), places);
    CloseDatabaseOfHandle(7);
    EXPECT_EQ(DatabaseOfHandle(7)->FileName(), other) << "the later entry of the id";
    // Closing removed the entry at position 0, so the others moved up: 8 is now at 0 and the
    // second 7 at 1.
    EXPECT_EQ(IndexOfDatabaseHandle(7), 1);
    // Closing an id that nobody registered is allowed and leaves the other entries alone.
    CloseDatabaseOfHandle(42);
    ASSERT_NE(DatabaseOfHandle(8), nullptr);
    EXPECT_EQ(DatabaseOfHandle(8)->RecordCount(), 4);
}

// One server for the cases below: starting a cluster takes a few seconds.
class PostgresDatabases : public Databases {
protected:
    static void SetUpTestSuite() { server = new testsupport::PostgresServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        Databases::SetUp();
        // After a fatal failure in SetUp the test body is not run, so a server that did not start
        // gives one clear message instead of a row of failed queries.
        ASSERT_TRUE(server->Running()) << server->Error();
        QSqlDatabase database = QSqlDatabase::addDatabase("QPSQL", "fixture");
        // The PostgreSQL client library takes a host that is a folder path as the place of a Unix
        // socket, so no network port is involved.
        database.setHostName(QString::fromStdString(server->SocketFolder()));
        database.setDatabaseName("postgres");
        database.setUserName("ktx");
        ASSERT_TRUE(database.open()) << database.lastError().text().toStdString();
        QSqlQuery query(database);
        // The server outlives each test, so tables of an earlier one may still be there. IF EXISTS
        // lets the first run pass as well.
        query.exec("DROP TABLE IF EXISTS parcels, \"big ones\"");
        // The column names are quoted because PostgreSQL turns unquoted names into lower case,
        // while the tests expect "PID".
        ASSERT_TRUE(
            query.exec("CREATE TABLE parcels (\"PID\" VARCHAR(6) NOT NULL, \"OWNER\" TEXT, \"AREA\" REAL)"));
        ASSERT_TRUE(query.exec(
            "INSERT INTO parcels VALUES ('P1', 'Smith', 2.5), ('p2', 'Jones', 10), ('P3', 'O''Neil', 7)"));
    }
    void TearDown() override {
        // SetUp's connection and query objects were local and are gone by now, so the name can be
        // released.
        QSqlDatabase::removeDatabase("fixture");
        Databases::TearDown();
    }
    static testsupport::PostgresServer* server;
};

testsupport::PostgresServer* PostgresDatabases::server = nullptr;

TEST_F(PostgresDatabases, ServerTablesAreWorkedOnInPlaceByKeysAndConditions) {
    Tdata data;
    // An address that carries a password is refused, and the message has to say why.
    EXPECT_FALSE(data.Open("postgresql://ktx:secret@/postgres?host=" + server->SocketFolder()));
    EXPECT_NE(data.Error.find("password"), std::string::npos);
    ASSERT_TRUE(data.Open(server->Address())) << data.Error;
    EXPECT_NE(std::find(data.TableNames().begin(), data.TableNames().end(), "parcels"),
              data.TableNames().end());
    ASSERT_TRUE(data.SelectTable("parcels")) << data.Error;
    EXPECT_EQ(data.FieldNames(), (std::vector<std::string>{"PID", "OWNER", "AREA"}));
    EXPECT_EQ(data.FindRecord(0, "P2"), 1);
    // P1 gets in through its owner Smith, the other two through their areas of 10 and 7.
    ASSERT_TRUE(data.SelectToFile("AREA >= 7 OR OWNER LIKE 'S%'", folder.file("sel.txt"), "pid"))
        << data.Error;
    EXPECT_EQ(Lines("sel.txt"), "P1\r\np2\r\nP3\r\n");
    ASSERT_TRUE(data.UpdateRecords(List("u.txt", "P2,Brown\r\n"), "OWNER", "PID")) << data.Error;
    ASSERT_TRUE(data.ExtractRecords("big ones", List("k.txt", "P3\r\np2\r\n"), "PID")) << data.Error;
    ASSERT_TRUE(data.DeleteRecordsByKeys(List("d.txt", "p1\r\nnobody\r\n"), "PID")) << data.Error;
    ASSERT_TRUE(data.ListFields("", "", "", folder.file("all.txt")));
    // The server keeps a changed row as a new one at the end of the table's order.
    EXPECT_EQ(Lines("all.txt"), "P3,O'Neil,7\r\np2,Brown,10\r\n");
    ASSERT_TRUE(data.SelectTable("big ones"));
    ASSERT_TRUE(data.ListFields("", "", "0", folder.file("big.txt")));
    EXPECT_EQ(Lines("big.txt"), "P3\r\np2\r\n") << "in the order of the key list";

    IniWriteText(PathOfConfigFile(), "preferences", "Miscellaneous:Allow SQL statements in action scripts",
                 "boolean,yes");
    platform::SetNextMessageAnswer(platform::AnswerYes);
    // The answer is already set to yes, so this refusal comes from the two statements and not from
    // the box.
    EXPECT_FALSE(data.ExecSQL("DELETE FROM \"big ones\"; DROP TABLE parcels"));
    platform::SetNextMessageAnswer(platform::AnswerYes);
    ASSERT_TRUE(data.ExecSQL("DELETE FROM \"big ones\" WHERE \"PID\" = 'P3'")) << data.Error;
    EXPECT_EQ(data.RecordCount(), 1);
}

} // namespace
