// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_MrSid.h"

#include "base/bbase.h"
#include "platform/MessageService.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/QtTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using ab_MrSid_old::TMrSidOld;
using rasterfixtures::InTempFolderTest;

// Binary mode hands the log to the parser byte for byte, line ends included. KTX_RASTER_TEST_DATA
// has to be a string literal, since the file name is joined to it by the preprocessor's literal
// concatenation.
std::string FixtureLog() {
    std::ifstream in(KTX_RASTER_TEST_DATA "/mrsid_info.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline adds no empty entry, so a file written with printf '%s\n' gives one entry per
// argument. An argument that itself held a newline would be split in two.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Points the global BaseFolder into the temporary folder, so the programs looked up in "plugins/"
// are the scripts a test puts there with Tool() or InstallTools(). The global and the library
// entries are put back in TearDown.
class MrSidTest : public InTempFolderTest {
protected:
    void SetUp() override {
        InTempFolderTest::SetUp();
        // Must be read before the next line overwrites it, as TearDown restores the global from
        // this copy.
        m_savedBase = BaseFolder;
        BaseFolder = m_folder.path() + "program/";
        m_plugins = BaseFolder + "plugins/";
        fs::create_directories(m_plugins);
        ::chmod(m_plugins.c_str(), 0755);
        // The recorded messages outlive a test, and the tests below count them from zero.
        platform::ClearRecordedMessages();
    }
    void TearDown() override {
        // A test may have installed its own library entries. Left in place, they would make the
        // next test take the library path instead of the programs.
        ab_Sid::UseSidEntries(nullptr);
        BaseFolder = m_savedBase;
        InTempFolderTest::TearDown();
    }
    // Writes an executable shell script into the plugins folder. The unnamed stream is destroyed
    // at the end of its statement, so the script is complete and closed before its mode is changed
    // and before it is run.
    void Tool(const std::string& name, const std::string& body) {
        const std::string path = m_plugins + name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        ::chmod(path.c_str(), 0755);
    }
    // Stand-ins of the two programs: they record their arguments and give the fixture log and a
    // 40 x 30 bitmap of one colour.
    void InstallTools() {
        m_folder.write("fixture.log", FixtureLog());
        // The decoding script returns this 40 x 30 bitmap whatever size was asked for, so a
        // different Output() size in a test shows that the class scaled the result.
        QImage bitmap(40, 30, QImage::Format_RGB888);
        bitmap.fill(qRgb(200, 10, 30));
        // A failed ASSERT here leaves only InstallTools, not the calling test, and no scripts are
        // written.
        ASSERT_TRUE(bitmap.save(QString::fromStdString(m_folder.file("fixture.bmp")), "BMP"));
        // Shell loop that finds the output file: it remembers the previous argument, and when that
        // equals $FLAG the current one is the name. With FLAG=-o, the arguments "-i a.sid -o
        // b.bmp" set out to b.bmp. FLAG must be assigned before this text runs.
        const std::string after =
            "prev=\"\"; for a in \"$@\"; do if [ \"$prev\" = \"$FLAG\" ]; then out=\"$a\"; fi; "
            "prev=\"$a\"; done\n";
        // One argument goes on each line, and ">" truncates, so info.args holds the latest run
        // only. The paths stand in single quotes, so the temporary folder's name must not contain
        // one.
        Tool("mrsidgeoinfo_win", "printf '%s\\n' \"$@\" > '" + m_folder.file("info.args") + "'\nFLAG=-log\n" +
                                     after + "cp '" + m_folder.file("fixture.log") + "' \"$out\"\n");
        Tool("mrsidgeodecode_win", "printf '%s\\n' \"$@\" > '" + m_folder.file("decode.args") +
                                       "'\nFLAG=-o\n" + after + "cp '" + m_folder.file("fixture.bmp") +
                                       "' \"$out\"\n");
    }
    std::string m_savedBase;
    // Ends with a slash, as Tool() appends the bare program name.
    std::string m_plugins;
};

} // namespace

TEST(MrSidInfoLog, ValuesFromThe22ndCharacterWithTheHalfPixelShift) {
    const auto facts = ab_MrSid_old::ReadInfoLog(FixtureLog());
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->width, 4000);
    EXPECT_EQ(facts->height, 3000);
    EXPECT_EQ(facts->bitDepth, 24);
    EXPECT_DOUBLE_EQ(facts->metresPerPixelX, 0.5);
    EXPECT_DOUBLE_EQ(facts->metresPerPixelY, 0.5);
    EXPECT_DOUBLE_EQ(facts->leftX, 1000);
    EXPECT_DOUBLE_EQ(facts->topY, 2000.5);

    // Without an nband line the bit depth falls back to 1, while a log with none of the known
    // lines gives no facts at all.
    const auto noBands = ab_MrSid_old::ReadInfoLog("  width:             10\n");
    ASSERT_TRUE(noBands.has_value());
    EXPECT_EQ(noBands->bitDepth, 1);
    EXPECT_FALSE(ab_MrSid_old::ReadInfoLog("error: file not found\n").has_value());
    // A value that does not reach the 22nd character, is no number of pixels or is not finite
    // reads 0.
    EXPECT_EQ(ab_MrSid_old::ReadInfoLog("  width: 4000\n")->width, 0);
    // Each value starts at the 22nd character but is unusable: infinite, negative, too large for
    // an int, or NaN. The corner reads 0 and is then shifted by half a pixel to -0.5, so with no
    // resolution in the log a pixel counts as 1 wide.
    const auto odd = ab_MrSid_old::ReadInfoLog("  width:             inf\n  height:            -5\n"
                                               "  nband:             1e300\n  X UL:              nan\n");
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->width, 0);
    EXPECT_EQ(odd->height, 0);
    EXPECT_EQ(odd->bitDepth, 0);
    EXPECT_DOUBLE_EQ(odd->leftX, -0.5);
}

TEST(MrSidPrograms, ArgumentsAreAListAndTheLevelFitsTheOutput) {
    // The level is the number of halvings that still leave at least the wanted width. 4000 halved
    // twice is 1000, which is enough for 1000 but not for 1001, so that case stops at 2000, level
    // 1. Images already too small, and an output width of 0, get level 0.
    EXPECT_EQ(ab_MrSid_old::DecodeLevel(4000, 1000), 2);
    EXPECT_EQ(ab_MrSid_old::DecodeLevel(4000, 1001), 1);
    EXPECT_EQ(ab_MrSid_old::DecodeLevel(500, 1000), 0);
    EXPECT_EQ(ab_MrSid_old::DecodeLevel(500, 0), 0);
    // Blanks, quotes and "&" must stay untouched inside a single list element, because the
    // arguments are passed as a list and need no quoting.
    const std::string image = "/maps/a \"b\" & c.sid";
    EXPECT_EQ(ab_MrSid_old::InfoArguments(image, "/w/sid9999.txt"),
              (std::vector<std::string>{image, "-quiet", "-log", "/w/sid9999.txt"}));
    // Coordinates are written in short form: 250.5 stays "250.5" and 12 becomes "12", without
    // trailing zeros.
    EXPECT_EQ(ab_MrSid_old::DecodeArguments(image, "/w/sid.bmp", 250.5, 12, 1000, 750, 2),
              (std::vector<std::string>{"-quiet", "-i", image, "-o", "/w/sid.bmp", "-ulxy", "250.5", "12",
                                        "-wh", "1000", "750", "-s", "2"}));
}

TEST_F(MrSidTest, WithNeitherMeansImagesAreUnavailableWithoutAMessage) {
    // The image file does exist, so the failures below come from the lack of a library and
    // programs.
    const std::string image = m_folder.write("map.sid", "sid");
    EXPECT_FALSE(MrSidAvailable());
    TMrSid sid;
    EXPECT_FALSE(sid.Available());
    EXPECT_FALSE(sid.Open(image));
    EXPECT_EQ(sid.Width(), 0);
    EXPECT_EQ(sid.Height(), 0);
    EXPECT_FALSE(sid.RenderWindow(1, 10, 10, 0, 0));
    // One program alone is not enough.
    Tool("mrsidgeodecode_win", "exit 0\n");
    EXPECT_FALSE(MrSidAvailable());
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(MrSidTest, TheProgramsMeasureOnceAndDecodeAReducedRegion) {
    InstallTools();
    ASSERT_TRUE(MrSidAvailable());
    fs::create_directories(m_folder.path() + "maps");
    // A name with blanks, quotes and a semicolon would break apart if it went through a shell
    // command line.
    const std::string image = m_folder.write("maps/harbour \"old\"; x.sid", "sid");
    TMrSid sid;
    ASSERT_TRUE(sid.Available());
    EXPECT_FALSE(sid.UsesLibrary());
    ASSERT_TRUE(sid.Open(image));
    EXPECT_EQ(sid.Width(), 4000);
    EXPECT_EQ(sid.Height(), 3000);
    EXPECT_DOUBLE_EQ(sid.LeftX(), 1000);
    EXPECT_DOUBLE_EQ(sid.UpperY(), 2000.5);
    // The far edges are derived: 1000 + 4000 * 0.5 = 3000 for the right one and 2000.5 - 3000 *
    // 0.5 = 500.5 for the lower one.
    EXPECT_DOUBLE_EQ(sid.RightX(), 3000);
    EXPECT_DOUBLE_EQ(sid.LowerY(), 500.5);
    EXPECT_EQ(sid.BitDepth(), 24);
    const std::vector<std::string> infoArgs = Lines(m_folder.read("info.args"));
    ASSERT_EQ(infoArgs.size(), 4u);
    EXPECT_EQ(infoArgs[0], image) << "the name reaches the program whole";
    EXPECT_EQ(infoArgs[1], "-quiet");
    EXPECT_NE(infoArgs[3].find("sid9999.txt"), std::string::npos);
    EXPECT_FALSE(fs::exists(infoArgs[3])) << "the log goes with its work folder";
    // The info file beside the image spares the program next time.
    const std::string info = image + "info";
    ASSERT_TRUE(fs::exists(info));
    fs::remove(m_plugins + "mrsidgeoinfo_win");
    // The replacement fails whenever it is run, so the second Open can get its 4000 columns only
    // from the info file.
    Tool("mrsidgeoinfo_win", "exit 1\n");
    TMrSid again;
    ASSERT_TRUE(again.Open(image));
    EXPECT_EQ(again.Width(), 4000);
    EXPECT_DOUBLE_EQ(again.UpperY(), 2000.5);

    // 4000 columns into 1000 screen pixels: level 2, a region 1000 wide.
    ASSERT_TRUE(sid.RenderRegion(1000, 750, 3000, 4000, 0, 0));
    const std::vector<std::string> decodeArgs = Lines(m_folder.read("decode.args"));
    // Same order as in the DecodeArguments test: entry 2 is the image, 9 and 10 follow -wh, and 12
    // is the level. The region is given in reduced pixels: 4000 / 4 = 1000 and 3000 / 4 = 750.
    ASSERT_EQ(decodeArgs.size(), 13u);
    EXPECT_EQ(decodeArgs[2], image);
    EXPECT_EQ(decodeArgs[9], "1000");
    EXPECT_EQ(decodeArgs[10], "750");
    EXPECT_EQ(decodeArgs[12], "2");
    EXPECT_EQ(sid.Output().size(), QSize(1000, 750));
    EXPECT_EQ(sid.Output().pixel(500, 400), qRgb(200, 10, 30));

    // A window sticking out over the left and top edges.
    ASSERT_TRUE(sid.RenderWindow(10, 2100.5, 1500, 1500.5, 900));
    EXPECT_EQ(sid.LeftOffset(), 10);
    EXPECT_EQ(sid.TopOffset(), 10);
    EXPECT_EQ(sid.Output().size(), QSize(50, 50));
    EXPECT_FALSE(sid.RenderWindow(10, 0, 100, -100, 0)) << "a window beside the image";
    EXPECT_TRUE(platform::RecordedMessages().empty());

    // A decoder that writes nothing.
    fs::remove(m_plugins + "mrsidgeodecode_win");
    // The script reports success without making a file, so the missing bitmap itself must be what
    // leads to the message.
    Tool("mrsidgeodecode_win", "exit 0\n");
    EXPECT_FALSE(sid.RenderRegion(100, 75, 3000, 4000, 0, 0));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "MrSid bitmap not generated");
}

namespace {

struct SidCalls {
    std::string opened;
    int firstColumn = -1, firstRow = -1, columns = -1, rows = -1;
    double zoom = 0;
    std::string bitmap;
};
// Global because the entries are plain functions with no object to carry state. It is not reset
// between tests.
SidCalls sidCalls;

void SidOpen(const char* image) {
    sidCalls.opened = image;
}
int SidWidth() {
    return 200;
}
int SidHeight() {
    return 100;
}
double SidLeft() {
    return 5000;
}
double SidTop() {
    return 8000;
} // taken as the lower edge
// With 200 x 100 cells of 2 metres the image spans 5000 to 5400 across and 8000 to 8200 upwards.
double SidMP() {
    return 2;
}
// Takes the region in cells of the full image and writes a bitmap of that size times the zoom: 100
// cells at 0.25 give 25 pixels.
void SidImage(int c, int r, int columns, int rows, double zoom, const char* bitmap) {
    sidCalls.firstColumn = c;
    sidCalls.firstRow = r;
    sidCalls.columns = columns;
    sidCalls.rows = rows;
    sidCalls.zoom = zoom;
    sidCalls.bitmap = bitmap;
    // The cast cuts fractions off, so a small region could come to 0 pixels; the minimum of 1
    // keeps the QImage from being null.
    QImage rendered(std::max(1, static_cast<int>(columns * zoom)), std::max(1, static_cast<int>(rows * zoom)),
                    QImage::Format_RGB888);
    rendered.fill(qRgb(0, 90, 0));
    rendered.save(QString::fromUtf8(bitmap), "BMP");
}
void SidClose() {}
// Filled by position, so the order must match TsidEntries. Swapping functions of the same
// signature, such as SidWidth and SidHeight, would still compile. UseSidEntries is given its
// address, so it has static lifetime.
const ab_Sid::TsidEntries kSid{SidOpen, SidWidth, SidHeight, SidLeft, SidTop, SidMP, SidImage, SidClose};

} // namespace

TEST_F(MrSidTest, TheLibraryIsPreferredAndDrawsTheWindowAtAPowerOfTwoZoom) {
    // Both means are present here, so the choice of the library is a real preference.
    InstallTools();
    ab_Sid::UseSidEntries(&kSid);
    const std::string image = m_folder.write("city.sid", "sid");
    TMrSid sid;
    ASSERT_TRUE(sid.UsesLibrary());
    ASSERT_TRUE(sid.Open(image));
    EXPECT_EQ(sidCalls.opened, image);
    EXPECT_DOUBLE_EQ(sid.LowerY(), 8000);
    EXPECT_DOUBLE_EQ(sid.UpperY(), 8200);
    EXPECT_DOUBLE_EQ(sid.RightX(), 5400);
    EXPECT_DOUBLE_EQ(sid.MetresPerPixelY(), 2);
    // 8 metres a screen pixel over cells of 2: zoom 1/4; the window holds columns 50 .. 149.
    ASSERT_TRUE(sid.RenderWindow(8, 8200, 5300, 8000, 5100));
    EXPECT_EQ(sidCalls.firstColumn, 50);
    EXPECT_EQ(sidCalls.columns, 100);
    // The window's top is the image's upper edge, 8200, hence row 0. Its 200 metres over cells of
    // 2 make 100 rows, or 25 pixels at zoom 0.25.
    EXPECT_EQ(sidCalls.firstRow, 0);
    EXPECT_EQ(sidCalls.rows, 100);
    EXPECT_DOUBLE_EQ(sidCalls.zoom, 0.25);
    EXPECT_EQ(sid.Output().size(), QSize(25, 25));
    EXPECT_EQ(sid.Output().pixel(12, 12), qRgb(0, 90, 0));
    // A window wholly outside draws nothing.
    ab_Sid::Tsid direct(image);
    QImage canvas(10, 10, QImage::Format_RGB888);
    // A white ground makes anything painted by mistake visible.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    EXPECT_FALSE(direct.Draw(painter, 10, 1, 0, 0, 10));
    // Painting has to be finished before the canvas is read.
    painter.end();
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_FALSE(fs::exists(m_folder.file("info.args"))) << "the programs are not run";
}
