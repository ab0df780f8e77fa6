// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProcessRequest.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "data/ndDBF.h"
#include "platform/FileSystem.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

std::string ProcessKey(const std::string& file, const std::string& key) {
    std::string value;
    IniText(file, "process", key, value);
    return value;
}

// Writes a drawing with one line whose first node holds both minima and whose second holds both
// maxima, so the expected extent is simply the two nodes in order. The negative and fractional
// values exercise the number format.
void WriteLine(const std::string& file) {
    Tvector out;
    ASSERT_TRUE(out.CreateFile(file));
    gobRecPtr line = NewObjectRecord();
    line->kind = ObjectLine;
    AddObjectNode(line.get(), -12.5, 100);
    AddObjectNode(line.get(), 2000, 1000.25);
    RecalcObjectExtents(line.get());
    ASSERT_TRUE(out.WriteObject(line.get()));
}

TEST(RunProcessRequest, FileExtentIsWrittenAsFourCommaSeparatedNumbers) {
    testsupport::TempFolder folder;
    const std::string processIni = folder.file("process.ini");
    const std::string drawing = folder.file("line.dra");
    WriteLine(drawing);
    // Type 8 asks for the extent; the answer goes back into the same file that carries the
    // request.
    IniWriteText(processIni, "process", "type", "8");
    IniWriteText(processIni, "process", "file name", drawing);
    RunProcessRequest(processIni);
    EXPECT_EQ(ProcessKey(processIni, "extent"), ExtentText(-12.5, 100, 2000, 1000.25));
    // The check above compares against ExtentText itself, so its output is pinned to literal text
    // here; otherwise a changed format would go unnoticed.
    EXPECT_EQ(ExtentText(-12.5, 100, 2000, 1000.25),
              "-12.500000000,100.000000000,2000.000000000,1000.250000000");
    // A comma locale changes nothing: the numbers stay readable by the other program.
    testsupport::GermanLocale german;
    // The locale object lasts to the end of the test, so it applies to this call but not to the
    // request made earlier.
    EXPECT_EQ(ExtentText(-12.5, 100, 2000, 1000.25),
              "-12.500000000,100.000000000,2000.000000000,1000.250000000");
}

TEST(RunProcessRequest, FileWithoutExtentLeavesNoAnswerOfAnEarlierRequest) {
    testsupport::TempFolder folder;
    const std::string processIni = folder.file("process.ini");
    IniWriteText(processIni, "process", "type", "8");
    // Old answers are planted before a request that must fail. Both have to be overwritten with
    // "none", or a reader would take 1,2,3,4 for the extent of the missing file.
    IniWriteText(processIni, "process", "extent", "1,2,3,4");
    IniWriteText(processIni, "process", "metres per pixel", "0.5");
    IniWriteText(processIni, "process", "file name", folder.file("missing.dra"));
    RunProcessRequest(processIni);
    EXPECT_EQ(ProcessKey(processIni, "extent"), "none");
    EXPECT_EQ(ProcessKey(processIni, "metres per pixel"), "none");
}

// A point table: X, Y, ID and a text column, one record per point.
std::string WritePointTable(testsupport::TempFolder& folder, const std::string& name,
                            const std::vector<std::pair<double, double>>& points) {
    // Each line gives name, width, type and decimals, so X is a number 12 wide with 3 decimals.
    // The order of the lines fixes the column numbers used below: X is 0, Y is 1 and ID is 2,
    // while NOTE stays blank.
    const std::string list =
        folder.write(name + ".txt", "X,12,N,3\r\nY,12,N,3\r\nID,6,C,0\r\nNOTE,8,C,0\r\n");
    const std::string table = folder.file(name);
    EXPECT_GT(WriteDbfHeader(table, list), 0);
    ndDBF::Tdbf dbf;
    EXPECT_TRUE(dbf.OpenTable(table));
    for (const auto& [x, y] : points) {
        // The record number returned here addresses the writes that follow and also makes the ID
        // distinct. With no points the loop is skipped, which leaves a table with columns but no
        // records.
        const int32_t record = dbf.AppendBlankRecord();
        dbf.WriteReal(0, record, x);
        dbf.WriteReal(1, record, y);
        dbf.WriteText(2, record, "p" + std::to_string(record));
    }
    return table;
}

TEST(RunProcessRequest, TableLayersTakeTheExtentOfTheirPoints) {
    testsupport::TempFolder folder;
    // The temporary folder is a setting shared by the whole program, so the old one is kept to be
    // put back at the end.
    const std::string savedTemp = TempFolder();
    SetTempFolder(folder.file(""));
    const std::string processIni = folder.file("process.ini");
    const std::string points = WritePointTable(folder, "points.dbf", {{5, -3}, {-12.5, 40}, {7.25, 2}});
    const std::string empty = WritePointTable(folder, "empty.dbf", {});
    // One case: the columns to name in the request and the extent text expected; the label
    // identifies the case when a check fails.
    struct Row {
        const char* label;
        std::string file;
        const char* x;
        const char* y;
        std::string extent;
    };
    // Over the three points x runs from -12.5 to 7.25 and y from -3 to 40. The minima come from
    // different records, so no single point can give the answer. Swapping the columns swaps the
    // axes: -3 to 40 becomes the x range.
    const Row rows[] = {
        {"the named columns", points, "X", "Y", ExtentText(-12.5, -3, 7.25, 40)},
        {"names in any case, the axes swapped", points, "y", "x", ExtentText(-3, -12.5, 40, 7.25)},
        {"a y column the table lacks", points, "X", "DEPTH", "none"},
        {"no columns named", points, "none", "none", "none"},
        {"a table without records", empty, "X", "Y", "none"},
        {"a table that is not there", folder.file("gone.dbf"), "X", "Y", "none"},
    };
    // All cases share one process file, so every key is written again for each. The planted extent
    // makes sure that "none" is really written and not merely left by the case before.
    for (const Row& row : rows) {
        IniWriteText(processIni, "process", "type", "8");
        IniWriteText(processIni, "process", "extent", "1,2,3,4");
        IniWriteText(processIni, "process", "file name", row.file);
        IniWriteText(processIni, "process", "file type", "15");
        IniWriteText(processIni, "process", "table", "default");
        IniWriteText(processIni, "process", "x col", row.x);
        IniWriteText(processIni, "process", "y col", row.y);
        IniWriteText(processIni, "process", "link col", "ID");
        RunProcessRequest(processIni);
        EXPECT_EQ(ProcessKey(processIni, "extent"), row.extent) << row.label;
    }
    // The checks before this are all EXPECT; an ASSERT would return early and leave the changed
    // folder in force for later tests.
    SetTempFolder(savedTemp);
}

TEST(RunProcessRequest, ImagesGiveTheirGroundExtentAndResolution) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(QString::fromStdString(folder.file("sheet.bmp")), "BMP"));
    // At 0.5 per pixel the 20 by 10 image covers 10 by 5 on the ground. From the top left corner
    // (300, 605) that gives x 300 to 310 and y 605 down to 600.
    folder.write("sheet.bpw", "0.5\n0\n0\n-0.5\n300\n605\n");
    const std::string processIni = folder.file("process.ini");
    IniWriteText(processIni, "process", "type", "8");
    IniWriteText(processIni, "process", "file name", folder.file("sheet.bmp"));
    IniWriteText(processIni, "process", "file type", "3");
    EXPECT_TRUE(ProcessRequest(processIni));
    EXPECT_EQ(ProcessKey(processIni, "extent"), "300.000000000,600.000000000,310.000000000,605.000000000");
    EXPECT_EQ(ProcessKey(processIni, "metres per pixel"), "0.500000000");
}

TEST(RunProcessRequest, OtherTypesLeaveTheProcessFileAlone) {
    testsupport::TempFolder folder;
    const std::string processIni = folder.file("process.ini");
    IniWriteText(processIni, "process", "type", "3");
    // The planted extent has to survive: replacing an old answer belongs to the extent request,
    // and type 3 must not do it.
    IniWriteText(processIni, "process", "extent", "1,2,3,4");
    RunProcessRequest(processIni);
    EXPECT_EQ(ProcessKey(processIni, "extent"), "1,2,3,4");
}

} // namespace
