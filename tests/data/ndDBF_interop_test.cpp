// SPDX-License-Identifier: GPL-3.0-or-later
// Tables written here read by outside tools, and tables the tools write read here. Each test
// skips when its tool is not installed.
#include "base/nUtils.h"
#include "data/ad_DBF.h"
#include "data/ndDBF.h"
#include "tests/data/DbfTestTables.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

bool RunTool(const QString& program, const QStringList& arguments, std::string& output) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return false;
    output = process.readAllStandardOutput().toStdString();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

#define REQUIRE_TOOL(name)                                                                                   \
    const QString name##Path = QStandardPaths::findExecutable(#name);                                        \
    if (name##Path.isEmpty())                                                                                \
    GTEST_SKIP() << #name " is not installed"

class InteropTest : public DbfTest {
protected:
    // ID (C 25), AREA (N 12.3), CNT (N 5), WHEN (D 8), OK (L); two records, the second left empty.
    std::string WriteSampleTable(const std::string& name) {
        const std::string path = MakeTable(name, "ID,25,C,0\nAREA,12,N,3\nCNT,5,N,0\nWHEN,8,D,0\nOK,1,L,0\n");
        ndDBF::Tdbf dbf;
        EXPECT_TRUE(dbf.OpenTable(path));
        dbf.AppendBlankRecord();
        dbf.WriteText(0, 0, "Parcel 7");
        dbf.WriteReal(1, 0, 1234.5);
        dbf.WriteInteger(2, 0, -42);
        dbf.WriteDate(3, 0, EncodeDate(2024, 2, 29));
        dbf.WriteLogical(4, 0, true);
        dbf.AppendBlankRecord();
        dbf.WriteText(0, 1, "Ä£é");
        return path;
    }
};

TEST_F(InteropTest, OgrinfoListsOurFieldsAndValues) {
    REQUIRE_TOOL(ogrinfo);
    // The table names no code page: its text is in the preferred one, Windows-1252 by default.
    const std::string path = WriteSampleTable("ours.dbf");
    std::string output;
    ASSERT_TRUE(RunTool(ogrinfoPath,
                        {"-ro", "-al", "--config", "SHAPE_ENCODING", "CP1252", QString::fromStdString(path)},
                        output))
        << output;
    for (const char* expected :
         {"Feature Count: 2", "ID: String (25.0)", "AREA: Real (12.3)", "CNT: Integer (5.0)",
          "WHEN: Date (10.0)", "OK: String (1.0)", "OK (String) = Y", "CNT (Integer) = (null)",
          "ID (String) = Parcel 7", "AREA (Real) = 1234.5", "CNT (Integer) = -42", "WHEN (Date) = 2024/02/29",
          "ID (String) = Ä£é"})
        EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
}

TEST_F(InteropTest, TablesOfGdalReadHere) {
    REQUIRE_TOOL(ogr2ogr);
    folder.write("g.csv", "NAME,CNT,AREA,WHEN\nabc,12,3.25,2024/02/29\nÉté,,,\n");
    folder.write("g.csvt", "\"String(10)\",\"Integer(5)\",\"Real(10.2)\",\"Date\"\n");
    std::string output;
    ASSERT_TRUE(RunTool(ogr2ogrPath,
                        {"-f", "ESRI Shapefile", QString::fromStdString(folder.file("out")),
                         QString::fromStdString(folder.file("g.csv"))},
                        output))
        << output;
    ndDBF::Tdbf dbf;
    ASSERT_TRUE(dbf.OpenTable(folder.file("out/g.dbf"))) << dbf.LastError();
    ASSERT_EQ(dbf.RecordCount(), 2);
    EXPECT_EQ(dbf.ColumnName(2), "AREA");
    EXPECT_EQ(dbf.ColumnKind(1), 3);
    EXPECT_EQ(dbf.ColumnKind(2), 6);
    EXPECT_EQ(dbf.ColumnKind(3), 9);
    EXPECT_EQ(dbf.ReadText(0, 0), "abc");
    EXPECT_EQ(dbf.ReadInteger(1, 0), 12);
    EXPECT_DOUBLE_EQ(dbf.ReadReal(2, 0), 3.25);
    EXPECT_DOUBLE_EQ(dbf.ReadDate(3, 0), EncodeDate(2024, 2, 29));
    // GDAL marks its tables as Windows-1252, so they read right with the OEM switch on.
    EXPECT_EQ(dbf.ReadText(0, 1), "Été");
    // GDAL fills an empty number with asterisks: it reads as no number.
    EXPECT_DOUBLE_EQ(dbf.ReadReal(2, 1), 0);
    EXPECT_FALSE(dbf.ReadValid());

    ad_DBF::Tdbf table;
    ASSERT_TRUE(table.OpenTableFile(folder.file("out/g.dbf")));
    EXPECT_EQ(table.FieldAsText(0, 1), "Été");
    EXPECT_DOUBLE_EQ(table.FieldAsReal(2, 0), 3.25);
}

// Asked for an encoding, GDAL names it in a ".cpg" file and leaves the header's code page byte
// at 0; the named code page wins over the OEM switch, both ways, and "Zürich" stays "Zürich".
TEST_F(InteropTest, TheCodePageAnOgrTableNamesInItsCpgFileIsUsed) {
    REQUIRE_TOOL(ogr2ogr);
    folder.write("z.csv", "NAME,N\nZürich,1\n");
    for (const char* encoding : {"CP1252", "UTF-8"}) {
        SCOPED_TRACE(encoding);
        const std::string out = folder.file(std::string("out-") + encoding);
        std::string output;
        ASSERT_TRUE(RunTool(ogr2ogrPath,
                            {"-f", "ESRI Shapefile", "-lco", QString("ENCODING=") + encoding,
                             QString::fromStdString(out), QString::fromStdString(folder.file("z.csv"))},
                            output))
            << output;
        const std::string table = out + "/z.dbf";
        ASSERT_EQ(Byte(folder.read(std::string("out-") + encoding + "/z.dbf"), 29), 0u);
        const bool saved = DbaseOemText;
        for (const bool oem : {true, false}) {
            DbaseOemText = oem;
            ndDBF::Tdbf dbf;
            ASSERT_TRUE(dbf.OpenTable(table)) << dbf.LastError();
            EXPECT_EQ(dbf.ReadText(0, 0), oem ? "Zürich" : "Göteborg") << "OEM switch " << oem;
            // Written back in the table's own code page, the tool reads the same text.
            EXPECT_TRUE(dbf.WriteText(0, 0, oem ? "Göteborg" : "Malmö"));
        }
        DbaseOemText = saved;
        REQUIRE_TOOL(ogrinfo);
        ASSERT_TRUE(RunTool(ogrinfoPath, {"-ro", "-al", QString::fromStdString(table)}, output)) << output;
        EXPECT_NE(output.find("NAME (String) = Malmö"), std::string::npos) << output;
    }
}

// A UTF-8 table's field holds bytes: a text longer than the width is cut between characters.
TEST_F(InteropTest, AUtf8FieldIsCutBetweenCharacters) {
    const std::string path = MakeTable("narrow.dbf", "NAME,5,C,0\n");
    folder.write("narrow.cpg", "UTF-8\n");
    ndDBF::Tdbf dbf;
    ASSERT_TRUE(dbf.OpenTable(path));
    EXPECT_EQ(dbf.CodePage(), TableCodePage::Utf8);
    dbf.AppendBlankRecord();
    ASSERT_TRUE(dbf.WriteText(0, 0, "aéééé"));
    EXPECT_EQ(dbf.ReadText(0, 0), "aéé");
}

TEST_F(InteropTest, TablesOfShapelibReadHere) {
    REQUIRE_TOOL(dbfcreate);
    REQUIRE_TOOL(dbfadd);
    const QString path = QString::fromStdString(folder.file("s.dbf"));
    std::string output;
    ASSERT_TRUE(RunTool(dbfcreatePath,
                        {path, "-s", "NAME", "10", "-n", "CNT", "5", "0", "-n", "AREA", "10", "2"}, output));
    ASSERT_TRUE(RunTool(dbfaddPath, {path, "abc", "12", "3.25"}, output));
    ASSERT_TRUE(RunTool(dbfaddPath, {path, "x y", "-7", "-0.5"}, output));
    ndDBF::Tdbf dbf;
    ASSERT_TRUE(dbf.OpenTable(path.toStdString()));
    ASSERT_EQ(dbf.RecordCount(), 2);
    EXPECT_EQ(dbf.ColumnKind(1), 3);
    EXPECT_EQ(dbf.ReadText(0, 1), "x y");
    EXPECT_EQ(dbf.ReadInteger(1, 1), -7);
    EXPECT_DOUBLE_EQ(dbf.ReadReal(2, 0), 3.25);
    EXPECT_DOUBLE_EQ(dbf.ReadReal(2, 1), -0.5);

    // A record appended here is seen by the tool's own reader too.
    dbf.AppendBlankRecord();
    dbf.WriteText(0, 2, "ours");
    dbf.WriteInteger(1, 2, 99);
    dbf.CloseFile();
    REQUIRE_TOOL(ogrinfo);
    ASSERT_TRUE(RunTool(ogrinfoPath, {"-ro", "-al", path}, output));
    EXPECT_NE(output.find("Feature Count: 3"), std::string::npos) << output;
    EXPECT_NE(output.find("NAME (String) = ours"), std::string::npos) << output;
    EXPECT_NE(output.find("CNT (Integer) = 99"), std::string::npos) << output;
}

} // namespace
