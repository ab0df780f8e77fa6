// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCall.h"

#include "base/nKTdlg.h"
#include "data/nInheritDialogs.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/ModalDialog.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <fstream>

#include <QCheckBox>
#include <QPushButton>

namespace {

using actiontest::ActionTest;

// Tests the actions that pass attributes from one drawing's polygons to another's, once straight
// from its keys (3631) and once through a dialogue driven by a layers file (50 and 51).
// WriteDrawing makes a drawing of a single polygon with a chosen style, and StyleOf reads that
// style back, so a changed number shows that the attributes were passed on. In the dialogue test
// the handler for the window has to be set before the action is run.
void WriteDrawing(const std::string& path, int style, const char* coordinates) {
    Tvector out;
    // A failed ASSERT leaves only this helper, and works only in a function returning void. The
    // calling test goes on and fails at its own checks.
    ASSERT_TRUE(out.CreateFile(path));
    gobRecPtr obj = ObjectFromText(ObjectPolygon, coordinates);
    SetObjectString(obj->id, "P1");
    SetObjectString(obj->name, "label " + std::to_string(style));
    obj->styleNumber = style;
    RecalcObjectExtents(obj.get());
    ASSERT_TRUE(out.WriteObject(obj.get()));
    out.Close();
}

// Looks at the first object only, which is enough for drawings of one polygon. It uses EXPECT
// because ASSERT cannot be used in a function that returns a value.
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
    // This square from (-5, -5) to (20, 20) encloses the one from (0, 0) to (10, 10), so the
    // receiving polygon lies wholly within the giving one.
    WriteDrawing(other, 42, "-5 -5, 20 -5, 20 20, -5 20, -5 -5");
    const std::string target = Path("maps/inherited.dra");
    ASSERT_EQ(RunActionCode(3631, "source=" + source + ",target=" + target + ",other file=" + other +
                                      ",inherit style=yes"),
              kActionDone);
    // The inherited style is written to the target, while the source keeps its own.
    EXPECT_EQ(StyleOf(target), 42);
    EXPECT_EQ(StyleOf(source), 1);
    // A giving file that is not there fails the step.
    EXPECT_EQ(RunActionCode(3631, "source=" + source + ",target=" + target +
                                      ",other file=" + Path("maps/none.dra") + ",inherit style=yes"),
              kActionFailed);
}

TEST_F(ActionTest, LayerDialogueActionsAnswerWhatTheUserDid) {
    std::filesystem::create_directories(Path("maps"));
    const std::string live = Path("live.dra");
    WriteDrawing(live, 5, "-5 -5, 20 -5, 20 20, -5 20, -5 -5");
    WriteDrawing(Path("maps/fields.dra"), 1, "0 0, 10 0, 10 10, 0 10, 0 0");
    const std::string layers = Path("config/data layers.txt");
    // The stream is a temporary that is closed at the end of the statement, so the whole text is
    // on disk before an action reads it. The live drawing gives the attributes, and layer 1 names
    // the folder and file that receive them.
    std::ofstream(layers) << "[files]\nsource=" << live
                          << "\n[layer 1]\nname=fields\ndirectory=" << Path("maps/")
                          << "\nfiles=1\nfile 1=fields.dra\n[layers]\nlayers=1\n";

    // No handler is set here, so a missing layers file has to fail before a dialogue opens.
    EXPECT_EQ(RunActionCode(50, "layers file=" + Path("config/none.txt")), kActionFailed);
    // Cancelled: nothing passed on.
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_EQ(RunActionCode(51, "layers file=" + layers), 0);
    // The style must still be 1, which also makes the change to 5 further down proof of the
    // confirmed run.
    EXPECT_EQ(StyleOf(Path("maps/fields.dra")), 1);
    // Confirmed with style numbers ticked: the layer's polygon takes the live polygon's style.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TDlgBequeath*>(dialog->HostedFrame);
        // The dialogue is a general shell, and the tick box belongs to the frame hosted in it.
        ASSERT_NE(frame, nullptr);
        frame->CheckBox1->setChecked(true);
        dialog->OKBut->click();
    });
    EXPECT_EQ(RunActionCode(51, "layers file=" + layers), kActionDone);
    EXPECT_EQ(StyleOf(Path("maps/fields.dra")), 5);
}

} // namespace
