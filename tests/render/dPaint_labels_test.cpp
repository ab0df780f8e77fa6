// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/dPaint.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nUnits.h"
#include "data/nIniFile.h"
#include "geodesy/ngLL.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Follows a label from the layer's setting to the drawn text: LabelKindOf turns the setting's
// words into a kind number, LabelText turns that kind and an object into text, and ReadLabelStyle
// loads layer keys which ApplyLabelLayout and ApplyLabelStyle put on an object or a style.
// LabelText receives no project, so units and the coordinate system reach it through shared state
// that LabelKindOf prepares; the project has to go through LabelKindOf first. Tests that change
// globals set them back at their end, because the tests of one run share them.
gobRecPtr Named(uint8_t kind, const std::string& shape, const std::string& id, const std::string& name) {
    auto object = rendertest::ObjectOf(kind, shape);
    SetObjectString(object->id, id);
    SetObjectString(object->name, name);
    return object;
}

// A square of 100 by 100: 10,000 square metres.
const char* kSquare = "0 0, 100 0, 100 100, 0 100, 0 0";
// The 3-4-5 triangle times ten gives this line a length of exactly 50, the number used for the
// expected length texts.
const char* kLine = "0 0, 30 40";

// Starts from the default style so that every other field has a defined value; the height itself
// shows up in the split circle texts.
TStyleRec StyleWithLabelHeight(double height) {
    TStyleRec style;
    DefaultStyle(0, style);
    style.SetLabelHeight(height);
    return style;
}

} // namespace

// Words are matched without regard to case, and a word that is not known counts as a display
// label, 2. "no label" is 2 as well, so this number alone does not tell that labels are hidden.
TEST(LabelKindOf, EveryWordNamesItsKind) {
    testsupport::TempFolder folder;
    // The key holds "x", which is none of the words below, so each result has to come from the
    // word passed in and not from the stored setting.
    const std::string project = folder.write("p.geo", "[Map-layer 1]\nlabel=x\n");
    const std::pair<const char*, int> rows[] = {
        {"object id", 1},
        {"Display Label", 2},
        {"no label", 2},
        {"something else", 2},
        {"area", 3},
        {"length or perimeter", 4},
        {"style name", 5},
        {"display label + area", 6},
        {"object id + area", 7},
        {"object id + area in split circle", 8},
        {"display label + area in split circle", 9},
        {"area (short format)", 13},
        {"display label + area (short format)", 14},
        {"object id + area (short format)", 15},
        {"display label + object id", 16},
        {"coordinate", 30},
        {"ordnance survey grid ref (10 figures)", 31},
        {"ordnance survey grid ref (8 figures)", 32},
        {"ordnance survey grid ref (6 figures)", 33},
        {"ordnance survey field number", 34},
        {"iacs field reference", 35},
        {"iacs field reference (10m)", 35},
        {"IACS field reference (1m)", 36},
        {"lat/long deg/min/sec", 37},
    };
    for (const auto& [word, kind] : rows)
        EXPECT_EQ(LabelKindOf(project, word, "map-layer 1"), kind) << word;
    // While this flag is on it overrides the word: "object id", 1 in the rows above, comes back as
    // LabelDisplay.
    PaintNoLabels = true;
    EXPECT_EQ(LabelKindOf(project, "object id", "map-layer 1"), LabelDisplay);
    PaintNoLabels = false;
}

// Data labels need their table; without it the layer shows display labels and the project keeps
// its setting, so the labels return once the table is back.
TEST(LabelKindOf, DataLabelsWithoutTheirDatabaseShowDisplayLabelsAndLeaveTheProject) {
    testsupport::TempFolder folder;
    // The content is just a word, not a real table, so the kind depends on the file being there
    // and not on its rows.
    folder.write("towns.dbf", "table");
    const std::string project = folder.write(
        "p.geo", "[Map-layer 1]\nlabel=data value\ndatabase=gone.dbf\n[Map-layer 2]\nlabel=Data Table\n"
                 "database=towns.dbf\n[Map-layer 3]\nlabel=data chart\n");
    // Layer 1 names a file that does not exist and layer 3 has no database key at all; both fall
    // back. Layer 2 finds its table by a bare name beside the project.
    EXPECT_EQ(LabelKindOf(project, "data value", "map-layer 1"), LabelDisplay);
    EXPECT_EQ(LabelKindOf(project, "Data Table", "map-layer 2"), LabelDataTable);
    EXPECT_EQ(LabelKindOf(project, "data chart", "map-layer 3"), LabelDisplay);
    std::string label;
    // Reads the key back from the file to show that the fallback was only returned, not written
    // over the user's setting.
    IniText(project, "map-layer 1", "label", label);
    EXPECT_EQ(label, "data value");
}

// The map frame draws its working copy in the temporary-data folder: its units still count.
TEST(LabelKindOf, AreasAndLengthsTakeTheUnitsOfAWorkingCopy) {
    testsupport::TempFolder folder;
    const std::string savedFolder = TempDataFolder;
    // The starting units, 1 and 0, differ from the 4 and 3 in the file, so the texts below can
    // match only if the file's units were taken up.
    const int savedArea = AreaUnit, savedLinear = LinearUnit;
    TempDataFolder = folder.path();
    AreaUnit = 1;
    LinearUnit = 0;
    const std::string workingCopy = folder.write(
        "KT0.geo", "[units]\narea unit=4\nlinear unit=3\n[Map-layer 1]\nlabel=display label + area\n");
    // Has to come before the LabelText calls, since this is the only place where they can learn
    // the working copy's units.
    EXPECT_EQ(LabelKindOf(workingCopy, "display label + area", "map-layer 1"), LabelNameAndArea);
    std::string area, length;
    LabelText(*Named(ObjectPolygon, kSquare, "A7", "Mill"), LabelArea, area, StyleWithLabelHeight(3));
    LabelText(*Named(ObjectLine, kLine, "A7", "Mill"), LabelLength, length, StyleWithLabelHeight(3));
    EXPECT_EQ(area, AreaTextWithIniUnit(workingCopy, 10000)) << "acres";
    EXPECT_EQ(length, GroundLengthTextWithIniUnit(workingCopy, 50)) << "feet";
    // Puts the starting unit back before asking for a text in it, as AreaTextWithUnit takes no
    // unit of its own and LabelKindOf may have changed the global.
    AreaUnit = 1;
    EXPECT_NE(area, AreaTextWithUnit(10000)) << "not hectares";
    // The checks above are all EXPECT, which carry on after a failure, so the globals are put back
    // in that case too.
    TempDataFolder = savedFolder;
    AreaUnit = savedArea;
    LinearUnit = savedLinear;
}

// Latitude/longitude labels convert the label point with the project's coordinate system.
TEST(LabelText, LatLongLabelsConvertTheLabelPointWithTheProjectsConverter) {
    testsupport::TempFolder folder;
    struct Row {
        const char* label;
        const char* projection;
        const char* point;
        std::string expected;
    };
    // An empty expected text means that it is worked out in the loop with a converter. In the
    // second row the point is already in degrees and goes into the text unchanged.
    const Row rows[] = {
        // UTM zone 31: near the central meridian, 3 degrees east, at the equator.
        {"grid", "[projection]\nprojection code=31\n", "500000 0", ""},
        {"degrees", "[projection]\nprojection code=100\n", "3.5 51.25", CoordinateTextIn(202, 3.5, 51.25)},
        {"no coordinate system", "", "500000 0", "Mill"},
    };
    for (const Row& row : rows) {
        // Each row overwrites the same file, so LabelKindOf has to set up the conversion afresh.
        // The last row would otherwise still use the converter of the row before it, instead of
        // keeping "Mill".
        const std::string project = folder.write("p.geo", std::string(row.projection) + "[Map-layer 1]\n");
        ASSERT_EQ(LabelKindOf(project, "lat/long deg/min/sec", "map-layer 1"), LabelLatLong) << row.label;
        // LabelText changes this string in place; what is in it beforehand stays when no
        // conversion is possible.
        std::string text = "Mill";
        LabelText(*Named(ObjectPoint, row.point, "A7", "Mill"), LabelLatLong, text, StyleWithLabelHeight(3));
        std::string expected = row.expected;
        if (expected.empty()) {
            // The conversion itself is the converter's, tested with it.
            TgLL converter;
            ASSERT_TRUE(converter.SetUp(project, "projection"));
            double longitude = 0, latitude = 0;
            ASSERT_TRUE(converter.GridToLatLongD(longitude, latitude, 500000, 0));
            EXPECT_NEAR(longitude, 3, 1e-6);
            EXPECT_NEAR(latitude, 0, 1e-6);
            expected = CoordinateTextIn(202, longitude, latitude);
        }
        EXPECT_EQ(text, expected) << row.label;
    }
    // Pins the format itself: latitude first, then a carriage return and the longitude. 51.25
    // gives 51 degrees 15 minutes, and 3.5 gives 3 degrees 30 minutes.
    EXPECT_EQ(CoordinateTextIn(202, 3.5, 51.25), "51\u00b0 15' 00.000\" N\r3\u00b0 30' 00.000\" E");
}

TEST(LabelText, EachKindMakesItsText) {
    const TStyleRec style = StyleWithLabelHeight(2.5);
    // The expected texts come from the same formatting functions under the units in force, so the
    // rows hold whichever units those are.
    const std::string area = AreaTextWithUnit(10000);
    const std::string shortArea = AreaTextShort(10000);
    const std::string length = GroundLengthTextWithUnit(50);
    struct Row {
        int kind;
        uint8_t objectKind;
        const char* shape;
        std::string expected;
    };
    // An area asked of a line, or a length of a point, leaves the name as it was; "id and area"
    // without an area shrinks to the id. The split circle kinds pack their parts as
    // "|1-height|upper|lower", with 2.5 from the style and "-" where there is no area.
    const Row rows[] = {
        {LabelObjectId, ObjectPolygon, kSquare, "A7"},
        {LabelArea, ObjectPolygon, kSquare, area},
        {LabelArea, ObjectLine, kLine, "Mill"},
        {LabelLength, ObjectLine, kLine, length},
        {LabelLength, ObjectPoint, "5 5", "Mill"},
        {LabelNameAndArea, ObjectPolygon, kSquare, "Mill\r" + area},
        {LabelNameAndArea, ObjectLine, kLine, "Mill"},
        {LabelIdAndArea, ObjectPolygon, kSquare, "A7\r" + area},
        {LabelIdAndArea, ObjectPoint, "5 5", "A7"},
        {LabelIdAreaInSplitCircle, ObjectLine, kLine, "|1-2.5|A7|-"},
        {LabelIdAreaInSplitCircle, ObjectPolygon, kSquare, "|1-2.5|A7|" + AreaText(10000)},
        {LabelNameAreaInSplitCircle, ObjectPoint, "5 5", "|1-2.5|Mill|-"},
        {LabelAreaShort, ObjectPolygon, kSquare, shortArea},
        {LabelAreaShort, ObjectLine, kLine, "Mill"},
        {LabelNameAndAreaShort, ObjectPolygon, kSquare, "Mill\r" + shortArea},
        {LabelIdAndAreaShort, ObjectPolygon, kSquare, "A7\r" + shortArea},
        {LabelIdAndAreaShort, ObjectLine, kLine, "A7"},
        {LabelNameAndId, ObjectLine, kLine, "Mill\rA7"},
        {LabelCoordinate, ObjectPoint, "530000 180000", CoordinateTextIn(201, 530000, 180000)},
        {LabelGridRef6, ObjectPoint, "530000 180000", GridRefText(6, 530000, 180000)},
        {LabelFieldNumber, ObjectPoint, "530000 180000", GridRefText(-1, 530000, 180000)},
    };
    for (const Row& row : rows) {
        const auto object = Named(row.objectKind, row.shape, "A7", "Mill");
        // Set anew for each row, because kinds that do not fit the object leave the string
        // untouched and would otherwise show the text of the previous row.
        std::string text = "Mill";
        LabelText(*object, row.kind, text, style);
        EXPECT_EQ(text, row.expected) << "kind " << row.kind << " on object kind " << int(row.objectKind);
    }
    // Without this, an empty area text would let the rows built from it pass while showing
    // nothing.
    EXPECT_FALSE(area.empty());
}

// The extent's centre is (50, 50); adding the offset (10, -20) gives (60, 30).
TEST(LabelText, PolygonLabelPointIsTheExtentCentreWithItsOffset) {
    auto object = Named(ObjectPolygon, kSquare, "P", "");
    object->labelDx = 10;
    object->labelDy = -20;
    std::string text;
    LabelText(*object, LabelCoordinate, text, StyleWithLabelHeight(3));
    EXPECT_EQ(text, CoordinateTextIn(201, 60, 30));
}

// "label justify" is compared exactly: the layer form writes "Left", "Centre" and "Right".
TEST(ReadLabelStyle, JustifyWordsSetThePlacementCaseSensitively) {
    testsupport::TempFolder folder;
    const TmyIniFile project(folder.write(
        "p.geo",
        "[map-layer 1]\nlabel justify=Centre\nlabel x=2\nlabel y=3\n[map-layer 2]\nlabel justify=centre\n"
        "[map-layer 3]\nlabel justify=Right\n[map-layer 4]\n"));
    // 9 is the value planted in the object before the layout is applied, so a 9 here means that
    // the placement was left alone.
    const std::pair<const char*, int> rows[] = {
        {"map-layer 1", 1}, {"map-layer 2", 9}, {"map-layer 3", 2}, {"map-layer 4", 9}};
    for (const auto& [section, placement] : rows) {
        // Each read has to replace the whole layer style: if "Centre" from layer 1 lingered,
        // layers 2 and 4 would give 1 instead of 9.
        ReadLabelStyle(project, section);
        auto object = Named(ObjectLine, kLine, "L", "");
        object->placement = 9;
        object->labelDx = 1;
        object->labelDy = 1;
        ApplyLabelLayout(*object);
        EXPECT_EQ(object->placement, placement) << section;
        // The offsets start at 1. "label x" is added, 1 + 2 = 3, while "label y" is subtracted, 1
        // - 3 = -2.
        if (std::string(section) == "map-layer 1") {
            EXPECT_DOUBLE_EQ(static_cast<double>(object->labelDx), 3);
            EXPECT_DOUBLE_EQ(static_cast<double>(object->labelDy), -2);
        }
    }
    // Texts keep their own placement.
    ReadLabelStyle(project, "map-layer 1");
    auto text = Named(ObjectText, "0 0", "", "words");
    text->placement = 9;
    ApplyLabelLayout(*text);
    EXPECT_EQ(text->placement, 9);
    // The layer style is a global, so an empty one is put back for the tests that follow.
    LayerLabelStyle = TlayerLabelStyle();
}

TEST(ReadLabelStyle, LayerLabelStyleReplacesTheStyleFieldsOnlyWhenAskedFor) {
    testsupport::TempFolder folder;
    const TmyIniFile project(folder.write(
        "p.geo", "[map-layer 1]\nlabel style=yes\nlabel font=Courier\nlabel bold=yes\nlabel size=0\n"
                 "label colour=255\nlabel background=3\nlabel background colour=-1\n"
                 "[map-layer 2]\nlabel font=Courier\nlabel colour=255\n[map-layer 3]\nlabel style=yes\nlabel "
                 "font=none\n"));
    TStyleRec base;
    DefaultStyle(0, base);
    // A height other than the 3.5 expected for layer 3 makes it visible whether the style's own
    // height was kept or replaced.
    base.SetLabelHeight(2);

    ReadLabelStyle(project, "map-layer 1");
    TStyleRec style = base;
    ApplyLabelStyle(style);
    EXPECT_EQ(style.FontName(), "Courier");
    EXPECT_EQ(style.Byte(StyleOffset::Bold), 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(style.LabelHeight()), 2); // a size of 0 keeps the style's
    EXPECT_EQ(style.LabelColour(), 255u);
    EXPECT_EQ(style.Byte(StyleOffset::LabelBackground), 3);
    EXPECT_EQ(style.LabelBackgroundColour(), base.LabelBackgroundColour()); // -1 keeps it

    ReadLabelStyle(project, "map-layer 2");
    style = base;
    ApplyLabelStyle(style);
    // Comparing the raw bytes covers every field at once: the font and colour keys of layer 2 have
    // no effect without "label style=yes".
    EXPECT_EQ(style.bytes, base.bytes);

    ReadLabelStyle(project, "map-layer 3");
    style = base;
    ApplyLabelStyle(style);
    // "none" keeps the style's font. A missing size key gives 3.5, unlike the explicit 0 of layer
    // 1, which keeps the height.
    EXPECT_EQ(style.FontName(), base.FontName());
    EXPECT_DOUBLE_EQ(static_cast<double>(style.LabelHeight()), 3.5);
    LayerLabelStyle = TlayerLabelStyle();
}
