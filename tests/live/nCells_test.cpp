// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nCells.h"

#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "live/TliveLay.h"
#include "platform/FileSystem.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/ImageCompare.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A regular hexagon's sides lie edge x root 3 / 2 from its centre, so moving them in by root 3 / 2
// shortens the edge by exactly 1. The gutter test below uses this to get a whole number to compare
// with.
const double kRootThree = std::sqrt(3.0);

struct Vertex {
    double x, y;
    uint8_t flag;
};
struct Cell {
    uint8_t kind;
    uint8_t flags;
    std::string name, id;
    std::vector<Vertex> vertices;
};

// Reads a drawing back through Tvector and copies each record into plain values, so the tests can
// index cells and vertices after the input is gone. A file that does not open gives an empty list,
// which the size assertions in the tests then report.
std::vector<Cell> ReadCells(const std::string& file) {
    std::vector<Cell> cells;
    Tvector input;
    if (!input.Open(file))
        return cells;
    // One record serves the whole loop, so the strings and nodes of each object have to be copied
    // out before the next ReadObject call.
    gobRecPtr object = NewObjectRecord();
    while (input.ReadObject(object.get())) {
        Cell cell{
            object->kind, object->flags, GetObjectString(object->name), GetObjectString(object->id), {}};
        // The vertices form a linked list that the record owns; the raw pointer just walks it and
        // frees nothing.
        for (const gobNodeRec* v = object->first.get(); v != nullptr; v = v->next.get())
            cell.vertices.push_back({v->x.ToDouble(), v->y.ToDouble(), v->flag});
        cells.push_back(std::move(cell));
    }
    return cells;
}

// Writes cell layouts to a drawing in the test's folder and reads them back, so that the tests
// judge the stored objects and not the generator's inner state. The dialog tests share the fixture
// because the lengths they type and read depend on LinearUnit, which is held at 0 for the length
// of each test.
class CellGenerator : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        // LinearUnit outlives the test, so its value is kept here and put back in TearDown;
        // otherwise the setting would leak into tests that run later in the same process.
        m_savedUnit = LinearUnit;
        LinearUnit = 0;
        m_file = m_folder.file("cells.dra");
    }
    void TearDown() override {
        LinearUnit = m_savedUnit;
        LiveTest::TearDown();
    }
    // Writes the layout and returns what the file then holds. Each call uses the same file name,
    // so a second call in one test replaces the first drawing.
    std::vector<Cell> Write(const TcellLayout& layout) {
        std::string message;
        // An ASSERT macro needs a function returning void, so a failed write is recorded here with
        // its message and the read still follows.
        EXPECT_TRUE(WriteCells(layout, m_file, message)) << message;
        return ReadCells(m_file);
    }
    std::string m_file;
    int m_savedUnit = 0;
};

TEST(CellNames, LettersRunLeastSignificantFirst) {
    // The index is written in base 26 with A as 0 and the lowest digit first: 26 = 0 + 1 x 26
    // gives "AB", 27 = 1 + 1 x 26 gives "BB", and 676 = 0 + 0 x 26 + 1 x 676 gives "AAB". Zero
    // still yields one letter.
    const std::pair<int, const char*> rows[] = {{0, "A"},   {25, "Z"},  {26, "AB"},
                                                {27, "BB"}, {52, "AC"}, {676, "AAB"}};
    for (const auto& row : rows)
        EXPECT_EQ(CellLetters(row.first), row.second) << row.first;
}

// Two by two squares of edge 10 round (100, 200) fill x 90 to 110 and y 190 to 210. The cells come
// column by column from the bottom up, with the letter for the column and the number for the row,
// so index 1 is the top-left cell and index 2 the bottom-right one.
TEST_F(CellGenerator, SquareCellsKeepTheGutterAndMarkSharedCornersLoose) {
    TcellLayout layout;
    layout.type = CellSquares;
    layout.columns = 2;
    layout.rows = 2;
    layout.edge = 10;
    layout.gutter = 1;
    layout.centreX = 100;
    layout.centreY = 200;
    const std::vector<Cell> cells = Write(layout);
    ASSERT_EQ(cells.size(), 4u);
    const char* names[] = {"A0", "A1", "B0", "B1"};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(cells[k].name, names[k]);
        EXPECT_EQ(cells[k].kind, ObjectPolygon);
        // Four corners and the closing vertex. This is an ASSERT because the checks below index up
        // to vertex 4. The ring starts bottom left and goes on to top left, top right and bottom
        // right.
        ASSERT_EQ(cells[k].vertices.size(), 5u);
    }
    // A0 is the bottom-left cell, drawn inside its square by the gutter.
    EXPECT_DOUBLE_EQ(cells[0].vertices[0].x, 91);
    EXPECT_DOUBLE_EQ(cells[0].vertices[0].y, 191);
    EXPECT_DOUBLE_EQ(cells[0].vertices[2].x, 99);
    // Neighbours lie 2 x gutter apart.
    EXPECT_DOUBLE_EQ(cells[2].vertices[0].x - cells[0].vertices[2].x, 2);
    // The top-left corner of the top-left cell, the top-right of the top-right and the
    // bottom-right of the bottom-right are no key vertices.
    EXPECT_EQ(cells[1].vertices[1].flag & NodeKeep, 0);
    EXPECT_EQ(cells[3].vertices[2].flag & NodeKeep, 0);
    EXPECT_EQ(cells[2].vertices[3].flag & NodeKeep, 0);
    // The other corners of A0 keep the flag, and the closing vertex is checked too, since it
    // repeats the first corner and must not lose it.
    EXPECT_NE(cells[0].vertices[1].flag & NodeKeep, 0);
    EXPECT_NE(cells[0].vertices[4].flag & NodeKeep, 0);
    EXPECT_NE(cells[0].id, cells[1].id);
}

TEST_F(CellGenerator, OneHexagonRowSpansTheShownBlock) {
    TcellLayout layout;
    layout.type = CellHexagons;
    layout.columns = 3;
    layout.rows = 1;
    layout.edge = 10;
    const std::vector<Cell> cells = Write(layout);
    ASSERT_EQ(cells.size(), 3u);
    const TcellBounds bounds = CellBlockBounds(layout);
    // The hexagons stand on a corner, so a single row is 2 x edge = 20 high, while each column is
    // root 3 x 10 = 17.32 wide.
    EXPECT_DOUBLE_EQ(bounds.top - bounds.bottom, 20);
    // The starting values lie far outside the block, so the first vertex replaces all four. The
    // extremes of the written vertices must then meet CellBlockBounds, which ties the bounds to
    // the drawing itself.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const Cell& cell : cells)
        for (const Vertex& v : cell.vertices) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        }
    EXPECT_NEAR(minX, bounds.left, 1e-6);
    EXPECT_NEAR(maxX, bounds.right, 1e-6);
    EXPECT_NEAR(minY, bounds.bottom, 1e-6);
    EXPECT_NEAR(maxY, bounds.top, 1e-6);
    EXPECT_EQ(cells[2].name, "C0");
    EXPECT_EQ(cells[0].vertices.size(), 7u);
    EXPECT_EQ(cells[0].vertices[1].flag & NodeKeep, 0) << "the first hexagon's left side is loose";
    // The same corner of the second hexagon touches its left neighbour, so here the flag stays.
    EXPECT_NE(cells[1].vertices[1].flag & NodeKeep, 0);
}

TEST_F(CellGenerator, OddHexagonRowsHoldOneFewerAndTheGutterShrinksThem) {
    TcellLayout layout;
    layout.type = CellHexagons;
    layout.columns = 1;
    layout.rows = 2;
    layout.edge = 10;
    layout.gutter = kRootThree / 2; // e = s - 1
    const std::vector<Cell> cells = Write(layout);
    // Rows count from 0 and an odd row holds columns - 1 cells: row 0 has one hexagon and row 1
    // has 1 - 1 = 0.
    ASSERT_EQ(cells.size(), 1u) << "the odd row of one column holds no hexagon";
    const Cell& hexagon = cells[0];
    // Vertices 0 and 3 are the bottom and top corners, two edges apart. The gutter cuts the edge
    // from 10 to 9, so the height is 18 instead of 20.
    EXPECT_NEAR(hexagon.vertices[3].y - hexagon.vertices[0].y, 2 * 9, 1e-6);
}

// The edge is the width of a band, so three bands of 5 round the origin have outer radii 5, 10 and
// 15. Bands are named by number from 1, not by letters.
TEST_F(CellGenerator, BandsAreADiscAndRingsRunningBack) {
    TcellLayout layout;
    layout.type = CellBands;
    layout.rows = 3;
    layout.edge = 5;
    const std::vector<Cell> cells = Write(layout);
    ASSERT_EQ(cells.size(), 3u);
    // One ring takes 91 vertices. The innermost band is a disc with a single ring; the others hold
    // an outer and an inner ring, 2 x 91 = 182, with the inner one starting at index 91.
    EXPECT_EQ(cells[0].vertices.size(), 91u);
    EXPECT_EQ(cells[1].vertices.size(), 182u);
    EXPECT_EQ(cells[2].vertices.size(), 182u);
    EXPECT_EQ(cells[0].name, "1");
    EXPECT_EQ(cells[2].name, "3");
    EXPECT_EQ(cells[0].flags & ObjectSeveralParts, 0);
    EXPECT_NE(cells[2].flags & ObjectSeveralParts, 0);
    // Index 90 is the last vertex of the outer ring; the flag there separates it from the inner
    // ring that follows.
    EXPECT_NE(cells[2].vertices[90].flag & NodePenUp, 0);
    // The outer ring starts due north of the centre at the band's outer radius; the inner ring
    // runs back from there at the inner radius.
    EXPECT_NEAR(cells[2].vertices[0].y, 15, 1e-9);
    EXPECT_NEAR(cells[2].vertices[91].y, 10, 1e-9);
    EXPECT_GT(cells[2].vertices[1].x, 0) << "the outer ring runs clockwise";
    EXPECT_LT(cells[2].vertices[92].x, 0) << "the inner ring runs the other way";
}

TEST_F(CellGenerator, GridAsLinesAndAsPoints) {
    TcellLayout layout;
    layout.type = CellGrid;
    layout.columns = 3;
    layout.rows = 2;
    layout.edge = 10;
    std::vector<Cell> cells = Write(layout);
    // Three columns need 3 + 1 = 4 upright lines, named by letters, and two rows need 2 + 1 = 3
    // level lines, named by numbers. The upright lines come first, so index 4 is the first level
    // one, 3 x 10 = 30 long.
    ASSERT_EQ(cells.size(), 4u + 3u);
    EXPECT_EQ(cells[0].name, "A");
    EXPECT_EQ(cells[3].name, "D");
    EXPECT_EQ(cells[4].name, "0");
    EXPECT_DOUBLE_EQ(cells[4].vertices[1].x - cells[4].vertices[0].x, 30);
    layout.asPoints = true;
    cells = Write(layout);
    // As points the grid gives one object per crossing, 4 x 3 = 12, with the column running
    // fastest. The block starts at (-15, -10), so "1:0" lies one step to the right, at (-5, -10).
    ASSERT_EQ(cells.size(), 12u);
    EXPECT_EQ(cells[1].name, "1:0");
    EXPECT_EQ(cells[1].kind, ObjectPoint);
    EXPECT_DOUBLE_EQ(cells[1].vertices[0].x, -5);
    EXPECT_DOUBLE_EQ(cells[1].vertices[0].y, -10);
}

TEST_F(CellGenerator, InvalidParametersWriteNothingAndKeepTheOldFile) {
    {
        // The inner block closes the stream, so the old content is on disk before the first
        // WriteCells call.
        std::ofstream old(m_file, std::ios::binary);
        old << "old content";
    }
    struct Row {
        const char* label;
        int type, columns, rows;
        double edge;
    };
    const Row rows[] = {{"no edge", CellSquares, 2, 2, 0},
                        {"no columns", CellHexagons, 0, 2, 5},
                        {"no bands", CellBands, 0, 0, 5},
                        {"negative edge", CellGrid, 2, 2, -1}};
    for (const Row& row : rows) {
        TcellLayout layout;
        layout.type = row.type;
        layout.columns = row.columns;
        layout.rows = row.rows;
        layout.edge = row.edge;
        std::string message;
        EXPECT_FALSE(WriteCells(layout, m_file, message)) << row.label;
        EXPECT_EQ(message, "invalid parameters") << row.label;
    }
    // The file is read once after the four refusals; had one of them truncated or replaced it, the
    // old text would be gone.
    std::ifstream in(m_file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old content");
}

TEST_F(CellGenerator, ActionEntryCoversTheBoxAndWritesItsTarget) {
    struct Row {
        const char* type;
        double second, edge;
        int columns, rows;
    };
    // A box 100 wide and 50 high.
    const Row rows[] = {
        {"hexagon", 0, 10, 6, 3},    // 100 / 17.32 = 5.77, 50 / 20 = 2.5
        {"rectangle", 20, 30, 4, 3}, // 100 / 30 = 3.33, 50 / 20 = 2.5
        {"triangle", 0, 10, 10, 6},  // 50 / 8.66 = 5.77
        {"grid", 0, 25, 4, 2},       // exact: no extra row or column
        {"anything", 0, 25, 4, 2},
    };
    for (const Row& row : rows) {
        const TcellLayout layout = CellsForBox(row.type, 0, 50, 100, 0, 0, row.second, row.edge);
        // Counts are rounded up so that the cells cover the box: 3.33 columns become 4 and 2.5
        // rows become 3, while an exact quotient such as 100 / 25 stays 4. A type name that is not
        // known gives the same counts as the grid.
        EXPECT_EQ(layout.columns, row.columns) << row.type;
        EXPECT_EQ(layout.rows, row.rows) << row.type;
        EXPECT_DOUBLE_EQ(layout.centreX, 50) << row.type;
        EXPECT_DOUBLE_EQ(layout.centreY, 25) << row.type;
    }
    EXPECT_EQ(CellsForBox("circular bands", 0, 10, 10, -10, -10, 0, 5).type, CellBands);
    std::string message;
    ASSERT_TRUE(GenerateCells(m_file, "rectangle", 0, 50, 100, 0, 0, 20, 30, message)) << message;
    const std::vector<Cell> cells = ReadCells(m_file);
    ASSERT_EQ(cells.size(), 12u);
    // For rectangles the second length is the height and the edge the width. With no gutter the
    // vertices show both in full.
    EXPECT_DOUBLE_EQ(cells[0].vertices[1].y - cells[0].vertices[0].y, 20);
    EXPECT_DOUBLE_EQ(cells[0].vertices[2].x - cells[0].vertices[1].x, 30);
    ASSERT_TRUE(GenerateCells(m_file, "triangle", 0, 50, 100, 0, 0, 0, 10, message)) << message;
    // Each column and row position holds two triangles, hence the factor 2.
    EXPECT_EQ(ReadCells(m_file).size(), 2u * 10u * 6u);
    EXPECT_FALSE(GenerateCells(m_file, "hexagon", 0, 50, 100, 0, 0, 0, 0, message));
}

TEST_F(CellGenerator, DialogFollowsTheTypedValues) {
    TliveLay live;
    live.SetNumber(5);
    live.centreX = 1000;
    live.centreY = 2000;
    live.metresPerPixel = 2;
    Tcells frame(nullptr, &live);
    frame.SetType(CellSquares);
    // Five columns and rows of 40 make a block 200 wide, so round (1000, 2000) its left is 900 and
    // its top 2100.
    EXPECT_DOUBLE_EQ(frame.Layout().edge, 40);
    EXPECT_EQ(frame.Layout().rows, 5);
    EXPECT_EQ(frame.Edit2->text().toStdString(), GroundLengthText(900));
    EXPECT_EQ(frame.Edit3->text().toStdString(), GroundLengthText(2100));
    // Typing the top moves the block down; the left stays.
    frame.Edit3->setText("2000");
    // The block is 200 high, so a top of 2000 puts the centre at 1900 and the bottom at 1800. The
    // typed text itself is left as it was entered.
    EXPECT_DOUBLE_EQ(frame.Layout().centreY, 1900);
    EXPECT_EQ(frame.Label9->text().toStdString(), GroundLengthText(1800));
    EXPECT_EQ(frame.Edit3->text(), "2000");
    // Text that is no number leaves the last valid layout in force.
    frame.Edit3->setText("abc");
    EXPECT_DOUBLE_EQ(frame.Layout().centreY, 1900);
    frame.Edit5->setText("2");
    EXPECT_EQ(frame.Layout().columns, 2);
    // A new column count keeps the centre and moves the left side: 1000 - 2 x 40 / 2 = 960.
    EXPECT_EQ(frame.Edit2->text().toStdString(), GroundLengthText(960));

    Tcells hexagons(nullptr, &live);
    hexagons.SetType(CellHexagons);
    hexagons.Edit2->setText("0");
    hexagons.Edit3->setText("0");
    // For hexagons, typing in these two boxes does not move the block, unlike for squares.
    EXPECT_DOUBLE_EQ(hexagons.Layout().centreX, 1000);
    EXPECT_DOUBLE_EQ(hexagons.Layout().centreY, 2000);
    EXPECT_FALSE(hexagons.Edit5->isHidden());

    Tcells bands(nullptr, &live);
    bands.SetType(CellBands);
    EXPECT_TRUE(bands.Edit5->isHidden());
    EXPECT_EQ(bands.Label4->text(), "Number of bands");
    // For bands the box holds the centre itself, so the typed value is taken over without adding
    // half a width.
    bands.Edit2->setText("10");
    EXPECT_DOUBLE_EQ(bands.Layout().centreX, 10);
}

TEST_F(CellGenerator, AddToLiveLayerAppendsTheCells) {
    TliveLay live;
    live.SetNumber(6);
    live.metresPerPixel = 1;
    Tcells frame(nullptr, &live);
    frame.SetType(CellGrid);
    TKTdlg shell;
    frame.AddToLiveLayer(shell);
    EXPECT_EQ(shell.ModalResult(), mrOk);
    // The default five by five grid is written as lines, 6 upright and 6 level.
    EXPECT_EQ(live.ObjectCount(), 6 + 6);

    frame.Edit1->setText("0");
    // A fresh shell is needed because the first one already holds mrOk, which would hide a missing
    // result.
    TKTdlg refused;
    frame.AddToLiveLayer(refused);
    EXPECT_EQ(refused.ModalResult(), mrAbort);
    EXPECT_EQ(live.ObjectCount(), 12);
}

// The frame in its dialog as the user sees it, compared with a picture kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(CellGenerator, HexagonFrameLooksAsBefore) {
    TliveLay live;
    // The centre is fixed so that the coordinates shown in the frame are the same as in the kept
    // picture.
    live.centreX = 500;
    live.centreY = 800;
    auto* frame = new Tcells(nullptr, &live);
    frame->SetType(CellHexagons);
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Generate hexagonal cells"),
                                          std::string(KTX_LIVE_TEST_DATA) + "/cells_dialog.png"),
              "");
}

} // namespace
