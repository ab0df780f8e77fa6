// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nPrefer.h"

#include "base/nUnits.h"
#include "platform/Profile.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QListWidget>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

namespace {

// Drives the preferences editor against a small ini file in a temporary folder and checks both the
// controls it builds and the text it writes back. Values have the form "type,value", and the type
// decides which control an entry gets. The fixtures write the file, build a TDlgPrefer on it and
// call Load; the tests then act on controls found under Page() and read the file again. No save
// call comes in between, so a check on a written value also shows that the editor writes at the
// change itself.
constexpr char kSection[] = "[Preferences]\n"
                            "Screen:show scale bar=boolean,yes\n"
                            "Miscellaneous:Accept commands from other programs=boolean,no\n"
                            "screen:Magnification=integer,100\n"
                            "Editing:Label text=string,abc\n"
                            "plain=string,x\n";

class PreferencesEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_file = m_folder.write("ktd.ini", kSection);
        // The section is asked for as "preferences" while the file says "[Preferences]", so
        // loading depends on section names matching without regard to case. The null parent leaves
        // the unique_ptr as sole owner.
        m_editor = std::make_unique<TDlgPrefer>(nullptr, m_file, "preferences");
        m_editor->Load();
    }
    std::string Value(const std::string& key) {
        // A key that is absent reads as "<missing>", which cannot be mistaken for an entry with an
        // empty value.
        return platform::ReadProfileValue(m_file, "Preferences", key).value_or("<missing>");
    }
    // Looks for an exact caption and returns the first match, or null when the page has none, so
    // callers assert on the result before using it. It sees the current page only: the tab has to
    // be chosen first.
    template <typename Control> Control* Find(const char* text) {
        for (Control* control : m_editor->Page()->findChildren<Control*>())
            if (control->text() == text)
                return control;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the editor is gone before the folder that holds
    // its file.
    testsupport::TempFolder m_folder;
    std::string m_file;
    std::unique_ptr<TDlgPrefer> m_editor;
};

} // namespace

// One tab per group, in order of first appearance and without regard to case; a key without a
// colon lands on a tab with an empty caption.
TEST_F(PreferencesEditorTest, GroupsBecomeTabsAndEntriesTheirControls) {
    QTabBar* tabs = m_editor->Tabs();
    // Five entries make four tabs: "Screen" and "screen" share one under the first spelling, and
    // "plain" has no group.
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "Screen");
    EXPECT_EQ(tabs->tabText(1), "Miscellaneous");
    EXPECT_EQ(tabs->tabText(2), "Editing");
    EXPECT_EQ(tabs->tabText(3), "");
    QCheckBox* scaleBar = Find<QCheckBox>("show scale bar");
    ASSERT_NE(scaleBar, nullptr);
    EXPECT_TRUE(scaleBar->isChecked());
    // A single line edit shows two things: the entry of "screen" joined the first tab, and the
    // text entry of "Editing" is not on this page.
    EXPECT_EQ(m_editor->Page()->findChildren<QLineEdit*>().size(), 1u) << "the magnification of \"screen\"";
    scaleBar->click();
    EXPECT_EQ(Value("Screen:show scale bar"), "boolean,no");
}

// The preference that lets other programs in is a check box with a sentence on what it allows,
// and its click is written at once.
TEST_F(PreferencesEditorTest, AcceptingOutsideCommandsIsACheckBoxThatSaysWhatItAllows) {
    // Page() holds the controls of the chosen tab alone, so the tab is changed before the box is
    // looked up.
    m_editor->Tabs()->setCurrentIndex(1);
    QCheckBox* accept = Find<QCheckBox>("Accept commands from other programs");
    ASSERT_NE(accept, nullptr);
    EXPECT_FALSE(accept->isChecked());
    bool explained = false;
    for (QLabel* label : m_editor->Page()->findChildren<QLabel*>())
        explained |= label->text().startsWith("Lets other programs of your account");
    EXPECT_TRUE(explained);
    accept->click();
    EXPECT_EQ(Value("Miscellaneous:Accept commands from other programs"), "boolean,yes");
}

TEST_F(PreferencesEditorTest, NumbersAreWrittenOnlyWhenTheyParseAndStringsKeepATrailingBlank) {
    QLineEdit* magnification = m_editor->Page()->findChild<QLineEdit*>();
    ASSERT_NE(magnification, nullptr);
    // Each key typed is a change: the text is written whenever it is a whole number.
    magnification->clear();
    QTest::keyClicks(magnification, "7x");
    // The "7" was written as it was typed; adding "x" gave a text that does not parse, so the file
    // kept 7. The key is asked for as "Screen:" though the file has "screen:", so keys match
    // without regard to case too.
    EXPECT_EQ(Value("Screen:Magnification"), "integer,7") << "7x was not written";
    magnification->clear();
    QTest::keyClicks(magnification, "2.5");
    EXPECT_EQ(Value("Screen:Magnification"), "integer,2") << "2. and 2.5 are no whole numbers";

    m_editor->Tabs()->setCurrentIndex(2);
    QLineEdit* label = m_editor->Page()->findChild<QLineEdit*>();
    ASSERT_NE(label, nullptr);
    label->clear();
    QTest::keyClicks(label, "roads ");
    // The blank at the end is stored as an underscore: "roads " becomes "roads_".
    EXPECT_EQ(Value("Editing:Label text"), "string,roads_");
}

namespace {

// Gives each test a file with one entry, so that a control can be found by its type alone.
// ProjectionCode is program-wide and is put back in TearDown, which runs even when an assertion
// ends the test early.
class TypedEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_savedProjection = ProjectionCode;
    }
    void TearDown() override { ProjectionCode = m_savedProjection; }
    // An editor on one entry under the group "G".
    TDlgPrefer& Editor(const std::string& name, const std::string& value) {
        // A second call in one test overwrites the same file and replaces the editor. Controls
        // found before it belonged to the old editor and must be looked up again.
        m_file = m_folder.write("ktd.ini", "[preferences]\nG:" + name + "=" + value + "\n");
        m_editor = std::make_unique<TDlgPrefer>(nullptr, m_file, "Preferences");
        m_editor->Load();
        return *m_editor;
    }
    std::string Value(const std::string& name) {
        return platform::ReadProfileValue(m_file, "preferences", "G:" + name).value_or("<missing>");
    }
    template <typename Control> Control* Only() { return m_editor->Page()->findChild<Control*>(); }

    testsupport::TempFolder m_folder;
    std::string m_file;
    std::unique_ptr<TDlgPrefer> m_editor;
    int m_savedProjection = 0;
};

} // namespace

TEST_F(TypedEntryTest, ListsKeepTheirChoicesAndWriteThePositionChosen) {
    // The number after "list" is the position chosen, counted from 0, and the rest are the
    // choices: 1 selects "project number".
    Editor("Title as", "list,1,time and date,project number");
    auto* list = Only<QComboBox>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentIndex(), 1);
    // Emitting the signal stands in for a choice by the user. It does not move currentIndex, which
    // stays 1, so the 0 written can only come from the signal's argument.
    list->activated(0);
    EXPECT_EQ(Value("Title as"), "list,0,time and date,project number");
}

// The label option list offers the program's options; only its position is written, and the
// grid references are offered only with the national grid.
TEST_F(TypedEntryTest, LabelOptionsAreWrittenAsThePositionAlone) {
    // Set before the editor is built, because the choices offered depend on it.
    ProjectionCode = 0;
    Editor("Default vector layer label option", "list,2");
    auto* list = Only<QComboBox>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->property("tag").toInt(), kLabelOptionListTag);
    ASSERT_EQ(list->count(), 21);
    EXPECT_EQ(list->itemText(0), "Display label");
    EXPECT_EQ(list->itemText(14), "Ordnance Survey grid ref (10 figures)");
    EXPECT_EQ(list->itemText(20), "No label");
    EXPECT_EQ(list->currentIndex(), 2);
    list->activated(20);
    EXPECT_EQ(Value("Default vector layer label option"), "list,20");

    ProjectionCode = 63;
    Editor("Default vector layer label option", "list,0");
    list = Only<QComboBox>();
    // Code 63 leaves three entries out, 21 - 3 = 18, so later ones move up: position 14 is now the
    // field number, and the last is 17 instead of 20. A stored position therefore depends on the
    // projection in force.
    ASSERT_EQ(list->count(), 18);
    EXPECT_EQ(list->itemText(14), "Ordnance Survey field number");
    list->activated(17);
    EXPECT_EQ(Value("Default vector layer label option"), "list,17") << "the position counts as shown";
}

// File types joined by "|" show joined by commas on the button and are written back with "|".
TEST_F(TypedEntryTest, FileEntriesShowTheirTypesWithCommasAndKeepTheBars) {
    Editor("Start project", "file,geo|dra,old.geo");
    auto* button = Only<QPushButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "geo,dra");
    auto* edit = Only<QLineEdit>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "old.geo");
    edit->clear();
    QTest::keyClicks(edit, "new.geo");
    // The comma already separates the fields of the entry, which is why the types inside one field
    // are joined by bars.
    EXPECT_EQ(Value("Start project"), "file,geo|dra,new.geo");
}

TEST_F(TypedEntryTest, DoublesAreWrittenOnlyWhenTheyParse) {
    Editor("Magnification", "double,100.00");
    auto* edit = Only<QLineEdit>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "100.00");
    edit->clear();
    QTest::keyClicks(edit, "2.5x");
    // "2.5" was the last text that parsed, so the "x" typed after it left the file as it was.
    EXPECT_EQ(Value("Magnification"), "double,2.5");
}

TEST_F(TypedEntryTest, ScreenConfigurationsChooseByCodeAndNoneWhenNoItemHasIt) {
    Editor("Configuration", "config,77");
    auto* list = Only<QComboBox>();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->count(), 6);
    // No item carries the code 77, so nothing is selected rather than the first item.
    EXPECT_EQ(list->currentIndex(), -1);
    list->activated(1);
    // What is written is the code of the item, 1001, and not its position, 1.
    EXPECT_EQ(Value("Configuration"), "config,1001");
}

TEST_F(TypedEntryTest, FontsAreWrittenInListOrder) {
    const QStringList families = QFontDatabase::families();
    // One family is selected from the start and another is added, so two are needed.
    if (families.size() < 2)
        GTEST_SKIP() << "the screen has fewer than two fonts";
    Editor("Common fonts", "fonts," + families[1].toStdString());
    auto* fonts = Only<QListWidget>();
    ASSERT_NE(fonts, nullptr);
    EXPECT_TRUE(fonts->item(1)->isSelected());
    // The first family is selected after the second, yet it is written in front: the order is that
    // of the list, not of the selecting.
    fonts->item(0)->setSelected(true);
    EXPECT_EQ(Value("Common fonts"), "fonts," + families[0].toStdString() + "," + families[1].toStdString());
}
