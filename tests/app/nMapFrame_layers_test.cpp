// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapFrame.h"

#include "app/nMenu.h"
#include "app/nMenuCommand.h"
#include "base/bPolyIni.h"
#include "base/nScale.h"
#include "tests/app/MapFrameProject.h"

#include <QAction>
#include <QImage>
#include <QPainter>

namespace {

// Checks that a map frame and its layer manager agree about the project's layers when a project is
// opened, extended, saved or renamed. Both work on the working copy, an ini file with one section
// per layer, and the saved project changes only on a save. The tests edit that file or call the
// frame, then read the manager's count, captions and layer numbers. Layer numbers start at 1 while
// the button list starts at 0. The layerManagerOn flag takes effect when a project is opened or
// the controls are arranged.
class MapFrameLayersTest : public apptest::ProjectTest {
protected:
    // The layers differ on purpose: the first is a drawing marked hit-able, which the menu test
    // needs for its two icons, and the second is an image without that key.
    std::string TwoLayers() {
        return Project("two.geo", "[project]\ntitle=Two\n[Map]\nlayers=2\nmetres per pixel=2\n"
                                  "[Map-layer 1]\nname=roads\nfile type=DRA\nhit-able=yes\n"
                                  "[Map-layer 2]\nname=photo\nfile type=TIF\ncolour depth=1\n");
    }
};

TEST_F(MapFrameLayersTest, OpenGivesTheManagerTheWorkingCopyAndThePageFlag) {
    m_frame->layerManagerOn = true;
    m_frame->OpenProject(TwoLayers(), 1, 0);
    Tmanager* manager = m_frame->LayerManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->ProjectFile(), Working());
    EXPECT_EQ(manager->LayerCount(), 2);
    EXPECT_EQ(manager->FindLayer("photo"), 2);
    EXPECT_FALSE(manager->isPage);
    // isVisibleTo asks whether the manager would show if the frame did, so the check does not
    // depend on a frame that is on screen.
    EXPECT_TRUE(manager->isVisibleTo(m_frame.get()));
    // The manager stands in its strip at the left edge, the map panel right of it.
    EXPECT_EQ(manager->x(), 0);
    EXPECT_EQ(manager->width(), ScaledItemHeight());
    EXPECT_EQ(m_frame->MapPanel()->x(), ScaledItemHeight());
    // The stack stands on the manager's bottom edge after the arrangement placed it.
    const Tlaybutton* first = manager->Buttons().front();
    EXPECT_EQ(first->y() + first->height(), manager->height());

    // The manager pointer from the first project is used again below, so opening another project
    // has to refill the same manager and not replace it. The page has no map layers, so its count
    // drops from 2 to 0.
    m_frame->OpenProject(Project("page.geo", "[Project]\ntype=page\npaper width=297\npaper height=210\n"), 1,
                         0);
    EXPECT_TRUE(manager->isPage);
    EXPECT_EQ(manager->LayerCount(), 0);
}

// A manager that is switched off still exists and still answers: FindLayer gives -1 even for a
// layer that the project has. Switching it on takes the flag and then ArrangeControls, which fills
// in both layers without opening the project again.
TEST_F(MapFrameLayersTest, ManagerSwitchedOffHasNoButtonsAndNoStrip) {
    m_frame->layerManagerOn = false;
    m_frame->OpenProject(TwoLayers(), 1, 0);
    Tmanager* manager = m_frame->LayerManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->notInUse);
    EXPECT_TRUE(manager->Buttons().empty());
    EXPECT_EQ(manager->FindLayer("roads"), -1);
    EXPECT_FALSE(manager->isVisibleTo(m_frame.get()));
    m_frame->layerManagerOn = true;
    m_frame->ArrangeControls(0);
    EXPECT_EQ(manager->LayerCount(), 2);
    EXPECT_TRUE(manager->isVisibleTo(m_frame.get()));
}

TEST_F(MapFrameLayersTest, AddLayerNamesTheLayerTakesInItsExtentAndRebuildsTheManager) {
    m_frame->layerManagerOn = true;
    m_frame->OpenProject(Project("blank.geo", "[project]\ntitle=b\n[Map]\nlayers=0\n"), 1, 0);
    const std::string drawing = Maps() + "roads.dra";
    apptest::WriteDrawing(drawing, ObjectLine, {{1000, 3000}, {3000, 4000}});
    // AddLayer returns the number of the new layer. The name comes from the file name without its
    // folder and extension, and as the map had no layers, its limits become the drawing's extent,
    // x from 1000 and y up to 4000.
    EXPECT_EQ(m_frame->AddLayer(drawing, true, false), 1);
    EXPECT_EQ(Value(Working(), "Map-layer 1", "name"), "roads");
    EXPECT_EQ(m_frame->layerSection, "Map-layer 1");
    EXPECT_EQ(m_frame->XMinLimit(), 1000);
    EXPECT_EQ(m_frame->YMaxLimit(), 4000);
    EXPECT_EQ(m_frame->LayerManager()->LayerCount(), 1);
    EXPECT_EQ(m_frame->LayerManager()->FindLayer("roads"), 1);

    // Keys with a file name go into the new layer; without one into the next section.
    const std::string second = Maps() + "rivers.dra";
    apptest::WriteDrawing(second, ObjectLine, {{0, 0}, {10, 10}});
    // Keys come as one text of name=value pairs parted by commas. With an empty first argument the
    // file is taken from the filename key.
    EXPECT_EQ(m_frame->AddLayerWithKeys("", true, "filename=" + second + ",hit-able=yes", false), 2);
    EXPECT_EQ(Value(Working(), "Map-layer 2", "hit-able"), "yes");
    // Without a file no layer is added and the result is 0. The key waits in the section numbered
    // layers + 1, here 3, while the count in the project and in the manager stays at 2.
    EXPECT_EQ(m_frame->AddLayerWithKeys("", true, "colour=red", false), 0);
    EXPECT_EQ(Value(Working(), "Map-layer 3", "colour"), "red");
    EXPECT_EQ(Value(Working(), "Map", "layers"), "2");
    EXPECT_EQ(m_frame->LayerManager()->LayerCount(), 2);
}

TEST_F(MapFrameLayersTest, ManagerStaysOnTheWorkingCopyAfterASave) {
    m_frame->layerManagerOn = true;
    const std::string project = TwoLayers();
    m_frame->OpenProject(project, 1, 0);
    // Written straight into the file, past the manager. After the save it finds the layer under
    // the new name, so saving also brings the manager up to date.
    IniWriteText(Working(), "Map-layer 1", "name", "streets");
    m_frame->SaveProjectTo(project, true);
    Tmanager* manager = m_frame->LayerManager();
    EXPECT_EQ(manager->FindLayer("streets"), 1);
    EXPECT_EQ(manager->ProjectFile(), Working());
    // Read after the save, so that the comparison below covers just what hiding the layer does.
    const std::string saved = Bytes(project);
    manager->LayerAction(1, LayerActionHide);
    EXPECT_EQ(Value(Working(), "Map-layer 1", "hidden"), "yes");
    EXPECT_EQ(Bytes(project), saved) << "the saved project changes only with the next save";
}

TEST_F(MapFrameLayersTest, LayerMenuItemsAreMeasuredAndDrawnWithTheirTextAndTheLayersIcons) {
    m_frame->layerManagerOn = true;
    m_frame->OpenProject(TwoLayers(), 1, 0);
    // Five icons make 0 to 4 the valid indexes; the drawing below uses both ends of that range.
    ASSERT_EQ(m_frame->imageList.size(), 5u);
    QAction item("Roads");
    const auto blank = [] {
        QImage image(120, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        return image;
    };
    // The tag carries the layer number in its upper 16 bits, so layer 1 is 1 * 65536. With 5 added
    // to the lower bits it no longer names a layer, and the icons are left out.
    const auto drawnByFrame = [&](int32_t tag) {
        SetMenuTag(&item, tag);
        QImage image = blank();
        QPainter painter(&image);
        m_frame->DrawLayerMenuItem(&item, painter, QRect(0, 0, 120, 20), 0);
        return image;
    };
    // Builds the expected picture by hand: the item's text in the given mode, then each icon at
    // its left position and 2 pixels from the top. The pictures are compared pixel for pixel, so
    // both sides start from the same white image.
    const auto drawnAsItem = [&](int mode, const std::vector<std::pair<int, int>>& icons) {
        QImage image = blank();
        QPainter painter(&image);
        DrawMenuItem(&item, painter, QRect(0, 0, 120, 20), mode, 0);
        for (const auto& [index, left] : icons)
            painter.drawPixmap(left, 2, m_frame->imageList[index]);
        return image;
    };
    // Layer 1 is a hit-able drawing: its text as a layer item, icon 0 at 2 and icon 4 at 15.
    const QImage first = drawnByFrame(1 * 65536);
    EXPECT_EQ(first, drawnAsItem(MenuModeLayerMenu, {{0, 2}, {4, 15}}));
    EXPECT_NE(first, drawnAsItem(MenuModeLayerMenu, {})) << "the icons are drawn";
    EXPECT_NE(drawnAsItem(MenuModeLayerMenu, {}), blank()) << "the text is drawn";
    // A tag that names no layer: the layer item's text alone; tag 0: a plain item.
    EXPECT_EQ(drawnByFrame(1 * 65536 + 5), drawnAsItem(MenuModeLayerMenu, {}));
    EXPECT_EQ(drawnByFrame(0), drawnAsItem(MenuModeMain, {}));

    QImage canvasImage(10, 10, QImage::Format_ARGB32);
    QPainter canvas(&canvasImage);
    int width = 0, height = 0, expectedWidth = 0, expectedHeight = 0;
    m_frame->MeasureLayerMenuItem(&item, canvas, width, height);
    // Measuring uses MenuModeLayerPopup although drawing uses MenuModeLayerMenu. The mode stands
    // between the two results in this call, so the order differs from that of
    // MeasureLayerMenuItem.
    MeasureMenuItem(&item, canvas, expectedWidth, MenuModeLayerPopup, expectedHeight);
    EXPECT_EQ(width, expectedWidth);
    EXPECT_EQ(height, expectedHeight);
    // Two sizes of zero would also be equal; this rules that out.
    EXPECT_GT(width, 0);
}

TEST_F(MapFrameLayersTest, LayerNamesCommandLaysTheButtonsOutWithTheirNewNames) {
    m_frame->layerManagerOn = true;
    m_frame->OpenProject(TwoLayers(), 1, 0);
    Tmanager* manager = m_frame->LayerManager();
    ASSERT_EQ(manager->LayerCount(), 2);
    // The buttons keep their old captions after this write. They change when command 1110 comes
    // with 8689, while 8690 leaves them as they are.
    IniWriteText(Working(), "Map-layer 1", "name", "main roads");
    DoMenuCommand(nullptr, m_frame.get(), "", 1110, 8690, 0, "");
    EXPECT_EQ(manager->Buttons()[0]->Caption(), "roads") << "other arguments do nothing";
    DoMenuCommand(nullptr, m_frame.get(), "", 1110, 8689, 0, "");
    EXPECT_EQ(manager->Buttons()[0]->Caption(), "main roads");
    EXPECT_EQ(manager->Buttons()[1]->Caption(), "photo");
    EXPECT_EQ(manager->FindLayer("main roads"), 1);
}

// The message is looked for right after the call, with no events run in between, so one that was
// merely posted would fail. The last entry is read because others may have arrived earlier.
TEST_F(MapFrameLayersTest, SendToOwnerDeliversBeforeItReturns) {
    m_frame->SendToOwner(1041, 7);
    ASSERT_FALSE(m_mainForm->received.empty());
    EXPECT_EQ(m_mainForm->received.back().message, InternalCommandMessage);
    EXPECT_EQ(m_mainForm->received.back().command, 1041);
    EXPECT_EQ(m_mainForm->received.back().argument, 7);
}

} // namespace
