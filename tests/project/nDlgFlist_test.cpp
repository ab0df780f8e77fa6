// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nDlgFlist.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nZip.h"
#include "platform/Locale.h"
#include "platform/MessageService.h"
#include "tests/project/ArchiveFixture.h"
#include "tests/project/ProjectDialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace archivetest;
using namespace projecttest;

namespace {

// Turns the out-parameter of IniText into a return value, so that a lookup can stand inside
// EXPECT_EQ. A lookup that leaves the text alone reads as an empty string.
std::string Value(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    return value;
}

class FlistTest : public ProjectDialogTest {
protected:
    // Holds what the tests export, apart from the project's own folder, so that FolderTree shows
    // nothing but the output.
    testsupport::TempFolder m_other;

    // A saved project in the work folder and its working copy in the temporary folder, as the
    // map frame keeps them: the copy names the project and has a style set of its own.
    std::string MakeWorkingCopy() {
        m_work.write("maps/roads.dra", std::string(1200, 'r'));
        m_work.write("maps/roads.dbf", std::string(34, 'd'));
        // The two style sets differ in length, 12 bytes here and 14 in the working copy, so the
        // total size tells which of them was counted.
        m_work.write("roads.stl", "saved styles");
        // Directory and database are written as absolute paths, which gives the reduction
        // something to shorten. The returned path goes into the working copy's "filename" key.
        const std::string real = m_work.write(
            "roads.geo", "[Project]\r\ntitle=Roads\r\n[Map]\r\nlayers=1\r\n[Map-layer 1]\r\nfiles=1\r\n"
                         "directory=" +
                             m_work.file("maps") + "\r\nfile 1=roads.dra\r\nDatabase=" +
                             m_work.file("maps/roads.dbf") + "\r\nstyles=default\r\n");
        m_folder.write("KT1.stl", "working styles");
        return m_folder.write("KT1.geo",
                              "[Project]\r\ntitle=Roads\r\nfilename=" + real +
                                  "\r\n[Map]\r\nlayers=1\r\nstyle set=" + m_folder.file("KT1.stl") +
                                  "\r\noriginal styles=" + m_work.file("roads.stl") +
                                  "\r\n[Map-layer 1]\r\nfiles=1\r\ndirectory=" + m_work.file("maps") +
                                  "\r\nfile 1=roads.dra\r\nDatabase=" + m_work.file("maps/roads.dbf") +
                                  "\r\nstyles=default\r\n");
    }
};

} // namespace

TEST_F(FlistTest, ListsTheProjectAndItsFilesWithTheirTotalSize) {
    const std::string working = MakeWorkingCopy();
    TDlgFlist frame;
    frame.Load(working);
    // The working copy's own style set stands as the project's saved one.
    // The members keep the order of their paths, the style set's from the working copy's place.
    Strings lines = frame.Lines();
    // Stops the test before front() and begin() + 1, which are undefined on an empty list.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), m_work.file("roads.geo"));
    // The project must come first, so it stays out of the sort. The order of the rest depends on
    // where the temporary folders lie on this machine.
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines, (Strings{m_work.file("roads.geo"), m_work.file("maps/roads.dbf"),
                              m_work.file("maps/roads.dra"), m_work.file("roads.stl")}));
    // The project file holds folder paths whose length changes from run to run, so its size is
    // read. The rest is fixed: 34 for the dbf, 1200 for the dra and 12 for the saved style set.
    const int64_t total = static_cast<int64_t>(m_work.read("roads.geo").size()) + 34 + 1200 + 12;
    EXPECT_EQ(frame.TotalSize(), total);
    EXPECT_EQ(frame.Label1->text().toStdString(),
              "Total size = " + IntegerWithThousandsSeparator(total, platform::LocaleThousandsSeparator()) +
                  " bytes");
    EXPECT_EQ(frame.Button1->text().toStdString(), "Copy the project and all of its components");
    // The four names share the stem "roads" and differ in extension alone, so the extension counts
    // in the comparison.
    EXPECT_TRUE(frame.NamesAreUnique());
    EXPECT_TRUE(platform::RecordedMessages().empty());

    // The added path exists as text in the memo alone, so the check must read the memo.
    // "ROADS.dra" clashes with "roads.dra", which shows that case is ignored.
    frame.Memo1->appendPlainText(QString::fromStdString(m_other.file("ROADS.dra")));
    EXPECT_FALSE(frame.NamesAreUnique());
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.caption, "Export failure");
    EXPECT_EQ(platform::RecordedMessages()[0].request.text,
              "This project contains two files of the same name in different directories");
}

TEST(ReducedProjectLine, AbsolutePathsBecomeFileNames) {
    // A value is cut to its file name when it starts with a drive or a slash, and a link loses its
    // "doc," prefix too. Relative paths, web addresses, section headers, empty values and lines
    // without an equals sign must come back unchanged.
    const struct {
        const char* line;
        const char* reduced;
    } cases[] = {
        {"file 1=c:\\maps\\roads.dra", "file 1=roads.dra"},
        {"style set=/home/ann/styles/roads.stl", "style set=roads.stl"},
        {"guide map=D:/maps/guide.bmp", "guide map=guide.bmp"},
        {"link-1=doc,c:\\docs\\notes.doc", "link-1=notes.doc"},
        {"directory=maps", "directory=maps"},
        {"file 1=maps\\roads.dra", "file 1=maps\\roads.dra"},
        {"web=http://example.org/a/b.htm", "web=http://example.org/a/b.htm"},
        {"[Map-layer 1]", "[Map-layer 1]"},
        {"c:\\no equals sign", "c:\\no equals sign"},
        {"title=", "title="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReducedProjectLine(c.line), c.reduced) << c.line;
    // The path after the equals sign is 3 + 400 + 10 = 413 characters long.
    const std::string longPath = "file 1=c:\\" + std::string(400, 'a') + "\\roads.dra";
    EXPECT_EQ(ReducedProjectLine(longPath), "file 1=roads.dra") << "no cut at 255 characters";
}

TEST_F(FlistTest, CopyPutsTheReducedProjectAndItsFilesIntoTheChosenFolder) {
    const std::string working = MakeWorkingCopy();
    TDlgFlist frame;
    frame.Load(working);
    // The closing slash lets file names be appended directly below.
    const std::string target = m_other.file("copy/");
    // The folder picker offers the folder itself; a new folder is named by typing after it.
    WhenFrameShows<TFilePickold>([&](TKTdlg* shell, TFilePickold* picker) {
        picker->ShowFolder(m_other.path());
        picker->Edit1->setText(picker->Edit1->text() + "copy");
        shell->OKBut->click();
    });
    frame.Button1Click();
    // The tree is flat: the files from "maps" land beside the project, with no subfolder made for
    // them.
    EXPECT_EQ(FolderTree(target), (Strings{"roads.dbf", "roads.dra", "roads.geo", "roads.stl"}));
    EXPECT_EQ(Value(target + "roads.geo", "Map", "style set"), "KT1.stl");
    // The directory value is an absolute path too, so the same rule leaves its last part.
    EXPECT_EQ(Value(target + "roads.geo", "Map-layer 1", "directory"), "maps");
    EXPECT_EQ(Value(target + "roads.geo", "Project", "filename"), "roads.geo");
    EXPECT_EQ(Value(target + "roads.geo", "Map-layer 1", "Database"), "roads.dbf");
    EXPECT_EQ(m_other.read("copy/roads.dra"), std::string(1200, 'r'));

    // Without the project file the temporary blank project is copied as "unnamed.geo".
    TDlgFlist unsaved;
    // This replaces the working copy with a blank project, while Load is given a file that does
    // not exist.
    m_folder.write("KT1.geo", "[Project]\r\nstyle set=/a/b.stl\r\n");
    unsaved.Load(m_folder.file("gone.geo"));
    // The argument supplies the folder but not the name: "named.geo" is asked for and
    // "unnamed.geo" is written.
    EXPECT_TRUE(unsaved.CopyProjectReduced(m_other.file("named.geo")));
    EXPECT_EQ(m_other.read("unnamed.geo"), "[Project]\r\nstyle set=b.stl\r\n");
}

TEST_F(FlistTest, TheZipHoldsTheProjectRootedToItsOwnFolder) {
    const std::string working = MakeWorkingCopy();
    TDlgFlist frame;
    frame.Load(working);
    // The answer to the picker is set up before the click, because the picker opens during
    // Button2Click.
    CancelPickerNext();
    frame.Button2Click();
    EXPECT_TRUE(platform::RecordedMessages().empty()) << "a cancelled choice does nothing";

    NameFileNext(m_other.path(), "roads.zip");
    frame.Button2Click();
    const std::vector<std::string> posted = Posted();
    // Counted after both clicks, so a save command from the cancelled one would make it two.
    EXPECT_EQ(std::count(posted.begin(), posted.end(), "1004:0"), 1) << "the project is saved first";
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "done");
    const std::string archive = m_other.file("roads.zip");
    // Unpacking into a subfolder keeps the archive itself out of the tree compared next.
    ASSERT_TRUE(UnzipAll(archive, m_other.file("out")));
    EXPECT_EQ(FolderTree(m_other.file("out/")),
              (Strings{"roads.dbf", "roads.dra", "roads.geo", "roads.stl"}));
    const std::string copy = m_other.file("out/roads.geo");
    // Unlike the folder copy, which holds "maps" here, the zipped project points at its own folder
    // by the marker "<root>".
    EXPECT_EQ(Value(copy, "Map-layer 1", "directory"), "<root>");
    EXPECT_EQ(Value(copy, "Map-layer 1", "file 1"), "roads.dra");
    // The saved project itself is as it was, and no work copy is left behind.
    EXPECT_EQ(Value(m_work.file("roads.geo"), "Map-layer 1", "directory"), m_work.file("maps"));
    // rfind with position 0 tests for a prefix: "flist-1" gives 0, while a name that starts
    // otherwise gives npos.
    for (const std::string& name : FolderTree(TempFolder()))
        EXPECT_NE(name.rfind("flist-", 0), 0u) << name;
}

TEST_F(FlistTest, FrameLooksAsBefore) {
    const std::string working = MakeWorkingCopy();
    auto* frame = new TDlgFlist;
    frame->Load(working);
    // Paths of this run's folders would differ from run to run: the picture shows fixed ones.
    frame->Memo1->setPlainText("/maps/roads.geo\n/maps/roads.dbf\n/maps/roads.dra\n/maps/roads.stl");
    // A fixed text also keeps the machine's thousands separator and the varying project size out
    // of the picture.
    frame->Label1->setText("Total size = 1,492 bytes");
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Files"),
                                          std::string(KTX_PROJECT_TEST_DATA) + "/file_list.png"),
              "");
}
