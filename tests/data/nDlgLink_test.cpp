// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDlgLink.h"

#include "base/OwnerDrawItems.h"
#include "base/nFilePick2.h"
#include "data/nDataRead.h"
#include "data/nDlgFilter.h"
#include "tests/base/FilePickFixture.h"
#include "tests/support/ImageCompare.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using testsupport::AcceptNextPicker;
using testsupport::WhenModalShows;

// Checks the frame that links a layer to a data column and to a filter file for that column. Each
// test writes the layer's keys, makes the frame, binds an open table to it and then acts through
// its list, edit and buttons, reading the keys back from the project file. Binding selects a
// column but keeps the filter, whereas a click on a column drops it. File pickers and the filter
// editor are modal, so their answers are queued before the button handler that opens them.
constexpr const char* kLayer = "Map-layer 1";

// Saves under the name typed into the file picker that shows next; then answers the dialog that
// follows it (the filter editor) with OK or Cancel.
void SaveInNextPickerThenAnswer(const std::string& name, bool ok) {
    // Two dialogs are answered in turn. The second answer is queued inside the first, just before
    // OK, because the editor opens while that OK click is still running.
    WhenModalShows([name, ok](QWidget* modal) {
        auto* frame = testsupport::PickerFrameOf(modal);
        ASSERT_NE(frame, nullptr);
        frame->Timer1Timer();
        frame->Edit1->setText(QString::fromStdString(name));
        // Called by hand after the text is set, so the picker takes up the name before OK is
        // pressed.
        frame->Edit1Change();
        WhenModalShows([ok](QWidget* editor) {
            auto* dialog = dynamic_cast<TDlgFilter*>(editor);
            ASSERT_NE(dialog, nullptr);
            ok ? dialog->accept() : dialog->reject();
        });
        static_cast<TKTdlg*>(modal)->OKBut->click();
        // If the picker refused the name and stayed open, cancelling ends its modal loop. The test
        // then fails on its checks instead of hanging.
        if (modal->isVisible())
            static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
}

class DataLink : public testsupport::FilePickTest {
protected:
    void SetUp() override {
        FilePickTest::SetUp();
        m_root.write("config/ktd.ini", "[defaults]\nlanguage=1\n");
        // One column for each data type, in the row order the tests click: 0 text, 1 integer, 2
        // date, 3 yes/no, 4 decimal. POP and AREA are both numeric, and the decimals (0 against 2)
        // make one "integer" and the other "decimal number".
        const std::string fields =
            m_root.write("fields.txt", "NAME,12,C,0\nPOP,8,N,0\nWHEN,8,D,0\nOK,1,L,0\nAREA,10,N,2\n");
        table = Maps() + "parishes.dbf";
        ASSERT_TRUE(CreateDataTable(table, "", fields));
        ASSERT_TRUE(reader.Open(table));
        project = MapFile("valley.geo", "[Map-layer 1]\nstyles=default\n");
    }
    std::string Key(const std::string& key) const {
        return platform::ReadProfileValue(project, kLayer, key).value_or("<missing>");
    }
    void Write(const std::string& key, const std::string& value) const {
        platform::WritePrivateProfileString(kLayer, key, value, project);
    }
    // The layer is given here and the table only later, through Bind, so keys must be written
    // before binding for the first selection to see them.
    std::unique_ptr<TDlgLink> Frame() { return std::make_unique<TDlgLink>(nullptr, project, kLayer); }
    // Passing true marks the selection as a click, which is what makes the frame drop the filter.
    // Binding selects a row without that effect.
    void Click(TDlgLink& frame, int row) const {
        frame.List->setCurrentRow(row);
        frame.ListClick(true);
    }
    // An empty type leaves out the "data type" key. Such a file is refused as not being a filter
    // file, although it has a filter section.
    std::string FilterFile(const std::string& name, const std::string& type) const {
        return MapFile(name, type.empty() ? "[Filter]\nbands=2\n" : "[Filter]\ndata type=" + type + "\n");
    }

    std::string table, project;
    nDataRead::TdataRead reader;
};

TEST_F(DataLink, BindingSelectsTheFirstColumnWhenTheLayersIsMissingAndKeepsTheFilter) {
    // No column has this name, so binding falls back to row 0 and writes NAME over it.
    Write("data column", "GONE");
    // A leftover from a numeric column. Since the fallback column holds text, binding must empty
    // it.
    Write("null value", "7");
    const std::string filter = FilterFile("bands.txt", "text string");
    Write("filter", filter);
    auto frame = Frame();
    frame->Bind(&reader);
    ASSERT_EQ(frame->List->count(), 5);
    EXPECT_EQ(frame->List->currentRow(), 0);
    EXPECT_EQ(Key("data column"), "NAME");
    EXPECT_EQ(Key("data type"), "text string");
    EXPECT_EQ(Key("null value"), "") << "a text column has no unassigned value";
    EXPECT_EQ(Key("filter"), filter) << "a selection that is not a click keeps the filter";
    EXPECT_EQ(frame->FilterFile(), filter);
    EXPECT_TRUE(frame->Button4->isEnabled());
    EXPECT_EQ(frame->Tabs->tabText(1).toStdString(), "Filter data in NAME");
}

TEST_F(DataLink, ClickingAColumnDropsTheFilterAndStoresItsUnassignedValue) {
    Write("data column", "NAME");
    Write("filter", FilterFile("bands.txt", "text string"));
    auto frame = Frame();
    frame->Bind(&reader);
    ASSERT_NE(Key("filter"), "<missing>");

    // The settings file has no preference for unassigned values at this point, so the date and
    // number rows show the defaults. The yes/no row comes last, after -99 has been stored, and so
    // proves that the value is emptied and not merely left unset.
    const struct {
        int row;
        const char* type;
        const char* key;
        const char* stored;
        bool editable;
    } rows[] = {
        {2, "Date", "null date", "1/1/1900", true},
        {1, "integer", "null value", "-99", true},
        {4, "decimal number", "null value", "-99", true},
        {3, "Yes/No", "null value", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        Click(*frame, row.row);
        // The first click removes the filter. The later rows check that changing to another column
        // does not bring it back.
        EXPECT_EQ(Key("filter"), "<missing>") << "a filter belongs to one column";
        EXPECT_EQ(frame->FilterFile(), "");
        EXPECT_FALSE(frame->Button4->isEnabled());
        EXPECT_EQ(Key("data type"), row.type);
        EXPECT_EQ(Key(row.key), row.stored);
        EXPECT_EQ(frame->Edit1->text().toStdString(), row.stored);
        EXPECT_EQ(frame->Edit1->isEnabled(), row.editable);
    }

    // A typed value is stored as typed, into "null date" for a date column.
    Click(*frame, 2);
    frame->Edit1->setText("31/12/1899");
    frame->Edit1Change();
    EXPECT_EQ(Key("null date"), "31/12/1899");
    // Empties the stored value, since a value already present, here the -99 from the earlier
    // clicks, could hide the preference. The next click on POP then takes the text after the
    // comma, "0".
    Write("null value", "");
    platform::WritePrivateProfileString("preferences", "Miscellaneous:Unspecified data value", "string,0",
                                        ConfigFolder + "ktd.ini");
    Click(*frame, 1);
    EXPECT_EQ(Key("null value"), "0") << "an empty value falls back to the preference";
}

TEST_F(DataLink, ChoosingAFilterChecksItsDataType) {
    Write("data column", "POP");
    auto frame = Frame();
    frame->Bind(&reader);
    // Makes the picker open in the maps folder, so the bare file names given to it are found
    // there.
    RememberLocation(5, Maps());
    const std::string decimal = FilterFile("decimal.txt", "decimal number");
    FilterFile("plain.txt", "");
    const std::string integer = FilterFile("integer.txt", "integer");

    const struct {
        const char* file;
        std::string message;
    } refused[] = {
        {"decimal.txt", "This filter file is not suitable for this data type. It is for a \"decimal number\" not a "
                        "\"integer\""},
        {"plain.txt", Maps() + "plain.txt is not a filter file"},
    };
    for (const auto& row : refused) {
        // Cleared for each row, so the count of one below belongs to this refusal alone.
        platform::ClearRecordedMessages();
        AcceptNextPicker(row.file);
        frame->Button2Click();
        ASSERT_EQ(platform::RecordedMessages().size(), 1u) << row.file;
        EXPECT_EQ(platform::RecordedMessages().front().request.text, row.message);
        EXPECT_EQ(Key("filter"), "<missing>") << "the layer keeps its filter";
    }
    AcceptNextPicker("integer.txt");
    frame->Button2Click();
    EXPECT_EQ(Key("filter"), integer);
    EXPECT_EQ(frame->FilterFile(), integer);
    // Removing is possible only while a filter is set: the button is enabled here and disabled
    // again once the key is gone.
    EXPECT_TRUE(frame->Button3->isEnabled());

    frame->Button3Click();
    EXPECT_EQ(Key("filter"), "<missing>");
    EXPECT_EQ(frame->Label2->text().toStdString(), "No filter file has been selected");
    EXPECT_FALSE(frame->Button3->isEnabled());
}

TEST_F(DataLink, ANewFilterIsUsedOnlyWhenItsEditorEndsWithOk) {
    Write("data column", "AREA");
    auto frame = Frame();
    frame->Bind(&reader);
    RememberLocation(5, Maps());

    // Cancelling must leave both the layer's key and the frame without the new file. The test
    // makes no claim about whether the file itself stays on disk.
    SaveInNextPickerThenAnswer("cancelled.txt", false);
    frame->Button1Click();
    EXPECT_EQ(Key("filter"), "<missing>") << "the layer does not use a cancelled new filter";
    EXPECT_EQ(frame->FilterFile(), "");

    SaveInNextPickerThenAnswer("bands.txt", true);
    frame->Button1Click();
    EXPECT_EQ(Key("filter"), Maps() + "bands.txt");
    EXPECT_EQ(frame->FilterFile(), Maps() + "bands.txt");
    // The new filter takes its data type from the bound column. AREA has two decimals, so the file
    // says "decimal number" and would pass the type check for that column later.
    EXPECT_EQ(platform::ReadProfileValue(Maps() + "bands.txt", "Filter", "data type").value_or(""), "decimal number");
}

TEST_F(DataLink, TheTabRowShowsOnlyForAStyleSetOfNumberedStyles) {
    const std::string filter = FilterFile("bands.txt", "text string");
    // Both rounds use the same table and filter, so the extension of the style file alone decides
    // whether the tabs show.
    for (const auto& [styles, shown] : {std::pair{"roads.stl", true}, {"roads.ini", false}}) {
        SCOPED_TRACE(styles);
        Write("styles", Maps() + styles);
        MapFile(styles);
        auto frame = Frame();
        frame->show();
        frame->Bind(&reader);
        frame->SetFilterFile(filter);
        EXPECT_EQ(frame->StyleSetOfLayer(), Maps() + styles);
        EXPECT_EQ(frame->Tabs->isVisible(), shown);
    }
}

TEST_F(DataLink, TheFilterPageShowsTheButtonsAndThePreviewOnlyWithAFilter) {
    auto frame = Frame();
    frame->show();
    frame->Bind(&reader);
    frame->TabsChange(1);
    EXPECT_TRUE(frame->Button1->isVisible());
    EXPECT_FALSE(frame->List->isVisible());
    EXPECT_FALSE(frame->miniPreview->isVisible()) << "no filter";
    // A colour is stored as one number with red in the lowest byte, so 255 is pure red, the colour
    // counted in the preview below.
    frame->SetFilterFile(MapFile("bands.txt", "[filter]\ndata type=text string\nbands=2\ncolours=yes\n"
                                              "mode=Polygons only\n[band 1]\ncolour=255\n[band 2]\ncolour=255\n"));
    EXPECT_TRUE(frame->miniPreview->isVisible());
    // The legend is drawn into the shared preview file and painted into the box.
    EXPECT_TRUE(std::filesystem::exists(m_root.path() + "temp/legend.emf"));
    const QImage shown = frame->miniPreview->grab().toImage();
    // Asks for more than 20 pure red pixels, so a stray pixel cannot pass for a drawn band. An
    // exact count would depend on how the box is scaled.
    EXPECT_GT(testsupport::CountColour(shown, QColor(255, 0, 0), 0, 0, shown.width(), shown.height()), 20)
        << "the red samples of the bands";
    // The buttons stand in steps of 24 pixels: Button4 is one step below Button1 and Button3 is
    // three steps below it.
    EXPECT_EQ(frame->Button4->y() - frame->Button1->y(), 24);
    EXPECT_EQ(frame->Button3->y() - frame->Button1->y(), 72);
    EXPECT_EQ(frame->miniPreview->x(), frame->Button1->x() + frame->Button1->width() + 2);
    frame->TabsChange(0);
    EXPECT_FALSE(frame->miniPreview->isVisible());
    EXPECT_TRUE(frame->List->isVisible());
}

TEST(LinkPreview, APictureKeepsItsProportionsInTheBox) {
    const struct {
        int width, height;
        double mmWide, mmHigh;
        TpreviewArea expected;
    } rows[] = {
        {100, 100, 60, 30, {0, 0, 100, 50}},  // wider than the box: full width, from the top
        {100, 100, 30, 60, {25, 0, 75, 100}}, // narrower: full height, centred
        {200, 50, 40, 20, {50, 0, 150, 50}},
    };
    for (const auto& row : rows) {
        // In the first row the scale is 100/60, so a height of 30 becomes 50. In the second, a
        // width of 30 becomes 50 and leaves (100 - 50) / 2 = 25 on each side. In the third the box
        // is wider than the picture: 40 by 20 becomes 100 by 50, starting at 50.
        const TpreviewArea area = LinkPreviewArea(row.width, row.height, row.mmWide, row.mmHigh);
        EXPECT_EQ(std::tie(area.left, area.top, area.right, area.bottom),
                  std::tie(row.expected.left, row.expected.top, row.expected.right, row.expected.bottom))
            << row.width << "x" << row.height << " " << row.mmWide << "x" << row.mmHigh;
    }
}

} // namespace
