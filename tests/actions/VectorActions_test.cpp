// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCatalogue.h"
#include "actions/ActionScripts.h"

#include "base/npWait.h"
#include "tests/actions/ActionFixture.h"
#include "vector/nVector.h"
#include "vectortools/nActParam.h"
#include "vectortools/nNTFdlg.h"
#include "vectortools/niImport.h"

#include "base/nKTdlg.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/NtfFixture.h"

#include <QListWidget>
#include <QPushButton>

namespace {

using actiontest::ActionTest;

// Runs the import, export, layer listing and conversion actions on small files and checks their
// targets, reports and result codes. Most tests pass a one-step script to Run; the stopped export
// and the NTF test call DispatchAction directly, and so set ReportFile themselves. Where an action
// opens a dialogue, a handler is registered first, since the run does not return until the
// dialogue closes. Inputs lie under "in" and results under "out" in the test's own folder.
class VectorActions : public ActionTest {
protected:
    // The stopped export test leaves its progress window open on purpose; it is closed here,
    // before the base class clears up.
    void TearDown() override {
        while (ProgressWindow())
            ProgressClose();
        ActionTest::TearDown();
    }
    // Returns the path of the script, for tests that hand it to DispatchAction. The file name is
    // fixed, so a later call overwrites the earlier script.
    std::string Script(const std::string& step) {
        return Write("convert.act", "[script]\ntype=action\nno waiting=yes\nreport file=" +
                                        Path("report.ini") + "\nsteps=1\n[step 1]\n" + step);
    }
    int Run(const std::string& step) { return RunActionScript(Script(step)); }
    // A shapefile of two lines, a polygon and a point, named and numbered.
    std::string Shapefile(const std::string& name) {
        // The drawing gets all four shapes, numbered id1 to id4 in this order, but the export
        // below is asked for lines. Callers therefore find two objects in the shapefile, from the
        // first and third shapes.
        const std::string drawing = Path("source.dra");
        {
            // The block ends the writer's life before ExportShape opens the same drawing.
            Tvector writer;
            EXPECT_TRUE(writer.CreateFile(drawing));
            const std::vector<std::pair<int, std::vector<std::pair<double, double>>>> shapes = {
                {ObjectLine, {{0, 0}, {10, 5}}},
                {ObjectPolygon, {{0, 0}, {0, 4}, {4, 4}, {0, 0}}},
                {ObjectLine, {{3, 3}, {7, 1}, {9, 9}}},
                {ObjectPoint, {{2, 2}}},
            };
            int number = 0;
            for (const auto& [kind, points] : shapes) {
                gobRecPtr obj = NewObjectRecord();
                obj->kind = static_cast<uint8_t>(kind);
                for (const auto& [x, y] : points)
                    AddObjectNode(obj.get(), x, y);
                SetObjectString(obj->id, "id" + std::to_string(++number));
                writer.WriteObject(obj.get());
            }
        }
        const std::string shapefile = Path(name);
        // Makes the folder for names such as "in/roads.shp"; a folder that exists already is no
        // error.
        std::filesystem::create_directories(std::filesystem::path(shapefile).parent_path());
        EXPECT_EQ(niImport::ExportShape(drawing, shapefile, "line"), niImport::TimportEnd::Done);
        return shapefile;
    }
    // Reads shapefiles as well as drawings, so source and target can be compared directly. A file
    // that does not open gives an empty list.
    static std::vector<std::string> Ids(const std::string& path) {
        std::vector<std::string> ids;
        Tvector front;
        if (!front.Open(path))
            return ids;
        for (gobRecPtr obj = NewObjectRecord(); front.ReadObject(obj.get());)
            ids.push_back(GetObjectString(obj->id));
        return ids;
    }
};

TEST_F(VectorActions, ImportsRunTheirRoutineAndBringTheTable) {
    const std::string shapefile = Shapefile("in/roads.shp");
    const std::string target = Path("out/roads.dra");
    ASSERT_EQ(Run("code=3103\nsource=" + shapefile + "\ntarget=" + target +
                  "\ndatabase=" + Path("out/roads.dbf") + "\n"),
              kActionDone);
    EXPECT_EQ(Ids(target), Ids(shapefile));
    // Needed beside the comparison above, because two unreadable files would both give empty lists
    // and compare equal.
    EXPECT_EQ(Ids(target).size(), 2u) << "the two lines of the shapefile";
    // The table must arrive byte for byte.
    EXPECT_EQ(m_folder.read("out/roads.dbf"), m_folder.read("in/roads.dbf"));

    // Each pair of lines is a group code and its value: 0 starts an entity, 8 names its layer, 10
    // and 20 are x and y. One point per layer makes the point count equal to the number of layers
    // let through.
    const std::string dxf = Write("in/layers.dxf", "0\nSECTION\n2\nENTITIES\n"
                                                   "0\nPOINT\n8\nROADS\n10\n1\n20\n1\n"
                                                   "0\nPOINT\n8\nWOODS\n10\n2\n20\n2\n"
                                                   "0\nPOINT\n8\nRIVERS\n10\n3\n20\n3\n0\nENDSEC\n0\nEOF\n");
    // The filter is a comma-separated list; WOODS is not in it, so two of the three points remain.
    ASSERT_EQ(Run("code=3101\nsource=" + dxf + "\ntarget=" + Path("out/two.dra") + "\nfilter=ROADS,RIVERS\n"),
              kActionDone);
    Tvector front;
    ASSERT_TRUE(front.Open(Path("out/two.dra")));
    EXPECT_EQ(front.CountKind(ObjectPoint), 2);
}

TEST_F(VectorActions, ConversionBySectionStaysInsideTheFoldersOfARequest) {
    const std::string shapefile = Shapefile("in/roads.shp");
    const std::string step = "code=3198\nsource=" + shapefile + "\ntarget=" + Path("out/roads.loc") + "\n";
    {
        // The allowed folder holds the target but not the source, which lies under "in". The step
        // must fail and leave no target. The limit lasts as long as this object, so the block has
        // to end before the same step can succeed below.
        const TconfinedActionPaths confined({Path("out")});
        EXPECT_EQ(Run(step), kActionFailed);
        EXPECT_FALSE(FileIsThere(Path("out/roads.loc")));
    }
    ASSERT_EQ(Run(step), kActionDone);
    EXPECT_EQ(Ids(Path("out/roads.loc")).size(), 2u);
}

TEST_F(VectorActions, ListingLayersLetsTheUserPickAndKeepsTheWholeListWithoutAFilter) {
    const std::string dxf = Write("in/layers.dxf", "0\nSECTION\n2\nENTITIES\n"
                                                   "0\nPOINT\n8\nROADS\n10\n1\n20\n1\n"
                                                   "0\nPOINT\n8\nWOODS\n10\n2\n20\n2\n"
                                                   "0\nPOINT\n8\nRIVERS\n10\n3\n20\n3\n0\nENDSEC\n0\nEOF\n");
    ASSERT_EQ(Run("code=3102\nsource=" + dxf + "\ntarget=" + Path("out/layers.txt") + "\n"), kActionDone);
    const std::string whole = m_folder.read("out/layers.txt");
    // The listing comes out in alphabetical order, although the file has ROADS, WOODS, RIVERS. The
    // picks by row number below rest on this order.
    ASSERT_EQ(whole, "RIVERS\r\nROADS\r\nWOODS\r\n");
    const std::string step =
        "code=3102\nsource=" + dxf + "\ntarget=" + Path("out/picked.txt") + "\npick=yes\n";

    // Picking two of three keeps those two.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        EXPECT_EQ(shell->windowTitle(), "Select layers");
        // The shell is a general dialogue window; the list itself sits on the frame it hosts, and
        // a null result here means that another frame was shown.
        auto* frame = dynamic_cast<TActDlg*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->List->count(), 3);
        // Rows 0 and 2 are RIVERS and WOODS, so ROADS is the one missing from the file.
        frame->List->item(0)->setSelected(true);
        frame->List->item(2)->setSelected(true);
        shell->OKBut->click();
    });
    ASSERT_EQ(Run(step), kActionDone);
    EXPECT_EQ(m_folder.read("out/picked.txt"), "RIVERS\r\nWOODS\r\n");

    // Every layer picked is no filter: the whole list stays.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TActDlg*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        // This button stands for selecting every row, which must give the same file as the listing
        // made without "pick".
        frame->selBut->click();
        shell->OKBut->click();
    });
    ASSERT_EQ(Run(step), kActionDone);
    EXPECT_EQ(m_folder.read("out/picked.txt"), whole);

    // Cancelled: the step fails and the list stays whole.
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_EQ(Run(step), kActionFailed);
    EXPECT_EQ(m_folder.read("out/picked.txt"), whole);
}

TEST_F(VectorActions, ExportDraNeverLosesTheTarget) {
    const std::string target = Write("out/kept.dra", "old drawing");
    // A missing source has to be noticed before the target is touched, so the old contents must
    // still be there after the failure.
    EXPECT_EQ(Run("code=3153\nsource=" + Path("in/missing.dra") + "\ntarget=" + target + "\n"),
              kActionFailed);
    EXPECT_EQ(m_folder.read("out/kept.dra"), "old drawing");
    // The contents are plain text and no real drawing, so the step has to pass the bytes on
    // without reading objects from them.
    const std::string source = Write("in/new.dra", "new drawing");
    ASSERT_EQ(Run("code=3153\nsource=" + source + "\ntarget=" + target + "\n"), kActionDone);
    EXPECT_EQ(m_folder.read("out/kept.dra"), "new drawing");
}

TEST_F(VectorActions, AStoppedExportGivesTwo) {
    const std::string shapefile = Shapefile("in/roads.shp");
    const std::string script =
        Script("code=3152\nsource=" + shapefile + "\ntarget=" + Path("out/lines.shp") + "\ntype=line\n");
    // The window is opened and its abort button pressed before the export starts, so the export
    // meets a stop request that is already there. No timing is involved.
    ASSERT_TRUE(ProgressStart(nullptr, "converting", 0));
    ProgressWindow()->AbortButtonClick();
    ReportFile = Path("report.ini");
    // The report path above is set by hand because the script's [script] section is not run here;
    // the step is called by its code and section name.
    EXPECT_EQ(DispatchAction(3152, script, "step 1", kActionRun), kActionFailed);
    EXPECT_NE(MessageText.find("stopped"), std::string::npos) << MessageText;
}

TEST_F(VectorActions, TheConversionDialogueKeysGoIntoTheCatalogueAsWritten) {
    ASSERT_TRUE(WriteActionCatalogue(Path("codes.txt")));
    const std::string codes = CatalogueIniPath();
    // The extensions in "import filter" and "export filter" each have an "import" or "export" key
    // of their own, 14 and 8 of them. A format added to a filter therefore needs its key as well,
    // and both belong in this table.
    const std::pair<const char*, const char*> keys[] = {
        {"import filter", "dra,loc,kte,xy,shp,dxf,mif,vxp,e00,dlg,grs,ntf,rt1,dbf"},
        {"with database", "shp,mif,e00,kte"},
        {"import dra", "1302,no,no"},
        {"import shp", "3103,yes,no"},
        {"import dxf", "3101,no,yes"},
        {"import mif", "3104,yes,yes"},
        {"import vxp", "3111,no,yes"},
        {"import e00", "3105,yes,no"},
        {"import dlg", "3106,no,no"},
        {"import grs", "3107,no,no"},
        {"import ntf", "3108,no,no"},
        {"import rt1", "3110,no,no"},
        {"import kte", "3112,yes,yes"},
        {"import loc", "3113,no,no"},
        {"import dbf", "3114,yes,no"},
        {"import xy", "3115,no,no"},
        {"export filter", "dra,loc,kte,shp,dxf,mif,vxp,dbf"},
        {"export dra", "1302,no,no"},
        {"export loc", "3157,no,no"},
        {"export kte", "3156,yes,yes"},
        {"export shp", "3152,yes,no"},
        {"export dxf", "3151,no,yes"},
        {"export mif", "3154,yes,yes"},
        {"export vxp", "3155,no,no"},
        {"export dbf", "3158,yes,no"},
    };
    for (const auto& [key, value] : keys)
        EXPECT_EQ(Read(codes, "Action 3199", key), value) << key;
    // Comparing the counts catches keys in the section that this table does not list, which the
    // loop above would miss.
    EXPECT_EQ(platform::GetPrivateProfileSection("Action 3199", codes).size(), std::size(keys));
    for (const char* section : {"Action 3152", "Action 3155", "Action 3159"}) {
        EXPECT_EQ(Read(codes, section, "params"), "1") << section;
        EXPECT_EQ(Read(codes, section, "param 1"), "Export object type,type,L,0,polygon,line,point")
            << section;
    }
    std::string caption;
    // The title is copied out by reference and checked after Run returns; caption outlives the
    // dialogue because it is declared outside the handler.
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    EXPECT_EQ(Run("code=3199\n"), kActionDone) << "the dialogue opens and closes on Quit";
    EXPECT_EQ(caption, "Vector file conversion");
}

TEST_F(VectorActions, NtfParametersChosenInTheDialogueDriveTheImport) {
    const std::string source = Write("in/sheet.ntf", testsupport::LandLineSample());
    // This script has no [script] section, since it is used through DispatchAction with the
    // section name. Both actions below work on the same file, so what 3109 writes is what 3108
    // reads.
    const std::string script = Write("ntf.act", "[step 1]\ncode=3109\nsource=" + source +
                                                    "\ntarget=" + Path("out/sheet.dra") + "\n");
    ReportFile = Path("report.ini");
    // Cancel gives 2 and writes nothing.
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_EQ(DispatchAction(3109, script, "step 1", kActionRun), kActionFailed);
    // The cancelled dialogue must leave the section without a "features" key, so that a later
    // import is not filtered by a choice nobody made.
    EXPECT_EQ(Read(script, "step 1", "features"), "(missing)");

    testsupport::WhenModalShows([](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        EXPECT_EQ(shell->windowTitle(), "NTF import");
        auto* frame = dynamic_cast<TNTFdlg*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->FeatureList->count(), 2);
        frame->FeatureList->item(1)->setSelected(true); // the spot heights, code 49
        // The click below would do nothing on a disabled button, and the dialogue would stay open.
        ASSERT_TRUE(shell->OKBut->isEnabled());
        shell->OKBut->click();
    });
    ASSERT_EQ(DispatchAction(3109, script, "step 1", kActionRun), kActionDone);
    // The choice is stored as the feature code and not as the row number: row 1 becomes "49", both
    // in the script and in the report.
    EXPECT_EQ(Read(script, "step 1", "features"), "49");
    EXPECT_EQ(Read(Path("report.ini"), "step 1", "features"), "49");

    // Runs the import on the section the dialogue has just filled in. With code 49 alone, one
    // point comes through and no line.
    ASSERT_EQ(DispatchAction(3108, script, "step 1", kActionRun), kActionDone);
    Tvector front;
    ASSERT_TRUE(front.Open(Path("out/sheet.dra")));
    EXPECT_EQ(front.CountKind(ObjectPoint), 1);
    EXPECT_EQ(front.CountKind(ObjectLine), 0) << "the building outline was not chosen";
}

} // namespace
