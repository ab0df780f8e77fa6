// SPDX-License-Identifier: GPL-3.0-or-later
// The NTF converter and the Land-Line reader of the newer front against GDAL's "UK .NTF" driver
// (`ogrinfo -ro -al -q <file>`), on the same hand-built Land-Line sheet.
#include "formats/niReadNTF.h"

#include "formats/av_LandLine.h"
#include "platform/Process.h"
#include "tests/support/NtfFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::NtfFileBuilder;
using Points = std::vector<std::pair<double, double>>;

// Common form for the objects of both sides. Our two readers fill in layer, text and points; code
// and postcode are set from the peer's output alone.
struct Feature {
    std::string layer;
    std::string code;     // FEAT_CODE or TEXT_CODE
    std::string text;     // TEXT of a name
    std::string postcode; // POSTCODE or UNIT_POSTCODE
    Points points;
};

// "POINT (1 2)", "LINESTRING (1 2,3 4)" or the one ring of "POLYGON ((1 2,3 4,1 2))".
Points ParseGeometry(const std::string& wkt) {
    Points points;
    // Taking the last opening and the first closing bracket gives the innermost list, so "POLYGON
    // ((1 2,3 4,1 2))" yields "1 2,3 4,1 2" just as a plain LINESTRING would. This holds for a
    // polygon with one ring.
    const size_t open = wkt.rfind('(');
    const size_t close = wkt.find(')');
    if (open == std::string::npos || close == std::string::npos) {
        return points;
    }
    std::istringstream in(wkt.substr(open + 1, close - open - 1));
    std::string pair;
    while (std::getline(in, pair, ',')) {
        std::istringstream xy(pair);
        double x = 0, y = 0;
        // Only the first two numbers of a vertex are read, so a height behind them would be passed
        // over.
        xy >> x >> y;
        points.emplace_back(x, y);
    }
    return points;
}

// Goes through the ogrinfo text line by line with two pieces of state: the current layer and the
// last feature begun. An "OGRFeature(" line opens a feature in that layer, and the lines after it
// fill that feature until the next one opens.
std::vector<Feature> PeerFeatures(const std::string& output) {
    std::vector<Feature> features;
    std::istringstream in(output);
    std::string line;
    std::string layer;
    while (std::getline(in, line)) {
        // Gives the value if the line is this string field, otherwise an empty string, so a field
        // with an empty value counts as absent. The type text is part of the key, which keeps TEXT
        // from matching a TEXT_CODE line.
        const auto field = [&line](const char* name) {
            const std::string key = std::string("  ") + name + " (String) = ";
            return line.rfind(key, 0) == 0 ? line.substr(key.size()) : std::string();
        };
        if (line.rfind("Layer name: ", 0) == 0) {
            // "Layer name: " is 12 characters long.
            layer = line.substr(12);
        } else if (line.rfind("OGRFeature(", 0) == 0) {
            features.push_back({layer, {}, {}, {}, {}});
        } else if (features.empty()) {
            // Lines before the first feature have nothing to fill, and back() on an empty vector
            // would be undefined.
            continue;
        } else if (!field("FEAT_CODE").empty()) {
            features.back().code = field("FEAT_CODE");
        } else if (!field("TEXT_CODE").empty()) {
            features.back().code = field("TEXT_CODE");
        } else if (!field("TEXT").empty()) {
            features.back().text = field("TEXT");
        } else if (!field("POSTCODE").empty() || !field("UNIT_POSTCODE").empty()) {
            // A line can match only one of the two names, so the other half of the sum is empty.
            features.back().postcode = field("POSTCODE") + field("UNIT_POSTCODE");
        } else if (line.rfind("  POINT", 0) == 0 || line.rfind("  LINESTRING", 0) == 0 ||
                   line.rfind("  POLYGON ((", 0) == 0) {
            features.back().points = ParseGeometry(line);
        }
    }
    return features;
}

std::string Sheet() {
    NtfFileBuilder file;
    file.Volume(2)
        .Database("LAND-LINE.93")
        .FeatureClass(1, "Building outline")
        .FeatureClass(49, "Spot height");
    // The features below have coordinates relative to this section, whose origin is 415000,
    // 125000. Both sides must add it to agree on the positions.
    file.Section(415000, 125000, 6, 10, 1250);
    std::vector<std::pair<int64_t, int64_t>> wiggle;
    for (int i = 0; i < 12; ++i) {
        // Twelve vertices, 250 apart in x, with y going 3000, 3125, 3250 and starting over: for i
        // = 4 the vertex is 2000, 3125.
        wiggle.emplace_back(1000 + i * 250, 3000 + (i % 3) * 125);
    }
    // Six features, two of each kind, each with its own geometry number. The counts in the test
    // depend on them.
    file.Line(1, 1).Geometry(101, {{1000, 2000}, {3000, 2000}, {3000, 4500}});
    file.Line(2, 21).Geometry(102, wiggle);
    file.Point(3, 49).Geometry(103, {{2500, 2500}});
    file.Point(4, 49).Geometry(104, {{7510, 8020}});
    file.Name(5, 1211, "Church", 35, '4', 900).Geometry(105, {{4000, 4000}});
    file.Name(6, 1211, "Mill Lane", 20, '0', 0).Geometry(106, {{5000, 6000}});
    return file.End().Bytes();
}

// Our objects in the peer's terms: layer, code, text, points.
std::vector<Feature> OursFromTreadNTF(const std::string& path) {
    TreadNTF reader;
    reader.OpenNtfFile(path);
    std::vector<Feature> features;
    auto obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        Feature feature;
        // Any kind that is neither line nor point is taken as a name, which fits this sheet
        // because it holds no other kind.
        feature.layer = obj->kind == ObjectLine    ? "LANDLINE_LINE"
                        : obj->kind == ObjectPoint ? "LANDLINE_POINT"
                                                   : "LANDLINE_NAME";
        // Text is copied for names only. For lines and points it stays empty, as it does on the
        // peer's side when there is no TEXT field.
        if (obj->kind == ObjectText) {
            feature.text = GetObjectString(obj->name);
        }
        for (const gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get()) {
            feature.points.emplace_back(static_cast<double>(v->x), static_cast<double>(v->y));
        }
        features.push_back(feature);
    }
    return features;
}

std::vector<Feature> OursFromTlandLine(const std::string& path) {
    // The reader takes this record at construction and puts each object into it. Declared first,
    // it outlives the reader, and its contents have to be copied before the next ReadObject.
    shapeRec geometry;
    av_LandLine::TlandLine reader(geometry);
    std::vector<Feature> features;
    // A failed open gives an empty list, which the comparison then reports as a difference in the
    // number of features.
    if (!reader.Open(path)) {
        return features;
    }
    while (reader.ReadObject(0, 0, 0, 0)) {
        Feature feature;
        // This reader has its own kind numbers: 2 for a line, 1 for a point and 20 for a text,
        // unlike those in OursFromTreadNTF.
        feature.layer = geometry.kind == 2   ? "LANDLINE_LINE"
                        : geometry.kind == 1 ? "LANDLINE_POINT"
                                             : "LANDLINE_NAME";
        if (geometry.kind == 20) {
            feature.text = reader.Text();
        }
        // Only the first chain is compared. at() throws if an object comes without one, so the
        // test fails instead of reading past the end.
        for (const TxyRec& point : geometry.chains.at(0)) {
            feature.points.emplace_back(point.x, point.y);
        }
        features.push_back(feature);
    }
    return features;
}

// The peer groups its features by layer; ours come in file order. Compare layer by layer.
std::vector<Feature> OfLayer(const std::vector<Feature>& features, const std::string& layer) {
    // Features keep their order within the layer, which lets the comparison pair them by index.
    std::vector<Feature> picked;
    for (const Feature& feature : features) {
        if (feature.layer == layer) {
            picked.push_back(feature);
        }
    }
    return picked;
}

void ExpectSameFeatures(const std::vector<Feature>& ours, const std::vector<Feature>& peer, const char* who) {
    // Only these three layers are compared, so the feature classes the peer lists as features of
    // their own stay out.
    for (const char* layer : {"LANDLINE_LINE", "LANDLINE_POINT", "LANDLINE_NAME"}) {
        SCOPED_TRACE(std::string(who) + " " + layer);
        const auto mine = OfLayer(ours, layer);
        const auto theirs = OfLayer(peer, layer);
        // The size checks must come before the indexed access below. A failed ASSERT leaves only
        // this function, so the caller still goes on to compare the second reader.
        ASSERT_EQ(mine.size(), theirs.size());
        for (size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(mine[i].text, theirs[i].text);
            ASSERT_EQ(mine[i].points.size(), theirs[i].points.size()) << i;
            for (size_t p = 0; p < mine[i].points.size(); ++p) {
                // The peer's numbers have been through decimal text, so a small difference is
                // allowed.
                EXPECT_NEAR(mine[i].points[p].first, theirs[i].points[p].first, 1e-6);
                EXPECT_NEAR(mine[i].points[p].second, theirs[i].points[p].second, 1e-6);
            }
        }
    }
}

TEST(NtfPeer, BothReadersGiveTheCoordinatesAndNamesOgrinfoGives) {
    if (platform::ResolveProgram("ogrinfo").empty()) {
        GTEST_SKIP() << "ogrinfo is not installed";
    }
    testsupport::TempFolder folder;
    const std::string path = folder.write("SU12NE.NTF", Sheet());
    // The output is empty as an optional when the run fails, hence the check before it is taken
    // apart.
    const auto output = platform::RunAndRead("ogrinfo", {"-ro", "-al", "-q", path}, 20000);
    ASSERT_TRUE(output.has_value());
    const auto peer = PeerFeatures(*output);
    ASSERT_EQ(peer.size(), 8u) << *output; // six objects and the two feature classes
    // The sheet gives class 49, and the peer shows it padded to four digits.
    EXPECT_EQ(OfLayer(peer, "LANDLINE_POINT").at(0).code, "0049");
    ExpectSameFeatures(OursFromTreadNTF(path), peer, "TreadNTF");
    ExpectSameFeatures(OursFromTlandLine(path), peer, "TlandLine");
}

// Keeps two cases apart for the callers: no value when ogrinfo gave no output to read, an empty
// list when its output held no feature.
std::optional<std::vector<Feature>> Peer(const std::string& path) {
    const auto output = platform::RunAndRead("ogrinfo", {"-ro", "-al", "-q", path}, 20000);
    if (!output) {
        return std::nullopt;
    }
    return PeerFeatures(*output);
}

// Address-Point and Code-Point: the point and the postcode, which our Code-Point objects carry
// as their id and our Address-Point objects as their name (the default attribute text).
TEST(NtfPeer, PostalPointsHaveThePeersPlaceAndPostcode) {
    if (platform::ResolveProgram("ogrinfo").empty()) {
        GTEST_SKIP() << "ogrinfo is not installed";
    }
    testsupport::TempFolder folder;
    for (const char* database : {"ADDRESS_POINT", "CODE_POINT"}) {
        SCOPED_TRACE(database);
        const std::string path =
            folder.write(std::string(database) + ".ntf", testsupport::PostalPoints(database));
        const auto peer = Peer(path);
        ASSERT_TRUE(peer.has_value());
        // One feature from the peer, and the second ReadObject at the end must give false, so our
        // reader makes exactly one object of the address as well.
        ASSERT_EQ(peer->size(), 1u);
        TreadNTF reader;
        reader.OpenNtfFile(path);
        auto obj = NewObjectRecord();
        ASSERT_TRUE(reader.ReadObject(obj.get()));
        // Checked before points[0] is used, as a geometry line that could not be parsed leaves the
        // list empty.
        ASSERT_EQ(peer->at(0).points.size(), 1u);
        EXPECT_NEAR(static_cast<double>(obj->first->x), peer->at(0).points[0].first, 1e-6);
        EXPECT_NEAR(static_cast<double>(obj->first->y), peer->at(0).points[0].second, 1e-6);
        EXPECT_EQ(GetObjectString(obj->name), peer->at(0).postcode);
        EXPECT_FALSE(reader.ReadObject(obj.get()));
    }
}

// Boundary-Line: the links, and the ring the peer assembles from the polygon's chain (one link
// taken backwards) is the ring of our polygon, vertex for vertex.
TEST(NtfPeer, BoundaryPolygonHasThePeersRing) {
    if (platform::ResolveProgram("ogrinfo").empty()) {
        GTEST_SKIP() << "ogrinfo is not installed";
    }
    testsupport::TempFolder folder;
    const std::string path = folder.write("bl.ntf", testsupport::BoundaryLine(2002));
    const auto peer = Peer(path);
    ASSERT_TRUE(peer.has_value());
    const auto links = OfLayer(*peer, "BL2000_LINK");
    const auto polygons = OfLayer(*peer, "BL2000_POLY");
    // Both counts are needed before the loop below indexes links[0], links[1] and polygons[0].
    ASSERT_EQ(links.size(), 2u);
    ASSERT_EQ(polygons.size(), 1u);
    TreadNTF reader;
    reader.OpenNtfFile(path);
    auto obj = NewObjectRecord();
    // Our reader gives objects in file order, the two links and then the polygon built from them,
    // so the expected features are put in that order.
    for (const Feature& expected : {links[0], links[1], polygons[0]}) {
        ASSERT_TRUE(reader.ReadObject(obj.get()));
        Points ours;
        for (const gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get()) {
            ours.emplace_back(static_cast<double>(v->x), static_cast<double>(v->y));
        }
        // Compared without a tolerance, so the number of vertices, their order and the starting
        // point of the ring must all agree, and the coordinates exactly.
        EXPECT_EQ(ours, expected.points);
    }
    // The record still holds the last object read, the polygon.
    EXPECT_EQ(obj->kind, ObjectPolygon);
    EXPECT_EQ(GetObjectString(obj->name), "Wessex County");
}

// Contours: the peer's profile lines and points, vertex for vertex.
TEST(NtfPeer, ContourLinesAndSpotHeightsLieWhereThePeersDo) {
    if (platform::ResolveProgram("ogrinfo").empty()) {
        GTEST_SKIP() << "ogrinfo is not installed";
    }
    testsupport::TempFolder folder;
    const std::string path = folder.write("contours.ntf", testsupport::Contours("L-F_PROFILE_CON"));
    const auto peer = Peer(path);
    ASSERT_TRUE(peer.has_value());
    const auto lines = OfLayer(*peer, "PROFILE_LINE");
    const auto points = OfLayer(*peer, "PROFILE_POINT");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(points.size(), 1u);
    TreadNTF reader;
    reader.OpenNtfFile(path);
    auto obj = NewObjectRecord();
    // The contour line has to come before the spot height, since our objects are read in turn and
    // matched against this order.
    for (const Feature& expected : {lines[0], points[0]}) {
        ASSERT_TRUE(reader.ReadObject(obj.get()));
        Points ours;
        for (const gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get()) {
            ours.emplace_back(static_cast<double>(v->x), static_cast<double>(v->y));
        }
        // An exact comparison of all vertices: a missing, added or reversed vertex fails it as
        // well as a shifted one.
        EXPECT_EQ(ours, expected.points);
    }
}

// A Landranger height grid: the peer gives a point per cell it reads, from the south-west
// corner up; every one lies on our grid (same origin, cell size and extent).
TEST(NtfPeer, HeightGridCellsLieOnThePeersLattice) {
    if (platform::ResolveProgram("ogrinfo").empty()) {
        GTEST_SKIP() << "ogrinfo is not installed";
    }
    testsupport::TempFolder folder;
    const std::string path = folder.write("dtm.ntf", testsupport::LandrangerGrid());
    const auto peer = Peer(path);
    ASSERT_TRUE(peer.has_value());
    // at(0) below needs a first cell, and the loop would pass without checking anything on an
    // empty list.
    ASSERT_FALSE(peer->empty());
    TreadNTF reader;
    reader.OpenNtfFile(path);
    ASSERT_EQ(peer->at(0).points.size(), 1u);
    // The first cell of the peer is the south-west corner, so it must be the origin of our grid.
    EXPECT_DOUBLE_EQ(peer->at(0).points[0].first, reader.form.originX);
    EXPECT_DOUBLE_EQ(peer->at(0).points[0].second, reader.form.originY);
    for (const Feature& cell : *peer) {
        ASSERT_EQ(cell.points.size(), 1u);
        // Turns a position into a cell number counted from the origin. Three cell widths to the
        // east give exactly 3, while a point half a cell off gives 3.5 and fails the comparison
        // with floor.
        const double column = (cell.points[0].first - reader.form.originX) / reader.cellWidth;
        const double row = (cell.points[0].second - reader.form.originY) / reader.cellHeight;
        EXPECT_EQ(column, std::floor(column));
        EXPECT_EQ(row, std::floor(row));
        // Cells count from 0, so the highest column allowed is gridColumns - 1, and likewise for
        // rows.
        EXPECT_LT(column, reader.gridColumns);
        EXPECT_LT(row, reader.gridRows);
    }
}

} // namespace
