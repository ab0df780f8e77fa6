// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCall.h"

#include "tests/actions/ActionFixture.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

namespace {

using actiontest::ActionTest;

void WriteDrawing(const std::string& path, int style, const char* coordinates) {
    Tvector out;
    ASSERT_TRUE(out.CreateFile(path));
    gobRecPtr obj = ObjectFromText(ObjectPolygon, coordinates);
    SetObjectString(obj->id, "P1");
    SetObjectString(obj->name, "label " + std::to_string(style));
    obj->styleNumber = style;
    RecalcObjectExtents(obj.get());
    ASSERT_TRUE(out.WriteObject(obj.get()));
    out.Close();
}

int StyleOf(const std::string& path) {
    Tvector in;
    gobRecPtr obj = NewObjectRecord();
    EXPECT_TRUE(in.Open(path) && in.ReadObject(obj.get())) << path;
    return obj->styleNumber;
}

TEST_F(ActionTest, InheritAttributesFromOtherFileRunsThroughTheTable) {
    std::filesystem::create_directories(Path("maps"));
    const std::string source = Path("maps/fields.dra");
    const std::string other = Path("maps/parishes.dra");
    WriteDrawing(source, 1, "0 0, 10 0, 10 10, 0 10, 0 0");
    WriteDrawing(other, 42, "-5 -5, 20 -5, 20 20, -5 20, -5 -5");
    const std::string target = Path("maps/inherited.dra");
    ASSERT_EQ(RunActionCode(3631, "source=" + source + ",target=" + target + ",other file=" + other +
                                      ",inherit style=yes"),
              kActionDone);
    EXPECT_EQ(StyleOf(target), 42);
    EXPECT_EQ(StyleOf(source), 1);
    // A giving file that is not there fails the step.
    EXPECT_EQ(RunActionCode(3631, "source=" + source + ",target=" + target +
                                      ",other file=" + Path("maps/none.dra") + ",inherit style=yes"),
              kActionFailed);
}

} // namespace
