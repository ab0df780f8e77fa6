// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nGrid.h"

#include "app/GridMenu.h"
#include "app/nMenu.h"
#include "base/nUnits.h"
#include "platform/InputQuery.h"
#include "platform/Profile.h"
#include "tests/app/AppFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>

#include <fstream>
#include <map>
#include <memory>

namespace {

// Checks the screen grid end to end: the pure helpers for side, label and passes, the drawing, the
// settings kept in an ini file, and the menu. Drawing tests render into an in-memory picture
// through the fixture and then probe single pixels, with the expected columns and rows worked out
// from the scale. The settings and the projection code are globals shared with the code under
// test, so the fixture saves both before each test and puts them back afterwards. Menu tests
// change the same settings through clicks and read them back directly.
constexpr platform::ColourRef kBlue = platform::RgbColour(0, 0, 255);

class GridTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_saved = GridSettings();
        m_savedProjection = ProjectionCode;
        // Code 0 gives labels in metres and kilometres; LabelTexts switches to 100 to get degrees.
        ProjectionCode = 0;
    }
    void TearDown() override {
        // GridSettings() hands out a reference, so this assignment overwrites the shared settings
        // themselves.
        GridSettings() = m_saved;
        ProjectionCode = m_savedProjection;
        platform::ClearRecordedInputs();
        AppTest::TearDown();
    }
    // A 400 x 300 picture of the view from (0, 0) at the metres per pixel.
    QImage Draw(int style, bool automatic, bool label, double metresPerPixel, double side) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        platform::PainterCanvas canvas(&image);
        // The far corner is derived from the picture size, so one pixel covers the stated metres
        // both ways: at 2.5 the view is 1000 by 750 m.
        DrawGrid(canvas, style, kBlue, automatic, label, 0, 0, 400 * metresPerPixel, 300 * metresPerPixel,
                 metresPerPixel, side);
        return image;
    }
    // An exact match: a pixel blended with the ground does not count as a line.
    static bool Blue(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 255); }
    // Pixels that neither the white ground nor the grid's blue make: the labels' text.
    static int TextPixels(const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // The blue channel decides. White, the grid's blue and mixtures of the two all
                // keep it at 255, so only dark text pixels fall below 128.
                if (pixel != qRgb(255, 255, 255) && qBlue(pixel) < 128)
                    ++count;
            }
        return count;
    }
    static bool AllWhite(const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    }

    TgridSettings m_saved;
    int m_savedProjection = 0;
};

// Ten pixels at 2.5 m are 25 m, so the next power of ten is 100; at 10 m they are exactly 100 m,
// which is taken as it is. The last row shows the lower limit: ten pixels would be 0.000001 m, yet
// the side stays at 0.0001.
TEST_F(GridTest, AutomaticSideIsThePowerOfTenAtLeastTenPixels) {
    const struct {
        double metresPerPixel;
        double side;
    } rows[] = {{2.5, 100}, {20, 1000}, {10, 100}, {1, 10}, {0.03, 1}, {0.01, 0.1}, {1e-7, 0.0001}};
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(GridAutoSide(row.metresPerPixel), row.side) << row.metresPerPixel;
}

// The second argument is the grid side. A coordinate of 100 with side 100 stays in metres, while
// 250 with side 250 is already given in kilometres.
TEST_F(GridTest, LabelTexts) {
    EXPECT_EQ(GridLabelText(100, 100), "100m");
    EXPECT_EQ(GridLabelText(12.5, 0.5), "12.5m");
    EXPECT_EQ(GridLabelText(0.0001, 0.0001), "0.0001m");
    EXPECT_EQ(GridLabelText(1500, 300), "1.5Km");
    EXPECT_EQ(GridLabelText(250, 250), "0.25Km");
    EXPECT_EQ(GridLabelText(-2000, 1000), "-2Km");
    ProjectionCode = 100;
    EXPECT_EQ(GridLabelText(51.5, 0.5), "51.5\xC2\xB0");
}

TEST_F(GridTest, AutomaticGridLabelsOnlyLinesFiftyPixelsApart) {
    // 2.5 m per pixel: side 100, lines 40 pixels apart, no labels.
    const QImage near = Draw(0, true, true, 2.5, 0);
    // Row 7 is clear of the horizontal lines: the view is 750 m high, so the topmost, at 700 m,
    // falls on row 20. A blue pixel here can only come from a vertical line.
    EXPECT_TRUE(Blue(near, 40, 7));
    EXPECT_TRUE(Blue(near, 80, 7));
    EXPECT_FALSE(Blue(near, 60, 7));
    EXPECT_EQ(TextPixels(near), 0);
    // 20 m per pixel: side 1000, lines 50 pixels apart, labelled.
    const QImage far = Draw(0, true, true, 20, 0);
    EXPECT_TRUE(Blue(far, 50, 150));
    EXPECT_GT(TextPixels(far), 0);
    // Too close together to draw: a side of 5 m at 1 m per pixel.
    EXPECT_TRUE(AllWhite(Draw(0, false, true, 1, 5)));
}

TEST_F(GridTest, LineAtTheViewTopLandsOnRowZeroAndDottedLinesSkipPixels) {
    // The view runs up to y = 300, a multiple of the side.
    const QImage solid = Draw(0, false, false, 1, 100);
    // Column 55 lies between the vertical lines at 0 and 100, so it shows the horizontal ones.
    // Rows count down from the top: y = 300 is row 0 and y = 100 is row 200.
    EXPECT_TRUE(Blue(solid, 55, 0));
    EXPECT_TRUE(Blue(solid, 55, 200));
    const QImage dotted = Draw(1, false, false, 1, 100);
    EXPECT_TRUE(Blue(dotted, 54, 0));
    EXPECT_FALSE(Blue(dotted, 55, 0));
    const QImage points = Draw(2, false, false, 1, 100);
    // The points style marks just the crossings: the pixel beside one stays white, and so does
    // (100, 150), half-way between two crossings on the same vertical.
    EXPECT_TRUE(Blue(points, 100, 200));
    EXPECT_FALSE(Blue(points, 101, 200));
    EXPECT_FALSE(Blue(points, 100, 150));
}

// Each pass is ten times coarser than the one before, 10, 100 and 1000 here, and only the middle
// one carries the labels.
TEST_F(GridTest, CompoundStyleFiveDrawsThreePasses) {
    const auto passes = GridPasses(5, 10, kBlue, true);
    // Stops the test here on a wrong count, because the lines below index the passes directly.
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(passes[0].kind, TgridPassKind::Points);
    EXPECT_EQ(passes[0].side, 10);
    EXPECT_FALSE(passes[0].labels);
    EXPECT_EQ(passes[1].kind, TgridPassKind::Dotted);
    EXPECT_EQ(passes[1].side, 100);
    EXPECT_TRUE(passes[1].labels);
    EXPECT_EQ(passes[2].kind, TgridPassKind::Solid);
    EXPECT_EQ(passes[2].side, 1000);
    EXPECT_FALSE(passes[2].labels);
    // Styles 3 and 4 draw their finer passes in the colour half-way to white.
    const auto light = GridPasses(3, 10, kBlue, true);
    // Half-way from 0 to 255 is 127.5, which rounds to 128; the blue channel is at 255 already and
    // stays there.
    EXPECT_EQ(light[0].colour, platform::RgbColour(128, 128, 255));
    EXPECT_EQ(light[2].colour, kBlue);
    // At 0.2 m per pixel: points every 50 pixels, a dotted labelled line every 500.
    const QImage image = Draw(5, false, true, 0.2, 10);
    // The view is 80 by 60 m, so the point at x = 50, row 100 is the crossing of 10 m and 40 m.
    EXPECT_TRUE(Blue(image, 50, 100));
    EXPECT_FALSE(Blue(image, 75, 100));
    EXPECT_GT(TextPixels(image), 0);
}

TEST_F(GridTest, SettingsReadWithTheirDefaultsAndWrittenBack) {
    const std::string file = path("ktd.ini");
    // The stream is a temporary, so the file is closed before it is read. "maybe" is neither yes
    // nor no and leaves the default, automatic; a colour may be given by name.
    std::ofstream(file) << "[defaults]\ngrid auto=maybe\ngrid colour=red\n";
    ReadGridSettings(file);
    const TgridSettings& grid = GridSettings();
    EXPECT_EQ(grid.side, 0);
    EXPECT_EQ(grid.style, 5);
    EXPECT_TRUE(grid.automatic);
    EXPECT_EQ(grid.colour, platform::RgbColour(255, 0, 0));
    EXPECT_FALSE(grid.label);
    EXPECT_FALSE(grid.centre);
    EXPECT_EQ(GridSideText(), "Automatic");
    GridSettings().automatic = false;
    GridSettings().side = 250;
    GridSettings().label = true;
    WriteGridSettings(file);
    EXPECT_EQ(platform::GetPrivateProfileString("defaults", "grid side", "", file), "250.000000");
    EXPECT_EQ(platform::GetPrivateProfileString("defaults", "grid auto", "", file), "no");
    // The colour goes back as a number with red in the lowest byte, so pure red is 255.
    EXPECT_EQ(platform::GetPrivateProfileString("defaults", "grid colour", "", file), "255");
    // Wipes the values set above, so that the ones checked next can only have come from the file.
    GridSettings() = TgridSettings{};
    ReadGridSettings(file);
    EXPECT_EQ(GridSettings().side, 250);
    EXPECT_TRUE(GridSettings().label);
    EXPECT_EQ(GridSideText(), GroundLengthTextWithUnit(250));
    GridSettings().side = 0;
    EXPECT_EQ(GridSideText(), "none");
}

TEST_F(GridTest, MenuItemsChangeTheSettings) {
    GridMenuClick("ShowGrid1Km", 1000);
    EXPECT_EQ(GridSettings().side, 1000);
    EXPECT_FALSE(GridSettings().automatic);
    GridMenuClick("ShowGridAuto", 0);
    EXPECT_TRUE(GridSettings().automatic);
    // The answer has to be queued before the click, which asks for the size at once.
    platform::SetNextInputAnswer("25");
    GridMenuClick("ShowGridCustom", 0);
    ASSERT_EQ(platform::RecordedInputs().size(), 1u);
    EXPECT_EQ(platform::RecordedInputs()[0].caption, "Enter grid size");
    EXPECT_EQ(GridSettings().side, 25);
    EXPECT_FALSE(GridSettings().automatic);
    // A negative size is refused and the previous 25 stays.
    platform::SetNextInputAnswer("-3");
    GridMenuClick("ShowGridCustom", 0);
    EXPECT_EQ(GridSettings().side, 25);
    // The number means a style for this item, where for the fixed sides it is the side in metres.
    GridMenuClick("SolidMajorMinorSpots", 4);
    EXPECT_EQ(GridSettings().style, 4);
    GridSettings().label = false;
    GridSettings().centre = false;
    // The click turns the centre mark on and saves it at once, together with the label setting.
    GridMenuClick("ShowCentre", 0);
    EXPECT_EQ(platform::GetPrivateProfileString("defaults", "grid centre", "", PathOfConfigFile()), "yes");
    EXPECT_EQ(platform::GetPrivateProfileString("defaults", "grid label", "", PathOfConfigFile()), "no");
    // Side, style and colour wait for close-down.
    EXPECT_EQ(platform::GetPrivateProfileString("defaults", "grid side", "<missing>", PathOfConfigFile()),
              "<missing>");
}

TEST_F(GridTest, CentreMarkOnlyWhenSwitchedOn) {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the canvas, and with it the painting, before the pixels are read.
        platform::PainterCanvas canvas(&image);
        GridSettings().centre = false;
        DrawGridCentre(canvas, 50, 50);
    }
    EXPECT_TRUE(AllWhite(image));
    {
        platform::PainterCanvas canvas(&image);
        GridSettings().centre = true;
        DrawGridCentre(canvas, 50, 50);
    }
    // The arms of the cross reach at least 15 pixels from the centre, while a diagonal neighbour
    // stays white.
    EXPECT_EQ(image.pixel(65, 50), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(50, 35), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(55, 55), qRgb(255, 255, 255));
}

} // namespace

namespace {

TEST_F(GridTest, MenuShowsTheSideAndChecksTheChoices) {
    std::map<std::string, std::unique_ptr<QAction>> items;
    for (const char* name : {"ShowGrid", "ShowGridNone", "ShowGridAuto", "ShowGrid1Km", "ShowGridCustom",
                             "DottedLines", "SolidLines", "NumberGrid", "ShowCentre"})
        items[name] = std::make_unique<QAction>(name);
    // Looks up without adding: operator[] would create an empty entry for an unknown name, while
    // this returns null.
    const auto find = [&](const std::string& name) {
        const auto it = items.find(name);
        return it == items.end() ? nullptr : it->second.get();
    };
    GridSettings() = TgridSettings{};
    GridSettings().automatic = false;
    GridSettings().side = 1000;
    GridSettings().style = 1;
    GridSettings().label = false;
    GridSettings().centre = true;
    RefreshGridMenu(find);
    EXPECT_EQ(items["ShowGrid"]->text().toStdString(),
              "Screen grid  [" + GroundLengthTextWithUnit(1000) + "]");
    EXPECT_TRUE(MenuChecked(items["ShowGrid1Km"].get()));
    EXPECT_FALSE(MenuChecked(items["ShowGridCustom"].get()));
    EXPECT_FALSE(MenuChecked(items["ShowGridAuto"].get()));
    EXPECT_TRUE(MenuChecked(items["DottedLines"].get()));
    EXPECT_FALSE(MenuChecked(items["SolidLines"].get()));
    EXPECT_FALSE(MenuChecked(items["NumberGrid"].get()));
    EXPECT_TRUE(MenuChecked(items["ShowCentre"].get()));
    // No fixed item tested here stands for 250, so the check mark moves to the custom one.
    GridSettings().side = 250;
    RefreshGridMenu(find);
    EXPECT_TRUE(MenuChecked(items["ShowGridCustom"].get()));
    // Automatic wins over the side, which is still 250.
    GridSettings().automatic = true;
    RefreshGridMenu(find);
    EXPECT_EQ(items["ShowGrid"]->text().toStdString(), "Screen grid  [Automatic]");
    EXPECT_TRUE(MenuChecked(items["ShowGridAuto"].get()));
}

} // namespace
