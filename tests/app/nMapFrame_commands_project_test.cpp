// SPDX-License-Identifier: GPL-3.0-or-later
// Commands of an opened project: saving through 1004 and 1005, the tool buttons of tool
// selection, the zoom buttons and the status bar's buttons.
#include "app/nMapFrame.h"

#include "app/nMapBut.h"
#include "base/nKTdlg.h"
#include "platform/Profile.h"
#include "project/nDlgAttr.h"
#include "project/nLaySetUp.h"
#include "styles/TStyleRec.h"
#include "styles/nLstStLT.h"
#include "styles/nStyles.h"
#include "tests/app/MapFrameProject.h"
#include "tests/support/ModalDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

// Runs numbered commands on a map frame with an opened project and checks the saved files, the
// working copy, the recorded messages and the buttons. The fixture writes this small project
// without layers to a file and opens it before each test. A command's number argument may be a
// plain number or a global atom whose text carries a file name or layer keys. Modal dialogs hold
// up DoCommand until they close, so a test arranges the answer before it sends the command.
constexpr char kMap[] = "[Project]\ntype=map\n[Map]\nlayers=0\ncentre x=5000\ncentre y=5000\n"
                        "metres per pixel=1\n";

// Cancels the next modal dialog once it shows, and notes that it showed.
void CancelNextModal(bool& shown) {
    // Allocated on the heap because it has to outlive this function: it ticks inside the dialog's
    // own event loop, while the caller is still in DoCommand. The flag is held by reference and
    // must live as long.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &shown] {
        auto* modal = dynamic_cast<TKTdlg*>(QApplication::activeModalWidget());
        // The timer keeps ticking until a TKTdlg is both active and visible, so a dialog still
        // being set up is not clicked too early.
        if (modal == nullptr || !modal->isVisible())
            return;
        // Stopped before the click, so one call answers one dialog. The timer is in the middle of
        // its own signal here, hence deleteLater and not delete.
        timer->stop();
        timer->deleteLater();
        shown = true;
        modal->CancelBut->click();
    });
    timer->start();
}

class MapFrameProjectCommandTest : public apptest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        m_project = Project("harbour.geo", kMap);
        m_frame->OpenProject(m_project, 1, 0);
        apptest::Drain();
    }
    std::string m_project;
};

TEST_F(MapFrameProjectCommandTest, SaveTakesNoNameBelowOneAndWarnsFromZero) {
    ::chmod(m_project.c_str(), 0444);
    // The file is read-only, so a save attempt can be told by its warning. The -1 case goes first:
    // with the list still empty, the single message counted later must come from 0.
    m_frame->DoCommand(1004, -1);
    EXPECT_TRUE(platform::RecordedMessages().empty()) << "-1: no warning";
    m_frame->DoCommand(1004, 0);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u) << "0: the warning flag is set";
    EXPECT_EQ(platform::RecordedMessages()[0].request.text,
              "Cannot save to \"" + m_project + "\". This is a read only file");
    ::chmod(m_project.c_str(), 0644);
}

TEST_F(MapFrameProjectCommandTest, SaveToTheAtomsTextWarnsAndDeletesTheAtom) {
    const std::string readOnly = Project("locked.geo", kMap);
    ::chmod(readOnly.c_str(), 0444);
    const uint16_t locked = platform::GlobalAddAtom(readOnly);
    // Zero means that no atom was made, and as an argument it would save under the project's own
    // name.
    ASSERT_NE(locked, 0);
    m_frame->DoCommand(1004, locked);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u) << "an atom sets the warning flag";
    EXPECT_EQ(platform::RecordedMessages()[0].request.text,
              "Cannot save to \"" + readOnly + "\". This is a read only file");
    // The atom is used up even when the save is refused, so an atom serves for one command only.
    EXPECT_FALSE(platform::GlobalGetAtomName(locked).has_value()) << "the atom is deleted";
    ::chmod(readOnly.c_str(), 0644);

    const std::string copy = Maps() + "copy.geo";
    const uint16_t atom = platform::GlobalAddAtom(copy);
    m_frame->DoCommand(1004, atom);
    EXPECT_EQ(Value(copy, "Map", "layers"), "0");
    EXPECT_FALSE(platform::GlobalGetAtomName(atom).has_value());
}

TEST_F(MapFrameProjectCommandTest, SaveNameIsCutToItsBuffer) {
    // The longest atom text, 255 characters: the buffer of 255 keeps 254.
    std::string name = Maps();
    // With a folder path of 30 characters this adds 221 times "n" and ".geo", 255 in all. The cut
    // drops the last character, so the saved file ends in ".ge".
    name += std::string(255 - name.size() - 4, 'n') + ".geo";
    ASSERT_EQ(name.size(), 255u);
    const uint16_t atom = platform::GlobalAddAtom(name);
    ASSERT_NE(atom, 0);
    m_frame->DoCommand(1004, atom);
    EXPECT_EQ(Bytes(name), "<missing>");
    EXPECT_EQ(Value(name.substr(0, 254), "Map", "layers"), "0") << "saved under the cut name";
}

TEST_F(MapFrameProjectCommandTest, SaveAsWithACancelledPickerChangesNothing) {
    // Set by hand, because only a flag that is already true can show that the cancelled command
    // left it alone.
    m_frame->modified = true;
    bool pickerShown = false;
    CancelNextModal(pickerShown);
    m_frame->DoCommand(1005, 0);
    EXPECT_TRUE(pickerShown) << "a project is named through the picker";
    EXPECT_TRUE(m_frame->modified) << "no name was chosen, so nothing was saved";
    bool templateQuestion = false;
    CancelNextModal(templateQuestion);
    m_frame->DoCommand(1005, 1);
    EXPECT_TRUE(templateQuestion) << "a page template is named in the template list";
    EXPECT_TRUE(m_frame->modified);
}

TEST_F(MapFrameProjectCommandTest, ToolSelectionPressesTheZoomOrPanButton) {
    TmapBut* zoom = m_frame->ToolButton(1);
    TmapBut* pan = m_frame->ToolButton(2);
    ASSERT_TRUE(zoom && pan);
    m_frame->DoCommand(1, 0);
    EXPECT_EQ(zoom->pressedOffset, 1);
    EXPECT_EQ(pan->pressedOffset, 0);
    m_frame->DoCommand(2, 0);
    EXPECT_EQ(zoom->pressedOffset, 0);
    EXPECT_EQ(pan->pressedOffset, 1);
    // Tool 20 belongs to neither button, so both come up. This also gives the next step its
    // starting point with zoom raised.
    m_frame->DoCommand(20, 0);
    EXPECT_EQ(zoom->pressedOffset, 0);
    EXPECT_EQ(pan->pressedOffset, 0);
    // An argument of -1 still changes the panel's tool but does not touch the button.
    m_frame->DoCommand(1, -1);
    EXPECT_EQ(m_frame->MapPanel()->tool, 1);
    EXPECT_EQ(zoom->pressedOffset, 0) << "from the menu the button is left to the menu item";
}

TEST_F(MapFrameProjectCommandTest, ZoomButtonsZoomTheMap) {
    const double before = m_frame->MetresPerPixel();
    ASSERT_NE(m_frame->ZoomButton(0), nullptr);
    m_frame->ZoomButton(0)->click();
    // Button 0 halves the metres per pixel and button 1 doubles them: from 1 the map goes to 0.5,
    // then back to 1, then to 2, which is twice the start.
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), before / 2);
    m_frame->ZoomButton(1)->click();
    m_frame->ZoomButton(1)->click();
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), before * 2);
}

TEST_F(MapFrameProjectCommandTest, StatusBarButtonsFollowTheCoordinateBox) {
    m_frame->ArrangeStatusBar();
    // Each button is one item height wide: with a box of 200 and an item height of 20 they stand
    // at 200 and 220, and the scroll bar begins at 240.
    const int item = ScaledItemHeight();
    const int box = m_frame->StatusPanel()->width();
    EXPECT_EQ(m_frame->ToolButton(1112)->x(), box);
    EXPECT_EQ(m_frame->ToolButton(1113)->x(), box + item);
    EXPECT_EQ(m_frame->HorizontalBar()->x(), box + 2 * item);
}

TEST_F(MapFrameProjectCommandTest, ClearingTheMapRemovesEveryLayer) {
    // Switched on before the project opens, so that the layer manager lists the two layers that
    // the command has to clear.
    m_frame->layerManagerOn = true;
    m_frame->OpenProject(Project("two.geo", "[Map]\nlayers=2\n[Map-layer 1]\nname=roads\nfile type=DRA\n"
                                            "[Map-layer 2]\nname=rivers\nfile type=DRA\n"),
                         1, 0);
    ASSERT_EQ(m_frame->LayerManager()->LayerCount(), 2);
    // A made-up entry, there only so that the emptied stack can be noticed.
    m_frame->zoomBoxStack.push_back({1, 2, 3});
    m_frame->DoCommand(1000, 0);
    EXPECT_EQ(Value(Working(), "Map", "layers"), "0");
    EXPECT_EQ(Value(Working(), "Map-layer 1", "name"), "<missing>");
    EXPECT_EQ(m_frame->LayerManager()->LayerCount(), 0) << "the manager was rebuilt";
    EXPECT_TRUE(m_frame->zoomBoxStack.empty());
}

TEST_F(MapFrameProjectCommandTest, AddLayersWithACancelledPickerAddsNothing) {
    // All three arguments lead to a picker, and a fresh cancel is needed in each round because
    // CancelNextModal answers just one dialog.
    for (int32_t argument : {-1, 0, 1}) {
        bool pickerShown = false;
        CancelNextModal(pickerShown);
        m_frame->DoCommand(1003, argument);
        EXPECT_TRUE(pickerShown) << argument;
        EXPECT_EQ(Value(Working(), "Map", "layers"), "0") << argument;
    }
}

TEST_F(MapFrameProjectCommandTest, AddLayerWithKeysTakesTheAtomsText) {
    const std::string drawing = Maps() + "roads.dra";
    apptest::WriteDrawing(drawing, 1, {{1000, 2000}, {3000, 4000}});
    // The atom's text is a list of key=value pairs parted by commas: "filename" names the drawing,
    // and "hit-able" ends up as a key in the new layer's section.
    const uint16_t atom = platform::GlobalAddAtom("filename=" + drawing + ",hit-able=yes");
    ASSERT_NE(atom, 0);
    m_frame->DoCommand(1042, atom);
    EXPECT_EQ(Value(Working(), "Map", "layers"), "1");
    EXPECT_EQ(Value(Working(), "Map-layer 1", "hit-able"), "yes");
    EXPECT_FALSE(platform::GlobalGetAtomName(atom).has_value()) << "the atom is deleted";
}

TEST_F(MapFrameProjectCommandTest, FurnitureModeFollowsPageAndMetafileLayers) {
    m_frame->layerManagerOn = true;
    m_frame->OpenProject(m_project, 1, 0);
    // Set to the opposite of the expected result before each command, so the check shows that 8689
    // worked the mode out from the layers and did not just leave it.
    m_frame->SetFurnitureMode(true);
    m_frame->DoCommand(8689, 0);
    EXPECT_FALSE(m_frame->furnitureMode) << "a map without metafile layers";
    m_frame->OpenProject(Project("emf.geo", "[Map]\nlayers=1\n[Map-layer 1]\nname=plan\nfile type=EMF\n"), 1,
                         0);
    m_frame->SetFurnitureMode(false);
    m_frame->DoCommand(8689, 0);
    ASSERT_EQ(m_frame->LayerManager()->FirstMetafileLayer(), 1);
    EXPECT_TRUE(m_frame->furnitureMode) << "a metafile layer";
}

} // namespace

namespace {

TEST_F(MapFrameProjectCommandTest, LayerSetUpEditsTheWorkingCopyOnlyWhenAccepted) {
    // The layer is written straight into the working copy, since the opened project has none; the
    // dialog finds it there.
    platform::WritePrivateProfileString("Map", "layers", "1", Working());
    platform::WritePrivateProfileString("Map-layer 1", "name", "roads", Working());
    platform::WritePrivateProfileString("Map-layer 1", "file type", "DRA", Working());
    // Hides the layer on the Visibility page, then presses the button.
    auto hideAndPress = [](bool ok) {
        testsupport::WhenModalShows([ok](QWidget* modal) {
            auto* shell = static_cast<TKTdlg*>(modal);
            auto* setUp = static_cast<TLaySetUp*>(shell->HostedFrame);
            // The Visibility page is brought up first, before its box is clicked through AttrPage.
            setUp->TabsChange(0);
            setUp->AttrPage->HideBox->click();
            (ok ? shell->OKBut : shell->CancelBut)->click();
        });
    };
    // Cancel comes first: once a run has been accepted, "hidden" is in the file and could no
    // longer show that Cancel writes nothing.
    hideAndPress(false);
    m_frame->DoCommand(1131, 1);
    EXPECT_EQ(Value(Working(), "Map-layer 1", "hidden"), "<missing>");
    hideAndPress(true);
    m_frame->DoCommand(1131, 1);
    EXPECT_EQ(Value(Working(), "Map-layer 1", "hidden"), "yes");
    // A layer the project does not have opens nothing.
    m_frame->DoCommand(1131, 2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

// 1134 opens the project's style set in the style set editor.
TEST_F(MapFrameProjectCommandTest, EditProjectStyleSetOpensTheProjectsSet) {
    const std::string set = m_folder.write("maps/harbour.stl", "");
    {
        TStyleRec style;
        DefaultStyle(2, style);
        // Only the first kStyleRecordOnly bytes of the record are written, which gives a set of
        // one style. The stream is a temporary, so the file is closed at the end of this
        // statement, before the editor opens it.
        std::ofstream(set, std::ios::binary)
            .write(reinterpret_cast<const char*>(style.bytes.data()), kStyleRecordOnly);
    }
    platform::WritePrivateProfileString("Map", "style set", set, m_frame->workingCopy);
    std::string opened;
    testsupport::WhenModalShows([&opened](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        // With another kind of dialog the path stays empty and the last check fails. Cancel is
        // pressed in either case, so that DoCommand can return.
        if (auto* editor = dynamic_cast<TStyles*>(dialog->HostedFrame))
            opened = editor->List->Path();
        dialog->CancelBut->click();
    });
    m_frame->DoCommand(1134, 2);
    EXPECT_EQ(opened, set);
}
