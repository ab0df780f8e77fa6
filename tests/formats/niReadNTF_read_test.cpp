// SPDX-License-Identifier: GPL-3.0-or-later
// The NTF converter on hand-built files of each product it reads.
#include "formats/breadNTF.h"
#include "formats/niReadNTF.h"

#include "base/NumberFormat.h"
#include "platform/KeyState.h"
#include "platform/Profile.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/NtfFixture.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::BoundaryLine;
using testsupport::Contours;
using testsupport::NtfDigits;
using testsupport::NtfFileBuilder;
using testsupport::NtfPad;
using testsupport::PostalPoints;

// An object as short text: kind, style, id, name, then the vertices "x y" joined by ",".
struct Object {
    int kind;
    int style;
    std::string id;
    std::string name;
    std::string vertices;
    // One entry per vertex in list order, so its size is also the vertex count, which the long
    // line test relies on.
    std::vector<int> flags;
};

// Walks the vertices from obj.first along the next pointers and copies all it needs into strings,
// so the result stays valid when the caller reads the next object into the same record. An object
// with no vertices gives empty text and no flags.
Object Describe(const gobRec& obj) {
    Object out{obj.kind, obj.styleNumber, GetObjectString(obj.id), GetObjectString(obj.name), {}, {}};
    for (const gobNodeRec* v = obj.first.get(); v != nullptr; v = v->next.get()) {
        // The comma goes in front of each vertex but the first, so the text never starts or ends
        // with one; the long line test finds the last vertex by searching for the last comma.
        out.vertices += (out.vertices.empty() ? "" : ",") + FormatFixed(static_cast<double>(v->x), 2) + " " +
                        FormatFixed(static_cast<double>(v->y), 2);
        out.flags.push_back(v->flag);
    }
    return out;
}

// Reads from where the reader stands until ReadObject first returns false, so the file must be
// open already. One record serves all the reads, which is why each object is turned into an Object
// before the next call.
std::vector<Object> ReadAll(TreadNTF& reader) {
    std::vector<Object> objects;
    auto obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        objects.push_back(Describe(*obj));
    }
    return objects;
}

// Styles come from a features.ini of the test's own, empty unless a test writes it.
struct Reader {
    // The path is set on construction so that it is in place before a test calls OpenNtfFile. As
    // the folder belongs to the test, no features.ini from elsewhere can change the expected
    // styles.
    explicit Reader(const testsupport::TempFolder& folder) { ntf.stylesFile = folder.file("features.ini"); }
    TreadNTF ntf;
};

TEST(TreadNTF, ReadsLandLineLinesPointsAndNames) {
    testsupport::TempFolder folder;
    Reader reader(folder);
    // The file name is part of the input: SU12NE is what GetExtents works from at the end of this
    // test.
    reader.ntf.OpenNtfFile(folder.write("SU12NE.ntf", testsupport::LandLineSample()));
    EXPECT_EQ(reader.ntf.dataSetName, "land-line.93");
    EXPECT_EQ(reader.ntf.product, 8);
    EXPECT_EQ(reader.ntf.level, 2);
    EXPECT_EQ(reader.ntf.levelText, "without polygons");
    EXPECT_DOUBLE_EQ(reader.ntf.version, 2);
    ASSERT_EQ(reader.ntf.featureClasses.size(), 2u);
    EXPECT_EQ(reader.ntf.featureClasses[1].first, "0049");
    EXPECT_EQ(reader.ntf.featureClasses[1].second, "Spot height");

    const auto objects = ReadAll(reader.ntf);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].kind, ObjectLine);
    EXPECT_EQ(objects[0].vertices, "415010.00 125020.00,415030.00 125020.00,415030.00 125045.00");
    // The first and last vertices carry 16 and the one between them 0.
    EXPECT_EQ(objects[0].flags, (std::vector<int>{16, 0, 16}));
    EXPECT_EQ(objects[0].style, 1);
    EXPECT_EQ(objects[0].id, "000001");
    EXPECT_EQ(objects[1].kind, ObjectPoint);
    EXPECT_EQ(objects[1].vertices, "415025.00 125025.00");
    EXPECT_EQ(objects[1].style, 26); // feature code 49
    EXPECT_EQ(objects[1].name, "0049");
    EXPECT_EQ(objects[2].kind, ObjectText);
    EXPECT_EQ(objects[2].name, "Church");
    EXPECT_EQ(objects[2].vertices, "415040.00 125040.00");
    EXPECT_EQ(reader.ntf.lastFeatureCode, 1211);

    // The sheet name gives the extents: the section origin and the 5 km of SU12NE.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    reader.ntf.GetExtents(x1, y1, x2, y2);
    // The objects reach only from 415010 to 415040 in x, so these round figures can't have come
    // from them; 415000 plus 5000 gives 420000.
    EXPECT_EQ(x1, 415000);
    EXPECT_EQ(y1, 125000);
    EXPECT_EQ(x2, 420000);
    EXPECT_EQ(y2, 130000);
}

// Writes a file with a single name for each digit, reads it with a new reader and checks what the
// digit does to the placement. Digits 3 to 5 give 1, the tested 6 and 8 give 2, and 0, 2 and 9
// give 0. Height and angle stay the same in every row, so a failure there doesn't depend on the
// digit.
TEST(TreadNTF, NamePositionGivesHeightAlignmentAndAngle) {
    testsupport::TempFolder folder;
    struct Row {
        char digit;
        int placement;
    } rows[] = {{'0', 0}, {'2', 0}, {'3', 1}, {'4', 1}, {'5', 1}, {'6', 2}, {'8', 2}, {'9', 0}};
    for (const Row& row : rows) {
        NtfFileBuilder file;
        file.Volume(2).Database("LAND-LINE.93").Section(415000, 125000);
        file.Name(1, 1211, "Mill", 35, row.digit, 900).Geometry(1, {{100, 100}});
        Reader reader(folder);
        reader.ntf.OpenNtfFile(folder.write("SU12NE.ntf", file.End().Bytes()));
        auto obj = NewObjectRecord();
        ASSERT_TRUE(reader.ntf.ReadObject(obj.get()));
        EXPECT_EQ(obj->placement, row.placement) << row.digit;
        EXPECT_EQ(obj->angle, 900);
        // The height is kept as a 6-byte real at the start of params. For 35 the sum is 35 / 10000
        // = 0.0035, times 2500 = 8.75, times 1.2 = 10.5. The divisor must stay a floating-point
        // number, as 35 / 10000 in integers would be 0.
        EXPECT_DOUBLE_EQ(static_cast<double>(DecodeReal48(obj->params.data())), 35 / 10000.0 * 2500 * 1.2);
    }
}

TEST(TreadNTF, WithoutItsSheetNameALandLineFileTakesItsExtentsFromItsObjects) {
    testsupport::TempFolder folder;
    Reader reader(folder);
    // The same bytes as in the first test under a name that is no sheet, so only the file name
    // accounts for the different extents.
    reader.ntf.OpenNtfFile(folder.write("roads.ntf", testsupport::LandLineSample()));
    EXPECT_TRUE(reader.ntf.sheetNotRecognised);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    reader.ntf.GetExtents(x1, y1, x2, y2);
    // The box is the lowest and highest coordinate over all three objects: the line gives 415010,
    // 125020 and 125045, and the name at 415040 gives the right edge. Leaving out any one kind of
    // object could shrink it.
    EXPECT_DOUBLE_EQ(x1, 415010);
    EXPECT_DOUBLE_EQ(y1, 125020);
    EXPECT_DOUBLE_EQ(x2, 415040);
    EXPECT_DOUBLE_EQ(y2, 125045);
    // The pass leaves the reader after the header with the coordinates as they were.
    const auto objects = ReadAll(reader.ntf);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[1].vertices, "415025.00 125025.00");
}

// A record that goes on past anything a record holds is passed over with a line in the log that
// says why, once however many passes read the file; the records around it read as they stand.
TEST(TreadNTF, ARecordTooLongToHoldIsPassedOverAndTheLogSaysWhy) {
    testsupport::TempFolder folder;
    std::string sample = testsupport::LandLineSample();
    const std::string endRecord = "99END OF VOLUME";
    // The record goes in just ahead of the closing one, after the three objects. It is one byte
    // over the limit, 1048577 blanks; at 76 to a line, 13797 lines take 1048572 and the last 5
    // need one more, hence the 13798 in the message.
    sample.insert(sample.find(endRecord),
                  testsupport::NtfRecordLines(23, std::string(MaxNtfRecordBytes + 1, ' ')));
    // The log outlives a single reader, so it is emptied first to make the count of one below mean
    // this file alone, and again at the end so that later tests don't find this line.
    ClearVectorLogLines();
    Tvector front;
    ASSERT_TRUE(front.Open(folder.write("endless.ntf", sample)));
    gobRecPtr obj = NewObjectRecord();
    int objects = 0;
    while (front.ReadObject(obj.get()))
        ++objects;
    EXPECT_EQ(objects, 3);
    ASSERT_EQ(VectorLogLines().size(), 1u);
    EXPECT_EQ(VectorLogLines()[0],
              "endless.ntf: a record of type 23 goes on for 13798 lines, past the 1048576 "
              "bytes a record can hold; it was passed over");
    ClearVectorLogLines();
}

// Both points are in the file for every row; only the filter changes. "none" and empty text select
// everything, and a blank after the comma does no harm. "21" finds its point while "0021" finds
// nothing, because zeros are dropped from the file's code but not from the filter. In "49,7" the
// code that the file lacks is simply not met.
TEST(TreadNTF, FeatureSelectionComparesCodesWithoutLeadingZeros) {
    testsupport::TempFolder folder;
    NtfFileBuilder file;
    file.Volume(2).Database("LAND-LINE.93").Section(415000, 125000);
    file.Point(1, 21).Geometry(1, {{1, 1}}).Point(2, 49).Geometry(2, {{2, 2}});
    const std::string path = folder.write("SU12NE.ntf", file.End().Bytes());
    struct Row {
        const char* filter;
        size_t objects;
    } rows[] = {{"none", 2}, {"", 2}, {"21", 1}, {"0021", 0}, {"21, 49", 2}, {"49,7", 1}};
    for (const Row& row : rows) {
        Reader reader(folder);
        // The filter is set before the file is opened, the order every test here keeps for
        // options.
        reader.ntf.SetFeatureFilter(row.filter);
        reader.ntf.OpenNtfFile(path);
        EXPECT_EQ(ReadAll(reader.ntf).size(), row.objects) << row.filter;
    }
}

TEST(TreadNTF, StylesComeFromFeaturesIniOrTheBuiltInTableOnce) {
    testsupport::TempFolder folder;
    NtfFileBuilder file;
    file.Volume(2).Database("LAND-LINE.93").Section(415000, 125000);
    file.Line(1, 1211).Geometry(1, {{1, 1}, {5, 5}}).Point(2, 49).Geometry(2, {{2, 2}});
    const std::string path = folder.write("SU12NE.ntf", file.End().Bytes());
    {
        Reader reader(folder);
        reader.ntf.OpenNtfFile(path);
        const auto objects = ReadAll(reader.ntf);
        ASSERT_EQ(objects.size(), 2u);
        // There is no features.ini yet, so both styles come from the built-in table: 1211 gives 20
        // and 49 gives 26.
        EXPECT_EQ(objects[0].style, 20);
        EXPECT_EQ(objects[1].style, 26);
    }
    // Only 1211 gets an entry, which shows that the choice is made for each code: 1211 now gives
    // 5, while 49 still falls back to 26. The readers opened from here on find this file.
    ASSERT_TRUE(platform::WritePrivateProfileString("NTF styles", "1211", "5", folder.file("features.ini")));
    {
        Reader reader(folder);
        reader.ntf.OpenNtfFile(path);
        const auto objects = ReadAll(reader.ntf);
        ASSERT_EQ(objects.size(), 2u);
        EXPECT_EQ(objects[0].style, 5);
        EXPECT_EQ(objects[1].style, 26);
    }
    // A reader told to keep feature codes leaves them for the adjustment, which maps them once.
    Reader raw(folder);
    raw.ntf.keepFeatureCodes = true;
    raw.ntf.OpenNtfFile(path);
    auto obj = NewObjectRecord();
    // The first read takes the line and the second overwrites it, leaving the point with code 49
    // in obj.
    ASSERT_TRUE(raw.ntf.ReadObject(obj.get()));
    ASSERT_TRUE(raw.ntf.ReadObject(obj.get()));
    EXPECT_EQ(obj->styleNumber, 49);
    // FixNtfObject is given the object but no path, so the file is recognised first. Mapping must
    // happen just once: 49 becomes 26, and a second pass would take that 26 for a feature code.
    ASSERT_TRUE(NtfRecognise(path));
    FixNtfObject(obj.get());
    EXPECT_EQ(obj->styleNumber, 26);
}

TEST(TreadNTF, ARecordMissingItsGeometryGivesNoObjectAndTheNextRecordIsRead) {
    testsupport::TempFolder folder;
    NtfFileBuilder file;
    file.Volume(2).Database("LAND-LINE.93").Section(415000, 125000);
    file.Line(1, 1).Point(2, 49).Geometry(2, {{100, 100}});
    file.Name(3, 1211, "Ford").Point(4, 49).Geometry(4, {{200, 200}});
    Reader reader(folder);
    reader.ntf.OpenNtfFile(folder.write("SU12NE.ntf", file.End().Bytes()));
    const auto objects = ReadAll(reader.ntf);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].id, "000002");
    EXPECT_EQ(objects[1].id, "000004");
}

TEST(TreadNTF, ALongLineContinuesOverSeveralRecordLines) {
    testsupport::TempFolder folder;
    std::vector<std::pair<int64_t, int64_t>> points;
    for (int i = 0; i < 20; ++i) {
        // Coordinates are in hundredths and the section origin below is 0, 0, so the last point, i
        // = 19, is written as 1900, 100 and must read as 19.00 1.00. Checking that one shows that
        // the continuation lines were joined in full.
        points.emplace_back(i * 100, (i % 2) * 100);
    }
    NtfFileBuilder file;
    file.Volume(2).Database("LAND-LINE.93").Section(0, 0).Line(1, 1).Geometry(1, points);
    Reader reader(folder);
    reader.ntf.OpenNtfFile(folder.write("SU12NE.ntf", file.End().Bytes()));
    const auto objects = ReadAll(reader.ntf);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].flags.size(), 20u);
    EXPECT_EQ(objects[0].vertices.substr(objects[0].vertices.rfind(',') + 1), "19.00 1.00");
}

TEST(TreadNTF, EscapeStopsReadingAndDamageEndsQuietly) {
    testsupport::TempFolder folder;
    const std::string bytes = testsupport::LandLineSample();
    Reader reader(folder);
    reader.ntf.OpenNtfFile(folder.write("SU12NE.ntf", bytes));
    // The key state is shared by the whole process, so it has to be released before the reads
    // below, which would otherwise stop at once. The check between is an EXPECT, which lets the
    // release run even when it fails.
    platform::SetKeyDown(platform::KeyEscape, true);
    auto obj = NewObjectRecord();
    EXPECT_FALSE(reader.ntf.ReadObject(obj.get()));
    platform::ReleaseAllKeys();
    // Every cut of the file reads without fault; the objects before the cut come out whole.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        Reader cutReader(folder);
        cutReader.ntf.OpenNtfFile(folder.write("cut.ntf", bytes.substr(0, cut)));
        const auto objects = ReadAll(cutReader.ntf);
        EXPECT_LE(objects.size(), 3u);
        for (const Object& object : objects) {
            EXPECT_FALSE(object.vertices.empty());
        }
    }
}

TEST(TreadNTF, BoundaryPolygonsAreBuiltFromTheirChainsAndNamedByTheirCollection) {
    testsupport::TempFolder folder;
    for (int year : {1999, 2002}) {
        SCOPED_TRACE(year);
        Reader reader(folder);
        // Opening the file already fills the code lists and collections, which are checked here
        // before any object is read. Both years must give the same result apart from dataVersion.
        reader.ntf.OpenNtfFile(folder.write("bl.ntf", BoundaryLine(year)));
        EXPECT_EQ(reader.ntf.product, 10);
        EXPECT_EQ(reader.ntf.structure, 2);
        EXPECT_EQ(reader.ntf.dataVersion, year);
        ASSERT_EQ(reader.ntf.codeLists.size(), 1u);
        EXPECT_EQ(reader.ntf.codeLists[0].description, "Area code");
        EXPECT_EQ(reader.ntf.codeLists[0].texts, (std::vector<std::string>{"County", "District"}));
        ASSERT_EQ(reader.ntf.collections.size(), 1u);
        EXPECT_EQ(reader.ntf.collections[0].areaCode, "CTY");
        EXPECT_EQ(reader.ntf.collections[0].name, "Wessex");
        EXPECT_EQ(reader.ntf.collections[0].description, "Wessex County");
        const auto objects = ReadAll(reader.ntf);
        ASSERT_EQ(objects.size(), 3u); // two lines and the polygon
        const Object& polygon = objects[2];
        EXPECT_EQ(polygon.kind, ObjectPolygon);
        // The ring is closed: its four corners are followed by the first one again, which makes
        // five vertices.
        EXPECT_EQ(polygon.vertices, "400000.00 100000.00,400100.00 100000.00,400100.00 100100.00,"
                                    "400000.00 100100.00,400000.00 100000.00");
        // The polygon takes its name from the collection's description and its id from the
        // collection's name.
        EXPECT_EQ(polygon.name, "Wessex County");
        EXPECT_EQ(polygon.id, "Wessex");
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        reader.ntf.GetExtents(x1, y1, x2, y2);
        EXPECT_EQ(x1, 400000);
        // This lies beyond the polygon's own right edge at 400100, so the polygon alone doesn't
        // set the extents.
        EXPECT_EQ(x2, 401000);
    }
    // A collection of an area code the list does not hold, or of a type not selected, is
    // dropped, and its polygon with it.
    Reader unlisted(folder);
    unlisted.ntf.OpenNtfFile(folder.write("bl.ntf", BoundaryLine(1999, "XXX")));
    EXPECT_TRUE(unlisted.ntf.collections.empty());
    // The two lines are still read; only the polygon goes with its collection.
    EXPECT_EQ(ReadAll(unlisted.ntf).size(), 2u);
    Reader districts(folder);
    // Here the filter holds a text from the code list instead of a feature number. The sample's
    // collection is a county, so choosing districts leaves none.
    districts.ntf.SetFeatureFilter("District");
    districts.ntf.OpenNtfFile(folder.write("bl.ntf", BoundaryLine(1999)));
    EXPECT_TRUE(districts.ntf.collections.empty());
    // Header only: no collections scan.
    Reader header(folder);
    // Must be set before opening, since it is OpenNtfFile that scans for collections.
    header.ntf.headerOnly = true;
    header.ntf.OpenNtfFile(folder.write("bl.ntf", BoundaryLine(1999)));
    EXPECT_TRUE(header.ntf.collections.empty());
}

TEST(TreadNTF, AddressPointsAreNamedByTheirAttributesInEachMode) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("ap.ntf", PostalPoints("ADDRESS_POINT"));
    // The four modes show the same attributes: 1 gives full descriptions with values, 2 the
    // postcode alone, 3 the building number and street joined by a comma, and 4 the short codes
    // with values. Modes 1 and 4 part the entries with a carriage return.
    struct Row {
        int mode;
        const char* name;
    } rows[] = {{1, "Postcode:SO16 7BA\rBuilding number:12\rThoroughfare:High Street\rRoyal Mail version "
                    "date:20010101"},
                {2, "SO16 7BA"},
                {3, "12,High Street"},
                {4, "PC:SO16 7BA\rBN:12\rTN:High Street\rRV:20010101"}};
    for (const Row& row : rows) {
        Reader reader(folder);
        reader.ntf.attributeTextMode = row.mode;
        reader.ntf.OpenNtfFile(path);
        EXPECT_EQ(reader.ntf.product, 4);
        ASSERT_EQ(reader.ntf.attributes.size(), 4u);
        EXPECT_TRUE(reader.ntf.attributes[1].rm);
        EXPECT_EQ(reader.ntf.attributes[1].width, -1);
        EXPECT_EQ(reader.ntf.attributes[3].description, "Royal Mail version date");
        const auto objects = ReadAll(reader.ntf);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0].name, row.name) << row.mode;
        EXPECT_EQ(objects[0].vertices, "412345.60 123456.70");
        // The id is a raw slice of 18 characters, separators included, so the building number
        // appears as 0012, while the names above show it as 12.
        EXPECT_EQ(objects[0].id, "SO16 7BA\\BN0012\\TN"); // positions 9 to 26 of the attributes
    }
    Reader byPostcode(folder);
    // Replaces the raw slice as the id with the postcode; the position and the extents don't
    // depend on it.
    byPostcode.ntf.postcodeAsId = true;
    byPostcode.ntf.OpenNtfFile(path);
    const auto objects = ReadAll(byPostcode.ntf);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].id, "SO16 7BA");
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    byPostcode.ntf.GetExtents(x1, y1, x2, y2);
    // The file holds a single point, so both corners of the box fall on it. Near 412345 a 6-byte
    // real, with its 40-bit mantissa, moves in steps of about 4.8e-7, so 412345.6 is not met
    // exactly but stays within the tolerance.
    EXPECT_NEAR(x1, 412345.6, 1e-6); // vertices are 6-byte reals
    EXPECT_NEAR(y2, 123456.7, 1e-6);

    Reader codePoint(folder);
    codePoint.ntf.OpenNtfFile(folder.write("cp.ntf", PostalPoints("CODE_POINT")));
    EXPECT_EQ(codePoint.ntf.product, 5);
    const auto codes = ReadAll(codePoint.ntf);
    ASSERT_EQ(codes.size(), 1u);
    // With the options left alone, this product already uses the postcode for both id and name.
    EXPECT_EQ(codes[0].id, "SO16 7BA");
    EXPECT_EQ(codes[0].name, "SO16 7BA");
}

TEST(TreadNTF, ContourLinesAreNamedByHeightAndTheProfileFlagIsEachReadersOwn) {
    // Heights are named with a point under a comma locale too.
    testsupport::GermanLocale german;
    testsupport::TempFolder folder;
    Reader profile(folder);
    // Both files are opened before either is read. If the profile flag were shared between
    // readers, opening the second file would clear it for the first, and the names below would
    // come out wrong.
    profile.ntf.OpenNtfFile(folder.write("a.ntf", Contours("L-F_PROFILE_CON")));
    EXPECT_EQ(profile.ntf.product, 9);
    EXPECT_TRUE(profile.ntf.profile);
    Reader plain(folder);
    plain.ntf.OpenNtfFile(folder.write("b.ntf", Contours("OS_LANDRANGER_CONT")));
    EXPECT_FALSE(plain.ntf.profile);

    const auto profiled = ReadAll(profile.ntf);
    ASSERT_EQ(profiled.size(), 2u);
    EXPECT_EQ(profiled[0].name, "125"); // the attribute record's height / 100
    EXPECT_EQ(profiled[0].id, "125");
    EXPECT_EQ(profiled[0].style, 0);
    // Under the German locale, plain number formatting would give 123,45 here.
    EXPECT_EQ(profiled[1].name, "123.45");
    // The other reader, opened after the profile file, names its line from the line record.
    const auto named = ReadAll(plain.ntf);
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0].name, "1250");
    // Without the profile flag the id is the record's number and the style is 201, where the
    // profile reader gives the height and 0.
    EXPECT_EQ(named[0].id, "000001");
    EXPECT_EQ(named[0].style, 201);
    EXPECT_EQ(named[1].name, "123.45");
    EXPECT_EQ(named[1].vertices, "400050.00 100050.00");
}

TEST(TreadNTF, ReadsHeightGridsInBothHeaderForms) {
    testsupport::TempFolder folder;
    {
        // Level 5, the "0" form: columns 11-14, rows 15-18, origin 23-42, 50 m cells; a column's
        // index at 25-28 and its heights from 82, four characters each.
        Reader reader(folder);
        reader.ntf.OpenNtfFile(folder.write("dtm.ntf", testsupport::LandrangerGrid()));
        EXPECT_EQ(reader.ntf.product, 3);
        EXPECT_EQ(reader.ntf.structure, 3);
        EXPECT_EQ(reader.ntf.levelText, "digital elevation model");
        EXPECT_EQ(reader.ntf.gridColumns, 2);
        EXPECT_EQ(reader.ntf.gridRows, 3);
        EXPECT_EQ(reader.ntf.form.originX, 400000);
        // The size counts the gaps between grid points, not the points: 2 columns make 1 gap of
        // 50, and 3 rows make 2 gaps, 100.
        EXPECT_EQ(reader.ntf.sizeX, 50);
        EXPECT_EQ(reader.ntf.sizeY, 100);
        // Starts at a value that is no column, so the checks show that each call sets it.
        int column = -1;
        ASSERT_TRUE(reader.ntf.ReadGridColumn(column));
        EXPECT_EQ(column, 0);
        EXPECT_EQ(reader.ntf.heights, (std::vector<double>{10, 20, 30}));
        ASSERT_TRUE(reader.ntf.ReadGridColumn(column));
        EXPECT_EQ(column, 1);
        EXPECT_EQ(reader.ntf.heights, (std::vector<double>{40, 50, 0})); // past the record: blank
        // After the last column the call returns false, which is how a caller's loop ends.
        EXPECT_FALSE(reader.ntf.ReadGridColumn(column));
    }
    {
        // The other form: origin offsets 11-20, columns 21-28, rows 29-36, cells 37-44; a column's
        // index at 1-10 and its heights from 17, five characters each in tenths.
        NtfFileBuilder file;
        file.Volume(5).Database("L-F_PROFILE_DTM").Section(400000, 100000);
        // The leading 1 selects this form and the blanks fill columns 2 to 10. The offsets 100 and
        // 200 are added to the section origin, giving 400100 and 100200. Then come 2 columns, 2
        // rows and a cell of 10 by 20.
        file.Add(50, "1" + NtfPad("", 9) + NtfDigits(100, 5) + NtfDigits(200, 5) + NtfDigits(2, 8) +
                         NtfDigits(2, 8) + "0010" + "0020");
        // Ten digits of index and six blanks put the first height at column 17. The index counts
        // from 1 in the file and from 0 in the reader, so 1 is returned as column 0. In tenths,
        // 01234 is 123.4 and -0050 is -5.
        file.Add(51, NtfDigits(1, 10) + NtfPad("", 6) + "01234" + "-0050");
        Reader reader(folder);
        reader.ntf.OpenNtfFile(folder.write("dtm.ntf", file.End().Bytes()));
        EXPECT_EQ(reader.ntf.form.originX, 400100);
        EXPECT_EQ(reader.ntf.form.originY, 100200);
        EXPECT_EQ(reader.ntf.cellHeight, 20);
        int column = -1;
        ASSERT_TRUE(reader.ntf.ReadGridColumn(column));
        EXPECT_EQ(column, 0);
        EXPECT_EQ(reader.ntf.heights, (std::vector<double>{123.4, -5}));
    }
    {
        // A grid larger than the file could hold is empty.
        NtfFileBuilder file;
        file.Volume(5).Database("OS_LANDRANGER_DTM").Section(0, 0);
        // 9999 by 9999 is nearly 100 million heights, at four characters each about 400 million
        // bytes, from a file of a few lines. The claimed size is checked against the file before
        // heights is given any room.
        file.Add(50, "0" + NtfPad("", 9) + "9999" + "9999");
        Reader reader(folder);
        reader.ntf.OpenNtfFile(folder.write("dtm.ntf", file.End().Bytes()));
        EXPECT_EQ(reader.ntf.gridRows, 0);
        EXPECT_TRUE(reader.ntf.heights.empty());
    }
}

TEST(TreadNTF, TheVectorFrontOpensNtfAndLandLineNtf) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("SU12NE.ntf", testsupport::LandLineSample());
    Tvector front;
    ASSERT_TRUE(front.Open(path));
    auto obj = NewObjectRecord();
    std::vector<int> kinds;
    while (front.ReadObject(obj.get())) {
        kinds.push_back(obj->kind);
    }
    EXPECT_EQ(kinds, (std::vector<int>{ObjectLine, ObjectPoint, ObjectText}));
    // The loop above has run to the end of the file, so getting the line again shows that Rewind
    // goes back to the first object and not just to the header of a finished read.
    front.Rewind();
    ASSERT_TRUE(front.ReadObject(obj.get()));
    EXPECT_EQ(obj->kind, ObjectLine);
}

} // namespace
