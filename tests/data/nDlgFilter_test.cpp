// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDlgFilter.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "data/nDataRead.h"
#include "data/nFiltLeg.h"
#include "data/ndDBF.h"
#include "tests/data/DbfTestTables.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

using nDataRead::TdataRead;

namespace {

// Tests the editor of a layer's data filter, from the bands it derives out of a table column to
// the sample cells, the legend page and the two ways of closing. A test opens a reader on a small
// table, links the layer to a column, builds the dialog and calls LoadFilter before it looks at
// entries or pages. The map file names the column and the filter file holds the bands; loading a
// new filter can already write defaults, and SaveFilter stores the edited state. ReadAll reads in
// binary, so comparisons include line ends, and a file that cannot be opened gives empty text.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Adds two file names and the helpers that fill them to the table fixture. The base set-up runs
// first, and the Qt application has to exist before a test constructs its dialog. The names are
// only paths at that point; Link writes the first keys.
class FilterEditorTest : public DbfTest {
protected:
    void SetUp() override {
        DbfTest::SetUp();
        testsupport::QtTestApp();
        project = folder.file("map.geo");
        filter = folder.file("filter.txt");
    }

    // A table of one text column NAME holding the given values.
    std::string MakeNames(const std::vector<std::string>& names) {
        // NAME is a text column ten characters wide. Records are appended in the order given,
        // which matters where the first of two spellings is to be kept.
        const std::string file = MakeTable("names.dbf", "NAME,10,C,0\r\n");
        ndDBF::Tdbf table;
        EXPECT_TRUE(table.OpenTable(file));
        for (const std::string& name : names)
            EXPECT_TRUE(table.WriteText(0, table.AppendBlankRecord(), name));
        return file;
    }

    // Links the layer to the column and makes a new filter file of the column's kind.
    void Link(const std::string& column, const std::string& dataType) {
        // The two keys go to different files: the column belongs to the layer in the map file, the
        // data type to the filter. Both have to be there before LoadFilter.
        IniWriteText(project, "Map-layer 1", "data column", column);
        IniWriteText(filter, "filter", "data type", dataType);
    }

    // Reads the filter file afresh, so a check on it is about what was stored and not about what
    // the dialog holds in memory.
    std::string Key(const std::string& section, const std::string& key) {
        std::string text;
        IniText(filter, section, key, text);
        return text;
    }

    std::string project, filter;
};

TEST_F(FilterEditorTest, NewNumberFilterGetsFourGreyBandsWithDefaultsWritten) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    Link("COUNT", "integer");
    TDlgFilter dialog(nullptr, project, "Map-layer 1", "", &reader);
    dialog.LoadFilter(filter);

    // No SaveFilter has run yet: loading a filter without bands stores the defaults by itself.
    EXPECT_EQ(Key("filter", "bands"), "4");
    const auto& entries = dialog.Entries();
    // The bands come first, lowest at index 0, and the entry for undefined values is last, so four
    // bands make five entries.
    ASSERT_EQ(entries.size(), 5u);
    // Band i gets i / 4 of 255, rounded: 0, 63.75 to 64, 127.5 to 128 and 191.25 to 191. White is
    // left to the undefined entry.
    const int greys[] = {0, 64, 128, 191};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Multiplying by 0x010101 repeats the grey in the three colour bytes, so 64 becomes
        // 0x404040.
        EXPECT_EQ(entries[i].colour, greys[i] * 0x010101);
        // Sections in the file count from 1 and entries from 0, so entry 0 is stored as band 1.
        const std::string band = "band " + std::to_string(i + 1);
        EXPECT_EQ(Key(band, "style"), std::to_string(i));
        EXPECT_EQ(Key(band, "size"), "0.200000");
        EXPECT_EQ(Key(band, "symbol size"), "3.000000");
        EXPECT_EQ(Key(band, "type"), "0");
        EXPECT_NE(Key(band, "value"), "none");
        EXPECT_EQ(Key(band, "caption"), entries[i].name);
    }
    EXPECT_EQ(entries[4].colour, 16777215);
    EXPECT_EQ(Key("undefined", "colour"), "16777215");
    EXPECT_EQ(dialog.ModeIndex(), 1); // no "mode": polygons only
    EXPECT_FALSE(dialog.CheckBox1->isChecked());
    EXPECT_EQ(dialog.Tabs->count(), 3);
}

TEST_F(FilterEditorTest, GradedTypesAreListedAsSamples) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    Link("COUNT", "integer");
    TDlgFilter dialog(nullptr, project, "Map-layer 1", "", &reader);
    dialog.LoadFilter(filter);
    const auto draw = [&dialog](TDC& dc, int index, const TRect& r, int state) {
        dialog.GobBoxDrawItem(dc, index, r, state);
    };
    // Looks the type up by its item data, not by its position. A type that is not listed gives
    // index -1, which the check reports along with the type.
    const auto row = [&](int type) {
        const int index = dialog.GobBox->findData(type);
        EXPECT_GE(index, 0) << type;
        return OwnerDrawnRowImage(draw, index, 140, 28, 0);
    };
    // The same list draws symbols or lines depending on the sample kind, so the kind is set before
    // the rows are drawn: 3 gives the square, 1 the line.
    dialog.SetSampleKind(3);
    const QImage square = row(1);
    EXPECT_GT(testsupport::CountColour(square, QColor(0, 0, 0), 0, 0, 139, 27), 100) << "a 5 mm solid square";
    EXPECT_NE(square, row(2)) << "each type its own symbol";
    dialog.SetSampleKind(1);
    const QImage solid = row(0);
    EXPECT_GT(testsupport::CountColour(solid, QColor(0, 0, 0), 0, 0, 139, 27), 60) << "a solid line";
    EXPECT_NE(solid, row(1));
}

// With colours a band's sample cell is filled with its colour; graded, its right half shades
// towards the halfway blends with the bands below (at the bottom) and above (at the top).
TEST_F(FilterEditorTest, ColourSamplesShowTheBandAndWhenGradedItsNeighbours) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    Link("COUNT", "integer");
    TDlgFilter dialog(nullptr, project, "Map-layer 1", "", &reader);
    dialog.LoadFilter(filter);
    dialog.SetColours(true);
    const auto draw = [&dialog](TDC& dc, int row, const TRect& r, int state) {
        dialog.GridDrawSample(dc, row, r, state);
    };
    // Row 1 shows the highest band (grey 191), row 2 the band below it (grey 128).
    const QImage top = OwnerDrawnRowImage(draw, 1, 90, 32, 0);
    // The cell has 90 x 32 = 2880 pixels, so a count above 2500 means that nearly all of it has
    // the band's colour.
    EXPECT_GT(testsupport::CountColour(top, QColor(191, 191, 191), 0, 0, 89, 31), 2500);
    dialog.SetGraded(true);
    const QImage graded = OwnerDrawnRowImage(draw, 2, 90, 32, 0);
    // The left half is 45 x 32 = 1440 pixels and keeps the plain colour even when graded.
    EXPECT_GT(testsupport::CountColour(graded, QColor(128, 128, 128), 0, 0, 44, 31), 1300) << "the left half";
    // Column 80 lies in the shaded right half. The blends are 96 at the bottom, from 128 and 64,
    // and 159 at the top, from 128 and 191.
    EXPECT_NEAR(qRed(graded.pixel(80, 31)), (128 + 64) / 2, 2) << "towards the band below";
    EXPECT_NEAR(qRed(graded.pixel(80, 0)), (128 + 191) / 2, 2) << "towards the band above";
    EXPECT_NEAR(qRed(graded.pixel(80, 16)), 128, 3) << "the band's own colour at the middle";
}

TEST_F(FilterEditorTest, StoredBandValuesAndCaptionsSurviveLoadingAndSaving) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    Link("COUNT", "integer");
    // With the band count and values already stored, loading has to take them over and not replace
    // them with the four default bands.
    IniWriteInteger(filter, "filter", "bands", 2);
    IniWriteReal6(filter, "band 1", "value", 2.5);
    IniWriteReal6(filter, "band 2", "value", 6);
    // The upright bar has to come through loading and saving unchanged, as part of the caption.
    IniWriteText(filter, "band 2", "caption", "many|places");
    TDlgFilter dialog(nullptr, project, "Map-layer 1", "", &reader);
    dialog.LoadFilter(filter);
    ASSERT_EQ(dialog.Entries().size(), 3u);
    EXPECT_EQ(dialog.Entries()[1].name, "many|places");
    dialog.SaveFilter();
    EXPECT_EQ(Key("filter", "bands"), "2");
    // Numerical limits are stored with six decimals, so 6 comes back as 6.000000.
    EXPECT_EQ(Key("band 1", "value"), "2.500000");
    EXPECT_EQ(Key("band 2", "value"), "6.000000");
    EXPECT_EQ(Key("band 2", "caption"), "many|places");
}

TEST_F(FilterEditorTest, TextValuesAreDistinctSortedIgnoringCaseFirstSpellingKept) {
    TdataRead reader;
    // A and a count as one value, and A is kept because its record comes first. That leaves three
    // bands, and the undefined entry makes four.
    ASSERT_TRUE(reader.Open(MakeNames({"b", "A", "a", "c"})));
    Link("NAME", "text string");
    TDlgFilter dialog(nullptr, project, "Map-layer 1", "", &reader);
    dialog.LoadFilter(filter);

    const auto& entries = dialog.Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "A");
    EXPECT_EQ(entries[1].name, "b");
    EXPECT_EQ(entries[2].name, "c");
    EXPECT_EQ(Key("filter", "bands"), "3");
    // The grid shows the highest band first and the undefined entry last.
    EXPECT_EQ(dialog.EntryOfRow(1), 2);
    EXPECT_EQ(dialog.EntryOfRow(3), 0);
    EXPECT_EQ(dialog.EntryOfRow(4), 3);
    EXPECT_EQ(dialog.Tabs->count(), 2);          // no numerical bands for text
    EXPECT_EQ(entries[1].colour, 85 * 0x010101); // round(1 / 3 x 255)

    dialog.SaveFilter();
    // For a text column the band value is the text itself, not a limit.
    EXPECT_EQ(Key("band 1", "value"), "A");
    EXPECT_EQ(Key("band 3", "value"), "c");
}

TEST_F(FilterEditorTest, NewYesNoFilterWritesNoThenYes) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    Link("OK", "Yes/No");
    TDlgFilter dialog(nullptr, project, "Map-layer 1", "", &reader);
    dialog.LoadFilter(filter);

    const auto& entries = dialog.Entries();
    // There is one band for each answer, no before yes, followed by the undefined entry.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "no");
    // 255 is pure red, as red is in the low byte of these colour numbers.
    EXPECT_EQ(entries[0].colour, 255);
    EXPECT_EQ(entries[1].name, "yes");
    EXPECT_EQ(entries[2].name, "undefined value");
    dialog.SaveFilter();
    EXPECT_EQ(Key("filter", "bands"), "2");
    EXPECT_EQ(Key("band 1", "value"), "no");
    EXPECT_EQ(Key("band 2", "value"), "yes");
    EXPECT_EQ(Key("undefined", "colour"), "16777215");
}

TEST_F(FilterEditorTest, FillsOnlyKeepsItsModeAndHidesTheList) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    Link("AREA", "decimal number");
    // Written before the dialog loads the file, since the mode is read from there. Without the key
    // the mode index would be 1, as for a new filter.
    IniWriteText(filter, "filter", "mode", "fills only");
    TDlgFilter dialog(nullptr, project, "Map-layer 1", "", &reader);
    dialog.LoadFilter(filter);
    EXPECT_EQ(dialog.ModeIndex(), 4);
    // The dialog is never shown in this test, so isVisible would be false for its children in any
    // case. isHidden tells whether the control itself was hidden.
    EXPECT_TRUE(dialog.obTypeBox->isHidden());
    dialog.SaveFilter();
    EXPECT_EQ(Key("filter", "mode"), "fills only");
}

TEST_F(FilterEditorTest, TheLegendPageIsMadeOnFirstShowAndFollowsTheBands) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    Link("COUNT", "integer");
    TDlgFilter dialog(nullptr, project, "Map-layer 1", "", &reader);
    dialog.LoadFilter(filter);
    EXPECT_EQ(dialog.LegendFrame(), nullptr);
    EXPECT_TRUE(dialog.emfBut->isHidden());
    // Changing the tab makes the legend frame and also writes its preview picture, which is why
    // the file can be checked straight away.
    dialog.Tabs->setCurrentIndex(1);
    TFiltLeg* legend = dialog.LegendFrame();
    ASSERT_NE(legend, nullptr);
    EXPECT_FALSE(legend->isHidden());
    EXPECT_FALSE(dialog.emfBut->isHidden()) << "shown with the legend's preview";
    EXPECT_TRUE(std::filesystem::exists(legend->PreviewFile()));
    EXPECT_EQ(legend->grid->rowCount(), 4 + 2) << "title, four bands and the undefined entry";
    legend->Tabs->setCurrentIndex(1);
    EXPECT_TRUE(dialog.emfBut->isHidden()) << "not with the captions";
    legend->Tabs->setCurrentIndex(0);

    // The legend page is open during this change, and its grid has to follow without the page
    // being shown again.
    dialog.BandListChange(1); // three bands
    EXPECT_EQ(legend->grid->rowCount(), 3 + 2);
    // Leaving the page hides the frame but does not delete it, so the pointer taken above stays
    // valid and is the same after coming back.
    dialog.Tabs->setCurrentIndex(0);
    EXPECT_TRUE(legend->isHidden());
    EXPECT_TRUE(dialog.emfBut->isHidden());
    dialog.Tabs->setCurrentIndex(1);
    EXPECT_EQ(dialog.LegendFrame(), legend) << "made once";
}

TEST_F(FilterEditorTest, AFillsOnlyLegendHasNoSaveButton) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    Link("AREA", "decimal number");
    IniWriteText(filter, "filter", "mode", "fills only");
    TDlgFilter dialog(nullptr, project, "Map-layer 1", "", &reader);
    dialog.LoadFilter(filter);
    // The same step shows the button for a filter with lines or symbols. Here the legend takes
    // over the mode of the filter and the button stays hidden.
    dialog.Tabs->setCurrentIndex(1);
    ASSERT_NE(dialog.LegendFrame(), nullptr);
    EXPECT_TRUE(dialog.LegendFrame()->FillsOnly);
    EXPECT_TRUE(dialog.emfBut->isHidden());
}

TEST_F(FilterEditorTest, CancelRestoresTheFileByteForByteAndOkKeepsChanges) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    Link("COUNT", "integer");
    // The two slashes are part of the caption, and the byte comparison shows that the text after
    // them is not lost.
    IniWriteText(filter, "band 1", "caption", "low // kept");
    // Taken before the dialog opens, because loading and the legend page both add keys to the
    // file.
    const std::string before = ReadAll(filter);

    // The dialog is driven once it runs modally; the progress window of the data scan may run
    // the event loop before that, so the timer waits for it.
    auto changeThen = [](bool ok) {
        // The timer is made on the heap and ok is captured by value, because the callback runs
        // after changeThen has returned, from inside the modal dialog's event loop.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, ok] {
            auto* dialog = dynamic_cast<TDlgFilter*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the dialog is driven, so that it cannot fire a second time if one of
            // the steps runs the event loop. deleteLater puts off the deletion until the callback
            // has returned.
            timer->stop();
            timer->deleteLater();
            dialog->CheckBox1->setChecked(true);
            // setChecked does not emit clicked, so the click handler is called by hand.
            dialog->CheckBox1Click();
            dialog->obTypeBoxChange(2);
            dialog->Tabs->setCurrentIndex(1); // the legend page writes its keys too
            if (ok)
                dialog->OKBtnClick();
            else
                dialog->reject();
        });
        timer->start(10);
    };
    const std::string backup = TempFolder() + "filter.old";

    // The timer has to be running before EditFilterFile is called, as that call does not return
    // until the dialog closes. Cancelling returns false, puts the old content back and removes the
    // backup.
    changeThen(false);
    EXPECT_FALSE(EditFilterFile(project, "Map-layer 1", "", &reader, filter));
    EXPECT_EQ(ReadAll(filter), before);
    EXPECT_FALSE(std::filesystem::exists(backup));

    // The cancelled run left the file as it was, so this run starts from the same content and its
    // backup has to equal before once more.
    changeThen(true);
    EXPECT_TRUE(EditFilterFile(project, "Map-layer 1", "", &reader, filter));
    EXPECT_EQ(Key("filter", "colours"), "yes");
    EXPECT_EQ(Key("filter", "mode"), "Lines only");
    EXPECT_EQ(ReadAll(backup), before); // the copy stays after OK
}

} // namespace
