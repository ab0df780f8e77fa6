// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLayFiles.h"

#include "base/nFileList.h"
#include "tests/project/LaySetUpFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

namespace {

using projecttest::LaySetUpTest;

// Runs the files page on a project with one layer whose directory is the test's own folder. The
// page writes its edits straight into the project file, with no OK step, so the tests act on its
// widgets and at once read the keys back through Stored.
class LayFilesTest : public LaySetUpTest {
protected:
    std::unique_ptr<TLayFiles> Page(const std::string& keys) {
        // The caller's keys come last so that they land in the section of layer 1.
        m_project =
            Project("[Map]\r\nlayers=1\r\n[Map-layer 1]\r\ndirectory=" + m_folder.path() + "\r\n" + keys);
        auto page = std::make_unique<TLayFiles>();
        // The project has to be set before LoadLayer, which is given nothing but a section name.
        page->SetProjectFile(m_project);
        page->LoadLayer("Map-layer 1");
        return page;
    }
    std::string Stored(const std::string& key) const { return Key(m_project, "Map-layer 1", key); }
    std::string m_project;
};

TEST_F(LayFilesTest, AddedFilesCountOnWithoutTheirFolders) {
    auto page = Page("file type=DRA\r\nfiles=2\r\nfile 1=a.dra\r\nfile 2=b.dra\r\n");
    EXPECT_EQ(page->Extension(), "dra");
    EXPECT_EQ(page->Folder(), m_folder.path());
    EXPECT_EQ(page->TitleEdit->text(), "none");
    EXPECT_EQ(page->FileList->FileCount(), 2);
    // Covers a file in the layer's folder, one from elsewhere, a CRLF ending, a blank line and a
    // bare name. Two stored files plus three listed ones make 5; the blank line adds none, and the
    // list file is deleted once read.
    const std::string list =
        m_folder.write("result.txt", m_folder.path() + "c.dra\n/other/d.dra\r\n\ne.dra\n");
    page->AddListedFiles(list);
    EXPECT_EQ(Stored("files"), "5");
    EXPECT_EQ(Stored("file 3"), "c.dra");
    EXPECT_EQ(Stored("file 4"), "d.dra");
    EXPECT_EQ(Stored("file 5"), "e.dra");
    EXPECT_EQ(page->FileList->FileCount(), 5);
    EXPECT_TRUE(page->DeleteBut->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(list));
}

TEST_F(LayFilesTest, RemovingAFileShiftsTheLaterKeys) {
    auto page = Page("files=3\r\nfile 1=a.dra\r\nfile 2=b.dra\r\nfile 3=c.dra\r\n");
    EXPECT_FALSE(page->DeleteBut->isEnabled()) << "nothing is selected yet";
    page->FileList->fileView->setCurrentItem(page->FileList->fileView->topLevelItem(0));
    page->FileSelected();
    ASSERT_TRUE(page->DeleteBut->isEnabled());
    // Removing file 1 of 3 moves b.dra from key 2 to 1 and c.dra from 3 to 2, then drops key 3, so
    // the numbering keeps no gap.
    page->DeleteBut->click();
    EXPECT_EQ(Stored("files"), "2");
    EXPECT_EQ(Stored("file 1"), "b.dra");
    EXPECT_EQ(Stored("file 2"), "c.dra");
    EXPECT_EQ(Stored("file 3"), "<missing>");
    EXPECT_EQ(page->FileList->FileCount(), 2);
    EXPECT_EQ(page->FileList->fileView->topLevelItem(0)->text(0), "b.dra");
}

TEST_F(LayFilesTest, ASingleFileCannotBeRemovedAndTheTitleIsWrittenAsTyped) {
    auto page = Page("name=roads\r\nfiles=1\r\nfile 1=a.dra\r\n");
    page->FileList->fileView->setCurrentItem(page->FileList->fileView->topLevelItem(0));
    page->FileSelected();
    // The button stays off even with the file selected, so a layer cannot lose its last file here.
    EXPECT_FALSE(page->DeleteBut->isEnabled());
    int changes = 0;
    page->OnLayerChanged = [&changes] { ++changes; };
    // In Qt setText emits textChanged but not textEdited, so the name is stored while the callback
    // stays silent.
    page->TitleEdit->setText("main roads");
    EXPECT_EQ(Stored("name"), "main roads");
    EXPECT_EQ(changes, 0) << "only typing tells the host";
}

TEST_F(LayFilesTest, ADamagedCountListsOnlyWhatTheSectionHolds) {
    // The section holds three keys, so the list has to be limited by its contents; trusting the
    // count would mean two thousand million rows.
    auto page = Page("files=2000000000\r\nfile 1=a.dra\r\n");
    EXPECT_LE(page->FileList->FileCount(), 4);
}

} // namespace
