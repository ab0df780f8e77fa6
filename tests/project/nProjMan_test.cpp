// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nProjMan.h"

#include "app/nMapFrame.h"
#include "base/OwnerDrawItems.h"
#include "layout/nDlgLeg.h"
#include "links/nDataOpt.h"
#include "live/TliveLay.h"
#include "live/nUndo.h"
#include "project/nDlgExt.h"
#include "project/nDlgGaz.h"
#include "project/nDlgProj.h"
#include "project/nLayMan.h"
#include "project/nProjTemplate.h"
#include "styles/TStyleRec.h"
#include "styles/nLstStLT.h"
#include "styles/nStyleFile.h"
#include "styles/nStyles.h"
#include "tests/project/LaySetUpFixture.h"
#include "tests/project/ProjectDialogFixture.h"
#include "prefs/ngProject.h"
#include "tests/support/ImageCompare.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Runs the real project manager dialog over a small two-layer map project and checks what it
// leaves behind. Each test hands Run an action that works the manager's pages and closes it. Run
// comes back only after the close, so the checks that follow read the finished state: keys of the
// working copy, the live drawing, the undo count and the commands posted to the main window. The
// two endings are set against each other: OK keeps what the pages wrote, while Escape or the close
// box puts the earlier state back.
constexpr char kProject[] =
    "[Project]\r\ntitle=Roads\r\ntype=map\r\nauthor=M. Lake\r\ndate=5/3/2009\r\n"
    "Organization=Survey office\r\nlines=1\r\nline 1=Surveyed in spring\r\n"
    "[Map]\r\nlayers=2\r\n"
    "[Map-layer 1]\r\nname=roads\r\nfile type=DRA\r\nfiles=1\r\nfile 1=roads.dra\r\n"
    "[Map-layer 2]\r\nname=rivers\r\nfile type=DRA\r\nfiles=1\r\nfile 1=rivers.dra\r\n";

class ProjectManagerTest : public projecttest::LaySetUpTest {
protected:
    // Each test gets its own frame whose workingCopy is the path of a fresh file holding kProject,
    // so edits made by one test cannot reach the next.
    void SetUp() override {
        LaySetUpTest::SetUp();
        m_frame = std::make_unique<TMapFrame>(nullptr);
        m_frame->workingCopy = Project(kProject);
    }
    // The redraw and template commands among what reached the main window, in order.
    std::vector<std::string> ViewCommands() {
        // rfind with position 0 can match only at the start of the text, so this is a prefix test:
        // "1108:0" stays, "21108:0" and "1109:0" go. erase_if keeps the remaining commands in
        // their order, which the template test relies on.
        std::vector<std::string> commands = Posted();
        std::erase_if(commands, [](const std::string& command) {
            return command.rfind("1108:", 0) != 0 && command.rfind("1170:", 0) != 0;
        });
        return commands;
    }
    // Runs the manager; the action edits through its pages and closes it.
    bool Run(std::function<void(TKTdlg*, TProjMan*)> action) {
        // The action has to be registered before the manager opens, because OpenProjectManager
        // does not return until the manager has closed. The result is true for OK and false for
        // other ways of closing.
        projecttest::WhenFrameShows<TProjMan>(std::move(action));
        return OpenProjectManager(m_frame.get());
    }

    std::unique_ptr<TMapFrame> m_frame;
};

// Comparing whole vectors checks the order of the tabs as well as their codes and captions; 15
// stands between 12 and 13, so the codes do not give the order. The style set tab also depends on
// a preference, which a later test switches on.
TEST(ProjectManagerTabs, PagesOfEachGroupByProjectKind) {
    using Tabs = std::vector<TprojectManagerTab>;
    // Group 0 is the information group and group 1 the components. Kind 4, a page, loses Extent,
    // Projection and Query from the first and Navigation and Page template from the second. Kind 5
    // has all the information pages of a map but only the short components list.
    const struct {
        const char* label;
        int group;
        int kind;
        Tabs tabs;
    } rows[] = {
        {"map information",
         0,
         0,
         {{1, "Description"}, {2, "Extent"}, {3, "Projection"}, {4, "Units"}, {5, "Query"}}},
        {"map components",
         1,
         0,
         {{11, "Layers"},
          {12, "Project style set"},
          {15, "Project legend"},
          {13, "Navigation"},
          {16, "Page template"},
          {14, "Files"}}},
        {"page information", 0, 4, {{1, "Description"}, {4, "Units"}}},
        {"page components", 1, 4, {{11, "Layers"}, {12, "Project style set"}, {15, "Project legend"}, {14, "Files"}}},
        {"other kind components",
         1,
         5,
         {{11, "Layers"}, {12, "Project style set"}, {15, "Project legend"}, {14, "Files"}}},
        {"other kind information",
         0,
         5,
         {{1, "Description"}, {2, "Extent"}, {3, "Projection"}, {4, "Units"}, {5, "Query"}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ProjectManagerTabs(row.group, row.kind), row.tabs) << row.label;
}

TEST_F(ProjectManagerTest, ClosingOtherwiseThanByOKPutsTheWorkingCopyBackByteForByte) {
    // Taken once, outside the loop, so the second way of closing is also measured against the
    // original file and not against what the first pass left.
    const std::string before = Bytes(m_frame->workingCopy);
    for (const char* way : {"Escape", "close box"}) {
        // Without this flag the test could pass with the action never run, since an untouched
        // working copy also equals the earlier bytes.
        bool shown = false;
        const bool accepted = Run([&](TKTdlg* shell, TProjMan* manager) {
            shown = true;
            EXPECT_EQ(shell->windowTitle().toStdString(), "Project manager: Roads");
            EXPECT_FALSE(shell->CancelBut->isVisible());
            EXPECT_EQ(manager->CurrentPage(), kPageLayers) << "it opens on the components";
            manager->LayersPage->delBut->click();
            // SelectQuietly is followed by an explicit TabsChange to bring up the group's page;
            // setCurrentIndex, used in later tests, switches the page by itself.
            manager->Tabs->SelectQuietly(0);
            manager->TabsChange();
            manager->DescriptionPage->Title->setText("Rivers");
            manager->DescriptionPage->memo->setPlainText("changed notes");
            // ShowPage is called directly with pages of both groups, Extent from information and
            // Navigation from components, without moving the group tab in between.
            manager->ShowPage(kPageExtent);
            manager->ShowPage(kPageNavigation);
            ASSERT_NE(manager->NavigationPage, nullptr);
            EXPECT_TRUE(manager->NavigationPage->isVisible());
            manager->ShowPage(kPageTemplate);
            // Leaving a page hides its frame, and the pointer is still read here, so the
            // Navigation frame has to outlive the change of page.
            EXPECT_FALSE(manager->NavigationPage->isVisible());
            manager->TemplatePage->CheckBox1->click();
            // Shows that the file really differs before the close, so the equal bytes checked
            // afterwards come from putting it back.
            EXPECT_NE(Bytes(m_frame->workingCopy), before) << "the pages write at once";
            if (std::string(way) == "Escape")
                QTest::keyClick(shell, Qt::Key_Escape);
            else
                shell->close();
        });
        EXPECT_TRUE(shown) << way;
        EXPECT_FALSE(accepted) << way;
        EXPECT_EQ(Bytes(m_frame->workingCopy), before) << way;
        // One redraw is sent even when the edits are dropped. No 1170 command appears although the
        // template box was clicked, because the template keys end as they began.
        EXPECT_EQ(ViewCommands(), std::vector<std::string>{"1108:0"}) << way;
        EXPECT_FALSE(std::filesystem::exists(TempFolder() + "pm.geo")) << way;
        // Posted commands pile up over the passes; without clearing them the second pass would
        // find two redraws.
        m_posted.clear();
    }
}

// Two runs on the same working copy: the first leaves the template keys alone and the second
// changes one, so the 1170 command can be tied to that change.
TEST_F(ProjectManagerTest, OKKeepsThePagesWorkAndSendsTheTemplateCommandOnlyWhenItsKeysChanged) {
    EXPECT_TRUE(Run([](TKTdlg* shell, TProjMan* manager) {
        manager->ShowPage(kPageDescription);
        manager->DescriptionPage->Title->setText("Rivers");
        shell->OKBut->click();
    }));
    EXPECT_EQ(Key(m_frame->workingCopy, "Project", "title"), "Rivers");
    // The action never touches the notes, so this line has to survive the Description page reading
    // and rewriting them.
    EXPECT_EQ(Key(m_frame->workingCopy, "Project", "line 1"), "Surveyed in spring")
        << "the notes are saved again";
    EXPECT_EQ(ViewCommands(), std::vector<std::string>{"1108:0"});
    m_posted.clear();

    EXPECT_TRUE(Run([](TKTdlg* shell, TProjMan* manager) {
        manager->ShowPage(kPageTemplate);
        // The project starts without the key "template active", so a single click turns the box on
        // and stores "yes".
        manager->TemplatePage->CheckBox1->click();
        shell->OKBut->click();
    }));
    EXPECT_EQ(Key(m_frame->workingCopy, "Project", "template active"), "yes");
    EXPECT_EQ(ViewCommands(), (std::vector<std::string>{"1170:0", "1108:0"})) << "sent before the redraw";
}

// The Projection page edits the project's coordinate system; OK writes its datum and projection
// into the working copy.
TEST_F(ProjectManagerTest, TheProjectionPageWritesDatumAndProjectionOnOk) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the manager opens. The datum refers to its ellipsoid by name, and the ellipsoid line
    // gives the name, the semi-major axis in metres and the inverse flattening.
    std::ofstream(ConfigFolder + "projections.ini")
        << "[datums]\ndatums=1\n[datum 1]\nname=WGS84\nlocation=Global\nellipsoid=WGS 84\n"
           "[ellipsoids]\nellipsoids=1\nellipsoid 1=WGS 84,6378137.000,298.257223563\n";
    EXPECT_TRUE(Run([](TKTdlg* shell, TProjMan* manager) {
        manager->Tabs->SelectQuietly(0);
        manager->TabsChange();
        manager->ShowPage(kPageProjection);
        ASSERT_NE(manager->ProjectionPage, nullptr);
        EXPECT_TRUE(manager->ProjectionPage->isVisible());
        EXPECT_TRUE(manager->ProjectionPage->ImportButton->isVisible()) << "the project-manager mode";
        // The projection is found by the code in its item data and not by its row, so the test
        // does not depend on the order of the list.
        for (int i = 0; i < manager->ProjectionPage->ProjectionList->count(); ++i)
            if (manager->ProjectionPage->ProjectionList->item(i)->data(Qt::UserRole).toInt() == 63)
                manager->ProjectionPage->ProjectionList->setCurrentRow(i);
        // Rows count from 0 and zones from 1, so row 31 is stored as zone 32.
        manager->ProjectionPage->ZoneList->setCurrentRow(31);
        shell->OKBut->click();
    }));
    EXPECT_EQ(Key(m_frame->workingCopy, "projection", "projection code"), "63");
    EXPECT_EQ(Key(m_frame->workingCopy, "projection", "zone"), "32");
    // The stored datum joins the name and location of the [datum 1] entry with a colon. Its
    // ellipsoid goes to a section of its own, with the parameters and not just the name.
    EXPECT_EQ(Key(m_frame->workingCopy, "projection", "datum"), "WGS84: Global");
    EXPECT_EQ(Key(m_frame->workingCopy, "datum", "ellipsoid"), "WGS 84,6378137.000,298.257223563");
}

// A layer moved into the live layer while the manager is open goes back to the project with
// the live drawing as it was, unless the manager closes with OK.
TEST_F(ProjectManagerTest, ClosingOtherwiseThanByOKPutsTheLiveDrawingBack) {
    // The project names its layer files without a folder, so the drawings are written beside the
    // working copy, where the layers can find them.
    const std::filesystem::path folder = std::filesystem::path(m_frame->workingCopy).parent_path();
    for (const char* name : {"roads.dra", "rivers.dra"}) {
        Tvector out;
        ASSERT_TRUE(out.CreateFile((folder / name).string()));
        gobRecPtr line = NewObjectRecord();
        line->kind = ObjectLine;
        AddObjectNode(line.get(), 100, 200);
        AddObjectNode(line.get(), 300, 400);
        // The extents are worked out after both nodes are added and before the object is written,
        // so the stored box spans (100, 200) to (300, 400).
        RecalcObjectExtents(line.get());
        ASSERT_TRUE(out.WriteObject(line.get()));
        out.Close();
    }
    // The live layer is asked for only after the controls are built; the other tests do without
    // both.
    m_frame->BuildControls();
    TliveLay* live = m_frame->LiveLayer();
    ASSERT_NE(live, nullptr);
    // Moves layer 1 into the live layer while the manager is open, then closes it with OK or the
    // close box and returns what Run reports. The content check inside shows that the move took
    // effect before the close could undo it.
    const auto moveAndClose = [&](bool ok) {
        return Run([&](TKTdlg* shell, TProjMan*) {
            m_frame->MoveLayerToLive(1);
            EXPECT_TRUE(live->HasContent());
            if (ok)
                shell->OKBut->click();
            else
                shell->close();
        });
    };
    // An empty live layer is empty again.
    EXPECT_FALSE(moveAndClose(false));
    EXPECT_FALSE(live->HasContent());
    EXPECT_EQ(Key(m_frame->workingCopy, "Map", "layers"), "2");

    // From here the live layer holds a drawing of its own, so putting it back means restoring that
    // content and not merely emptying the layer.
    live->AddFile((folder / "rivers.dra").string());
    const std::string before = Bytes(live->LiveDrawing());
    // Counted after AddFile, so an entry made by loading the drawing is part of the expected
    // number.
    const int entries = UndoEntryCount();
    EXPECT_FALSE(moveAndClose(false));
    EXPECT_EQ(Bytes(live->LiveDrawing()), before);
    EXPECT_EQ(UndoEntryCount(), entries) << "the move's undo entry went with it";
    EXPECT_FALSE(std::filesystem::exists(TempFolder() + "pm.dra"));

    // Same start as the cancelled run, but with OK: the live drawing grows by the moved objects
    // and the project falls from two layers to one.
    EXPECT_TRUE(moveAndClose(true));
    EXPECT_GT(Bytes(live->LiveDrawing()).size(), before.size()) << "OK keeps the move";
    EXPECT_EQ(Key(m_frame->workingCopy, "Map", "layers"), "1");
}

TEST_F(ProjectManagerTest, APageProjectOffersOnlyItsPagesAndEachGroupKeepsItsLastPage) {
    // Written straight into the file before the manager opens, so the manager meets a page project
    // from the start.
    platform::WritePrivateProfileString("Project", "type", "page", m_frame->workingCopy);
    Run([](TKTdlg* shell, TProjMan* manager) {
        // Tabs are looked up by tag because their positions vary with the kind of project: in the
        // components list Files is at index 3 for a page and 5 for a map.
        manager->Tabs2->setCurrentIndex(manager->Tabs2->IndexOfTabTag(kPageFiles));
        EXPECT_EQ(manager->CurrentPage(), kPageFiles);
        manager->Tabs->setCurrentIndex(0);
        EXPECT_EQ(manager->CurrentPage(), kPageDescription);
        EXPECT_EQ(manager->Tabs2->count(), 2);
        // A page project has just Description and Units in this group, so index 1 is Units.
        manager->Tabs2->setCurrentIndex(1);
        EXPECT_EQ(manager->CurrentPage(), kPageUnits);
        manager->Tabs->setCurrentIndex(1);
        EXPECT_EQ(manager->CurrentPage(), kPageFiles) << "the group's last page shows again";
        // A page that is not offered has no tab, and the lookup answers -1.
        EXPECT_EQ(manager->Tabs2->IndexOfTabTag(kPageTemplate), -1);
        shell->OKBut->click();
    });
}

TEST_F(ProjectManagerTest, QueryPageEditsTheDataQueryOptionsOfTheWorkingCopy) {
    Run([this](TKTdlg* shell, TProjMan* manager) {
        manager->Tabs->setCurrentIndex(0);
        manager->Tabs2->setCurrentIndex(manager->Tabs2->IndexOfTabTag(kPageQuery));
        ASSERT_EQ(manager->CurrentPage(), kPageQuery);
        ASSERT_NE(manager->QueryPage, nullptr);
        // The page is given the working copy as its settings file, so the click below changes the
        // project.
        EXPECT_EQ(manager->QueryPage->settingsFile, m_frame->workingCopy);
        manager->QueryPage->FirstOnlyBox->click();
        shell->OKBut->click();
    });
    std::string value;
    IniText(m_frame->workingCopy, "Data query", "find one object only", value);
    EXPECT_EQ(value, "yes");
}

// The project's style set is edited on its page and written when the manager closes; the
// preference that suppresses project style sets takes the page away.
TEST_F(ProjectManagerTest, TheProjectStyleSetPageEditsTheProjectsSet) {
    // The set starts as a file with a single default style, of which just the first
    // kStyleRecordOnly bytes are written.
    const std::string set = m_folder.path() + "roads.stl";
    {
        TStyleRec style;
        DefaultStyle(0, style);
        std::ofstream(set, std::ios::binary)
            .write(reinterpret_cast<const char*>(style.bytes.data()), kStyleRecordOnly);
    }
    platform::WritePrivateProfileString("Map", "style set", set, m_frame->workingCopy);
    Run([](TKTdlg* shell, TProjMan* manager) {
        manager->Tabs2->setCurrentIndex(manager->Tabs2->IndexOfTabTag(kPageStyleSet));
        // PageFrame gives a general frame. The cast yields null if the page is missing or of
        // another type, and the assertion stops the action before the pointer is used.
        auto* editor = dynamic_cast<TStyles*>(manager->PageFrame(kPageStyleSet));
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(editor->isHidden());
        // Styles count from 0: the default style is 0 and the new one becomes 1, the same index
        // that ReadStyleName uses after the close.
        editor->List->InsertNew(1);
        editor->List->SetName(1, "lanes");
        shell->OKBut->click();
    });
    EXPECT_EQ(StyleCount(set), 2);
    std::string name;
    ReadStyleName(set, 1, name);
    EXPECT_EQ(name, "lanes");

    // The preference lives in the program's configuration file and not in the project.
    // ProjectManagerTabs is then called directly, with the group and kind whose list otherwise
    // contains code 12.
    platform::WritePrivateProfileString("preferences", "Editing:Suppress project style sets", "boolean,yes",
                                        PathOfConfigFile());
    const std::vector<TprojectManagerTab> tabs = ProjectManagerTabs(1, 0);
    EXPECT_TRUE(
        std::none_of(tabs.begin(), tabs.end(), [](const TprojectManagerTab& tab) { return tab.code == 12; }));
}

// The legend page edits the project's section "legend"; leaving it and coming back writes the
// legend of the earlier visit first, so the new page starts from it.
TEST_F(ProjectManagerTest, TheLegendPageWritesTheProjectsLegend) {
    Run([this](TKTdlg* shell, TProjMan* manager) {
        manager->Tabs2->setCurrentIndex(manager->Tabs2->IndexOfTabTag(kPageLegend));
        ASSERT_EQ(manager->CurrentPage(), kPageLegend);
        ASSERT_NE(manager->LegendPage, nullptr);
        manager->LegendPage->NewItem(LegendPoint);
        // Going to another page and back is what makes the manager write the first item; the
        // working copy is read below while the dialog is still open.
        manager->Tabs2->setCurrentIndex(manager->Tabs2->IndexOfTabTag(kPageLayers));
        manager->Tabs2->setCurrentIndex(manager->Tabs2->IndexOfTabTag(kPageLegend));
        // The pointer is read again from the manager, since coming back makes a new page.
        ASSERT_NE(manager->LegendPage, nullptr);
        EXPECT_EQ(manager->LegendPage->Legend().items.size(), 1u) << "the earlier visit was written";
        EXPECT_EQ(platform::GetPrivateProfileString("legend", "items", "", m_frame->workingCopy), "1");
        manager->LegendPage->NewItem(LegendLine);
        shell->OKBut->click();
    });
    EXPECT_EQ(platform::GetPrivateProfileString("legend", "items", "", m_frame->workingCopy), "2");
    // A prefix test once more: the second item must begin with "line,0,", whatever follows.
    EXPECT_EQ(platform::GetPrivateProfileString("legend", "item 2", "", m_frame->workingCopy).rfind("line,0,", 0),
              0u);
}

TEST_F(ProjectManagerTest, DescriptionPageLooksAsBefore) {
    QImage picture;
    Run([&](TKTdlg* shell, TProjMan* manager) {
        manager->Tabs->SelectQuietly(0);
        manager->TabsChange();
        // The picture has to be taken inside the action, while the dialog is still showing; the
        // comparison can wait until it has closed.
        picture = Picture(shell);
        shell->OKBut->click();
    });
    // GoldenMismatch returns a text, and an empty one means that the pictures agree.
    EXPECT_EQ(
        testsupport::GoldenMismatch(picture, std::string(KTX_PROJECT_TEST_DATA) + "/project_manager.png"),
        "");
}

} // namespace
