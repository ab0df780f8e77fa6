// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nsymbMaker.h"

#include "base/bPolyIni.h"
#include "platform/InputQuery.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "styles/nSymbFolder.h"
#include "tests/support/DialogFixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the symbol set editor through its widgets and checks what it leaves on disk. A set is a
// folder with an index, symbol.ini, and one metafile per symbol, and the configuration file maps
// the set's code to the path of its packed .syb file. Tests write their sets first and only then
// build the TSymbMaker, which lists them when constructed. Answers to input boxes, messages and
// modal dialogs are arranged before the click or call that opens them, and the INI files are read
// back afterwards.
class SymbolSetTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_folder.write("ktd.ini", "[symbol sets]\n");
        platform::ClearRecordedInputs();
    }
    // A set folder with symbols named after the letters, each with a metafile "<n>.emf".
    std::string WriteSet(const std::string& name, const std::vector<std::string>& symbols, int code) {
        const std::string folder = SymbolsFolder() + name + "/";
        std::filesystem::create_directories(folder);
        std::string ini = "[set]\nentries=" + std::to_string(symbols.size()) +
                          "\ncode=" + std::to_string(code) + "\nname=" + name + "\ncreator=me\ndate=45000\n";
        // Symbols are numbered from 1 while the vector counts from 0, so the first name goes to
        // "[symbol 1]" with "1.emf". Section, file and code agree at the start, which lets a test
        // see later which entry has moved.
        for (size_t i = 0; i < symbols.size(); ++i) {
            const std::string number = std::to_string(i + 1);
            ini += "[symbol " + number + "]\nname=" + symbols[i] + "\nfile=" + number +
                   ".emf\ncode=" + number + "\nhot x=50.000000\nhot y=50.000000\n";
            // The temporary stream closes at the end of the statement, so the content is on disk
            // before a dialog looks for it.
            std::ofstream(folder + number + ".emf") << "metafile " << symbols[i];
        }
        std::ofstream(folder + "symbol.ini") << ini;
        // This enters only the path of the pack, for example 11 with "Trees.syb"; the pack itself
        // is not created. A .syb file found later was therefore written by the code under test.
        IniWriteText(PathOfConfigFile(), "symbol sets", std::to_string(code), ConfigFolder + name + ".syb");
        return folder + "symbol.ini";
    }
    // The marker tells an absent key from one that is there with an empty value.
    static std::string Text(const std::string& file, const std::string& section, const std::string& key) {
        return platform::ReadProfileValue(file, section, key).value_or("<missing>");
    }
    // Rows are looked up by exact text, so tests need not rely on the order of the list; -1 means
    // the text is not there.
    static int Row(QListWidget* list, const char* text) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text)
                return i;
        return -1;
    }
};

TEST_F(SymbolSetTest, DeletingTheSecondOfThreeMovesTheThirdDown) {
    const std::string ini = WriteSet("Trees", {"oak", "ash", "elm"}, 11);
    EXPECT_TRUE(DeleteSymbolEntry(ini, 2));
    EXPECT_EQ(Text(ini, "symbol 1", "name"), "oak");
    EXPECT_EQ(Text(ini, "symbol 2", "name"), "elm");
    // Only the section is renumbered. The metafile keeps its name, so after a deletion the number
    // of a symbol and that of its file can differ.
    EXPECT_EQ(Text(ini, "symbol 2", "file"), "3.emf");
    EXPECT_FALSE(platform::ProfileSectionExists(ini, "symbol 3"));
    EXPECT_EQ(Text(ini, "set", "entries"), "2");
    EXPECT_TRUE(std::filesystem::exists(SymbolsFolder() + "Trees/2.emf")) << "the metafile stays";
    // Two entries are left, so number 3 is now out of range and is refused.
    EXPECT_FALSE(DeleteSymbolEntry(ini, 3));
}

// Moving a symbol swaps the two sections and leaves no scratch section; the set counts as
// changed, while renaming it does not.
TEST_F(SymbolSetTest, MovingMarksTheSetChangedAndLeavesNoScratchSection) {
    const std::string ini = WriteSet("Trees", {"oak", "ash"}, 11);
    TSymbMaker maker;
    ASSERT_EQ(maker.SetList->count(), 1);
    // Row 1 stands for "[symbol 2]", the last of the two, which is why it can go up but not down.
    maker.SymbolList->setCurrentRow(1);
    EXPECT_TRUE(maker.UpBut->isEnabled());
    EXPECT_FALSE(maker.DownBut->isEnabled());
    maker.UpBut->click();
    EXPECT_EQ(Text(ini, "symbol 1", "name"), "ash");
    EXPECT_EQ(Text(ini, "symbol 2", "name"), "oak");
    EXPECT_FALSE(platform::ProfileSectionExists(ini, "temp"));
    // The selection goes along with the moved symbol, so further clicks would act on the same one.
    EXPECT_EQ(maker.SymbolList->currentRow(), 0);
    EXPECT_EQ(maker.SymbolList->item(0)->text(), "ash");
    EXPECT_TRUE(maker.SetChanged(0));
}

TEST_F(SymbolSetTest, RenamingASetMovesItsFolderAndEntryWithoutMarkingIt) {
    WriteSet("Trees", {"oak"}, 11);
    TSymbMaker maker;
    platform::SetNextInputAnswer("Woods");
    maker.RenameBut->click();
    EXPECT_TRUE(std::filesystem::exists(SymbolsFolder() + "Woods/symbol.ini"));
    EXPECT_FALSE(std::filesystem::exists(SymbolsFolder() + "Trees"));
    EXPECT_EQ(Text(SymbolsFolder() + "Woods/symbol.ini", "set", "name"), "Woods");
    // The code 11 stays the key of the set; only the path stored under it follows the new name.
    EXPECT_EQ(Text(PathOfConfigFile(), "symbol sets", "11"), ConfigFolder + "Woods.syb");
    ASSERT_EQ(maker.SetList->count(), 1);
    EXPECT_EQ(maker.SetList->item(0)->text(), "Woods");
    EXPECT_FALSE(maker.SetChanged(0));
    EXPECT_FALSE(maker.Changed());
}

// Names become folders: a name that would reach outside "symbols/", or the name of another set
// (whose index a new set would reset), is refused and nothing changes.
TEST_F(SymbolSetTest, NamesOutsideTheSymbolsFolderOrOfAnotherSetAreRefused) {
    const std::string trees = WriteSet("Trees", {"oak", "ash"}, 11);
    WriteSet("Roads", {"sign"}, 12);
    TSymbMaker maker;
    // These try a step out of the folder, a separator inside a name, the bare parent folder, an
    // exact duplicate and a duplicate that differs only in case.
    for (const char* name : {"../outside", "a/b", "..", "Trees", "trees"}) {
        // Clearing in each round ties the one expected message to the name being tried.
        platform::ClearRecordedMessages();
        platform::SetNextInputAnswer(name);
        maker.NewSetBut->click();
        EXPECT_EQ(platform::RecordedMessages().size(), 1u) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() + "outside"));
    EXPECT_EQ(Text(trees, "set", "entries"), "2");
    EXPECT_EQ(maker.SetList->count(), 2);
    maker.SetList->setCurrentRow(Row(maker.SetList, "Roads"));
    // Renaming obeys the same rule as creating. Both sides are checked: Roads keeps its folder and
    // the index of Trees is not overwritten.
    platform::SetNextInputAnswer("Trees");
    maker.RenameBut->click();
    EXPECT_TRUE(std::filesystem::exists(SymbolsFolder() + "Roads/symbol.ini"));
    EXPECT_EQ(Text(trees, "symbol 2", "name"), "ash");
}

// Only the sets changed are packed when the page is left, each into its folder and the
// configuration folder.
TEST_F(SymbolSetTest, LeavingRepacksTheChangedSetsOnly) {
    WriteSet("Birds", {"owl", "tit"}, 21);
    WriteSet("Trees", {"oak", "ash"}, 11);
    TSymbMaker maker;
    // The rename below acts on the current symbol of the first set, so the test makes sure which
    // set that is.
    ASSERT_EQ(maker.SetList->item(0)->text(), "Birds");
    platform::SetNextInputAnswer("barn owl");
    maker.RenameSymbolBut->click();
    EXPECT_EQ(Text(SymbolsFolder() + "Birds/symbol.ini", "symbol 1", "name"), "barn owl");
    maker.SetList->setCurrentRow(Row(maker.SetList, "Trees"));
    // The mark belongs to the set, so it has to survive the switch to another one; otherwise Birds
    // would not be packed on leaving.
    EXPECT_TRUE(maker.SetChanged(Row(maker.SetList, "Birds")));
    maker.SaveChanges();
    EXPECT_TRUE(std::filesystem::exists(SymbolsFolder() + "Birds/Birds.syb"));
    EXPECT_TRUE(std::filesystem::exists(ConfigFolder + "Birds.syb"));
    EXPECT_FALSE(std::filesystem::exists(ConfigFolder + "Trees.syb"));
    EXPECT_FALSE(maker.Changed());
}

TEST_F(SymbolSetTest, ADroppedSymbolIsCopiedWithItsMetafile) {
    WriteSet("Birds", {"owl", "tit"}, 21);
    const std::string trees = WriteSet("Trees", {"oak"}, 11);
    TSymbMaker maker;
    maker.SymbolList->setCurrentRow(1);
    // The first argument is the row of the symbol in the current set, the second the row of the
    // receiving set. Row 1 is "tit", which is added to Trees behind "oak" as symbol 2.
    maker.DropSymbolOnSet(1, Row(maker.SetList, "Trees"));
    EXPECT_EQ(Text(trees, "set", "entries"), "2");
    EXPECT_EQ(Text(trees, "symbol 2", "name"), "tit");
    EXPECT_TRUE(std::filesystem::exists(SymbolsFolder() + "Trees/2.emf"));
    EXPECT_TRUE(maker.SetChanged(Row(maker.SetList, "Trees")));
    // Dropping copies and does not move, so the set the symbol came from is not marked.
    EXPECT_FALSE(maker.SetChanged(Row(maker.SetList, "Birds")));
    // On its own set it is refused.
    maker.DropSymbolOnSet(0, Row(maker.SetList, "Birds"));
    EXPECT_EQ(Text(SymbolsFolder() + "Birds/symbol.ini", "set", "entries"), "2");
}

TEST_F(SymbolSetTest, DeletingASetRemovesItsFolderItsPackAndItsEntry) {
    WriteSet("Birds", {"owl"}, 21);
    WriteSet("Trees", {"oak"}, 11);
    // WriteSet makes no pack, so one is put here for the deletion to remove.
    std::ofstream(ConfigFolder + "Trees.syb") << "packed";
    TSymbMaker maker;
    maker.SetList->setCurrentRow(Row(maker.SetList, "Trees"));
    // Deleting a set asks first, so the Yes has to be waiting before the click.
    platform::SetNextMessageAnswer(platform::AnswerYes);
    maker.DeleteSetBut->click();
    EXPECT_FALSE(std::filesystem::exists(SymbolsFolder() + "Trees"));
    EXPECT_FALSE(std::filesystem::exists(ConfigFolder + "Trees.syb"));
    EXPECT_EQ(Text(PathOfConfigFile(), "symbol sets", "11"), "<missing>");
    EXPECT_TRUE(std::filesystem::exists(SymbolsFolder() + "Birds/symbol.ini"));
    ASSERT_EQ(maker.SetList->count(), 1);
    EXPECT_EQ(maker.SetList->currentItem()->text(), "Birds");
}

// Saving a picture under the name of an existing set adds to that set.
TEST_F(SymbolSetTest, SavingAsSymbolIntoAnExistingSetAddsToIt) {
    const std::string trees = WriteSet("Trees", {"oak"}, 11);
    const std::string picture = m_folder.write("preview.emf", "a picture");
    int asked = 0;
    // Two dialogs come one after the other, first for the set and then for the symbol. The handler
    // is a named std::function captured by reference so that it can arm itself again. It returns
    // void because ASSERT_NE leaves the enclosing function with a plain return.
    const std::function<void(QWidget*)> answer = [&](QWidget* modal) {
        auto* names = modal->findChild<QComboBox*>("names");
        ASSERT_NE(names, nullptr);
        names->setEditText(asked++ == 0 ? "Trees" : "beech");
        static_cast<TKTdlg*>(modal)->OKBut->click();
        // After the first dialog the counter is 1 and the handler is armed once more; after the
        // second it is 2 and the chain ends.
        if (asked == 1)
            testsupport::WhenModalShows(answer);
    };
    testsupport::WhenModalShows(answer);
    SaveAsSymbol(picture);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Text(trees, "set", "entries"), "2");
    EXPECT_EQ(Text(trees, "symbol 1", "name"), "oak");
    EXPECT_EQ(Text(trees, "symbol 2", "name"), "beech");
    // The pack is written by the call itself, with no editor page open whose SaveChanges could do
    // it.
    EXPECT_TRUE(std::filesystem::exists(ConfigFolder + "Trees.syb"));
}

TEST_F(SymbolSetTest, AChooserWithoutANameSaysSo) {
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->OKBut->click(); });
    // The name is passed in and out, so a value set beforehand shows that a refused choice leaves
    // it untouched.
    std::string name = "kept";
    EXPECT_FALSE(ChooseOrNameSymbolSet("Choose or name symbol set", {"Trees"}, name));
    EXPECT_EQ(name, "kept");
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages().front().request.text, "No name was selected or entered");
}

} // namespace
