// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/Trasvec.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "raster/ImageCalibration.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/vectortools/VectorFiles.h"
#include "vectortools/Tsegments.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Pictures as rows of text: '#' black, '.' white, 'o' grey (neither).
QImage Picture(const std::vector<std::string>& rows) {
    QImage image(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                image.setPixel(x, y, 0);
    return image;
}

std::vector<std::string> Rows(const QImage& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x)
            row += (image.pixel(x, y) & 0xFFFFFF) == 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Thinned(const std::vector<std::string>& rows) {
    Trasvec bitmap;
    static_cast<QImage&>(bitmap) = Picture(rows);
    bitmap.Thin();
    return Rows(bitmap);
}

// A line as text: "x y flag, x y flag, ...".
std::string LineText(const gobRec& line) {
    std::ostringstream text;
    for (const gobNodeRec* node = line.first.get(); node; node = node->next.get())
        text << (node == line.first.get() ? "" : ", ") << node->x.ToDouble() << ' ' << node->y.ToDouble()
             << ' ' << int(node->flag);
    return text.str();
}

class RasterLines : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_savedTemp = TempFolder();
        SetTempFolder(m_folder.path());
    }
    void TearDown() override { SetTempFolder(m_savedTemp); }
    std::vector<std::string> Lines(const QImage& image, double left = 0, double top = 0, double size = 1) {
        const std::string target = m_folder.path() + "lines.dra";
        EXPECT_TRUE(TraceBitmapSegments(image, target, left, top, size));
        std::vector<std::string> lines;
        for (const gobRecPtr& object : vectortest::ReadObjects(target))
            lines.push_back(LineText(*object));
        return lines;
    }

    testsupport::TempFolder m_folder;
    std::string m_savedTemp;
};

TEST_F(RasterLines, ABlockThinsToItsCentreColumnWithTheBottomBarTheCornerPassLeaves) {
    std::vector<std::string> block(24, std::string(9, '.'));
    for (int y = 2; y < 22; ++y)
        block[static_cast<size_t>(y)] = "..#####..";
    std::vector<std::string> expected(24, std::string(9, '.'));
    for (int y = 2; y < 21; ++y)
        expected[static_cast<size_t>(y)] = "....#....";
    // The bottom run is as wide as the row above on both sides, so it gets its bars; the corner
    // pass then takes the pixel where the centre line meets them.
    expected[21] = "..##.##..";
    EXPECT_EQ(Thinned(block), expected);
}

TEST_F(RasterLines, ABottomRowNarrowerThanTheRowAboveGetsNoBarOnThatSide) {
    const std::vector<std::string> shape = {".......", ".#####.", ".#####.", "..####.", "......."};
    // Left of the centre the bottom run starts right of the run above: no bar there.
    EXPECT_EQ(Thinned(shape),
              (std::vector<std::string>{".......", "...#...", "...#...", "....##.", "......."}));
}

TEST_F(RasterLines, RunCentresFarApartJoinByALineThatLeavesOutItsLastPixel) {
    // From the centre 2 of row 1 to the centre 5 of row 2 the line takes columns 2, 3 and 4 (it
    // moves down past its middle; 5, its end, is not drawn), and the bottom run gets the bar on
    // the side where the run above reaches no further; the same leftwards.
    EXPECT_EQ(
        Thinned({"..........", ".###......", "...#####..", "..........", ".........."}),
        (std::vector<std::string>{"..........", "..##......", "....####..", "..........", ".........."}));
    EXPECT_EQ(
        Thinned({"..........", "...#####..", ".###......", "..........", ".........."}),
        (std::vector<std::string>{"..........", "....##....", ".###......", "..........", ".........."}));
}

TEST_F(RasterLines, AnIsolatedRunAndGreyPixelsStayAsTheyWere) {
    const std::vector<std::string> run = {"........", ".#####..", "........"};
    EXPECT_EQ(Thinned(run), run);

    Trasvec bitmap;
    QImage grey(4, 3, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    static_cast<QImage&>(bitmap) = grey;
    bitmap.Thin();
    EXPECT_EQ(static_cast<const QImage&>(bitmap), grey) << "only black counts as ink";
}

TEST_F(RasterLines, AbortedBeforeTheStartThinsNothing) {
    const std::vector<std::string> block = {"....", ".##.", ".##.", ".##.", "...."};
    const TprogressScope progress("Thin", 1);
    ProgressWindow()->aborted = true;
    EXPECT_EQ(Thinned(block), block);
}

TEST_F(RasterLines, DiagonalsJoinIntoOneLineKeepingVerticesOnlyWhereTheStepsDiffer) {
    // Down to the right on the image is x up and y down on the ground: the vertices stay.
    EXPECT_EQ(Lines(Picture({"......", ".#....", "..#...", "...#..", "......"})),
              (std::vector<std::string>{"3.5 -3.5 16, 2.5 -2.5 0, 1.5 -1.5 16"}));
    // Up to the right both steps are equal: only the ends are written.
    EXPECT_EQ(Lines(Picture({"......", "...#..", "..#...", ".#....", "......"})),
              (std::vector<std::string>{"1.5 -3.5 16, 3.5 -1.5 16"}));
}

TEST_F(RasterLines, StraightRunsKeepOnlyTheirEndsAndCornersStay) {
    EXPECT_EQ(Lines(Picture({".....", ".###.", "...#.", "...#.", "....."}), 100, 200, 2),
              (std::vector<std::string>{"103 197 16, 107 197 0, 107 193 16"}));
}

TEST_F(RasterLines, ColumnZeroGetsOnlyTheSegmentToColumnOne) {
    EXPECT_TRUE(Lines(Picture({"#...", "#...", ".#.."})).empty())
        << "no vertical or diagonal segment of its own";
    EXPECT_EQ(Lines(Picture({"##..", "....", "...."})),
              (std::vector<std::string>{"0.5 -0.5 16, 1.5 -0.5 16"}));
}

TEST_F(RasterLines, AnAbortBeforeTracingStillWritesTheEmptyTarget) {
    const TprogressScope progress("Trace", 1);
    ProgressWindow()->aborted = true;
    EXPECT_TRUE(Lines(Picture({"....", ".##.", "...."})).empty());
    EXPECT_TRUE(FileIsThere(m_folder.path() + "lines.dra"));
}

TEST_F(RasterLines, SegmentsJoinOnlyWithinOneBatch) {
    const std::string target = m_folder.path() + "batches.dra";
    {
        Tsegments segments(target);
        // One straight chain of 10,001 + 2 segments: the first batch is full at 10,001.
        for (int k = 0; k < static_cast<int>(Tsegments::kBatchSize) + 2; ++k)
            segments.Add(k, 0, k + 1, 0);
        EXPECT_TRUE(segments.Close());
        EXPECT_EQ(segments.LinesWritten(), 2);
    }
    const auto lines = vectortest::ReadObjects(target);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(LineText(*lines[0]), "0 0 16, 10001 0 16");
    EXPECT_EQ(LineText(*lines[1]), "10001 0 16, 10003 0 16");
    EXPECT_EQ(vectortest::Ids(lines), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(GetObjectString(lines[1]->name), "1");
}

TEST_F(RasterLines, SegmentsAddedOutOfOrderJoinAtEitherEnd) {
    const std::string target = m_folder.path() + "joined.dra";
    {
        Tsegments segments(target);
        segments.Add(2, 0, 3, 1); // starts the line
        segments.Add(0, 5, 1, 0); // joins only once the next one has
        segments.Add(2, 0, 1, 0); // its first point meets the line's first
        segments.Add(4, 4, 3, 1); // its second point meets the line's last
    }
    const auto lines = vectortest::ReadObjects(target);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(LineText(*lines[0]), "0 5 16, 1 0 0, 2 0 0, 3 1 0, 4 4 16");
}

TEST_F(RasterLines, WithoutSharpeningCoordinatesArePixelCentresWithSharpeningGround) {
    const std::string image = m_folder.path() + "lines.bmp";
    ASSERT_TRUE(Picture({".....", ".###.", ".....", "....."}).save(QString::fromStdString(image), "BMP"));
    ASSERT_TRUE(WriteWorldFile(image, 1000, 2000, 1010, 2008, 2));
    const std::string target = m_folder.path() + "out.dra";
    std::string fault;
    ASSERT_TRUE(BitmapToVector(image, target, false, false, fault)) << fault;
    auto lines = vectortest::ReadObjects(target);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(LineText(*lines[0]), "1.5 2.5 16, 3.5 2.5 16");

    ASSERT_TRUE(BitmapToVector(image, target, false, true, fault)) << fault;
    lines = vectortest::ReadObjects(target);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(LineText(*lines[0]), "1003 2005 16, 1007 2005 16");
    EXPECT_FALSE(FileIsThere(m_folder.path() + "rasvec.dra")) << "the work file goes with the bitmap";
}

TEST_F(RasterLines, AMissingImageIsAFailureNamingIt) {
    std::string fault;
    EXPECT_FALSE(
        BitmapToVector(m_folder.path() + "none.bmp", m_folder.path() + "out.dra", false, true, fault));
    EXPECT_NE(fault.find("none.bmp"), std::string::npos) << fault;
    EXPECT_FALSE(FileIsThere(m_folder.path() + "out.dra"));
    EXPECT_FALSE(SharpenBitmap(m_folder.path() + "none.bmp", m_folder.path() + "out.bmp", false, 1, fault));
}

} // namespace
