// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLayStyle.h"

#include "project/nLaySetUp.h"
#include "tests/support/ImageCompare.h"

#include "base/OwnerDrawItems.h"
#include "base/nUtils.h"
#include "data/nDlgLabel.h"
#include "data/nDlgLink.h"
#include "data/ndDBF.h"
#include "platform/FileOperations.h"
#include "styles/nLstStLT.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleLib.h"
#include "styles/nStyleWrite.h"
#include "tests/base/FilePickFixture.h"
#include "tests/project/LaySetUpFixture.h"
#include "vector/bReadDRA.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>

namespace {

using projecttest::LaySetUpTest;

// Drives the layer style page over small project files and checks what it writes back. The fixture
// makes a five-style set, Page writes a project around the given layer keys and loads a page from
// it, the helpers set a widget and call the page's handler directly, and Stored reads the layer's
// keys from the file again. Every Page call replaces m_project, so Stored looks at the project of
// the latest page. Files that belong to the layer have to be in m_files before Page runs, because
// they are handed over before loading.
constexpr const char* kLayer = "Map-layer 1";

// The last argument is the number of styles in the set, and a number is held within 0 to that
// count less one: "12" of 5 styles gives 4, "-5" gives 0, and an empty set gives 0. "data" only
// counts when its table is there. A text that is neither a known word nor a number falls back to
// internal.
TEST(StyleChoiceText, StoredTextsReadAsTheirChoices) {
    struct Row {
        const char* label;
        const char* text;
        bool database;
        int styles;
        int expected;
    };
    const Row rows[] = {
        {"missing", "none", true, 5, kChoiceInternal},
        {"internal", "Internal", true, 5, kChoiceInternal},
        {"condition", "condition", true, 5, kChoiceCondition},
        {"look up", "look up", false, 5, kChoiceLookUp},
        {"data with its table", "data", true, 5, kChoiceData},
        {"data without its table", "data", false, 5, kChoiceInternal},
        {"a number within the set", "3", false, 5, 3},
        {"a number past the set", "12", false, 5, 4},
        {"a number of an empty set", "7", false, 0, 0},
        {"a negative number", "-5", false, 5, 0},
        {"a long unknown text", "by colour", false, 5, kChoiceInternal},
    };
    for (const Row& row : rows)
        EXPECT_EQ(StyleChoiceOfText(row.text, row.database, row.styles), row.expected) << row.label;
    // Round trip from choice to text and back. The set size of 1000 makes 999 its last valid
    // number, so nothing is clamped, and the table counts as present so that kChoiceData survives.
    for (int choice :
         std::initializer_list<int>{0, 4, 999, kChoiceInternal, kChoiceCondition, kChoiceData, kChoiceLookUp})
        EXPECT_EQ(StyleChoiceOfText(StyleChoiceText(choice), true, 1000), choice) << choice;
}

class LayStyleTest : public LaySetUpTest {
protected:
    // A failed assertion in here keeps the test body from running, so the tests can rely on m_set
    // being a set with five styles, numbered 0 to 4.
    void SetUp() override {
        LaySetUpTest::SetUp();
        m_set = m_folder.file("five.stl");
        ASSERT_TRUE(WriteDefaultStyleSet(m_set, 5));
        ResetStyleCache();
    }
    // The keys are appended as they stand to the layer's section, so each has to end with its own
    // line break. The project path and the files are set before LoadLayer, and loading may already
    // rewrite keys that do not fit, which several tests read back at once.
    std::unique_ptr<TLayStyle> Page(const std::string& keys, const std::string& type = "DRA") {
        m_project = Project("[Map]\r\nlayers=1\r\nstyle set=" + m_set +
                            "\r\n[Map-layer 1]\r\nfile type=" + type + "\r\n" + keys);
        auto page = std::make_unique<TLayStyle>();
        page->ProjectPath = m_project;
        page->Files = m_files;
        page->SetProjectFile(m_project);
        page->LoadLayer(kLayer);
        return page;
    }
    std::string Stored(const std::string& key) const { return Key(m_project, kLayer, key); }
    // Tabs are addressed by tag and translated to a position here, so a test does not depend on
    // the order of the tabs.
    static void ShowTab(TLayStyle& page, int tag) { page.TabsChange(page.Tabs->IndexOfTabTag(tag)); }
    // Selecting a row from code is not a user's click, so the click handler is called explicitly
    // afterwards. It works on the current row, which is why the row is set first.
    static void ClickAssign(TLayStyle& page, int tag) {
        page.StyleBox->setCurrentRow(IndexOfTag(page.StyleBox, tag));
        page.StyleBoxClick();
    }
    static std::string SelectedSet(const TLayStyle& page) {
        return page.SetBox->currentItem() ? page.SetBox->currentItem()->text().toStdString() : "<none>";
    }

    std::string m_project, m_set;
    std::vector<std::string> m_files;
};

TEST_F(LayStyleTest, LoadingNormalisesTheStoredKeys) {
    struct Row {
        const char* label;
        const char* keys;
        const char* styles;
        const char* choice;
    };
    // Each key is corrected on its own: a missing style file puts "styles" back to default but
    // leaves the condition choice alone, while a missing table changes only the choice. The number
    // 12 becomes 4, the last style of the five in the project set.
    const Row rows[] = {
        {"no style set", "styles=none\r\n", "default", "internal"},
        {"a number past the set", "style choice=12\r\n", "default", "4"},
        {"data without its table", "style choice=data\r\ndatabase=gone.dbf\r\n", "default", "internal"},
        {"a missing style file", "styles=gone.stl\r\nstyle choice=condition\r\n", "default", "condition"},
    };
    for (const Row& row : rows) {
        auto page = Page(row.keys);
        EXPECT_EQ(Stored("styles"), row.styles) << row.label;
        EXPECT_EQ(Stored("style choice"), row.choice) << row.label;
        EXPECT_EQ(SelectedSet(*page), "Use the Project style set") << row.label;
    }
    auto page = Page("style choice=12\r\n");
    ASSERT_NE(page->StyleList, nullptr);
    EXPECT_EQ(page->StyleList->Count(), 5);
    EXPECT_EQ(page->StyleList->Selected(), 4);
    // A numeric choice selects the entry tagged 0 whatever the number is; the number itself lives
    // in the style list, here as selection 4.
    EXPECT_EQ(TagAt(page->StyleBox, page->StyleBox->currentRow()), 0) << "\"All one style\"";
}

TEST_F(LayStyleTest, AssignmentEntriesDependOnTheFileType) {
    const auto tags = [](const TLayStyle& page) {
        std::vector<int> list;
        for (int i = 0; i < page.StyleBox->count(); ++i)
            list.push_back(TagAt(page.StyleBox, i));
        return list;
    };
    // The order matters as well as the content. Both types share the last three entries, and only
    // the drawing has the internal one in front of them.
    EXPECT_EQ(tags(*Page("", "DRA")), (std::vector<int>{kChoiceInternal, kChoiceData, 0, kChoiceLookUp}));
    EXPECT_EQ(tags(*Page("", "SHP")), (std::vector<int>{kChoiceData, 0, kChoiceLookUp}));
}

TEST_F(LayStyleTest, ChoosingDatabaseWithoutATableAsksAndACancelKeepsInternal) {
    auto page = Page("");
    ShowTab(*page, kTabAssign);
    bool asked = false;
    // Has to be armed before the click, because the chooser opens inside the click handler and the
    // test gets control back only after it has closed.
    CancelNextShell(asked);
    ClickAssign(*page, kChoiceData);
    EXPECT_TRUE(asked) << "the linked-table chooser showed";
    EXPECT_EQ(Stored("style choice"), "internal");
    EXPECT_EQ(page->Choice(), kChoiceInternal);
    // The choice never became data, so no link frame was built for it.
    EXPECT_EQ(page->LinkFrame, nullptr);
    // The row clicked was the data entry; after the cancel the selection has to return to the
    // stored choice, or the box and the file would disagree.
    EXPECT_EQ(TagAt(page->StyleBox, page->StyleBox->currentRow()), kChoiceInternal);
}

TEST_F(LayStyleTest, DataWithItsTableShowsTheLinkFrameOnTheAssignmentTab) {
    // The content is no real table. The file only has to exist for the data choice to be kept.
    const std::string table = m_folder.write("towns.dbf", "x");
    auto page = Page("style choice=data\r\ndatabase=" + table + "\r\n");
    EXPECT_EQ(Stored("style choice"), "data");
    ASSERT_NE(page->LinkFrame, nullptr);
    EXPECT_FALSE(page->LinkFrame->isVisibleTo(page.get())) << "the first tab shows the style sets";
    ShowTab(*page, kTabAssign);
    EXPECT_TRUE(page->LinkFrame->isVisibleTo(page.get()));
    // The link frame sits below the assignment box, so the two must not overlap.
    EXPECT_LT(page->StyleBox->geometry().bottom(), page->LinkFrame->geometry().top());
    ClickAssign(*page, 0);
    // The frame is hidden and not destroyed when another choice is made, which is why it can still
    // be asked here. The style list takes its place.
    EXPECT_FALSE(page->LinkFrame->isVisibleTo(page.get()));
    EXPECT_TRUE(page->StyleList->isVisibleTo(page.get()));
    EXPECT_EQ(Stored("style choice"), "0");
    // The table going away sends the choice back to internal when the tab shows again.
    ClickAssign(*page, kChoiceData);
    std::filesystem::remove(table);
    ShowTab(*page, kTabStyleSet);
    ShowTab(*page, kTabAssign);
    EXPECT_EQ(Stored("style choice"), "internal");
}

TEST_F(LayStyleTest, TheLabelsTabHoldsTheLabelFrameWhichLosesItsDataKindWithTheTable) {
    const std::string table = m_folder.write("towns.dbf", "x");
    auto page = Page("label=Data table\r\ndatabase=" + table + "\r\n");
    ASSERT_NE(page->LabelFrame, nullptr);
    // The kind is read from the stored "label" text while the table still exists, and the frame
    // exists before its tab is first shown.
    EXPECT_EQ(page->LabelFrame->Kind(), kLabelDataTable);
    EXPECT_FALSE(page->LabelFrame->isVisibleTo(page.get()));
    ShowTab(*page, kTabLabels);
    EXPECT_TRUE(page->LabelFrame->isVisibleTo(page.get()));
    std::filesystem::remove(table);
    // The check on the table also runs when the switch goes to a tab other than the labels tab, so
    // the stored label is corrected without the label frame being shown again.
    ShowTab(*page, kTabAssign);
    EXPECT_EQ(Stored("label"), "Display label");
}

// The set-up has written the layer's "database" and "table": the data link and the data-label
// frames list that table's columns as the program opens them, without a test handing them over.
TEST_F(LayStyleTest, TheLinkAndLabelFramesListTheColumnsOfTheLayersTable) {
    // One column per line, starting with its name. The names must come back in this same order in
    // both lists.
    const std::string fields = m_folder.write("fields.txt", "TOWN,12,C,0\r\nPOP,8,N,0\r\nKIND,4,N,0\r\n");
    const std::string table = m_folder.file("towns.dbf");
    std::string error;
    // The header writer reports success with a positive result. Without a readable header there
    // would be no columns to list, so the test stops here with the error text.
    ASSERT_GT(WriteDbfHeader(table, fields, &error), 0) << error;
    const auto names = [](const QListWidget& list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list.count(); ++i)
            texts.push_back(list.item(i)->text().toStdString());
        return texts;
    };
    const std::vector<std::string> columns = {"TOWN", "POP", "KIND"};
    // The choice and the label both name a data kind, so a single load builds both frames over the
    // same table.
    auto page = Page("style choice=data\r\nlabel=Data value\r\ndatabase=" + table + "\r\ntable=default\r\n");
    ASSERT_NE(page->LinkFrame, nullptr);
    EXPECT_EQ(names(*page->LinkFrame->List), columns);
    ASSERT_NE(page->LabelFrame, nullptr);
    EXPECT_EQ(names(*page->LabelFrame->DataBox), columns);
}

TEST_F(LayStyleTest, ABrowsedFileIsRememberedAndALibrarySetShowsAsItsEntry) {
    std::filesystem::create_directories(StyleLibraryFolder());
    // The folder is joined without a separator, so the function has to return one at its end.
    const std::string library = StyleLibraryFolder() + "roads.stl";
    ASSERT_TRUE(WriteDefaultStyleSet(library, 3));
    const std::string own = m_folder.file("own.stl");
    // The sets differ in size, 3 styles against 2, and from the five of the project set, so the
    // count in the style list tells which file was really loaded.
    ASSERT_TRUE(WriteDefaultStyleSet(own, 2));

    auto page = Page("styles=" + library + "\r\n");
    EXPECT_EQ(SelectedSet(*page), "Library: roads");
    // Browsing is offered only while "Choose a style file" is selected; a library entry already
    // names its file.
    EXPECT_FALSE(page->Choosefilebut->isEnabled());
    EXPECT_EQ(page->StyleList->Count(), 3);

    // The picker is answered with a bare file name, so the folder comes from this stored location.
    // Both lines have to run before the button's handler opens the picker.
    platform::WritePrivateProfileString("locations", "1", m_folder.path(), ConfigFolder + "files.ini");
    testsupport::AcceptNextPicker("own.stl");
    page->ChoosefilebutClick();
    EXPECT_EQ(Stored("styles"), own);
    EXPECT_EQ(SelectedSet(*page), "Choose a style file");
    EXPECT_TRUE(page->Choosefilebut->isEnabled());
    EXPECT_EQ(page->ChosenLabel->toolTip().toStdString(), own);
    EXPECT_EQ(page->StyleList->Count(), 2);

    page->SetBox->setCurrentRow(0);
    // Going to the project set stores "default" and not a path, but the page still keeps the
    // browsed file for the next step.
    page->SetBoxClick();
    EXPECT_EQ(Stored("styles"), "default");
    // Back on "Choose a style file" the remembered file is taken without a picker.
    page->SetBox->setCurrentRow(1);
    page->SetBoxClick();
    EXPECT_EQ(Stored("styles"), own);

    // A new page has no memory of the browsing. It has to recognise from the stored path alone
    // that the file is outside the library.
    auto reloaded = Page("styles=" + own + "\r\n");
    EXPECT_EQ(SelectedSet(*reloaded), "Choose a style file");
    EXPECT_EQ(reloaded->ChosenStyleFile(), own);
}

TEST_F(LayStyleTest, AnEmbeddedSetIsCopiedForTheListAndRemovedWithThePage) {
    const std::string drawing = OneLineDrawing("roads.dra");
    const std::string three = m_folder.file("three.stl");
    ASSERT_TRUE(WriteDefaultStyleSet(three, 3));
    EmbedStyleSet(drawing, three);
    // Set before Page, which passes the list on. The page finds the embedded set through the
    // layer's drawing.
    m_files = {drawing};
    const std::string copy = m_folder.path() + "embedded.stl";
    {
        auto page = Page("styles=embed\r\n");
        EXPECT_EQ(SelectedSet(*page), "Embedded style set");
        EXPECT_EQ(Stored("styles"), "embed");
        // The style list works from this copy on disk, so it has to exist as long as the page
        // does.
        EXPECT_TRUE(platform::IsRegularFile(copy, true));
        EXPECT_EQ(page->StyleList->Count(), 3);
        EXPECT_TRUE(page->EditEmbedBut->isVisibleTo(page.get()));
        EXPECT_TRUE(page->ChangeEmbedBut->isVisibleTo(page.get()));
    }
    // The page was destroyed at the end of the block above, and its copy has to go with it.
    EXPECT_FALSE(platform::IsRegularFile(copy, true));
    // The drawing with the embedded set is still in m_files, so the buttons follow the "styles"
    // key and not the presence of an embedded set.
    auto plain = Page("");
    EXPECT_FALSE(plain->EditEmbedBut->isVisibleTo(plain.get()));
}

TEST_F(LayStyleTest, BoundaryOptionsReadAndWriteLineStylesAndTheMode) {
    m_project = Project("");
    const std::string own = m_folder.file("KT1.stl");
    ASSERT_TRUE(WriteDefaultStyleSet(own, 6));
    auto page = Page("Boundary mode=1\r\nBoundary style=3\r\nBoundary minor style=40\r\n");
    ShowTab(*page, kTabOptions);
    TLayOptions* options = page->OptionsFrame;
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->isVisibleTo(page.get()));
    // KT1.stl has six styles, which gives seven entries with "None". The five-style project set
    // would give six, so the count also shows which file fills the box.
    EXPECT_EQ(options->ComboBox2->count(), 7) << "\"None\" and styles 0 to 5";
    EXPECT_TRUE(options->CheckBox1->isChecked());
    EXPECT_EQ(options->ComboBox1->currentIndex(), 1);
    EXPECT_EQ(options->ComboBox2->currentText().toStdString(), "3");
    EXPECT_EQ(options->ComboBox3->currentIndex(), 0) << "an unknown style falls back to \"None\"";

    options->ComboBox2->setCurrentIndex(0);
    options->ComboBox2Click();
    // The stored number is the index less one: "None" at index 0 is stored as -1, and index 2
    // below as 1.
    EXPECT_EQ(Stored("Boundary style"), "-1");
    options->ComboBox3->setCurrentIndex(2);
    options->ComboBox3Click();
    EXPECT_EQ(Stored("Boundary minor style"), "1");

    // Switching off stores -1 and clears the mode box. Switching on again starts at mode 0; the
    // earlier mode 1 is not restored.
    options->CheckBox1->click();
    EXPECT_EQ(Stored("Boundary mode"), "-1");
    EXPECT_FALSE(options->ComboBox2->isEnabled());
    EXPECT_EQ(options->ComboBox1->currentIndex(), -1);
    options->CheckBox1->click();
    EXPECT_EQ(Stored("Boundary mode"), "0");
    EXPECT_EQ(options->ComboBox1->currentIndex(), 0);
    options->ComboBox1->setCurrentIndex(2);
    options->ComboBox1Click();
    EXPECT_EQ(Stored("Boundary mode"), "2");
}

} // namespace

namespace {

// The style page as the layer set-up shows it, on its assignment tab with the style list.
TEST_F(LayStyleTest, LooksAsBefore) {
    // Written without Page, because the picture needs the whole set-up dialog around the style
    // page. Choice 2 is a numeric one, so the assignment tab shows the style list.
    const std::string project =
        Project("[Map]\r\nlayers=1\r\nstyle set=" + m_set +
                "\r\n[Map-layer 1]\r\nname=roads\r\nfile type=DRA\r\nstyle choice=2\r\n");
    TKTdlg dialog;
    dialog.setWindowTitle("Layer set up: roads");
    auto* setUp = new TLaySetUp(&dialog, false, 1, project, 0);
    dialog.PlaceFrame(setUp);
    setUp->ShowPage(kPageStyle);
    // The style page can be asked for only after ShowPage, so its presence is checked before it is
    // used.
    ASSERT_NE(setUp->StylePage, nullptr);
    ShowTab(*setUp->StylePage, kTabAssign);
    // The comparison returns an empty text on a match and otherwise a description, which then
    // appears in the failure output.
    EXPECT_EQ(testsupport::GoldenMismatch(Picture(&dialog),
                                          std::string(KTX_PROJECT_TEST_DATA) + "/layer_style_page.png"),
              "");
}

} // namespace
