// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/au_filepick.h"

#include "base/nFilePick2.h"
#include "tests/base/FilePickFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

using testsupport::FilePickTest;
using testsupport::WhenModalShows;

namespace {

// Drives the folder form of the file picker, both as a modal dialog and as a plain object that is
// never shown, over real files in the fixture's map folder. The modal tests queue a click before
// the call that blocks; the others set folder and types directly, then compare the rows of the
// tree and the files on disk. RowsOf gives the top-level names in display order, so one comparison
// checks filter and sorting together.
std::vector<std::string> RowsOf(const QTreeWidget* tree) {
    std::vector<std::string> rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows.push_back(tree->topLevelItem(i)->text(0).toStdString());
    return rows;
}

// Compares names exactly, case included, and gives nullptr when no top-level row matches. The row
// belongs to the tree, so look it up again after anything that lists the folder anew.
QTreeWidgetItem* RowNamed(const QTreeWidget* tree, const std::string& name) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0).toStdString() == name)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

} // namespace

TEST_F(FilePickTest, FolderFormOkGivesTheFolderAndNoneGivesFalse) {
    std::filesystem::create_directories(Maps() + "sheets");
    RememberLocation(5, Maps() + "sheets/");
    // The click must be arranged first, because the chooser call below doesn't return until its
    // modal form closes.
    WhenModalShows([](QWidget* modal) { static_cast<TFilePick*>(modal)->Button4->click(); });
    std::string folder = "unchanged";
    EXPECT_FALSE(ChooseFolderWithShellTree(5, folder));
    // A cancelled choice leaves the caller's text as it was.
    EXPECT_EQ(folder, "unchanged");

    WhenModalShows([](QWidget* modal) { static_cast<TFilePick*>(modal)->Button1->click(); });
    EXPECT_TRUE(ChooseFolderWithShellTree(5, folder));
    EXPECT_EQ(folder, Maps() + "sheets/");
    // The folder form does not remember the choice.
    EXPECT_EQ(Stored("files.ini", "locations", "5"), Maps() + "sheets/");
}

TEST_F(FilePickTest, FolderFormListsSubfoldersThenFilesOfTheType) {
    MapFile("roads.dra", std::string(2048, 'r'));
    MapFile("notes.txt");
    std::filesystem::create_directories(Maps() + "sheets");
    TFilePick form;
    form.FolderMode = true;
    form.SetTypes("*");
    form.SetFolder(Maps());
    // The form is never shown, so isVisible would be false in either case; isVisibleTo asks
    // whether the list would appear along with the form.
    EXPECT_FALSE(form.TypeList->isVisibleTo(&form));
    EXPECT_EQ(form.Label2->text().toStdString(), WithoutTrailingSeparator(Maps()));
    EXPECT_EQ(form.Label3->text().toStdString(), "/");
    EXPECT_EQ(RowsOf(form.TreeView1), (std::vector<std::string>{"sheets", "notes.txt", "roads.dra"}));
    EXPECT_EQ(form.windowTitle().toStdString(),
              "Choose directory: " + form.TypeList->currentText().toStdString());
    // File rows are only shown in folder mode.
    EXPECT_EQ(RowNamed(form.TreeView1, "roads.dra")->foreground(0).color(), QColor(192, 192, 192));

    QTreeWidgetItem* roads = RowNamed(form.TreeView1, "roads.dra");
    // Expanding the row brings up its two detail lines; the size is that of the 2048 letters
    // written above.
    roads->setExpanded(true);
    ASSERT_EQ(roads->childCount(), 2);
    EXPECT_EQ(roads->child(0)->text(0).toStdString(), "File size: 2048 bytes");

    form.SetTypes("dra,txt");
    EXPECT_TRUE(form.TypeList->isVisibleTo(&form));
    // Of the two types only the first filters the list at this point, so notes.txt is left out.
    // Subfolders appear whatever the type.
    EXPECT_EQ(RowsOf(form.TreeView1), (std::vector<std::string>{"sheets", "roads.dra"}));

    // A click on a folder row moves the form into that folder, which is empty here, so no rows
    // remain.
    form.TreeView1Click(RowNamed(form.TreeView1, "sheets"));
    EXPECT_EQ(form.ChosenFolder(), Maps() + "sheets/");
    EXPECT_EQ(RowsOf(form.TreeView1), std::vector<std::string>{});
}

TEST_F(FilePickTest, FolderFormRenamesWithoutReplacingAnotherFile) {
    MapFile("a.dra", "first");
    MapFile("B.dra", "second");
    TFilePick form;
    form.SetFolder(Maps());
    QTreeWidgetItem* a = RowNamed(form.TreeView1, "a.dra");
    ASSERT_NE(a, nullptr);

    // Another file whose name differs only in case is never replaced.
    EXPECT_FALSE(form.RenameFileNode(a, "b.dra"));
    EXPECT_EQ(a->text(0).toStdString(), "a.dra");
    EXPECT_EQ(m_root.read("maps/B.dra"), "second");
    EXPECT_EQ(m_root.read("maps/a.dra"), "first");
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "\"" + Maps() + "b.dra\" already exists");

    // The file's own name in another case is a rename.
    EXPECT_TRUE(form.RenameFileNode(a, "A.dra"));
    EXPECT_EQ(m_root.read("maps/A.dra"), "first");

    // With a type chosen the name gets its extension, a trailing dot dropped first; the refusal
    // looks at the name that would be made.
    form.SetTypes("dra");
    // Setting the types lists the folder again, so the row is looked up afresh rather than reached
    // through the earlier pointer.
    QTreeWidgetItem* renamed = RowNamed(form.TreeView1, "A.dra");
    ASSERT_NE(renamed, nullptr);
    // The dot is dropped and the extension added, giving "b.dra", which clashes with B.dra;
    // "roads." becomes "roads.dra" and is free.
    EXPECT_FALSE(form.RenameFileNode(renamed, "b."));
    EXPECT_TRUE(form.RenameFileNode(renamed, "roads."));
    EXPECT_EQ(renamed->text(0).toStdString(), "roads.dra");
    EXPECT_EQ(m_root.read("maps/roads.dra"), "first");

    // An edit in the tree renames too.
    renamed->setText(0, QStringLiteral("rivers.dra"));
    // QTreeWidget reports setText through itemChanged, as it does for a finished edit, so no
    // editor has to be opened to reach the form's renaming.
    EXPECT_EQ(m_root.read("maps/rivers.dra"), "first");
}
