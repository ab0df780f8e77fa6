// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/nConvertFile.h"

#include "actions/ActionDispatch.h"
#include "data/ndDBF.h"
#include "platform/FileSystem.h"
#include "tests/actions/ActionFixture.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <QImage>

#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs ConvertFile between drawings, tables and images in a temporary folder and reads the results
// back. Most tests start from the small drawing that Drawing builds through Add, whose shapes have
// areas and lengths that are easy to work out by hand. The option text names the columns of an
// export, and LayerColumnsOfOptions, tested on its own, turns it into a column list. Other tests
// cover pairs without a conversion, leftovers of earlier exports, and a target that must survive a
// failed export.
class ConvertFileTest : public actiontest::ActionTest {
protected:
    std::string Drawing() {
        const std::string file = m_folder.file("temp/a.dra");
        Tvector out;
        EXPECT_TRUE(out.CreateFile(file));
        // A 20 x 10 polygon, a line of length 5, a point, a text, and a node, which is not exported.
        Add(out, ObjectPolygon, "P1", "Field", 3, {{0, 0}, {20, 0}, {20, 10}, {0, 10}});
        Add(out, ObjectLine, "L1", "Lane", 7, {{100, 100}, {103, 104}});
        Add(out, ObjectPoint, "S1", "Well", 2, {{55.55, 66.66}});
        Add(out, ObjectText, "T1", "Label", 1, {{7, 8}});
        Add(out, 20, "N1", "Node", 0, {{1, 1}});
        // Closed before the path is handed out, because the callers open the file by name straight
        // away.
        out.Close();
        return file;
    }
    static void Add(Tvector& out, uint8_t kind, const char* id, const char* caption, int style,
                    const std::vector<std::pair<double, double>>& points) {
        gobRecPtr obj = NewObjectRecord();
        obj->kind = kind;
        obj->styleNumber = style;
        SetObjectString(obj->id, id);
        SetObjectString(obj->name, caption);
        for (const auto& [x, y] : points)
            AddObjectNode(obj.get(), x, y);
        // The extents are derived from the nodes, so they are worked out after the last node is
        // added and before the record is written.
        RecalcObjectExtents(obj.get());
        ASSERT_TRUE(out.WriteObject(obj.get()));
    }
    // A file that cannot be read gives "<missing>", so it cannot be mistaken for an empty one in a
    // comparison.
    static std::string Text(const std::string& file) {
        return platform::ReadWholeFile(file).value_or("<missing>");
    }
};

TEST(LayerColumnsOfOptions, ReadsEachKindOfColumnText) {
    // ID comes first although the text does not ask for it, and names are turned to upper case.
    // "seed:1" becomes an X and a Y column, the owner entry takes its name from its last part, and
    // "x,y" is cut at the comma into two more columns, which makes nine in all.
    const std::vector<TlayerColumn> columns = LayerColumnsOfOptions(
        "caption; seed:1;STYLENAME(set.sty);owner(id,\"own;ers.dbf\",T,KEY,Name);x,y;odd");
    std::vector<std::string> names;
    for (const TlayerColumn& column : columns)
        names.push_back(column.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"ID", "CAPTION", "X", "Y", "STYLENAME", "NAME", "X", "Y", "ODD"}));
    // Index 2 is the X of "seed:1" and carries its one decimal. Index 6 is the X of the plain
    // "x,y", where -1 stands for no number of decimals given.
    EXPECT_EQ(columns[2].decimals, 1);
    EXPECT_EQ(columns[6].decimals, -1);
    EXPECT_EQ(columns[4].styleSet, "set.sty");
    EXPECT_EQ(columns[5].kind, TlayerColumn::Linked);
    EXPECT_EQ(columns[5].linkKey, "ID");
    EXPECT_EQ(columns[5].dataFile, "\"own;ers.dbf\"") << "a quoted \";\" does not cut";
    EXPECT_EQ(columns[5].keyColumn, "KEY");
    EXPECT_EQ(columns[8].kind, TlayerColumn::Other);
}

TEST_F(ConvertFileTest, DrawingToCsvGivesTheHeaderAndOneRowPerObject) {
    const std::string target = m_folder.file("temp/a.csv");
    std::string error;
    ASSERT_TRUE(ConvertFile(Drawing(), target, "CAPTION;AREA;SEED:1", &error)) << error;
    const std::string text = Text(target);
    const std::string header = "\"ID\",\"CAPTION\",\"AREA\",\"X\",\"Y\"\r\n";
    ASSERT_EQ(text.substr(0, header.size()), header);
    const std::string rows = text.substr(header.size());
    // One row per line, polygon, point or text object, in file order; X and Y to 1 decimal.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 4) << rows;
    // The polygon is 20 by 10, so its area is 200, written with two decimals.
    EXPECT_NE(rows.find("\"P1\",\"Field\",200.00,"), std::string::npos) << rows;
    // A point has area 0. The stored binary value of 55.55 lies just below that number, so one
    // decimal gives 55.5, while 66.66 rounds up to 66.7.
    EXPECT_NE(rows.find("\"S1\",\"Well\",0.00,55.5,66.7\r\n"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("N1"), std::string::npos) << "nodes are not exported";
    EXPECT_LT(rows.find("P1"), rows.find("L1"));
}

TEST_F(ConvertFileTest, DrawingToDbfPutsEveryColumnInItsOwnField) {
    const std::string owners = m_folder.file("temp/owners.csv");
    // There is deliberately no row for P1, so that the export also meets an object whose key has
    // no match.
    m_folder.write("temp/owners.csv", "\"KEY\",\"OWNER\"\n\"L1\",\"Smith\"\n\"S1\",\"Jones\"\n");
    const std::string target = m_folder.file("temp/a.dbf");
    std::string error;
    ASSERT_TRUE(ConvertFile(Drawing(), target, "OWNER(ID," + owners + ",,KEY,OWNER);LENGTH;STYLE", &error))
        << error;
    ndDBF::Tdbf table;
    ASSERT_TRUE(table.OpenTable(target));
    ASSERT_EQ(table.RecordCount(), 4);
    EXPECT_EQ(table.ColumnName(0), "ID");
    EXPECT_EQ(table.ColumnName(1), "OWNER") << "the linked column has a field of its own";
    EXPECT_EQ(table.ColumnName(2), "LENGTH");
    EXPECT_EQ(table.ReadText(0, 1), "L1");
    EXPECT_EQ(table.ReadText(1, 1), "Smith");
    // The line runs from (100, 100) to (103, 104), so its length is the root of 9 + 16, which is
    // 5.
    EXPECT_DOUBLE_EQ(table.ReadReal(2, 1), 5) << "the length lands in LENGTH, not in the column after";
    EXPECT_EQ(table.ReadInteger(3, 1), 7);
    EXPECT_EQ(table.ReadText(1, 0), "") << "no record for P1";
    EXPECT_EQ(table.ReadText(1, 2), "Jones");
}

TEST_F(ConvertFileTest, AnExportRemovesTheWorkTablesKilledExportsOfItsTargetLeft) {
    // The child ends at once and is waited for, which yields a process number that no longer
    // belongs to a running process. The leftover's name is built with it, so it looks like the
    // work table of an export that died.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string left = "temp/.a.dbf." + std::to_string(child) + ".work.dbf";
    m_folder.write(left, "torn");
    std::string error;
    ASSERT_TRUE(ConvertFile(Drawing(), m_folder.file("temp/a.dbf"), "CAPTION", &error)) << error;
    EXPECT_FALSE(FileIsThere(m_folder.file(left)));
    // Scans the whole folder, so the work table of the export just run has to be gone as well, not
    // only the planted one.
    for (const std::string& entry : platform::FolderEntries(m_folder.file("temp")))
        EXPECT_FALSE(entry.ends_with(".work.dbf")) << entry;
}

TEST_F(ConvertFileTest, PairsWithoutAConversionWriteNothing) {
    const std::string csv = m_folder.write("temp/a.csv", "\"A\",\"B\"\n1,2\n");
    std::string error;
    // A pair without a conversion still answers true, so only the absence of the target tells that
    // nothing was done.
    EXPECT_TRUE(ConvertFile(csv, m_folder.file("temp/a.txt"), "", &error));
    EXPECT_FALSE(FileIsThere(m_folder.file("temp/a.txt")));
    ASSERT_TRUE(ConvertFile(csv, m_folder.file("temp/b.dbf"), "", &error)) << error;
    ndDBF::Tdbf table;
    ASSERT_TRUE(table.OpenTable(m_folder.file("temp/b.dbf")));
    // The first line of the text file supplies the column names, so just the second line becomes a
    // record.
    EXPECT_EQ(table.RecordCount(), 1);
}

TEST_F(ConvertFileTest, AFailedExportKeepsTheOldTarget) {
    const std::string target = m_folder.write("temp/a.csv", "old");
    std::string error;
    // The source does not exist, so the call must fail while the earlier content of the target
    // stays in place.
    EXPECT_FALSE(ConvertFile(m_folder.file("temp/missing.dra"), target, "", &error));
    EXPECT_EQ(Text(target), "old");
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

TEST_F(ConvertFileTest, DrawingCopiedIntoAnotherVectorFormat) {
    const std::string target = m_folder.file("temp/copy.dra");
    std::string error;
    ASSERT_TRUE(ConvertFile(Drawing(), m_folder.file("temp/copy.mif"), "", &error)) << error;
    ASSERT_TRUE(ConvertFile(m_folder.file("temp/copy.mif"), target, "", &error)) << error;
    Tvector back;
    ASSERT_TRUE(back.Open(target));
    gobRecPtr object = NewObjectRecord();
    std::vector<std::string> ids;
    while (back.ReadObject(object.get()))
        ids.push_back(GetObjectString(object->id));
    // Just the first three objects are compared. The min keeps the range inside the vector when
    // fewer were read, so a short result fails the comparison instead of reading past the end.
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + std::min<size_t>(3, ids.size())),
              (std::vector<std::string>{"P1", "L1", "S1"}));
}

TEST_F(ConvertFileTest, ImageKeepsItsPlaceInTheNewFormat) {
    QImage picture(4, 2, QImage::Format_RGB888);
    picture.fill(Qt::red);
    const std::string source = m_folder.file("temp/photo.bmp");
    ASSERT_TRUE(picture.save(QString::fromStdString(source), "BMP"));
    // The world file beside the image holds the pixel size, two rotation terms and the position of
    // the upper left pixel. The ending follows the image format, so the .bpw of the bitmap must
    // reappear as a .jgw beside the JPEG.
    m_folder.write("temp/photo.bpw", "2\n0\n0\n-2\n100\n204\n");
    std::string error;
    ASSERT_TRUE(ConvertFile(source, m_folder.file("temp/photo.jpg"), "", &error)) << error;
    const QImage written(QString::fromStdString(m_folder.file("temp/photo.jpg")));
    EXPECT_EQ(written.size(), QSize(4, 2));
    std::vector<double> world;
    std::istringstream lines(Text(m_folder.file("temp/photo.jgw")));
    // Reading stops at the first text that is not a number. A missing world file therefore gives
    // an empty list and fails the comparison below.
    for (double value = 0; lines >> value;)
        world.push_back(value);
    EXPECT_EQ(world, (std::vector<double>{2, 0, 0, -2, 100, 204}));
    EXPECT_FALSE(ConvertFile(m_folder.file("temp/none.bmp"), m_folder.file("temp/none.jpg"), "", &error));
}

} // namespace
