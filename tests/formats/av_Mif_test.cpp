// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_Mif.h"

#include "base/DateTime.h"
#include "data/ColumnTypes.h"
#include "tests/formats/MifSamples.h"
#include "tests/support/OgrTool.h"
#include "tests/support/TempFolder.h"
#include "vector/DelimitedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using av_Mif::Tmif;

using mifsamples::NewerMid;
using mifsamples::NewerMif;
using mifsamples::WriteNewerSample;

// One object as read, reduced to what the tests compare; of the shape, only the number of points
// in each chain is kept.
struct Read {
    int32_t id;
    int32_t kind;
    std::vector<size_t> chainSizes;
    std::string idText;
    std::string caption;
};

// The columns for the ID and the caption have to be chosen on the reader beforehand, because the
// texts are picked up here object by object.
std::vector<Read> ReadAll(Tmif& reader) {
    std::vector<Read> objects;
    shapeRec geometry;
    // One geometry serves all the calls, so what is needed from it is copied before the next
    // round.
    while (reader.ReadObject(geometry)) {
        Read read{geometry.id, geometry.kind, {}, reader.IdText(), reader.CaptionText()};
        for (const Txyvalues& chain : geometry.chains)
            read.chainSizes.push_back(chain.size());
        objects.push_back(read);
    }
    return objects;
}

TEST(TmifTest, ReadsHeaderColumnsBoundsAndDelimiter) {
    testsupport::TempFolder folder;
    // The file of rows is in place before Open, which is given only the .mif path and looks for
    // its partner beside it.
    folder.write("sample.MID", NewerMid); // found without regard to case
    Tmif reader;
    ASSERT_TRUE(reader.Open(folder.write("sample.mif", NewerMif)));
    // The delimiter is taken from the file; the pair written further down uses a comma instead.
    EXPECT_EQ(reader.Delimiter(), ';');
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    ASSERT_TRUE(reader.GetExtents(minX, minY, maxX, maxY));
    EXPECT_EQ(minX, -100);
    EXPECT_EQ(minY, -200.5);
    EXPECT_EQ(maxX, 1000);
    EXPECT_EQ(maxY, 2000);
    const Tcolumns& columns = reader.Columns();
    ASSERT_EQ(columns.Count(), 4);
    EXPECT_EQ(columns.Column(0)->name, "Id");
    EXPECT_EQ(columns.Column(0)->type, ColumnTypeText);
    EXPECT_EQ(columns.Column(0)->width, 10);
    EXPECT_EQ(columns.Column(1)->type, ColumnTypeInteger);
    EXPECT_EQ(columns.Column(2)->type, ColumnTypeDecimal);
    EXPECT_EQ(columns.Column(2)->decimals, 2);
    EXPECT_EQ(columns.Column(3)->width, 30);
}

// An object that is passed over still takes up its number and its row. Otherwise the objects after
// it would get the values of the wrong row.
TEST(TmifTest, ReadsObjectsWithTheirRowsAndPassesOverOthers) {
    testsupport::TempFolder folder;
    folder.write("sample.mid", NewerMid);
    Tmif reader;
    ASSERT_TRUE(reader.Open(folder.write("sample.mif", NewerMif)));
    // The header spells this column "Id", so column names are matched without regard to case.
    reader.SetIdColumn("id");
    reader.SetCaptionColumn("LABEL");
    const std::vector<Read> objects = ReadAll(reader);
    // The count is asserted first because the loop below indexes the objects by the expected rows.
    ASSERT_EQ(objects.size(), 7u);
    // The numbers 1 and 3 are missing because those objects were passed over. Number 2 is a line
    // of three sections, returned as three objects that share one row, whereas the two parts of
    // object 0 stay together as chains of one polygon.
    const std::vector<Read> expected = {{0, 6, {4, 4}, "r1", "Two parts; \"quoted\""},
                                        {2, 2, {2}, "m", "sections"},
                                        {2, 2, {2}, "m", "sections"},
                                        {2, 2, {3}, "m", "sections"},
                                        {4, 1, {1}, "p", "well"},
                                        {5, 2, {2}, "l", ""},
                                        {6, 2, {2}, "pl", "last"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(objects[i].id, expected[i].id) << i;
        EXPECT_EQ(objects[i].kind, expected[i].kind) << i;
        EXPECT_EQ(objects[i].chainSizes, expected[i].chainSizes) << i;
        EXPECT_EQ(objects[i].idText, expected[i].idText) << i;
        EXPECT_EQ(objects[i].caption, expected[i].caption) << i;
    }
    // The reading has already ended here, and Values still holds a row.
    EXPECT_EQ(VarToReal(reader.Values()[2]), 1.25);
}

// Every column type of the format is typed in the column model and its values read in the
// format's own forms; a quoted value holding a line end is one value of one row.
TEST(TmifTest, TypesEveryColumnAndReadsValuesSpanningLines) {
    testsupport::TempFolder folder;
    folder.write("typed.mid", mifsamples::TypedMid);
    Tmif reader;
    ASSERT_TRUE(reader.Open(folder.write("typed.mif", mifsamples::TypedMif)));
    const Tcolumns& columns = reader.Columns();
    ASSERT_EQ(columns.Count(), 7);
    // The array follows the order of the columns in the file and is compared by position.
    const int types[] = {ColumnTypeInteger, ColumnTypeTime, ColumnTypeDateTime, ColumnTypeYesNo,
                         ColumnTypeDate,    ColumnTypeText, ColumnTypeInteger};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(columns.Column(i)->type, types[i]) << columns.Column(i)->name;
    // The only text column is made the ID column, so that its value can be checked through IdText.
    reader.SetIdColumn("note");
    shapeRec geometry;
    ASSERT_TRUE(reader.ReadObject(geometry));
    const std::vector<TVariant>& values = reader.Values();
    // This value does not fit into 32 bits, so an integer column has to be read with the full
    // width.
    EXPECT_EQ(VarToInteger(values[0]), 123456789012345);
    EXPECT_DOUBLE_EQ(VarToDate(values[1]), EncodeTime(12, 30, 0, 250));
    // Dates and times are numbers that can be added: the day and the time of day are encoded apart
    // and summed.
    EXPECT_DOUBLE_EQ(VarToDate(values[2]), EncodeDate(2023, 1, 15) + EncodeTime(12, 30, 0));
    EXPECT_TRUE(VarToBoolean(values[3]));
    EXPECT_DOUBLE_EQ(VarToDate(values[4]), EncodeDate(2023, 1, 15));
    EXPECT_EQ(reader.IdText(), "two\nlines");
    // This column comes after the text with the line end; the 7 shows that the same row went on
    // after it.
    EXPECT_EQ(VarToInteger(values[6]), 7);
    ASSERT_TRUE(reader.ReadObject(geometry));
    EXPECT_EQ(reader.IdText(), "plain") << "the row after the value of two lines is its own";
    EXPECT_EQ(VarToInteger(reader.Values()[0]), -5);
    EXPECT_FALSE(VarToBoolean(reader.Values()[3]));
    // The time is one second past midnight on a leap day, so a lost second or a refused 29
    // February would show.
    EXPECT_DOUBLE_EQ(VarToDate(reader.Values()[2]), EncodeDate(2020, 2, 29) + EncodeTime(0, 0, 1));
}

TEST(TmifTest, WrittenPairReadsBack) {
    testsupport::TempFolder folder;
    // Without a column model the writer falls back on two columns of its own, ID and Label, as the
    // header below shows.
    WriteNewerSample(folder.file("out.mif"), nullptr);
    const std::string mif = folder.read("out.mif");
    // The comparison stops just before "Data", so it covers the header alone. The bounds are
    // written with three decimals.
    EXPECT_EQ(mif.substr(0, mif.find("Data")),
              "Version 2\r\nCharset \"WindowsLatin1\"\r\nDelimiter \",\"\r\n"
              "CoordSys Nonearth Units \"m\" Bounds ( -5.500,0.000) (10.000,10.000)\r\n"
              "Columns 2\r\n  ID char(20)\r\n  Label char(35)\r\n");
    // Quotes within a value are doubled, and the comma after "Pond" does not split the value
    // because the whole text stands in quotes.
    EXPECT_EQ(folder.read("out.mid"),
              "\"P1\",\"Pond, \"\"deep\"\"|second line\"\r\n\"L1\",\"Lane\"\r\n\"W1\",\"Well\"\r\n");
    Tmif reader;
    ASSERT_TRUE(reader.Open(folder.file("out.mif")));
    reader.SetIdColumn("ID");
    reader.SetCaptionColumn("Label");
    const std::vector<Read> objects = ReadAll(reader);
    // Three rows give four objects: the line L1 has two sections, which come back as separate
    // lines of 3 and 2 points.
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0].chainSizes, (std::vector<size_t>{5, 4}));
    EXPECT_EQ(objects[0].caption, "Pond, \"deep\"|second line");
    EXPECT_EQ(objects[1].chainSizes, std::vector<size_t>{3});
    EXPECT_EQ(objects[2].chainSizes, std::vector<size_t>{2});
    EXPECT_EQ(objects[3].kind, 1);
    // The point gets the third row although it is the fourth object, so both sections of the line
    // used the second row.
    EXPECT_EQ(objects[3].idText, "W1");
}

Tcolumns SampleColumns() {
    Tcolumns columns;
    // The definitions are addressed by index, so the count is set before any of them is parsed.
    columns.SetCount(3);
    columns.ParseDefinition(0, "name=Name,type=text string,width=30");
    columns.ParseDefinition(1, "name=Count,type=integer");
    columns.ParseDefinition(2, "name=Area,type=decimal,width=10,dec places=2");
    return columns;
}

// Given a column model, the writer takes its columns from there instead of its own ID and Label.
TEST(TmifTest, WritesTheColumnModelAsColumnsAndRows) {
    testsupport::TempFolder folder;
    const Tcolumns columns = SampleColumns();
    WriteNewerSample(folder.file("cols.mif"), &columns);
    const std::string mif = folder.read("cols.mif");
    // A text column becomes char with its width, an integer carries no width, and a decimal gives
    // width and places, so 10 and 2 become (10,2).
    EXPECT_NE(
        mif.find("Columns 3\r\n  Name char(30)\r\n  Count integer\r\n  Area decimal (10,2)\r\nData\r\n"),
        std::string::npos)
        << mif;
    const std::string mid = folder.read("cols.mid");
    // Only the first row is compared. Text is quoted with its inner quotes doubled, while numbers
    // stand bare.
    EXPECT_EQ(mid.substr(0, mid.find("\r\n")), "\"Mill, \"\"old\"\"\",42,3.25");
}

// Reading back with Tmif would not show a mistake that writer and reader share, so here another
// program reads the pair.
TEST(TmifInteropTest, OgrinfoReadsTheColumnModelOfOurPair) {
    REQUIRE_OGR_TOOL("ogrinfo");
    testsupport::TempFolder folder;
    const Tcolumns columns = SampleColumns();
    WriteNewerSample(folder.file("cols.mif"), &columns);
    const auto features = testsupport::OgrFeatures(folder.file("cols.mif"));
    // There are three features and not the four that Tmif would return, because ogrinfo keeps a
    // line of two sections together as one MULTILINESTRING.
    ASSERT_EQ(features.size(), 3u);
    EXPECT_EQ(features[0].fields.at("Name"), "Mill, \"old\"");
    EXPECT_EQ(features[0].fields.at("Count"), "42");
    EXPECT_EQ(features[0].fields.at("Area"), "3.25");
    EXPECT_EQ(features[1].wkt, "MULTILINESTRING ((1.5 2.25,3 4,5.125 6.0),(7 8,9 10))");
}

} // namespace
