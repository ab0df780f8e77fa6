// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nAdo.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "data/nExcel2.h"
#include "platform/DataConnection.h"
#include "platform/MessageService.h"
#include "tests/data/DbfTestTables.h"
#include "tests/support/MdbFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(DataConnection, FileNamesCannotAddOrChangeItems) {
    // The quote and the semicolons in this name would end the value and start a second Provider
    // item if the name were put in unquoted.
    const std::string file = "C:\\data\\a\"b;Provider=Other;x.mdb";
    const std::string text =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + platform::QuotedConnectionValue(file) + ";";
    // A quote inside the value is doubled, and the whole is put in quotes.
    EXPECT_EQ(platform::QuotedConnectionValue("a\"b"), "\"a\"\"b\"");
    const auto items = platform::ConnectionProperties(text);
    // Item names are found in lower case however the text spells them, while values keep their
    // case.
    EXPECT_EQ(items.at("data source"), file);
    EXPECT_EQ(items.at("provider"), "Microsoft.Jet.OLEDB.4.0");
    EXPECT_EQ(items.size(), 2u);

    // The semicolons inside the quoted value must not split it. The item after it, Data Source,
    // shows that reading goes on at the right place.
    const auto excel =
        platform::ConnectionProperties("provider=Microsoft.ACE.OLEDB.12.0; Extended Properties=\"Excel 12.0 "
                                       "Xml;HDR=YES;\";Data Source=a.xlsx");
    std::string error;
    EXPECT_EQ(platform::ProviderOf(excel, error), platform::DataProvider::Workbook);
    EXPECT_EQ(excel.at("extended properties"), "Excel 12.0 Xml;HDR=YES;");
    EXPECT_EQ(excel.at("data source"), "a.xlsx");
    EXPECT_EQ(platform::ProviderOf(platform::ConnectionProperties("Provider=SQLOLEDB;"), error),
              platform::DataProvider::None);
    // The refused provider is named in the error text.
    EXPECT_NE(error.find("SQLOLEDB"), std::string::npos);
}

TEST(TadoColumns, ProviderTypesGiveKindWidthAndDecimals) {
    // Each case gives provider type, size and scale, then the expected kind, width and decimals.
    // Number columns are 12 wide plus their decimals: scale 2 gives 14, and scale 255 counts as
    // three decimals and gives 15. Text takes its size as width, but 300 gives 44, which is 300 -
    // 256. Types 17 and 131 get kind 0 and no width.
    const struct {
        int type;
        int size;
        int scale;
        int kind;
        int width;
        int decimals;
    } cases[] = {
        {2, 2, 0, 3, 12, 0},   {3, 4, 0, 3, 12, 0},     {16, 1, 0, 3, 12, 0},   {20, 8, 0, 3, 12, 0},
        {4, 4, 255, 6, 15, 3}, {5, 8, 2, 6, 14, 2},     {14, 8, 255, 6, 15, 3}, {7, 8, 0, 9, 8, 0},
        {11, 2, 0, 5, 1, 0},   {202, 300, 0, 1, 44, 0}, {130, 50, 0, 1, 50, 0}, {203, 0, 0, 1, 0, 0},
        {17, 1, 0, 0, 0, 0},   {131, 17, 2, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TadoColumn column;
        column.providerType = c.type;
        DescribeProviderColumn(column, c.size, c.scale);
        EXPECT_EQ(column.kind, c.kind) << "type " << c.type;
        EXPECT_EQ(column.width, c.width) << "type " << c.type;
        EXPECT_EQ(column.decimals, c.decimals) << "type " << c.type;
    }
}

// Gives each test its own configuration file in the temporary folder, because asking for a
// connection text can write a default back into that file. The override and the list of recorded
// messages are shared by the whole program, so the first is saved and restored and the second is
// emptied before each test, which lets tests count messages from zero.
class TadoTest : public DbfTest {
protected:
    void SetUp() override {
        DbfTest::SetUp();
        m_config = ConfigFileOverride;
        ConfigFileOverride = folder.file("ktd.ini");
        platform::ClearRecordedMessages();
    }
    void TearDown() override {
        ConfigFileOverride = m_config;
        DbfTest::TearDown();
    }
    // Sheets "Places" (names, then Ash 12 and Beech -7) and "Two Words", and a named range that
    // is no sheet.
    std::string MakeWorkbook(const std::string& name) {
        platform::Workbook book;
        book.sheets.resize(2);
        book.sheets[0].name = "Places";
        book.sheets[1].name = "Two Words";
        const char* cells[3][3] = {{"Name", "Count", "Born"}, {"Ash", "12", ""}, {"Beech", "-7", "TRUE"}};
        // Sheet cells count from 1 and the array from 0, hence the added ones.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                nExcel2::PutCellText(book.sheets[0].CellAt(r + 1, c + 1), cells[r][c]);
        std::string error;
        // This must be EXPECT: an ASSERT returns without a value and cannot be used in a function
        // that returns a string.
        EXPECT_TRUE(platform::SaveWorkbookAs(book, folder.file(name), error)) << error;
        return folder.file(name);
    }

private:
    std::string m_config;
};

TEST_F(TadoTest, EmptyConfigurationKeysTakeTheDefaultAndWriteItBack) {
    // The key is present but empty, which must count the same as missing.
    IniPutText(ConfigFileOverride, "ADO", "xls", "");
    EXPECT_EQ(AdoConnectionText(24), "Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=\"Excel 8.0\";");
    std::string stored;
    IniText(ConfigFileOverride, "ADO", "xls", stored);
    // The default is now in the file as well, so the user can find and edit it there.
    EXPECT_EQ(stored, "Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=\"Excel 8.0\";");
    EXPECT_EQ(AdoConnectionText(16), "Provider=Microsoft.Jet.OLEDB.4.0;");
    // An ".xlsx" file opens only once its key is filled in.
    Tado ado;
    // There is no default for "xlsx", so opening fails and leaves FileName empty.
    EXPECT_FALSE(ado.Open(MakeWorkbook("a.xlsx")));
    EXPECT_EQ(ado.FileName, "");
    IniPutText(ConfigFileOverride, "ADO", "xlsx",
               "Provider=Microsoft.ACE.OLEDB.12.0;Extended Properties=\"Excel 12.0 Xml;HDR=YES\"");
    ASSERT_TRUE(ado.Open(folder.file("a.xlsx")));
    // The configured text has no semicolon at its end. One must be added before Data Source, or
    // the two items would run together.
    EXPECT_NE(ado.ConnectionText.find("HDR=YES\";Data Source=\""), std::string::npos) << ado.ConnectionText;
}

TEST_F(TadoTest, ShippedConnectionTextsAreTheDefaults) {
    // The shipped configuration file and the defaults in the code are kept separately. A change to
    // one of these texts must be made in both.
    for (const auto& [kind, key] : {std::pair{16, "mdb"}, std::pair{24, "xls"}}) {
        std::string shipped;
        IniText(KTX_SHIPPED_CONFIG, "ADO", key, shipped);
        EXPECT_EQ(shipped, AdoConnectionText(kind)) << key;
    }
}

TEST_F(TadoTest, ReadsSheetsOfAWorkbookAndWritesFieldsIntoIt) {
    IniPutText(ConfigFileOverride, "ADO", "xlsx",
               "Provider=Microsoft.ACE.OLEDB.12.0;Extended Properties=\"Excel 12.0\";");
    const std::string path = MakeWorkbook("b.xlsx");
    Tado ado;
    ASSERT_TRUE(ado.AdoAvailable);
    ASSERT_TRUE(ado.Open(path));
    EXPECT_EQ(ado.Tables, (std::vector<std::string>{"Places", "Two Words"})) << "quotes and \"$\" taken off";
    ado.SelectTable("Places");
    // Tables lists sheets without the "$", and selecting one puts it back for the query name.
    EXPECT_EQ(ado.TableName, "Places$");
    ASSERT_EQ(ado.ColumnCount(), 3);
    // The first of the three rows gives the column names, so two records remain.
    EXPECT_EQ(ado.RecordCount, 2);
    EXPECT_EQ(ado.ColumnKind(0), 1);
    // Numbers from a sheet are of the decimal kind 6, even when the cells hold whole numbers such
    // as 12 and -7.
    EXPECT_EQ(ado.ColumnKind(1), 6);
    // "Born" is blank in the first record, so the TRUE in the second is its first value and makes
    // the column yes/no.
    EXPECT_EQ(ado.ColumnKind(2), 5) << "the first value of the column decides";
    EXPECT_EQ(ado.ColumnIndex("COUNT"), 1);
    std::string text;
    ado.GetText(0, 1, text);
    EXPECT_EQ(text, "Beech");
    EXPECT_EQ(ado.GetInteger(1, 1), -7);
    // Record -3 stands for the current record, which is the one the reads above have just moved
    // to.
    EXPECT_EQ(ado.GetInteger(1, -3), -7) << "the current record";
    EXPECT_TRUE(ado.GetBoolean(2, 1));
    EXPECT_FALSE(ado.IsValidCell(3, 0));
    // With -3 as the record, the column number is not checked, so 9 passes although there are
    // three columns.
    EXPECT_TRUE(ado.IsValidCell(9, -3));
    // Moving on from the last record, 1, gives 2, which equals RecordCount and marks the end.
    EXPECT_EQ(ado.NextRecord(), 2);

    // An empty text into a text field is stored as one blank; values are saved at once.
    ASSERT_TRUE(ado.SetValue(0, 0, TVariant::Text("")));
    ASSERT_TRUE(ado.SetValue(1, 0, TVariant::Real(2.5)));
    std::string error;
    // The file is read again while the table is still open, which shows that SetValue does not
    // wait for closing.
    const auto saved = platform::LoadWorkbook(path, error);
    ASSERT_TRUE(saved) << error;
    // Record 0 is row 2 of the sheet, below the names.
    EXPECT_EQ(saved->sheets[0].Cell(2, 1)->text, " ");
    EXPECT_EQ(saved->sheets[0].Cell(2, 2)->number, 2.5);
    EXPECT_TRUE(platform::RecordedMessages().empty());

    ado.SelectTable("bad]name");
    // A name that cannot be queried gives one message and no exception.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.caption, "Database error");
    ado.SelectTable("");
    EXPECT_EQ(ado.ColumnCount(), 0);
}

TEST_F(TadoTest, DatabasesAreReadAndRefuseWrites) {
    // The empty last value leaves the date of the only record unset.
    testsupport::MdbTableSpec table{"Towns",
                                    {{"Town", 10, 30}, {"People", 4}, {"Founded", 8}},
                                    {{std::string("Ayr"), int64_t{46000}, {}}}};
    const std::string path = folder.write("t.mdb", testsupport::BuildMdb({table}));
    Tado ado;
    ASSERT_TRUE(ado.Open(path));
    EXPECT_EQ(ado.Tables, (std::vector<std::string>{"Towns"}));
    ado.SelectTable("Towns");
    ASSERT_EQ(ado.ColumnCount(), 3);
    EXPECT_EQ(ado.Columns[0].providerType, 202);
    EXPECT_EQ(ado.Columns[0].width, 30);
    EXPECT_EQ(ado.Columns[1].kind, 3);
    EXPECT_EQ(ado.GetInteger(1, 0), 46000);
    // The time is taken before the read, so the substitute date cannot lie before it. The
    // allowance of 1e-6 days is just under a tenth of a second.
    const TDateTime now = Now();
    EXPECT_GE(ado.GetDate(2, 0), now - 1e-6) << "a date that cannot be read gives the current time";
    const std::string before = folder.read("t.mdb");
    EXPECT_FALSE(ado.SetValue(0, 0, TVariant::Text("Troon")));
    EXPECT_EQ(platform::RecordedMessages().size(), 1u);
    // A refused write returns false, gives one message and leaves each byte of the file as it was.
    EXPECT_EQ(folder.read("t.mdb"), before);
}

TEST_F(TadoTest, TablesWrittenIntoWorkbooksAndColumnsAdded) {
    const std::string dbf = MakePlaces();
    const std::string target = folder.file("out.xlsx");
    ASSERT_TRUE(WriteDbfAsTable(target, "Places", dbf, -1));
    ASSERT_TRUE(WriteDbfAsTable(target, "Again", dbf, 0));
    ASSERT_TRUE(WriteDbfAsTable(target, "Places", dbf, 0)) << "replaces the sheet of that name";
    std::string error;
    auto book = platform::LoadWorkbook(target, error);
    ASSERT_TRUE(book) << error;
    // Three writes leave three sheets: "Sheet1" from the newly made workbook, "Places" and
    // "Again". The second "Places" took the position of the first and was not added at the end.
    ASSERT_EQ(book->sheets.size(), 3u);
    EXPECT_EQ(book->sheets[0].name, "Sheet1");
    EXPECT_EQ(book->sheets[1].name, "Places");
    const platform::WorkbookSheet& sheet = book->sheets[1];
    EXPECT_EQ(sheet.Cell(1, 1)->text, "NAME");
    EXPECT_EQ(sheet.UsedRange().rows, 5);
    EXPECT_EQ(sheet.Cell(2, 3)->format, "0.00");

    // NAME is there already and BAD has an unknown type, so only DEPTH and SEEN can be added. That
    // takes the sheet from six columns to eight.
    const std::string list = folder.write("more.txt", "NAME,10,C,0\nDEPTH,8,N,2\nSEEN,8,D,0\nBAD,4,X,0\n");
    ASSERT_TRUE(AddColumnsByAdox(target, "Places", list));
    ASSERT_TRUE(AddColumnsByAdox(target, "Places", list)) << "all there: nothing added, still true";
    book = platform::LoadWorkbook(target, error);
    // The workbook has been loaded anew, so the sheet must be looked up again. The earlier
    // reference belongs to the book that was replaced.
    const platform::WorkbookSheet& grown = book->sheets[1];
    EXPECT_EQ(grown.UsedRange().columns, 8);
    EXPECT_EQ(grown.Cell(1, 7)->text, "DEPTH");
    EXPECT_EQ(grown.Cell(1, 8)->text, "SEEN");
    EXPECT_FALSE(grown.Cell(1, 9));
    // A sheet that is not found is not created.
    EXPECT_FALSE(AddColumnsByAdox(target, "Nowhere", list));

    // Databases and the older format cannot take tables.
    platform::ClearRecordedMessages();
    const std::string mdb = folder.write("t.mdb", testsupport::BuildMdb({}));
    EXPECT_FALSE(WriteDbfAsTable(mdb, "Places", dbf, 0));
    EXPECT_FALSE(AddColumnsByAdox(mdb, "Places", list));
    EXPECT_FALSE(CreateEmptyDataFile(folder.file("new.mdb")));
    EXPECT_FALSE(FileIsThere(folder.file("new.mdb")));
    // Each of the three refused calls on a database gives exactly one message.
    EXPECT_EQ(platform::RecordedMessages().size(), 3u);
    std::string message;
    // This function hands its reason back to the caller in the last argument.
    EXPECT_FALSE(CreateEmptyWorkbook(folder.file("new.xls"), 24, message));
    EXPECT_FALSE(message.empty());
    ASSERT_TRUE(CreateEmptyDataFile(folder.file("new.xlsx")));
    EXPECT_TRUE(platform::LoadWorkbook(folder.file("new.xlsx"), error));
}

} // namespace
