// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStyleLib.h"

#include "base/nDefault_paths.h"
#include "base/nUtils.h"
#include "platform/WindowMessages.h"
#include "styles/nStyleFile.h"
#include "tests/styles/StyleSetFixture.h"
#include "tests/support/DialogFixture.h"

#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <fstream>

using namespace stylesettest;

class StyleLibraryTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, because the library folder used next lies inside its
        // m_folder.
        DialogTest::SetUp();
        std::filesystem::create_directories(StyleLibraryFolder());
        WriteStyleSet(StyleLibraryFolder() + "roads.stl", 3, kStyleRecordNamed);
        WriteStyleSet(StyleLibraryFolder() + "water.stl", 2, kStyleRecordNamed);
        // This file must not show up as a set in the lists. The temporary stream closes at the end
        // of the statement, so the text is on disk before a test starts.
        std::ofstream(StyleLibraryFolder() + "notes.txt") << "not a set";
    }
    // Gives the first row with this path, or -1 if there is none. In setCurrentRow, -1 means no
    // selection, so a missing set makes the following call on the selection fail.
    static int RowOf(const TStyleLib& library, const std::string& path) {
        const std::vector<std::string> paths = library.Paths();
        const auto found = std::find(paths.begin(), paths.end(), path);
        return found == paths.end() ? -1 : static_cast<int>(found - paths.begin());
    }
};

TEST_F(StyleLibraryTest, NamesOfNewSetsStayInTheLibrary) {
    const std::string folder = StyleLibraryFolder();
    EXPECT_EQ(folder, m_folder.path() + "Style library/");
    struct Row {
        const char* name;
        std::string path;
    };
    // The extension is added unless it is already ".stl", so "roads.v2" keeps its dot and becomes
    // "roads.v2.stl". Empty names, ".." and names with either kind of slash give an empty path,
    // which keeps new sets inside the library folder.
    for (const Row& row :
         {Row{"roads", folder + "roads.stl"}, Row{"roads.stl", folder + "roads.stl"},
          Row{"roads.v2", folder + "roads.v2.stl"}, Row{"a.b", folder + "a.b.stl"}, Row{"", ""},
          Row{"..", ""}, Row{"../ktd", ""}, Row{"sub/x", ""}, Row{"sub\\x", ""}})
        EXPECT_EQ(NewLibrarySetPath(row.name), row.path) << row.name;

    std::vector<std::string> names;
    EXPECT_TRUE(ListLibraryStyleSets(names));
    EXPECT_EQ(names, (std::vector<std::string>{"roads", "water"}));
}

TEST_F(StyleLibraryTest, ButtonsNeedASelectedSet) {
    TStyleLib library;
    ASSERT_EQ(library.Paths().size(), 2u);
    EXPECT_FALSE(library.RenameButton->isEnabled());
    EXPECT_FALSE(library.EditButton->isEnabled());
    // With no row selected the call reports failure and leaves the list alone, so it does not rely
    // on the disabled buttons.
    EXPECT_FALSE(library.RemoveSelected());
    library.List->setCurrentRow(0);
    EXPECT_TRUE(library.RenameButton->isEnabled());
    EXPECT_TRUE(library.ExportButton->isEnabled());
}

TEST_F(StyleLibraryTest, ImportReplacesTheLibraryCopyAndAddsARow) {
    const std::string outside = m_folder.path() + "roads.stl";
    // Seven styles against three in the library's own "roads.stl" make it visible which of the two
    // files is there after the import.
    WriteStyleSet(outside, 7, kStyleRecordOnly);
    TStyleLib library;
    ASSERT_TRUE(library.ImportSet(outside));
    const std::string target = StyleLibraryFolder() + "roads.stl";
    EXPECT_EQ(StyleCount(target), 7);
    const std::vector<std::string> paths = library.Paths();
    // The path was listed before and the import adds a row without looking for it, so it is now
    // there twice. With "water.stl" that makes three rows, and the failed import below must leave
    // it at three.
    EXPECT_EQ(std::count(paths.begin(), paths.end(), target), 2);

    EXPECT_FALSE(library.ImportSet(m_folder.path() + "missing.stl"));
    EXPECT_EQ(library.Paths().size(), 3u);
    EXPECT_FALSE(platform::RecordedMessages().empty());
}

TEST_F(StyleLibraryTest, RenameRemoveAndExportChangeTheListOnlyWhenDone) {
    TStyleLib library;
    const std::string roads = StyleLibraryFolder() + "roads.stl";
    library.List->setCurrentRow(RowOf(library, roads));
    ASSERT_TRUE(library.RenameSelected("lanes"));
    const std::string lanes = StyleLibraryFolder() + "lanes.stl";
    EXPECT_TRUE(std::filesystem::exists(lanes));
    EXPECT_FALSE(std::filesystem::exists(roads));
    EXPECT_EQ(library.SelectedPath(), lanes);
    // A name that leads out of the library is refused before anything moves, so the selected row
    // keeps its path.
    EXPECT_FALSE(library.RenameSelected("../escape"));
    EXPECT_EQ(library.SelectedPath(), lanes);

    // Onto itself (in other letter case) nothing happens; elsewhere the set is copied.
    std::string upper = lanes;
    // "lanes.stl" has 9 characters, so the 5 replaced from size - 9 are exactly the name without
    // its extension.
    upper.replace(upper.size() - 9, 5, "LANES");
    EXPECT_FALSE(library.ExportSelected(upper));
    // This shows that no second file was written. It needs a file system that tells upper and
    // lower case apart.
    EXPECT_FALSE(std::filesystem::exists(upper));
    const std::string exported = m_folder.path() + "exported.stl";
    ASSERT_TRUE(library.ExportSelected(exported));
    EXPECT_EQ(ReadBytes(exported), ReadBytes(lanes));

    // A set that went away meanwhile cannot be renamed: the row stays as it was.
    std::filesystem::remove(lanes);
    // Cleared so that the count below covers the failed rename alone, which must report exactly
    // one message.
    platform::ClearRecordedMessages();
    EXPECT_FALSE(library.RenameSelected("paths"));
    EXPECT_EQ(library.SelectedPath(), lanes);
    EXPECT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_FALSE(library.ExportSelected(exported + "2"));
    EXPECT_FALSE(std::filesystem::exists(exported + "2"));

    // Removing works although the set's file is already gone: the row is dropped and only
    // "water.stl" is left.
    ASSERT_TRUE(library.RemoveSelected());
    EXPECT_EQ(library.Paths(), std::vector<std::string>{StyleLibraryFolder() + "water.stl"});
}

TEST_F(StyleLibraryTest, NewSetsAreMadeSelectedAndSentToTheEditor) {
    TStyleLib library;
    ASSERT_TRUE(library.CreateSet("parks"));
    const std::string parks = StyleLibraryFolder() + "parks.stl";
    EXPECT_EQ(library.SelectedPath(), parks);
    EXPECT_EQ(StyleCount(parks), 10);
    EXPECT_FALSE(library.CreateSet("a/b"));

    const std::string list = m_folder.path() + "list.txt";
    // Each line makes one style: the name, then a fill colour as three plain numbers or as a named
    // field. Both forms are tried.
    std::ofstream(list) << "Forest, 0, 128, 0\nWater, fill colour=0,0,255\n";
    // The name already ends in ".stl" and must not get the extension twice.
    ASSERT_TRUE(library.CreateSetFromText(list, "land.stl"));
    const std::string land = StyleLibraryFolder() + "land.stl";
    EXPECT_EQ(library.SelectedPath(), land);
    std::string name;
    ReadStyleName(land, 1, name);
    EXPECT_EQ(name, "Water");

    // A list without styles must leave nothing behind, neither a file in the library nor a row.
    std::ofstream(m_folder.path() + "empty.txt") << "";
    EXPECT_FALSE(library.CreateSetFromText(m_folder.path() + "empty.txt", "none"));
    EXPECT_FALSE(std::filesystem::exists(StyleLibraryFolder() + "none.stl"));
    EXPECT_EQ(RowOf(library, StyleLibraryFolder() + "none.stl"), -1);
}

// The edit request carries the set's path in a global atom.
TEST_F(StyleLibraryTest, EditPostsTheSetInAnAtom) {
    // Declared before the window, whose handler holds a reference to it, so it is destroyed after
    // the window.
    std::vector<std::string> received;
    platform::MessageWindow main(
        "",
        [&received](uint32_t message, platform::MessageParam wParam,
                    platform::MessageLong lParam) -> platform::MessageLong {
            if (message == InternalCommandMessage && wParam == kEditStyleSetCommand) {
                // The name is read before the atom is deleted. The receiver has to delete it,
                // because the sender cannot know when the posted message has been handled.
                received.push_back(platform::GlobalGetAtomName(static_cast<uint16_t>(lParam)).value_or("?"));
                platform::GlobalDeleteAtom(static_cast<uint16_t>(lParam));
            }
            return 0;
        });
    RegisterCommandMessages();
    const platform::WindowId saved = MainFormWindow();
    SetMainFormWindow(main.Handle());
    TStyleLib library;
    library.List->setCurrentRow(1);
    EXPECT_TRUE(library.EditSelected());
    // The request is posted, not sent, so the handler runs only when events are processed. That
    // must happen while this window is still registered as the main form.
    QApplication::processEvents();
    SetMainFormWindow(saved);
    EXPECT_EQ(received, std::vector<std::string>{StyleLibraryFolder() + "water.stl"});
}

TEST_F(StyleLibraryTest, TheChooserOffersTheDefaultSetFirstWhenAsked) {
    // The button belongs to the test and is declared before the choosers, which only get a pointer
    // to it, so it outlives them.
    QPushButton ok;
    {
        TStyMan2 chooser(nullptr, true, &ok);
        ASSERT_EQ(chooser.List->count(), 3);
        EXPECT_EQ(chooser.List->item(0)->text().toStdString(), "Default style set");
        EXPECT_FALSE(ok.isEnabled());
        chooser.List->setCurrentRow(0);
        // Setting the row in code does not emit Qt's click signal, so the handler is called
        // directly. It enables the OK button and records the choice.
        chooser.ListClick();
        EXPECT_TRUE(ok.isEnabled());
        EXPECT_EQ(chooser.Chosen(), DefaultStyleSetPath());
        // The choice can also be read through PathOfStyleLibrary, without the chooser object.
        EXPECT_EQ(chooser.Chosen(), PathOfStyleLibrary());
    }
    TStyMan2 chooser(nullptr, false, &ok);
    ASSERT_EQ(chooser.List->count(), 2);
    chooser.List->setCurrentRow(0);
    chooser.ListClick();
    EXPECT_EQ(chooser.Chosen(), StyleLibraryFolder() + "roads.stl");

    // With the library folder gone the chooser still opens, with an empty list.
    std::filesystem::remove_all(StyleLibraryFolder());
    TStyMan2 empty(nullptr, false, &ok);
    EXPECT_EQ(empty.List->count(), 0);
}
