// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCall.h"

#include "base/bbase.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "data/ndData.h"
#include "tests/actions/ActionFixture.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

namespace {

using actiontest::ActionTest;

// Checks the actions with codes 8401 to 8404, which make, fill and extract dBase tables from a
// drawing. SetUp writes a drawing with a polygon, a line and a point, in that order, and the tests
// rely on both the order and the sizes. Each test runs an action by its code with comma-separated
// parameters and then opens the resulting table to compare records. Tables and drawings are closed
// before an action is given their paths.
class DataQueryActions : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        m_drawing = Path("maps/parish.dra");
        std::filesystem::create_directories(Path("maps"));
        Tvector out;
        ASSERT_TRUE(out.CreateFile(m_drawing));
        // The polygon is 100 by 50, which gives an area of 5000 and a perimeter of 300; its first
        // vertex is repeated to close it. The line from 0 0 to 30 40 is 50 long. The expected
        // table values below come from these numbers.
        const struct {
            uint8_t kind;
            const char* id;
            const char* coordinates;
        } shapes[] = {
            {ObjectPolygon, "P1", "0 0, 100 0, 100 50, 0 50, 0 0"},
            {ObjectLine, "L1", "0 0, 30 40"},
            {ObjectPoint, "S1", "5 5"},
        };
        for (const auto& shape : shapes) {
            gobRecPtr obj = ObjectFromText(shape.kind, shape.coordinates);
            SetObjectString(obj->id, shape.id);
            // The extents depend on the vertices, so they are worked out after the coordinates are
            // set and before the record is written.
            RecalcObjectExtents(obj.get());
            ASSERT_TRUE(out.WriteObject(obj.get()));
        }
        out.Close();
    }
    std::string m_drawing;
};

TEST_F(DataQueryActions, GenerateThenUpdateTheTableOfADrawing) {
    const std::string table = Path("maps/parish.dbf");
    // HECTARES is filled while the table is made, from the <area_ha> item after it: 5000 / 10000 =
    // 0.5. LEN is only declared here, as a number of width 15 with 6 decimals, and gets its values
    // from the second action. Field 0 is the ID, so the two columns are fields 1 and 2.
    ASSERT_EQ(RunActionCode(8401, "source=" + m_drawing + ",target=" + table +
                                      ",columns=2,column 1=HECTARES,<area_ha>,column 2=LEN,N,15,6"),
              kActionDone);
    {
        // The reader lives in its own block, so it is gone before the next action writes to the
        // same table.
        nDataRead::TdataRead reader;
        ASSERT_TRUE(reader.Open(table));
        ASSERT_EQ(reader.RecordCount(), 3);
        EXPECT_NEAR(reader.GetReal(1, 0), 0.5, 1e-9) << "5000 square metres";
    }
    ASSERT_EQ(RunActionCode(8404, "source=" + m_drawing + ",target=" + table +
                                      ",link column=ID,length column=LEN,units=KMS"),
              kActionDone);
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(table));
    // With units=KMS the lengths are divided by 1000: 300 becomes 0.3 and 50 becomes 0.05.
    EXPECT_NEAR(reader.GetReal(2, 0), 0.3, 1e-9) << "the polygon's perimeter in kilometres";
    EXPECT_NEAR(reader.GetReal(2, 1), 0.05, 1e-9) << "the line's length";
}

TEST_F(DataQueryActions, AnUpdateThatCannotRunIsAFailure) {
    const std::string table = Path("maps/parish.dbf");
    ASSERT_EQ(RunActionCode(8401, "source=" + m_drawing + ",target=" + table), kActionDone);
    // The table was made without asking for an AREA column, yet the update names one to write to.
    EXPECT_EQ(
        RunActionCode(8403, "source=" + m_drawing + ",target=" + table + ",link column=ID,area column=AREA"),
        kActionFailed);
    EXPECT_NE(MessageText.find("cannot be updated"), std::string::npos) << MessageText;
    EXPECT_EQ(RunActionCode(8401, "source=" + Path("maps/missing.dra") + ",target=" + Path("maps/none.dbf")),
              kActionFailed);
}

TEST_F(DataQueryActions, ExtractCopiesTheRecordsOfTheDrawingsObjectsInTheirOrder) {
    const std::string database = Path("maps/register.dbf");
    {
        ndDBF::TdbfMake make;
        make.AddField("ID", 'C', 10, 0);
        make.AddField("VAL", 'N', 6, 0);
        ASSERT_TRUE(make.MakeTable(database));
        ndDBF::Tdbf table;
        ASSERT_TRUE(table.OpenTable(database));
        // The register lists its ids in an order unlike the drawing's and holds one extra id. The
        // values 1 to 4 mark the records, so 4, 3, 2 in the extract shows both that Q7 was dropped
        // and that the drawing sets the order.
        for (const auto& [id, value] : {std::pair{"Q7", 1}, {"S1", 2}, {"L1", 3}, {"P1", 4}}) {
            const int32_t record = table.AppendBlankRecord();
            table.WriteText(0, record, id);
            table.WriteInteger(1, record, value);
        }
        table.CloseFile();
    }
    const std::string extract = Path("maps/extract.dbf");
    ASSERT_EQ(RunActionCode(8402, "source=" + m_drawing + ",target=" + extract + ",database=" + database +
                                      ",link column=ID"),
              kActionDone)
        << MessageText;
    {
        nDataRead::TdataRead reader;
        ASSERT_TRUE(reader.Open(extract));
        ASSERT_EQ(reader.RecordCount(), 3) << "Q7 belongs to no object";
        std::vector<int> values;
        for (int32_t record = 0; record < 3; ++record)
            values.push_back(reader.GetInteger(1, record));
        EXPECT_EQ(values, (std::vector<int>{4, 3, 2})) << "whole records, in the drawing's order P1, L1, S1";
    }
    EXPECT_FALSE(FileIsThere(TempFolder() + "list.txt")) << "the id list is removed afterwards";

    // Without its link column nothing would match: that is a failure, and the old extract stays.
    EXPECT_EQ(RunActionCode(8402, "source=" + m_drawing + ",target=" + extract + ",database=" + database +
                                      ",link column=KEY"),
              kActionFailed);
    EXPECT_NE(MessageText.find("no link column \"KEY\""), std::string::npos) << MessageText;
    EXPECT_EQ(RunActionCode(8402, "source=" + m_drawing + ",target=" + extract +
                                      ",database=" + Path("maps/missing.dbf") + ",link column=ID"),
              kActionFailed);
    // After two failed runs, one with an unknown link column and one with a missing database, the
    // target still holds the three records of the first extract.
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(extract));
    EXPECT_EQ(reader.RecordCount(), 3);
}

} // namespace
