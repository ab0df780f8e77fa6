// SPDX-License-Identifier: GPL-3.0-or-later
#include "view3d/nsMaterials.h"

#include "actions/ActionDispatch.h"
#include "actions/SurfaceActionEntry.h"
#include "base/bPolyIni.h"
#include "platform/MessageService.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalScript.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace {

// Drives the materials editor as a user would, by typing, clicking and moving sliders, and
// compares its list, its widgets and the library file. The action tests go through
// SurfaceActionEntry, one of them with a script that works the modal dialog; the others build the
// frame directly and call its methods. A library is loaded first, then ShowEntry picks the entry
// that later edits and moves act on. Editor indexes start at 0, while the file's sections start at
// "texture 1".
class MaterialsEditorTest : public testsupport::DialogTest {
protected:
    std::string Library() {
        TMaterialList list;
        list.ReadMatFile("");
        const std::string file = m_folder.file("lib.mat");
        list.WriteMatFile(file);
        return file;
    }
};

// 7402 opens the editor on its source; what is typed there is in the file when it closes.
TEST_F(MaterialsEditorTest, TheEditActionEditsTheSourceFile) {
    const std::string file = Library();
    // The script must exist before the action runs, because the dialog is modal and the steps
    // below have to close it with OK. Left() being 0 afterwards proves that the dialog really
    // opened.
    testsupport::ModalScript script({[](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        EXPECT_EQ(dialog->windowTitle(), "3D materials");
        EXPECT_FALSE(dialog->CancelBut->isVisible());
        auto* frame = testsupport::HostedFrameOf<TMaterials>(modal);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->ListBox1->count(), 6);
        EXPECT_EQ(frame->ListBox1->item(1)->text(), "1  larch");
        frame->ShowEntry(3);
        QTest::keyClicks(frame->Edit2, " soil");
        EXPECT_EQ(frame->ListBox1->item(3)->text(), "3  fallow soil");
        // The new entry takes the shown position and pushes the old one down: "fallow soil" goes
        // from 3 to 4, and 3 stays selected.
        frame->Button3->click();
        EXPECT_EQ(frame->Shown(), 3);
        EXPECT_EQ(frame->ListBox1->item(3)->text(), "3  unnamed");
        EXPECT_EQ(frame->ListBox1->item(4)->text(), "4  fallow soil");
        dialog->OKBut->click();
    }});
    std::string answer;
    SurfaceActionEntry(answer, 0, 7402, 0, file, "", "", "step 1", nullptr);
    EXPECT_EQ(answer, "yes");
    EXPECT_EQ(script.Left(), 0u);
    // A second list read from disk shows that the edits reached the file and not just the widgets;
    // six entries plus the added one make seven.
    TMaterialList list;
    list.ReadMatFile(file);
    ASSERT_EQ(list.entries.size(), 7u);
    EXPECT_EQ(list.entries[3].name, "unnamed");
    EXPECT_EQ(list.entries[4].name, "fallow soil");
}

TEST_F(MaterialsEditorTest, TheEditActionIsListedWithItsSource) {
    EXPECT_TRUE(SurfaceActionIsKnown(7402));
    std::string title;
    // The fourth argument decides what comes back in the string: 0 runs the action and answers
    // "yes", 1 gives only its title.
    SurfaceActionEntry(title, 0, 7402, 1, "", "", "", "", nullptr);
    EXPECT_EQ(title, "Edit materials file");
}

TEST_F(MaterialsEditorTest, FieldChangesAreWrittenAtOnce) {
    const std::string file = Library();
    auto frame = std::make_unique<TMaterials>();
    frame->ReadMatFile(file);
    frame->ShowEntry(0);
    // Grain is for untreed ground only; conifers carry trees.
    EXPECT_FALSE(frame->Edit1->isEnabled());
    EXPECT_TRUE(frame->TrackBar1->isEnabled());
    // The slider counts in tenths, so position 2 is stored as 0.2. The fallback of -1 makes a
    // missing key fail the check.
    frame->TrackBar1->setValue(2);
    EXPECT_EQ(IniDoubleOr(file, "texture 1", "randomness", -1), 0.2);
    frame->ShowEntry(3);
    EXPECT_TRUE(frame->Edit1->isEnabled());
    EXPECT_FALSE(frame->TrackBar2->isEnabled());
    frame->Edit1->setFocus();
    // The key lands after the existing "5", giving 52. The "x" typed later makes no valid number,
    // so the grain keeps its last good value.
    QTest::keyClicks(frame->Edit1, "2");
    EXPECT_EQ(frame->List.entries[3].grain, 52);
    std::string grain;
    IniText(file, "texture 4", "grain", grain);
    EXPECT_EQ(grain, "52");
    QTest::keyClicks(frame->Edit1, "x");
    EXPECT_EQ(frame->List.entries[3].grain, 52);
}

TEST_F(MaterialsEditorTest, MovesAndDeletesStopAtTheEnds) {
    auto frame = std::make_unique<TMaterials>();
    frame->ReadMatFile(m_folder.file("new.mat"));
    frame->ShowEntry(0);
    EXPECT_FALSE(frame->Button5->isEnabled());
    frame->MoveEntry(-1);
    EXPECT_EQ(frame->List.entries[0].name, "conifers");
    // Conifers and larch change places, the selection follows the moved entry to 1, and the row
    // labels are numbered afresh.
    frame->MoveEntry(1);
    EXPECT_EQ(frame->List.entries[1].name, "conifers");
    EXPECT_EQ(frame->Shown(), 1);
    EXPECT_EQ(frame->ListBox1->item(0)->text(), "0  larch");
    frame->ShowEntry(5);
    EXPECT_FALSE(frame->Button6->isEnabled());
    frame->MoveEntry(1);
    EXPECT_EQ(frame->List.entries[5].name, "buildings");
    // Six deletes on six entries: five take effect and the sixth is refused, so the list never
    // becomes empty.
    for (int i = 0; i < 6; ++i)
        frame->DeleteMaterial();
    ASSERT_EQ(frame->List.entries.size(), 1u);
    EXPECT_FALSE(frame->Button4->isEnabled());
    // The last one deleted each time: the first entry stays.
    EXPECT_EQ(frame->List.entries[0].name, "larch");
}

TEST_F(MaterialsEditorTest, ResetAsksAndFallsBackToTheBuiltInMaterials) {
    auto frame = std::make_unique<TMaterials>();
    frame->ReadMatFile(m_folder.file("new.mat"));
    frame->DeleteMaterial();
    // The answer has to be set before the reset asks. With No the five remaining entries stay; the
    // single recorded message also shows that the delete asked nothing.
    platform::SetNextMessageAnswer(platform::AnswerNo);
    frame->ResetDefaultStyles();
    EXPECT_EQ(frame->List.entries.size(), 5u);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text,
              "Are you sure you want to delete the current styles?");
    platform::SetNextMessageAnswer(platform::AnswerYes);
    frame->ResetDefaultStyles();
    EXPECT_EQ(frame->List.entries.size(), 6u);
    EXPECT_EQ(frame->ListBox1->count(), 6);
}

TEST_F(MaterialsEditorTest, TheEditorMatchesItsGoldenPicture) {
    auto frame = std::make_unique<TMaterials>();
    frame->ReadMatFile(m_folder.file("new.mat"));
    frame->ShowEntry(3);
    frame->resize(frame->sizeHint());
    // An empty result means that the pictures match; otherwise the text lands in the failure
    // message.
    EXPECT_EQ(
        testsupport::GoldenMismatch(frame->grab().toImage(), std::string(KTX_VIEW3D_GOLDEN) + "/editor.png"),
        "");
}

} // namespace
