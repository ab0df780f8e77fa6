// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TrubberData.h"

#include "platform/Canvas.h"
#include "tests/support/TempFolder.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"
#include "vector/btypes.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

// A 10 x 10 grid of 10 m cells centred on (1000, 2000), seen at 0.5 m per pixel: origin (950,
// 1950), top right (1050, 2050).
void SetUpGrid(TrubberData& model) {
    model.cell = 10;
    model.centreX = 1000;
    model.centreY = 2000;
    model.SetView(0.5, 1000, 2000);
    // Fine node (i, j) now rests at (950 + 10i, 1950 + 10j), which is how the tests derive their
    // coordinates: FineIndex(3, 3) names the node at (980, 1980).
    model.BuildGrid(true);
}

// Stands in for a mouse drag without a HitTest: DragTo moves whichever node selected and
// coarseSelected name. Both are set on each call because a coarse move clears coarseSelected. x
// and y are the world position to drag to, not an offset.
void Drag(TrubberData& model, int index, bool coarse, double x, double y) {
    model.selected = index;
    model.coarseSelected = coarse;
    model.DragTo(x, y);
}

TEST(RubberWarp, AnUntouchedGridAndAnUntouchedCellLeaveEveryPointInPlace) {
    TrubberData model;
    SetUpGrid(model);
    double x = 1003.7, y = 2011.2;
    EXPECT_TRUE(model.WarpPoint(x, y));
    EXPECT_DOUBLE_EQ(x, 1003.7);
    EXPECT_DOUBLE_EQ(y, 2011.2);
    // A node far away moved: the cell here keeps its points, the moved node's cells do not.
    Drag(model, model.FineIndex(1, 1), false, 963, 1962);
    // This point lies in cell (8, 8), as (1033.3 - 950) / 10 = 8.33 and (2031.1 - 1950) / 10 =
    // 8.11, while node (1, 1) is a corner of cells 0 and 1 only.
    x = 1033.3, y = 2031.1;
    model.WarpPoint(x, y);
    EXPECT_DOUBLE_EQ(x, 1033.3);
    EXPECT_DOUBLE_EQ(y, 2031.1);
    // The rest position of node (1, 1) has to land where that node was dragged.
    x = 960, y = 1960;
    model.WarpPoint(x, y);
    EXPECT_NEAR(x, 963, 1e-3);
    EXPECT_NEAR(y, 1962, 1e-3);
}

TEST(RubberWarp, PointsOutsideTheWidenedBoxStayWithoutTheGlobalTransformation) {
    TrubberData model;
    SetUpGrid(model);
    // With these three settings a point that is let through moves visibly, so unchanged
    // coordinates further down show that the global transformation was skipped as well as the
    // bending.
    model.SetRevolve(30);
    model.magnify = 2;
    model.shiftX = 5;
    // The margin is a hundredth of the 100 m width: 1 m.
    double x = 1050.99, y = 2000;
    EXPECT_TRUE(model.WarpPoint(x, y));
    EXPECT_NE(x, 1050.99);
    x = 1051, y = 2000;
    // The limit itself is outside: 1050 + 1 = 1051 is refused, while 1050.99 above is still
    // warped. A false result goes with untouched coordinates.
    EXPECT_FALSE(model.WarpPoint(x, y));
    EXPECT_EQ(x, 1051);
    EXPECT_EQ(y, 2000);
}

TEST(RubberWarp, TheRightMarginClampsTheCornerIndexes) {
    TrubberData model;
    SetUpGrid(model);
    // Move the top-right node and the one below it: a point in the right margin lies in cell
    // column 10, whose clamped right-hand corners are the same nodes as its left-hand ones.
    Drag(model, model.FineIndex(10, 5), false, 1052, 2000);
    // Column (1050.5 - 950) / 10 = 10.05 is past the last cell, and y = 2000 is exactly the row of
    // the moved node, so no other node's shift mixes into the result.
    double x = 1050.5, y = 2000;
    EXPECT_TRUE(model.WarpPoint(x, y));
    // Equal left and right corners make a cell of zero width; dividing by that width would show up
    // here as an infinity or a NaN.
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    EXPECT_NEAR(x, 1052, 1e-6) << "the cell degenerates to the moved node's column";
}

TEST(RubberWarp, CellsMeetWithoutASeam) {
    TrubberData model;
    SetUpGrid(model);
    Drag(model, model.FineIndex(4, 4), false, 993.5, 1992.5);
    Drag(model, model.FineIndex(6, 7), false, 1012, 2019);
    // Every cell edge of the bent area and of its border with untouched cells, from both sides.
    const double eps = 1e-9;
    for (int line = 1; line < 10; ++line)
        for (double t = 0.05; t < 10; t += 0.37) {
            const double edge = 950 + line * 10;
            // The two points are 2e-9 m apart but belong to neighbouring cells, so each is warped
            // from a different set of corners. A gap above 1e-6 would therefore come from the
            // cells disagreeing, not from the distance between the samples.
            double ax = edge - eps, ay = 1950 + t * 10, bx = edge + eps, by = ay;
            model.WarpPoint(ax, ay);
            model.WarpPoint(bx, by);
            EXPECT_NEAR(ax, bx, 1e-6) << "vertical edge " << line << " at " << t;
            EXPECT_NEAR(ay, by, 1e-6);
            double cx = 950 + t * 10, cy = 1950 + line * 10 - eps, dx = cx, dy = 1950 + line * 10 + eps;
            model.WarpPoint(cx, cy);
            model.WarpPoint(dx, dy);
            EXPECT_NEAR(cx, dx, 1e-6) << "horizontal edge " << line << " at " << t;
            EXPECT_NEAR(cy, dy, 1e-6);
        }
}

TEST(RubberWarp, RevolveMagnifyAndShiftActAfterTheLocalBending) {
    TrubberData model;
    SetUpGrid(model);
    model.SetRevolve(90);
    model.magnify = 2;
    model.shiftX = 1;
    model.shiftY = -1;
    // 5 m north of the centre: twice as far, turned a quarter clockwise (east), then shifted.
    double x = 1000, y = 2005;
    model.WarpPoint(x, y);
    // The offset (0, 5) doubles to (0, 10) and turns to (10, 0), which gives (1010, 2000); the
    // shift of (1, -1) makes it (1011, 1999). Shifting before the magnification would double the
    // shift too.
    EXPECT_NEAR(x, 1011, 1e-9);
    EXPECT_NEAR(y, 1999, 1e-9);
    // Revolve 0 and magnify 1 leave the bending and the shift alone, bit for bit.
    TrubberData plain;
    SetUpGrid(plain);
    plain.shiftX = 0.25;
    // Subtracting the centre and adding it back can change the last bits of fractions as long as
    // these, so the exact comparisons below would notice a neutral rotation that is calculated all
    // the same.
    double px = 1003.123456789, py = 2004.987654321;
    plain.WarpPoint(px, py);
    EXPECT_EQ(px, 1003.123456789 + 0.25);
    EXPECT_EQ(py, 2004.987654321);
}

TEST(RubberDrag, ADragWithinOneViewPixelClearsTheShift) {
    TrubberData model;
    SetUpGrid(model);
    const int index = model.FineIndex(3, 3);
    Drag(model, index, false, 985, 1983);
    EXPECT_GT(model.FineNodes()[index].shiftDistance, 0);
    // The offset is 0.4 m, or 0.8 pixel, along each axis. The straight distance is 0.57 m, or 1.13
    // pixels, so a one-pixel limit on that distance would not clear the shift.
    Drag(model, index, false, 980.4, 1979.6); // rest (980, 1980), 0.5 m per pixel
    EXPECT_EQ(model.FineNodes()[index].shiftDistance, 0);
    double x = 0, y = 0;
    model.ShiftedPosition(model.FineNodes()[index], true, x, y);
    EXPECT_NEAR(x, 980, 1e-9);
    EXPECT_NEAR(y, 1980, 1e-9);
}

TEST(RubberDrag, ACoarseMoveReplacesTheFineMoves) {
    TrubberData model;
    SetUpGrid(model);
    const int fine = model.FineIndex(2, 8);
    // Node (2, 8) rests at (970, 2030), so this is a move of (5, 5), about 7.07 m.
    Drag(model, fine, false, 975, 2035);
    ASSERT_GT(model.FineNodes()[fine].shiftDistance, 1);
    // The coarse centre node moved 4 m east: the fine nodes follow the coarse grid alone.
    const int centre = model.CoarseIndex(1, 1);
    Drag(model, centre, true, 1004, 2000);
    // The drag leaves the coarse selection cleared, so another coarse drag has to select its node
    // again.
    EXPECT_FALSE(model.coarseSelected);
    double x = 0, y = 0;
    // Fine node (5, 5) rests on the same spot as the coarse centre node and takes over its whole 4
    // m.
    model.ShiftedPosition(model.FineNodes()[model.FineIndex(5, 5)], false, x, y);
    EXPECT_NEAR(x, 1004, 1e-4);
    EXPECT_NEAR(y, 2000, 1e-4);
    model.ShiftedPosition(model.FineNodes()[fine], false, x, y);
    // Away from the coarse centre a fine node gets less than the full 4 m. Had the earlier move
    // survived, its 7.07 m would break this limit.
    EXPECT_LT(std::hypot(x - 970, y - 2030), 4) << "the fine move is gone";
    EXPECT_NE(x, 975);
}

TEST(RubberDrag, TheCentreHandleShiftsTheWholeGrid) {
    TrubberData model;
    SetUpGrid(model);
    // 200 pixels at 0.5 m show 100 m, exactly the extent of the grid.
    QImage view(200, 200, QImage::Format_RGB32);
    view.fill(Qt::white);
    {
        platform::PainterCanvas canvas(&view);
        model.Draw(canvas, view.width(), view.height());
    }
    // handleX and handleY are read only after the Draw above.
    ASSERT_TRUE(model.HitTest(model.handleX, model.handleY));
    // A hit on the handle sets selected to -2, which is no node index, so code that indexes the
    // nodes with selected has to rule it out first.
    EXPECT_EQ(model.selected, -2);
    model.DragTo(model.handleX + 7, model.handleY - 3);
    // The shift is the distance dragged from the handle, not the position dragged to.
    EXPECT_DOUBLE_EQ(model.shiftX, 7);
    EXPECT_DOUBLE_EQ(model.shiftY, -3);
    // While dragging nothing is hit.
    model.SetDragging(true);
    EXPECT_FALSE(model.HitTest(model.handleX, model.handleY));
}

TEST(RubberDrag, HitTestsTakeTheGridOrderAsSet) {
    TrubberData model;
    SetUpGrid(model);
    // Coarse node (0, 0) lies half a cell outside the fine corner: (945, 1945) against (950,
    // 1950); a tolerance of 3 pixels (1.5 m) hits only the one under the point.
    EXPECT_TRUE(model.HitTest(945.5, 1945.5));
    // The point is 0.5 m, or 1 pixel, from the coarse node along each axis, but 4.5 m, or 9
    // pixels, from the fine corner.
    EXPECT_TRUE(model.coarseSelected);
    EXPECT_EQ(model.selected, 0);
    EXPECT_TRUE(model.HitTest(950.5, 1950.5));
    EXPECT_FALSE(model.coarseSelected);
    // The middle of a fine cell is 5 m, or 10 pixels, from the nearest node along each axis, well
    // beyond the tolerance.
    EXPECT_FALSE(model.HitTest(955, 1955));
    // The coarse centre and the fine centre node share (1000, 2000).
    EXPECT_TRUE(model.HitTest(1000, 2000));
    // Where both nodes are in reach the grid tested first wins: the coarse one unless
    // fineGridFirst is set.
    EXPECT_TRUE(model.coarseSelected);
    model.fineGridFirst = true;
    EXPECT_TRUE(model.HitTest(1000, 2000));
    EXPECT_FALSE(model.coarseSelected);
    EXPECT_EQ(model.selected, model.FineIndex(5, 5));
}

TEST(RubberDraw, TheGridIsGreenAndACellNarrowerThanASampleTakesNoSample) {
    testsupport::TempFolder folder;
    QImage source(20, 20, QImage::Format_RGB32);
    source.fill(QColor(200, 0, 0));
    ASSERT_TRUE(source.save(QString::fromStdString(folder.file("live.bmp"))));
    TrubberData model;
    SetUpGrid(model);
    ASSERT_TRUE(model.SetBitmap(folder.file("live.bmp")));
    // With a bitmap loaded the rebuilt grid hangs from the image's corner instead of its former
    // place, so the view has to be centred again afterwards.
    model.BuildGrid(true);
    model.SetView(0.5, model.centreX, model.centreY);
    QImage view(240, 240, QImage::Format_RGB32);
    view.fill(Qt::white);
    {
        platform::PainterCanvas canvas(&view);
        model.Draw(canvas, view.width(), view.height());
    }
    EXPECT_GT(model.drawnSamples, 0);
    int column = 0, row = 0;
    // A fine grid column, away from the coarse grid's lines.
    model.WorldToView(model.OriginX(), model.OriginY() + 25, column, row);
    // The mask drops the alpha byte, which QImage reports as 0xFF for this format.
    EXPECT_EQ(view.pixel(column, row) & 0xFFFFFF, 0x00FF00u);
    // At 20 m per pixel a sample step is 80 m, far more than a 10 m cell: no sample, no division.
    model.SetView(20, model.centreX, model.centreY);
    {
        platform::PainterCanvas canvas(&view);
        model.Draw(canvas, view.width(), view.height());
    }
    EXPECT_EQ(model.drawnSamples, 0);
    // All 10 x 10 cells are counted as skipped.
    EXPECT_EQ(model.skippedCells, 100);
}

TEST(RubberBitmap, TheLiveBitmapHangsFromTheGridsUpperLeftCorner) {
    testsupport::TempFolder folder;
    QImage source(50, 25, QImage::Format_RGB32);
    source.fill(Qt::white);
    // The two marked corners differ from the white rest and from each other, so a mirrored or
    // shifted lookup would return a wrong colour.
    source.setPixel(0, 0, qRgb(10, 20, 30));
    source.setPixel(49, 24, qRgb(40, 50, 60));
    ASSERT_TRUE(source.save(QString::fromStdString(folder.file("wide.bmp"))));
    TrubberData model;
    SetUpGrid(model);
    ASSERT_TRUE(model.SetBitmap(folder.file("wide.bmp")));
    // Wider than the grid's 1:1: 100 m over 50 pixels.
    EXPECT_DOUBLE_EQ(model.livePixelSize, 2);
    model.cell = 10;
    model.BuildGrid(true); // hangs from the image's corner (pixel extent: left 0, top 25)
    EXPECT_DOUBLE_EQ(model.OriginX(), 0);
    // The image's top edge is at y = 25, so the 100 m high grid starts at -75 and reaches below
    // the image.
    EXPECT_DOUBLE_EQ(model.OriginY() + 100, 25);
    // Colours come back with red in the high byte: (10, 20, 30) is 0x0A141E.
    EXPECT_EQ(model.BitmapColourAt(0, 25), 0x0A141Eu);
    double x = 0, y = 0;
    // Pixel rows count down from the top here, as in QImage, while world y grows upwards.
    model.PixelToWorld(49, 24, x, y);
    EXPECT_EQ(model.BitmapColourAt(x, y), 0x28323Cu);
    // Left of the image the answer is white. A lookup clamped to the edge would give the corner's
    // 0x0A141E instead.
    EXPECT_EQ(model.BitmapColourAt(-50, 25), 0xFFFFFFu);
    EXPECT_FALSE(model.SetBitmap(folder.file("missing.bmp")));
    // A failed load also drops the bitmap that was loaded before.
    EXPECT_FALSE(model.HasLiveBitmap());
}

TEST(RubberDrawing, EveryVertexIsWarpedAndTheSameFileIsReplacedWhole) {
    testsupport::TempFolder folder;
    const std::string drawing = folder.file("live.dra");
    {
        draFileRecPtr out;
        ASSERT_TRUE(CreateDrawingFile(out, drawing));
        gobRecPtr line = NewObjectRecord();
        line->kind = ObjectLine;
        // This vertex sits on the rest position of node (1, 1), so it has to follow that node's
        // drag to (963, 1962).
        AddObjectNode(line.get(), Real48(960), Real48(1960));
        AddObjectNode(line.get(), Real48(2000), Real48(5000)); // outside: kept
        RecalcObjectExtents(line.get());
        ASSERT_TRUE(WriteDrawingObject(out.get(), line.get()));
        ASSERT_TRUE(CloseDrawingFile(out));
    }
    TrubberData model;
    SetUpGrid(model);
    Drag(model, model.FineIndex(1, 1), false, 963, 1962);
    // Source and target are one path, so the old content must be read before anything replaces it;
    // an output opened straight over the input would empty it first.
    ASSERT_TRUE(model.WarpDrawing(drawing, drawing));
    draFileRecPtr in;
    ASSERT_TRUE(OpenDrawingFile(in, drawing));
    gobRecPtr object = NewObjectRecord();
    ASSERT_TRUE(ReadDrawingObject(in.get(), object.get()));
    EXPECT_NEAR(object->first->x.ToDouble(), 963, 1e-3);
    EXPECT_NEAR(object->first->y.ToDouble(), 1962, 1e-3);
    EXPECT_EQ(object->last->x.ToDouble(), 2000);
    // One object went in and one comes out: nothing of the old file is left behind the new
    // content.
    EXPECT_FALSE(ReadDrawingObject(in.get(), object.get()));
    CloseDrawingFile(in);
    EXPECT_FALSE(model.WarpDrawing(folder.file("none.dra"), folder.file("out.dra")));
}

TEST(RubberExtent, TheWarpedBorderBoundsTheOutput) {
    TrubberData model;
    SetUpGrid(model);
    // The top-right corner node moves by (6, 3), which may push out only the right and top limits;
    // the left and bottom ones stay exactly at the resting border.
    Drag(model, model.FineIndex(10, 10), false, 1056, 2053);
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    model.WarpedExtent(xmin, ymin, xmax, ymax);
    EXPECT_DOUBLE_EQ(xmin, 950);
    EXPECT_DOUBLE_EQ(ymin, 1950);
    EXPECT_NEAR(xmax, 1056, 1e-4);
    EXPECT_NEAR(ymax, 2053, 1e-4);
}

TEST(RubberFile, RoundTripsByteForByte) {
    testsupport::TempFolder folder;
    TrubberData model;
    SetUpGrid(model);
    model.SetRevolve(12.5);
    model.magnify = 1.25;
    model.shiftX = 3;
    Drag(model, model.FineIndex(2, 3), false, 972, 1981);
    Drag(model, model.CoarseIndex(2, 2), true, 1060, 2058);
    std::string error;
    ASSERT_TRUE(WriteRubberFile(model, folder.file("a.rub"), error)) << error;
    const std::string bytes = folder.read("a.rub");
    // The fixed part takes 64 bytes, each of the 11 x 11 fine nodes 41, the block before the
    // coarse nodes 24, and each of the 3 x 3 coarse nodes 41: 5418 bytes in all.
    EXPECT_EQ(bytes.size(), size_t(64 + 41 * 121 + 24 + 41 * 9));
    TrubberData loaded;
    ASSERT_TRUE(ReadRubberFile(loaded, folder.file("a.rub"), error)) << error;
    EXPECT_NEAR(loaded.revolveDegrees, 12.5, 1e-12);
    ASSERT_TRUE(WriteRubberFile(loaded, folder.file("b.rub"), error));
    // Writing the loaded model again compares every stored field at once, so a field that is
    // written but not read back shows up as soon as its value differs from the default.
    EXPECT_EQ(folder.read("b.rub"), bytes);
    double ax = 1012, ay = 2033, bx = ax, by = ay;
    model.WarpPoint(ax, ay);
    loaded.WarpPoint(bx, by);
    // Exact equality: the stored numbers must keep all the precision that the warp uses.
    EXPECT_EQ(ax, bx);
    EXPECT_EQ(ay, by);
}

TEST(RubberFile, RefusesFilesWhoseLengthDoesNotMatchTheirCounts) {
    TrubberData model;
    SetUpGrid(model);
    const std::string good = RubberFileBytes(model);
    struct Case {
        const char* label;
        std::string bytes;
    };
    std::string huge = good;
    // Bytes 16 to 19 hold the column count, low byte first, so these four give 0x7FFFFFFF. A file
    // length worked out from it in 32 bits would overflow, and a grid allocated before the check
    // would be enormous.
    huge[16] = '\xff';
    huge[17] = '\xff';
    huge[18] = '\xff';
    huge[19] = '\x7f'; // 2^31 - 1 columns
    std::string negative = good;
    // Bytes 20 to 23 hold the row count; four 0xFF bytes read as -1.
    negative[20] = '\xff';
    negative[21] = '\xff';
    negative[22] = '\xff';
    negative[23] = '\xff';
    const Case cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 64)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one byte more", good + "x"},
        {"huge columns", huge},
        {"negative rows", negative},
    };
    for (const Case& c : cases) {
        TrubberData target;
        SetUpGrid(target);
        // Differs from the 1000 stored in the bytes, so a parser that fills in the model before it
        // has checked the whole length would be noticed.
        target.centreX = 123;
        std::string fault;
        EXPECT_FALSE(ParseRubberFile(target, c.bytes, fault)) << c.label;
        EXPECT_FALSE(fault.empty()) << c.label;
        EXPECT_EQ(target.centreX, 123) << c.label << ": the model stays as it was";
        EXPECT_EQ(target.FineNodes().size(), 121u) << c.label;
    }
    testsupport::TempFolder folder;
    // 100 bytes cover the 64-byte header and 36 of the first node's 41 bytes.
    folder.write("short.rub", good.substr(0, 100));
    std::string error;
    EXPECT_FALSE(ReadRubberFile(model, folder.file("short.rub"), error));
    // The message has to name the file, which ParseRubberFile cannot know because it gets only the
    // bytes.
    EXPECT_NE(error.find("short.rub"), std::string::npos);
}

} // namespace
