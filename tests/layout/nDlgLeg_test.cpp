// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nDlgLeg.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafilePlayer.h"
#include "platform/Profile.h"
#include "styles/nMeta.h"
#include "styles/nStyleFile.h"
#include "tests/styles/StyleSetFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

namespace {

// Covers a map legend from its text to its picture and its editor: parsing one item, loading and
// saving the section, measuring heights, writing a metafile and editing in the dialog. LegendTest
// supplies the two inputs: a style file written in SetUp, and page.geo, whose [legend] section
// Legend() fills. Tleg, MakeLegendEmf and EditLegend take both paths, and Value() reads the
// outcome from the section. Styles and ini text are cached between calls, so whoever replaces
// either file has to clear its cache before the next read.
class LegendTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_styles = m_folder.file("legend.stl");
        stylesettest::WriteStyleSet(m_styles, 4, kStyleRecordOnly);
        // Without this, records cached by an earlier test could be used in place of the new file.
        ResetStyleCache();
    }
    // Every call writes the same page.geo, so a second call in one test replaces the section the
    // first one made, and a Tleg for the first must be built before it.
    std::string Legend(const std::string& keys) {
        const std::string file = m_folder.write("page.geo", "[project]\ntype=page\n[legend]\n" + keys);
        FlushIniCache();
        return file;
    }
    std::string Value(const std::string& file, const std::string& key) {
        // The default tells a key that is absent from one that is there with an empty value.
        return platform::GetPrivateProfileString("legend", key, "<missing>", file);
    }
    testsupport::TempFolder m_folder;
    std::string m_styles;
};

struct ItemCase {
    const char* label;
    const char* value;
    int32_t kind;
    uint16_t style;
    const char* caption;
};

// gtest finds this by argument-dependent lookup and prints the label for a failed case; without it
// the struct would be shown as raw bytes.
void PrintTo(const ItemCase& c, std::ostream* out) {
    *out << c.label;
}

class LegendItemParsing : public ::testing::TestWithParam<ItemCase> {};

TEST_P(LegendItemParsing, SplitsKindStyleAndCaption) {
    const ItemCase& c = GetParam();
    const TlegEntry entry = ParseLegendItem(c.value);
    EXPECT_EQ(entry.kind, c.kind);
    EXPECT_EQ(entry.style, c.style);
    EXPECT_EQ(entry.caption, c.caption);
}

// 65537 is 65536 + 1, so 16 bits keep 1. Only the first two commas split the text: in the quoted
// case the caption loses its leading spaces but keeps its own comma. The kind words are matched in
// lower case, so "Polygon" falls to a point.
INSTANTIATE_TEST_SUITE_P(
    Words, LegendItemParsing,
    ::testing::Values(ItemCase{"line", "line,3,Main roads", LegendLine, 3, "Main roads"},
                      ItemCase{"polygon", "polygon,2,Parks|P1", LegendPolygon, 2, "Parks|P1"},
                      ItemCase{"capital polygon is a point", "Polygon,1,Lakes", LegendPoint, 1, "Lakes"},
                      ItemCase{"any other word is a point", "symbol,4,Wells", LegendPoint, 4, "Wells"},
                      ItemCase{"style kept as 16 bits", "point,65537,Huts", LegendPoint, 1, "Huts"},
                      ItemCase{"quoted kind word", "\"line\",0,  Paths, tracks", LegendLine, 0,
                               "Paths, tracks"},
                      ItemCase{"empty value", "", LegendPoint, 0, ""}));

TEST(LegendCaptionParts, TheBarSplitsCaptionFromObjectLabel) {
    EXPECT_EQ(LegendCaptionPart("Parks|P1"), "Parks");
    EXPECT_EQ(LegendLabelPart("Parks|P1"), "P1");
    EXPECT_EQ(LegendCaptionPart("Parks"), "Parks");
    // Without a bar the label falls back to "Abc"; a bar with nothing after it means an empty
    // label, so the two cases stay different.
    EXPECT_EQ(LegendLabelPart("Parks"), "Abc");
    EXPECT_EQ(LegendLabelPart("Parks|"), "");
}

// Missing and too small values read as their defaults; a missing margin is written into the
// section as it is read.
TEST_F(LegendTest, ReadsDefaultsAndWritesTheMarginOnFirstRead) {
    // Each number is below what is accepted: size 0.5 gives 3, title size 0.9 gives 3.5, width 0
    // gives 65 and colour -4 gives 0. There is no margin key, so 2.5 is used.
    const std::string file = Legend("font size=0.5\nwidth=0\nfont colour=-4\ntitle font size=0.9\n");
    const Tleg legend(file, "legend", m_styles);
    EXPECT_TRUE(legend.items.empty());
    EXPECT_EQ(legend.font, "Arial");
    EXPECT_EQ(legend.titleFont, "Arial");
    EXPECT_DOUBLE_EQ(legend.fontSize, 3);
    EXPECT_DOUBLE_EQ(legend.titleFontSize, 3.5);
    EXPECT_DOUBLE_EQ(legend.width, 65);
    EXPECT_EQ(legend.fontColour, 0);
    EXPECT_EQ(legend.title, "");
    EXPECT_DOUBLE_EQ(legend.margin, 2.5);
    EXPECT_EQ(Value(file, "margin"), "2.500000");

    const std::string notANumber = Legend("margin=wide\n");
    EXPECT_DOUBLE_EQ(Tleg(notANumber, "legend", m_styles).margin, 0);
    EXPECT_EQ(Value(notANumber, "margin"), "wide") << "a margin that is there is not rewritten";
}

TEST_F(LegendTest, SavesTheWholeSectionAndReadsItBack) {
    // Item 2 is spelled with a capital and so is read as a point, which is what saving then
    // writes. The key "stale" is not one the legend saves, so it does not survive.
    const std::string file = Legend("items=3\nitem 1=line,1,Roads|A1\nitem 2=Polygon,2,Lakes\n"
                                    "item 3=polygon,3,Woods\ntitle=Key\nbold=yes\nmargin=4\nstale=old\n");
    Tleg legend(file, "legend", m_styles);
    legend.width = 80;
    ASSERT_TRUE(legend.SaveToIni(file, "legend"));
    EXPECT_EQ(Value(file, "items"), "3");
    EXPECT_EQ(Value(file, "item 1"), "line,1,Roads|A1");
    EXPECT_EQ(Value(file, "item 2"), "point,2,Lakes");
    EXPECT_EQ(Value(file, "item 3"), "polygon,3,Woods");
    EXPECT_EQ(Value(file, "bold"), "yes");
    EXPECT_EQ(Value(file, "italic"), "no");
    EXPECT_EQ(Value(file, "width"), "80.000000");
    EXPECT_EQ(Value(file, "margin"), "4.000000");
    EXPECT_EQ(Value(file, "title"), "Key");
    EXPECT_EQ(Value(file, "stale"), "<missing>") << "the section is replaced as a whole";

    // A legend loaded from an empty section still saves its keys: "title" is there with an empty
    // value, where a key not written would read as "<missing>".
    const std::string empty = Legend("");
    ASSERT_TRUE(Tleg(empty, "legend", m_styles).SaveToIni(empty, "legend"));
    EXPECT_EQ(Value(empty, "items"), "0");
    EXPECT_EQ(Value(empty, "title"), "");
}

// Captions of one, two and three lines: two lines keep the height of one, three take 3.4 font
// sizes. Only the part before "|" is drawn, so only that part counts.
TEST_F(LegendTest, MeasuresItemHeightsByTheirDrawnCaptionLines) {
    const std::string file = Legend("items=5\nitem 1=line,0,WWWW\nitem 2=line,0,WWWW WWWW\n"
                                    "item 3=line,0,WWWW WWWW WWWW\nitem 4=line,0,WWWW|WWWW WWWW WWWW\n"
                                    "item 5=line,0,Short\nwidth=30\nmargin=2.5\nfont size=3\n");
    Tleg legend(file, "legend", m_styles);
    // Line breaks depend on text widths, so the items are measured on the canvas of a printer page
    // that is as wide as the legend.
    const std::unique_ptr<Tmeta> page = Tmeta::CreateForPrinter();
    page->Scale = 10;
    page->Width = legend.width;
    page->Height = 10;
    page->MappingKind = 1;
    platform::DeviceContext& canvas = page->PageCanvas();
    struct Row {
        int index;
        double height;
        int lines;
    };
    // With a font size of 3, one or two lines take 2.4 x 3 = 7.2 and three lines take 3.4 x 3 =
    // 10.2. Item 4 has three more words after the bar and still counts as one line.
    for (const Row& row : {Row{0, 7.2, 1}, Row{1, 7.2, 2}, Row{2, 10.2, 3}, Row{3, 7.2, 1}, Row{4, 7.2, 1}}) {
        EXPECT_NEAR(legend.MeasureItem(canvas, row.index), row.height, 1e-9) << row.index;
        // lineCount is left by the latest MeasureItem call, so it has to be read before the next
        // row is measured.
        EXPECT_EQ(legend.lineCount, row.lines) << row.index;
    }
}

TEST_F(LegendTest, APointItemIsFollowedByAGapOfOneFontSize) {
    const std::string withPoint = Legend("items=2\nitem 1=line,0,A\nitem 2=point,1,B\nmargin=2\n");
    // Top margin, two items of 2.4 x 3, the gap of 3 after the point and the bottom margin make
    // 21.4. The gap counts although the point is the last item.
    EXPECT_NEAR(Tleg(withPoint, "legend", m_styles).TotalHeight(), 2 + 7.2 + 7.2 + 3 + 2, 1e-9);
    const std::string withTitle =
        Legend("items=2\nitem 1=line,0,A\nitem 2=polygon,1,B\nmargin=2\ntitle=Key\ntitle font size=5\n");
    // The title of size 5 takes 6 here, and a polygon at the end adds no gap, which makes 24.4.
    EXPECT_NEAR(Tleg(withTitle, "legend", m_styles).TotalHeight(), 2 + 6 + 7.2 + 7.2 + 2, 1e-9);
}

// The legend written as a metafile has the legend's size; played onto a picture its title sits
// at the top, the polygon sample shows its fill colour at the left and the captions are dark.
TEST_F(LegendTest, WritesALegendMetafileThatPlaysAsDrawn) {
    TStyleRec filled;
    DefaultStyle(0, filled);
    filled.SetFillType(FillOpaque);
    filled.SetFillColour(platform::RgbColour(0, 160, 0));
    filled.SetLineColour(platform::RgbColour(0, 160, 0));
    {
        // Replaces the style file by this one record, which becomes style 0. The block closes the
        // stream, so the bytes are in the file before the cache is cleared and the file is read
        // again.
        std::ofstream out(m_styles, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(filled.bytes.data()), kStyleRecordOnly);
    }
    ResetStyleCache();
    const std::string file = Legend("items=1\nitem 1=polygon,0,Forest\ntitle=KEY\ntitle font size=6\n"
                                    "font size=4\nwidth=50\nmargin=2\n");
    const std::string target = m_folder.file("legend.emf");
    std::string error;
    ASSERT_TRUE(MakeLegendEmf(file, "legend", m_styles, target, &error)) << error;
    platform::EnhancedMetafile emf;
    ASSERT_TRUE(emf.LoadFromFile(target, error)) << error;
    // Sizes are in hundredths of a millimetre: 50 mm is 5000, and 2 + 7 + 9.6 + 2 = 20.6 mm is
    // 2060, where 9.6 is 2.4 times the font size 4.
    EXPECT_EQ(emf.HundredthMmWidth(), 5000);
    EXPECT_EQ(emf.HundredthMmHeight(), 100 * (2 + 7 + 9.6 + 2)) << "margins, title and one item";

    // One pixel per 0.1 mm.
    const QImage picture = platform::RenderMetafile(emf, 500, 206).convertToFormat(QImage::Format_RGB32);
    // Counts pixels with a grey value under 100, the right and lower limits excluded. The sample's
    // green (0, 160, 0) has grey 80 and would count as well, so the areas searched for text lie
    // clear of the one searched for the sample.
    const auto darkIn = [&](int x0, int y0, int x1, int y1) {
        int dark = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                dark += qGray(picture.pixel(x, y)) < 100;
        return dark;
    };
    const auto greenIn = [&](int x0, int y0, int x1, int y1) {
        int green = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const QRgb p = picture.pixel(x, y);
                green += qGreen(p) > 120 && qRed(p) < 60 && qBlue(p) < 60;
            }
        return green;
    };
    EXPECT_GT(darkIn(20, 20, 200, 80), 50) << "the title below the top margin";
    EXPECT_GT(greenIn(20, 100, 260, 190), 500) << "the polygon sample";
    EXPECT_GT(darkIn(300, 100, 480, 190), 50) << "the caption beside the sample";
    // Fifteen pixels are 1.5 mm, which is inside the 2 mm margin.
    EXPECT_EQ(darkIn(0, 0, 500, 15) + greenIn(0, 0, 500, 15), 0) << "nothing in the top margin";
}

TEST_F(LegendTest, AnUnwritableTargetFailsWithItsName) {
    const std::string file = Legend("items=0\n");
    const std::string target = m_folder.file("no such folder/legend.emf");
    std::string error;
    EXPECT_FALSE(MakeLegendEmf(file, "legend", m_styles, target, &error));
    EXPECT_NE(error.find("legend.emf"), std::string::npos) << error;
}

// The editor works on its own copy: a chosen style replaces the item's caption and label, the
// preview writes only the temporary files, and OK writes the section.
TEST_F(LegendTest, TheEditorWritesTheSectionOnlyOnOk) {
    const std::string file = Legend("items=1\nitem 1=point,0,Wells|W\nwidth=40\nmargin=3\n");
    const std::string before = m_folder.read("page.geo");
    const int savedUnit = PaperUnit;
    PaperUnit = 1; // points
    double typedWidth = 0;
    // Registered before EditLegend, which blocks until the callback clicks a button.
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* frame = modal->findChild<TDlgLeg*>("TDlgLeg");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(modal->windowTitle(), "Edit legend");
        frame->NewItem(LegendLine);
        frame->ChooseStyle(0, 2);
        frame->tabs->setCurrentIndex(3);
        ASSERT_NE(frame->widthField, nullptr);
        // 72 points are one inch, so the width in the editor's copy becomes 25.4 mm as soon as it
        // is typed.
        frame->widthField->setText("72");
        typedWidth = frame->Legend().width;
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    EXPECT_FALSE(EditLegend(file, "legend", m_styles));
    PaperUnit = savedUnit;
    EXPECT_NEAR(typedWidth, 25.4, 1e-9);
    EXPECT_EQ(m_folder.read("page.geo"), before) << "Cancel leaves the section as it was";
    // The preview files show the edit even after Cancel: the new line item is in legtemp.ini and
    // not in the page.
    EXPECT_TRUE(FileIsThere(TempFolder() + "legtemp.emf"));
    EXPECT_EQ(platform::GetPrivateProfileString("legend", "item 2", "", TempFolder() + "legtemp.ini"),
              "line,0,style 0|Abc");

    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* frame = modal->findChild<TDlgLeg*>("TDlgLeg");
        ASSERT_NE(frame, nullptr);
        // Starts again from the section as first written, since the line added before Cancel is
        // gone; the polygon therefore becomes item 2.
        frame->ChooseStyle(0, 2);
        frame->NewItem(LegendPolygon);
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    EXPECT_TRUE(EditLegend(file, "legend", m_styles));
    EXPECT_EQ(Value(file, "items"), "2");
    EXPECT_EQ(Value(file, "item 1"), "point,2,style 2") << "the style's name, no object label";
    EXPECT_EQ(Value(file, "item 2"), "polygon,0,style 0|Abc");
    EXPECT_EQ(Value(file, "width"), "40.000000");
}

TEST_F(LegendTest, TheItemButtonsFollowTheSelection) {
    const std::string file = Legend("items=2\nitem 1=point,0,A\nitem 2=line,1,B\n");
    // The frame is used without a dialog and without being shown; selecting a cell in code is
    // enough to update the buttons.
    TDlgLeg frame(nullptr, file, "legend", m_styles);
    EXPECT_FALSE(frame.deleteItem->isEnabled());
    frame.grid->setCurrentCell(0, 1);
    EXPECT_TRUE(frame.deleteItem->isEnabled());
    EXPECT_FALSE(frame.moveUp->isEnabled()) << "the first row cannot move up";
    EXPECT_TRUE(frame.moveDown->isEnabled());
    frame.moveDown->click();
    ASSERT_EQ(frame.Legend().items.size(), 2u);
    // The selection moves along with item A to the last row, where it can go no further down, so
    // the first delete removes A and the second removes B.
    EXPECT_EQ(frame.Legend().items[1].caption, "A");
    EXPECT_EQ(frame.grid->currentRow(), 1);
    EXPECT_FALSE(frame.moveDown->isEnabled());
    frame.deleteItem->click();
    frame.grid->setCurrentCell(0, 1);
    frame.deleteItem->click();
    EXPECT_TRUE(frame.Legend().items.empty());
    EXPECT_EQ(frame.grid->rowCount(), 0);
    EXPECT_EQ(frame.newItemCaption, "style 0|Abc");
}

// The object label can be typed only where the style shows labels for the item's kind; OK
// answers the caption, and the label only when its field was open.
TEST_F(LegendTest, TheCaptionEditorOpensTheObjectLabelOnlyWhereTheStyleShowsIt) {
    TStyleRec style;
    DefaultStyle(0, style);
    style.SetByte(StyleOffset::LabelLines, 0);
    style.SetByte(StyleOffset::LabelPolygons, 1);
    EXPECT_FALSE(StyleShowsLabel(LegendLine, style));
    EXPECT_TRUE(StyleShowsLabel(LegendPolygon, style));
    // Types into both fields, even a disabled one, since setText works there too. A closed label
    // field thus holds "M" while the answer keeps "L", which shows that OK ignores it.
    const auto edit = [&](int32_t kind, bool& labelOpen) {
        std::string caption = "Old", label = "L";
        testsupport::WhenModalShows([&](QWidget* modal) {
            EXPECT_EQ(modal->windowTitle(), "Edit caption");
            auto* captionField = modal->findChild<QLineEdit*>("Caption");
            auto* labelField = modal->findChild<QLineEdit*>("ObjectLabel");
            ASSERT_TRUE(captionField && labelField);
            labelOpen = labelField->isEnabled();
            captionField->setText("New");
            labelField->setText("M");
            static_cast<TKTdlg*>(modal)->OKBut->click();
        });
        EXPECT_TRUE(EditCaption(caption, label, kind, style));
        return caption + "|" + label;
    };
    bool open = true;
    EXPECT_EQ(edit(LegendLine, open), "New|L");
    EXPECT_FALSE(open);
    EXPECT_EQ(edit(LegendPolygon, open), "New|M");
    EXPECT_TRUE(open);
}

// The editor's items page in its shell, with a line, a polygon and a point item.
TEST_F(LegendTest, TheEditorLooksAsBefore) {
    const std::string file = Legend("items=3\nitem 1=line,1,Roads\nitem 2=polygon,2,Parks|P\n"
                                    "item 3=point,3,Wells\n");
    auto* frame = new TDlgLeg(nullptr, file, "legend", m_styles);
    TKTdlg dialog;
    dialog.setWindowTitle("Edit legend");
    dialog.PlaceFrame(frame);
    dialog.show();
    // Layout has to be done before the column widths are set, because the second one is worked out
    // from the grid's actual width.
    QApplication::processEvents();
    frame->grid->setColumnWidth(0, 64);
    frame->grid->setColumnWidth(1, frame->grid->width() - 70);
    // A focus frame or text cursor would get into the picture and could differ from run to run.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    const QImage picture = dialog.grab().toImage();
    EXPECT_EQ(testsupport::GoldenMismatch(picture, std::string(KTX_LAYOUT_TEST_DATA) + "/legend_editor.png"),
              "");
}

} // namespace
