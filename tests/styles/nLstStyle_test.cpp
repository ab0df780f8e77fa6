// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nLstStyle.h"

#include "base/nLanguage.h"
#include "styles/nLstStLT.h"
#include "styles/nStyleFile.h"
#include "tests/styles/StyleSetFixture.h"
#include "tests/support/DialogFixture.h"

#include <QLabel>
#include <QTreeWidget>

#include <fstream>
#include <memory>

using namespace stylesettest;

// Drives a TLstStyle as a user would: load a set or attach an object, click rows, edit, and check
// the current style, the selected row and the records. A set of four named styles is written
// before each test, so reloading it undoes unsaved edits. Attached to an object, the tree opens at
// that object's style number, or shows the object's own style alone. Refused actions are seen
// through return values and, where the tree beeps, through a counter put in place of the sound.
class StyleTreeTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_set = m_folder.path() + "roads.stl";
        WriteStyleSet(m_set, 4, kStyleRecordNamed);
        m_tree = std::make_unique<TLstStyle>();
        m_tree->Beep = [this] { ++m_beeps; };
        m_tree->resize(300, 400);
    }
    // Fills in only the kind and the style number. The caller owns the record and Setup gets a
    // bare pointer, so the record has to stay alive while the tree is used.
    static gobRecPtr Object(int kind, int styleNumber) {
        gobRecPtr object = NewObjectRecord();
        object->kind = static_cast<uint8_t>(kind);
        object->styleNumber = styleNumber;
        return object;
    }
    // ClickRules works on the current row and may move on to another, so the clicked row is made
    // current first.
    void Click(QTreeWidgetItem* item) {
        m_tree->Tree->setCurrentItem(item);
        m_tree->ClickRules();
    }

    std::string m_set;
    std::unique_ptr<TLstStyle> m_tree;
    int m_beeps = 0;
};

TEST_F(StyleTreeTest, CategoriesAndPropertiesFollowTheObjectKind) {
    struct Row {
        int kind;
        bool own;
        std::vector<int> categories;
    };
    // The order of the numbers counts, since whole vectors are compared. 30 appears for each kind,
    // and an own style of kind 2 gains 70 right after 10.
    for (const Row& row : {Row{0, false, {10, 20, 30, 40, 50, 80}}, Row{1, false, {20, 30}},
                           Row{2, false, {10, 20, 30}}, Row{2, true, {10, 70, 20, 30}},
                           Row{3, false, {40, 30}}, Row{4, false, {30}}, Row{5, false, {50, 30}}})
        EXPECT_EQ(StyleTreeCategories(row.kind, row.own), row.categories) << row.kind << row.own;

    gobRecPtr text = Object(ObjectText, 1);
    m_tree->Setup(nullptr, m_set, 0, text.get());
    QTreeWidgetItem* style = m_tree->StyleItem(1);
    ASSERT_NE(style, nullptr);
    style->setExpanded(true);
    ASSERT_EQ(style->childCount(), 1);
    EXPECT_EQ(style->child(0)->text(0).toStdString(), "Label");
    // A text gets a shorter label category: height and background are left out, and five lines
    // remain.
    const std::vector<std::string> label = m_tree->PropertyTexts(1, 30);
    ASSERT_EQ(label.size(), 5u);
    for (const std::string& line : label) {
        EXPECT_EQ(line.find("Label height"), std::string::npos);
        EXPECT_EQ(line.find("Label background"), std::string::npos);
        EXPECT_EQ(line.find("Background colour"), std::string::npos);
    }
    EXPECT_EQ(m_tree->CurrentIndex(), 1);
    // An arrow object gets property 11 added at the end; kind 0 shows the same category without
    // it.
    EXPECT_EQ(StyleTreeProperties(50, ObjectArrow, false), (std::vector<int>{51, 52, 11}));
    EXPECT_EQ(StyleTreeProperties(50, 0, false), (std::vector<int>{51, 52}));
}

TEST_F(StyleTreeTest, PropertyValuesReadFromTheRecord) {
    TStyleRec style;
    // Starts from a complete default record, so the values not set below are defined too.
    DefaultStyle(0, style);
    style.SetByte(StyleOffset::BackgroundTint, 35);
    style.SetLineColour(255);
    style.SetByte(StyleOffset::SymbolLabelFlags, 1);
    style.SetByte(StyleOffset::Bold, 1);
    // The multiplier is stored in tenths: 25 is shown as 2.5.
    style.SetByte(StyleOffset::PatternMultiplier, 25);
    style.SetByte(StyleOffset::Arrow, 0x80 | 3);
    EXPECT_EQ(StyleTreeValue(15, style, false), "35 %");
    // Colours are shown as # and the decimal number, not in hexadecimal.
    EXPECT_EQ(StyleTreeValue(21, style, false), "#255");
    // Property 44 reads its flag the other way round: the set bit gives No, while a set Bold byte
    // gives Yes.
    EXPECT_EQ(StyleTreeValue(44, style, false), "No");
    EXPECT_EQ(StyleTreeValue(34, style, false), "Yes");
    EXPECT_EQ(StyleTreeValue(74, style, true), "2.5");
    EXPECT_EQ(StyleTreeValue(71, style, true), "%%");
    EXPECT_EQ(StyleTreeValue(31, style, false), "Arial");
    // The expected text is fetched from FillOpacityName, so a change of wording there does not
    // break this check.
    std::string opacity;
    FillOpacityName(2, opacity);
    EXPECT_EQ(StyleTreeValue(52, style, false), opacity);
    style.SetByte(StyleOffset::OwnSymbolSource, OwnSymbolEmbedded);
    EXPECT_EQ(StyleTreeValue(42, style, true), "embedded file");
    style.SetByte(StyleOffset::OwnSymbolSource, OwnSymbolOldFile);
    // The third argument changes the answer for the same record: true gives default with the old
    // file source, false gives the stored symbol colour.
    EXPECT_EQ(StyleTreeValue(43, style, true), "default");
    EXPECT_EQ(StyleTreeValue(43, style, false), "#" + std::to_string(style.SymbolColour()));
}

TEST_F(StyleTreeTest, ATextListLoadsAsNewDefaultStyles) {
    const std::string list = m_folder.path() + "list.txt";
    std::ofstream(list) << "Motorways and trunk roads\nLanes\nPaths\n";
    m_tree->LoadStyleSet(list);
    EXPECT_EQ(m_tree->RootText(), "New");
    ASSERT_EQ(m_tree->StyleCount(), 3);
    // The record keeps only the first 13 of the 25 characters of this line.
    EXPECT_EQ(m_tree->StyleRecord(0, false)->Name(), "Motorways and");
    EXPECT_EQ(m_tree->StyleRecord(2, false)->Name(), "Paths");
    // The new styles are in no style file yet, so they count as modified and have no path.
    EXPECT_TRUE(m_tree->Modified());
    EXPECT_EQ(m_tree->Path(), "");

    m_tree->LoadStyleSet(m_set);
    // The root shows the file name without folder and extension.
    EXPECT_EQ(m_tree->RootText(), "roads");
    EXPECT_EQ(m_tree->StyleCount(), 4);
    EXPECT_FALSE(m_tree->Modified());
    EXPECT_EQ(m_tree->CurrentCategory(), 10);
}

TEST_F(StyleTreeTest, DeletingMovesTheCurrentStyleAndKeepsTheLastOne) {
    m_tree->LoadStyleSet(m_set);
    m_tree->SelectStyle(0);
    ASSERT_TRUE(m_tree->DeleteStyle());
    EXPECT_EQ(m_tree->CurrentIndex(), 0);
    // The index stays at 0 and the next style moves into it, recognised by its fill colour 1.
    EXPECT_EQ(m_tree->StyleRecord(0, false)->FillColour(), 1u);
    // Index 2 is the last of the three styles left, so here the current style has to step back to
    // 1.
    m_tree->SelectStyle(2);
    ASSERT_TRUE(m_tree->DeleteStyle());
    EXPECT_EQ(m_tree->CurrentIndex(), 1);
    EXPECT_EQ(m_tree->StyleRecord(1, false)->FillColour(), 2u);
    // Two styles give four rows under the root, because each has a name row and a style row.
    EXPECT_EQ(m_tree->Tree->topLevelItem(0)->childCount(), 4);
    EXPECT_TRUE(m_tree->DeleteStyle());
    // The last style cannot be deleted, so the set never becomes empty.
    EXPECT_FALSE(m_tree->DeleteStyle());
    EXPECT_EQ(m_tree->StyleCount(), 1);

    m_tree->LoadStyleSet(m_set);
    m_tree->SelectStyle(0);
    EXPECT_FALSE(m_tree->MoveUp());
    ASSERT_TRUE(m_tree->MoveDown());
    // The selection follows the moved style, whose fill colour 0 is now at index 1.
    EXPECT_EQ(m_tree->CurrentIndex(), 1);
    EXPECT_EQ(m_tree->StyleRecord(1, false)->FillColour(), 0u);
    m_tree->SelectStyle(3);
    EXPECT_FALSE(m_tree->MoveDown());
}

TEST_F(StyleTreeTest, NewStylesCopyTheCurrentOneUpTo255) {
    m_tree->LoadStyleSet(m_set);
    m_tree->SelectStyle(2);
    ASSERT_TRUE(m_tree->NewStyle());
    EXPECT_EQ(m_tree->StyleCount(), 5);
    // The copy takes the current index and the original moves to 3, so the current style is the
    // new one.
    EXPECT_EQ(m_tree->CurrentIndex(), 2);
    EXPECT_EQ(m_tree->StyleRecord(2, false)->Name(), "New");
    EXPECT_EQ(m_tree->StyleRecord(2, false)->FillColour(), 2u);
    EXPECT_EQ(m_tree->StyleRecord(3, false)->Name(), "style 2");

    // 255 styles are the limit.
    WriteStyleSet(m_folder.path() + "full.stl", 255, kStyleRecordOnly);
    m_tree->LoadStyleSet(m_folder.path() + "full.stl");
    m_tree->SelectStyle(7);
    EXPECT_FALSE(m_tree->NewStyle());
    EXPECT_EQ(m_tree->StyleCount(), 255);
    // Exactly one beep: the refused call made it, and the successful NewStyle before made none.
    EXPECT_EQ(m_beeps, 1);
}

// Names longer than a record holds survive a save; the records are kept.
TEST_F(StyleTreeTest, SavingKeepsTheSlotNames) {
    m_tree->LoadStyleSet(m_set);
    const std::string saved = m_folder.path() + "saved.stl";
    ASSERT_TRUE(m_tree->SaveStyleSet(saved));
    TLstStLT back;
    ASSERT_TRUE(back.LoadStyleSet(saved));
    ASSERT_EQ(back.Count(), 4);
    EXPECT_EQ(back.Name(3), SlotName(3));
    // Slot name and record name are saved separately, so the shorter one in the record is not
    // overwritten by the longer.
    EXPECT_EQ(back.Record(3)->Name(), "style 3");
    EXPECT_EQ(back.Record(3)->FillColour(), 3u);
}

TEST_F(StyleTreeTest, ClicksSelectStylesAndCategories) {
    QLabel caption;
    gobRecPtr line = Object(ObjectLine, 2);
    m_tree->Setup(nullptr, m_set, 0, line.get());
    m_tree->SetCaptionControl(&caption);
    // With an object attached the root cannot stay selected, so the click goes on to the first
    // style.
    Click(m_tree->Tree->topLevelItem(0));
    EXPECT_EQ(m_tree->Tree->currentItem(), m_tree->StyleItem(0));
    EXPECT_EQ(m_tree->CurrentIndex(), 0);
    EXPECT_EQ(caption.text().toStdString(), "Style 0: style 0");

    Click(m_tree->NameItem(3));
    // A click on the name row ends on the style row that belongs to it.
    EXPECT_EQ(m_tree->Tree->currentItem(), m_tree->StyleItem(3));
    QTreeWidgetItem* lineCategory = m_tree->CategoryItem(3, 20);
    ASSERT_NE(lineCategory, nullptr);
    Click(lineCategory->child(1));
    // A click on a property selects the category it stands in.
    EXPECT_EQ(m_tree->Tree->currentItem(), lineCategory);
    EXPECT_EQ(m_tree->CurrentCategory(), 2);

    // Without an object the root can stay selected.
    m_tree->Setup(nullptr, m_set, 0, nullptr);
    m_tree->SetCaptionControl(&caption);
    Click(m_tree->Tree->topLevelItem(0));
    EXPECT_EQ(m_tree->Tree->currentItem(), m_tree->Tree->topLevelItem(0));
    EXPECT_EQ(caption.text().toStdString(), "Style set: roads");
    // A new set sends the first clicks to the first style's first category.
    m_tree->LoadStyleSet("");
    Click(m_tree->Tree->topLevelItem(0));
    EXPECT_EQ(m_tree->Tree->currentItem(), m_tree->CategoryItem(0, 10));
}

TEST_F(StyleTreeTest, AnOwnStyleIsShownAloneAndFollowsTheObject) {
    gobRecPtr polygon = Object(ObjectPolygon, 255);
    TStyleRec own;
    DefaultStyle(5, own);
    polygon->ownStyle = std::make_unique<StyleRecordBytes>(own.bytes);
    int selects = 0;
    // Set before Setup, which already selects a style and has to report that once.
    m_tree->OnSelect = [&selects] { ++selects; };
    m_tree->Setup(nullptr, m_set, 0, polygon.get());
    EXPECT_EQ(m_tree->RootText(), "Custom style");
    ASSERT_EQ(m_tree->StyleCount(), 1);
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(m_tree->StyleItem(0)->childCount(), 4);
    EXPECT_EQ(m_tree->Tree->currentItem(), m_tree->StyleItem(0)->child(0));
    // While an object's own style is shown, loading a set is ignored: the count stays 1 instead of
    // 4.
    m_tree->LoadStyleSet(m_set);
    EXPECT_EQ(m_tree->StyleCount(), 1);

    m_tree->show();
    // Makes the cached sample that the edit below has to discard.
    m_tree->Sample(0);
    EXPECT_TRUE(m_tree->HasCachedSample(0));
    TStyleRec changed(*polygon->ownStyle);
    changed.SetFillColour(ColourOf(1, 2, 3));
    *polygon->ownStyle = changed.bytes;
    // The bytes were changed in the object, without the tree. This call makes the tree take them
    // up and drop the old sample, which would otherwise still show the former colour.
    m_tree->StyleEdited();
    EXPECT_EQ(m_tree->CurrentStyle().FillColour(), ColourOf(1, 2, 3));
    EXPECT_FALSE(m_tree->HasCachedSample(0));
    EXPECT_TRUE(m_tree->Modified());
    EXPECT_FALSE(m_tree->grab().isNull());
}
