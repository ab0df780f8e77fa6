// SPDX-License-Identifier: GPL-3.0-or-later
#include "view3d/nsMaterials.h"

#include "base/bPolyIni.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "platform/Profile.h"
#include "raster/ImageCalibration.h"
#include "tests/support/TempFolder.h"
#include "tests/view3d/RenderFixture.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using view3dtest::ExpectGolden;

// Checks material libraries on disk and the colours that materials give to points on the ground.
// The MatFile tests read and write libraries through TMaterialList, covering defaults, limits and
// what a rewrite leaves alone. The ColourAt tests set a material's kind and its source, then
// compare the colour at chosen positions with a value worked out by hand or with BlendColours. The
// last test puts the same materials on a rendered square and compares each image with a stored
// one.
constexpr TColorRef kRed = platform::RgbColour(255, 0, 0);
constexpr TColorRef kBlue = platform::RgbColour(0, 0, 255);

// GoogleTest builds a new fixture for each test, so a library written by one test is not seen by
// another.
class MatFile : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
};

TEST_F(MatFile, AMissingFileGivesTheSixBuiltInMaterials) {
    TMaterialList list;
    list.ReadMatFile(folder.file("none.mat"));
    ASSERT_EQ(list.entries.size(), 6u);
    EXPECT_EQ(list.entries[0].name, "conifers");
    EXPECT_EQ(list.entries[0].colour1, platform::RgbColour(98, 188, 118));
    EXPECT_EQ(list.entries[0].shape, 1);
    EXPECT_EQ(list.entries[4].name, "water");
    EXPECT_EQ(list.entries[4].id, 4);
    EXPECT_EQ(list.entries[5].colour2, platform::RgbColour(166, 166, 166));
}

TEST_F(MatFile, MissingEntriesAndKeysTakeTheirDefaultsAndNamesAreCut) {
    // Section "texture 2" is absent although the count is 2, so the second entry consists of
    // defaults alone. The value 255 reads as pure red because a TColorRef holds red in its lowest
    // byte.
    const std::string file = folder.write("two.mat", "[textures]\ntextures=2\n[texture 1]\nid=17\n"
                                                     "name=" +
                                                         std::string(50, 'n') + "\ncolour 1=255\n");
    TMaterialList list;
    list.ReadMatFile(file);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].id, 17);
    EXPECT_EQ(list.entries[0].name, std::string(40, 'n'));
    EXPECT_EQ(list.entries[0].colour1, kRed);
    const MaterialRec& second = list.entries[1];
    EXPECT_EQ(second.name, "unnamed");
    EXPECT_EQ(second.colour1, platform::RgbColour(0, 255, 0));
    EXPECT_EQ(second.colour2, platform::RgbColour(0, 128, 0));
    EXPECT_EQ(second.grain, 5);
    EXPECT_EQ(second.randomness, 0.5);
    EXPECT_EQ(second.heightRandomness, 0.3);
    // The id has no fixed default to compare with, so only its range is checked: 0 to 9999998.
    EXPECT_GE(second.id, 0);
    EXPECT_LT(second.id, 9999999);
}

TEST_F(MatFile, AHugeCountDoesNotDriveAHugeList) {
    const std::string file = folder.write("huge.mat", "[textures]\ntextures=2000000000\n");
    TMaterialList list;
    list.ReadMatFile(file);
    // The count in the file is only a claim. The bound is loose on purpose of meaning "small", and
    // does not fix the exact number of entries.
    EXPECT_LT(list.entries.size(), 100u);
}

TEST_F(MatFile, ReadWriteReadKeepsEveryKey) {
    TMaterialList list;
    list.ReadMatFile("");
    // These values survive the six decimals used in the file, so the comparisons after reading
    // back can be exact.
    list.entries[2].randomness = 0.2;
    list.entries[2].heightRandomness = 0.7;
    list.entries[2].grain = 2.25;
    // The comma checks that a name is read back whole and not split as a list.
    list.entries[3].name = "ploughed, dark";
    list.entries[5].shape = 3;
    const std::string file = folder.file("lib.mat");
    // A section beyond the count stays as it was.
    folder.write("lib.mat", "[texture 9]\nname=spare\n");
    list.WriteMatFile(file);
    TMaterialList again;
    again.ReadMatFile(file);
    ASSERT_EQ(again.entries.size(), list.entries.size());
    for (size_t i = 0; i < list.entries.size(); ++i) {
        const MaterialRec &a = list.entries[i], &b = again.entries[i];
        EXPECT_EQ(a.colour1, b.colour1) << i;
        EXPECT_EQ(a.colour2, b.colour2) << i;
        EXPECT_EQ(a.id, b.id) << i;
        EXPECT_EQ(a.shape, b.shape) << i;
        EXPECT_EQ(a.randomness, b.randomness) << i;
        EXPECT_EQ(a.heightRandomness, b.heightRandomness) << i;
        EXPECT_EQ(a.grain, b.grain) << i;
        EXPECT_EQ(a.name, b.name) << i;
    }
    // Pins the stored form, including key order. Entry 2 lands in section "texture 3", and colours
    // are plain decimal numbers: 4243648 is 0x40C0C0, which is red 192, green 192, blue 64.
    EXPECT_EQ(
        platform::GetPrivateProfileSection("texture 3", file),
        (std::vector<std::string>{"id=2", "colour 1=4243648", "colour 2=32768", "shape=2", "grain=2.250000",
                                  "randomness=0.200000", "height randomness=0.700000", "name=deciduous"}));
    std::string spare;
    IniText(file, "texture 9", "name", spare);
    EXPECT_EQ(spare, "spare");
}

TEST(GrainTile, IsTheSameForEveryMaterial) {
    const TgrainTile first = MakeGrainTile();
    Tmaterial material;
    EXPECT_EQ(material.grainTile, first);
    // Counts the cells that differ from the first one, not the number of different values; it
    // rules out a tile that is nearly constant.
    int distinct = 0;
    for (const auto& row : first)
        for (const int value : row) {
            EXPECT_GE(value, 0);
            EXPECT_LT(value, 100);
            distinct += value != first[0][0];
        }
    EXPECT_GT(distinct, 100);
}

TEST(ColourAt, AGrainPatchRepeatsEveryTwelveGrains) {
    Tmaterial material;
    material.kind = Tmaterial::kGrainPatch;
    material.colour1 = kRed;
    material.colour2 = kBlue;
    // With a grain of 5 the pattern repeats after 12 * 5 = 60 units, so the shifts below are one
    // period in x and two in y.
    material.grain = 5;
    for (const double x : {0.0, 3.7, 17.2, 41.0})
        for (const double y : {0.0, 8.8, 29.5}) {
            const TColorRef here = material.ColourAt(x, y, 0);
            EXPECT_EQ(material.ColourAt(x + 60, y, 0), here) << x << " " << y;
            EXPECT_EQ(material.ColourAt(x, y + 120, 0), here) << x << " " << y;
            EXPECT_EQ(material.ColourAt(x, y, 0), here) << "repeatable";
        }
    // On a cell the tile's own value.
    const int value = material.grainTile[2][3];
    EXPECT_EQ(material.ColourAt(15, 10, 0), BlendColours(kRed, kBlue, value));
    // Outside the tile the sample is white, far above 100: the second colour.
    EXPECT_EQ(material.ColourAt(-2.5, 10, 0), kBlue);
    // A grain of 0 has no pattern.
    material.grain = 0;
    EXPECT_EQ(material.ColourAt(15, 10, 0), kRed);
}

TEST(ColourAt, KindsWithoutTheirSourceGiveTheFirstColour) {
    Tmaterial material;
    material.colour1 = kRed;
    for (const int32_t kind : {Tmaterial::kNone, Tmaterial::kDrape, Tmaterial::kTexture, 7}) {
        material.kind = kind;
        EXPECT_EQ(material.ColourAt(1, 2, 3), kRed) << kind;
    }
    // Altitude is the exception: without a palette filter it gives white, not the first colour.
    material.kind = Tmaterial::kAltitude;
    EXPECT_EQ(material.ColourAt(1, 2, 3), platform::RgbColour(255, 255, 255));
    // The filter receives the third argument of ColourAt, so a height of 30 lies above the limit
    // of 10 and gives blue.
    material.paletteFilter = [](double height) { return height > 10 ? kBlue : kRed; };
    EXPECT_EQ(material.ColourAt(1, 2, 30), kBlue);
    material.kind = Tmaterial::kRandomMix;
    material.colour2 = kBlue;
    // The mix is random, so no exact colour can be expected. Any blend of pure red and pure blue
    // has no green, and its two parts add up to 255.
    const TColorRef mixed = material.ColourAt(0, 0, 0);
    EXPECT_EQ(platform::GreenOf(mixed), 0);
    EXPECT_EQ(platform::RedOf(mixed) + platform::BlueOf(mixed), 255);
}

// Supplies the calibrated test image that serves both as a drape and as a texture tile.
class DrapeImages : public ::testing::Test {
protected:
    // A 4 x 4 image over (0, 0) .. (100, 100): black on the left half, white on the right.
    std::string Drape(const std::string& name) {
        // All rows are alike, so inside the image only x decides between black and white.
        QImage image(4, 4, QImage::Format_RGB888);
        image.fill(Qt::white);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 2; ++column)
                image.setPixelColor(column, row, Qt::black);
        const std::string path = folder.file(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
        // The calibration ties the pixels to the ground: 100 metres over 4 pixels is 25 metres per
        // pixel. It must be saved before a material loads the image, since the scale is taken from
        // it.
        EXPECT_TRUE(SaveImageCalibration(path, true, 0, 0, 100, 100, 25));
        return path;
    }
    testsupport::TempFolder folder;
};

TEST_F(DrapeImages, AGrayDrapeDarkensByTheDrapePercent) {
    Tmaterial material;
    material.SetDrapeFile(Drape("drape.bmp"));
    ASSERT_TRUE(material.HasDrape());
    EXPECT_DOUBLE_EQ(material.drapeMetresPerPixel, 25);
    const TColorRef colour = platform::RgbColour(200, 100, 50);
    material.colour1 = colour;
    material.useDrape = true;
    material.useGrayDrape = true;
    material.drapePercent = 60;
    // A black pixel at 60 percent leaves 40 percent of the colour: (200, 100, 50) becomes (80, 40,
    // 20). A white pixel darkens nothing.
    EXPECT_EQ(material.ColourAt(10, 50, 0), BlendColours(0, colour, 40));
    EXPECT_EQ(material.ColourAt(90, 50, 0), colour);
    material.useGrayDrape = false;
    // Without the gray mode the pixel's own colour is mixed in, so white now lightens: red goes
    // from 200 to 200 * 0.4 + 255 * 0.6 = 233.
    EXPECT_EQ(material.ColourAt(90, 50, 0), BlendColours(colour, platform::RgbColour(255, 255, 255), 60));
    // As a kind of its own the drape replaces the colour altogether. The overlay is switched off
    // so that the result comes from the kind alone; outside the image it is white.
    material.kind = Tmaterial::kDrape;
    material.useDrape = false;
    EXPECT_EQ(material.ColourAt(10, 50, 0), 0u);
    EXPECT_EQ(material.ColourAt(500, 50, 0), platform::RgbColour(255, 255, 255));
}

TEST_F(DrapeImages, ATextureTileRepeatsAndOnlyBitmapsAreTaken) {
    Tmaterial material;
    material.kind = Tmaterial::kTexture;
    material.colour1 = kRed;
    const std::string tile = Drape("tile.bmp");
    material.SetTextureFile(tile);
    ASSERT_TRUE(material.HasTexture());
    EXPECT_DOUBLE_EQ(material.tileWidth, 100);
    for (const double x : {5.0, 30.0, 80.0})
        EXPECT_EQ(material.ColourAt(x + 100, 50, 0), material.ColourAt(x, 50, 0)) << x;
    // A red part of 0 means the black half was sampled; the fallback colour kRed would give 255.
    EXPECT_EQ(platform::RedOf(material.ColourAt(5, 50, 0)), 0);
    // A negative position samples outside the image: white.
    EXPECT_EQ(material.ColourAt(-30, 50, 0), platform::RgbColour(255, 255, 255));
    Tmaterial other;
    other.kind = Tmaterial::kTexture;
    other.colour1 = kRed;
    other.SetTextureFile(folder.file("tile.png"));
    EXPECT_FALSE(other.HasTexture());
    EXPECT_EQ(other.ColourAt(5, 50, 0), kRed);
}

// Each material kind on a flat square seen from above and to the south.
TEST_F(DrapeImages, EachMaterialKindRendersAsItsGolden) {
    const std::string drape = Drape("ground.bmp");
    const struct {
        const char* name;
        int32_t kind;
    } kinds[] = {{"none", Tmaterial::kNone},
                 {"altitude", Tmaterial::kAltitude},
                 {"drape", Tmaterial::kDrape},
                 {"texture", Tmaterial::kTexture},
                 {"random_mix", Tmaterial::kRandomMix},
                 {"grain_patch", Tmaterial::kGrainPatch}};
    for (const auto& row : kinds) {
        Tbuf3D buffer;
        buffer.SetImageSize(96, 64);
        buffer.shadowChoice = 0;
        // Drape, texture and grain colours depend on x and y, so the ground position is needed for
        // each pixel drawn.
        buffer.needXY = true;
        TsObserve observer;
        observer.SetFieldOfView(60);
        observer.SetFromTo(50, -60, 90, 50, 50, 0);
        view3dtest::LookFrom(buffer, observer);
        Tmaterial& material = buffer.DefaultMaterial();
        material.kind = row.kind;
        material.colour1 = platform::RgbColour(200, 60, 30);
        material.colour2 = platform::RgbColour(30, 160, 60);
        material.grain = 2;
        // Heights run from 0 to 20 here, so z * 5 covers 0 to 100 percent: blue at the south edge,
        // an even mix at 10 metres, red at the north edge.
        material.paletteFilter = [](double z) { return BlendColours(kBlue, kRed, z * 5); };
        // Both sources are set for each row of the table, so the images differ through the kind
        // alone.
        material.SetDrapeFile(drape);
        material.SetTextureFile(drape);
        buffer.ClearFrame();
        // Rising 20 metres to the north, for the altitude colours.
        Face3DRec a = view3dtest::Face(0, 0, 0, 100, 0, 0, 0, 100, 20, 0, -2);
        Face3DRec b = view3dtest::Face(100, 0, 0, 100, 100, 20, 0, 100, 20, 0, -2);
        buffer.cullBackFaces = false;
        buffer.DrawTriangle(a);
        buffer.DrawTriangle(b);
        // At least 1001 of the 96 * 64 = 6144 pixels must be drawn, so an empty view is reported
        // as such and not just as a picture mismatch.
        EXPECT_GT(view3dtest::Drawn(buffer), 1000) << row.name;
        ExpectGolden(buffer.Image(), std::string("material_") + row.name);
    }
}

} // namespace
