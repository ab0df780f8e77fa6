// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/Tvmap.h"

#include "base/af_OS.h"
#include "tests/formats/VpfFixtures.h"
#include "tests/live/LiveFixture.h"
#include "tests/vectortools/VectorFiles.h"
#include "vector/nVector.h"

#include <algorithm>
#include <filesystem>

namespace {

using namespace vpftest;
using vectortest::ReadObjects;

// A library "NOAMER" under a disc root in the test's folder, with the tile folders and tables the
// test writes.
class VmapLibrary : public livetest::LiveTest {
protected:
    // The folder names end with a slash because the callers append the next part directly.
    std::string Root() const { return m_folder.file("disc/"); }
    std::string Coverage(const std::string& theme) const { return Root() + "VMAPLV0/NOAMER/" + theme + "/"; }
    // An empty folder is enough for the search tests, which look for tiles by their folders and
    // read no table.
    void MakeTileFolder(const std::string& theme, const std::string& tile) const {
        std::filesystem::create_directories(Coverage(theme) + tile);
    }
    // The assertion leaves only this helper when the write fails; the calling test goes on.
    void WriteFile(const std::string& path, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(platform::ReplaceFileContent(path, bytes));
    }
    // Library 1 is the NOAMER folder that Coverage writes to. Of the themes used here, 0 reads
    // BND, 1 reads ELEV, and 3 and 4 both read POP.
    std::unique_ptr<Tvmap> Reader(int theme) const {
        auto vmap = std::make_unique<Tvmap>(Root());
        vmap->SetLib(1);
        vmap->SetTheme(theme);
        return vmap;
    }
    // The paths come back relative to the coverage and with backslashes, in the order in which the
    // tiles were found.
    static std::vector<std::string> Paths(const Tvmap& vmap) {
        std::vector<std::string> paths;
        for (const TileRec& tile : vmap.tiles)
            paths.push_back(tile.path);
        return paths;
    }

    // Boundaries tile N/G/A/A: two closed edges round faces 2 (feature "Atlantis") and 3 (no
    // feature), and an open coastline edge; the edge table's names upper-case as on a disc.
    void WriteBoundaryTile() const {
        const std::string tile = Coverage("BND") + "N/G/A/A/";
        // The columns must stand in the order in which the edge function below puts out its bytes,
        // as the rows are plain fields one after another with no names of their own.
        const std::vector<std::string> edgeColumns = {
            Column("id", 'I', "1", 'P'), Column("right_face", 'K', "1"), Column("left_face", 'K', "1"),
            Column("coastl.lft_id", 'I', "1"), Column("coordinates", 'Z', "*")};
        // The right face comes before the left one, here and in the columns; swapping them in one
        // place only would turn the face pairs round.
        auto edge = [](int id, uint8_t right, uint8_t left, int32_t coast,
                       const std::vector<std::pair<float, float>>& vertices) {
            return Int32(id) + Triplet(right) + Triplet(left) + Int32(coast) + Coordinates(vertices);
        };
        // Face 1 is the outside: it lies right of all three edges. Edge 1 closes round face 2 and
        // edge 2 round face 3, while edge 3 has face 1 on both sides and so bounds nothing. Only
        // edge 3 has a value, 7, in the coastline column.
        const std::string edges = edge(1, 1, 2, Null, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}) +
                                  edge(2, 1, 3, Null, {{2, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 0}}) +
                                  edge(3, 1, 1, 7, {{0.2f, 2}, {0.8f, 2.5f}});
        WriteFile(tile + "EDG", Table(edgeColumns, edges));
        const std::vector<std::string> faceColumns = {
            Column("id", 'I', "1", 'P'), Column("polbnda.aft_id", 'I', "1"), Column("ring_ptr", 'I', "1")};
        // Three numbers a face: id, feature, ring. Face 2 points to feature 1, the first name
        // given to Features below; faces 1 and 3 have Null there and stay without a name.
        const std::string faces = Int32(1) + Int32(Null) + Int32(1) + Int32(2) + Int32(1) + Int32(1) +
                                  Int32(3) + Int32(Null) + Int32(2);
        WriteFile(tile + "FAC", Table(faceColumns, faces));
        const FeatureFiles areas = Features({"Atlantis"});
        WriteFile(Coverage("BND") + "polbnda.aft", areas.table);
        WriteFile(Coverage("BND") + "polbnda.afx", areas.index);
    }

    // Settlements tile N/G/A/A: three entity nodes, named, "UNK" and without a feature.
    void WriteSettlementTile() const {
        // As with the edges, the order of the columns is the order of the bytes that node puts
        // out; the coordinate takes three floats, the last of them always 0 here.
        const std::vector<std::string> columns = {Column("id", 'I', "1", 'P'), Column("pop.pft_id", 'I', "1"),
                                                  Column("first_edge", 'K', "1"),
                                                  Column("coordinate", 'Z', "1")};
        auto node = [](int id, int32_t feature, float x, float y) {
            return Int32(id) + Int32(feature) + Triplet(1) + Float(x) + Float(y) + Float(0);
        };
        WriteFile(
            Coverage("POP") + "N/G/A/A/end",
            Table(columns, node(1, 1, 0.5f, 0.5f) + node(2, 2, 1.5f, 1.5f) + node(3, Null, 2.5f, 2.5f)));
        // Feature numbers count from 1, so node 1 is Springfield, node 2 is UNK, and node 3 refers
        // to neither.
        const FeatureFiles places = Features({"Springfield", "UNK"});
        WriteFile(Coverage("POP") + "pop.pft", places.table);
        WriteFile(Coverage("POP") + "pop.pfx", places.index);
    }
};

TEST_F(VmapLibrary, FindsTheTilesOfTheBoxAtTileAndQuadrangleLevel) {
    // Band 18 (0-5 N) has 5-degree tiles; band 28 (50-55 N) 8-degree tiles offset by 4 degrees.
    for (const char* tile : {"N/G/A/A", "N/G/F/A", "N/G/A/F", "N/K/A/F", "N/K/J/F", "N/K/F/F"})
        MakeTileFolder("BND", tile);
    // ELEV gets the quadrangle folder alone, with no tile folder below it, for the row that falls
    // back to the quadrangle.
    MakeTileFolder("ELEV", "N/G");
    // The expected paths are compared in order, not as a set, so a change in the direction of the
    // search shows up here. N/K/F/F exists as well but no row expects it: F is the letter of the
    // next 5-degree tile, and finding it would mean that the 8-degree band was searched in the
    // wrong steps.
    struct Row {
        const char* label;
        int theme;
        double west, south, east, north;
        std::vector<std::string> expected;
    } rows[] = {
        {"the tile at 0, 0", 0, 0.5, 0.5, 4, 4, {"N\\G\\A\\A\\"}},
        {"its neighbour to the east", 0, 0.5, 0.5, 9, 4, {"N\\G\\A\\A\\", "N\\G\\F\\A\\"}},
        {"a north edge on 5 degrees stays in its band", 0, 0.5, 0.5, 4, 5, {"N\\G\\A\\A\\"}},
        {"one step past it reaches the band above", 0, 0.5, 0.5, 4, 5.5, {"N\\G\\A\\A\\", "N\\G\\A\\F\\"}},
        {"8-degree tiles from 4 degrees east", 0, 0, 51, 13, 54, {"N\\K\\A\\F\\", "N\\K\\J\\F\\"}},
        {"quadrangles when no tile folder exists", 1, 0.5, 0.5, 4, 4, {"N\\G\\"}},
    };
    // A new reader for each row keeps the tiles found for one box out of the next comparison.
    for (const Row& row : rows) {
        const auto owner = Reader(row.theme);
        Tvmap& vmap = *owner;
        // The result has to agree with the list: true exactly when at least one tile was found.
        EXPECT_EQ(vmap.FindTiles(row.west, row.south, row.east, row.north), !row.expected.empty())
            << row.label;
        EXPECT_EQ(Paths(vmap), row.expected) << row.label;
    }
}

TEST_F(VmapLibrary, SkipsTheEightDegreeStepThatHasNoDegreeLetter) {
    // No tile folder is made below Z/K, so the quadrangle is all there is to find.
    MakeTileFolder("BND", "Z/K");
    // The log is shared with other code, and a line left from earlier work could satisfy the
    // search below.
    ClearVectorLogLines();
    const auto owner = Reader(0);
    Tvmap& vmap = *owner;
    // Only the quadrangle, whose path needs no degree letter, is found.
    EXPECT_TRUE(vmap.FindTiles(-180, 51, -177, 54));
    EXPECT_EQ(Paths(vmap), std::vector<std::string>{"Z\\K\\"});
    const auto& log = VectorLogLines();
    // Other messages may be logged as well, so one matching line anywhere is enough.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("no degree letter") != std::string::npos;
    }));
}

TEST_F(VmapLibrary, BuildsNamedPolygonsFromEdgesAndDropsFacesWithoutAFeature) {
    WriteBoundaryTile();
    const auto owner = Reader(0);
    Tvmap& vmap = *owner;
    const std::string target = m_folder.file("extract.dra");
    // The box starts at 0.5 0.5, inside the first ring, and ends at 4 4. It only has to touch the
    // tile.
    ASSERT_TRUE(vmap.MakeExtract(target, 0.5, 0.5, 4, 4));
    const auto objects = ReadObjects(target);
    std::vector<std::string> polygons;
    int looseLines = 0;
    // Objects of other kinds may be in the extract and are passed over; only polygons and lines
    // are judged.
    for (const gobRecPtr& object : objects) {
        if (object->kind == ObjectPolygon)
            polygons.push_back(GetObjectString(object->name));
        if (object->kind == ObjectLine) {
            // The open coastline bounds no face: it stays a line.
            ++looseLines;
            // The vertex was stored as a float, so 0.2 comes back slightly off and an exact
            // comparison would fail.
            EXPECT_NEAR(object->xmin.ToDouble(), 0.2, 1e-6);
        }
    }
    // Together with the line count this shows that edge 2 is gone altogether: its face 3 has no
    // feature, so it gives no polygon, and it does not come back as a loose line either.
    EXPECT_EQ(polygons, std::vector<std::string>{"Atlantis"});
    EXPECT_EQ(looseLines, 1);
}

TEST_F(VmapLibrary, WritesEdgesAsLinesWithTheirFacePairs) {
    WriteBoundaryTile();
    const auto owner = Reader(0);
    Tvmap& vmap = *owner;
    // Has to be set before MakeExtract, which otherwise joins the edges into polygons as in the
    // test above.
    vmap.linesOnly = true;
    const std::string target = m_folder.file("lines.dra");
    ASSERT_TRUE(vmap.MakeExtract(target, 0.5, 0.5, 4, 4));
    const auto objects = ReadObjects(target);
    ASSERT_EQ(objects.size(), 3u);
    // The id is the left face, a bar and the right face: edge 1, written with right 1 and left 2,
    // becomes 2|1. Edge 3 has face 1 on both sides and becomes 1|1.
    EXPECT_EQ(vectortest::Ids(objects), (std::vector<std::string>{"2|1", "3|1", "1|1"}));
    // Edges without a join set keep no name of their own (they read back with their id).
    EXPECT_EQ(GetObjectString(objects[0]->name), "2|1");
    EXPECT_EQ(objects[0]->styleNumber, 0);
    // The name is the part of the column name coastl.lft_id before the dot. The fixture writes no
    // coastline table, so the filled column alone decides both the name and style 3.
    EXPECT_EQ(GetObjectString(objects[2]->name), "coastl");
    EXPECT_EQ(objects[2]->styleNumber, 3);
}

TEST_F(VmapLibrary, SettlementThemesSplitNamedAndUnnamedPoints) {
    WriteSettlementTile();
    struct Row {
        int theme;
        std::vector<std::string> expected; // id:name; an unnamed point reads back named by its id
    } rows[] = {{3, {"1:Springfield"}}, {4, {"2:2", "3:3"}}};
    // Both themes read the same three nodes and share them out without overlap. Node 2 has a
    // feature, but its name UNK counts as no name, so it goes with node 3 to theme 4.
    for (const Row& row : rows) {
        const auto owner = Reader(row.theme);
        Tvmap& vmap = *owner;
        const std::string target = m_folder.file("points" + std::to_string(row.theme) + ".dra");
        ASSERT_TRUE(vmap.MakeExtract(target, 0.5, 0.5, 4, 4));
        std::vector<std::string> found;
        for (const gobRecPtr& object : ReadObjects(target)) {
            EXPECT_EQ(object->kind, ObjectPoint);
            found.push_back(GetObjectString(object->id) + ":" + GetObjectString(object->name));
        }
        EXPECT_EQ(found, row.expected) << "theme " << row.theme;
    }
}

TEST_F(VmapLibrary, AnEmptyBoxWritesNothing) {
    WriteBoundaryTile();
    const auto owner = Reader(0);
    Tvmap& vmap = *owner;
    const std::string target = m_folder.file("none.dra");
    // The fixture has a single tile, at 0 0, so this box finds no folder; the extract then fails
    // before a target file is created.
    EXPECT_FALSE(vmap.MakeExtract(target, 40, 10, 45, 14));
    EXPECT_FALSE(OsFileIsThere(target));
}

} // namespace
