// SPDX-License-Identifier: GPL-3.0-or-later
// Furniture boxes made, edited and deleted with the furniture tool on the map frame's panel.
#include "app/nMapFrame.h"
#include "app/nMapPanel.h"

#include "base/nKTdlg.h"
#include "layout/nDlgFurn.h"
#include "layout/nDlgFurn2.h"
#include "tests/app/MapFrameCommands.h"
#include "tests/support/ModalScript.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

using testsupport::HostedFrameOf;
using testsupport::ModalScript;

// Drives the furniture tool with simulated mouse input on a shown frame and checks each result
// twice: in the boxes of the panel's stack and in the sections of the working copy. A drag on the
// panel opens a modal dialog, so its answers are queued in a ModalScript before the drag begins. A
// right click on a box opens the same dialog for editing or deleting. Boxes are numbered from 1 in
// the file but indexed from 0 in the stack.
class FurnitureToolTest : public apptest::MapFrameCommandTest {
protected:
    void SetUp() override {
        MapFrameCommandTest::SetUp();
        Show();
        // What opening the project does: the stack holds the working copy's boxes.
        Furniture().Load(m_workingCopy);
        m_frame->DoCommand(kFurnitureTool, 0);
    }
    TMapPanel* Panel() { return m_frame->MapPanel(); }
    // A missing section or key comes back as "none", which the tests use to show that nothing was
    // written or that a section has gone.
    static std::string Value(const std::string& file, const std::string& section, const std::string& key) {
        std::string value;
        IniText(file, section, key, value);
        return value;
    }
    TfurnitureStack& Furniture() { return Panel()->Furniture(); }
    // The queue is drained after each step because the panel posts some of its commands; without
    // that the frame would not have handled the press before the release arrives. A dialog opened
    // by the band is answered within this call.
    void Drag(QWidget* target, QPoint from, QPoint to) {
        QTest::mousePress(target, Qt::LeftButton, {}, from);
        apptest::Drain();
        QTest::mouseMove(target, to);
        apptest::Drain();
        QTest::mouseRelease(target, Qt::LeftButton, {}, to);
        apptest::Drain();
    }
    // The dialog's answer for a new box: a title with the text, then OK.
    static std::function<void(QWidget*)> MakeTitle(const std::string& text) {
        // The text is captured by value, since the answer runs only when the dialog opens, long
        // after this function has returned.
        return [text](QWidget* modal) {
            auto* dialog = static_cast<TKTdlg*>(modal);
            TDlgFurn* frame = HostedFrameOf<TDlgFurn>(modal);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(dialog->windowTitle().toStdString(), "Map furniture");
            frame->KindList->setCurrentRow(0); // "Title" heads the list of a map view
            frame->TitleEdit->setText(QString::fromStdString(text));
            dialog->OKBut->click();
        };
    }
};

TEST_F(FurnitureToolTest, ABandNearTheBottomRightBecomesABoxAnchoredThere) {
    ModalScript script({MakeTitle("Harbour")});
    Drag(Panel(), {600, 450}, {760, 560});
    // Left() counts the answers not yet used, so zero shows that the dialog did open.
    EXPECT_EQ(script.Left(), 0u);
    ASSERT_EQ(Furniture().Boxes().size(), 1u);
    EXPECT_EQ(Value(m_workingCopy, "Map", "boxes"), "1");
    EXPECT_EQ(Value(m_workingCopy, "Map-box 1", "type"), "title");
    EXPECT_EQ(Value(m_workingCopy, "Map-box 1", "title"), "Harbour");
    EXPECT_EQ(Value(m_workingCopy, "Map-box 1", "anchor"), "bottom right");
    EXPECT_EQ(Value(m_workingCopy, "Map-box 0", "type"), "none") << "the dialog's scratch section goes";
    const Tfurniture& box = *Furniture().Boxes()[0];
    EXPECT_TRUE(box.ready);
    EXPECT_EQ(box.number, 1);
    EXPECT_EQ(box.title, "Harbour");
}

TEST_F(FurnitureToolTest, ABandOfTenPixelsOrLessMakesNoBox) {
    ModalScript script({MakeTitle("never")});
    // The band is 30 pixels wide but only 8 high; one short side is enough to reject it.
    Drag(Panel(), {100, 100}, {130, 108});
    EXPECT_EQ(script.Left(), 1u) << "no dialog";
    EXPECT_TRUE(Furniture().Boxes().empty());
    EXPECT_EQ(Value(m_workingCopy, "Map", "boxes"), "none");
}

TEST_F(FurnitureToolTest, CancellingTheDialogFreesTheNewBox) {
    ModalScript script({[](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); }});
    Drag(Panel(), {100, 100}, {200, 160});
    EXPECT_TRUE(Furniture().Boxes().empty());
    // An empty stack alone would not show that the box was destroyed: it could live on as a child
    // widget of the panel.
    for (QObject* child : Panel()->children())
        EXPECT_EQ(dynamic_cast<Tfurniture*>(child), nullptr);
}

TEST_F(FurnitureToolTest, ARightClickEditsTheBoxAndDeleteRemovesIt) {
    {
        // The answers are used in order, one for each drag. The block ends this script before the
        // next one is set up.
        ModalScript script({MakeTitle("First"), MakeTitle("Second")});
        Drag(Panel(), {40, 40}, {200, 100});
        Drag(Panel(), {40, 200}, {200, 260});
    }
    ASSERT_EQ(Furniture().Boxes().size(), 2u);
    // A plain pointer to a box the stack owns. It is valid until the deletion below, after which
    // the remaining box is fetched from the stack again.
    Tfurniture* first = Furniture().Boxes()[0].get();

    ModalScript rename({[](QWidget* modal) {
        TDlgFurn* frame = HostedFrameOf<TDlgFurn>(modal);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->TitleEdit->text().toStdString(), "First");
        frame->TitleEdit->setText("Renamed");
        static_cast<TKTdlg*>(modal)->OKBut->click();
    }});
    // The click goes to the box widget itself, so the point is counted from the box's own corner.
    QTest::mouseClick(first, Qt::RightButton, {}, QPoint(10, 10));
    apptest::Drain();
    EXPECT_EQ(Value(m_workingCopy, "Map-box 1", "title"), "Renamed");
    EXPECT_EQ(first->title, "Renamed");

    ModalScript remove({[](QWidget* modal) { static_cast<TKTdlg*>(modal)->rightBut->click(); }});
    QTest::mouseClick(first, Qt::RightButton, {}, QPoint(10, 10));
    apptest::Drain();
    ASSERT_EQ(Furniture().Boxes().size(), 1u);
    EXPECT_EQ(Value(m_workingCopy, "Map", "boxes"), "1");
    // The remaining box moves up: its section is rewritten as number 1 and its number in memory
    // follows, so file and stack stay in step without a gap.
    EXPECT_EQ(Value(m_workingCopy, "Map-box 1", "title"), "Second");
    EXPECT_EQ(Furniture().Boxes()[0]->number, 1);
}

TEST_F(FurnitureToolTest, TheFurnitureTouchesOnlyTheFurnitureToolsMouse) {
    ModalScript script({MakeTitle("Box")});
    Drag(Panel(), {100, 100}, {260, 200});
    ASSERT_EQ(Furniture().Boxes().size(), 1u);
    Tfurniture& box = *Furniture().Boxes()[0];
    // Box widgets lie over the panel. With this Qt attribute set, mouse events pass through them
    // to the map beneath; under the furniture tool it must be off or the boxes could not be
    // clicked.
    EXPECT_FALSE(box.testAttribute(Qt::WA_TransparentForMouseEvents));
    m_frame->DoCommand(kPanTool, 0);
    EXPECT_TRUE(box.testAttribute(Qt::WA_TransparentForMouseEvents)) << "the map takes the mouse";
}

TEST_F(FurnitureToolTest, RedrawsHideTheBoxesAndRestoreTheirState) {
    ModalScript script({MakeTitle("Box")});
    Drag(Panel(), {100, 100}, {260, 200});
    bool hiddenWhileDrawn = false;
    // The hook runs during the redraw, the only moment when the hidden state can be seen; after
    // Redraw returns the boxes are shown again.
    Panel()->afterHit = [&] { hiddenWhileDrawn = Furniture().Hidden(); };
    m_frame->Redraw();
    EXPECT_TRUE(hiddenWhileDrawn);
    EXPECT_FALSE(Furniture().Hidden());
    EXPECT_FALSE(Furniture().Boxes()[0]->isHidden());
}

} // namespace
