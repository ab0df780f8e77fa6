// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nSetPoly.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "platform/Canvas.h"
#include "platform/Profile.h"
#include "render/nSettings.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "vector/btypes.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QPushButton>

namespace {

// Each test works on a configuration file in the fixture's own folder: SetUp points
// ConfigFileOverride at it and TearDown puts the former path back, or later tests would go on
// using this file. Store and Stored reach the same section, "ombrin", so a test can plant values
// before the code under test runs and read what it wrote afterwards.
class QuickStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_saved = ConfigFileOverride;
        ConfigFileOverride = m_folder.file("ktd.ini");
    }
    void TearDown() override { ConfigFileOverride = m_saved; }
    void Store(const char* key, const std::string& value) {
        platform::WritePrivateProfileString("ombrin", key, value, PathOfConfigFile());
    }
    // The default "<missing>" tells a key that was never written from one written with some value,
    // which the tests below rely on.
    std::string Stored(const char* key) {
        return platform::GetPrivateProfileString("ombrin", key, "<missing>", PathOfConfigFile());
    }
    // Presses OK of the editor once it shows, after the action.
    void AnswerEditor(std::function<void(TSettings&)> action) {
        // Call this before opening the editor, since the opening call is still busy with the
        // dialog when the action runs. The action is copied into the hook because AnswerEditor has
        // returned by then.
        testsupport::WhenModalShows([action](QWidget* modal) {
            auto* dialog = static_cast<TKTdlg*>(modal);
            auto* settings = static_cast<TSettings*>(dialog->HostedFrame);
            action(*settings);
            dialog->OKBut->click();
        });
    }
    // Finds the row by the tag in its user data, as row numbers and tags differ. Selecting a row
    // from code sends no click, so the click handler is called by hand; a tag that is not in the
    // list fails the test.
    static void Choose(TSettings& settings, int32_t tag) {
        QListWidget* list = settings.setPoly->polyList;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == tag) {
                list->setCurrentRow(i);
                settings.setPoly->polyListClick();
                return;
            }
        ADD_FAILURE() << "no item " << tag;
    }

    testsupport::TempFolder m_folder;
    std::string m_saved;
};

TEST_F(QuickStyleTest, StoredValuesAreTakenOnlyWhenValid) {
    TStyleRec standard;
    DefaultStyle(0, standard);
    // Each key is judged by itself: the colour -5 and the width 0 are refused and give way to the
    // standard style, while line type 3 between them is still taken.
    Store("line colour", "-5");
    Store("line type", "3");
    Store("line width", "0");
    TStyleRec line;
    QuickStyle(line, 1);
    EXPECT_EQ(line.LineColour(), standard.LineColour());
    EXPECT_EQ(line.LineType(), 3);
    EXPECT_EQ(line.LineWidth(), standard.LineWidth());
    Store("fill colour", "0,0,255");
    Store("fill type", "9");
    Store("polygon line width", "0.7");
    TStyleRec polygon;
    QuickStyle(polygon, 2);
    EXPECT_EQ(polygon.FillColour(), platform::RgbColour(0, 0, 255));
    EXPECT_EQ(polygon.FillType(), 9);
    EXPECT_EQ(OutlineClass(polygon.LineWidth()), 1);
    // Three cases of the size: 0 becomes 4.0, -1 falls back to the standard size, and 2.5 is taken
    // as it stands.
    Store("symbol size", "0");
    Store("symbol type", "12");
    TStyleRec symbol;
    QuickStyle(symbol, 3);
    EXPECT_EQ(symbol.SymbolCode(), 12);
    EXPECT_EQ(static_cast<double>(symbol.SymbolSize()), 4.0);
    Store("symbol size", "-1");
    QuickStyle(symbol, 3);
    EXPECT_EQ(symbol.SymbolSize(), standard.SymbolSize());
    Store("symbol size", "2.5");
    QuickStyle(symbol, 3);
    EXPECT_EQ(static_cast<double>(symbol.SymbolSize()), 2.5);
}

TEST_F(QuickStyleTest, OutlineClassesAreExactWidths) {
    TStyleRec style;
    const struct {
        long double width;
        // 0.69 and 0.71 lie on either side of 0.7 and both give class 0, so the width must match
        // and not merely be near.
        int outline;
    } rows[] = {{0.7L, 1}, {0.69L, 0}, {1.2L, 2}, {0.2L, 0}, {0.71L, 0}};
    for (const auto& row : rows) {
        style.SetLineWidth(row.width);
        EXPECT_EQ(OutlineClass(style.LineWidth()), row.outline) << static_cast<double>(row.width);
    }
}

TEST_F(QuickStyleTest, ChoicesChangeTheWorkingStyle) {
    TStyleRec style;
    DefaultStyle(0, style);
    // Starts from a width of class 0, so that the classes 2 and 1 expected below can only come
    // from the choices.
    style.SetLineWidth(0.2L);
    TSetPoly::ApplyChoice(style, 1, 3);
    EXPECT_EQ(style.LineType(), 3);
    EXPECT_EQ(OutlineClass(style.LineWidth()), 2) << "line types are drawn 1.2 mm wide";
    TSetPoly::ApplyChoice(style, 1, 211);
    EXPECT_EQ(style.LineType(), 0);
    EXPECT_EQ(OutlineClass(style.LineWidth()), 1);
    EXPECT_EQ(TSetPoly::SelectedTag(style, 1), -1) << "a solid line selects nothing";
    // A fill tag holds two values, ten times the outline class plus the fill type: 27 is class 2
    // with type 7. Three classes of ten types make the 30 items counted below.
    TSetPoly::ApplyChoice(style, 2, 27);
    EXPECT_EQ(style.FillType(), 7);
    EXPECT_EQ(TSetPoly::SelectedTag(style, 2), 27);
    // The heading's tag is applied before and after a real symbol, so a heading that overwrote the
    // code would show in the last value.
    TSetPoly::ApplyChoice(style, 3, 1000);
    TSetPoly::ApplyChoice(style, 3, 14);
    TSetPoly::ApplyChoice(style, 3, 1000);
    EXPECT_EQ(style.SymbolCode(), 14) << "the heading is no symbol";
    TSetPoly::ApplyChoice(style, 5, 11);
    EXPECT_EQ(TSetPoly::SelectedTag(style, 5), 11);
    EXPECT_EQ(TSetPoly::Items(1).size(), 3u + 28u);
    EXPECT_EQ(TSetPoly::Items(2).size(), 30u);
    EXPECT_EQ(TSetPoly::Items(3).size(), 9u + 1u + 26u);
    EXPECT_EQ(TSetPoly::Items(5).size(), 12u);
    EXPECT_TRUE(TSetPoly::Items(4).empty());
}

TEST_F(QuickStyleTest, OkWithoutAnObjectStoresTheQuickStyleForTheNextLine) {
    AnswerEditor([](TSettings& settings) {
        EXPECT_FALSE(settings.setPoly->Button2->isVisibleTo(settings.setPoly));
        Choose(settings, 5);
    });
    EXPECT_FALSE(EditQuickStyle(nullptr, 1));
    EXPECT_EQ(Stored("line type"), "5");
    EXPECT_EQ(Stored("line width"), "1.200000");
    // The colour was not touched in the editor, so its presence shows that OK stores more than the
    // value chosen.
    EXPECT_NE(Stored("line colour"), "<missing>");
    // The next new line takes it.
    gobRec line;
    line.kind = 1;
    EnsureQuickStyle(line);
    // Must stop the test here when no style was made, because the next lines dereference ownStyle.
    ASSERT_TRUE(line.ownStyle);
    EXPECT_EQ(TStyleRec(*line.ownStyle).LineType(), 5);
    // An object that has its own style keeps it.
    TStyleRec own;
    DefaultStyle(3, own);
    *line.ownStyle = own.bytes;
    EnsureQuickStyle(line);
    EXPECT_EQ(*line.ownStyle, own.bytes);
}

TEST_F(QuickStyleTest, OkWithAnObjectChangesOnlyTheObject) {
    gobRec polygon;
    polygon.kind = 2;
    TStyleRec own;
    DefaultStyle(0, own);
    // Fill type 9 with the 1.2 width of outline class 2 gives tag 2 x 10 + 9 = 29, the row
    // expected to be current when the editor opens.
    own.SetByte(StyleOffset::FillType, 9);
    own.SetLineWidth(1.2L);
    polygon.ownStyle = std::make_unique<StyleRecordBytes>(own.bytes);
    std::string caption;
    // -2 differs from the -1 that SelectedTag gives for no selection, so a value left at -2 means
    // that the action never ran.
    int32_t selected = -2;
    AnswerEditor([&](TSettings& settings) {
        caption = settings.window()->windowTitle().toStdString();
        selected = settings.setPoly->polyList->currentItem()->data(Qt::UserRole).toInt();
        EXPECT_TRUE(settings.setPoly->Button2->isVisibleTo(settings.setPoly));
        Choose(settings, 6);
    });
    // The second argument is 5 but the object's kind is 2, and the expectations below are those of
    // kind 2: tag 6 sets fill type 6 and outline class 0.
    EditQuickStyle(&polygon, 5);
    EXPECT_EQ(caption, "Edit polygon style");
    EXPECT_EQ(selected, 29);
    const TStyleRec chosen(*polygon.ownStyle);
    EXPECT_EQ(chosen.FillType(), 6);
    EXPECT_EQ(OutlineClass(chosen.LineWidth()), 0);
    EXPECT_EQ(Stored("fill type"), "<missing>");
}

} // namespace

namespace {

// Looks at the columns from left up to but not including right, over the full height; a pixel is
// dark when its grey is below 160.
int DarkPixels(const QImage& image, int left, int right) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < right; ++x)
            if (qGray(image.pixel(x, y)) < 160)
                ++count;
    return count;
}

TEST_F(QuickStyleTest, RowsShowTheirChoiceAsASampleBesideTheText) {
    TSettings settings(nullptr, nullptr);
    settings.Setup(1);
    TSetPoly& frame = *settings.setPoly;
    // Black makes the samples fall under the limit of DarkPixels whatever line colour the settings
    // hold.
    frame.workingStyle.SetLineColour(platform::RgbColour(0, 0, 0));
    const auto row = [&](int index) {
        QImage image(240, 16, QImage::Format_RGB32);
        image.fill(Qt::white);
        platform::PainterCanvas canvas(&image);
        frame.polyListDrawItem(canvas, index, {0, 0, 240, 16}, 0);
        return image;
    };
    // The thin line's sample is lighter than the thick one's.
    const QImage thin = row(0);
    const QImage thick = row(2);
    EXPECT_GT(DarkPixels(thin, 0, 80), 0) << "the text";
    EXPECT_GT(DarkPixels(thin, 80, 240), 0) << "the sample";
    EXPECT_GT(DarkPixels(thick, 80, 240), DarkPixels(thin, 80, 240));
}

TEST_F(QuickStyleTest, MenuSampleFillsItsSquareOnly) {
    Store("fill colour", "0,0,0");
    Store("fill type", "6");
    QImage image(120, 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        platform::PainterCanvas canvas(&image);
        // The stored fill is black, so dark pixels in the square come from the sample, and the
        // grey laid down beforehand shows any paint outside it.
        DrawQuickStyleSample(canvas, 2, {0, 0, 120, 20});
    }
    // The square runs from 76 to 96; outside it the item is as it was.
    EXPECT_EQ(image.pixel(50, 10), QColor(Qt::gray).rgb());
    EXPECT_EQ(image.pixel(110, 10), QColor(Qt::gray).rgb());
    EXPECT_GT(DarkPixels(image, 76, 96), 0);
    // The corner has turned from grey to white, so the square gets a ground of its own and does
    // not let the item show through.
    EXPECT_EQ(image.pixel(76, 0), qRgb(255, 255, 255));
}

} // namespace
