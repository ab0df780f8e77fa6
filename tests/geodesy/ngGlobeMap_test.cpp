// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngGlobeMap.h"

#include "base/bPolyIni.h"
#include "platform/EnhancedMetafile.h"
#include "styles/nEmf.h"
#include "tests/support/TempFolder.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::TempFolder;

using Points = std::vector<std::pair<double, double>>;

// Tests the globe map from end to end: small longitude/latitude drawings are written to a
// temporary folder, projected, and the results read back from disk and compared. Output comes
// either from TglobeMap::Render, which saves globe.dra and globe.emf in the folder it is given, or
// from the ProjectWith functions, which write the one drawing named in the call. Rendering again
// into the same folder replaces both results, so each must be read before the next render. The
// graticule index ranges are the exception and are checked directly, without files.
struct Shape {
    std::string id;
    // Degrees, longitude first and latitude second. Nothing closes the ring later, so the list
    // itself repeats its first point: a rectangle has five points.
    Points points;
};

// A latitude/longitude drawing file of closed polygons.
std::string WriteShapes(const TempFolder& folder, const std::string& name, const std::vector<Shape>& shapes) {
    const std::string path = folder.file(name);
    auto writer = Tvector::CreateOutput(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(writer->open);
    for (const Shape& shape : shapes) {
        gobRecPtr object = NewObjectRecord();
        object->kind = ObjectPolygon;
        SetObjectString(object->id, shape.id);
        for (const auto& [x, y] : shape.points)
            AddObjectNode(object.get(), x, y);
        // The extents depend on the nodes, so this comes after the last node and before the write.
        RecalcObjectExtents(object.get());
        EXPECT_TRUE(writer->WriteObject(object.get()));
    }
    // Callers open the file as soon as they have the path, so writing must be finished here.
    writer->Close();
    return path;
}

struct ReadObject {
    int kind;
    std::string id;
    Points points;
};

// Objects come back in file order, which the tests rely on when they index the result.
std::vector<ReadObject> ReadAll(const std::string& path) {
    std::vector<ReadObject> objects;
    auto reader = Tvector::CreateOpen(path);
    EXPECT_TRUE(reader->open) << path;
    // One record is reused for the whole file, so id and points are copied out before the next
    // read.
    gobRecPtr object = NewObjectRecord();
    while (reader->ReadObject(object.get())) {
        ReadObject read{object->kind, GetObjectString(object->id), {}};
        // Nodes form a linked list owned by the record; the raw pointer only walks it.
        for (gobNodeRec* vertex = object->first.get(); vertex; vertex = vertex->next.get())
            read.points.emplace_back(vertex->x.ToDouble(), vertex->y.ToDouble());
        objects.push_back(std::move(read));
    }
    return objects;
}

// A metafile can hold the same shape as a 16-bit or a 32-bit record, so callers add the counts of
// both types.
size_t CountRecords(const std::string& emfPath, uint32_t type) {
    Temf picture;
    EXPECT_TRUE(picture.LoadFromFile(emfPath)) << picture.FileError();
    size_t count = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& record : picture.Metafile().Records())
        count += record.type == type;
    return count;
}

bool HasBrushColour(const std::string& emfPath, platform::ColourRef colour) {
    Temf picture;
    EXPECT_TRUE(picture.LoadFromFile(emfPath));
    for (const auto& record : picture.Metafile().Records()) {
        // The colour occupies bytes 16 to 19, so a record shorter than 20 bytes cannot be read
        // that far.
        if (record.type != platform::EmrCreateBrushIndirect || record.size < 20)
            continue;
        uint32_t value = 0;
        // Copied byte by byte, since the record data need not be aligned for a 32-bit read.
        std::memcpy(&value, record.bytes + 16, 4); // type, size, handle, style, then the colour
        if (value == colour)
            return true;
    }
    return false;
}

TEST(GlobeMap, GraticuleIndexRules) {
    struct Case {
        const char* label;
        // Used by the meridian rows only; ParallelRange takes no kind, so the parallel rows hold
        // 0.
        int kind;
        double from, to;
        long first, last;
    };
    // Index n stands for the meridian at n times 15°. Lines on the box edge are left out: 0 to 50
    // gives 1 to 3, that is 15°, 30° and 45°. Four of the whole-world rows also expect index 12,
    // the 180° meridian, once and not again as -12. A first index above the last, as in 1 to 0,
    // means no line at all.
    const Case meridians[] = {
        {"whole world", GlobeMercator, -180, 180, -11, 11},
        {"whole world, orthographic", GlobeOrthographic, -180, 180, -11, 12},
        {"whole world, interrupted", GlobeZelvane, -180, 180, -11, 12},
        {"whole world, perspective", GlobePerspective, -180, 180, -11, 12},
        {"whole world, Lambert", GlobeLambert, -180, 180, -11, 12},
        {"from zero", GlobeMercator, 0, 50, 1, 3},
        {"west inside a cell", GlobeMercator, -7, 50, 0, 3},
        {"conic box", GlobeConic, -15, 75, 0, 4},
        {"too narrow for a line", GlobeMercator, 1, 14, 1, 0},
    };
    for (const Case& c : meridians) {
        long first = 0, last = 0;
        TglobeMap::MeridianRange(c.kind, c.from, c.to, 15, first, last);
        EXPECT_EQ(first, c.first) << c.label;
        EXPECT_EQ(last, c.last) << c.label;
    }
    const Case parallels[] = {
        {"whole world", 0, -90, 90, -5, 5},
        {"conic box", 0, 15, 90, 2, 5},
        {"southern box", 0, -50, -20, -3, -1},
        {"southern box ending on a line", 0, -50, -30, -3, -1},
    };
    for (const Case& c : parallels) {
        long first = 0, last = 0;
        TglobeMap::ParallelRange(c.from, c.to, 15, first, last);
        EXPECT_EQ(first, c.first) << c.label;
        EXPECT_EQ(last, c.last) << c.label;
    }
}

TEST(GlobeMap, WholeWorldGraticuleHasTheRuledLines) {
    // Mercator: straight lines, meridians -165 to 165 and parallels -75 to 75.
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(
        ProjectWithGlobeBox("", folder.file("grid.dra"), "mercator", -180, -90, 180, 90, 15, 2, error))
        << error;
    // The source name was empty, so the drawing holds the graticule and nothing else.
    const std::vector<ReadObject> lines = ReadAll(folder.file("grid.dra"));
    // Indices -11 to 11 make 23 meridians, and -5 to 5 make 11 parallels.
    ASSERT_EQ(lines.size(), 23u + 11u);
    for (const ReadObject& line : lines) {
        EXPECT_EQ(line.kind, ObjectLine);
        EXPECT_EQ(line.points.size(), 2u);
    }
    // Length of one degree on a sphere of radius 6378137 m, about 111319.49 m.
    const double metresPerDegree = 6378137 * std::numbers::pi / 180;
    // Meridians are written before parallels and from west to east, so entry 0 is -165° and entry
    // 22 is 165°.
    EXPECT_NEAR(lines.front().points[0].first, -165 * metresPerDegree, 0.01);
    EXPECT_NEAR(lines[22].points[0].first, 165 * metresPerDegree, 0.01);
    // Orthographic: 180 as well, and every line stops at the rim (no far-side point written).
    ASSERT_TRUE(ProjectWithOrthographic("", folder.file("ortho.dra"), 2, 15, 0, 0, error)) << error;
    for (const ReadObject& line : ReadAll(folder.file("ortho.dra")))
        for (const auto& [x, y] : line.points)
            EXPECT_LE(std::hypot(x, y), 6378137 + 0.01);
}

TEST(GlobeMap, FarSideObjectsAreDroppedFromBothResults) {
    TempFolder folder;
    const std::string source =
        WriteShapes(folder, "world.dra",
                    {{"near", {{-10, -10}, {-10, 10}, {10, 10}, {10, -10}, {-10, -10}}},
                     {"far", {{160, -10}, {160, 10}, {175, 10}, {175, -10}, {160, -10}}},
                     {"limb", {{80, 0}, {80, 10}, {100, 10}, {100, 0}, {80, 0}}}});
    TglobeMap map;
    map.SetKind(GlobeOrthographic);
    // With the centre at 0, 0 the rim on the equator lies at 90° either side. "far" starts at 160°
    // and is wholly behind it, while "limb" runs from 80° to 100° and straddles it.
    map.projection.SetCentre(0, 0);
    map.sourceFile = source;
    // Without sea and grid, the drawing can contain only objects from the source.
    map.showSea = map.showGrid = false;
    const TglobeMap::Outcome outcome = map.Render(400, 400, folder.path());
    EXPECT_TRUE(outcome.complete);
    const std::vector<ReadObject> objects = ReadAll(folder.file("globe.dra"));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].id, "near");
    EXPECT_EQ(objects[1].id, "limb"); // partly visible: kept, its far points on the rim
    // The white page and the two kept objects.
    EXPECT_EQ(CountRecords(folder.file("globe.emf"), platform::EmrPolygon16) +
                  CountRecords(folder.file("globe.emf"), platform::EmrPolygon),
              3u);
}

TEST(GlobeMap, OnlyTrimmedObjectsAreDensified) {
    // A conic map of the box -15..75, 15..90: a country across the west edge is cut there and
    // densified to 1° steps, one wholly inside keeps its long sides.
    TempFolder folder;
    const std::string source = WriteShapes(folder, "world.dra",
                                           {{"across", {{-30, 30}, {-30, 40}, {0, 40}, {0, 30}, {-30, 30}}},
                                            {"inside", {{20, 30}, {20, 40}, {40, 40}, {40, 30}, {20, 30}}}});
    std::string error;
    ASSERT_TRUE(ProjectWithGlobeBox(source, folder.file("conic.dra"), "conic", -15, 15, 75, 90, 15, 0, error))
        << error;
    const std::vector<ReadObject> objects = ReadAll(folder.file("conic.dra"));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].id, "across");
    // 15° + 10° + 15° + 10° of outline in steps of at most 1°.
    EXPECT_GE(objects[0].points.size(), 50u);
    // It spans 20 to 40 and 30 to 40, within the box on all sides, so its five points are neither
    // cut nor added to.
    EXPECT_EQ(objects[1].id, "inside");
    EXPECT_EQ(objects[1].points.size(), 5u);
}

TEST(GlobeMap, GridActionEqualsTheDialogsGraticule) {
    TempFolder folder;
    std::string error;
    // This call takes the centre as latitude 50, then longitude 10; SetCentreDegrees below takes
    // longitude first.
    ASSERT_TRUE(ProjectWithOrthographic("", folder.file("action.dra"), 2, 15, 50, 10, error)) << error;

    const std::string settings = folder.write("globe.ini", "[globe]\northo long=10\northo lat=50\n");
    TglobeMap map;
    map.settingsFile = settings;
    map.SetKind(GlobeOrthographic);
    map.SetCentreDegrees(IniDoubleOr(settings, "globe", "ortho long", 0),
                         IniDoubleOr(settings, "globe", "ortho lat", 0));
    // The sea would add an object that the action's drawing does not have.
    map.showSea = false;
    // No source file is set, and that still counts as a complete render.
    EXPECT_TRUE(map.Render(400, 400, folder.path()).complete);

    const std::vector<ReadObject> action = ReadAll(folder.file("action.dra"));
    const std::vector<ReadObject> dialog = ReadAll(folder.file("globe.dra"));
    // Two empty drawings would otherwise pass as equal.
    ASSERT_FALSE(action.empty());
    ASSERT_EQ(action.size(), dialog.size());
    // Coordinates are compared exactly, with no tolerance, so both routes must do the same
    // arithmetic. The size check above keeps the index valid for both lists.
    for (size_t i = 0; i < action.size(); ++i)
        EXPECT_EQ(action[i].points, dialog[i].points) << i;
}

TEST(GlobeMap, AFailedStageIsReportedAndTheRestIsStillSaved) {
    TempFolder folder;
    TglobeMap map;
    map.SetKind(GlobeMiller);
    // The folder exists but the file was never written, so only the source stage can fail.
    map.sourceFile = folder.file("missing.dra");
    const TglobeMap::Outcome outcome = map.Render(400, 400, folder.path());
    EXPECT_FALSE(outcome.complete);
    // Must stop the test on a mismatch, because the next line reads the first entry.
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_NE(outcome.failures[0].find("missing.dra"), std::string::npos) << outcome.failures[0];
    // The sea and the graticule were drawn and saved all the same.
    const std::vector<ReadObject> objects = ReadAll(folder.file("globe.dra"));
    // One sea polygon, 23 meridians and 11 parallels: 35 objects, none from the missing source.
    EXPECT_EQ(objects.size(), 1u + 23u + 11u);
    EXPECT_GE(CountRecords(folder.file("globe.emf"), platform::EmrPolyline16) +
                  CountRecords(folder.file("globe.emf"), platform::EmrPolyline),
              34u);
}

TEST(GlobeMap, CountryColoursComeFromTheSettingsWithoutTheColoursPage) {
    TempFolder folder;
    const std::string source = WriteShapes(folder, "world.dra",
                                           {{"FR", {{0, 43}, {0, 50}, {7, 50}, {7, 43}, {0, 43}}},
                                            {"ES", {{-9, 36}, {-9, 43}, {3, 43}, {3, 36}, {-9, 36}}}});
    TglobeMap map;
    // A key equal to an object's id sets that object's colour, so FR gets 10, 20, 30. ES has no
    // key and takes the general "colour" entry, 40, 50, 60.
    map.settingsFile = folder.write("globe.ini", "[globe]\nFR=10,20,30\ncolour=40,50,60\n");
    map.SetKind(GlobeMercator);
    map.sourceFile = source;
    map.showSea = map.showGrid = false;
    EXPECT_TRUE(map.Render(400, 400, folder.path()).complete);
    EXPECT_TRUE(HasBrushColour(folder.file("globe.emf"), platform::RgbColour(10, 20, 30)));
    EXPECT_TRUE(HasBrushColour(folder.file("globe.emf"), platform::RgbColour(40, 50, 60)));
    // Without a settings file (the actions) the countries keep the plain colour.
    map.settingsFile.clear();
    // The same map object is rendered again, which also shows that no colour from the first run is
    // carried over.
    EXPECT_TRUE(map.Render(400, 400, folder.path()).complete);
    EXPECT_FALSE(HasBrushColour(folder.file("globe.emf"), platform::RgbColour(10, 20, 30)));
    EXPECT_TRUE(HasBrushColour(folder.file("globe.emf"), platform::RgbColour(255, 255, 220)));
}

TEST(GlobeMap, EveryKindRendersTheWholeWorld) {
    TempFolder folder;
    // Awkward shapes for a projection: A reaches from 80° south to 80° north, B has a corner at 0,
    // 0, and "polar" goes down to 85° south.
    const std::string source =
        WriteShapes(folder, "world.dra",
                    {{"A", {{-170, -80}, {-170, 80}, {-100, 80}, {-100, -80}, {-170, -80}}},
                     {"B", {{0, 0}, {0, 30}, {60, 30}, {60, 0}, {0, 0}}},
                     {"polar", {{-60, -85}, {-60, -70}, {60, -70}, {60, -85}, {-60, -85}}}});
    for (int kind = 0; kind <= 12; ++kind) {
        // A new map for each kind, so that the box set below for two of them does not carry over
        // to the next.
        TglobeMap map;
        map.SetKind(kind);
        map.sourceFile = source;
        if (kind == GlobeBonne || kind == GlobeConic) {
            // These two kinds are given a limited northern box; the others keep the box the map
            // starts with.
            map.west = -15, map.south = 15, map.east = 75, map.north = 90;
        }
        const TglobeMap::Outcome outcome = map.Render(400, 400, folder.path());
        EXPECT_TRUE(outcome.complete)
            << kind << ": " << (outcome.failures.empty() ? "" : outcome.failures[0]);
        const std::vector<ReadObject> objects = ReadAll(folder.file("globe.dra"));
        // Stops here on an empty drawing, since front() on an empty vector is undefined.
        ASSERT_FALSE(objects.empty()) << kind;
        EXPECT_EQ(objects.front().kind, ObjectPolygon) << kind; // the sea comes first
        for (const ReadObject& object : objects)
            for (const auto& [x, y] : object.points)
                ASSERT_TRUE(std::isfinite(x) && std::isfinite(y)) << kind;
        EXPECT_TRUE(std::isfinite(static_cast<double>(map.scale)) && map.scale > 0) << kind;
    }
}

} // namespace
