// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/TliveLay.h"

#include "base/bbase.h"
#include "base/nUnits.h"
#include "live/nLiveReport.h"
#include "platform/FileSystem.h"
#include "tests/live/LiveFixture.h"
#include "vector/bPoly.h"

#include <QListWidget>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using livetest::MakeObject;

// Checks the per-style report of a live layer by adding known objects, having the layer write the
// report and comparing the text read back. The fixture gives each test an empty layer and pins the
// global area unit, so the expected figures do not depend on what ran before. Add feeds the layer,
// Report names the output file and Lines turns that file into strings. Further tests call the
// layer's line splitting and table text directly, and follow a report window while the layer
// changes. A file that cannot be read gives the same empty list as an empty one, so absence is
// tested separately.
std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    std::istringstream in(platform::ReadWholeFile(file).value_or(std::string()));
    std::string line;
    while (std::getline(in, line)) {
        // getline takes off only the line feed, so a carriage return would otherwise stay and
        // spoil the comparison.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class LiveReport : public livetest::LiveTest {
protected:
    // AreaUnit is a global, so its value is kept here and put back in TearDown; otherwise the
    // setting would leak into later tests.
    void SetUp() override {
        LiveTest::SetUp();
        live.SetNumber(2);
        m_savedUnit = AreaUnit;
        AreaUnit = 0;
    }
    void TearDown() override {
        AreaUnit = m_savedUnit;
        LiveTest::TearDown();
    }
    // Ids run o1, o2 and so on within one test. The own style record must be attached before
    // AddObject, since the layer sees the object at that call.
    void Add(uint8_t kind, int style, const std::string& coordinates, bool ownStyle = false) {
        gobRecPtr object = MakeObject(kind, "o" + std::to_string(++m_count), coordinates, style);
        if (ownStyle)
            object->ownStyle = std::make_unique<StyleRecordBytes>();
        live.AddObject(object.get());
    }
    std::string Report() const { return TempFolder() + "report.txt"; }

    TliveLay live;
    int m_count = 0;
    int m_savedUnit = 0;
};

// Own-style objects are gathered under style -1, after the numbered styles, which rise. They still
// count in the totals: 25 + 300 + 9 gives 334 for four polygons.
TEST_F(LiveReport, MixedLayerGivesItsLinesInOrderWithOwnStylesInTheTotals) {
    Add(ObjectPolygon, 4, "0 0, 10 0, 10 10, 0 10, 0 0");
    Add(ObjectPolygon, 4, "0 0, 20 0, 20 10, 0 10, 0 0");
    Add(ObjectPolygon, 2, "0 0, 5 0, 5 5, 0 5, 0 0");
    // Its style number says 4, but it carries its own style.
    Add(ObjectPolygon, 4, "0 0, 3 0, 3 3, 0 3, 0 0", true);
    // This line is 5 long (3-4-5 triangle), so style 1 comes to 5 + 10 = 15.
    Add(ObjectLine, 1, "0 0, 3 4");
    Add(ObjectLine, 1, "0 0, 10 0");
    Add(ObjectLine, 3, "0 0, 0 1", true);
    // Style 0 is a valid number with its own row. Points have no measure, which leaves the total
    // row ending in a comma.
    Add(ObjectPoint, 7, "1 1");
    Add(ObjectPoint, 7, "2 2");
    Add(ObjectPoint, 0, "3 3");
    Add(ObjectText, 9, "4 4"); // not counted
    ASSERT_TRUE(live.WriteReport(Report()));
    EXPECT_EQ(Lines(Report()), (std::vector<std::string>{
                                   "polygons",
                                   "polygon,2,1,25.000",
                                   "polygon,4,2,300.000",
                                   "polygon,-1,1,9.000",
                                   "total,polygon,4,334.000",
                                   "lines",
                                   "line,1,2,15.00",
                                   "line,-1,1,1.00",
                                   "total,line,3,16.000",
                                   "points",
                                   "point,0,1",
                                   "point,7,2",
                                   "total,point,3,",
                               }));
}

// WriteReport answers true even when there is nothing to report, and it removes the file of an
// earlier run so that stale figures cannot be read.
TEST_F(LiveReport, WritesNoFileWithoutAnObjectOfANumberedStyle) {
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the report runs.
    std::ofstream(Report()) << "old\r\n";
    ASSERT_TRUE(live.WriteReport(Report()));
    EXPECT_FALSE(FileIsThere(Report()));
    const std::string summary = TempFolder() + "summary.txt";
    ASSERT_TRUE(live.WriteSummary(summary));
    EXPECT_EQ(Lines(summary), std::vector<std::string>{"The live layer is empty"});

    // A polygon with only its own style gives no report, yet the summary below counts it: polygon
    // plus point makes 2.
    Add(ObjectPolygon, 1, "0 0, 1 0, 1 1, 0 0", true);
    ASSERT_TRUE(live.WriteReport(Report()));
    EXPECT_FALSE(FileIsThere(Report()));
    Add(ObjectPoint, 5, "0 0");
    ASSERT_TRUE(live.WriteSummary(summary));
    EXPECT_EQ(Lines(summary), std::vector<std::string>{"2 objects in live layer"});
}

TEST_F(LiveReport, AHugeStyleNumberIsOneLineNotAHugeTable) {
    Add(ObjectPoint, 2000000000, "0 0");
    Add(ObjectPoint, 3, "1 1");
    ASSERT_TRUE(live.WriteReport(Report()));
    EXPECT_EQ(Lines(Report()),
              (std::vector<std::string>{"points", "point,3,1", "point,2000000000,1", "total,point,2,"}));
}

TEST_F(LiveReport, CountTextsNameTheKindInSingularOrPlural) {
    struct Case {
        const char* kind;
        const char* rest;
        const char* count;
        bool hasMeasure;
    } cases[] = {
        {"polygon", "4,1,12.000", "1 Polygon", true}, {"polygon", "4,3,12.000", "3 Polygons", true},
        {"line", "2,1,5.00", "1 Line", true},         {"line", "2,12,5.00", "12 Lines", true},
        {"point", "0,1", "1 Point", false},           {"point", "0,2", "2 Points", false},
    };
    for (const Case& each : cases) {
        std::string measure, count, style;
        live.SplitReportLine(each.kind, each.rest, measure, count, style);
        EXPECT_EQ(count, each.count) << each.kind << " " << each.rest;
        EXPECT_EQ(measure.empty(), !each.hasMeasure) << each.kind;
        // A character plus a string gives the style number and three spaces; rfind from position 0
        // makes this a prefix test.
        EXPECT_EQ(style.rfind(each.rest[0] + std::string("   "), 0), 0u) << style;
    }
}

TEST_F(LiveReport, SavedTableTakesItsTypeFromTheHeadings) {
    live.parentProject.clear();
    const std::string table =
        live.ReportTableText({"polygons", "polygon,4,1,12.000", "total,polygon,1,12.000", "points",
                              "point,0,2", "total,point,2,"});
    std::istringstream in(table);
    std::vector<std::string> rows;
    // The last character of each row is cut unseen, so rows must end in one extra character before
    // the line feed for the exact comparisons below to hold.
    for (std::string row; std::getline(in, row);)
        rows.push_back(row.substr(0, row.size() - 1));
    // One heading row and four data rows: the plain "polygons" and "points" lines yield no row of
    // their own.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "type,style number,style name,number,area or length");
    EXPECT_EQ(rows[1].rfind("polygon,4,", 0), 0u);
    EXPECT_NE(rows[1].find(",1,"), std::string::npos);
    EXPECT_EQ(rows[2].rfind("polygon,,total,1,", 0), 0u);
    EXPECT_EQ(rows[3].rfind("point,0,", 0), 0u);
    EXPECT_EQ(rows[3].substr(rows[3].size() - 3), ",2,");
    EXPECT_EQ(rows[4], "point,,total,2,");
}

TEST_F(LiveReport, OpenWindowFollowsEveryLoggedChangeUntilClosed) {
    Add(ObjectPoint, 1, "0 0");
    TliveReport* window = OpenLiveReport(live, nullptr, false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(live.reportWindow.data(), window);
    // One kind takes three entries: heading, style row and total. A second kind makes it six.
    EXPECT_EQ(window->ReportList->count(), 3);
    EXPECT_EQ(window->ReportList->item(1)->text(), "point,1,1");

    Add(ObjectLine, 2, "0 0, 1 0");
    EXPECT_EQ(window->ReportList->count(), 6); // every add is logged
    // Opening again shows the same window.
    EXPECT_EQ(OpenLiveReport(live, nullptr, false), window);

    window->Reportquit();
    // Events queued by the close are run before the pointer is checked.
    QApplication::processEvents();
    EXPECT_EQ(live.reportWindow.data(), nullptr);
    // No window to refresh: the report is not written again.
    DeleteFileIfThere(Report());
    Add(ObjectLine, 2, "0 0, 1 0");
    EXPECT_FALSE(FileIsThere(Report()));
}

} // namespace
