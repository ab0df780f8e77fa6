// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngReproject.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/KeyState.h"
#include "platform/MessageService.h"
#include "tests/geodesy/GeodesyFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kMm = 0.001;
constexpr double kMetresPerDegree = 6378137.0 * std::numbers::pi / 180;

// "projections.ini": the datums of the shared settings and the projections the files go through.
const std::string kProjections = std::string(kDatumSettings) + R"(
[datums]
datums=3

[projection 1]
projection=Transverse Mercator on WGS84
projection code=61
scale factor=0.9996
longitude=-3
latitude=0
easting=500000
northing=0

[projection 2]
projection=Undefined XY
projection code=101

[use os]
projection=National Grid
projection code=5
)";

// Longitude and latitude on WGS84, and their grid in [projection 1] from
// printf -- '-3.5 51.2\n-2.9 52.05\n-3.25 53.7\n-1.0 50.5\n' | cs2cs -f %.4f +proj=longlat
//   +datum=WGS84 +to +proj=tmerc +lat_0=0 +lon_0=-3 +k=0.9996 +x_0=500000 +y_0=0 +datum=WGS84
// Within about 0.57° of the central meridian the converter's guarded square takes the square
// of the longitude difference squared as 0, which drops the fourth-power term of the northing:
// up to 2 mm there.
constexpr double kNearMeridian = 0.002;
struct ReferencePoint {
    double longitude, latitude, easting, northing, tolerance;
};
constexpr ReferencePoint kReference[] = {
    {-3.5, 51.2, 465066.3450, 5672184.8198, kNearMeridian},
    {-2.9, 52.05, 506857.4026, 5766604.0975, kMm},
    {-3.25, 53.7, 483495.0324, 5950173.3770, kMm},
    {-1.0, 50.5, 641836.6547, 5596135.9168, kMm},
};

struct Vertex {
    long double x, y;
};

// One object's kind, name and vertices as they were read back.
struct ObjectRead {
    uint8_t kind;
    std::string name;
    std::vector<Vertex> vertices;
    long double minX, minY, maxX, maxY;
};

class ReprojectionTest : public ::testing::Test {
protected:
    ReprojectionTest() : folders(folder.path()), oldTemp(TempFolder()) {
        folder.write("projections.ini", kProjections);
        platform::MakeFolder(folder.file("temp"));
        SetTempFolder(folder.file("temp/"));
        platform::ClearRecordedMessages();
        ClearReprojectionLogLines();
    }
    ~ReprojectionTest() override {
        SetTempFolder(oldTemp);
        platform::ReleaseAllKeys();
    }

    // A drawing file of the objects, each given as kind and coordinate text.
    std::string WriteDrawing(const std::string& name,
                             const std::vector<std::pair<uint8_t, std::string>>& objects) {
        const std::string path = folder.file(name);
        Tvector writer;
        EXPECT_TRUE(writer.CreateFile(path));
        int number = 0;
        for (const auto& [kind, text] : objects) {
            gobRecPtr object = ObjectFromText(kind, text);
            SetObjectString(object->name, "object " + std::to_string(++number));
            if (object->count > 0)
                RecalcObjectExtents(object.get());
            EXPECT_TRUE(writer.WriteObject(object.get()));
        }
        writer.Close();
        return path;
    }

    static std::vector<ObjectRead> ReadDrawing(const std::string& path) {
        std::vector<ObjectRead> objects;
        Tvector reader;
        if (!reader.Open(path))
            return objects;
        gobRecPtr object = NewObjectRecord();
        while (reader.ReadObject(object.get())) {
            ObjectRead read{
                object->kind, GetObjectString(object->name), {}, object->xmin, object->ymin, object->xmax,
                object->ymax};
            for (const gobNodeRec* vertex = object->first.get(); vertex != nullptr;
                 vertex = vertex->next.get())
                read.vertices.push_back({vertex->x, vertex->y});
            objects.push_back(read);
        }
        return objects;
    }

    // The reference points as a line in longitude and latitude, or in the grid of [projection 1].
    std::string ReferenceLine(bool grid) const {
        std::string text;
        for (const ReferencePoint& point : kReference) {
            if (!text.empty())
                text += ", ";
            text += grid ? std::to_string(point.easting) + " " + std::to_string(point.northing)
                         : std::to_string(point.longitude) + " " + std::to_string(point.latitude);
        }
        return text;
    }

    // The largest distance between the vertices of two files of the same objects, in the units
    // of the files; a difference in the objects' shape is a failure.
    static long double LargestMove(const std::vector<ObjectRead>& before,
                                   const std::vector<ObjectRead>& after) {
        EXPECT_EQ(before.size(), after.size());
        long double largest = 0;
        for (size_t object = 0; object < std::min(before.size(), after.size()); ++object) {
            EXPECT_EQ(before[object].vertices.size(), after[object].vertices.size());
            for (size_t i = 0; i < std::min(before[object].vertices.size(), after[object].vertices.size());
                 ++i) {
                const Vertex& a = before[object].vertices[i];
                const Vertex& b = after[object].vertices[i];
                largest = std::max(largest, std::hypot(a.x - b.x, a.y - b.y));
            }
        }
        return largest;
    }

    // The files of the test folder, without the settings and the temporary folder.
    std::vector<std::string> FolderFiles() const {
        std::vector<std::string> names;
        for (const std::string& name : platform::FolderEntries(folder.path())) {
            if (name != "projections.ini" && name != "temp")
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempFolder folder;
    ScopedProgramFolders folders;
    std::string oldTemp;
};

TEST_F(ReprojectionTest, LatLongToGridAgreesWithCs2cs) {
    const std::string source = WriteDrawing("wgs84.dra", {{ObjectLine, ReferenceLine(false)}});
    ASSERT_TRUE(LatLongFileToGrid(source, folder.file("grid.dra"), "projection 1"));
    const std::vector<ObjectRead> grid = ReadDrawing(folder.file("grid.dra"));
    ASSERT_EQ(grid.size(), 1u);
    ASSERT_EQ(grid[0].vertices.size(), std::size(kReference));
    for (size_t i = 0; i < std::size(kReference); ++i) {
        EXPECT_NEAR(static_cast<double>(grid[0].vertices[i].x), kReference[i].easting,
                    kReference[i].tolerance)
            << i;
        EXPECT_NEAR(static_cast<double>(grid[0].vertices[i].y), kReference[i].northing,
                    kReference[i].tolerance)
            << i;
    }
    // The extents are those of the new vertices, as the drawing file keeps them (to 1 cm).
    EXPECT_NEAR(static_cast<double>(grid[0].minX), 465066.3450, 0.01);
    EXPECT_NEAR(static_cast<double>(grid[0].maxY), 5950173.3770, 0.01);
    EXPECT_EQ(grid[0].name, "object 1");
}

TEST_F(ReprojectionTest, GridToLatLongAndBackKeepsEveryVertex) {
    const std::string source = WriteDrawing("grid.dra", {{ObjectLine, ReferenceLine(true)}});
    ASSERT_TRUE(GridFileToLatLong(source, folder.file("ll.dra"), "projection 1"));
    const std::vector<ObjectRead> latLong = ReadDrawing(folder.file("ll.dra"));
    ASSERT_EQ(latLong.size(), 1u);
    // Longitude in x, latitude in y, in degrees.
    for (size_t i = 0; i < std::size(kReference); ++i) {
        const double tolerance = kReference[i].tolerance / kMetresPerDegree;
        EXPECT_NEAR(static_cast<double>(latLong[0].vertices[i].x), kReference[i].longitude, tolerance) << i;
        EXPECT_NEAR(static_cast<double>(latLong[0].vertices[i].y), kReference[i].latitude, tolerance) << i;
    }
    ASSERT_TRUE(LatLongFileToGrid(folder.file("ll.dra"), folder.file("back.dra"), "projection 1"));
    EXPECT_LT(LargestMove(ReadDrawing(source), ReadDrawing(folder.file("back.dra"))), kNearMeridian);

    // A polygon with an island and a point, clear of the band along the central meridian.
    const std::string shapes =
        WriteDrawing("shapes.dra", {{ObjectPolygon, "430000 5680000, 440000 5680000, 440000 5690000; "
                                                    "432000 5682000, 434000 5682000, 434000 5684000"},
                                    {ObjectPoint, "500000 5800000"}});
    ASSERT_TRUE(GridFileToLatLong(shapes, folder.file("shapes ll.dra"), "projection 1"));
    ASSERT_TRUE(
        LatLongFileToGrid(folder.file("shapes ll.dra"), folder.file("shapes back.dra"), "projection 1"));
    const std::vector<ObjectRead> back = ReadDrawing(folder.file("shapes back.dra"));
    EXPECT_LT(LargestMove(ReadDrawing(shapes), back), kMm);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].kind, ObjectPolygon);
    EXPECT_EQ(back[1].kind, ObjectPoint);
}

TEST_F(ReprojectionTest, NationalGridThereAndBackWithinACentimetre) {
    const std::string source =
        WriteDrawing("os.dra", {{ObjectLine, "331445 233979, 530000 180000, 250000 700000, 420000 560000"},
                                {ObjectPoint, "385000 801000"}});
    ASSERT_TRUE(GridFileToLatLongSpec(source, folder.file("ll.dra"), "OSGB"));
    // cs2cs -f %.3f EPSG:27700 EPSG:4326 puts 331445, 233979 at 3.0000° W, 52.0000° N; the
    // built-in shift is good to a few metres.
    const std::vector<ObjectRead> latLong = ReadDrawing(folder.file("ll.dra"));
    ASSERT_EQ(latLong.size(), 2u);
    EXPECT_NEAR(static_cast<double>(latLong[0].vertices[0].x), -3, 5 / kMetresPerDegree);
    EXPECT_NEAR(static_cast<double>(latLong[0].vertices[0].y), 52, 5 / kMetresPerDegree);
    ASSERT_TRUE(LatLongFileToGridSpec(folder.file("ll.dra"), folder.file("back.dra"), "osgb"));
    EXPECT_LT(LargestMove(ReadDrawing(source), ReadDrawing(folder.file("back.dra"))), 0.01);
}

TEST_F(ReprojectionTest, MolodenskyThereAndBackWithinFiveCentimetres) {
    const std::string source = WriteDrawing("wgs84.dra", {{ObjectLine, "-3.5 51.2, -1.0 50.5"}});
    ASSERT_TRUE(Wgs84FileToDatum(source, folder.file("osgb36.dra"), "datum 1"));
    // printf -- '-3.5 51.2\n-1.0 50.5\n' | cs2cs -f %.9f +proj=longlat +datum=WGS84 +to
    //   +proj=longlat +ellps=airy +towgs84=375,-111,431
    // (a geocentric translation, which the Molodensky formulas follow to centimetres)
    const std::vector<ObjectRead> shifted = ReadDrawing(folder.file("osgb36.dra"));
    ASSERT_EQ(shifted.size(), 1u);
    const double tolerance = 0.5 / kMetresPerDegree;
    EXPECT_NEAR(static_cast<double>(shifted[0].vertices[0].x), -3.498742291, tolerance);
    EXPECT_NEAR(static_cast<double>(shifted[0].vertices[0].y), 51.199554949, tolerance);
    EXPECT_NEAR(static_cast<double>(shifted[0].vertices[1].x), -0.998527851, tolerance);
    EXPECT_NEAR(static_cast<double>(shifted[0].vertices[1].y), 50.499459208, tolerance);

    ASSERT_TRUE(DatumFileToWgs84(folder.file("osgb36.dra"), folder.file("back.dra"), "datum 1"));
    EXPECT_LT(LargestMove(ReadDrawing(source), ReadDrawing(folder.file("back.dra"))),
              0.05 / kMetresPerDegree);
}

TEST_F(ReprojectionTest, ProjectionTextNamingADatumShiftsThroughIt) {
    const std::string source = WriteDrawing("osgb36.dra", {{ObjectPoint, "-3.498742291 51.199554949"}});
    // From the datum to WGS84 on the way to latitude/longitude, from WGS84 to it on the way back.
    ASSERT_TRUE(GridFileToLatLongSpec(source, folder.file("wgs84.dra"), "OSGB 1936: Great Britain"));
    const std::vector<ObjectRead> wgs84 = ReadDrawing(folder.file("wgs84.dra"));
    ASSERT_EQ(wgs84.size(), 1u);
    EXPECT_NEAR(static_cast<double>(wgs84[0].vertices[0].x), -3.5, 0.5 / kMetresPerDegree);
    EXPECT_NEAR(static_cast<double>(wgs84[0].vertices[0].y), 51.2, 0.5 / kMetresPerDegree);
    ASSERT_TRUE(
        LatLongFileToGridSpec(folder.file("wgs84.dra"), folder.file("back.dra"), "OSGB 1936: Great Britain"));
    EXPECT_LT(LargestMove(ReadDrawing(source), ReadDrawing(folder.file("back.dra"))),
              0.05 / kMetresPerDegree);

    // A datum that is not in the settings converts nothing.
    EXPECT_FALSE(GridFileToLatLongSpec(source, folder.file("none.dra"), "OSGB 1936: Ireland"));
    EXPECT_FALSE(FileIsThere(folder.file("none.dra")));
    ASSERT_FALSE(ReprojectionLogLines().empty());
    EXPECT_EQ(ReprojectionLogLines().back(),
              "osgb36.dra: no datum \"OSGB 1936: Ireland\" in projections.ini");
}

TEST_F(ReprojectionTest, FileConvertedOntoItselfLeavesOneFileAndNoTemporaryOne) {
    const std::string source = WriteDrawing("roads.dra", {{ObjectLine, ReferenceLine(false)}});
    ASSERT_TRUE(LatLongFileToGrid(source, source, "projection 1"));
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"roads.dra"});
    EXPECT_TRUE(platform::FolderEntries(TempFolder()).empty());
    const std::vector<ObjectRead> grid = ReadDrawing(source);
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_NEAR(static_cast<double>(grid[0].vertices[3].x), kReference[3].easting, kMm);
    // The overwrite was asked about once.
    EXPECT_EQ(platform::RecordedMessages().size(), 1u);
}

TEST_F(ReprojectionTest, WhatAKilledRunLeftBesideTheTargetIsNotPutInPlace) {
    const std::string source = WriteDrawing("wgs84.dra", {{ObjectLine, ReferenceLine(false)}});
    folder.write("roads.shp", "the user's own shapefile");
    // A run to "roads.shp" killed before its set was put in place.
    folder.write(".roads.tempconvert.shp", "killed run");
    folder.write(".roads.tempconvert.dbf", "killed run");
    ASSERT_TRUE(LatLongFileToGrid(source, folder.file("roads.dra"), "projection 1"));
    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"roads.dra", "roads.shp", "wgs84.dra"}));
    EXPECT_EQ(folder.read("roads.shp"), "the user's own shapefile");
    EXPECT_NEAR(static_cast<double>(ReadDrawing(folder.file("roads.dra"))[0].vertices[3].x),
                kReference[3].easting, kMm);
}

TEST_F(ReprojectionTest, NamesDifferingInCaseAreTwoFiles) {
    const std::string source = WriteDrawing("Roads.dra", {{ObjectLine, ReferenceLine(false)}});
    // Written past the file layer, which takes a missing name for one of another case.
    const std::string target = folder.write("roads.dra", folder.read("Roads.dra"));
    ASSERT_TRUE(LatLongFileToGrid(source, target, "projection 1"));
    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"Roads.dra", "roads.dra"}));
    EXPECT_NEAR(static_cast<double>(ReadDrawing(source)[0].vertices[3].x), kReference[3].longitude, 1e-9);
    EXPECT_NEAR(static_cast<double>(ReadDrawing(target)[0].vertices[3].x), kReference[3].easting, kMm);
}

TEST_F(ReprojectionTest, FailedRunsLeaveTheOldTargetAsItWas) {
    const std::string source =
        WriteDrawing("wgs84.dra", {{ObjectLine, ReferenceLine(false)}, {ObjectPoint, "0 0"}});
    const std::string target = WriteDrawing("old.dra", {{ObjectPoint, "1 2"}});
    const std::string oldBytes = folder.read("old.dra");

    platform::SetNextMessageAnswer(platform::AnswerNo);
    EXPECT_FALSE(LatLongFileToGrid(source, target, "projection 1"));
    EXPECT_EQ(platform::RecordedMessages().size(), 1u);

    // Undefined XY has no formula: the first vertex does not convert.
    EXPECT_FALSE(LatLongFileToGrid(source, target, "projection 2"));
    EXPECT_EQ(ReprojectionLogLines().back(), "wgs84.dra: object 1 has a vertex that does not convert");

    // Escape held down stops the read before the end of the file.
    platform::SetKeyDown(platform::KeyEscape, true);
    EXPECT_FALSE(LatLongFileToGrid(source, target, "projection 1"));
    platform::SetKeyDown(platform::KeyEscape, false);
    EXPECT_EQ(ReprojectionLogLines().back(), "wgs84.dra: reprojection stopped by Escape after 0 objects");

    EXPECT_FALSE(LatLongFileToGrid(folder.file("missing.dra"), target, "projection 1"));
    EXPECT_FALSE(ReprojectVectorFile(source, target, "projection 1", 4));

    EXPECT_EQ(folder.read("old.dra"), oldBytes);
    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"old.dra", "wgs84.dra"}));
}

TEST_F(ReprojectionTest, KmlSourcesAndGpxTargetsAreNotConverted) {
    const std::string source = WriteDrawing("wgs84.dra", {{ObjectPoint, "-3.5 51.2"}});
    folder.write("track.kml", "<kml/>");
    EXPECT_FALSE(LatLongFileToGrid(folder.file("track.kml"), folder.file("grid.dra"), "projection 1"));
    EXPECT_FALSE(DatumFileToWgs84(source, folder.file("track.gpx"), "datum 1"));
    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"track.kml", "wgs84.dra"}));
    ASSERT_EQ(ReprojectionLogLines().size(), 2u);
    EXPECT_EQ(ReprojectionLogLines()[0], "track.kml: KML files cannot be reprojected in this build");
    EXPECT_EQ(ReprojectionLogLines()[1],
              "track.gpx: GPX files cannot be written by the reprojection in this build");
}

TEST_F(ReprojectionTest, SectionWithoutProjectionConvertsAsTheNationalGrid) {
    const std::string source = WriteDrawing("os.dra", {{ObjectPoint, "331445 233979"}});
    ASSERT_TRUE(GridFileToLatLong(source, folder.file("missing.dra"), "no such section"));
    ASSERT_TRUE(GridFileToLatLong(source, folder.file("os.dra.ll.dra"), "use os"));
    EXPECT_EQ(LargestMove(ReadDrawing(folder.file("missing.dra")), ReadDrawing(folder.file("os.dra.ll.dra"))),
              0);
}

TEST_F(ReprojectionTest, GridToGridGoesThroughLatLongAndDeletesTheScratchFile) {
    const std::string source = WriteDrawing(
        "os.dra", {{ObjectLine, "331445 233979, 420000 560000"}, {ObjectPoint, "385000 801000"}});
    ASSERT_TRUE(GridFileToGrid(source, "osgb", folder.file("tm.dra"), "projection 1"));
    EXPECT_TRUE(platform::FolderEntries(TempFolder()).empty());

    // The same as the two steps done by hand.
    ASSERT_TRUE(GridFileToLatLongSpec(source, folder.file("ll.dra"), "osgb"));
    ASSERT_TRUE(LatLongFileToGrid(folder.file("ll.dra"), folder.file("by hand.dra"), "projection 1"));
    EXPECT_EQ(LargestMove(ReadDrawing(folder.file("tm.dra")), ReadDrawing(folder.file("by hand.dra"))), 0);
    // 3° W, 52° N lies on the central meridian of [projection 1].
    EXPECT_NEAR(static_cast<double>(ReadDrawing(folder.file("tm.dra"))[0].vertices[0].x), 500000, 5);

    // A refused overwrite converts nothing, and the target was asked about once.
    platform::ClearRecordedMessages();
    platform::SetNextMessageAnswer(platform::AnswerNo);
    const std::string before = folder.read("tm.dra");
    EXPECT_FALSE(GridFileToGrid(source, "osgb", folder.file("tm.dra"), "projection 1"));
    EXPECT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(folder.read("tm.dra"), before);
}

} // namespace
