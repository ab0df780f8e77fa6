// SPDX-License-Identifier: GPL-3.0-or-later
// What both fronts' MIF readers and writers share (the MIF text rules of MifText): one set of
// tests, run over the older front's converter (`TreadMif` through `Tvector`) and the newer
// front's unit (`av_Mif::Tmif`), one row each.
#include "formats/MifText.h"

#include "base/nUtils.h"
#include "data/ndDBF.h"
#include "formats/av_Mif.h"
#include "platform/FileSystem.h"
#include "tests/formats/MifSamples.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/OgrTool.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// An object as both readers give it: its id text, its caption (the older front: the object's
// name) and its chains.
struct MifObject {
    std::string id;
    std::string caption;
    TpolyXyValues chains;
};

struct ReadSettings {
    bool counterIds = false;
    // The newer reader's id and caption columns (the older one takes the first MID field).
    std::string idColumn;
    std::string captionColumn;
};

// Every object of the file; false when the file does not open. Once the reading has ended, a
// further read gives nothing either.
bool ReadThroughOlderFront(const std::string& path, const ReadSettings& settings,
                           std::vector<MifObject>& objects) {
    Tvector front;
    front.counterIds = settings.counterIds;
    if (!front.Open(path))
        return false;
    gobRecPtr obj = NewObjectRecord();
    while (front.ReadObject(obj.get())) {
        MifObject object{GetObjectLongString(obj->id), GetObjectLongString(obj->name), {{}}};
        for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            object.chains.back().push_back({static_cast<double>(vertex->x), static_cast<double>(vertex->y)});
            if ((vertex->flag & NodePenUp) && vertex->next)
                object.chains.emplace_back();
        }
        objects.push_back(object);
    }
    EXPECT_FALSE(front.ReadObject(obj.get()));
    return true;
}

bool ReadThroughNewerUnit(const std::string& path, const ReadSettings& settings,
                          std::vector<MifObject>& objects) {
    av_Mif::Tmif reader;
    reader.counterIds = settings.counterIds;
    if (!reader.Open(path))
        return false;
    if (!settings.idColumn.empty())
        reader.SetIdColumn(settings.idColumn);
    if (!settings.captionColumn.empty())
        reader.SetCaptionColumn(settings.captionColumn);
    shapeRec geometry;
    while (reader.ReadObject(geometry))
        objects.push_back({reader.IdText(), reader.CaptionText(), geometry.chains});
    EXPECT_FALSE(reader.ReadObject(geometry));
    return true;
}

void WriteOlderSample(const std::string& path) {
    mifsamples::WriteOlderSample(path);
}

void WriteNewerSample(const std::string& path) {
    mifsamples::WriteNewerSample(path, nullptr);
}

// Writes that many points; whether the writer said it wrote them all.
bool WriteOlderPoints(const std::string& path, int count) {
    Tvector front;
    if (!front.CreateFile(path))
        return false;
    gobRecPtr obj = NewObjectRecord();
    bool written = true;
    for (int i = 0; i < count; ++i) {
        ResetObjectRecord(obj.get());
        obj->kind = ObjectPoint;
        AddObjectNode(obj.get(), i, i * 2.5);
        SetObjectString(obj->id, "W" + std::to_string(i));
        written = front.WriteObject(obj.get()) && written;
    }
    front.Close();
    return written;
}

bool WriteNewerPoints(const std::string& path, int count) {
    av_Mif::Tmif writer;
    if (!writer.CreateFile(path, nullptr, ""))
        return false;
    shapeRec point;
    point.kind = 1;
    bool written = true;
    for (int i = 0; i < count; ++i) {
        point.chains = {{{static_cast<double>(i), i * 2.5}}};
        written = writer.WriteGeometry(point, "W" + std::to_string(i), "Well") && written;
    }
    return writer.Finish() && written;
}

// One front's MIF reader and writer, with what its sample pair and its written sample hold.
struct MifFront {
    const char* name;
    bool (*read)(const std::string& path, const ReadSettings& settings, std::vector<MifObject>& objects);
    void (*writeSample)(const std::string& path);
    bool (*writePoints)(const std::string& path, int count);
    const std::string* sampleMif;
    const std::string* sampleMid;
    // With counter ids: how many objects the sample pair gives, and the id of one of them.
    size_t sampleObjects;
    size_t countedIndex;
    const char* countedId;
    // The log line of a region cut short, when the front logs one.
    const char* truncationLog;
    // The written sample: its objects, and the chains of its second object.
    size_t writtenObjects;
    TpolyXyValues writtenLine;
    // The first feature of the written sample as ogrinfo reads it: its label field and geometry.
    const char* writtenLabel;
    const char* writtenWkt;
    // The source of a pair ogr2ogr makes, and whether the reader gives every feature (texts
    // too) and takes captions from a column (the older front: from texts only).
    const char* ogrSource;
    bool readsTexts;
    bool captionsFromColumn;
};

void PrintTo(const MifFront& front, std::ostream* out) {
    *out << front.name;
}

const MifFront Fronts[] = {
    {
        .name = "older front",
        .read = ReadThroughOlderFront,
        .writeSample = WriteOlderSample,
        .writePoints = WriteOlderPoints,
        .sampleMif = &mifsamples::OlderMif,
        .sampleMid = &mifsamples::OlderMid,
        .sampleObjects = 10,
        .countedIndex = 9,
        .countedId = "8",
        .truncationLog = "t.mif: region of 4 points",
        .writtenObjects = 3,
        .writtenLine = {{{1.5, 2.25}, {3, 4}}},
        .writtenLabel = "Pond, \"deep\"",
        .writtenWkt = "POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 2))",
        .ogrSource = "WKT,name,txt,OGR_STYLE\r\n"
                     "\"POLYGON((0 0,10 0,10 10,0 10,0 0),(2 2,2 4,4 4,4 2,2 2))\",Holed,\"commas, and "
                     "\"\"quotes\"\"\",\r\n"
                     "\"MULTILINESTRING((0 0,1 1),(2 2,3 3,4 5))\",Multi,\"a;b\",\r\n"
                     "\"POINT(5 6)\",Pt,\"tab\there\",\r\n"
                     "\"POINT(7 8)\",Label,x,\"LABEL(t:\"\"Say, hi\"\",p:3)\"\r\n"
                     "\"POINT(9 9)\",Rotated,y,\"LABEL(t:\"\"Turned\"\",a:30,p:2)\"\r\n"
                     "\"LINESTRING(1 2,3 4)\",Ln,,\r\n"
                     "\"LINESTRING(1 2,3 4,5.25 -7.125)\",Pl,three,\r\n",
        .readsTexts = true,
        .captionsFromColumn = false,
    },
    {
        .name = "newer unit",
        .read = ReadThroughNewerUnit,
        .writeSample = WriteNewerSample,
        .writePoints = WriteNewerPoints,
        .sampleMif = &mifsamples::NewerMif,
        .sampleMid = &mifsamples::NewerMid,
        .sampleObjects = 7,
        .countedIndex = 4,
        .countedId = "4",
        .truncationLog = nullptr,
        .writtenObjects = 4,
        .writtenLine = {{{1.5, 2.25}, {3, 4}, {5.125, 6}}},
        .writtenLabel = "Pond, \"deep\"|second line",
        .writtenWkt = "POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 2))",
        .ogrSource = "WKT,name,txt,OGR_STYLE\r\n"
                     "\"POLYGON((0 0,10 0,10 10,0 10,0 0),(2 2,2 4,4 4,4 2,2 2))\",Holed,\"commas, and "
                     "\"\"quotes\"\"\",\r\n"
                     "\"MULTIPOLYGON(((0 0,1 0,1 1,0 0)),((5 5,6 5,6 6,5 5)))\",Two,plain,\r\n"
                     "\"MULTILINESTRING((0 0,1 1),(2 2,3 3,4 5))\",Multi,\"a;b\",\r\n"
                     "\"POINT(5 6)\",Pt,\"tab\there\",\r\n"
                     "\"POINT(7 8)\",Label,x,\"LABEL(t:\"\"Say, \"\"\"\"hi\"\"\"\"\"\",a:30,p:2)\"\r\n"
                     "\"LINESTRING(1 2,3 4)\",Ln,,\r\n"
                     "\"LINESTRING(1 2,3 4,5.25 -7.125)\",Pl,three,\r\n",
        .readsTexts = false,
        .captionsFromColumn = true,
    },
};

class MifFronts : public ::testing::TestWithParam<MifFront> {
protected:
    void TearDown() override { ClearVectorLogLines(); }
};

INSTANTIATE_TEST_SUITE_P(BothFronts, MifFronts, ::testing::ValuesIn(Fronts));

void ExpectSameChains(const TpolyXyValues& ours, const TpolyXyValues& expected) {
    ASSERT_EQ(ours.size(), expected.size());
    for (size_t c = 0; c < expected.size(); ++c) {
        ASSERT_EQ(ours[c].size(), expected[c].size()) << "chain " << c;
        for (size_t p = 0; p < expected[c].size(); ++p) {
            EXPECT_NEAR(ours[c][p].x, expected[c][p].x, 1e-9);
            EXPECT_NEAR(ours[c][p].y, expected[c][p].y, 1e-9);
        }
    }
}

TEST_P(MifFronts, MidFoundWithoutRegardToCase) {
    testsupport::TempFolder folder;
    folder.write("Sample.MID", *GetParam().sampleMid);
    std::vector<MifObject> objects;
    ASSERT_TRUE(
        GetParam().read(folder.write("Sample.mif", *GetParam().sampleMif), {false, "id", ""}, objects));
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects[0].id, "r1");
}

TEST_P(MifFronts, CounterIdsNumberTheObjectsAndTakeNoRows) {
    testsupport::TempFolder folder;
    folder.write("sample.mid", *GetParam().sampleMid);
    std::vector<MifObject> objects;
    ASSERT_TRUE(GetParam().read(folder.write("sample.mif", *GetParam().sampleMif), {true, "", ""}, objects));
    ASSERT_EQ(objects.size(), GetParam().sampleObjects);
    EXPECT_EQ(objects[GetParam().countedIndex].id, GetParam().countedId);
}

TEST_P(MifFronts, TruncatedObjectEndsTheReading) {
    testsupport::TempFolder folder;
    std::string text = *GetParam().sampleMif;
    text = text.substr(0, text.find("20 20\r\n30 20"));
    ClearVectorLogLines();
    std::vector<MifObject> objects;
    ASSERT_TRUE(GetParam().read(folder.write("t.mif", text), {}, objects));
    EXPECT_TRUE(objects.empty());
    if (GetParam().truncationLog != nullptr) {
        ASSERT_FALSE(VectorLogLines().empty());
        EXPECT_NE(VectorLogLines().back().find(GetParam().truncationLog), std::string::npos)
            << VectorLogLines().back();
    }
}

TEST_P(MifFronts, AWriteThatFailsLeavesTheOldPairAsItWas) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("wells.mif");
    GetParam().writeSample(path);
    const std::string mif = folder.read("wells.mif");
    const std::string mid = folder.read("wells.mid");
    ASSERT_FALSE(mid.empty());
    {
        const testsupport::FileSizeLimit limit(20000);
        ASSERT_TRUE(limit.Active());
        GetParam().writePoints(path, 3000);
    }
    EXPECT_EQ(folder.read("wells.mif"), mif);
    EXPECT_EQ(folder.read("wells.mid"), mid);
    for (const std::string& entry : platform::FolderEntries(folder.path()))
        EXPECT_FALSE(entry.ends_with(".part")) << entry << " is left behind";
    // Without the limit the new pair replaces both.
    EXPECT_TRUE(GetParam().writePoints(path, 30));
    EXPECT_NE(folder.read("wells.mid"), mid);
    EXPECT_NE(folder.read("wells.mif"), mif);
}

TEST_P(MifFronts, WritesAndReadsPointsUnderACommaLocale) {
    // A desktop language with a decimal comma must not change the file.
    testsupport::TempFolder folder;
    std::vector<MifObject> objects;
    {
        testsupport::GermanLocale german;
        if (!german.active())
            GTEST_SKIP() << "no German locale can be made on this system";
        GetParam().writeSample(folder.file("out.mif"));
        ASSERT_TRUE(GetParam().read(folder.file("out.mif"), {}, objects));
    }
    ASSERT_EQ(objects.size(), GetParam().writtenObjects);
    ExpectSameChains(objects[1].chains, GetParam().writtenLine);
    EXPECT_NE(folder.read("out.mif").find("1.500 2.250"), std::string::npos);
}

// The objects of a file read by the front against the features ogrinfo lists, matched by id
// text: the same chains and, where the front reads captions from a column, the same caption.
// Texts are passed over where the front does not read them; a turned text is left out, as
// ogrinfo places it at its turned anchor, which the drawing object does not keep.
void ExpectReadAsOgrinfoReads(const MifFront& front, const std::string& path, const std::string& idColumn,
                              const std::string& captionColumn) {
    const auto features = testsupport::OgrFeatures(path);
    ASSERT_FALSE(features.empty());
    std::vector<MifObject> objects;
    ASSERT_TRUE(front.read(path, {false, idColumn, captionColumn}, objects));
    std::map<std::string, MifObject> byId;
    for (const MifObject& object : objects) {
        MifObject& joined = byId[object.id];
        joined.caption = object.caption;
        joined.chains.insert(joined.chains.end(), object.chains.begin(), object.chains.end());
    }
    if (front.readsTexts) {
        ASSERT_EQ(byId.size(), features.size());
    }
    size_t compared = 0;
    for (const auto& feature : features) {
        const std::string id = feature.fields.at(idColumn);
        if (id == "Rotated" || (!front.readsTexts && !byId.count(id)))
            continue;
        SCOPED_TRACE(id + " " + feature.wkt);
        ASSERT_TRUE(byId.count(id));
        ++compared;
        ExpectSameChains(byId[id].chains, testsupport::WktChains(feature.wkt));
        if (front.captionsFromColumn) {
            EXPECT_EQ(byId[id].caption, feature.fields.at(captionColumn));
        }
    }
    EXPECT_GT(compared, 0u);
}

// A MIF/MID pair made by ogr2ogr from a CSV of geometries, with its MID rows re-cut at the
// delimiter given (ogr2ogr writes commas).
std::string OgrMadePair(testsupport::TempFolder& folder, const char* source, char delimiter) {
    const std::string sourcePath = folder.write("src.csv", source);
    const std::string target = folder.file("ogr.mif");
    std::string output;
    EXPECT_TRUE(testsupport::RunOgrTool("ogr2ogr",
                                        {"-f", "MapInfo File", "-dsco", "FORMAT=MIF", target, sourcePath,
                                         "-oo", "GEOM_POSSIBLE_NAMES=WKT", "-oo", "KEEP_GEOM_COLUMNS=NO",
                                         "-sql", "SELECT name, txt, OGR_STYLE FROM src"},
                                        output))
        << output;
    if (delimiter != ',') {
        std::string mif = folder.read("ogr.mif");
        mif.replace(mif.find("Delimiter \",\""), 13, std::string("Delimiter \"") + delimiter + "\"");
        folder.write("ogr.mif", mif);
        std::string mid = folder.read("ogr.mid");
        for (size_t at = 0; (at = mid.find("\",\"", at)) != std::string::npos; at += 3)
            mid[at + 1] = delimiter;
        folder.write("ogr.mid", mid);
    }
    return target;
}

std::string DelimiterName(char delimiter) {
    return std::string("delimiter ") + (delimiter == '\t' ? "TAB" : std::string(1, delimiter));
}

TEST_P(MifFronts, ReadsOgrMadePairsAsOgrinfoReportsThem) {
    REQUIRE_OGR_TOOL("ogr2ogr");
    REQUIRE_OGR_TOOL("ogrinfo");
    for (const char delimiter : {',', ';', '\t'}) {
        SCOPED_TRACE(DelimiterName(delimiter));
        testsupport::TempFolder folder;
        ExpectReadAsOgrinfoReads(GetParam(), OgrMadePair(folder, GetParam().ogrSource, delimiter), "name",
                                 "txt");
    }
}

TEST_P(MifFronts, OgrinfoReadsOurPairWithEqualGeometryAndRows) {
    REQUIRE_OGR_TOOL("ogrinfo");
    testsupport::TempFolder folder;
    GetParam().writeSample(folder.file("ours.mif"));
    ExpectReadAsOgrinfoReads(GetParam(), folder.file("ours.mif"), "ID", "Label");
    const auto features = testsupport::OgrFeatures(folder.file("ours.mif"));
    ASSERT_EQ(features.size(), 3u);
    EXPECT_EQ(features[0].fields.at("Label"), GetParam().writtenLabel);
    EXPECT_EQ(features[0].wkt, GetParam().writtenWkt);
}

// The older front reads texts with their justification and angle, and copies the MID rows into
// a table as ogrinfo gives them.
TEST(TreadMifInteropTest, ReadsOgrMadeTextsAndRowsAsOgrinfoReportsThem) {
    REQUIRE_OGR_TOOL("ogr2ogr");
    REQUIRE_OGR_TOOL("ogrinfo");
    for (const char delimiter : {',', ';', '\t'}) {
        SCOPED_TRACE(DelimiterName(delimiter));
        testsupport::TempFolder folder;
        const std::string path = OgrMadePair(folder, Fronts[0].ogrSource, delimiter);
        Tvector front;
        front.midTable = folder.file("rows.dbf");
        ASSERT_TRUE(front.Open(path));
        std::vector<gobRecPtr> objects;
        for (gobRecPtr obj = NewObjectRecord(); front.ReadObject(obj.get()); obj = NewObjectRecord())
            objects.push_back(std::move(obj));
        ASSERT_EQ(objects.size(), 8u);
        EXPECT_EQ(GetObjectLongString(objects[4]->name), "Say, hi");
        EXPECT_EQ(objects[4]->placement, 2);
        EXPECT_EQ(objects[4]->angle, 0);
        EXPECT_EQ(GetObjectLongString(objects[5]->name), "Turned");
        EXPECT_EQ(objects[5]->placement, 1);
        EXPECT_EQ(objects[5]->angle, 300);
        ndDBF::Tdbf rows;
        ASSERT_TRUE(rows.OpenTable(folder.file("rows.dbf")));
        const auto features = testsupport::OgrFeatures(path);
        ASSERT_EQ(rows.RecordCount(), static_cast<int32_t>(features.size()));
        for (int32_t r = 0; r < rows.RecordCount(); ++r) {
            EXPECT_EQ(rows.ReadText(0, r), features[static_cast<size_t>(r)].fields.at("name"));
            EXPECT_EQ(rows.ReadText(1, r), features[static_cast<size_t>(r)].fields.at("txt"));
        }
    }
}

// The quick reading of plain decimals gives what the general number reader gives, to the bit,
// and stops where it stops, for every shape of decimal and the texts around them.
TEST(MifNumbers, PlainDecimalsReadAsFromCharsReadsThem) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "+0",
                                      ".5",
                                      "5.",
                                      "-.5",
                                      "+.25",
                                      ".",
                                      "-",
                                      "+",
                                      "",
                                      "1e5",
                                      "1E5",
                                      "1.5e-3",
                                      "+-5",
                                      "--5",
                                      "12a",
                                      "1.2.3",
                                      "0x10",
                                      "inf",
                                      "nan",
                                      " 7 ",
                                      "(1,2)",
                                      "999999999999999",
                                      "9999999999999999",
                                      "0.000000000000001",
                                      "123456789.012345",
                                      "900468.404 100234.5",
                                      "-.e5",
                                      "5.e"};
    std::mt19937_64 random(20261217);
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : random() % 8 == 0 ? "+" : "";
        const int digits = 1 + static_cast<int>(random() % 18);
        const int point = static_cast<int>(random() % (digits + 2)) - 1;
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        const char* endings[] = {"", " ", ",", ")", "e", "e3", "x", "."};
        text += endings[random() % 8];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        // The reference: blanks, commas and brackets passed over, one plus dropped, then the
        // general reader.
        size_t at = 0;
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == ',' || text[at] == '(' || text[at] == ')'))
            ++at;
        const char* begin = text.data() + at;
        if (begin < text.data() + text.size() && *begin == '+')
            ++begin;
        double expected = 0;
        const auto [stop, error] = std::from_chars(begin, text.data() + text.size(), expected);
        const bool isNumber = error == std::errc() && std::isfinite(expected);

        size_t next = 0;
        double value = -1;
        ASSERT_EQ(mif::NextNumber(text, next, value), isNumber) << '"' << text << '"';
        if (isNumber) {
            EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expected))
                << '"' << text << '"';
            EXPECT_EQ(next, static_cast<size_t>(stop - text.data())) << '"' << text << '"';
        }
    }
}

} // namespace
