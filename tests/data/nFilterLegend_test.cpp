// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nFilterLegend.h"

#include "platform/ByteOrder.h"
#include "platform/EmfRecords.h"
#include "platform/MetafilePlayer.h"
#include "platform/Process.h"
#include "styles/nEmf.h"
#include "tests/base/FilePickFixture.h"
#include "tests/support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Checks the legend drawn for a map filter: its size in millimetres, the defaults it falls back
// on, the metafile written, and the colours and order of its rows. The tests write a filter file,
// pass its path to FilterLegendSize or MakeFilterLegend, and read the results back. The metafile
// is examined in three ways: through its own records, through the SVG an external converter makes
// of it, and as pixels played into an image. Filter and Legend give fixed paths under the
// fixture's root, so a test works on one filter file and one legend at a time, and a later write
// replaces what the earlier steps used.
class FilterLegend : public testsupport::FilePickTest {
protected:
    std::string Filter(const std::string& text) const { return m_root.write("maps/bands.txt", text); }
    // An absent key comes back as the text "<missing>", so a comparison fails with a readable
    // value instead of reading an empty optional.
    std::string Key(const std::string& file, const std::string& section, const std::string& key) const {
        return platform::ReadProfileValue(file, section, key).value_or("<missing>");
    }
    // The value carries its type in front, as in "double,70".
    void Preference(const std::string& key, const std::string& typedValue) const {
        platform::WritePrivateProfileString("preferences", key, typedValue, PathOfConfigFile());
    }
    // Plain concatenation: the root path has to end in a separator.
    std::string Legend() const { return m_root.path() + "temp/legend.emf"; }
};

// Three bands coloured red, green and blue from band 1 up, with their captions.
constexpr const char* kThreeBands = "[filter]\nbands=3\ncolours=yes\nmode=Polygons only\n"
                                    "[band 1]\ncolour=255\ncaption=Low\n"
                                    "[band 2]\ncolour=65280\ncaption=Middle\n"
                                    "[band 3]\ncolour=16711680\ncaption=High\n"
                                    "[undefined]\ncolour=65535\ncaption=None\n";

// With the default font height f = 3.5 and title height tH = 4.5, three bands give 7 + 3 x 8.75 +
// 4.5 = 37.75 mm. The other cases change one part of that sum each, so a failure points to the
// term at fault.
TEST_F(FilterLegend, TheHeightAddsTitleRowsSpacesAndOptionalRows) {
    const struct {
        const char* name;
        // The undefined row is on by default, so cases that don't measure it must switch it off or
        // they gain another 8.75 mm.
        std::string text;
        double height;
    } cases[] = {
        {"three bands alone: 2f + 3 x 2.5f + tH", "[filter]\nbands=3\n[legend]\ninclude undefined=no\n",
         37.75},
        {"symbols of size 4: rows of max(2f, 10) + f/2",
         "[filter]\nbands=3\nmode=Symbols only\n[band 1]\nsymbol size=4\n[band 2]\nsymbol size=4\n"
         "[band 3]\nsymbol size=4\n[legend]\ninclude undefined=no\n",
         7 + 3 * 11.75 + 4.5},
        {"undefined row by default, footnote when asked",
         "[filter]\nbands=3\n[legend]\ninclude footnote=yes\n", 37.75 + 8.75 + 8.75},
        {"spaces above 0 count, others not",
         "[filter]\nbands=3\n[band 2]\nspace=1.5\n[band 3]\nspace=-4\n[legend]\ninclude undefined=no\n",
         37.75 + 1.5},
        {"own font and title heights",
         "[filter]\nbands=2\n[legend]\ninclude undefined=no\nfont height=5\ntitle height=6\n", 10 + 25 + 6},
        {"an unreadable font height falls back to 3.5",
         "[filter]\nbands=3\n[legend]\ninclude undefined=no\nfont height=big\n", 37.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(FilterLegendSize(Filter(c.text)).height, c.height, 1e-9);
    }
}

TEST_F(FilterLegend, TheWidthFallsBackToThePreferenceAndThenTo85) {
    const std::string file = Filter("[filter]\nbands=2\n[legend]\nwidth=60\n");
    EXPECT_DOUBLE_EQ(FilterLegendSize(file).width, 60);
    // The same file is edited in place, so the size has to be read afresh on each call. A width of
    // 0 counts as not given, just like the unreadable "wide" below.
    platform::WritePrivateProfileString("legend", "width", "0", file);
    EXPECT_DOUBLE_EQ(FilterLegendSize(file).width, 85) << "no preference";
    Preference("Miscellaneous:width for legends", "double,70");
    EXPECT_DOUBLE_EQ(FilterLegendSize(file).width, 70);
    platform::WritePrivateProfileString("legend", "width", "wide", file);
    EXPECT_DOUBLE_EQ(FilterLegendSize(file).width, 70);
    // A preference of 0 is passed over as well, which leaves the built-in 85.
    Preference("Miscellaneous:width for legends", "double,0");
    EXPECT_DOUBLE_EQ(FilterLegendSize(file).width, 85);
}

TEST_F(FilterLegend, AnEmptyLegendSectionGetsItsDefaultsAndTheTitleWrittenBack) {
    const std::string file = Filter("[filter]\nbands=3\n");
    ASSERT_TRUE(MakeFilterLegend(file, "", Legend(), false));
    // The filter had no legend section, so this caption can only have come from MakeFilterLegend
    // writing to the filter file.
    EXPECT_EQ(Key(file, "legend", "caption"), "Legend");
    Temf metafile;
    ASSERT_TRUE(metafile.LoadFromFile(Legend()));
    EXPECT_EQ(metafile.Metafile().HundredthMmWidth(), 8500);
    EXPECT_EQ(metafile.Metafile().HundredthMmHeight(), 4650) << "37.75 mm and the undefined row";
    // The title is bold Arial 4.5 mm, the items Arial 3.5 mm (45 and 35 tenths of a millimetre).
    std::vector<int> heights;
    for (const platform::EmfRecordView& record : metafile.Metafile().Records())
        if (std::string(platform::EmfRecordName(record.type)) == "EMR_EXTCREATEFONTINDIRECTW")
            heights.push_back(platform::ReadI32LE(record.bytes + 12)); // after type, size and handle
    // Stops here if fonts are lacking, since the next lines index the vector. Further fonts are
    // allowed; only the order of the first two matters.
    ASSERT_GE(heights.size(), 2U);
    // The sign is dropped because in a Windows font record it only tells character height from
    // cell height.
    EXPECT_EQ(std::abs(heights[0]), 45);
    EXPECT_EQ(std::abs(heights[1]), 35);
}

TEST_F(FilterLegend, AFailedWriteOrAnImpossibleSizeIsReportedAndLeavesNoFile) {
    std::string error;
    EXPECT_FALSE(MakeFilterLegend(Filter(kThreeBands), "", m_root.path() + "no such folder/legend.emf", false,
                                  &error));
    EXPECT_FALSE(error.empty());

    const char* impossible[] = {
        "[filter]\nbands=2000000000\n",                   // more bands than the file has bytes
        "[filter]\nbands=3\n[legend]\nfont height=1e9\n", // kilometres of paper
        "[filter]\nbands=3\n[legend]\nwidth=1e300\n",
        "[filter]\nbands=3\n[band 2]\nspace=1e12\n",
    };
    // An absurd band count is not an error: the bands are dropped and 7 + 8.75 + 4.5 = 20.25 mm
    // remain. That is why the loop below starts at entry 1.
    EXPECT_NEAR(FilterLegendSize(Filter(impossible[0])).height, 7 + 8.75 + 4.5, 1e-9)
        << "no bands, only the undefined row";
    for (size_t i = 1; i < std::size(impossible); ++i) {
        const char* text = impossible[i];
        SCOPED_TRACE(text);
        // Both the message and any legend from the round before are cleared, so the checks below
        // can only be met by this call.
        error.clear();
        std::filesystem::remove(Legend());
        EXPECT_FALSE(MakeFilterLegend(Filter(text), "", Legend(), false, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(std::filesystem::exists(Legend()));
    }
    EXPECT_NEAR(
        FilterLegendSize(Filter("[filter]\nbands=3\n[legend]\ninclude undefined=no\nfont height=-2\n"))
            .height,
        37.75, 1e-9)
        << "a font height not above 0 is the default";
}

// The SVG that the outside reader makes of the legend: its text elements with their heights
// (SVG y grows downwards).
struct TsvgText {
    std::string text;
    double y = 0;
};

std::vector<TsvgText> SvgTexts(const std::string& svg) {
    std::vector<TsvgText> texts;
    // The raw string needs its own delimiter because the pattern itself contains a bracket
    // followed by a quote. The \s before y keeps attributes such as dy from matching, and the text
    // ends at the first < or ], which also cuts off a CDATA ending.
    const std::regex element(R"re(<text[^>]*\sy="([-0-9.]+)"[^>]*>(?:<!\[CDATA\[)?([^<\]]*))re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it)
        texts.push_back({(*it)[2].str(), std::stod((*it)[1].str())});
    return texts;
}

// Takes the first element that contains the text, so the captions searched for must not be part of
// one another. If none does, the test is marked failed but goes on with 0.
double SvgY(const std::vector<TsvgText>& texts, const std::string& text) {
    for (const TsvgText& t : texts)
        if (t.text.find(text) != std::string::npos)
            return t.y;
    ADD_FAILURE() << "no text " << text;
    return 0;
}

TEST_F(FilterLegend, TheOutsideReaderFindsTheFrameAndTheCaptionsTopDown) {
    const std::string converter = platform::ResolveProgram("emf2svg-conv");
    if (converter.empty())
        GTEST_SKIP() << "emf2svg-conv is not installed (Debian package emf2svg)";
    std::string text = kThreeBands;
    // Can simply be appended, because kThreeBands ends in a line break and has no legend section
    // of its own.
    text += "[legend]\ncaption=Parishes\nwidth=70\n";
    const std::string file = Filter(text);
    // The bar splits the caption into two lines, which the reader sees as two separate text
    // elements.
    platform::WritePrivateProfileString("band 2", "caption", "Middle|second line", file);
    ASSERT_TRUE(MakeFilterLegend(file, "", Legend(), false));
    const std::string svgPath = m_root.path() + "temp/legend.svg";
    const std::optional<std::string> dump =
        platform::RunAndRead(converter, {"-v", "-i", Legend(), "-o", svgPath}, 20000);
    ASSERT_TRUE(dump);
    EXPECT_EQ(dump->find("corrupt"), std::string::npos) << *dump;
    // The header frame, in hundredths of a millimetre, as the reader dumps it.
    const std::regex frame(R"(rclFrame:\s*\{\s*(-?\d+),\s*(-?\d+),\s*(-?\d+),\s*(-?\d+)\s*\})");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(*dump, match, frame)) << *dump;
    // The frame is left, top, right, bottom, so the third less the first is the width: 70 mm is
    // 7000.
    EXPECT_EQ(std::stoi(match[3]) - std::stoi(match[1]), 7000);
    EXPECT_NEAR(std::stoi(match[4]) - std::stoi(match[2]), 100 * FilterLegendSize(file).height, 1);

    std::ifstream in(svgPath);
    std::stringstream svg;
    svg << in.rdbuf();
    const std::vector<TsvgText> texts = SvgTexts(svg.str());
    // Title, three bands, the undefined entry and the second line of band 2 make six.
    ASSERT_EQ(texts.size(), 6U) << svg.str();
    // Title at the top, then the highest band down to the undefined entry; a caption's lines
    // read downwards.
    const double title = SvgY(texts, "Parishes");
    const double high = SvgY(texts, "High");
    const double middle = SvgY(texts, "Middle");
    const double second = SvgY(texts, "second line");
    const double low = SvgY(texts, "Low");
    const double none = SvgY(texts, "None");
    EXPECT_LT(title, high);
    EXPECT_LT(high, middle);
    EXPECT_LT(middle, second);
    EXPECT_LT(second, low);
    EXPECT_LT(low, none);
}

// The legend played at 4 pixels a millimetre; a point given in millimetres from the bottom left.
class PlayedLegend {
public:
    // Uses EXPECT because a fatal assertion returns from its function, which a constructor doesn't
    // allow. The canvas is gone when the constructor ends, so painting is over before At reads the
    // image.
    explicit PlayedLegend(const std::string& path) {
        EXPECT_TRUE(m_metafile.LoadFromFile(path));
        m_height = m_metafile.Metafile().HundredthMmHeight() / 100.0;
        const int w = static_cast<int>(m_metafile.Metafile().HundredthMmWidth() / 100.0 * kScale);
        const int h = static_cast<int>(m_height * kScale);
        m_image = testsupport::WhiteImage(w, h);
        platform::PainterCanvas canvas(&m_image);
        m_metafile.Play(canvas, platform::CanvasRect{0, 0, w, h});
    }
    // Image rows count from the top, so y is turned over: in a 46.5 mm legend y = 11.6 is row 139.
    // Since y = 0 would fall one row below the image, y must be above 0.
    QColor At(double xMm, double yMm) const {
        return m_image.pixelColor(static_cast<int>(xMm * kScale),
                                  static_cast<int>((m_height - yMm) * kScale));
    }

private:
    static constexpr double kScale = 4;
    Temf m_metafile;
    double m_height = 0;
    QImage m_image;
};

// Each channel is compared by itself and a difference equal to the slack still passes.
bool Near(const QColor& colour, int red, int green, int blue, int slack = 8) {
    return std::abs(colour.red() - red) <= slack && std::abs(colour.green() - green) <= slack &&
           std::abs(colour.blue() - blue) <= slack;
}

TEST_F(FilterLegend, PlainColoursFillTheSampleBoxes) {
    const std::string file = Filter(kThreeBands);
    ASSERT_TRUE(MakeFilterLegend(file, "", Legend(), false));
    PlayedLegend legend(Legend());
    // f = 3.5: samples from x 1.75 to 15.75 mm. The cursor starts at 1.75 mm + the 4.5 mm title
    // font (rounded to whole tenths, halves to even); each row is 8.8 mm, its box 1.8 mm above
    // its bottom, 7 mm high.
    const double x = 8;
    // Gives 11.6 mm, the centre of a box from 8.1 to 15.1. Band n lies n rows of 8.8 mm higher.
    const double undefinedMiddle = 6.3 + 1.8 + 3.5;
    EXPECT_TRUE(Near(legend.At(x, undefinedMiddle), 255, 255, 0)) << "the undefined entry, yellow";
    EXPECT_TRUE(Near(legend.At(x, undefinedMiddle + 8.8), 255, 0, 0)) << "band 1, red";
    EXPECT_TRUE(Near(legend.At(x, undefinedMiddle + 2 * 8.8), 0, 255, 0)) << "band 2, green";
    EXPECT_TRUE(Near(legend.At(x, undefinedMiddle + 3 * 8.8), 0, 0, 255)) << "band 3, blue";
    // At 16.0 mm, between the top of the undefined box at 15.1 and the bottom of band 1's at 16.9.
    EXPECT_TRUE(Near(legend.At(x, undefinedMiddle + 4.4), 255, 255, 255)) << "white between the boxes";
}

TEST_F(FilterLegend, GradedPolygonsRampBetweenBandsButTheUndefinedEntryStaysPlain) {
    const std::string file = Filter(kThreeBands);
    platform::WritePrivateProfileString("filter", "graded colours", "yes", file);
    ASSERT_TRUE(MakeFilterLegend(file, "", Legend(), false));
    PlayedLegend legend(Legend());
    // Graded: the cursor starts at 1.8 + 0.6 x 4.5 mm; rows of 8.8 mm, a band's colour at 4.4 mm.
    const double x = 8;
    const double undefinedBottom = 1.8 + 2.7;
    const double undefinedMiddle = undefinedBottom + 1.8 + 3.5;
    // Two heights in the same box are sampled, because a ramp would show different colours at
    // them.
    EXPECT_TRUE(Near(legend.At(x, undefinedMiddle - 2), 255, 255, 0));
    EXPECT_TRUE(Near(legend.At(x, undefinedMiddle + 2), 255, 255, 0)) << "one plain colour";
    // 4.5 + 17.6 + 4.4 = 26.5 mm; the row of band 2 runs from 22.1 to 30.9.
    const double band2Middle = undefinedBottom + 2 * 8.8 + 4.4;
    EXPECT_TRUE(Near(legend.At(x, band2Middle), 0, 255, 0, 16)) << "green at the middle of band 2";
    // Towards band 1 below it runs to the even mix of green and red, towards band 3 of green
    // and blue, so the ramp is continuous at each boundary.
    EXPECT_TRUE(Near(legend.At(x, band2Middle - 4.2), 125, 130, 0, 20));
    EXPECT_TRUE(Near(legend.At(x, band2Middle + 4.2), 0, 130, 125, 20));
    EXPECT_TRUE(Near(legend.At(x, band2Middle - 4.6), 125, 130, 0, 20)) << "band 1's top meets it";
    EXPECT_TRUE(Near(legend.At(x, band2Middle + 4.6), 0, 130, 125, 20)) << "band 3's bottom meets it";
    // At 15.3 mm, above the undefined box that ends at 13.3 and below the middle of band 1 at
    // 17.7, where the ramp starts.
    EXPECT_TRUE(Near(legend.At(x, undefinedBottom + 8.8 + 2), 255, 255, 255))
        << "below the middle of band 1 the ramp is left blank";
}

} // namespace
