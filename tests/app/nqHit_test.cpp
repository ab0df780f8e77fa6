// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nqHit.h"

#include "actions/ActionCall.h"
#include "actions/ActionDispatch.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DrawingFiles.h"

#include <filesystem>

namespace {

using apptest::IdsOf;
using apptest::ReadDrawing;
using apptest::TdrawingObject;
using apptest::WriteDrawing;

// A square polygon 0..10, a line crossing its right side, a line wholly inside it, a point
// symbol inside, a note outside, a point symbol far away and a text (kind 4) inside.
const std::vector<TdrawingObject> kSource = {
    {ObjectPolygon, "square", "0 0, 0 10, 10 10, 10 0, 0 0"},
    {ObjectLine, "crossing", "5 5, 15 5"},
    {ObjectLine, "inner", "2 2, 3 3"},
    {ObjectPoint, "point", "4 6"},
    {ObjectNote, "note", "20 20"},
    {ObjectPoint, "far", "100 100"},
    {4, "text", "5 5"},
};

class HitSearch : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_source = path("objects.dra");
        WriteDrawing(m_source, kSource);
        m_ini = path("result.ini");
    }
    std::string Key(const std::string& key) const {
        return platform::ReadProfileValue(m_ini, "hits", key).value_or("<missing>");
    }
    // The ids the ini result lists, in order.
    std::vector<std::string> Listed() const {
        std::vector<std::string> ids;
        const int count = std::stoi(Key("objects"));
        for (int i = 1; i <= count; ++i)
            ids.push_back(Key("object " + std::to_string(i)));
        return ids;
    }
    std::string m_source, m_ini;
};

struct PointCase {
    const char* label;
    double x, y, range;
    std::vector<std::string> found;
};

TEST_F(HitSearch, PointQueriesFindWhatLiesWithinTheRange) {
    const PointCase cases[] = {
        // Range 0 inside the polygon: the polygon holds the point, nothing else is that close.
        {"inside the polygon, range 0", 1, 8, 0, {"square"}},
        // The point symbol at (4, 6) is exactly 5 away from (4, 1), on the edge of the box the
        // candidates are read in: the limit is included.
        {"point symbol exactly at the range", 4, 1, 5, {"square", "crossing", "inner", "point"}},
        {"point symbol just beyond the range", 4, 1, 4.999, {"square", "crossing", "inner"}},
        // A line passes within the range; the polygon does not hold the point.
        {"beside the crossing line", 13, 5.5, 1, {"crossing"}},
        {"note within range", 20, 21, 1, {"note"}},
        {"nothing there", 50, 50, 1, {}},
    };
    for (const PointCase& row : cases) {
        SCOPED_TRACE(row.label);
        const bool found = HitVectorFile(m_source, m_ini, "hits", row.x, row.y, row.range);
        EXPECT_EQ(found, !row.found.empty());
        EXPECT_EQ(Listed(), row.found);
    }
}

TEST_F(HitSearch, NothingFoundWritesZeroAndKeepsEarlierKeys) {
    platform::WritePrivateProfileString("hits", "object 1", "old", m_ini);
    platform::WritePrivateProfileString("hits", "object 2", "older", m_ini);
    platform::WritePrivateProfileString("hits", "other", "kept", m_ini);
    EXPECT_FALSE(HitVectorFile(m_source, m_ini, "hits", 500, 500, 1));
    EXPECT_EQ(Key("objects"), "0");
    EXPECT_EQ(Key("object 1"), "old");
    EXPECT_EQ(Key("object 2"), "older");
    EXPECT_EQ(Key("other"), "kept");
    // A later search overwrites the keys it writes and leaves the rest.
    EXPECT_TRUE(HitVectorFile(m_source, m_ini, "hits", 1, 8, 0));
    EXPECT_EQ(Key("objects"), "1");
    EXPECT_EQ(Key("object 1"), "square");
    EXPECT_EQ(Key("object 2"), "older");
}

TEST_F(HitSearch, MissingSourceFindsNothingAndSaysSo) {
    EXPECT_FALSE(HitVectorFile(path("gone.dra"), m_ini, "hits", 1, 1, 10));
    EXPECT_EQ(Key("objects"), "0");
    EXPECT_FALSE(FindObjectsInPolygons(m_source, path("gone.dra"), false, "hits", m_ini, false));
    EXPECT_EQ(Key("objects"), "0");
}

struct PolygonCase {
    const char* label;
    bool allInside, seedInside;
    std::vector<std::string> found;
};

TEST_F(HitSearch, ObjectsInPolygonsAreRecordedOnceEach) {
    // Two overlapping polygons over the square's left half; the crossing line reaches into both.
    const std::string polygons = path("polygons.dra");
    WriteDrawing(polygons, {
                               {ObjectPolygon, "a", "-1 -1, -1 11, 8 11, 8 -1, -1 -1"},
                               {ObjectPolygon, "b", "1 1, 1 9, 9 9, 9 1, 1 1"},
                               {ObjectLine, "not a polygon", "0 0, 100 100"},
                           });
    const PolygonCase cases[] = {
        {"overlap", false, false, {"square", "crossing", "inner", "point"}},
        // The crossing line leaves the polygons; the square's corners lie outside b and on a's
        // edge are not strictly inside either.
        {"all inside", true, false, {"inner", "point"}},
        // Label points: the square's centre (5, 5), the crossing line's middle (10, 5) outside.
        {"seed inside", false, true, {"square", "inner", "point"}},
    };
    for (const PolygonCase& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_TRUE(FindObjectsInPolygons(m_source, polygons, row.allInside, "hits", m_ini, row.seedInside));
        EXPECT_EQ(Listed(), row.found);
    }
}

TEST_F(HitSearch, DrawingTargetHoldsOnlyThisSearchsObjects) {
    const std::string target = path("found.dra");
    WriteDrawing(target, {{ObjectPoint, "left from before", "1 1"}});
    EXPECT_TRUE(HitVectorFile(m_source, target, "hits", 1, 8, 0));
    EXPECT_EQ(IdsOf(ReadDrawing(target)), std::vector<std::string>{"square"});
    EXPECT_TRUE(HitVectorFile(m_source, target, "hits", 20, 21, 1));
    EXPECT_EQ(IdsOf(ReadDrawing(target)), std::vector<std::string>{"note"});
    const auto objects = ReadDrawing(target);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->kind, ObjectNote) << "found objects are written unchanged";
    EXPECT_FALSE(std::filesystem::exists(path("tempfind.dra")));
}

TEST_F(HitSearch, ObjectMatchesQueryTakesOnlyItsKinds) {
    gobRecPtr text = ObjectFromText(4, "5 5");
    RecalcObjectExtents(text.get());
    EXPECT_FALSE(ObjectMatchesQuery(text.get(), nullptr, kQueryPoint, false, 10, 5, 5));
    gobRecPtr point = ObjectFromText(ObjectPoint, "5 5");
    RecalcObjectExtents(point.get());
    EXPECT_TRUE(ObjectMatchesQuery(point.get(), nullptr, kQueryPoint, false, 0, 5, 5));
    EXPECT_FALSE(ObjectMatchesQuery(point.get(), nullptr, kQueryObject, false, 0, 5, 5))
        << "an object query without its polygon matches nothing";
}

class HitActions : public HitSearch {
protected:
    // The action through the catalogue, as a script step "params" with the source and the keys.
    int Run(int32_t code, const std::string& keys) {
        const int result = RunActionCode(code, "source=" + m_source + "," + keys);
        m_message = MessageText;
        return result;
    }
    std::string Reported(const std::string& key) const {
        return platform::ReadProfileValue(ReportFile, "params", key).value_or("<missing>");
    }
    std::string m_message;
};

TEST_F(HitActions, HitVectorFileListsTheHitsInTheReportOrTheTarget) {
    platform::ClearRecordedMessages();
    // Without a target the report's step section holds the result.
    EXPECT_EQ(Run(3602, "x=4,y=1,range=5"), kActionDone) << m_message;
    EXPECT_EQ(Reported("objects"), "4");
    EXPECT_EQ(Reported("object 4"), "point");
    // Nothing found fails the step without a message.
    EXPECT_EQ(Run(3602, "x=500,y=500"), kActionFailed);
    EXPECT_TRUE(platform::RecordedMessages().empty());
    const std::string target = path("hits.dra");
    EXPECT_EQ(Run(3602, "target=" + target + ",x=1,y=8,range=0"), kActionDone) << m_message;
    EXPECT_EQ(IdsOf(ReadDrawing(target)), std::vector<std::string>{"square"});
}

TEST_F(HitActions, FindObjectsInPolygonsReadsItsFlagsAndSaysWhenNothingIsFound) {
    const std::string polygons = path("polygons.dra");
    WriteDrawing(polygons, {{ObjectPolygon, "b", "1 1, 1 9, 9 9, 9 1, 1 1"}});
    EXPECT_EQ(Run(3603, "polygon file=" + polygons + ",all inside=YES"), kActionDone) << m_message;
    EXPECT_EQ(Reported("objects"), "2");
    EXPECT_EQ(Reported("object 1"), "inner");

    platform::ClearRecordedMessages();
    const std::string empty = path("empty.dra");
    WriteDrawing(empty, {{ObjectPolygon, "far", "500 500, 500 501, 501 501, 501 500, 500 500"}});
    EXPECT_EQ(Run(3603, "polygon file=" + empty), kActionFailed);
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().front().request.text, "Nothing found");
}

} // namespace
