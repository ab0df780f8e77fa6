// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nOpen.h"

#include "base/DateTime.h"
#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_recent.h"
#include "base/nTypes.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "project/nPackage.h"
#include "tests/project/ArchiveFixture.h"
#include "tests/project/ProjectDialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

using namespace archivetest;
using namespace projecttest;

namespace {

// Drives the open project page as a user would, by choosing a row, browsing or asking for a blank
// project, and then checks what Finish did to the target file. SetUp lays out the templates, the
// other projects, a package and a target with a known title, and the tests share these through the
// fixture's paths. A choice reaches the target on Finish, or on OK when the whole dialog runs. Map
// projects, packages and blank projects are written into the target, while a terrain project
// leaves it alone and is handed back by path.
std::string Value(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    return value;
}

// Matches on a part of the row's text, since a row may show more than the bare path. Without a
// match it gives -1, which selects nothing when passed to setCurrentRow.
int RowOf(const QListWidget* list, const std::string& path) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().toStdString().find(path) != std::string::npos)
            return row;
    return -1;
}

// Templates lie in the map folder under m_folder and projects from elsewhere in m_work, so a test
// can tell by path which list or dialog a choice came from.
class OpenTest : public ProjectDialogTest {
protected:
    void SetUp() override {
        ProjectDialogTest::SetUp();
        // A scale of 0 stands for none set, so a test can see the default being filled in and
        // written back.
        IniWriteText(PathOfConfigFile(), "Printer", "scale", "0");
        IniWriteText(PathOfConfigFile(), "preferences", "Blank project:Author", "string,Bob");
        m_town = m_folder.write("map/town.geo", "[Project]\r\ntype=map\r\ntitle=Town\r\nauthor=Ann\r\n"
                                                "[Map]\r\nlayers=0\r\n");
        // This template is of another kind and its title is "none", which serves two tests: it is
        // handed back, not written, and it must not overwrite a title already typed.
        m_hills = m_folder.write("map/hills.geo", "[Project]\r\ntype=terrain\r\ntitle=none\r\n");
        // The old "pmf" value must not survive in the target, where a project that is no package
        // has "none".
        m_roads = m_work.write("roads.geo", "[Project]\r\ntype=map\r\ntitle=Roads\r\npmf=/old/left.pmf\r\n");
        m_valley = m_work.write("valley.geo", "[Project]\r\ntype=terrain\r\ntitle=Valley\r\n");
        // The package's settings: an archive comment in the layout packages carry.
        const std::string text = "[PMF]\r\nproject=city.geo\r\ntitle=City map\r\n";
        // The block is the text, a zero byte, 20 spaces and a length of two bytes, low byte first.
        // The text here has 41 characters, so the length is 42 and the high byte is 0; a text of
        // 255 characters or more would need the high byte worked out.
        std::string trailer = text + std::string(1, '\0') + std::string(20, ' ');
        trailer += static_cast<char>(text.size() + 1);
        trailer += '\0';
        WriteZip(m_work.file("city.pmf"), {{"city.geo", "[Project]\r\ntitle=City\r\n[Map]\r\nlayers=1\r\n"}},
                 trailer);
        // The title "Before" marks an untouched target.
        m_target = m_folder.write("target.geo", "[Project]\r\ntitle=Before\r\n");
    }

    // A line of the recent list, added the given days ago.
    void AddedDaysAgo(const std::string& path, double days) {
        const std::string list = ProjectFolderOfKind(0) + "recent.txt";
        std::string lines = m_folder.read("map/recent.txt");
        lines += FormatFixed(Now() - days, 8) + "," + path + "\r\n";
        platform::ReplaceFileContent(list, lines);
    }

    std::string m_town, m_hills, m_roads, m_valley, m_target;
};

} // namespace

TEST(AgeText, ReadsInTheLargestFittingUnit) {
    // The cases sit at the changes of unit: hours start at 1 hour, days at 2 days and months at 4
    // days. Months match 30 days each, so 45 days read 1.5 and 4 days read 0.1. Rounding comes
    // after the unit is chosen, which is why 3.99 still reads as "4.0 days".
    const struct {
        double days;
        const char* text;
    } cases[] = {
        {0.5 / 24, "30 minutes"}, {0, "0 minutes"},   {1.0 / 24, "1 hours"}, {30.0 / 24, "30 hours"},
        {47.4 / 24, "47 hours"},  {2, "2.0 days"},    {3, "3.0 days"},       {3.99, "4.0 days"},
        {4, "0.1 months"},        {45, "1.5 months"}, {199, "6.6 months"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgeText(c.days), c.text) << c.days;
}

TEST_F(OpenTest, FinishWritesTheTargetOrHandsTheFileBack) {
    // A row either has written set and gives the keys to expect in the target, or names the file
    // in other and leaves the keys empty, as they are not looked at.
    struct Row {
        const char* label;
        int page;
        std::function<void(TOpenProj&)> choose;
        bool written;         // the target was written
        std::string other;    // the file handed back
        std::string filename; // [project] "filename" of the target
        std::string pmf;      // [project] "pmf" of the target
    };
    // For a package the target's "filename" is the unpacked viewing project, while "pmf" keeps the
    // path of the package itself.
    const std::string viewer = PackageTargetFile();
    const std::vector<Row> rows = {
        {"map template", 0,
         [&](TOpenProj& frame) {
             // Setting the row from code is no click in Qt, so the handler is called by hand after
             // it.
             frame.ProjList->setCurrentRow(RowOf(frame.ProjList, "town.geo"));
             frame.ProjListClick();
             frame.TitleEdit->setText("My town");
         },
         true, "", "", "none"},
        {"terrain template", 0,
         [&](TOpenProj& frame) {
             frame.ProjList->setCurrentRow(RowOf(frame.ProjList, "hills.geo"));
             frame.ProjListClick();
         },
         false, m_hills, "", ""},
        {"recent map project", 1,
         [&](TOpenProj& frame) {
             frame.recentList->setCurrentRow(RowOf(frame.recentList, "roads.geo"));
             frame.recentListClick();
         },
         true, "", m_roads, "none"},
        {"picked terrain project", 1,
         [&](TOpenProj& frame) {
             // The answer has to be queued before the click, because the file dialog asks for it
             // while the handler runs.
             PickFileNext(m_work.path(), "valley.geo", FileTypeProject);
             frame.BrowseButClick();
         },
         false, m_valley, "", ""},
        {"picked package", 1,
         [&](TOpenProj& frame) {
             PickFileNext(m_work.path(), "city.pmf", FileTypePortableMap);
             frame.BrowseButClick();
         },
         true, "", viewer, m_work.file("city.pmf")},
        {"blank project", 0,
         [&](TOpenProj& frame) {
             frame.TitleEdit->setText("Ignored");
             frame.Button2Click();
         },
         true, "", "none", "none"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // An earlier row may have written the target, so it is reset for the check of an untouched
        // file.
        m_folder.write("target.geo", "[Project]\r\ntitle=Before\r\n");
        AddRecentProject(0, m_roads);
        TOpenProj frame;
        frame.ShowPage(row.page);
        row.choose(frame);
        // Finish succeeds in both outcomes; OtherFile is what tells the caller whether to go on
        // with another file.
        EXPECT_TRUE(frame.Finish(m_target)) << PackageErrorText();
        EXPECT_EQ(frame.OtherFile(), row.other);
        if (!row.written) {
            EXPECT_EQ(m_folder.read("target.geo"), "[Project]\r\ntitle=Before\r\n");
            continue;
        }
        EXPECT_EQ(Value(m_target, "project", "filename"), row.filename);
        EXPECT_EQ(Value(m_target, "project", "pmf"), row.pmf);
    }
}

TEST_F(OpenTest, ANewProjectTakesTheEditsAndTheDefaultScale) {
    TOpenProj frame;
    EXPECT_EQ(frame.AuthorEdit->text(), "Bob") << "from the preference";
    frame.ShowPage(0);
    // The first template, "default.geo", is made and chosen at once.
    ASSERT_GE(frame.ProjList->count(), 3);
    EXPECT_EQ(frame.ChosenFile(), ProjectFolderOfKind(0) + "default.geo");
    EXPECT_EQ(frame.ProjList->currentRow(), 0);

    frame.ProjList->setCurrentRow(RowOf(frame.ProjList, "town.geo"));
    frame.ProjListClick();
    EXPECT_EQ(frame.TitleEdit->text(), "Town");
    EXPECT_EQ(frame.AuthorEdit->text(), "Ann");
    frame.TitleEdit->setText("Kept");
    frame.ProjList->setCurrentRow(RowOf(frame.ProjList, "hills.geo"));
    // The template hills.geo has the title "none", so the typed text stays.
    frame.ProjListClick();
    EXPECT_EQ(frame.TitleEdit->text(), "Kept") << "a title of none leaves the edit as it was";

    // Town is clicked again because the last choice was the terrain template, which Finish would
    // hand back without writing the edits.
    frame.ProjList->setCurrentRow(RowOf(frame.ProjList, "town.geo"));
    frame.ProjListClick();
    frame.TitleEdit->setText("My town");
    frame.AuthorEdit->setText("Cy");
    ASSERT_TRUE(frame.Finish(m_target));
    EXPECT_EQ(Value(m_target, "project", "title"), "My town");
    EXPECT_EQ(Value(m_target, "project", "author"), "Cy");
    EXPECT_EQ(Value(m_target, "printer", "scale"), "5000");
    EXPECT_EQ(Value(PathOfConfigFile(), "Printer", "scale"), "5000") << "the default is written back";
    EXPECT_EQ(Value(m_town, "project", "title"), "Town") << "the template itself stays";

    // A blank project ignores the edits.
    frame.Button2Click();
    EXPECT_EQ(frame.Page(), -1);
    ASSERT_TRUE(frame.Finish(m_target));
    EXPECT_NE(Value(m_target, "project", "title"), "My town");
    EXPECT_EQ(ProjectKind(m_target), 0);
}

TEST_F(OpenTest, RecentEntriesTellTheirAgeAndCanBeRemoved) {
    // The older entry is written first, so finding it in row 1 shows that the page sorts by time
    // and does not keep the file's order.
    AddedDaysAgo(m_roads, 45);
    AddedDaysAgo(m_town, 0.5 / 24);
    TOpenProj frame;
    frame.ShowPage(1);
    ASSERT_EQ(frame.recentList->count(), 2);
    // Newest first.
    EXPECT_EQ(frame.RecentPath(0), m_town);
    EXPECT_EQ(frame.RecentPath(1), m_roads);

    // Points are taken from the drawn rectangles, so the test does not depend on font or row
    // height.
    const QRect second = frame.recentList->visualItemRect(frame.recentList->item(1));
    frame.recentListMouseMove(second.center());
    EXPECT_EQ(frame.InfoBox->toPlainText().toStdString(),
              ShortenedPath(m_roads, 45) + "\nLast opened: 1.5 months");
    const QRect first = frame.recentList->visualItemRect(frame.recentList->item(0));
    frame.recentListMouseMove(first.center());
    EXPECT_EQ(frame.InfoBox->toPlainText().toStdString(),
              ShortenedPath(m_town, 45) + "\nLast opened: 30 minutes");
    // A point 40 pixels below the last entry is still within reach of the handler but hits no
    // item.
    frame.recentListMouseMove(QPoint(second.center().x(), second.bottom() + 40));
    EXPECT_TRUE(frame.InfoBox->toPlainText().isEmpty()) << "off any entry";
    // The box is filled again first, as otherwise the next check would pass on a box that was
    // already empty.
    frame.recentListMouseMove(first.center());
    frame.FrameMouseMove();
    EXPECT_TRUE(frame.InfoBox->toPlainText().isEmpty()) << "over the frame";

    EXPECT_FALSE(frame.removeBut->isEnabled());
    frame.recentList->setCurrentRow(1);
    frame.recentListClick();
    EXPECT_EQ(frame.ChosenFile(), m_roads);
    EXPECT_TRUE(frame.removeBut->isEnabled());
    // Removing the entry also drops it as the chosen file, so Finish has nothing to work with and
    // fails.
    frame.removeButClick();
    EXPECT_FALSE(frame.removeBut->isEnabled());
    EXPECT_EQ(frame.recentList->count(), 1);
    EXPECT_TRUE(frame.ChosenFile().empty());
    EXPECT_FALSE(frame.Finish(m_target)) << "nothing is chosen";
    // The stored list is read again to show that the removal went beyond the widget.
    std::vector<std::string> left;
    ReadRecentProjects(0, left);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find(m_town), std::string::npos);
}

TEST_F(OpenTest, TheDialogWritesOnOkOnlyAndHandsBackAnotherKind) {
    AddRecentProject(0, m_roads);
    std::string other = "stale";
    // The callback is set up before the call, since OpenProjectDialog does not return until the
    // dialog is closed.
    WhenFrameShows<TOpenProj>([](TKTdlg* shell, TOpenProj*) { shell->CancelBut->click(); });
    EXPECT_FALSE(OpenProjectDialog(m_target, 1, other));
    EXPECT_EQ(m_folder.read("target.geo"), "[Project]\r\ntitle=Before\r\n");

    WhenFrameShows<TOpenProj>([&](TKTdlg* shell, TOpenProj* frame) {
        EXPECT_EQ(shell->windowTitle(), "Open project");
        frame->recentList->setCurrentRow(RowOf(frame->recentList, "roads.geo"));
        frame->recentListClick();
        shell->OKBut->click();
    });
    EXPECT_TRUE(OpenProjectDialog(m_target, 1, other));
    // The old text "stale" must be cleared, or the caller would take it for a file handed back.
    EXPECT_EQ(other, "");
    EXPECT_EQ(Value(m_target, "project", "filename"), m_roads);

    // The run before wrote roads.geo into the target, so the title is put back for the last check.
    m_folder.write("target.geo", "[Project]\r\ntitle=Before\r\n");
    WhenFrameShows<TOpenProj>([&](TKTdlg*, TOpenProj* frame) {
        PickFileNext(m_work.path(), "valley.geo", FileTypeProject);
        // No click on OK follows, because a picked file ends the dialog by itself.
        frame->BrowseBut->click();
    });
    EXPECT_TRUE(OpenProjectDialog(m_target, 1, other)) << "browsing closes the dialog with OK";
    EXPECT_EQ(other, m_valley);
    EXPECT_EQ(m_folder.read("target.geo"), "[Project]\r\ntitle=Before\r\n");
}

TEST_F(OpenTest, RecentPageLooksAsBefore) {
    AddedDaysAgo(m_roads, 3);
    AddedDaysAgo(m_town, 1);
    auto* frame = new TOpenProj;
    frame->ShowPage(1);
    frame->recentList->setCurrentRow(0);
    // The mismatch text is empty when the picture agrees with the stored one, and otherwise shows
    // up in the failure.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Open project"),
                                          std::string(KTX_PROJECT_TEST_DATA) + "/open_recent.png"),
              "");
}
