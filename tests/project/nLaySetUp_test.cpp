// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLaySetUp.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "project/nDlgAttr.h"
#include "project/nLaySurf.h"
#include "render/nLayFeat.h"
#include "render/nSurfDraw.h"
#include "tests/project/LaySetUpFixture.h"
#include "tests/support/ImageCompare.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

namespace {

using projecttest::LaySetUpTest;

// One expected set-up for a file type: the tabs in display order, each with the number of the page
// it opens, and the page that is shown at first.
struct TabRow {
    const char* label;
    int32_t fileType;
    std::vector<TlayerSetUpTab> tabs;
    int firstPage;
};

// The second number of a tab is a page number and not its position. The same label can lead to
// different pages: "Style" opens 2, 4, 7 or 12 depending on the type. The last two rows expect
// page 2 although none of their tabs leads there.
const TabRow kTabRows[] = {
    {"drawing", 1, {{"Visibility", 0}, {"Files", 1}, {"Style", 2}, {"Data link", 3}, {"Mask", 10}}, 2},
    {"workbook", 24, {{"Visibility", 0}, {"Files", 1}, {"Style", 2}, {"Data link", 3}, {"Mask", 10}}, 2},
    {"TIFF", 4, {{"Visibility", 0}, {"Files", 1}, {"Style", 4}, {"Mask", 10}}, 4},
    {"MrSID", 131, {{"Visibility", 0}, {"Files", 1}, {"Style", 4}, {"Mask", 10}}, 4},
    {"DXF", 7, {{"Visibility", 0}, {"Files", 1}, {"Features", 5}, {"Data link", 3}}, 5},
    {"terrain", 11, {{"Visibility", 0}, {"Files", 1}, {"Style", 7}, {"Cursor", 11}, {"Mask", 10}}, 7},
    {"triangles", 64, {{"Visibility", 0}, {"Files", 1}, {"Style", 7}, {"Cursor", 11}, {"Mask", 10}}, 7},
    {"external link", 36, {{"External link", 8}}, 8},
    {"type 55", 55, {{"Visibility", 0}, {"Features", 5}, {"Settings", 6}}, 6},
    {"Quarrybook", 90, {{"Visibility", 0}, {"Files", 1}, {"Style", 12}, {"Data link", 3}, {"Mask", 10}}, 12},
    {"web pages", 10, {{"Visibility", 0}, {"Files", 1}}, 2},
    {"no type", 0, {{"Visibility", 0}, {"Files", 1}}, 2},
};

TEST(LayerSetUpTabs, FollowTheFileType) {
    for (const TabRow& row : kTabRows) {
        EXPECT_EQ(LayerSetUpTabs(row.fileType), row.tabs) << row.label;
        EXPECT_EQ(LayerSetUpStylePage(LayerSetUpFirstPage(row.fileType)) == 2
                      ? LayerSetUpStylePage(row.fileType)
                      : LayerSetUpFirstPage(row.fileType),
                  row.firstPage)
            << row.label;
    }
}

// Layer 1 is a named drawing and layer 2 a terrain without a name, which is why a caption for
// layer 2 ends in "none".
const char* OneDrawing() {
    return "[Map]\r\nlayers=2\r\nmetres per pixel=1\r\n"
           "[Map-layer 1]\r\nname=roads\r\nfile type=DRA\r\nfiles=1\r\nfile 1=roads.dra\r\n"
           "[Map-layer 2]\r\nfile type=TER\r\nfiles=1\r\nfile 1=hills.ter\r\n";
}

// Tests the layer set-up both as a bare frame and through LayerSetUp, which runs it in a modal
// dialog. LayerSetUp works on a temporary copy of the project: OK brings the edits back, Cancel
// leaves the project as it was, and the copy is removed either way. The modal tests therefore act
// inside a handler and check the project file after the call has returned.
class LaySetUpShellTest : public LaySetUpTest {
protected:
    std::string TempCopy() const { return TempFolder() + "temp.geo"; }
};

TEST_F(LaySetUpShellTest, TabsCarryTheTagBaseAndShowTheirPages) {
    const std::string project = Project(OneDrawing());
    // A file type of 0 means that it is taken from the layer's section, here TER. A type given
    // instead is used even when the section says otherwise.
    TLaySetUp setUp(nullptr, false, 2, project, 0);
    EXPECT_EQ(setUp.FileType(), 11) << "read from the section's file type";
    EXPECT_EQ(setUp.TagBase(), 200);
    ASSERT_EQ(setUp.Tabs->count(), 5);
    // A tab's tag is 100 times the layer plus its page number: tab 4 of the terrain is Mask, page
    // 10, so 200 + 10 = 210.
    EXPECT_EQ(setUp.Tabs->TagOfTab(4), 210);
    setUp.ShowPage(LayerSetUpFirstPage(setUp.FileType()));
    EXPECT_EQ(setUp.CurrentPage(), 7);
    // Page 7 is opened by the third terrain tab, Style, at position 2.
    EXPECT_EQ(setUp.Tabs->SelectedTab(), 2);
    ASSERT_NE(setUp.SurfPage, nullptr);

    // TabsChange takes the position of a tab, whereas ShowPage takes a page number.
    setUp.TabsChange(0);
    EXPECT_EQ(setUp.CurrentPage(), 0);
    ASSERT_NE(setUp.AttrPage, nullptr);
    EXPECT_TRUE(setUp.AttrPage->isVisibleTo(&setUp));
    EXPECT_FALSE(setUp.SurfPage->isVisibleTo(&setUp)) << "one page shows at a time";

    // A drawing layer opens on its Style page; a type without one selects no tab.
    setUp.SetLayer(1);
    EXPECT_EQ(setUp.Section(), "Map-layer 1");
    EXPECT_EQ(setUp.CurrentPage(), 0) << "the page shown before stays when it is below the data link";
    EXPECT_EQ(setUp.SurfPage, nullptr) << "the pages of the other layer are freed";
    // Type 10 overrides the DRA of layer 1. It has no tab for page 2, so showing that page leaves
    // no tab selected.
    TLaySetUp unknown(nullptr, true, 1, project, 10);
    unknown.ShowPage(2);
    EXPECT_EQ(unknown.Tabs->SelectedTab(), -1);
}

TEST_F(LaySetUpShellTest, ExternalLinkShowsNoTabsAndType55OpensOnSettings) {
    const std::string project = Project(OneDrawing());
    TLaySetUp link(nullptr, true, 1, project, 36);
    EXPECT_TRUE(link.Tabs->isHidden());
    TLaySetUp settings(nullptr, true, 1, project, 55);
    settings.ShowPage(LayerSetUpFirstPage(55));
    EXPECT_EQ(settings.CurrentPage(), 6);
    // Page 6 of layer 1 gives 100 + 6 = 106, the tag of the Settings tab.
    EXPECT_EQ(settings.Tabs->TagOfTab(settings.Tabs->SelectedTab()), 106);
}

TEST_F(LaySetUpShellTest, CancelLeavesTheProjectByteForByteAndRemovesTheCopy) {
    const std::string project = Project(OneDrawing());
    // Taken before the dialog opens and compared as raw bytes, so even a rewrite with the same
    // values in another layout would show.
    const std::string before = Bytes(project);
    std::string caption;
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        auto* setUp = static_cast<TLaySetUp*>(static_cast<TKTdlg*>(modal)->HostedFrame);
        setUp->TabsChange(0); // the Visibility page writes the drop scales as it loads
        // A real edit besides the one made by loading; both must stay in the copy.
        setUp->AttrPage->HideBox->click();
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    EXPECT_FALSE(LayerSetUp(project, 0, 1, false));
    EXPECT_EQ(caption, "Layer set up: roads");
    EXPECT_EQ(Bytes(project), before);
    EXPECT_FALSE(std::filesystem::exists(TempCopy()));
}

TEST_F(LaySetUpShellTest, OkCopiesEveryPageEditBack) {
    const std::string project = Project(OneDrawing());
    std::string caption;
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        auto* setUp = static_cast<TLaySetUp*>(static_cast<TKTdlg*>(modal)->HostedFrame);
        EXPECT_EQ(setUp->CurrentPage(), 7) << "a terrain layer opens on its Style page";
        // Edited while the terrain is still layer 2, so the value has to travel with the section
        // when the layer is moved below.
        setUp->SurfPage->CheckBox1->click();
        setUp->TabsChange(0);
        // From here on the set-up must write to section 1. If it kept its old number, the HideBox
        // click below would hide roads.
        setUp->AttrPage->DownBut->click(); // the layer becomes layer 1
        setUp->AttrPage->HideBox->click();
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    EXPECT_TRUE(LayerSetUp(project, 0, 2, false));
    EXPECT_EQ(caption, "Layer set up: none");
    EXPECT_EQ(Key(project, "Map-layer 1", "file 1"), "hills.ter");
    EXPECT_EQ(Key(project, "Map-layer 1", "with shadow"), "yes");
    EXPECT_EQ(Key(project, "Map-layer 1", "hidden"), "yes") << "the moved layer is still the one edited";
    EXPECT_EQ(Key(project, "Map-layer 2", "name"), "roads");
    // Roads has taken over section 2, and none of the terrain's edits may be left in it.
    EXPECT_EQ(Key(project, "Map-layer 2", "hidden"), "<missing>");
    EXPECT_FALSE(std::filesystem::exists(TempCopy()));
}

// The Cursor tab of a terrain layer holds the cursor-over choice, kept when the set-up closes
// with OK.
TEST_F(LaySetUpShellTest, TerrainCursorPageSwitchesCursorOverInformation) {
    const std::string project = Project(OneDrawing());
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* setUp = static_cast<TLaySetUp*>(static_cast<TKTdlg*>(modal)->HostedFrame);
        // Position 3 among the terrain tabs is Cursor.
        setUp->TabsChange(3);
        EXPECT_EQ(setUp->CurrentPage(), kPageCursor);
        ASSERT_NE(setUp->CursorPage, nullptr);
        EXPECT_TRUE(setUp->CursorPage->isVisibleTo(setUp));
        EXPECT_FALSE(setUp->CursorPage->CheckBox1->isChecked());
        // The click must reach the project before SetLayer frees the page; the box could not come
        // back ticked otherwise.
        setUp->CursorPage->CheckBox1->click();
        // Another layer frees the page; coming back makes it anew from the project.
        setUp->SetLayer(1);
        EXPECT_EQ(setUp->CursorPage, nullptr);
        setUp->SetLayer(2);
        setUp->TabsChange(3);
        ASSERT_NE(setUp->CursorPage, nullptr);
        EXPECT_TRUE(setUp->CursorPage->CheckBox1->isChecked());
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    EXPECT_TRUE(LayerSetUp(project, 0, 2, false));
    EXPECT_EQ(Key(project, "Map-layer 2", "show cursor over"), "yes");
}

TEST_F(LaySetUpShellTest, ALayerBeyondTheCountGivesNoDialog) {
    const std::string project = Project(OneDrawing());
    // The project has two layers, so 3 is the first number out of range. The call gives false
    // without opening a dialog or leaving a copy behind.
    EXPECT_FALSE(LayerSetUp(project, 0, 3, false));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(TempCopy()));
}

TEST_F(LaySetUpShellTest, CancelRemovesANewLayerAndTheCloseBoxKeepsIt) {
    const std::string project = Project(OneDrawing());
    bool shown = false;
    CancelNextShell(shown);
    // The last argument marks the layer as new, which changes what Cancel does: it takes layer 1
    // out, the count drops from 2 to 1 and the terrain moves from section 2 to 1.
    EXPECT_FALSE(LayerSetUp(project, 1, 1, true));
    EXPECT_TRUE(shown);
    EXPECT_EQ(Key(project, "Map", "layers"), "1");
    EXPECT_EQ(Key(project, "Map-layer 1", "file 1"), "hills.ter") << "the higher layer moved down";
    EXPECT_EQ(Key(project, "Map-layer 2", "file 1"), "<missing>");

    std::string caption;
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        // Closing the window also gives false, but it does not remove the layer as the Cancel
        // button does.
        modal->close();
    });
    EXPECT_FALSE(LayerSetUp(project, 11, 1, true));
    // The caption of a new layer carries no name, not even the "none" seen for an existing layer
    // without one.
    EXPECT_EQ(caption, "Layer set up");
    EXPECT_EQ(Key(project, "Map", "layers"), "1");
    EXPECT_EQ(Key(project, "Map-layer 1", "file 1"), "hills.ter");
}

TEST_F(LaySetUpShellTest, ListLayerFilesJoinsTheFolderAndEachFile) {
    const std::string project = Project("[Map-layer 1]\r\ndirectory=/maps/\r\nfiles=2\r\nfile 1=a.dra\r\n"
                                        "file 2=b.dra\r\n[Map-layer 2]\r\ndirectory=/maps/\r\nfiles=0\r\n");
    std::vector<std::string> files;
    // The folder and file name are joined as they stand, so the directory value has to end in a
    // slash.
    TLaySetUp::ListLayerFiles(files, project, "Map-layer 1");
    EXPECT_EQ(files, (std::vector<std::string>{"/maps/a.dra", "/maps/b.dra"}));
    // Emptied here so that the check below sees just what layer 2, with its count of 0, gives.
    files.clear();
    TLaySetUp::ListLayerFiles(files, project, "Map-layer 2");
    EXPECT_TRUE(files.empty());
}

// The set-up of a drawing layer on its Visibility page, compared with a picture kept beside the
// tests (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(LaySetUpShellTest, LooksAsBefore) {
    const std::string project = Project(OneDrawing());
    TKTdlg dialog;
    dialog.setWindowTitle("Layer set up: roads");
    auto* setUp = new TLaySetUp(&dialog, false, 1, project, 0);
    dialog.PlaceFrame(setUp);
    // The page is chosen outright, since a drawing layer would otherwise open on its Style page.
    setUp->ShowPage(0);
    EXPECT_EQ(testsupport::GoldenMismatch(Picture(&dialog),
                                          std::string(KTX_PROJECT_TEST_DATA) + "/layer_set_up.png"),
              "");
}

} // namespace

namespace {

// The image and terrain Style pages as their set-up shows them.
TEST_F(LaySetUpShellTest, StylePagesLookAsBefore) {
    // Both layers carry values other than the defaults a bare section would give, so the pictures
    // also show that the pages read their keys.
    const std::string project = Project(
        "[Map]\r\nlayers=2\r\n[Map-layer 1]\r\nfile type=TIF\r\ncolour depth=24\r\ncolours=processed\r\n"
        "intensity=60\r\nred hue=150\r\n[Map-layer 2]\r\nfile type=TER\r\ncolours=custom\r\n"
        "with contours=yes\r\ncontour spacing=12.5\r\n");
    struct Row {
        int layer;
        const char* golden;
    } rows[] = {{1, "/image_style_page.png"}, {2, "/terrain_style_page.png"}};
    for (const Row& row : rows) {
        // Each layer gets a dialog of its own, so nothing built for the image layer can appear in
        // the terrain picture.
        TKTdlg dialog;
        dialog.setWindowTitle("Layer set up");
        auto* setUp = new TLaySetUp(&dialog, false, row.layer, project, 0);
        dialog.PlaceFrame(setUp);
        // The page follows from the file type: 4 for the TIF layer and 7 for the TER layer.
        setUp->ShowPage(LayerSetUpFirstPage(setUp->FileType()));
        EXPECT_EQ(
            testsupport::GoldenMismatch(Picture(&dialog), std::string(KTX_PROJECT_TEST_DATA) + row.golden),
            "")
            << row.golden;
    }
}

} // namespace

namespace {

// The Cursor tab of a terrain layer as its set-up shows it.
TEST_F(LaySetUpShellTest, TerrainCursorPageLooksAsBefore) {
    const std::string project =
        Project("[Map]\r\nlayers=1\r\n[Map-layer 1]\r\nfile type=TER\r\nshow cursor over=yes\r\n");
    TKTdlg dialog;
    dialog.setWindowTitle("Layer set up");
    auto* setUp = new TLaySetUp(&dialog, false, 1, project, 0);
    dialog.PlaceFrame(setUp);
    // Goes straight to the page by its number, without passing through a tab position.
    setUp->ShowPage(kPageCursor);
    EXPECT_EQ(testsupport::GoldenMismatch(Picture(&dialog),
                                          std::string(KTX_PROJECT_TEST_DATA) + "/terrain_cursor_page.png"),
              "");
}

// The Features tab of a DXF layer holds the features page of its layer names, which writes the
// choice when the set-up frees it.
TEST_F(LaySetUpShellTest, FeaturesPageListsTheDxfLayersAndLooksAsBefore) {
    // Two points on two different DXF layers, ROADS and RIVERS, which the page lists as two
    // features.
    m_folder.write("roads.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nPOINT\n  8\nROADS\n 10\n1.0\n 20\n1.0\n"
                                "  0\nPOINT\n  8\nRIVERS\n 10\n1.0\n 20\n1.0\n  0\nENDSEC\n  0\nEOF\n");
    const std::string project = Project("[Map]\r\nlayers=1\r\n[Map-layer 1]\r\nname=roads\r\nfile type=dxf\r\n"
                                        "directory=" + m_folder.path() + "\r\nfiles=1\r\nfile 1=roads.dxf\r\n");
    {
        // The dialog sits in an inner block because the choice is written when the page is
        // destroyed; the key read at the end would not be there while the dialog still existed.
        TKTdlg dialog;
        dialog.setWindowTitle("Layer set up: roads");
        auto* setUp = new TLaySetUp(&dialog, false, 1, project, 0);
        dialog.PlaceFrame(setUp);
        setUp->ShowPage(kPageFeatures);
        ASSERT_NE(setUp->FeatPage, nullptr);
        EXPECT_EQ(setUp->FeatPage->Features().size(), 2u);
        EXPECT_EQ(testsupport::GoldenMismatch(Picture(&dialog),
                                              std::string(KTX_PROJECT_TEST_DATA) + "/features_page.png"),
                  "");
    }
    // Both layer names are counted. The fallback of 0 makes a key that was never written fail the
    // check.
    EXPECT_EQ(IniColourOr(project, "Map-layer 1", "Features", 0), 2);
}

} // namespace
