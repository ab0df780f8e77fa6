// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nFrame.h"

#include "app/nMapFrame.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nUnits.h"
#include "layout/nBorder.h"
#include "layout/nPageTemplates.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/TransverseMercator.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

// The keys and values of one section of an ini file, as stored.
std::map<std::string, std::string> SectionOf(const std::string& text, const std::string& section) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inside = line == "[" + section + "]";
            continue;
        }
        const size_t equals = line.find('=');
        if (inside && equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

class FrameRecord : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_linear = LinearUnit;
        LinearUnit = 0;
        page = folder.write("page.geo",
                            "[project]\ntitle=Harbour survey\n[Map]\nboxes=1\n[Map-box 1]\ntype=map\n"
                            "width mm=200\nheight mm=150\n");
    }
    void TearDown() override { LinearUnit = m_linear; }

    testsupport::TempFolder folder;
    std::string page;
    int m_linear = 0;
};

} // namespace

// A box without "frame-" keys holds the whole set with the defaults after one read: every key
// but the preview centre and the title, which are not written back.
TEST_F(FrameRecord, FirstReadWritesTheDefaultsBack) {
    {
        Tframerec frame(page, "Map-box 1");
        EXPECT_EQ(frame.title, "Harbour survey") << "the page's own title";
    }
    std::map<std::string, std::string> keys = SectionOf(folder.read("page.geo"), "Map-box 1");
    keys.erase("type");
    keys.erase("width mm");
    keys.erase("height mm");
    const std::map<std::string, std::string> expected = {
        {"frame-type", "0"},
        {"frame-border colour", "8421504"},
        {"frame-tint", "8"},
        {"frame-grid colour", "16711680"},
        {"frame-grid font colour", "16711680"},
        {"frame-substeps", "6"},
        {"frame-LL colour", "128"},
        {"frame-grid", "1"},
        {"frame-LL grid", "3"},
        {"frame-interval", "1000"},
        {"frame-LL tick", "2.000000"},
        {"frame-grid text height", "2.000000"},
        {"frame-grid font", "Arial"},
        {"frame-division", "10"},
        {"frame-LL interval", "60"},
        {"frame-LL division", "10"},
        {"frame-grid heavy", "10"},
        {"frame-scale metric", "yes"},
        {"frame-scale imperial", "no"},
        {"frame-scale nautical", "no"},
        {"frame-scale width", "100.000000"},
        {"frame-scale font", "Arial"},
        {"frame-scale font size", "2.000000"},
        {"frame-title font", "Arial"},
        {"frame-title font size", "5.000000"},
        {"frame-title bold", "yes"},
        {"frame-title italic", "no"},
        {"frame-title outline", "yes"},
        {"frame-title looseness", "120"},
        {"frame-title default", "yes"},
        {"frame-top font", "Arial"},
        {"frame-top font size", "3.500000"},
        {"frame-top left", ""},
        {"frame-top right", ""},
        {"frame-top bold", "yes"},
        {"frame-bottom font", "Arial"},
        {"frame-bottom font size", "2.500000"},
        {"frame-bottom left", ""},
        {"frame-bottom right", ""},
        {"frame-bottom bold", "no"},
        {"frame-margin font", "Arial"},
        {"frame-margin font size", "1.800000"},
        {"frame-north note", "yes"},
        {"frame-date note", "yes"},
        {"frame-location note", "yes"},
        {"frame-preview width", "210.000000"},
        {"frame-preview height", "297.000000"},
        {"frame-preview scale", "50000.000000"},
        {"frame-projection", "0"},
        {"frame-ellipsoid", "10"},
        {"frame-UTM south option", "no"},
        {"frame-OS figure option", "yes"},
    };
    EXPECT_EQ(keys, expected);

    // The user's imperial unit turns the default bars round.
    LinearUnit = 3;
    const std::string other = folder.write("other.geo", "[Map-box 1]\ntype=map\n");
    Tframerec imperial(other, "Map-box 1");
    EXPECT_FALSE(imperial.scaleMetric);
    EXPECT_TRUE(imperial.scaleImperial);
}

TEST_F(FrameRecord, TheBorderWidthFollowsTheType) {
    IniWriteInteger(page, "Map-box 1", "frame-type", 15);
    IniWriteText(page, "Map-box 1", "frame-border width", "0");
    {
        Tframerec frame(page, "Map-box 1");
        EXPECT_DOUBLE_EQ(frame.borderWidth, 15);
    }
    EXPECT_EQ(SectionOf(folder.read("page.geo"), "Map-box 1")["frame-border width"], "15.000000");

    // A neat line reads its thickness, whatever width a save left behind.
    IniWriteInteger(page, "Map-box 1", "frame-type", 10);
    Tframerec neat(page, "Map-box 1");
    EXPECT_DOUBLE_EQ(neat.borderWidth, 1.5);
    neat.Save(page);
    Tframerec again(page, "Map-box 1");
    EXPECT_DOUBLE_EQ(again.borderWidth, 1.5);
}

TEST_F(FrameRecord, SavingElsewhereWritesAFrameDefinition) {
    IniWriteInteger(page, "Map-box 1", "frame-type", 15);
    Tframerec frame(page, "Map-box 1");
    frame.type = -16;
    frame.topLeft = "Sheet 4";
    const std::string definition = folder.file("harbour.fra");
    frame.Save(definition);
    const auto saved = SectionOf(folder.read("harbour.fra"), "Frame");
    EXPECT_EQ(saved.at("frame-type"), "15");
    EXPECT_EQ(saved.at("frame-top left"), "Sheet 4");
    EXPECT_EQ(saved.at("frame-border width"), "15.000000");
    EXPECT_EQ(saved.count("frame-border thickness"), 0u);
    EXPECT_EQ(SectionOf(folder.read("page.geo"), "Map-box 1").at("frame-type"), "15")
        << "the page is untouched";

    frame.Save(page);
    EXPECT_EQ(SectionOf(folder.read("page.geo"), "Map-box 1").at("frame-top left"), "Sheet 4");
    EXPECT_EQ(SectionOf(folder.read("page.geo"), "Frame").size(), 0u);
}

TEST_F(FrameRecord, MarginsPerType) {
    struct Row {
        const char* label;
        int type;
        const char* topLeft;
        double left, top, bottom;
    };
    // Margin font 1.8, top font 3.5, scale font 2 (one metric bar), bottom font 2.5.
    const Row rows[] = {
        {"no frame", 0, "", 0, 0, 0},
        {"neat line", 10, "", 0, 2.7, 5},
        {"collar", 15, "", 2.7, 2.7, 5},
        {"collar with a top text", 15, "Sheet 4", 2.7, 4.2, 5},
    };
    for (const Row& row : rows) {
        IniWriteInteger(page, "Map-box 1", "frame-type", row.type);
        IniWriteText(page, "Map-box 1", "frame-top left", row.topLeft);
        Tframerec frame(page, "Map-box 1");
        double left = -1, top = -1, bottom = -1, right = -1;
        frame.Margins(left, top, bottom, right);
        EXPECT_NEAR(left, row.left, 1e-9) << row.label;
        EXPECT_NEAR(right, row.left, 1e-9) << row.label;
        EXPECT_NEAR(top, row.top, 1e-9) << row.label;
        EXPECT_NEAR(bottom, row.bottom, 1e-9) << row.label;
        if (row.type == 0)
            EXPECT_EQ(frame.borderWidth, 0) << row.label;
    }
}

TEST_F(FrameRecord, AutomaticIntervalsByScale) {
    struct Row {
        double scale;
        int interval, division, heavy, graticule, graticuleDivisions;
    };
    const Row rows[] = {
        {50000, 1000, 5, 5, 300, 5},
        {49999, 500, 5, 10, 60, 12},
        {99, 1, 5, 10, 1, 10},
        {2500000, 50000, 5, 5, 3600, 12},
        // Past 1:1,000,000,000 the series goes on in the same steps.
        {999999999, 10000000, 5, 5, 54000, 15},
        {1000000000, 50000000, 5, 5, 54000, 15},
        {5000000000, 100000000, 5, 5, 54000, 15},
    };
    Tframerec frame(page, "Map-box 1");
    for (const Row& row : rows) {
        frame.SetAutoIntervals(row.scale);
        EXPECT_EQ(frame.interval, row.interval) << row.scale;
        EXPECT_EQ(frame.division, row.division) << row.scale;
        EXPECT_EQ(frame.gridHeavy, row.heavy) << row.scale;
        EXPECT_EQ(frame.llInterval, row.graticule) << row.scale;
        EXPECT_EQ(frame.llDivision, row.graticuleDivisions) << row.scale;
    }
}

// A raw latitude/longitude map measures its degrees by one length: a degree along the WGS84
// equator.
TEST_F(FrameRecord, DegreesOfARawLatLongMapAreEquatorDegrees) {
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(0, 0, 0, 1, metres);
    EXPECT_NEAR(kFrameMetresPerDegree, metres, 1e-6);
    IniWriteInteger(page, "Map-box 1", "frame-projection", 100);
    Tframerec frame(page, "Map-box 1");
    // 1:0.01 degrees per paper length is 1:1,113.19 in metres: 10 m lines.
    frame.SetAutoIntervals(0.01);
    EXPECT_EQ(frame.interval, AutoGridInterval(0.01 * metres));
}

TEST_F(FrameRecord, AspectOfTheMainMapArea) {
    EXPECT_DOUBLE_EQ(MainMapAspect(page), 200.0 / 150.0) << "no frame: the whole box";
    IniWriteInteger(page, "Map-box 1", "frame-type", 15);
    double width = 0;
    // Collar 15 mm each side, north notes 2.7 mm left and right, date 2.7 mm above, one bar
    // of 5 mm below.
    const double expected = (200 - 2 * 2.7 - 30) / (150 - 2.7 - 5 - 30);
    EXPECT_NEAR(MapAreaOfBox(page, "Map-box 1", width), expected, 1e-9);
    EXPECT_NEAR(width, 200 - 2 * 2.7 - 30, 1e-9);
    EXPECT_NEAR(MainMapAspect(page), expected, 1e-9);
    const std::string plain = folder.write("plain.geo", "[Map]\nboxes=1\n[Map-box 1]\ntype=text\n");
    EXPECT_EQ(MainMapAspect(plain), 0);
}

TEST_F(FrameRecord, FitScaleToLimits) {
    IniWriteText(page, "Map", "x min limit", "1000");
    IniWriteText(page, "Map", "x max limit", "21000");
    IniWriteText(page, "Map", "y min limit", "5000");
    IniWriteText(page, "Map", "y max limit", "10000");
    double x = 0, y = 0;
    // 20 km across 200 mm is 1:100,000; 5 km in 100 mm 1:50,000; the larger, 1 % to spare.
    EXPECT_NEAR(FitScaleToLimits(page, x, y, 100, 200), 101000, 1e-6);
    EXPECT_DOUBLE_EQ(x, 11000);
    EXPECT_DOUBLE_EQ(y, 7500);
}

// A type 15 frame on a UTM page: the map is asked of the main window through "process.ini",
// with the furniture mode set for the drawing and put back; the frame's collar, title and bars
// are drawn; the deviation of grid north is the meridian convergence at the top corners.
TEST_F(FrameRecord, AFramedMapBoxDrawsItsFrameRoundTheMap) {
    IniWriteText(page, "projection", "projection code", "31");
    IniWriteInteger(page, "Map-box 1", "frame-type", 15);
    IniWriteText(page, "Map", "furniture mode", "2");
    testsupport::RecordingCanvas canvas;
    DrawFramedMapBox(canvas, page, "Map-box 1", false, true, true, 10, 150, 200, 0, 0, 50000, 5650000,
                     500000);

    const std::string process = TempFolder() + "process.ini";
    EXPECT_EQ(IniDoubleOr(process, "Map box", "metres per pixel", 0), 5);
    EXPECT_EQ(IniDoubleOr(process, "Map box", "left", 0), 177);
    std::string project;
    IniText(process, "Map box", "project", project);
    EXPECT_EQ(project, page);
    EXPECT_EQ(IniDoubleOr(page, "Map", "furniture mode", 0), 2) << "put back after the drawing";

    std::vector<std::string> texts;
    for (const auto& call : canvas.OfKind("text"))
        texts.push_back(call.text);
    const auto has = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(has("KILOMETRES"));
    EXPECT_TRUE(has("H") && has("a")) << "the spaced title, letter by letter";
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
        return text.rfind("The grid at the western edge of the map is ", 0) == 0;
    }));

    ASSERT_TRUE(FrameDrawing.deviationKnown);
    const GeographicLib::TransverseMercator& utm = GeographicLib::TransverseMercator::UTM();
    for (const bool west : {true, false}) {
        // The top corner of the white band: 15 mm collar, 1.5 mm band in from the outer edge
        // of a 160 x 112.3 mm outer rectangle at 1:50,000.
        const double outerWidth = 200 - 2 * 2.7, outerHeight = 150 - 2.7 - 5;
        const double dx = (west ? -1 : 1) * (outerWidth / 2 - 15) * 50;
        const double dy = (outerHeight / 2 - 15) * 50;
        double latitude = 0, longitude = 0, gamma = 0, k = 0;
        utm.Reverse(3, 500000 + dx - 500000, 5650000 + dy, latitude, longitude, gamma, k);
        EXPECT_NEAR(west ? FrameDrawing.deviationWest : FrameDrawing.deviationEast, -gamma, 0.01)
            << (west ? "west" : "east");
    }
}

// The screen template gives the map window the shape of its main map area.
TEST_F(FrameRecord, TheScreenTemplateShapesTheMap) {
    std::filesystem::create_directories(PageTemplatesFolder());
    const std::string file = PageTemplateFile("screen shape");
    std::filesystem::copy_file(page, file, std::filesystem::copy_options::overwrite_existing);
    IniWriteText(PathOfConfigFile(), "default", "screen template", "screen shape");
    EXPECT_DOUBLE_EQ(ScreenTemplateAspect(), 200.0 / 150.0);
    IniWriteText(PathOfConfigFile(), "default", "screen template", file);
    EXPECT_DOUBLE_EQ(ScreenTemplateAspect(), 200.0 / 150.0) << "a template named by its path";
    IniWriteText(PathOfConfigFile(), "default", "screen template", "");
    EXPECT_EQ(ScreenTemplateAspect(), 0);
    IniDeleteKey(PathOfConfigFile(), "default", "screen template");
    std::filesystem::remove(file);
}

// A type 15 frame at 1:50,000 on a UTM page, as it looks (KTX_UPDATE_GOLDEN=1 writes the picture
// anew): tinted collar with title and corner texts, kilometre grid with its numbers and full
// references, collar ticks and labels, crosses of the graticule, grid-north notes, location note
// and bars. The date note is off, so the picture does not change with the day.
TEST_F(FrameRecord, ACollarFrameLooksAsBefore) {
    IniWriteText(page, "projection", "projection code", "31");
    IniWriteInteger(page, "Map-box 1", "frame-type", 15);
    IniWriteYesNo(page, "Map-box 1", "frame-date note", false);
    IniWriteText(page, "Map-box 1", "frame-top left", "Sheet 4");
    IniWriteText(page, "Map-box 1", "frame-bottom right", "Surveyed 2026");
    QImage image = testsupport::WhiteImage(800, 600);
    {
        platform::PainterCanvas canvas(&image);
        DrawFramedMapBox(canvas, page, "Map-box 1", false, false, true, 4, 150, 200, 0, 0, 50000, 5650000,
                         500000);
    }
    EXPECT_EQ(testsupport::GoldenMismatch(image, std::string(KTX_LAYOUT_TEST_DATA) + "/frame_type15.png"),
              "");
}

// While the map frame is in degrees mode a framed map box leaves its collar graticule out.
TEST_F(FrameRecord, AMapInDegreesHasNoCollarGraticule) {
    IniWriteText(page, "projection", "projection code", "31");
    IniWriteInteger(page, "Map-box 1", "frame-type", 15);
    const auto collarLabels = [&](bool degrees) {
        const bool saved = MapInDegrees;
        MapInDegrees = degrees;
        testsupport::RecordingCanvas canvas;
        DrawFramedMapBox(canvas, page, "Map-box 1", false, false, true, 4, 150, 200, 0, 0, 50000, 5650000,
                         500000);
        MapInDegrees = saved;
        int labels = 0;
        for (const auto& call : canvas.OfKind("text"))
            // A collar label such as 3° 1' E; the location and north notes are longer.
            labels += call.text.size() < 16 && call.text.find("\xC2\xB0 ") != std::string::npos ? 1 : 0;
        return labels;
    };
    EXPECT_GT(collarLabels(false), 0);
    EXPECT_EQ(collarLabels(true), 0);
}

// A project that asks for its own template on the screen gets that template's shape; otherwise
// the screen template's.
TEST_F(FrameRecord, AProjectsOwnTemplateShapesTheMap) {
    IniWriteText(page, "Map-box 1", "height mm", "100");
    const std::string project = folder.write(
        "site.geo", "[Project]\ntemplate=" + page + "\ntemplate active=yes\nscreen for template=yes\n");
    // The page is named by its path as a ".ptp" would be; copied to such a name.
    const std::string ptp = folder.file("page.ptp");
    std::filesystem::copy_file(page, ptp);
    IniWriteText(project, "Project", "template", ptp);
    EXPECT_DOUBLE_EQ(ProjectScreenAspect(project), 2.0);
    IniWriteText(project, "Project", "screen for template", "no");
    EXPECT_EQ(ProjectScreenAspect(project), ScreenTemplateAspect());
}

// The page's own map keeps its frame in section "Map"; a plain border reads no frame at all, so
// no section without a name is ever written.
TEST_F(FrameRecord, ThePagesOwnMapFramesFromItsMapSection) {
    IniWriteInteger(page, "Map", "frame-type", 10);
    testsupport::RecordingCanvas framed;
    DrawFramedMapBox(framed, page, "Map", false, false, true, 10, 150, 200, 0, 0, 50000, 5650000, 500000);
    EXPECT_FALSE(framed.OfKind("rectangle").empty()) << "the neat line";
    EXPECT_EQ(SectionOf(folder.read("page.geo"), "Map").at("frame-LL grid"), "3");
    testsupport::RecordingCanvas bordered;
    DrawPageMapWithBorder(bordered, page, "", 2, 0.5, 150, 200, 0, 0, 10, 50000, 5650000, 500000);
    EXPECT_EQ(bordered.OfKind("rectangle").size(), 2u);
    EXPECT_EQ(folder.read("page.geo").find("[]"), std::string::npos);
}
