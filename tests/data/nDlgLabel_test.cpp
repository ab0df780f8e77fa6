// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDlgLabel.h"

#include "base/OwnerDrawItems.h"
#include "data/nDataRead.h"
#include "data/nDlgChart.h"
#include "tests/base/FilePickFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::WhenModalShows;

// Checks the label frame from outside: keys go into one layer's section of a project file, the
// frame loads that layer, and its widgets and the rewritten keys are compared with what is
// expected. Most tests set a widget in code and then call its handler by hand, because the handler
// is what writes the key. Dialogs block the call that opens them, so their answers are queued
// before that call. One test leaves the project file aside and runs the live-layer dialog, which
// also remembers a kind in the settings file.
constexpr const char* kLayer = "Map-layer 1";

// Keeps the order of the items, so the first tag can be checked as the first entry of the list.
std::vector<int> TagsOf(const std::vector<TlabelKindItem>& items) {
    std::vector<int> tags;
    for (const TlabelKindItem& item : items)
        tags.push_back(item.tag);
    return tags;
}

bool Has(const std::vector<int>& tags, int tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

TEST(LabelKinds, GridReferencesOnlyOnTheNationalGrid) {
    const std::vector<int> plain = TagsOf(LabelKindItems(false));
    const std::vector<int> grid = TagsOf(LabelKindItems(true));
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain.front(), kLabelNone);
    EXPECT_EQ(LabelKindItems(false).front().text, "No label");
    // These three tags must appear with the grid and be absent without it. Together with the size
    // check at the end (plain plus 3), a grid list that gained a fourth entry or lost a common one
    // would fail.
    for (int tag : {22, 23, 24}) {
        EXPECT_FALSE(Has(plain, tag)) << tag;
        EXPECT_TRUE(Has(grid, tag)) << tag;
    }
    for (int tag : {25, 26, 28, 12})
        EXPECT_TRUE(Has(plain, tag)) << tag;
    for (int tag : {17, 18, 19, 20, 27})
        EXPECT_FALSE(Has(grid, tag)) << "no text, no item: " << tag;
    EXPECT_EQ(grid.size(), plain.size() + 3);
}

class LabelFrame : public testsupport::FilePickTest {
protected:
    void SetUp() override {
        FilePickTest::SetUp();
        // The settings must be on disk before a frame loads, because a layer without a "label" key
        // takes its kind from this preference. With "list,2" the first row of the normalising test
        // gets "Object ID".
        m_root.write("config/ktd.ini", "[preferences]\nEditing:Default vector layer label option=list,2\n");
        project = MapFile("valley.geo", "[Map-layer 1]\nfile type=DRA\n");
    }
    // Gives "<missing>" for an absent key, so a test can tell it from a key stored empty, as "data
    // labels" is once every column is deselected.
    std::string Key(const std::string& key) const {
        return platform::ReadProfileValue(project, kLayer, key).value_or("<missing>");
    }
    void Write(const std::string& key, const std::string& value) const {
        platform::WritePrivateProfileString(kLayer, key, value, project);
    }
    // Sets the project file before loading the layer, which is read from that file. Loading can
    // write too: it normalises the "label" key. Keys a test wants loaded must therefore be written
    // before this call.
    std::unique_ptr<TDlgLabel> Frame() {
        auto frame = std::make_unique<TDlgLabel>();
        frame->SetProjectFile(project);
        frame->LoadLayer(kLayer);
        return frame;
    }
    // Tags are not list positions, so the row is looked up by tag. The handler is then called
    // directly, because choosing a row in code is not a click.
    static void Choose(TDlgLabel& frame, int tag) {
        frame.LabelList->setCurrentRow(IndexOfTag(frame.LabelList, tag));
        frame.LabelListClick();
    }
    // A table with three columns, as the layer's database.
    void LinkTable() {
        // Each line holds a column's name, width, type letter and decimals. The order matters: the
        // tests address NAME, POP and AREA as rows 0, 1 and 2 of the column list.
        const std::string fields = m_root.write("fields.txt", "NAME,12,C,0\nPOP,8,N,0\nAREA,10,N,2\n");
        const std::string table = Maps() + "towns.dbf";
        ASSERT_TRUE(CreateDataTable(table, "", fields));
        ASSERT_TRUE(reader.Open(table));
        Write("database", table);
    }
    // Compares tabs by tag, since the chart and appearance tabs come and go and the tab indexes
    // shift with them.
    static int TabTag(const TDlgLabel& frame) { return frame.Tabs->TagOfTab(frame.Tabs->SelectedTab()); }

    std::string project;
    nDataRead::TdataRead reader;
};

TEST_F(LabelFrame, LoadingNormalisesTheStoredKind) {
    // Each row pairs the text found in the file with the text that loading leaves there. Only an
    // exact match survives: "display label" in lower case is treated like the unknown "Height" and
    // ends as "No label".
    struct Row {
        const char* label;
        const char* stored; // nullptr: no key
        const char* written;
    };
    const Row rows[] = {
        {"missing: the preferred kind", nullptr, "Object ID"},
        {"another letter case", "display label", "No label"},
        {"an unknown text", "Height", "No label"},
        {"a known text", "Area", "Area"},
    };
    for (const Row& row : rows) {
        // The row without a stored text deletes the key, so its result does not depend on what an
        // earlier load wrote.
        if (row.stored)
            Write("label", row.stored);
        else
            platform::DeleteProfileKey(project, kLayer, "label");
        auto frame = Frame();
        EXPECT_EQ(Key("label"), row.written) << row.label;
        EXPECT_EQ(frame->LabelList->currentItem()->text().toStdString(), row.written) << row.label;
    }
}

TEST_F(LabelFrame, SeparatorWordsSelectTheirEntriesAndAreWrittenByPosition) {
    // The order is that of the entries in the box, so a word's position here is the index expected
    // on loading and the index that writes it back, for example "slash" and 2.
    const char* words[] = {"line", "comma", "slash", "dash", "colon", "stop", "space"};
    for (int i = 0; i < 7; ++i) {
        Write("label separator", words[i]);
        auto frame = Frame();
        EXPECT_EQ(frame->separatorBox->currentIndex(), i) << words[i];
    }
    Write("label separator", "semicolon");
    auto frame = Frame();
    EXPECT_EQ(frame->separatorBox->currentIndex(), 0) << "an unknown word leaves \"new line\"";
    for (int i = 0; i < 7; ++i) {
        frame->separatorBox->setCurrentIndex(i);
        // Called for index 0 as well, where the box may already stand, so the write does not
        // depend on the index having changed.
        frame->separatorBoxChange();
        EXPECT_EQ(Key("label separator"), words[i]);
    }
}

TEST_F(LabelFrame, EditsWriteOnlyWhileTheyHaveTheFocus) {
    Write("label x", "2.5");
    Write("label drop out scale", "50000");
    auto frame = Frame();
    // A widget can hold the focus only in a shown window, and the writes tested below depend on
    // the focus.
    frame->show();
    EXPECT_EQ(frame->Edit2->text(), "50000");
    EXPECT_EQ(frame->Edit1->text(), "0");
    EXPECT_EQ(Key("label drop in scale"), "<missing>") << "loading writes nothing back";
    EXPECT_EQ(Key("label x"), "2.5");
    frame->Edit1->setText("1200");
    EXPECT_EQ(Key("label drop in scale"), "<missing>") << "not focused";

    // Brings the scale edit's tab forward first, as a widget on a hidden page cannot take the
    // focus.
    frame->TabsChange(frame->Tabs->IndexOfTabTag(kLabelTabVisibility));
    frame->Edit1->setFocus();
    // Lets the focus change be delivered before the text changes. Otherwise the edit would still
    // count as unfocused and write nothing.
    QApplication::processEvents();
    ASSERT_TRUE(frame->Edit1->hasFocus());
    frame->Edit1->setText("1300");
    EXPECT_EQ(Key("label drop in scale"), "1300");
    frame->Edit1->setText("12.5");
    EXPECT_EQ(Key("label drop in scale"), "1300") << "not a whole number";
    frame->EditX->setFocus();
    QApplication::processEvents();
    // Offsets are stored as decimals with six places, so "4" becomes "4.000000", while the scale
    // above is stored as the whole number typed.
    frame->EditX->setText("4");
    EXPECT_EQ(Key("label x"), "4.000000");
}

TEST_F(LabelFrame, ADataKindWithoutItsTableAsksAndACancelGivesDisplayLabel) {
    Write("label", "Data value");
    bool asked = false;
    // Queued before the frame is made, because the question appears while the layer loads and
    // blocks until it is answered.
    WhenModalShows([&asked](QWidget* modal) {
        asked = true;
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    auto frame = Frame();
    EXPECT_TRUE(asked);
    EXPECT_EQ(Key("label"), "Display label");
    EXPECT_EQ(frame->Kind(), kLabelDisplay);
}

TEST_F(LabelFrame, DataColumnsAreListedSelectedAndWritten) {
    LinkTable();
    Write("label", "Data value");
    Write("data labels", "pop,NAME");
    bool requested = false;
    auto frame = std::make_unique<TDlgLabel>();
    // The callback must be in place before the layer loads, since the request comes during
    // loading. That is why this test builds the frame itself instead of calling Frame().
    frame->OnDataRequest = [&] {
        requested = true;
        frame->SetDataReader(&reader);
    };
    frame->SetProjectFile(project);
    frame->LoadLayer(kLayer);
    frame->show();
    EXPECT_TRUE(requested) << "a data kind without columns asks the host";
    ASSERT_EQ(frame->DataBox->count(), 3);
    EXPECT_TRUE(frame->DataBox->isVisibleTo(frame.get()));
    EXPECT_TRUE(frame->separatorBox->isVisibleTo(frame.get()));
    // Runs the timer's handler by hand, so the stored selection can be checked without waiting for
    // the timer.
    frame->Timer1Timer();
    EXPECT_TRUE(frame->DataBox->item(0)->isSelected());
    EXPECT_TRUE(frame->DataBox->item(1)->isSelected()) << "names looked up without regard to case";
    EXPECT_FALSE(frame->DataBox->item(2)->isSelected());
    frame->DataBox->item(2)->setSelected(true);
    frame->DataBoxClick();
    // The stored "pop,NAME" is rewritten from the list, so both its order and its spelling now
    // follow the table's columns.
    EXPECT_EQ(Key("data labels"), "NAME,POP,AREA") << "in list order";
    frame->DataBox->clearSelection();
    frame->DataBoxClick();
    EXPECT_EQ(Key("data labels"), "");

    Choose(*frame, kLabelDataTable);
    EXPECT_FALSE(frame->separatorBox->isVisibleTo(frame.get())) << "the separator is for data values alone";
    Choose(*frame, kLabelDataChart);
    EXPECT_GE(frame->Tabs->IndexOfTabTag(kLabelTabChart), 0);
    EXPECT_EQ(TabTag(*frame), kLabelTabChart);
    ASSERT_NE(frame->ChartFrame, nullptr);
    EXPECT_TRUE(frame->ChartFrame->isVisibleTo(frame.get()));
    EXPECT_EQ(Key("data chart"), "Single value percentage pie chart") << "the chart frame is made and loaded";
    frame->TabsChange(frame->Tabs->IndexOfTabTag(kLabelTabOption));
    Choose(*frame, 3);
    // A negative index means the tab is gone: leaving the chart kind removes the tab that choosing
    // it had added.
    EXPECT_LT(frame->Tabs->IndexOfTabTag(kLabelTabChart), 0);
    EXPECT_FALSE(frame->DataBox->isVisibleTo(frame.get()));
}

TEST_F(LabelFrame, OneLabelStyleAddsTheAppearanceTabAndWritesTheStyle) {
    Write("label font", "Courier");
    Write("label size", "4.5");
    Write("label colour", "-1");
    auto frame = Frame();
    frame->styleBox->setChecked(true);
    frame->styleBoxClick();
    EXPECT_EQ(Key("label style"), "yes");
    EXPECT_EQ(TabTag(*frame), kLabelTabAppearance);
    ASSERT_NE(frame->AppearanceFrame, nullptr);
    EXPECT_EQ(Key("label font"), "Courier");
    EXPECT_EQ(Key("label size"), "4.500000");
    // Compared with the frame's own style rather than a number, so the check holds whatever colour
    // the frame starts with.
    EXPECT_EQ(Key("label colour"), std::to_string(frame->LabelStyle().LabelColour()))
        << "a negative colour was ignored";
    frame->styleBox->setChecked(false);
    frame->styleBoxClick();
    EXPECT_EQ(Key("label style"), "no");
    EXPECT_LT(frame->Tabs->IndexOfTabTag(kLabelTabAppearance), 0);
    EXPECT_EQ(TabTag(*frame), kLabelTabOption);
    EXPECT_EQ(Key("label font"), "Courier") << "the written keys stay";
}

TEST_F(LabelFrame, TheLiveDialogRemembersOnlyKindsNewLiveLayersCanUse) {
    const std::string live = MapFile("live.geo", "[Map-layer 1]\nlabel=Area\n");
    m_root.write("temp/KTlive.dbf", "x");
    struct Row {
        int tag;
        const char* remembered;
    };
    // The rows depend on their order, since each starts from what the last one left. The data
    // value keeps the seeded "No label", the chart replaces it with "Data chart", and the style
    // name leaves that in place.
    const Row rows[] = {
        {kLabelDataValue, "No label"}, {kLabelDataChart, "Data chart"}, {kLabelStyleName, "Data chart"}};
    platform::WritePrivateProfileString("defaults", "live label option", "No label",
                                        ConfigFolder + "ktd.ini");
    for (const Row& row : rows) {
        const int tag = row.tag;
        // Takes the tag by value and is queued before the options open, because it runs inside the
        // modal call below.
        WhenModalShows([tag](QWidget* modal) {
            auto* dialog = static_cast<TKTdlg*>(modal);
            auto* frame = dynamic_cast<TDlgLabel*>(dialog->HostedFrame);
            ASSERT_NE(frame, nullptr);
            if (tag == kLabelDataValue) {
                EXPECT_TRUE(frame->CheckBox1->isVisibleTo(frame)) << "the live spots option shows";
            }
            frame->LabelList->setCurrentRow(IndexOfTag(frame->LabelList, tag));
            frame->LabelListClick();
            dialog->OKBut->click();
        });
        OpenLiveLabelOptions(live);
        EXPECT_EQ(Stored("ktd.ini", "defaults", "live label option"), row.remembered) << row.tag;
    }
    // The live file began with a label key alone, so these two keys were added by the options
    // dialog.
    EXPECT_EQ(platform::ReadProfileValue(live, kLayer, "link column").value_or(""), "ID");
    EXPECT_EQ(platform::ReadProfileValue(live, kLayer, "table").value_or(""), "default");
}

} // namespace
