// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ndbLink.h"

#include "base/DateTime.h"
#include "data/nDataRead.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleWrite.h"
#include "tests/support/TempFolder.h"
#include "tests/vector/PointTables.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Names slot `number` of a set of 240-byte slots (a length byte and the characters after the
// 180-byte record).
void NameStyle(const std::string& path, int number, const std::string& name) {
    // Opening for both input and output keeps the styles already in the file; output alone would
    // truncate it. This mode creates no file, so the set must have been written before. For slot 2
    // the length byte goes to 2 * 240 + 180 = 660 and the name starts at 661.
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(number * 240 + 180);
    out.put(static_cast<char>(name.size()));
    out.write(name.data(), static_cast<std::streamsize>(name.size()));
    // The stream is closed first so that the new name has left its buffer before ForgetStyleSet
    // runs and the set is read again.
    out.close();
    ForgetStyleSet(path);
}

// Parcels: an id, a crop name, a yield, a planting date and a flag; P3's id is written in lower
// case and P2 twice (the first decides).
std::string ParcelTable(const testsupport::TempFolder& folder) {
    const std::string path = folder.file("parcels.dbf");
    // An ASSERT cannot stand here because it returns without a value and this function returns a
    // string. The tests address records by position from 0: P1 is 0, the deciding P2 is 1, p3 is
    // 2, the second P2 is 3 and the record with an empty id is 4.
    EXPECT_TRUE(pointtables::MakeTable(path,
                                       {{"PID", 'C', 8, 0},
                                        {"CROP", 'C', 12, 0},
                                        {"YIELD", 'N', 8, 1},
                                        {"SOWN", 'D', 8, 0},
                                        {"ORGANIC", 'L', 1, 0},
                                        {"COUNT", 'N', 6, 0}},
                                       {{"P1", "Forest", "15.0", "20240305", "T", "3"},
                                        {"P2", "7", "20.5", "20231231", "F", "12"},
                                        {"p3", "Oak", "31.0", "", "T", "0"},
                                        {"P2", "Wheat", "99.0", "20200101", "T", "1"},
                                        {"", "Barley", "12.0", "", "F", "2"}}));
    return path;
}

// Links the parcel table through PID for each test. The tests then choose a data column and
// perhaps a filter or style set, and ask for styles by record, by key or for a whole look-up file.
class LinkTest : public ::testing::Test {
public:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a
        // half-linked table. The reader is open with its table selected before the link receives
        // it and looks for a column.
        ASSERT_TRUE(m_reader.Open(ParcelTable(m_folder)));
        m_reader.SelectTable("default");
        m_link.SetReader(&m_reader);
        ASSERT_TRUE(m_link.SetLinkColumn("PID"));
    }

    // Puts together a filter file of two bands. The header lines in `filter` get their line end
    // here, but `bands` must bring its own, because the [undefined] block follows directly. Each
    // call uses the same file name, so the result goes to SetFilter before the next filter is
    // built.
    std::string Filter(const std::string& filter, const std::string& bands) {
        return m_folder.write("bands.flt", "[filter]\nbands=2\n" + filter + "\n" + bands +
                                               "[undefined]\nstyle=9\ncolour=0\nsize=1\n");
    }
    static std::string NumberBands() { return "[band 1]\nvalue=10\nstyle=1\n[band 2]\nvalue=20\nstyle=2\n"; }

    // Members are destroyed in reverse order, so the link goes before the reader whose address it
    // was given, and the folder goes last.
    testsupport::TempFolder m_folder;
    nDataRead::TdataRead m_reader;
    TdbLink m_link;
};

TEST_F(LinkTest, FindKeyIgnoresCaseAndTheFirstRecordOfAKeyDecides) {
    // The third record holds "p3", so "P3" gives 2. P2 stands at 1 and 3, and the lower position
    // is returned.
    EXPECT_EQ(m_link.FindKey("P3"), 2);
    EXPECT_EQ(m_link.FindKey("p2"), 1);
    EXPECT_EQ(m_link.FindKey("P9"), -1);
    // The old text shows that FieldText empties the string when there is no current record,
    // instead of leaving it alone.
    std::string text = "old";
    m_link.FieldText(m_link.ColumnIndex("CROP"), text);
    EXPECT_EQ(text, "") << "no current record after a key without one";
    // Called for its side effect: it makes P1's record current, and FieldText reads from that
    // record.
    m_link.FindKey("P1");
    m_link.FieldText(m_link.ColumnIndex("SOWN"), text);
    EXPECT_EQ(text, "5 Mar 2024");
    m_link.FieldText(m_link.ColumnIndex("CROP"), text);
    EXPECT_EQ(text, "Forest");
    EXPECT_EQ(m_link.ColumnIndex("NOPE"), -1);
    TdbLink bare;
    std::string name;
    bare.ColumnName(0, name);
    EXPECT_EQ(name, "unknown");
}

TEST_F(LinkTest, BandTablesOfNumbersThroughTheDataColumn) {
    struct Row {
        const char* filter;
        double value;
        const char* style;
    };
    // Bands 10 and 20 with max 30.
    const Row rows[] = {
        {"max=30", 10, "style=9"},
        {"max=30", 15, "style=1"},
        {"max=30", 20, "style=1"},
        {"max=30", 20.5, "style=2"},
        {"max=30", 30, "style=2"},
        {"max=30", 31, "style=9"},
        {"max=30\ninclusive=yes", 10, "style=1"},
        {"max=30\ninclusive=yes", 20, "style=2"},
        {"max=30\ninclusive=yes", 30, "style=9"},
    };
    // By default a band leaves out its lower bound and takes in its upper one: 10 is undefined, 20
    // is still band 1 and 30 is band 2. With inclusive=yes this turns round, so 10 is band 1, 20
    // is band 2 and 30 is undefined.
    for (const Row& row : rows) {
        m_link.SetFilter(Filter(row.filter, NumberBands()));
        ASSERT_NE(m_link.Filter(), nullptr);
        TFilt filter = *m_link.Filter();
        EXPECT_EQ(filter.StyleForNumber(row.value), row.style) << row.filter << " " << row.value;
    }
    // Through the records: YIELD 15 -> band 1, 20.5 -> band 2, 31 -> undefined.
    m_link.SetFilter(Filter("max=30", NumberBands()));
    ASSERT_TRUE(m_link.SetDataColumn("YIELD"));
    std::string style;
    const char* expected[] = {"style=1", "style=2", "style=9"};
    for (int record = 0; record < 3; ++record) {
        m_link.FilterStyle(record, style);
        EXPECT_EQ(style, expected[record]) << record;
    }
    // The layer's null value stands for missing data.
    m_link.nullValue = 15;
    m_link.SetFilter(Filter("max=30", NumberBands()));
    // Record 0 yields 15, which gave style 1 above; as the null value it now takes the undefined
    // style.
    m_link.FilterStyle(0, style);
    EXPECT_EQ(style, "style=9");
}

TEST_F(LinkTest, TextBandsYesNoAndGradedColoursThroughTheColumnKinds) {
    m_link.SetFilter(
        Filter("data type=text string", "[band 1]\nvalue=Oak\nstyle=4\n[band 2]\nvalue=forest\nstyle=5\n"));
    ASSERT_TRUE(m_link.SetDataColumn("CROP"));
    std::string style;
    m_link.FilterStyle(2, style);
    EXPECT_EQ(style, "style=4") << "Oak";
    // The table has "Forest" and the band "forest", so text bands match without regard to case.
    m_link.FilterStyle(0, style);
    EXPECT_EQ(style, "style=5") << "Forest";
    m_link.FilterStyle(1, style);
    EXPECT_EQ(style, "style=9") << "7 is in no band";

    m_link.SetFilter(
        Filter("data type=yes/no", "[band 1]\nvalue=yes\nstyle=6\n[band 2]\nvalue=no\nstyle=7\n"));
    ASSERT_TRUE(m_link.SetDataColumn("ORGANIC"));
    // The stored flag T meets the band "yes" and F the band "no".
    m_link.FilterStyle(0, style);
    EXPECT_EQ(style, "style=6");
    m_link.FilterStyle(1, style);
    EXPECT_EQ(style, "style=7");

    // Graded fills from red at 0 to blue at 100: 25 a quarter of the way.
    m_link.SetFilter(Filter("mode=fills only\ncolours=yes\ngraded colours=yes\nmax=100",
                            "[band 1]\nvalue=0\ncolour=255\n[band 2]\nvalue=100\ncolour=16711680\n"));
    ASSERT_TRUE(m_link.SetDataColumn("COUNT"));
    // The second record counts 12, so red is 255 * 0.88 = 224.4, rounded to 224, and blue is 255 *
    // 0.12 = 30.6, rounded to 31.
    m_link.FilterStyle(1, style);
    EXPECT_EQ(style, "fill colour=" + std::to_string(platform::RgbColour(224, 0, 31))) << "12 of 100";
}

TEST_F(LinkTest, StyleNumbersFromNamesOfTheStyleSetOrNumbers) {
    const std::string styles = m_folder.file("crops.stl");
    ASSERT_TRUE(WriteDefaultStyleSet(styles, 4));
    // The name is written before the link gets the style file, and in lower case, so that finding
    // it from "Forest" also shows that case is ignored.
    NameStyle(styles, 2, "forest");
    m_link.SetStyleFile(styles);
    ASSERT_TRUE(m_link.SetDataColumn("CROP"));
    EXPECT_EQ(m_link.StyleNumber(0), 2) << "Forest names the third style";
    EXPECT_EQ(m_link.StyleNumber(1), 7) << "a number names no style";
    EXPECT_EQ(m_link.StyleNumber(2), 0) << "Oak is neither";
    ASSERT_TRUE(m_link.SetDataColumn("YIELD"));
    EXPECT_EQ(m_link.StyleNumber(1), 20) << "20.5 rounds half to even";
    ASSERT_TRUE(m_link.SetDataColumn("ORGANIC"));
    EXPECT_EQ(m_link.StyleNumber(0), 1);
    ASSERT_TRUE(m_link.SetSizeColumn("COUNT"));
    // The size comes from the first P2 record, 12, and not from the later one, which holds 1. A
    // key without a record has size 0.
    EXPECT_EQ(m_link.SizeOfKey("P2"), 12);
    EXPECT_EQ(m_link.SizeOfKey("none here"), 0);
}

TEST_F(LinkTest, WriteLookUpStylesTheIdsWithRecordsAndDropsTheRest) {
    // No [extent] block: the ids right after the header are kept; ids of any length keep their
    // last characters.
    const std::string lookUp =
        m_folder.write("1.txt", "[look up]\r\nP1=0\r\np2=0\r\nP3=0\r\nP77=0\r\nlonger id=0\r\n");
    ASSERT_TRUE(m_link.SetDataColumn("COUNT"));
    // Without a filter the count itself is the style number: 3, 12 and 0. The ids keep the
    // spelling of the look-up file, so "p2" stays in lower case, while P77 and "longer id" have no
    // record and disappear.
    ASSERT_TRUE(m_link.WriteLookUp(lookUp));
    EXPECT_EQ(m_folder.read("1.txt"), "[look up]\r\nP1=style=3\r\np2=style=12\r\nP3=style=0\r\n");

    const std::string boxed =
        m_folder.write("2.txt", "[extent]\r\nmin x=0.000000000\r\nmin y=0.000000000\r\nmax x=1.000000000\r\n"
                                "max y=1.000000000\r\n[look up]\r\nP1=0\r\nP3=0\r\n");
    m_link.SetFilter(Filter("max=30", NumberBands()));
    ASSERT_TRUE(m_link.SetDataColumn("YIELD"));
    // P1 yields 15 and falls in band 1; P3 yields 31, above the maximum, and gets the undefined
    // style. With a filter set, a closing line for undefined ids is written too.
    ASSERT_TRUE(m_link.WriteLookUp(boxed));
    EXPECT_EQ(
        m_folder.read("2.txt"),
        "[extent]\r\nmin x=0.000000000\r\nmin y=0.000000000\r\nmax x=1.000000000\r\nmax y=1.000000000\r\n"
        "[look up]\r\nP1=style=1\r\nP3=style=9\r\nundefined=style=9\r\n");

    // A table without the link column styles nothing.
    m_link.SetLinkColumn("NOPE");
    m_link.SetFilter("none");
    ASSERT_TRUE(m_link.WriteLookUp(lookUp));
    EXPECT_EQ(m_folder.read("1.txt"), "[look up]\r\n");
    EXPECT_FALSE(m_link.WriteLookUp(m_folder.file("missing.txt")));
}

} // namespace
