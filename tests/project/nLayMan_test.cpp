// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLayMan.h"

#include "app/nMapFrame.h"
#include "project/nLaySetUp.h"
#include "tests/project/LaySetUpFixture.h"
#include "tests/project/ProjectDialogFixture.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Reads the layers page into plain values that can be compared whole: the list as rows of name and
// layer number, the buttons as a set of flags. The list runs from the top layer down, so with n
// layers row i stands for layer n - i. Clicks on the page change the project file directly, and
// the tests check the list, the selection and the stored keys after each one.
class LayersPageTest : public projecttest::LaySetUpTest {
protected:
    struct Row {
        std::string name;
        int layer;
        // Lets EXPECT_EQ compare whole vectors of rows.
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> Rows(const TLayMan& page) {
        std::vector<Row> rows;
        for (int i = 0; i < page.List->count(); ++i)
            rows.push_back({page.List->item(i)->text().toStdString(), page.LayerOfRow(i)});
        return rows;
    }
    struct Buttons {
        // The order must match the braces in ButtonsOf and in the expected values; as each field
        // is a bool, a swapped pair would still compile.
        bool clear, up, down, hitable, hitableChecked;
        bool operator==(const Buttons&) const = default;
    };
    Buttons ButtonsOf(const TLayMan& page) {
        return {page.delBut->isEnabled(), page.upBut->isEnabled(), page.downBut->isEnabled(),
                page.hitbox->isEnabled(), page.hitbox->isChecked()};
    }
};

TEST_F(LayersPageTest, ListsTheTopLayerFirstWithItsSetUpBeside) {
    const std::string project = Project(projecttest::ThreeLayers());
    TLayMan page;
    page.Load(project);
    EXPECT_EQ(Rows(page), (std::vector<Row>{{"rivers", 3}, {"photo", 2}, {"roads", 1}}));
    EXPECT_EQ(page.SelectedLayer(), 3);
    ASSERT_NE(page.SetUp(), nullptr);
    EXPECT_TRUE(page.SetUp()->Embedded);
    EXPECT_EQ(page.SetUp()->LayerNumber(), 3);
    EXPECT_EQ(page.Panel1->text().toStdString(), "Set up: rivers");
    // The page is never shown, so visibility is asked relative to the page and not to the screen.
    EXPECT_FALSE(page.Label1->isVisibleTo(&page));
    EXPECT_EQ(ButtonsOf(page), (Buttons{true, false, true, true, true})) << "the top row cannot move up";
}

TEST_F(LayersPageTest, ButtonsFollowTheSelectedRow) {
    const std::string project = Project(projecttest::ThreeLayers());
    TLayMan page;
    page.Load(project);
    // Row 1 of three is layer 3 - 1 = 2, the photo.
    page.ListClick(1);
    EXPECT_EQ(page.SetUp()->LayerNumber(), 2);
    EXPECT_EQ(page.Panel1->text().toStdString(), "Set up: photo");
    EXPECT_EQ(ButtonsOf(page), (Buttons{true, true, true, false, false})) << "an image is never hit-able";
    page.ListClick(2);
    EXPECT_EQ(ButtonsOf(page), (Buttons{true, true, false, true, false})) << "layer 1 cannot move down";
    // The click is stored at once, under the section of the selected row's layer.
    page.hitbox->click();
    EXPECT_EQ(Key(project, "Map-layer 1", "hit-able"), "yes");
}

TEST_F(LayersPageTest, MovesSwapTheLayersAndFollowTheMovedOne) {
    const std::string project = Project(projecttest::ThreeLayers());
    TLayMan page;
    page.Load(project);
    page.ListClick(2);
    // Roads is layer 1 in row 2. Moving it up exchanges the contents of sections 1 and 2, so it
    // becomes layer 2 in row 1, and the selection goes with it. The move down below undoes exactly
    // this.
    page.upBut->click();
    EXPECT_EQ(Rows(page), (std::vector<Row>{{"rivers", 3}, {"roads", 2}, {"photo", 1}}));
    EXPECT_EQ(page.List->currentRow(), 1);
    EXPECT_EQ(page.SelectedLayer(), 2);
    EXPECT_EQ(Key(project, "Map-layer 2", "file 1"), "roads.dra");
    page.downBut->click();
    EXPECT_EQ(Rows(page), (std::vector<Row>{{"rivers", 3}, {"photo", 2}, {"roads", 1}}));
    EXPECT_EQ(page.SelectedLayer(), 1);
}

TEST_F(LayersPageTest, ClearingSelectsTheRowAboveAndTheLastLeavesAnEmptyPage) {
    const std::string project = Project(projecttest::ThreeLayers());
    TLayMan page;
    page.Load(project);
    page.ListClick(1);
    // With layer 2 gone, rivers is renumbered from 3 to 2, so row 0 now stands for layer 2.
    page.delBut->click();
    EXPECT_EQ(Key(project, "Map", "layers"), "2");
    EXPECT_EQ(Rows(page), (std::vector<Row>{{"rivers", 2}, {"roads", 1}}));
    EXPECT_EQ(page.List->currentRow(), 0);
    EXPECT_EQ(page.SelectedLayer(), 2);
    // Two clicks without a selection in between: the first clears rivers, and the second works
    // because the page has by then selected roads.
    page.delBut->click();
    page.delBut->click();
    EXPECT_EQ(Key(project, "Map", "layers"), "0");
    EXPECT_EQ(page.List->count(), 0);
    EXPECT_TRUE(page.Label1->isVisibleTo(&page));
    // The set-up frame is hidden and not deleted when no layer is left, so SetUp() can still be
    // called here.
    EXPECT_FALSE(page.SetUp()->isVisibleTo(&page));
    EXPECT_FALSE(page.Panel1->isVisibleTo(&page));
    EXPECT_EQ(ButtonsOf(page), (Buttons{false, false, false, false, false}));
}

TEST_F(LayersPageTest, LiveButtonSendsTheMoveForDrawingsAndRefillsTheList) {
    const std::string project = Project(projecttest::ThreeLayers());
    TLayMan page;
    page.Load(project);
    EXPECT_TRUE(page.LiveBut->isEnabled()) << "rivers is a drawing";
    page.ListClick(1);
    EXPECT_FALSE(page.LiveBut->isEnabled()) << "an image cannot go to the live layer";
    page.ListClick(2);
    ASSERT_TRUE(page.LiveBut->isEnabled());
    // Collects whatever loading and clicking have already posted, so that after the clear the list
    // holds just what LiveBut sends.
    Posted();
    m_posted.clear();
    page.LiveBut->click();
    // The part after the colon is the layer number of row 2, the one selected at the click.
    EXPECT_EQ(Posted(), std::vector<std::string>{"8690:1"});
    EXPECT_EQ(page.List->currentRow(), 0) << "refilled with the first row selected";
    EXPECT_EQ(page.SelectedLayer(), 3);
}

TEST_F(LayersPageTest, AddedLayerComesFromThePickerThroughTheMapFrameAndIsSelected) {
    const std::string project = Project(projecttest::ThreeLayers());
    const std::string file = m_folder.file("canals.dra");
    {
        // The writer has its own block and is closed before the picker and the map frame come to
        // use the file.
        Tvector out;
        ASSERT_TRUE(out.CreateFile(file));
        gobRecPtr line = NewObjectRecord();
        line->kind = ObjectLine;
        AddObjectNode(line.get(), 100, 200);
        AddObjectNode(line.get(), 300, 400);
        // The extents follow from the nodes, so this comes after the last node is added and before
        // the record is written.
        RecalcObjectExtents(line.get());
        ASSERT_TRUE(out.WriteObject(line.get()));
        out.Close();
    }
    TMapFrame frame(nullptr);
    // The frame must work on the same project file as the page, or the added layer would not turn
    // up in the list.
    frame.workingCopy = project;
    TLayMan page;
    page.Load(project);
    page.SetMapFrame(&frame);
    // Prepares the answer to the picker before the click below opens it.
    projecttest::PickFileNext(m_folder.path(), "canals.dra");
    page.AddBut->click();
    EXPECT_EQ(Key(project, "Map", "layers"), "4");
    ASSERT_EQ(page.List->count(), 4);
    // A new layer takes the next number, 3 + 1 = 4, and therefore the top row.
    EXPECT_EQ(page.LayerOfRow(0), 4);
    EXPECT_EQ(page.List->currentRow(), 0);
    EXPECT_EQ(page.SelectedLayer(), 4);
    // Compared with the row's own text, so the test does not fix which name the new layer is
    // given.
    EXPECT_EQ(page.Panel1->text().toStdString(), "Set up: " + page.List->item(0)->text().toStdString());
}

} // namespace
