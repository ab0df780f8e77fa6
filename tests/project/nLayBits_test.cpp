// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLayBits.h"

#include "base/nOS.h"
#include "platform/Canvas.h"
#include "styles/nDlgColour.h"
#include "tests/project/LaySetUpFixture.h"
#include "tests/support/ImageCompare.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>

namespace {

using platform::RgbColour;
using projecttest::LaySetUpTest;

// A colour part is first paled towards white by the intensity and then multiplied by its hue,
// where 100 leaves it unchanged. Both steps round halves to the even number.
TEST(Thue, PalesTintsAndGreys) {
    Thue hue;
    hue.SetIntensity(50);
    EXPECT_EQ(hue.Pale(0), 128) << "127.5 rounds to the even 128";
    EXPECT_EQ(hue.Pale(255), 255);
    EXPECT_EQ(hue.Pale(100), 178) << "255 - 155 x 0.5 = 177.5";
    hue.SetIntensity(100);
    hue.redHue = 150;
    hue.greenHue = 0;
    // 200 at a hue of 150 would be 300. Without the limit it would not fit the eight bits of a
    // colour part.
    EXPECT_EQ(hue.RedOf(200), 255) << "limited to 255";
    EXPECT_EQ(hue.RedOf(101), 152) << "151.5 rounds to even";
    // A hue of 0 removes the colour part altogether, and blue, whose hue was not set, comes
    // through as it was.
    EXPECT_EQ(hue.GreenOf(200), 0);
    EXPECT_EQ(hue.BlueOf(77), 77);

    hue.SetIntensity(50);
    // Paled: 128, 178, 255; their mean 187 (integer division).
    EXPECT_EQ(hue.GreyOf(RgbColour(0, 100, 255)), RgbColour(187, 187, 187));

    // The processed row shows the order of the steps. Red 0 is paled to 128 and then raised by
    // half to 192; applying the hue first would leave it at 128. Green is paled to 178 and then
    // taken out by its hue of 0.
    struct Row {
        const char* label;
        bool normal, grey;
        TColorRef expected;
    } rows[] = {{"normal colours", true, false, RgbColour(0, 100, 255)},
                {"grey scale wins", true, true, RgbColour(187, 187, 187)},
                {"processed", false, false, RgbColour(192, 0, 255)}};
    for (const Row& row : rows) {
        hue.normalColours = row.normal;
        hue.greyScale = row.grey;
        EXPECT_EQ(hue.Apply(RgbColour(0, 100, 255)), row.expected) << row.label;
    }
}

// The ramp runs from blue through red and green back to blue, 16 columns for each stretch. The
// upper 15 rows show the plain colours and the rows below show them after processing.
TEST(Thue, PreviewRampAndItsProcessedRows) {
    Thue hue;
    hue.normalColours = false;
    hue.redHue = 0;
    const QImage image = ColourPreviewImage(hue);
    ASSERT_EQ(image.size(), QSize(64, 31));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(16, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(32, 14), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(48, 0), qRgb(0, 0, 255));
    // 15 columns past pure blue at 16 levels a column: red has risen to 240 and blue has fallen
    // from 255 to 15.
    EXPECT_EQ(image.pixel(63, 0), qRgb(240, 0, 15));
    // This column is pure red in the upper rows, so with red taken out nothing but black remains.
    EXPECT_EQ(image.pixel(16, 15), qRgb(0, 0, 0)) << "rows from 15 on show the red hue at 0";
}

// The one-bit preview in its three zoom modes side by side, in red, compared with a picture kept
// beside the tests (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST(Thue, MonoPreviewByZoomMode) {
    // Three pictures of 120 pixels, starting 124 apart, leave two gaps of 4: 360 and 8 make 368.
    // The grey background shows in the gaps.
    QImage strip(3 * 120 + 8, 80, QImage::Format_RGB32);
    strip.fill(Qt::gray);
    QPainter painter(&strip);
    for (int mode = 0; mode < 3; ++mode)
        painter.drawImage(mode * 124, 0, MonoPreviewImage(120, 80, mode, RgbColour(255, 0, 0)));
    // Painting has to be finished before the image is read for the comparison.
    painter.end();
    // Coloured pixels win: more red than when white wins; grey levels hold no red at all.
    const QImage coloured = MonoPreviewImage(120, 80, 0, RgbColour(255, 0, 0));
    const QImage white = MonoPreviewImage(120, 80, 1, RgbColour(255, 0, 0));
    const QImage grey = MonoPreviewImage(120, 80, 2, RgbColour(255, 0, 0));
    // The counts say what the modes mean even if the stored picture is written anew. The same
    // drawing is shrunk three times, so any difference in red comes from the mode alone.
    const int red = testsupport::CountColour(coloured, QColor(255, 0, 0), 0, 0, 119, 79);
    EXPECT_GT(red, testsupport::CountColour(white, QColor(255, 0, 0), 0, 0, 119, 79));
    EXPECT_GT(red, 0);
    EXPECT_EQ(testsupport::CountColour(grey, QColor(255, 0, 0), 0, 0, 119, 79), 0);
    EXPECT_EQ(testsupport::GoldenMismatch(strip, std::string(KTX_PROJECT_TEST_DATA) + "/mono_preview.png"),
              "");
}

class LayBitsTest : public LaySetUpTest {
protected:
    void SetUp() override {
        LaySetUpTest::SetUp();
        // The system version is a program-wide setting that the tests overwrite, so it is kept
        // here and put back in TearDown.
        m_savedVersion = nOS::OS().VersionCode;
    }
    void TearDown() override {
        nOS::OS().VersionCode = m_savedVersion;
        LaySetUpTest::TearDown();
    }
    // Builds a project with one layer from the given keys and loads the page on it. The project
    // file is set before the layer is loaded, since the layer's keys are read from it.
    std::unique_ptr<TLayBits> Page(const std::string& keys) {
        m_project = Project("[Map]\r\nlayers=1\r\n[Map-layer 1]\r\n" + keys);
        auto page = std::make_unique<TLayBits>();
        page->SetProjectFile(m_project);
        page->LoadLayer("Map-layer 1");
        return page;
    }
    std::string Stored(const std::string& key) const { return Key(m_project, "Map-layer 1", key); }
    std::string m_project;
    int m_savedVersion = 90;
};

TEST_F(LayBitsTest, AColourLayerWithoutKeysShowsNormalColoursAndBecomesOpaque) {
    // Fixed so that the result does not depend on the machine running the test. Unlike 95 and 96
    // in the next test, this version can blend.
    nOS::OS().VersionCode = 101;
    auto page = Page("colour depth=24\r\n");
    EXPECT_TRUE(page->NormalBox->isChecked());
    EXPECT_EQ(page->IntensityBar->value(), 100);
    EXPECT_EQ(page->IntensityLabel->text(), "Colour intensity: 100%");
    // The label shows the change from the neutral hue of 100, so an untouched hue reads 0% and one
    // of 150 reads 50%.
    EXPECT_EQ(page->RedPercent->text(), "0%");
    EXPECT_EQ(page->BlendTrack->value(), 100);
    EXPECT_TRUE(page->BlendTrack->isEnabled());
    EXPECT_TRUE(page->OpaqueBox->isChecked());
    EXPECT_FALSE(page->OpaqueBox->isEnabled());
    // The one key that loading writes. Where blending is possible the opaque box is ticked and
    // locked, and the file is brought into line with it.
    EXPECT_EQ(Stored("opaque"), "yes");
    EXPECT_EQ(Stored("intensity"), "<missing>") << "loading writes nothing else";
    EXPECT_EQ(page->DepthLabel->text(), "Colour depth: 24 bit (16 million colours)");
}

// Without blending, the opaque box is the user's to set, and a stored "no" must survive loading.
TEST_F(LayBitsTest, OldSystemsCannotBlend) {
    for (int version : {95, 96}) {
        nOS::OS().VersionCode = version;
        auto page = Page("colour depth=24\r\nopaque=no\r\n");
        EXPECT_FALSE(page->BlendTrack->isEnabled()) << version;
        EXPECT_TRUE(page->OpaqueBox->isEnabled()) << version;
        EXPECT_EQ(Stored("opaque"), "no") << version;
    }
}

TEST_F(LayBitsTest, HuesSnapToUnchangedAndGreyScaleDisablesThem) {
    auto page = Page("colour depth=8\r\ncolours=processed\r\n");
    EXPECT_TRUE(page->redScroll->isEnabled());
    // One step either side of the neutral position. Both jump to 100, so that a user dragging the
    // bar can get back to exactly unchanged, and it is the corrected value that is stored.
    for (int position : {99, 101}) {
        page->redScroll->setValue(position);
        EXPECT_EQ(page->redScroll->value(), 100) << position;
        EXPECT_EQ(Stored("red hue"), "100") << position;
        EXPECT_EQ(page->RedPercent->text(), "0%");
    }
    page->greenScroll->setValue(150);
    EXPECT_EQ(Stored("green hue"), "150");
    EXPECT_EQ(page->GreenPercent->text(), "50%");
    EXPECT_EQ(page->Hue().greenHue, 150);

    page->GrayBox->click();
    EXPECT_EQ(Stored("grayscale"), "yes");
    // Grey levels are the mean of the paled parts, so the hues no longer matter, but the intensity
    // still does and its bar stays open.
    EXPECT_FALSE(page->redScroll->isEnabled());
    EXPECT_TRUE(page->IntensityBar->isEnabled());
    page->IntensityBar->setValue(40);
    EXPECT_EQ(Stored("intensity"), "40");
    EXPECT_DOUBLE_EQ(page->Hue().factor, 1.6);

    page->NormalBox->click();
    EXPECT_EQ(Stored("colours"), "normal");
    // Normal colours bypass the whole calculation, intensity included.
    EXPECT_FALSE(page->IntensityBar->isEnabled());
}

// The two boxes share one stored number. With ZoomBox ticked it is 2 whatever the other box says;
// with it off, BWbox gives 1 when ticked and 0 when not.
TEST_F(LayBitsTest, AOneBitLayerWithoutZoomModeShrinksInGreyLevels) {
    auto page = Page("colour depth=1\r\ncolour=255\r\n");
    EXPECT_TRUE(page->ZoomBox->isChecked());
    EXPECT_FALSE(page->BWbox->isEnabled());
    ASSERT_NE(page->ColourFrame, nullptr);
    // Shrinking in grey levels does not use the layer's colour, so the colour frame is switched
    // off until another mode is chosen.
    EXPECT_FALSE(page->ColourFrame->Active());
    EXPECT_EQ(Stored("zoom mode"), "2");
    EXPECT_TRUE(page->NormalBox->isHidden());
    EXPECT_TRUE(page->redScroll->isHidden());
    // Shown first, because Qt holds back the resize event of a hidden widget and the preview would
    // not yet have its new size.
    page->show();
    page->resize(400, 300);
    EXPECT_EQ(page->Preview->width(), 400 - 16) << "the preview takes the rest of the page";
    // 4 pixels stay free below the preview. The further 1 is Qt's: bottom() names the last row
    // inside the rectangle, not the one after it.
    EXPECT_EQ(page->Preview->geometry().bottom(), 300 - 4 - 1);

    page->ZoomBox->click(); // off: the other box decides
    EXPECT_EQ(Stored("zoom mode"), "1");
    // BWbox was ticked, though locked, while ZoomBox was on, so this click clears it and the mode
    // goes from 1 to 0.
    page->BWbox->click();
    EXPECT_EQ(Stored("zoom mode"), "0");
    EXPECT_TRUE(page->ColourFrame->Active());
}

} // namespace
