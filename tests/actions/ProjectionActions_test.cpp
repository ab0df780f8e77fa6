// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCatalogue.h"
#include "base/npWait.h"
#include "platform/FileSystem.h"
#include "tests/actions/ActionFixture.h"
#include "tests/actions/DrawingText.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace {

using actiontest::ActionTest;
using actiontest::ReadObjects;

// Checks the coordinate conversions and the world, conic and globe map actions by running scripts
// on small drawings and reading the results back. SetUp writes the projection definitions and a
// drawing whose single line has one vertex for each reference point, so vertex k of an output
// belongs to reference k. Conversions are held to the reference table, within this millimetre or,
// for the datum shift, a metre. Map outputs are compared with each other as text, and the last
// test compares the catalogue entries with fixed strings.
constexpr double kMm = 0.001;
// About 111319.49 metres, the length of one degree on a sphere with the WGS84 equatorial radius.
constexpr double kMetresPerDegree = 6378137.0 * std::numbers::pi / 180;

// Steps pick a projection by its section name, in either letter case, and a datum by its name and
// location joined with a colon, as in "OSGB 1936: Great Britain". The datum refers to its
// ellipsoid by the name in the list at the top.
const char* const kProjections = R"([ellipsoids]
ellipsoids=2
ellipsoid 1=WGS 84,6378137.000,298.257223563
ellipsoid 2=Airy 1830,6377563.396,299.324964600
[datums]
datums=1
[datum 1]
name=OSGB 1936
location=Great Britain
Transform=Molodenski
dx=375
dy=-111
dz=431
da=573.604
df=0.119600236
ellipsoid=Airy 1830
[projection 1]
projection=Transverse Mercator on WGS84
projection code=61
scale factor=0.9996
longitude=-3
latitude=0
easting=500000
northing=0
)";

// A point on WGS84, in the test's grid and on OSGB 1936, from the reference file (made with
// cs2cs; its commands are in the file).
struct Reference {
    // Angles are in degrees, easting and northing in metres. The order is that of the columns in
    // the reference file.
    double longitude, latitude, easting, northing, osgbLongitude, osgbLatitude;
};

// Reads the file afresh on each call. A file that cannot be opened gives an empty list, which the
// check for four rows in the first test turns into a failure.
std::vector<Reference> References() {
    std::vector<Reference> rows;
    std::ifstream file(std::string(KTX_ACTIONS_TEST_DATA) + "/wgs84_to_grid.txt");
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream values(line);
        // Zeroed first, so a line with too few numbers leaves its remaining fields at 0; the row
        // is added all the same.
        Reference row{};
        values >> row.longitude >> row.latitude >> row.easting >> row.northing >> row.osgbLongitude >>
            row.osgbLatitude;
        rows.push_back(row);
    }
    return rows;
}

// The distance in metres between two longitude/latitude points, close enough for millimetres.
double GroundDistance(double longitude1, double latitude1, double longitude2, double latitude2) {
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is half as
    // long, about 55660 metres. The flat formula uses the first point's latitude for both, so it
    // suits only points close together.
    const double east =
        (longitude1 - longitude2) * kMetresPerDegree * std::cos(latitude1 * std::numbers::pi / 180);
    const double north = (latitude1 - latitude2) * kMetresPerDegree;
    return std::hypot(east, north);
}

class ProjectionActions : public ActionTest {
protected:
    // The definitions and the maps folder must exist before a test runs a step, since the tests
    // write their outputs into that folder.
    void SetUp() override {
        ActionTest::SetUp();
        Write("config/projections.ini", kProjections);
        std::filesystem::create_directories(Path("maps"));
        std::string line;
        // Builds "longitude latitude" pairs parted by commas. std::to_string keeps six decimals,
        // and a millionth of a degree is about 0.11 metres on the ground, so reference points with
        // more decimals would break the millimetre checks.
        for (const Reference& row : References())
            line += (line.empty() ? "" : ", ") + std::to_string(row.longitude) + " " +
                    std::to_string(row.latitude);
        m_latLong = Path("maps/wgs84.dra");
        actiontest::WriteObjects(m_latLong, {{ObjectLine, "L1", line}});
    }
    // Gives no vertices unless the file holds exactly one object, so a missing or split line fails
    // the caller's size check before anything is indexed.
    std::vector<std::pair<double, double>> Vertices(const std::string& file) {
        const auto objects = ReadObjects(file);
        return objects.size() == 1 ? objects[0].vertices : std::vector<std::pair<double, double>>{};
    }
    std::string m_latLong;
};

TEST_F(ProjectionActions, WgsToGridAndBackAgreeWithTheReference) {
    // The second step reads what the first one wrote, so both must run in this order within one
    // script. They spell the section name with different capitals on purpose of matching either.
    const std::string grid = Path("maps/grid.dra"), back = Path("maps/back.dra");
    ASSERT_EQ(Run({"code=5101\nsource=" + m_latLong + "\ntarget=" + grid + "\nprojection=Projection 1\n",
                   "code=5102\nsource=" + grid + "\ntarget=" + back + "\nprojection=projection 1\n"}),
              kActionDone)
        << MessageText;
    const auto references = References();
    // Guards the loops below, which would check nothing if the reference file gave no rows.
    ASSERT_EQ(references.size(), 4u);
    const auto projected = Vertices(grid);
    const auto returned = Vertices(back);
    ASSERT_EQ(projected.size(), references.size());
    ASSERT_EQ(returned.size(), references.size());
    for (size_t k = 0; k < references.size(); ++k) {
        const Reference& row = references[k];
        // Grid coordinates are already metres and can be compared directly. The returned ones are
        // degrees, so they go through GroundDistance to be held to the same millimetre.
        EXPECT_NEAR(projected[k].first, row.easting, kMm) << k;
        EXPECT_NEAR(projected[k].second, row.northing, kMm) << k;
        EXPECT_LT(GroundDistance(returned[k].first, returned[k].second, row.longitude, row.latitude), kMm)
            << k;
    }
}

TEST_F(ProjectionActions, ANameWithAColonIsADatum) {
    const std::string osgb = Path("maps/osgb.dra");
    ASSERT_EQ(Run({"code=5101\nsource=" + m_latLong + "\ntarget=" + osgb +
                   "\nprojection=OSGB 1936: Great Britain\n"}),
              kActionDone)
        << MessageText;
    const auto shifted = Vertices(osgb);
    const auto references = References();
    ASSERT_EQ(shifted.size(), references.size());
    // The datum is shifted by the three-parameter Molodenski formulas; the oracle shifts through
    // geocentric coordinates, which agrees to well under a metre.
    for (size_t k = 0; k < references.size(); ++k)
        EXPECT_LT(GroundDistance(shifted[k].first, shifted[k].second, references[k].osgbLongitude,
                                 references[k].osgbLatitude),
                  1.0)
            << k;
    // The appended x gives this run a target of its own, apart from the file converted above. The
    // message has to repeat the name that was not found.
    EXPECT_EQ(Run({"code=5101\nsource=" + m_latLong + "\ntarget=" + osgb + "x\nprojection=Nowhere: Else\n"}),
              kActionFailed);
    EXPECT_NE(MessageText.find("Nowhere: Else"), std::string::npos) << MessageText;
}

TEST_F(ProjectionActions, ProjectionFileTakesTheStepsKeys) {
    const std::string target = Path("maps/local.ini");
    // The old key shows that the [datum] section is replaced as a whole rather than merged, and
    // the second section shows that the rest of the file survives.
    Write("maps/local.ini", "[datum]\nold=1\n[other]\nkept=yes\n");
    ASSERT_EQ(Run({"code=5103\ntarget=" + target + "\nprojection code=61\nscale factor=0.9996\n"}),
              kActionDone);
    EXPECT_EQ(Read(target, "datum", "projection code"), "61");
    EXPECT_EQ(Read(target, "datum", "scale factor"), "0.9996");
    // The step's keys are copied as they stand, the action code included.
    EXPECT_EQ(Read(target, "datum", "code"), "5103");
    EXPECT_EQ(Read(target, "datum", "old"), "(missing)");
    EXPECT_EQ(Read(target, "other", "kept"), "yes");
}

// The objects of a file as text, to compare two outputs.
std::string Content(const std::string& file) {
    // One line per object, its id followed by its vertices at six decimals, so differences smaller
    // than that do not count. A file without objects gives an empty text.
    std::string text;
    for (const auto& object : ReadObjects(file)) {
        text += object.id + ":";
        for (const auto& [x, y] : object.vertices)
            text += " " + std::to_string(x) + "," + std::to_string(y);
        text += "\n";
    }
    return text;
}

TEST_F(ProjectionActions, GraticulesAreEveryFifteenDegreesUnlessGiven) {
    struct Row {
        int32_t code;
        const char* keys;
    };
    // Each row carries the keys its action needs besides target and grid.
    const Row rows[] = {
        {5203, "projection=Mollweide\n"},
        {5212, "min x=-30\nmin y=20\nmax x=40\nmax y=70\n"},
        {5222, "latitude=50\nlongitude=10\n"},
    };
    for (const Row& row : rows) {
        // The spacing becomes part of the file name, as in grid15.dra or grid-2.dra, so the runs
        // do not write over each other. An empty spacing leaves the grid key out altogether. The
        // checks inside are EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        const auto graticule = [&](const std::string& grid) {
            const std::string target = Path("maps/grid" + grid + ".dra");
            EXPECT_EQ(Run({"code=" + std::to_string(row.code) + "\ntarget=" + target + "\n" + row.keys +
                           (grid.empty() ? "" : "grid=" + grid + "\n")}),
                      kActionDone)
                << row.code << " " << MessageText;
            return Content(target);
        };
        const std::string missing = graticule("");
        // Two empty outputs would compare equal below, so the first must be shown to hold
        // something.
        EXPECT_FALSE(missing.empty()) << row.code;
        EXPECT_EQ(missing, graticule("15")) << row.code;
        // A negative spacing falls back to 15 just as a missing one does.
        EXPECT_EQ(missing, graticule("-2")) << row.code;
        // The length of the text stands for the amount drawn: doubling the spacing from 15 to 30
        // must shorten it.
        EXPECT_LT(graticule("30").size(), missing.size())
            << row.code << ": a wider spacing draws fewer lines";
    }
}

TEST_F(ProjectionActions, MapsAndOutlinesAreWrittenWholeOrNotAtAll) {
    const std::string source = Path("maps/world.dra");
    actiontest::WriteObjects(source, {{ObjectPolygon, "land", "-10 40, 20 40, 20 60, -10 60, -10 40"}});
    // Each entry ends in a newline because the source and target keys are appended straight after
    // it.
    for (const char* step : {"code=5201\nprojection=mollweide\n", "code=5202\nprojection=mollweide\n",
                             "code=5210\nbonne=Yes\nmin x=-30\nmin y=20\nmax x=40\nmax y=70\n",
                             "code=5211\nmin x=-30\nmin y=20\nmax x=40\nmax y=70\n",
                             "code=5220\nlatitude=50\nlongitude=5\n", "code=5221\n"}) {
        const std::string target = Path("maps/out.dra");
        // The steps share one target, so it is removed first; otherwise the output of the step
        // before could pass for this one's.
        std::filesystem::remove(target);
        ASSERT_EQ(Run({std::string(step) + "source=" + source + "\ntarget=" + target + "\n"}), kActionDone)
            << step << MessageText;
        EXPECT_FALSE(ReadObjects(target).empty()) << step;
    }
    // The bonne and conic maps differ; so do a globe's views from two centres.
    const auto map = [&](const std::string& step) {
        const std::string target = Path("maps/map.dra");
        EXPECT_EQ(Run({step + "source=" + source + "\ntarget=" + target + "\n"}), kActionDone) << step;
        return Content(target);
    };
    const std::string box = "min x=-30\nmin y=20\nmax x=40\nmax y=70\n";
    EXPECT_NE(map("code=5210\nbonne=yes\n" + box), map("code=5210\nbonne=no\n" + box));
    EXPECT_NE(map("code=5220\nlatitude=50\nlongitude=5\n"), map("code=5220\nlatitude=0\nlongitude=90\n"));

    // A source that cannot be read leaves the old target.
    const std::string target = Path("maps/kept.dra");
    // The point OLD marks the earlier content. If it is still the only id afterwards, neither the
    // failed nor the stopped run touched the target.
    actiontest::WriteObjects(target, {{ObjectPoint, "OLD", "0 0"}});
    EXPECT_EQ(Run({"code=5201\nprojection=mollweide\nsource=" + Path("maps/gone.dra") + "\ntarget=" + target +
                   "\n"}),
              kActionFailed);
    EXPECT_EQ(actiontest::Ids(target), std::vector<std::string>{"OLD"});
    // So does a run the user stopped.
    const std::string script =
        Write("stopped.act", "[script]\ntype=action\n[step 1]\ncode=5201\nprojection=mollweide\n"
                             "source=" +
                                 source + "\ntarget=" + target + "\n");
    {
        // The scope provides the window on which the stop is set. The flag is raised before the
        // action starts, so the run meets it already set, and the closing brace ends the scope
        // before the results are checked.
        const TprogressScope progress("Create world map", 1);
        ProgressWindow()->aborted = true;
        EXPECT_EQ(DispatchAction(5201, script, "step 1", kActionRun), kActionFailed);
    }
    EXPECT_NE(MessageText.find("cancelled"), std::string::npos) << MessageText;
    EXPECT_EQ(actiontest::Ids(target), std::vector<std::string>{"OLD"});
    // Looks through the target folder itself, so a partly written file left by the failed or the
    // stopped run would show up.
    for (const std::string& name : platform::FolderEntries(Path("maps")))
        EXPECT_EQ(name.find("worldmap"), std::string::npos) << name << " was left behind";
}

TEST_F(ProjectionActions, GlobeDialogueNeedsTheWorldMap) {
    // The action still answers kActionDone without the map; the one text it shows is what tells
    // the user.
    ASSERT_EQ(Run({"code=5230\n"}), kActionDone);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0],
              "This requires the world map file \"llworld.dra\". This file is downloadable from our web "
              "site. It should be placed in the same directory as the program file (ktx.exe)");
}

TEST_F(ProjectionActions, CatalogueEntries) {
    // Parameter lists end each line with a carriage return and a line feed, and have two spaces
    // before the exclamation mark. They are compared exactly, so the spacing counts.
    const std::string convert = "source=  !required\r\ntarget=  !required\r\nprojection=  !required\r\n";
    const std::string conic =
        "source=  !required\r\ntarget=  !required\r\nbonne=yes  !optional, default=no\r\n"
        "min x=  !required\r\nmin y=  !required\r\nmax x=  !required\r\nmax y=  !required\r\n";
    const struct {
        int32_t code;
        const char* title;
        const char* date;
        std::string lines;
    } rows[] = {
        {5101, "WGS84 to XY", "5/2/2001", convert},
        {5102, "XY to WGS84", "5/2/2001", convert},
        {5103, "Create projection file", "5/2/2001", "see manual\r\n"},
        {5201, "Create world map", "5/2/2001", convert},
        {5202, "Create world map extent", "5/2/2001", convert},
        {5203, "Create world map grid", "5/2/2001", convert},
        {5210, "Create conic map", "5/2/2001", conic},
        {5211, "Create conic map extent", "5/2/2001", conic},
        {5212, "Create conic map grid", "5/2/2001", conic},
        {5220, "Create globe", "5/2/2001",
         "source=  !required\r\ntarget=  !required\r\nlatitude=  !required\r\nlongitude=  !required\r\n"},
        {5221, "Create globe extent", "5/2/2001", "source=  !required\r\ntarget=  !required\r\n"},
        {5222, "Create globe grid", "5/2/2001",
         "source=  !required\r\ntarget=  !required\r\ngrid=  !optional, default=15\r\nlatitude=  "
         "!required\r\n"
         "longitude=  !required\r\n"},
        {5230, "Globe dialogue box", "3/3/2001", ""},
    };
    // Must come before the loop, which looks up both the text file and the ini file of the
    // catalogue.
    ASSERT_TRUE(WriteActionCatalogue(Path("codes.txt")));
    const std::string catalogue = m_folder.read("codes.txt");
    for (const auto& row : rows) {
        const std::string code = std::to_string(row.code);
        // The leading line break ties the code to the start of a line, so it cannot match the tail
        // of a longer number or part of a title.
        EXPECT_NE(catalogue.find("\r\n" + code + ",yes," + row.title + "\r\n"), std::string::npos) << code;
        // These actions have no params entry and stand in none of the four sections below.
        EXPECT_EQ(Read(CatalogueIniPath(), "Action " + code, "params"), "(missing)") << code;
        for (const char* section : {"live", "vector", "mono bitmap", "colour bitmap"})
            EXPECT_EQ(Read(CatalogueIniPath(), section, code), "(missing)") << code << " " << section;
        ASSERT_TRUE(WriteActionParameterList(row.code, Path("list.txt")));
        // The same list.txt is written again for each code, so it is compared before the next row
        // replaces it.
        EXPECT_EQ(m_folder.read("list.txt"), "Last updated: " + std::string(row.date) + "\r\n" + row.lines)
            << code;
    }
}

} // namespace
