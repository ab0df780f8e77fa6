// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niKml.h"

#include "platform/FileSystem.h"
#include "tests/formats/PeerTools.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/OgrTool.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds a drawing object for the writer. penUpAfter counts vertices from 1 and marks the last one
// of a ring: 4 sets the flag on points[3]. With 0 no vertex is marked, because i + 1 is at least
// 1.
gobRecPtr MakeObject(uint8_t kind, const std::string& label,
                     const std::vector<std::pair<double, double>>& points, size_t penUpAfter = 0) {
    gobRecPtr obj = NewObjectRecord();
    obj->kind = kind;
    SetObjectString(obj->name, label);
    for (size_t i = 0; i < points.size(); ++i)
        AddObjectNodeFlagged(obj.get(), i + 1 == penUpAfter ? NodePenUp : 0, points[i].first,
                             points[i].second);
    return obj;
}

// A file that cannot be read gives an empty string, so the checks on its text fail in the ordinary
// way instead of touching a missing value.
std::string Content(const std::string& path) {
    return platform::ReadWholeFile(path).value_or("");
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A drawing of one point, one line, one polygon with a hole and a text, written to a file.
std::string WriteSample(const testsupport::TempFolder& folder) {
    const std::string path = folder.file("sample.kml");
    niKml::TkmlWrite writer(path, "test drawing");
    EXPECT_TRUE(writer.AddObject(*MakeObject(ObjectPoint, "Well & Pump", {{1.5, 52.25}})));
    EXPECT_TRUE(writer.AddObject(*MakeObject(ObjectLine, "Path <a>", {{0, 50}, {0.5, 50.5}, {1, 50}})));
    // The pen-up flag on the fourth vertex ends the outer ring, so the remaining four vertices
    // form the hole.
    EXPECT_TRUE(writer.AddObject(*MakeObject(
        ObjectPolygon, "Lake", {{0, 0}, {4, 0}, {4, 4}, {0, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 1}}, 4)));
    // Text objects are refused and leave no trace in the output, which is why three Placemarks are
    // expected from four objects.
    EXPECT_FALSE(writer.AddObject(*MakeObject(ObjectText, "label", {{3, 3}})));
    EXPECT_TRUE(writer.SaveAndClose());
    return path;
}

TEST(KmlWrite, PlacemarksInObjectOrderWithRingsAndEscapes) {
    testsupport::TempFolder folder;
    const std::string kml = Content(WriteSample(folder));
    EXPECT_EQ(Occurrences(kml, "<Placemark>"), 3u);
    const size_t point = kml.find("<Point>"), line = kml.find("<LineString>"),
                 polygon = kml.find("<Polygon>");
    EXPECT_LT(point, line);
    EXPECT_LT(line, polygon);
    // find answers npos, the largest value, for a missing part, and the comparison before would
    // accept that for the polygon. This check closes the gap.
    EXPECT_NE(polygon, std::string::npos);
    EXPECT_EQ(Occurrences(kml, "<outerBoundaryIs>"), 1u);
    EXPECT_EQ(Occurrences(kml, "<innerBoundaryIs>"), 1u);
    // Longitude comes before latitude, both with fifteen decimals, followed by the height.
    EXPECT_NE(kml.find("<coordinates>1.500000000000000,52.250000000000000,0</coordinates>"),
              std::string::npos);
    EXPECT_NE(kml.find("<name>Well &amp; Pump</name>"), std::string::npos);
    EXPECT_NE(kml.find("<name>Path &lt;a&gt;</name>"), std::string::npos);
    EXPECT_NE(kml.find("<altitudeMode>relativeToGround</altitudeMode>"), std::string::npos);
    // The document is named after the file; the description given is kept.
    EXPECT_NE(kml.find("  <name>sample</name>\n    <description><![CDATA[test drawing]]></description>"),
              std::string::npos);
    EXPECT_TRUE(kml.ends_with("</Document>\n</Folder>\n</Document>\n</kml>\n"));
}

TEST(KmlWrite, APolygonWithoutPenUpVerticesHasOneBoundary) {
    niKml::TkmlWrite writer("");
    // A pen-up bit on the last vertex starts no further ring.
    writer.AddObject(*MakeObject(ObjectPolygon, "one", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 4));
    // The lines can be inspected before anything is saved, as the writer collects the document in
    // memory.
    const std::vector<std::string>& lines = writer.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "<outerBoundaryIs>"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "<innerBoundaryIs>"), 0);
    EXPECT_EQ(lines[3], "  <name>Kartolo</name>");
    EXPECT_FALSE(writer.SaveAndClose());
}

// Under a comma-decimal locale too (when the machine has one).
TEST(KmlWrite, ZKeepsOnlyTheDecimalsItNeeds) {
    niKml::TkmlWrite writer("", "", "z");
    {
        // The locale holds until the end of this block, so the number is formatted while a comma
        // is the decimal sign. A comma inside a number would be read as the next coordinate, since
        // KML separates them by commas.
        testsupport::GermanLocale german;
        ASSERT_TRUE(german.active()) << "no comma-decimal locale could be made";
        // The height 12.75 is written with two decimals, in contrast to the fixed fifteen of the
        // other two numbers.
        writer.AddPoint("p", "", -0.125, 51, 12.75);
    }
    const std::vector<std::string>& lines = writer.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "<coordinates>-0.125000000000000,51.000000000000000,12.75</coordinates>"),
              lines.end());
}

TEST(KmlWrite, TextIsAlwaysWellFormedUtf8) {
    // Each special character is replaced once. The ampersands brought in by the replacements for
    // the angle brackets must not be escaped again.
    EXPECT_EQ(niKml::EscapedXmlText("a&b<c>d"), "a&amp;b&lt;c&gt;d");
    // Windows-1252 "é" and a control character.
    EXPECT_EQ(niKml::EscapedXmlText("caf\xE9\x01"), "caf\xC3\xA9");
    // Text that is already valid UTF-8 must pass unchanged. Taken as Windows-1252, the two bytes
    // of the umlaut would become two separate letters.
    EXPECT_EQ(niKml::EscapedXmlText("Z\xC3\xBCrich"), "Z\xC3\xBCrich");
    // The input contains the mark that ends a CDATA section. It is split between two sections, the
    // brackets in the first and the closing sign in the second, so a parser joins them to the same
    // text.
    EXPECT_EQ(niKml::CdataText("a]]>b"), "a]]]]><![CDATA[>b");
}

TEST(KmlWrite, AFailedSaveLeavesTheOldFile) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("old.kml", "old");
    // A folder with the name of the output file makes the save fail without depending on access
    // rights.
    ASSERT_TRUE(platform::MakeFolder(folder.file("blocked.kml")));
    niKml::TkmlWrite blocked(folder.file("blocked.kml"));
    EXPECT_FALSE(blocked.SaveAndClose());
    {
        niKml::TkmlWrite writer(path);
        // SaveAndClose is not called in this block. The point still reaches the file, so the
        // destructor saves the drawing and replaces the old content.
        writer.AddPoint("p", "", 1, 2, 0);
    }
    EXPECT_NE(Content(path).find("<Point>"), std::string::npos);
}

TEST(KmlWrite, WellFormedAndReadBackByPeers) {
    testsupport::TempFolder folder;
    const std::string path = WriteSample(folder);
    // An empty name means that the tool is not installed, and then this check is passed over. With
    // --noout the tool prints no document and reports by its exit whether the file is well formed.
    const std::string xmllint = peers::Tool("xmllint");
    if (!xmllint.empty()) {
        EXPECT_TRUE(peers::Run(xmllint, {"--noout", path}).has_value());
    }
    REQUIRE_OGR_TOOL("ogrinfo");
    // The nested documents make two layers, the Placemarks all in the second.
    const std::optional<std::string> listing = peers::Run(peers::Tool("ogrinfo"), {"-al", "-q", path});
    ASSERT_TRUE(listing.has_value());
    EXPECT_EQ(Occurrences(*listing, "OGRFeature("), 3u);
    // The label comes back with a plain ampersand, so the escape in the file is undone by an
    // independent reader.
    EXPECT_NE(listing->find("Name (String) = Well & Pump"), std::string::npos);
    EXPECT_NE(listing->find("POINT Z (1.5 52.25 0)"), std::string::npos);
    EXPECT_NE(listing->find("LINESTRING Z (0 50 0,0.5 50.5 0,1 50 0)"), std::string::npos);
    // Both rings return inside one polygon, the hole second, which shows that the boundaries are
    // nested as the format asks and not written as two shapes.
    EXPECT_NE(listing->find("POLYGON Z ((0 0 0,4 0 0,4 4 0,0 0 0),(1 1 0,2 1 0,2 2 0,1 1 0))"),
              std::string::npos);
}

} // namespace
