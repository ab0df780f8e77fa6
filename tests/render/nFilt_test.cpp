// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nFilt.h"

#include "base/bPolyIni.h"
#include "data/nDlgBands.h"
#include "render/dPaint.h"
#include "tests/render/ProjectFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

namespace {

// Matches the style that FilterText writes under [undefined], so a result equal to this means that
// no band took the value.
constexpr const char* kUndefined = "style=9";

// A filter file of the header lines and bands of (value, style) with [undefined] style 9.
std::string FilterText(const std::string& header, const std::vector<std::pair<std::string, int>>& bands) {
    // The header is joined straight to "bands=", so a header that is not empty must end with a
    // line break or the two keys would run together.
    std::string text = "[filter]\n" + header + "bands=" + std::to_string(bands.size()) + "\n";
    // Sections are numbered from 1 while the vector counts from 0.
    for (size_t i = 0; i < bands.size(); ++i)
        text += "[band " + std::to_string(i + 1) + "]\nvalue=" + bands[i].first +
                "\nstyle=" + std::to_string(bands[i].second) + "\n";
    return text + "[undefined]\nstyle=9\ncolour=16777215\n";
}

class FilterTest : public ::testing::Test {
public:
    // Writes the text to a file with a new number each time, so one test can load several filters
    // without overwriting an earlier file. The load is checked with EXPECT_TRUE because the ASSERT
    // macros cannot be used in a function that returns a value. The null value -99 lies away from
    // the numbers the tests look up, unless a test sets another one.
    TFilt Loaded(const std::string& text) {
        TFilt filter;
        EXPECT_TRUE(filter.Load(m_folder.write("filter" + std::to_string(++m_files) + ".txt", text)));
        filter.SetNull(-99, "none");
        return filter;
    }
    testsupport::TempFolder m_folder;
    int m_files = 0;
};

struct NumberRow {
    double value;
    const char* style;
};

// Goes on after a mismatch, so one run reports all the wrong rows of a table, each with its label
// and value.
void ExpectStyles(TFilt& filter, const std::vector<NumberRow>& rows, const std::string& label) {
    for (const NumberRow& row : rows)
        EXPECT_EQ(filter.StyleForNumber(row.value), row.style) << label << " " << row.value;
}

} // namespace

TEST_F(FilterTest, NumberBandsHoldTheirUpperBoundAndInclusiveTheirLower) {
    // A band's value is its lower limit, the next band's value is its upper limit, and max closes
    // the last one. Here the bands are 0 to 10, 10 to 20 and 20 to 30.
    const std::vector<std::pair<std::string, int>> bands = {{"0", 1}, {"10", 2}, {"20", 3}};
    TFilt plain = Loaded(FilterText("data type=integer\nmax=30\n", bands));
    // Without "inclusive" a band leaves out its lower limit and holds its upper one. So 10 belongs
    // to band 1, 30 still belongs to band 3, and 0 belongs to none.
    ExpectStyles(plain,
                 {{0, kUndefined},
                  {10, "style=1"},
                  {10.5, "style=2"},
                  {20, "style=2"},
                  {30, "style=3"},
                  {30.1, kUndefined},
                  {-5, kUndefined}},
                 "exclusive");
    TFilt inclusive = Loaded(FilterText("data type=decimal number\nmax=30\ninclusive=yes\n", bands));
    // With "inclusive=yes" the ends swap roles: 0 now opens band 1, 10 moves up to band 2, and 30,
    // the upper end of the last band, falls outside.
    ExpectStyles(inclusive, {{0, "style=1"}, {10, "style=2"}, {29.9, "style=3"}, {30, kUndefined}},
                 "inclusive");
}

TEST_F(FilterTest, NullValueIsUndefinedAndLaterBandsWin) {
    // Bands 10 and 20 under max 30, with a third band that repeats the second's range.
    TFilt filter =
        Loaded(FilterText("data type=Date\nmax=30\n", {{"10", 1}, {"20", 2}, {"20", 3}, {"30", 4}}));
    // Raised after loading, because band 4 starts at 30 and under the file's max of 30 it would
    // have no width. With 40 it can take the value 35.
    filter.max = 40;
    // Bands 2 and 3 both start at 20, and 25 gets the style of band 3. The value 20 itself is
    // still the upper limit of band 1.
    ExpectStyles(filter, {{15, "style=1"}, {20, "style=1"}, {25, "style=3"}, {35, "style=4"}}, "overlap");
    // The same value 15 had style 1 a moment ago. Once it is the null value, that test comes
    // before the search through the bands.
    filter.SetNull(15, "none");
    EXPECT_EQ(filter.StyleForNumber(15), kUndefined);
    EXPECT_EQ(filter.dataType, TFilt::DataDate);
}

TEST_F(FilterTest, GradedBandsBlendColourAndSizeBetweenNeighbours) {
    // The colours come in three spellings: a plain number with red in the low byte, a
    // red,green,blue triple and a name. So 255 is red, 0,255,0 becomes 65280 and white becomes
    // 16777215.
    const std::string text =
        "[filter]\ndata type=decimal number\nmode=Lines only\ncolours=yes\ngraded colours=yes\n"
        "sub-type=4\nbands=3\n[band 1]\nvalue=0\ncolour=255\nsize=1\n[band 2]\nvalue=10\n"
        "colour=0,255,0\nsize=2\n[band 3]\nvalue=10\ncolour=blue\nsize=3\n"
        "[undefined]\ncolour=white\nsize=0.2\ntype=2\n";
    TFilt filter = Loaded(text);
    ASSERT_EQ(filter.colourMode, TFilt::GradedColours);
    // Graded bands take in both ends of the range: 0 and 10 are styled, while -0.1 and 10.1 are
    // undefined. The line type of the bands is the filter's sub-type 4, whereas the undefined
    // style keeps its own type 2. The value 10 gives the 65280 and 2.00 listed under band 2, the
    // start of the piece with no length.
    const std::vector<NumberRow> rows = {
        {0, "line colour=255,line width=1.00,line type=4"},
        // Bands 2 and 3 share the value 10: the later band wins with the fraction 0, its own
        // colour and size, and no division by zero.
        {10, "line colour=65280,line width=2.00,line type=4"},
        {10.1, "line colour=16777215,line width=0.20,line type=2"},
        {-0.1, "line colour=16777215,line width=0.20,line type=2"},
    };
    ExpectStyles(filter, rows, "graded");

    TFilt two = Loaded("[filter]\nmode=symbols only\ncolours=yes\ngraded colours=yes\nsub-type=7\nbands=2\n"
                       "[band 1]\nvalue=0\ncolour=255\nsymbol size=2\n[band 2]\nvalue=10\ncolour=16711680\n"
                       "symbol size=6\n");
    // Half way from red to blue, each channel rounded: (128, 0, 128).
    EXPECT_EQ(two.StyleForNumber(5), "symbol colour=8388736,symbol size=4.00,symbol type=7");
    // The fraction is left in the filter by the last lookup, so it must be read before the next
    // StyleForNumber call replaces it.
    EXPECT_DOUBLE_EQ(two.fraction, 0.5);
    EXPECT_EQ(two.StyleForNumber(10), "symbol colour=16711680,symbol size=6.00,symbol type=7");
    // At the upper end the fraction is 1 rather than the start of another band, so the result is
    // exactly the colour and size of band 2.
    EXPECT_DOUBLE_EQ(two.fraction, 1);
}

TEST_F(FilterTest, TextBandsMatchWithoutCaseAndTheLastMatchWins) {
    TFilt filter =
        Loaded(FilterText("data type=text string\n", {{"Oak", 1}, {"OAK", 2}, {"Ash", 3}, {"none", 4}}));
    // The null text is compared in lower case as the data are: it wins over a band of its value.
    filter.SetNull(0, "None");
    // "oak" fits bands 1 and 2 and takes the style of the later one. "Elm" fits no band and so
    // gets the undefined style.
    const std::pair<const char*, const char*> rows[] = {
        {"oak", "style=2"},   {"ASH", "style=3"},   {"Elm", kUndefined},
        {"none", kUndefined}, {"NONE", kUndefined},
    };
    for (const auto& [value, style] : rows)
        EXPECT_EQ(filter.StyleForText(value), style) << value;
}

TEST_F(FilterTest, YesNoBandsMatchByTruthAndNeverByTheNullValue) {
    TFilt usual = Loaded(FilterText("data type=Yes/No\n", {{"no", 1}, {"yes", 2}}));
    // The null value is set to 0, the same number that stands for "no". The lookup of 0 must still
    // find the "no" band, so the null value has no say for this data type.
    usual.SetNull(0, "none");
    EXPECT_EQ(usual.StyleForNumber(0), "style=1");
    EXPECT_EQ(usual.StyleForNumber(1), "style=2");
    // The truth of a band comes from its value, not from its place.
    TFilt reversed = Loaded(FilterText("data type=yes/no\n", {{"Yes", 5}, {"no", 6}}));
    EXPECT_EQ(reversed.StyleForNumber(1), "style=5");
    EXPECT_EQ(reversed.StyleForNumber(0), "style=6");
    // A filter may lack a band for one of the two answers. That answer is then undefined and does
    // not fall to the band that is present.
    TFilt onlyNo = Loaded(FilterText("data type=yes/no\n", {{"no", 1}}));
    EXPECT_EQ(onlyNo.StyleForNumber(1), kUndefined);
}

TEST_F(FilterTest, BandStylesFollowTheModeAndTheColourSetting) {
    // A row gives extra lines for [filter], the lines of the single band and the style text
    // expected from them.
    struct Row {
        const char* label;
        const char* header;
        const char* band;
        const char* style;
    };
    // The mode decides which keys of a band count. A line takes size and ignores symbol size, and
    // a symbol does the reverse. For fills, a missing line type is written as "none" but an empty
    // one leaves the whole clause out. A line type of 24 characters is cut to 20. With colours on,
    // a mode that names all kinds, or no mode at all, gives an empty text.
    const Row rows[] = {
        {"style numbers", "mode=Lines only\ncolours=no\n", "style=6\ncolour=255\n", "style=6"},
        {"fill with line type", "mode=Polygons only\ncolours=yes\n", "colour=255\nline type=dashed\n",
         "fill colour=255,line type=dashed"},
        {"fill without line type", "mode=fills only\ncolours=Yes\n", "colour=0,255,0\n",
         "fill colour=65280,line type=none"},
        {"fill with an empty line type", "mode=fills only\ncolours=yes\n", "colour=255\nline type=\n",
         "fill colour=255"},
        {"long line type", "mode=polygons only\ncolours=yes\n",
         "colour=255\nline type=123456789012345678901234\n",
         "fill colour=255,line type=12345678901234567890"},
        {"line", "mode=lines only\ncolours=yes\n", "colour=red\nsize=0.5\ntype=3\nsymbol size=9\n",
         "line colour=255,line width=0.50,line type=3"},
        {"symbol", "mode=Symbols only\ncolours=yes\n", "colour=255\nsize=9\nsymbol size=4\ntype=7\n",
         "symbol colour=255,symbol size=4.00,symbol type=7"},
        {"all kinds with colours", "mode=Polygons, lines, and symbols\ncolours=yes\n", "colour=255\n", ""},
        {"missing mode with colours", "colours=yes\n", "colour=255\n", ""},
    };
    for (const Row& row : rows) {
        // The row's header follows "bands=1" and so still belongs to [filter]. The value 5 looked
        // up below lies inside the only band, 0 to 10, so the undefined style does not come into
        // play.
        TFilt filter = Loaded("[filter]\ndata type=integer\nmax=10\nbands=1\n" + std::string(row.header) +
                              "[band 1]\nvalue=0\n" + row.band);
        EXPECT_EQ(filter.StyleForNumber(5), row.style) << row.label;
    }
}

TEST_F(FilterTest, RefusesMissingFilesAndBandCountsTheFileCannotHold) {
    TFilt filter;
    // A failed load must return false and leave no bands behind, since the same filter object is
    // used again below.
    EXPECT_FALSE(filter.Load(m_folder.file("absent.txt")));
    EXPECT_TRUE(filter.bands.empty());
    // The count is read from the file and could ask for a huge amount of memory. It has to be
    // refused before the bands are made, with the count named in the error text.
    EXPECT_FALSE(filter.Load(m_folder.write("huge.txt", "[filter]\nbands=2000000000\n")));
    EXPECT_NE(filter.Error.find("2000000000 bands"), std::string::npos) << filter.Error;
    EXPECT_TRUE(filter.bands.empty());
    // A filter whose load failed can still be asked for a style and answers "style=0".
    EXPECT_EQ(filter.StyleForNumber(1), "style=0");
    // Bands the file names but does not hold read as defaults.
    ASSERT_TRUE(
        filter.Load(m_folder.write("short.txt", "[filter]\nbands=2\nmax=5\n[band 1]\nvalue=x\nstyle=3\n")));
    // Both announced bands exist although the file has a section for only one. The value "x" is
    // not a number and reads as 0, and the absent second band has the style -1.
    ASSERT_EQ(filter.bands.size(), 2u);
    EXPECT_EQ(filter.bands[0].value, 0);
    EXPECT_EQ(filter.bands[1].style, -1);
}

// The bands frame writes the limits of a date column; the drawing reads them back and puts a
// date on a limit into the band below it, as the frame counts it.
TEST_F(FilterTest, DateLimitsWrittenByTheBandsFrameReadBackForTheDrawing) {
    // Both sides share this one file: the bands object is pointed at it first, and the filter
    // loads it after the limits have been set.
    const std::string path = m_folder.write("dates.txt", "[filter]\ndata type=Date\nbands=3\n");
    TvalueBands bands;
    bands.nullValue = -99;
    bands.SetFilterFile(path);
    const double days[] = {38047, 38051, 38100, 38168, 38353};
    // The number of values is announced before the dates are added one by one, and it matches the
    // five days listed above.
    bands.SetValueCount(5);
    for (const double day : days)
        bands.AddDate(day);
    bands.ChangeBandCount(3, true);
    ASSERT_EQ(bands.Bands().size(), 3u);
    // The index counts from 0, so this moves the lower limit of band 2 to 38051, which is also one
    // of the dates. That puts a date exactly on a limit.
    ASSERT_TRUE(bands.TrySetBandValue(1, 38051));
    // The test adds the maximum and the style numbers itself, giving band n the style n, so that a
    // style read back names its band. The maximum must be there for band 3 to have an upper end.
    IniWriteReal6(path, "filter", "max", bands.DataMaximum());
    for (int n = 1; n <= 3; ++n)
        IniWriteInteger(path, "band " + std::to_string(n), "style", n);
    TFilt filter;
    ASSERT_TRUE(filter.Load(path));
    filter.SetNull(-99, "none");
    ASSERT_EQ(filter.bands.size(), 3u);
    EXPECT_EQ(filter.bands[1].value, 38051);
    EXPECT_EQ(filter.StyleForNumber(38051), "style=1") << "on band 2's limit: band 1";
    EXPECT_EQ(filter.StyleForNumber(38052), "style=2");
    // The latest date is also the maximum, and it stays in band 3 because an upper limit belongs
    // to its band.
    EXPECT_EQ(filter.StyleForNumber(38353), "style=3");
    bands.CountValues();
    // Band 1 counts 38047 and 38051, and band 2 counts 38100 and 38168. The date on the limit is
    // counted in the lower band, in agreement with the style found for it above.
    EXPECT_EQ(bands.Bands()[0].count, 2);
    EXPECT_EQ(bands.Bands()[1].count, 2);
}

// The style texts of a colour filter, written into a look-up file, colour the objects of a
// layer when the map is drawn.
TEST(FilterDrawing, LookUpFileOfBandStylesColoursTheMap) {
    testsupport::QtTestApp();
    rendertest::ProjectFixture fixture;
    const std::string filterFile =
        fixture.write("filter.txt", "[filter]\ndata type=integer\nmode=Polygons only\ncolours=yes\nmax=100\n"
                                    "bands=2\n[band 1]\nvalue=0\ncolour=0,200,0\n[band 2]\nvalue=50\n"
                                    "colour=0,0,200\n[undefined]\ncolour=200,0,0\n");
    TFilt filter;
    ASSERT_TRUE(filter.Load(filterFile));
    filter.SetNull(-99, "none");
    // Band 1 runs from 0 to 50 and band 2 from 50 to 100. So 20 and 75 each fall in a band, while
    // 150 is above max and gets the undefined style written out under its own id.
    const std::pair<const char*, double> values[] = {{"A", 20}, {"B", 75}, {"C", 150}};
    std::string lookUp = "[look up]\n";
    for (const auto& [id, value] : values)
        lookUp += std::string(id) + "=" + filter.StyleForNumber(value) + "\n";
    // Object D has no line of its own in this file, so this line has to supply its colour.
    lookUp += "undefined=" + filter.UndefinedStyle() + "\n";
    const std::string lookUpFile = fixture.write("look.txt", lookUp);
    const std::string drawing =
        fixture.Drawing("squares.dra", {rendertest::ProjectFixture::Square(10, 10, 40, "A", 1),
                                        rendertest::ProjectFixture::Square(80, 10, 40, "B", 1),
                                        rendertest::ProjectFixture::Square(150, 10, 40, "C", 1),
                                        rendertest::ProjectFixture::Square(80, 90, 40, "D", 1)});
    const std::string project =
        fixture.write("data.geo", fixture.MapSection(1) +
                                      fixture.Layer(1, drawing, "look up=" + lookUpFile + "\n", "look up"));
    QImage image = testsupport::WhiteImage(rendertest::kViewWidth, rendertest::kViewHeight);
    platform::PainterCanvas canvas(&image);
    ASSERT_TRUE(DrawProjectLayers(canvas, project, {0, 0, rendertest::kViewWidth, rendertest::kViewHeight}, 0,
                                  0, rendertest::kViewWidth, rendertest::kViewHeight, 1, 4, 0, true, "",
                                  nullptr));
    // Map coordinates count up from the bottom while image rows count down from the top, so y is
    // turned round here. The checks can then use the same numbers as the squares.
    const auto at = [&](int x, int y) { return image.pixelColor(x, rendertest::kViewHeight - y); };
    // Looked at away from the squares' labels, which stand at their centres.
    EXPECT_EQ(at(15, 15), QColor(0, 200, 0)) << "band 1";
    // The point (85, 15) is 5 units in from the corner of square B at (80, 10). The other checks
    // use the same offset.
    EXPECT_EQ(at(85, 15), QColor(0, 0, 200)) << "band 2";
    EXPECT_EQ(at(155, 15), QColor(200, 0, 0)) << "above max: undefined";
    EXPECT_EQ(at(85, 95), QColor(200, 0, 0)) << "no record: the look-up's undefined line";
}

// A band coloured "none" is written as the readers read it (-1) and never comes back as black,
// also from a look-up file written with the colour's bits unsigned.
TEST(FilterDrawing, ABandColouredNoneIsNotDrawnBlack) {
    testsupport::QtTestApp();
    rendertest::ProjectFixture fixture;
    const std::string filterFile =
        fixture.write("filter.txt", "[filter]\ndata type=integer\nmode=Polygons only\ncolours=yes\nmax=100\n"
                                    "bands=1\n[band 1]\nvalue=0\ncolour=none\n[undefined]\ncolour=200,0,0\n");
    TFilt filter;
    ASSERT_TRUE(filter.Load(filterFile));
    filter.SetNull(-99, "none");
    // The colour "none" must stay apart from black, which is 0. It is carried through the text as
    // -1.
    EXPECT_EQ(filter.StyleForNumber(20), "fill colour=-1,line type=none");
    // Object A uses the text the filter writes now. The one for B is put in by hand: 4294967295 is
    // 2^32 - 1, the same 32 bits as -1 read without a sign.
    const std::string lookUpFile = fixture.write("look.txt", "[look up]\nA=" + filter.StyleForNumber(20) +
                                                                 "\nB=fill colour=4294967295\n");
    const std::string drawing =
        fixture.Drawing("squares.dra", {rendertest::ProjectFixture::Square(10, 10, 40, "A", 1),
                                        rendertest::ProjectFixture::Square(80, 10, 40, "B", 1)});
    const std::string project =
        fixture.write("data.geo", fixture.MapSection(1) +
                                      fixture.Layer(1, drawing, "look up=" + lookUpFile + "\n", "look up"));
    QImage image = testsupport::WhiteImage(rendertest::kViewWidth, rendertest::kViewHeight);
    platform::PainterCanvas canvas(&image);
    ASSERT_TRUE(DrawProjectLayers(canvas, project, {0, 0, rendertest::kViewWidth, rendertest::kViewHeight}, 0,
                                  0, rendertest::kViewWidth, rendertest::kViewHeight, 1, 4, 0, true, "",
                                  nullptr));
    const auto at = [&](int x, int y) { return image.pixelColor(x, rendertest::kViewHeight - y); };
    // Only black is ruled out here. The check does not settle which other colour the pixel has.
    EXPECT_NE(at(15, 15), QColor(0, 0, 0)) << "the band's own text";
    EXPECT_NE(at(85, 15), QColor(0, 0, 0)) << "the unsigned text of an older file";
}
