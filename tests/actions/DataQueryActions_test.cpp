// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCall.h"

#include "data/nDataRead.h"
#include "data/ndData.h"
#include "tests/actions/ActionFixture.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

namespace {

using actiontest::ActionTest;

class DataQueryActions : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        m_drawing = Path("maps/parish.dra");
        std::filesystem::create_directories(Path("maps"));
        Tvector out;
        ASSERT_TRUE(out.CreateFile(m_drawing));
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
            RecalcObjectExtents(obj.get());
            ASSERT_TRUE(out.WriteObject(obj.get()));
        }
        out.Close();
    }
    std::string m_drawing;
};

TEST_F(DataQueryActions, GenerateThenUpdateTheTableOfADrawing) {
    const std::string table = Path("maps/parish.dbf");
    ASSERT_EQ(RunActionCode(8401, "source=" + m_drawing + ",target=" + table +
                                      ",columns=2,column 1=HECTARES,<area_ha>,column 2=LEN,N,15,6"),
              kActionDone);
    {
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
    EXPECT_NEAR(reader.GetReal(2, 0), 0.3, 1e-9) << "the polygon's perimeter in kilometres";
    EXPECT_NEAR(reader.GetReal(2, 1), 0.05, 1e-9) << "the line's length";
}

TEST_F(DataQueryActions, AnUpdateThatCannotRunIsAFailure) {
    const std::string table = Path("maps/parish.dbf");
    ASSERT_EQ(RunActionCode(8401, "source=" + m_drawing + ",target=" + table), kActionDone);
    EXPECT_EQ(
        RunActionCode(8403, "source=" + m_drawing + ",target=" + table + ",link column=ID,area column=AREA"),
        kActionFailed);
    EXPECT_NE(MessageText.find("cannot be updated"), std::string::npos) << MessageText;
    EXPECT_EQ(RunActionCode(8401, "source=" + Path("maps/missing.dra") + ",target=" + Path("maps/none.dbf")),
              kActionFailed);
}

} // namespace
