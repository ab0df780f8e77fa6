// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStyleWrite.h"

#include "base/bbase.h"
#include "data/ndDBF.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "styles/nStyleFile.h"
#include "tests/support/TempFolder.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

using platform::RgbColour;

namespace {

// Runs the style set writers on real files in a temporary folder and reads the results back,
// partly as raw bytes and partly through the style reader. SetUp points the global base and
// temporary folders into that folder, and TearDown puts the old values back, so a test can place a
// template under program/ without touching an installation. The reader keeps a cache that outlives
// a single call, which is why it is reset around a test and again in Style(). Style() gives the
// fixed record of a slot, while Names() gives the longer names stored beside it.
class StyleWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStyleCache();
        // The old values have to be saved before the assignments below, since both settings are
        // global and TearDown has nothing else to restore them from.
        m_savedBase = BaseFolder;
        m_savedTemp = TempFolder();
        BaseFolder = folder.file("program/");
        CreateFolderPath(BaseFolder);
        SetTempFolder(folder.file("work/"));
        CreateFolderPath(folder.file("work/"));
    }
    void TearDown() override {
        BaseFolder = m_savedBase;
        SetTempFolder(m_savedTemp);
        ResetStyleCache();
    }

    // Drops the cache first, so the record comes from the file as it is now and not from an
    // earlier read of the same path. The result of ReadStyle is not passed on, so a test learns of
    // a failed read only through the values it compares.
    TStyleRec Style(const std::string& path, int number) {
        ResetStyleCache();
        TStyleRec style;
        ReadStyle(style, path, number);
        return style;
    }
    std::vector<std::string> Names(const std::string& path) {
        std::vector<std::string> names;
        ReadStyleNames(names, path);
        return names;
    }

    testsupport::TempFolder folder;

private:
    std::string m_savedBase;
    std::string m_savedTemp;
};

// True only if the tool started, ended within 60 seconds, did not crash and returned 0. The exit
// status is tested before the exit code because the code means nothing after a crash.
bool RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

TEST_F(StyleWriteTest, DefaultSetsHoldNamedDefaultStylesIn240ByteSlots) {
    const std::string path = folder.file("new.stl");
    ASSERT_TRUE(WriteDefaultStyleSet(path, 12));
    const std::string bytes = folder.read("new.stl");
    ASSERT_EQ(bytes.size(), 12u * 240);
    // Bytes 2 to 5 of a slot hold the record size in little-endian order: F0 00 00 00 is 240. For
    // slot 7 that is bytes 1682 to 1685. The explicit length 4 keeps the zero bytes in the
    // expected string.
    for (size_t slot = 0; slot < 12; ++slot)
        EXPECT_EQ(bytes.substr(slot * 240 + 2, 4), std::string("\xF0\0\0\0", 4)) << slot;
    EXPECT_EQ(Names(path).at(11), "style 11");
    const TStyleRec style = Style(path, 7);
    EXPECT_EQ(style.Name(), "style 7");
    EXPECT_EQ(style.FillColour(), RgbColour(255, 255, 0)) << "DefaultStyle(7), yellow";
    EXPECT_EQ(StyleCount(path), 12);

    // A count of 0 is a success, not an error: the 12 slots written above are replaced by an empty
    // file.
    ASSERT_TRUE(WriteDefaultStyleSet(path, 0));
    EXPECT_EQ(folder.read("new.stl"), "");
}

TEST_F(StyleWriteTest, TheDefaultFileIsTheTemplateOrTenStyles) {
    const std::string target = folder.file("default.stl");
    MakeDefaultStyleFile(target);
    EXPECT_EQ(StyleCount(target), 10);
    // The template is looked up in the base folder, so from here on the same call copies these 3
    // styles instead of making 10.
    WriteDefaultStyleSet(BaseFolder + "ktx.st_", 3);
    MakeDefaultStyleFile(target);
    EXPECT_EQ(folder.read("default.stl"), folder.read("program/ktx.st_"));
    // StyleCount is called without a cache reset in between, after it has already answered 10 for
    // this path. MakeDefaultStyleFile itself must therefore make the reader drop what it knew.
    EXPECT_EQ(StyleCount(target), 3) << "the reader forgets the old set";
}

TEST_F(StyleWriteTest, TextListsGiveOneStylePerLine) {
    // The first field is the name unless a name= key gives it. After it come either three bare
    // numbers as a colour or key=value fields, where a value with commas needs quotes around the
    // whole field. The second line ends in \r\n to show that the carriage return does not stick to
    // the last value.
    const std::string list = folder.write("list.txt", "Forest, 0, 128, 0\n"
                                                      "Water, fill colour=255, line width=0.5\r\n"
                                                      "name=Meadow,\"fill colour=0,128,0\",bold=yes\n"
                                                      "Deciduous broadleaf wood\n"
                                                      "Bad colour, 0, 300, 0\n"
                                                      "Short, 10, 20\n"
                                                      "Plain, junk, line style=3\n");
    const std::string target = folder.file("list.stl");
    ASSERT_TRUE(ImportStyleList(list, target));
    EXPECT_EQ(Names(target),
              (std::vector<std::string>{"Forest", "Water", "Meadow", "Deciduous broadleaf wood", "Bad colour",
                                        "Short", "Plain"}));
    // Lines without a usable colour must keep the fill of DefaultStyle(0), whatever their position
    // in the list.
    TStyleRec plain;
    DefaultStyle(0, plain);
    // A single number is a packed colour with red in the low byte, so 255 is pure red. "Bad
    // colour" keeps the default because 300 is above 255, "Short" because two numbers make no
    // colour. Row 3 shows the record name cut to 13 characters, although Names() above returned it
    // whole.
    const struct {
        int number;
        const char* name;
        uint32_t fill;
    } rows[] = {{0, "Forest", RgbColour(0, 128, 0)},   {1, "Water", RgbColour(255, 0, 0)},
                {2, "Meadow", RgbColour(0, 128, 0)},   {3, "Deciduous bro", plain.FillColour()},
                {4, "Bad colour", plain.FillColour()}, {5, "Short", plain.FillColour()},
                {6, "Plain", plain.FillColour()}};
    for (const auto& row : rows) {
        const TStyleRec style = Style(target, row.number);
        EXPECT_EQ(style.Name(), row.name) << row.number;
        EXPECT_EQ(style.FillColour(), row.fill) << row.name;
        EXPECT_EQ(style.RecordSize(), 240) << row.name;
    }
    EXPECT_NEAR(double(Style(target, 1).LineWidth()), 0.5, 1e-9);
    EXPECT_EQ(Style(target, 2).Byte(StyleOffset::Bold), 1);
    // The unknown field "junk" is skipped without ending the line, so the line style after it
    // still counts.
    EXPECT_EQ(Style(target, 6).LineType(), 3);
}

TEST_F(StyleWriteTest, ANameOfTwentyCharactersKeepsThirteenInTheRecord) {
    const std::string target = folder.file("long.stl");
    ASSERT_TRUE(ImportStyleList(folder.write("long.txt", "Twenty characters ok\n"), target));
    EXPECT_EQ(Style(target, 0).Name(), "Twenty charac");
    EXPECT_EQ(Names(target), std::vector<std::string>{"Twenty characters ok"});
    // The longer name has a limit too: of 80 characters 59 are kept.
    ASSERT_TRUE(ImportStyleList(folder.write("longer.txt", std::string(80, 'n') + "\n"), target));
    EXPECT_EQ(Names(target).at(0), std::string(59, 'n'));
}

TEST_F(StyleWriteTest, AListThatGivesNothingLeavesTheTargetAsItWas) {
    const std::string target = folder.file("kept.stl");
    WriteDefaultStyleSet(target, 4);
    const std::string before = folder.read("kept.stl");
    // Both failures, a missing list and an empty one, must be found before the target is opened
    // for writing, or the four styles in it would be lost.
    EXPECT_FALSE(ImportStyleList(folder.file("missing.txt"), target));
    EXPECT_FALSE(ImportStyleList(folder.write("empty.txt", ""), target));
    EXPECT_EQ(folder.read("kept.stl"), before);
}

// The same table written by our dBase engine and by shapelib's tools gives the same styles.
TEST_F(StyleWriteTest, DbaseListsFromOurEngineAndFromShapelibGiveTheSameStyles) {
    // findExecutable returns an empty string for a tool that is not on the PATH, and the test is
    // then skipped rather than failed.
    const QString dbfcreate = QStandardPaths::findExecutable("dbfcreate");
    const QString dbfadd = QStandardPaths::findExecutable("dbfadd");
    if (dbfcreate.isEmpty() || dbfadd.isEmpty())
        GTEST_SKIP() << "dbfcreate and dbfadd (shapelib) are not installed";
    const std::vector<std::vector<std::string>> rows = {{"Forest", "0,128,0", "0.5", "2", "yes"},
                                                        {"Water", "255", "1.25", "0", "no"},
                                                        {"A name past thirteen", "", "0.1", "3", ""}};

    const std::string ours = folder.file("ours.dbf");
    {
        // The inner block ends the life of both table objects before the import below opens the
        // same file.
        ndDBF::TdbfMake make;
        make.AddField("NAME", 'C', 30, 0);
        make.AddField("LABEL_COL", 'C', 12, 0);
        make.AddField("LINE_WIDTH", 'N', 8, 2);
        make.AddField("LINE_STYLE", 'N', 4, 0);
        make.AddField("BOLD", 'C', 3, 0);
        ASSERT_TRUE(make.MakeTable(ours)) << make.LastError();
        ndDBF::Tdbf table;
        ASSERT_TRUE(table.OpenTable(ours));
        for (size_t r = 0; r < rows.size(); ++r) {
            // The record must exist before its cells can be written; records and columns both
            // count from 0.
            table.AppendBlankRecord();
            for (size_t c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].empty())
                    table.WriteText(int(c), int32_t(r), rows[r][c]);
        }
    }
    const QString theirs = QString::fromStdString(folder.file("theirs.dbf"));
    ASSERT_TRUE(RunTool(dbfcreate, {theirs, "-s", "NAME", "30", "-s", "LABEL_COL", "12", "-n", "LINE_WIDTH",
                                    "8", "2", "-n", "LINE_STYLE", "4", "0", "-s", "BOLD", "3"}));
    for (const auto& row : rows) {
        QStringList arguments{theirs};
        // Empty cells are passed on as empty arguments, because dbfadd assigns values to fields by
        // position. Leaving one out would shift the later values one column to the left.
        for (const std::string& cell : row)
            arguments << QString::fromStdString(cell);
        ASSERT_TRUE(RunTool(dbfadd, arguments));
    }

    const std::string fromOurs = folder.file("ours.stl");
    const std::string fromTheirs = folder.file("theirs.stl");
    ASSERT_TRUE(ImportStyleList(ours, fromOurs));
    ASSERT_TRUE(ImportStyleList(theirs.toStdString(), fromTheirs));
    // Comparing whole files also covers the fields that the checks below do not name. An empty
    // cell and one never written must both count as "not given".
    EXPECT_EQ(folder.read("ours.stl"), folder.read("theirs.stl"));
    EXPECT_EQ(Names(fromOurs), (std::vector<std::string>{"Forest", "Water", "A name past thirteen"}));
    const TStyleRec forest = Style(fromTheirs, 0);
    EXPECT_EQ(forest.Name(), "Forest");
    EXPECT_EQ(forest.LabelColour(), RgbColour(0, 128, 0));
    EXPECT_NEAR(double(forest.LineWidth()), 0.5, 1e-9);
    EXPECT_EQ(forest.LineType(), 2);
    EXPECT_EQ(forest.Byte(StyleOffset::Bold), 1);
    EXPECT_EQ(Style(fromTheirs, 1).LabelColour(), RgbColour(255, 0, 0));
    EXPECT_EQ(Style(fromTheirs, 2).Name(), "A name past t");
    EXPECT_EQ(folder.read("ours.stl").size(), 3u * 240);
}

TEST_F(StyleWriteTest, CopyOverRangeReplacesAndAddsSlots) {
    const std::string path = folder.file("range.stl");
    WriteDefaultStyleSet(path, 5);
    // The arguments are source, first and last.
    CopyStyleOverRange(path, 1, 3, 2);
    EXPECT_EQ(Names(path), (std::vector<std::string>{"style 0", "style 1", "style 2", "style 3", "style 4"}))
        << "last < first writes nothing";
    // Slots 3 to 7 become copies of slot 1: two are overwritten and three are added, so the set
    // grows from 5 to 8. The longer names are copied along with the records.
    CopyStyleOverRange(path, 1, 3, 7);
    EXPECT_EQ(Names(path), (std::vector<std::string>{"style 0", "style 1", "style 2", "style 1", "style 1",
                                                     "style 1", "style 1", "style 1"}));
    // Writing slot 10 of an 8-slot set leaves slots 8 and 9 as a gap, and the count becomes 11.
    CopyStyleOverRange(path, 0, 10, 10);
    ASSERT_EQ(StyleCount(path), 11);
    EXPECT_EQ(Style(path, 9).Name(), "light blue") << "the gap holds empty slots: DefaultStyle(9)";
    EXPECT_EQ(Style(path, 10).Name(), "style 0");
    const std::string before = folder.read("range.stl");
    // With 11 slots the highest number is 10, so source 11 does not exist.
    CopyStyleOverRange(path, 11, 0, 1);
    EXPECT_EQ(folder.read("range.stl"), before) << "no source slot, no change";
}

TEST_F(StyleWriteTest, SetStylesFromIniChangesTheRangeButCannotSetBlack) {
    const std::string path = folder.file("attributes.stl");
    WriteDefaultStyleSet(path, 6);
    const std::string ini =
        folder.write("step.ini", "[step]\nfill colour=0,0,255\nline colour=0\n"
                                 "line width=0.7\nname=Renamed\nfont=Courier New\nbold=YES\n"
                                 "italic=maybe\n");
    const TStyleRec untouched = Style(path, 0);
    // Slots 1 to 3 are the smallest range that is changed; a range of two is ignored, as the end
    // of this test shows.
    SetStylesFromIni(path, 1, 3, ini, "step");
    for (int i = 1; i <= 3; ++i) {
        const TStyleRec style = Style(path, i);
        EXPECT_EQ(style.FillColour(), RgbColour(0, 0, 255)) << i;
        EXPECT_EQ(style.LineColour(), 0u);
        EXPECT_NEAR(double(style.LineWidth()), 0.7, 1e-9);
        EXPECT_EQ(style.Name(), "Renamed");
        EXPECT_EQ(style.FontName(), "Courier New");
        EXPECT_EQ(style.Byte(StyleOffset::Bold), 1);
        EXPECT_EQ(style.Byte(StyleOffset::Italic), 0);
        EXPECT_EQ(style.LabelHeight(), 3.0L) << "a missing key changes nothing";
    }
    // The name key reaches only the 13-character name in the record. Names() reads the longer one,
    // so the two now differ.
    EXPECT_EQ(Names(path).at(2), "style 2") << "the trailing names stay";
    EXPECT_EQ(Style(path, 0).bytes, untouched.bytes);
    EXPECT_EQ(Style(path, 4).Name(), "style 4");

    const std::string black = folder.write("black.ini", "[step]\nfill colour=0,0,0\n");
    // The fill set earlier stays blue, since a colour of 0 is taken as "no colour given".
    SetStylesFromIni(path, 1, 3, black, "step");
    EXPECT_EQ(Style(path, 2).FillColour(), RgbColour(0, 0, 255));

    const std::string before = folder.read("attributes.stl");
    SetStylesFromIni(path, 4, 5, ini, "step");
    GradeFillColours(path, 4, 5);
    EXPECT_EQ(folder.read("attributes.stl"), before) << "two styles are left as they are";
}

TEST_F(StyleWriteTest, GradingBlendsTheFillColoursBetweenTheEnds) {
    const std::string path = folder.file("grade.stl");
    WriteDefaultStyleSet(path, 7);
    const std::string ini =
        folder.write("ends.ini", "[a]\nfill colour=0,0,0\n[b]\nfill colour=255,255,255\n");
    // The dark end is 1,1,1 because black cannot be set this way.
    SetStylesFromIni(path, 1, 5, folder.write("c.ini", "[c]\nfill colour=1,1,1\n"), "c");
    SetStylesFromIni(path, 5, 7, ini, "b");
    GradeFillColours(path, 1, 5);
    // Four steps lead from 1 to 255, each 254 / 4 = 63.5, which gives 1, 64.5, 128, 191.5 and 255.
    // The tolerance of 1 allows either way of rounding the halves.
    const int expected[] = {1, 64, 128, 191, 255};
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(int(Style(path, i).FillColour() & 0xFF), expected[i - 1], 1) << i;
    EXPECT_EQ(Style(path, 0).FillColour(), RgbColour(255, 255, 192)) << "outside the range";
    const std::string before = folder.read("grade.stl");
    // Both end styles have to exist, as the blend takes its colours from them. Slot 9 does not, so
    // not even the slots inside the set are changed.
    GradeFillColours(path, 5, 9);
    EXPECT_EQ(folder.read("grade.stl"), before) << "an end style past the set";
}

TEST_F(StyleWriteTest, ReadOnlySetsAreLeftAlone) {
    const std::string path = folder.file("locked.stl");
    WriteDefaultStyleSet(path, 5);
    ::chmod(path.c_str(), 0444);
    const std::string before = folder.read("locked.stl");
    // Both ranges hold more than two styles and lie inside the set, so on a writable file these
    // calls would change it. Only the file mode keeps the bytes equal.
    CopyStyleOverRange(path, 0, 1, 4);
    GradeFillColours(path, 0, 4);
    EXPECT_EQ(folder.read("locked.stl"), before);
    ::chmod(path.c_str(), 0644);
}
