// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap actions through the dispatcher: each step a script of one action on small images
// the tests write.
#include "tests/actions/ActionFixture.h"

#include "actions/ActionCatalogue.h"
#include "actions/nAction.h"
#include "raster/ImageCalibration.h"
#include "raster/ImageFacts.h"
#include "raster/nbBitmap.h"
#include "raster/nbRead.h"
#include "tests/actions/DrawingText.h"
#include "tests/raster/DoqFixture.h"
#include "tests/support/ModalScript.h"
#include "base/nFilePick2.h"
#include "raster/TMergeDlg.h"
#include "raster/TbStretchDlg.h"
#include "vector/nVector.h"

#include <QImage>

#include <fstream>
#include <set>
#include <sstream>

namespace {

using actiontest::ActionTest;

// Binary mode keeps line-end bytes untouched, so two files can be compared byte for byte. A file
// that can't be opened gives an empty string.
std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// An 8 x 6 colour image, its left half dark red, its right half light grey.
QImage Colours() {
    // Width and height differ so that a swap of the two shows up in a test, as it does when
    // rotating. The colour edge lies at x = 4, exactly half way.
    QImage image(8, 6, QImage::Format_RGB888);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, x < 4 ? qRgb(200, 10, 10) : qRgb(220, 220, 220));
    return image;
}

// A monochrome picture from rows of text, '#' black.
QImage Mono(const std::vector<std::string>& rows) {
    // The width comes from the first row, so there must be at least one row and none may be
    // shorter than the first.
    QImage image(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // In a monochrome image fill and setPixel take colour table indexes, not colours: 1 is white
    // here and 0 black. The picture starts out all white and only the '#' cells are changed.
    image.fill(1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                image.setPixel(x, y, 0);
    return image;
}

int BlackCount(const QImage& image) {
    int count = 0;
    // The mask drops the alpha byte, so only pure black counts. An image that failed to load has
    // no pixels and also counts 0.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == 0;
    return count;
}

struct Loaded {
    int width = 0, height = 0;
    double left = 0, bottom = 0, metresPerPixel = 0;
};

Loaded Load(const std::string& file) {
    // Reads the file back through the program's own loader, so the tests check the position and
    // scale the engine would use and not just what was written to disk.
    Tmapbits bitmap;
    bitmap.LoadImage(file);
    return {bitmap.width(), bitmap.height(), bitmap.Left(), bitmap.Bottom(), bitmap.MetresPerPixel()};
}

// How the image's calibration is stored: "world file", "trailer", "geotiff" or "none".
std::string CalibrationForm(const std::string& image) {
    // The world file is looked for first because it takes precedence: an image with both a world
    // file and a trailer reports the world file as its calibration source.
    if (WorldFileExists(image))
        return "world file";
    int32_t width = 0, height = 0, bits = 0;
    // The pixel size has to be known before the calibration is read, since ReadImageCalibration is
    // handed the width and height.
    ImageSizeAndKind(image, width, height, bits);
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    if (ReadImageCalibration(image, xmin, ymin, xmax, ymax, width, height))
        return ImageCalibrationSource == CalibrationTrailer ? "trailer" : "other";
    ImageExtent(image, xmin, ymin, xmax, ymax);
    // A left edge other than 0 is taken as the sign of a geotiff. This works because the tests
    // place their images at 1000; an image placed at west 0 would be reported as "none".
    return xmin != 0 ? "geotiff" : "none";
}

class BitmapActions : public ActionTest {
protected:
    // An image of the kind its name gives, placed by a world file at 1000, 2000, 2 metres a pixel.
    std::string Calibrated(const std::string& name, const QImage& image = Colours()) {
        const std::string file = Plain(name, image);
        // With the default 8 x 6 image at 2 metres a pixel, the ground covered is 1000..1016 by
        // 2000..2012. Many expected numbers below rest on this.
        EXPECT_TRUE(WriteWorldFile(file, 1000, 2000, 1000 + 2 * image.width(), 2000 + 2 * image.height(), 2));
        return file;
    }
    std::string Plain(const std::string& name, const QImage& image = Colours()) {
        const std::string file = Path(name);
        TbmRead writer;
        // EXPECT is used because ASSERT returns without a value and so can't stand in a function
        // that returns a string.
        EXPECT_TRUE(writer.SaveBitmap(image, file, 0, 0, image.width(), image.height(), 1, 0))
            << writer.ErrorText();
        return file;
    }
    // The keys become the section "step 1" of a one-step script. The result is that of the whole
    // script run, not of the action called directly.
    int Step(const std::string& keys) { return Run({keys}); }
    // The file picker works in the folder it shows: the current folder is put back afterwards,
    // before the test's folder goes.
    void TearDown() override {
        std::filesystem::current_path(m_savedCurrent);
        ActionTest::TearDown();
    }
    // Taken when the fixture object is constructed, before the test body can open a picker that
    // changes the current folder.
    std::filesystem::path m_savedCurrent = std::filesystem::current_path();
};

TEST_F(BitmapActions, TheCalibrationWordPicksHowTheTargetIsPlaced) {
    const std::string source = Calibrated("in.bmp");
    struct Case {
        const char* calibration; // nullptr: no key
        const char* target;
        const char* form;
    };
    // The word is matched without regard to case. Both an unknown word such as "mercator" and a
    // missing key fall back to the trailer. Each case has its own target name, so a world file
    // left by one can't be mistaken for the result of another.
    const Case cases[] = {
        {"World File", "a.bmp", "world file"}, {"world file", "b.jpg", "world file"},
        {"geotiff", "c.tif", "geotiff"},       {"no calibration", "d.bmp", "none"},
        {"Kartolo", "e.bmp", "trailer"},       {"mercator", "f.bmp", "trailer"},
        {nullptr, "g.tif", "trailer"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.target) + " " + (row.calibration ? row.calibration : "(missing)"));
        std::string keys = "code=4101\nsource=" + source + "\ntarget=" + Path(row.target) + "\n";
        // A null entry leaves the key out altogether, which is a different input from an empty
        // value.
        if (row.calibration)
            keys += std::string("calibration=") + row.calibration + "\n";
        ASSERT_EQ(Step(keys), kActionDone) << MessageText;
        EXPECT_EQ(CalibrationForm(Path(row.target)), row.form);
        const Loaded loaded = Load(Path(row.target));
        EXPECT_EQ(loaded.width, 8);
        EXPECT_EQ(loaded.height, 6);
        // Without a calibration there is no ground position to compare, so only the pixel size is
        // checked for that case.
        if (std::string(row.form) != "none") {
            // The trailer keeps its numbers to a few millionths.
            EXPECT_NEAR(loaded.left, 1000, 1e-6);
            EXPECT_NEAR(loaded.bottom, 2000, 1e-6);
            EXPECT_NEAR(loaded.metresPerPixel, 2, 1e-9);
        }
    }
}

TEST_F(BitmapActions, ClearingTheCalibrationSavesWithoutOneWhateverTheStepSays) {
    // The source is calibrated and the step asks for a world file, so both could bring a
    // calibration into the target. Neither may: the form must be "none" and the left edge back at
    // 0.
    ASSERT_EQ(Step("code=4203\nsource=" + Calibrated("in.bmp") + "\ntarget=" + Path("out.bmp") +
                   "\ncalibration=world file\n"),
              kActionDone);
    EXPECT_EQ(CalibrationForm(Path("out.bmp")), "none");
    EXPECT_DOUBLE_EQ(Load(Path("out.bmp")).left, 0);
}

TEST_F(BitmapActions, CalibratingATiffWithAWorldFileKeepsItsBytes) {
    const std::string source = Plain("in.tif");
    ASSERT_EQ(Step("code=4201\nsource=" + source + "\ntarget=" + Path("out.tif") +
                   "\ncalibration=world file\nwest=500\nsouth=600\nmetres per pixel=0.5\n"),
              kActionDone)
        << MessageText;
    // Source and target are both TIFF and the calibration goes into a world file, so the image is
    // expected to be copied unchanged, with the new position only in the .tfw beside it.
    EXPECT_EQ(Bytes(Path("out.tif")), Bytes(source));
    ASSERT_TRUE(FileIsThere(Path("out.tfw")));
    const Loaded loaded = Load(Path("out.tif"));
    EXPECT_DOUBLE_EQ(loaded.left, 500);
    EXPECT_DOUBLE_EQ(loaded.bottom, 600);
    EXPECT_DOUBLE_EQ(loaded.metresPerPixel, 0.5);
}

TEST_F(BitmapActions, CalibratingAnotherKindIntoATiffTargetWritesATiff) {
    // This action is given west and east instead of a pixel size, so the scale follows from the
    // width: (1016 - 1000) / 8 = 2 metres a pixel.
    ASSERT_EQ(Step("code=4202\nsource=" + Plain("in.bmp") + "\ntarget=" + Path("out.tif") +
                   "\ncalibration=world file\nwest=1000\nsouth=600\neast=1016\n"),
              kActionDone)
        << MessageText;
    // "II" is the byte-order mark that opens a little-endian TIFF; a bitmap file would start with
    // "BM".
    EXPECT_EQ(Bytes(Path("out.tif")).substr(0, 2), "II") << "a TIFF, not a bitmap under a TIFF name";
    EXPECT_TRUE(FileIsThere(Path("out.tfw")));
    const Loaded loaded = Load(Path("out.tif"));
    EXPECT_EQ(loaded.width, 8);
    EXPECT_DOUBLE_EQ(loaded.left, 1000);
    EXPECT_DOUBLE_EQ(loaded.metresPerPixel, 2) << "(east - west) / width";
}

TEST_F(BitmapActions, TrimmingToABoxOutsideTheImageSaysSoAndWritesNothing) {
    const std::string source = Calibrated("in.bmp");
    // The box starts at west 1016, exactly the right edge of the image, so the two share a line
    // but no area. The step still answers kActionDone, so only the message and the absent target
    // show that nothing was cut.
    ASSERT_EQ(Step("code=4401\nsource=" + source + "\ntarget=" + Path("out.bmp") +
                   "\nwest=1016\nsouth=2000\neast=1100\nnorth=2012\n"),
              kActionDone);
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Area defined does not fall within the area of the calibrated bitmap"}));
    EXPECT_FALSE(FileIsThere(Path("out.bmp"))) << "a box that only touches the edge does not overlap";

    // The sink still holds the message of the first step, which would make the check for no
    // messages below fail.
    platform::ClearRecordedMessages();
    ASSERT_EQ(Step("code=4401\nsource=" + source + "\ntarget=" + Path("out.bmp") +
                   "\nwest=1002\nsouth=2002\neast=1010\nnorth=2008\ncalibration=world file\n"),
              kActionDone);
    EXPECT_TRUE(Texts().empty());
    const Loaded loaded = Load(Path("out.bmp"));
    // The box is 8 metres wide and 6 high, which at 2 metres a pixel makes 4 x 3 pixels. Its
    // south-west corner becomes the new origin.
    EXPECT_EQ(loaded.width, 4);
    EXPECT_EQ(loaded.height, 3);
    EXPECT_DOUBLE_EQ(loaded.left, 1002);
    EXPECT_DOUBLE_EQ(loaded.bottom, 2002);
}

TEST_F(BitmapActions, RotatingWithAFactorNotAboveZeroRotatesWithFactorOne) {
    const std::string source = Calibrated("in.bmp");
    // The factors 0 and -3 must give the same result as 1: the quarter turn swaps 8 x 6 to 6 x 8,
    // and the scale stays at 2 metres a pixel.
    for (const char* factor : {"1", "0", "-3"}) {
        SCOPED_TRACE(factor);
        ASSERT_EQ(Step("code=4302\nsource=" + source + "\ntarget=" + Path("out.bmp") +
                       "\nangle=90\nfactor=" + factor + "\ncalibration=world file\n"),
                  kActionDone)
            << MessageText;
        const Loaded loaded = Load(Path("out.bmp"));
        EXPECT_EQ(loaded.width, 6);
        EXPECT_EQ(loaded.height, 8);
        EXPECT_DOUBLE_EQ(loaded.metresPerPixel, 2);
    }
}

TEST_F(BitmapActions, ResizingKeepsTheGroundExtent) {
    ASSERT_EQ(Step("code=4301\nsource=" + Calibrated("in.bmp") + "\ntarget=" + Path("out.jpg") +
                   "\nfactor=0.5\ncalibration=world file\n"),
              kActionDone)
        << MessageText;
    const Loaded loaded = Load(Path("out.jpg"));
    // Half the pixels over the same ground doubles the pixel size: 8 pixels of 2 metres become 4
    // of 4 metres, both 16 metres wide.
    EXPECT_EQ(loaded.width, 4);
    EXPECT_EQ(loaded.height, 3);
    EXPECT_DOUBLE_EQ(loaded.left, 1000);
    EXPECT_DOUBLE_EQ(loaded.metresPerPixel, 4);
}

TEST_F(BitmapActions, SavingTheCalibrationWritesTheStepsTargetAndNoImage) {
    ASSERT_EQ(Step("code=4204\nsource=" + Calibrated("in.bmp") + "\ntarget=" + Path("cal.txt") + "\n"),
              kActionDone)
        << MessageText;
    // The target is a text file in ini form, read here with the profile reader. Numbers are
    // compared as text, so the six decimals are part of what is checked.
    EXPECT_EQ(Read(Path("cal.txt"), "calibration", "x1"), "1000.000000");
    EXPECT_EQ(Read(Path("cal.txt"), "calibration", "metres per pixel"), "2.000000");
    EXPECT_EQ(Read(Path("cal.txt"), "calibration", "width"), "8");
    // Cal.bpw is the name a world file for the target would have; the step must not leave one.
    EXPECT_FALSE(FileIsThere(Path("cal.bpw")));

    // The return trip: the source carries no calibration of its own, so the 1000 and the 2 read
    // back below can only have come from cal.txt.
    ASSERT_EQ(Step("code=4205\nsource=" + Plain("bare.bmp") + "\ntarget=" + Path("back.bmp") +
                   "\ncalibration file=" + Path("cal.txt") + "\ncalibration=world file\n"),
              kActionDone)
        << MessageText;
    const Loaded loaded = Load(Path("back.bmp"));
    EXPECT_DOUBLE_EQ(loaded.left, 1000);
    EXPECT_DOUBLE_EQ(loaded.metresPerPixel, 2);
}

TEST_F(BitmapActions, CreatingAWorldFileWritesBesideTheSourceOnly) {
    const std::string source = Plain("in.bmp");
    ASSERT_TRUE(SaveTrailerCalibration(source, 6, 300, 400, 5));
    // Read after the trailer has been saved, so the comparison covers the step alone.
    const std::string before = Bytes(source);
    ASSERT_EQ(Step("code=4206\nsource=" + source + "\n"), kActionDone) << MessageText;
    EXPECT_EQ(Bytes(source), before);
    ASSERT_TRUE(WorldFileExists(source));
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    // The source now has both a trailer and a world file. This call also sets
    // ImageCalibrationSource, so it has to come before the check that the world file was the one
    // used.
    ASSERT_TRUE(ReadImageCalibration(source, xmin, ymin, xmax, ymax, 8, 6));
    EXPECT_EQ(ImageCalibrationSource, CalibrationWorldFile);
    // 300 and 400 were stored only in the trailer, which shows that the world file was made from
    // it.
    EXPECT_DOUBLE_EQ(xmin, 300);
    EXPECT_DOUBLE_EQ(ymin, 400);
}

TEST_F(BitmapActions, ADoqSourceOpensOnlyWhenTheStepSaysSo) {
    // A name without an extension: only the step tells what the file is.
    doqfixture::Spec spec;
    const std::string source = doqfixture::Write(Path("photo"), spec);
    // Without the source format key the step fails and leaves no target behind, so the success
    // that follows is due to the key alone.
    EXPECT_EQ(Step("code=4101\nsource=" + source + "\ntarget=" + Path("a.bmp") + "\n"), kActionFailed);
    EXPECT_FALSE(FileIsThere(Path("a.bmp")));
    ASSERT_EQ(Step("code=4101\nsource=" + source + "\ntarget=" + Path("a.bmp") +
                   "\nsource format=DOQ\ncalibration=world file\n"),
              kActionDone)
        << MessageText;
    const Loaded loaded = Load(Path("a.bmp"));
    // The expected values are read from the same spec the file was written with, so the test holds
    // whatever defaults the spec has.
    EXPECT_EQ(loaded.width, spec.width);
    EXPECT_EQ(loaded.height, spec.height);
    EXPECT_DOUBLE_EQ(loaded.metresPerPixel, spec.resolution);
    EXPECT_DOUBLE_EQ(loaded.left, spec.originX);
}

TEST_F(BitmapActions, ColourCriteriaMakeAMonoImageAndABadExpressionFails) {
    const std::string source = Calibrated("in.bmp");
    ASSERT_EQ(Step("code=4102\nsource=" + source + "\ntarget=" + Path("mono.bmp") + "\ncriteria=RED>GREEN\n"),
              kActionDone)
        << MessageText;
    QImage mono(QString::fromStdString(Path("mono.bmp")));
    // The criteria hold for the left half, where 200 > 10, and those pixels turn black. In the
    // grey right half 220 > 220 is false, which leaves 4 columns of 6 black pixels.
    EXPECT_EQ(BlackCount(mono), 4 * 6);
    // The comparison lacks its right-hand side. The step must fail before it writes a target.
    EXPECT_EQ(Step("code=4102\nsource=" + source + "\ntarget=" + Path("bad.bmp") + "\ncriteria=RED >\n"),
              kActionFailed);
    EXPECT_FALSE(FileIsThere(Path("bad.bmp")));
}

TEST_F(BitmapActions, CleaningDotsTakesTwoByTwoBlocksUnlessTheStepSaysNo) {
    // Five black pixels: a single dot and one 2 x 2 block. By default both go, leaving 0; with the
    // key set to "no" only the single dot goes and the 4 pixels of the block remain.
    const std::string source =
        Plain("dots.bmp", Mono({"........", ".#......", "........", "....##..", "....##..", "........"}));
    ASSERT_EQ(Step("code=4604\nsource=" + source + "\ntarget=" + Path("a.bmp") + "\n"), kActionDone);
    EXPECT_EQ(BlackCount(QImage(QString::fromStdString(Path("a.bmp")))), 0);
    ASSERT_EQ(Step("code=4604\nsource=" + source + "\ntarget=" + Path("b.bmp") + "\nremove 2 x 2 dots=no\n"),
              kActionDone);
    EXPECT_EQ(BlackCount(QImage(QString::fromStdString(Path("b.bmp")))), 4);
}

TEST_F(BitmapActions, CleaningPatchesJoinsCornersOnlyWhenAskedExactlyYes) {
    // Three pixels touching only at their corners: one patch of three, or three of one.
    const std::string source = Plain("patch.bmp", Mono({".....", ".#...", "..#..", "...#.", "....."}));
    // With min=3 a patch of three pixels is kept and a smaller one removed. Joined at the corners
    // the diagonal is one patch of 3 and stays; otherwise it is three patches of 1 and all go.
    // "Yes" with a capital counts as not asked, unlike the "no waiting" key of a script, which
    // accepts "YES".
    for (const auto& [corners, black] : {std::pair{"yes", 3}, {"Yes", 0}, {"", 0}}) {
        SCOPED_TRACE(corners);
        ASSERT_EQ(Step("code=4601\nsource=" + source + "\ntarget=" + Path("out.bmp") +
                       "\nmin=3\ncorners=" + corners + "\n"),
                  kActionDone);
        EXPECT_EQ(BlackCount(QImage(QString::fromStdString(Path("out.bmp")))), black);
    }
}

TEST_F(BitmapActions, SharpeningThinsAndTracingWritesLines) {
    // A solid bar of 5 x 10 pixels with a white margin of one pixel all round. Thinning has to
    // bring its 50 black pixels down to 13.
    std::vector<std::string> rows(12, std::string(7, '.'));
    for (int y = 1; y < 11; ++y)
        rows[static_cast<size_t>(y)] = ".#####.";
    const std::string source = Calibrated("scan.bmp", Mono(rows));
    ASSERT_EQ(
        Step("code=4602\nsource=" + source + "\ntarget=" + Path("thin.bmp") + "\ncalibration=world file\n"),
        kActionDone)
        << MessageText;
    const QImage thin(QString::fromStdString(Path("thin.bmp")));
    EXPECT_EQ(BlackCount(thin), 9 + 4) << "the centre column and the bars of the bottom row";
    EXPECT_TRUE(WorldFileExists(Path("thin.bmp")));

    // No sharpen key is given, so the step works with that setting's default. The snap distance is
    // passed as well.
    ASSERT_EQ(Step("code=4603\nsource=" + source + "\ntarget=" + Path("lines.dra") + "\nsnap=3\n"),
              kActionDone)
        << MessageText;
    Tvector lines;
    ASSERT_TRUE(lines.Open(Path("lines.dra")));
    gobRecPtr line = NewObjectRecord();
    ASSERT_TRUE(lines.ReadObject(line.get()));
    EXPECT_EQ(line->kind, 1);
    // The image is only 7 pixels wide, so an x above 1000 can't be a pixel position.
    EXPECT_GT(line->first->x.ToDouble(), 1000) << "ground coordinates of the calibrated image";

    ASSERT_EQ(Step("code=4603\nsource=" + source + "\ntarget=" + Path("pixels.dra") + "\nsharpen=no\n"),
              kActionDone);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    ASSERT_TRUE(VectorFileExtents(Path("pixels.dra"), minX, minY, maxX, maxY));
    // The first black column is x = 1, with its centre at 1.5. The first black row is the second
    // of 12 from the top, so with y upwards its centre lies at 12 - 1.5 = 10.5.
    EXPECT_DOUBLE_EQ(minX, 1.5);
    EXPECT_DOUBLE_EQ(maxY, 12 - 1.5) << "pixel centres with y upwards";
}

TEST_F(BitmapActions, PolygonsClipOrMaskTheImageAndAMissingFileFails) {
    // The image covers 1000..1016 x 2000..2012; the square 1000..1008 x 2000..2012 is its left half.
    const std::string source = Calibrated("in.bmp");
    // The ring is closed by repeating its first point.
    actiontest::WriteObjects(Path("half.dra"),
                             {{2, "a", "1000 2000, 1008 2000, 1008 2012, 1000 2012, 1000 2000"}});
    ASSERT_EQ(Step("code=4403\nsource=" + source + "\ntarget=" + Path("masked.bmp") +
                   "\npolygon file=" + Path("half.dra") + "\n"),
              kActionDone)
        << MessageText;
    const QImage masked(QString::fromStdString(Path("masked.bmp")));
    // Masking blanks what lies inside the polygon and keeps the rest. Pixel x = 1 is in the left
    // half and turns white; x = 6 is in the right half and keeps its grey.
    EXPECT_EQ(masked.pixel(1, 3) & 0xFFFFFF, 0xFFFFFFu) << "inside the polygon: cleared";
    EXPECT_EQ(masked.pixel(6, 3) & 0xFFFFFF, qRgb(220, 220, 220) & 0xFFFFFF);

    ASSERT_EQ(Step("code=4402\nsource=" + source + "\ntarget=" + Path("clipped.bmp") +
                   "\npolygon file=" + Path("half.dra") + "\ncalibration=world file\n"),
              kActionDone)
        << MessageText;
    const Loaded clipped = Load(Path("clipped.bmp"));
    // The polygon is 8 metres wide, which at 2 metres a pixel leaves 4 columns.
    EXPECT_EQ(clipped.width, 4) << "cut to the polygons' extent";
    EXPECT_DOUBLE_EQ(clipped.left, 1000);

    EXPECT_EQ(Step("code=4402\nsource=" + source + "\ntarget=" + Path("none.bmp") +
                   "\npolygon file=" + Path("missing.dra") + "\n"),
              kActionFailed);
    // The failure is read from MessageText, which must name the file so that the user can tell
    // which one was not found.
    EXPECT_NE(MessageText.find("missing.dra"), std::string::npos) << MessageText;
    EXPECT_FALSE(FileIsThere(Path("none.bmp")));
}

TEST_F(BitmapActions, TheCatalogueOffersEachImageKindItsActions) {
    ASSERT_TRUE(WriteActionCatalogue(Path("catalogue.txt")));
    // Collects the action codes offered for one bitmap type, where 1 stands for monochrome and 2
    // for colour. The titles are dropped, since only membership matters here.
    const auto codes = [](int bitmapType) {
        std::set<int32_t> listed;
        for (const auto& [code, title] : FillActionList(3, bitmapType))
            listed.insert(code);
        return listed;
    };
    const std::set<int32_t> mono = codes(1), colour = codes(2);
    for (const int32_t code : {4101, 4203, 4204, 4206, 4401, 4601, 4602, 4603, 4604})
        EXPECT_TRUE(mono.count(code)) << code;
    for (const int32_t code : {4101, 4102, 4205, 4402, 4403})
        EXPECT_TRUE(colour.count(code)) << code;
    // The two kinds exclude each other's special actions: making a monochrome image by colour
    // criteria is only for colour images, and cleaning patches only for monochrome ones.
    EXPECT_FALSE(mono.count(4102));
    EXPECT_FALSE(colour.count(4601));
    EXPECT_FALSE(mono.count(4201) || colour.count(4201)) << "calibration is offered to no image kind";
    EXPECT_FALSE(mono.count(4404) || mono.count(4405)) << "the mosaic and stretch dialogues apply to no image kind";
    // The second field of a parameter line is the key that steps use, here "calibration" and, for
    // 4603, "sharpen". Changing it would break the link between the catalogue and the scripts.
    EXPECT_EQ(Read(CatalogueIniPath(), "Action 4601", "param 4"),
              "Calibration type,calibration,L,1,no calibration,Kartolo,world file,geotiff");
    EXPECT_EQ(Read(CatalogueIniPath(), "Action 4603", "param 2"), "Sharpen bitmap first,sharpen,B,yes");
}

// 4404: the dialogue is shown again after an OK whose save was cancelled, and ends once the
// mosaic is written.
TEST_F(BitmapActions, TheMosaicActionShowsTheDialogueUntilTheMosaicIsSaved) {
    const std::string west = Calibrated("west.bmp");
    // The pickers are given bare file names, and the results are expected in the test's folder, so
    // that folder has to be the remembered one before the step runs.
    RememberLocation(5, m_folder.path());
    std::string title;
    // The handlers answer the modal windows one by one in this order: mosaic dialogue, cancelled
    // save, mosaic dialogue again, save with a name. The script must exist before the step,
    // because Step does not return until the windows are closed.
    testsupport::ModalScript script({
        [&](QWidget* modal) {
            title = modal->windowTitle().toStdString();
            auto* frame = testsupport::HostedFrameOf<TMergeDlg>(modal);
            ASSERT_NE(frame, nullptr);
            ASSERT_TRUE(frame->AddImage(west, ""));
            static_cast<TKTdlg*>(modal)->OKBut->click();
        },
        [](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); },
        [](QWidget* modal) {
            // Still the mosaic dialogue: OK again, and this time a name.
            ASSERT_NE(testsupport::HostedFrameOf<TMergeDlg>(modal), nullptr);
            // No image is added this time. The finished mosaic still has the size of the first
            // image, so the dialogue kept its list after the cancelled save.
            static_cast<TKTdlg*>(modal)->OKBut->click();
        },
        testsupport::TypeIntoPicker("mosaic.bmp"),
    });
    EXPECT_EQ(Step("code=4404\n"), kActionDone);
    // Nothing left over means that every expected window did appear; a dialogue that ended too
    // early would leave handlers unused.
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_EQ(title, "Mosaic and clip calibrated bitmaps");
    const Loaded mosaic = Load(Path("mosaic.bmp"));
    EXPECT_EQ(mosaic.width, 8);
    EXPECT_EQ(mosaic.height, 6);
    EXPECT_NEAR(mosaic.left, 1000, 1e-6);
    EXPECT_NEAR(mosaic.metresPerPixel, 2, 1e-9);
}

// 4405: a source "none" is asked for (a cancelled choice does nothing); the stretch applied in
// the dialogue is saved where the user says.
TEST_F(BitmapActions, TheStretchActionOpensTheDialogueForTheSource) {
    RememberLocation(5, m_folder.path());
    {
        // The inner block ends this window script before the next one is set up. Its single
        // handler cancels the file choice, and no further window is expected after it.
        testsupport::ModalScript cancel({[](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); }});
        EXPECT_EQ(Step("code=4405\nsource=none\n"), kActionDone);
        EXPECT_EQ(cancel.Left(), 0u);
    }
    const std::string scan = Plain("scan.bmp");
    std::string okCaption;
    testsupport::ModalScript script({
        [&](QWidget* modal) {
            auto* dialog = static_cast<TKTdlg*>(modal);
            // The caption is copied out while the dialogue is still open and compared after the
            // step has returned.
            okCaption = dialog->OKBut->text().toStdString();
            auto* frame = testsupport::HostedFrameOf<TbStretchDlg>(modal);
            ASSERT_NE(frame, nullptr);
            frame->Button1->click();
            dialog->OKBut->click();
        },
        testsupport::TypeIntoPicker("stretched.bmp"),
    });
    EXPECT_EQ(Step("code=4405\nsource=" + scan + "\n"), kActionDone);
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_EQ(okCaption, "Close");
    const Loaded stretched = Load(Path("stretched.bmp"));
    EXPECT_EQ(stretched.width, 8);
    EXPECT_EQ(stretched.height, 6);
    // The source has no calibration and the step names none, yet the saved image gets a trailer,
    // the same default as for the other actions.
    EXPECT_EQ(CalibrationForm(Path("stretched.bmp")), "trailer");
}

TEST_F(BitmapActions, AMissingSourceFailsNamingTheAction) {
    // The factor is valid, so the missing source is the only reason to fail. The message must
    // carry the action's code, which tells the user which step of a longer script went wrong.
    EXPECT_EQ(Step("code=4301\nsource=" + Path("none.bmp") + "\ntarget=" + Path("out.bmp") + "\nfactor=2\n"),
              kActionFailed);
    EXPECT_NE(MessageText.find("4301"), std::string::npos) << MessageText;
    EXPECT_FALSE(FileIsThere(Path("out.bmp")));
}

} // namespace
