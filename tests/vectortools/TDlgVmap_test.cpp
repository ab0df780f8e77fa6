// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/TDlgVmap.h"

#include "actions/ActionDispatch.h"
#include "base/af_OS.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "platform/MessageService.h"
#include "platform/Mounts.h"
#include "tests/formats/VpfFixtures.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"
#include "tests/vectortools/VectorFiles.h"
#include "vectortools/TPolyMerge.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>

namespace {

using namespace vpftest;

// The VMAP0 dialogue is tested from finding a library on a disc or in a folder, through choosing
// an area and themes, to writing extracts and a project. Fake discs and small tile files replace
// real data, and the pages are driven by calling their handlers directly. Mounted volumes, the
// data folder and the list of recorded messages are shared by the whole process, so the fixture
// and the tests set or clear them before they rely on them. The area and the themes pass between
// the tests and the pages through the settings file.
class VmapDialogue : public livetest::LiveTest {
protected:
    // The mounted volumes and the data folder outlive the fixture, so they are put back here;
    // otherwise later tests would see this test's discs.
    void TearDown() override {
        platform::SetMountedVolumesForTests(std::nullopt);
        TempDataFolder = m_savedData;
        LiveTest::TearDown();
    }
    // The data folder is pointed at a place that no test here creates, so a library is found only
    // where a test has put one. The old value is saved first for TearDown.
    void SetUp() override {
        LiveTest::SetUp();
        m_savedData = TempDataFolder;
        TempDataFolder = m_folder.file("nodata/");
    }
    // The trailing slash matters, because callers append the next folder name directly.
    std::string Folder(const std::string& name) const {
        std::filesystem::create_directories(m_folder.file(name));
        return m_folder.file(name) + "/";
    }
    // Replaces the whole list of volumes, all of them as CD-ROM drives. An empty list means that
    // no disc is mounted.
    static void MountDiscs(const std::vector<std::pair<std::string, std::string>>& discs) {
        std::vector<platform::MountedVolume> volumes;
        for (const auto& [place, label] : discs) {
            platform::MountedVolume volume;
            volume.mountPoint = place;
            volume.type = platform::DriveType::CdRom;
            volume.label = label;
            volumes.push_back(volume);
        }
        platform::SetMountedVolumesForTests(volumes);
    }
    // One edge of tile N/G/A/A of the theme folder under the disc root.
    static void WriteEdgeTile(const std::string& root, const std::string& theme) {
        const std::string tile = root + "VMAPLV0/NOAMER/" + theme + "/N/G/A/A/";
        std::filesystem::create_directories(tile);
        // The edge table has one row, a line from 1 1 to 2 2 with id 1, which is enough for the
        // theme to count as having data. A failed assertion leaves this helper only; the calling
        // test goes on.
        ASSERT_TRUE(platform::ReplaceFileContent(
            tile + "edg", Table({Column("id", 'I', "1", 'P'), Column("coordinates", 'Z', "*")},
                                Int32(1) + Coordinates({{1, 1}, {2, 2}}))));
    }
    static std::string Stored(const std::string& file, const std::string& section, const std::string& key) {
        return LiveTest::Stored(file, section, key);
    }
    std::string m_savedData;
};

TEST_F(VmapDialogue, FindsTheLibraryOnALabelledDiscBeforeTheDataFolder) {
    // Each place holds a different library, so the region named in the label shows which one was
    // chosen.
    const std::string unlabelled = Folder("cd0"), disc = Folder("cd1"), data = Folder("data");
    std::filesystem::create_directories(unlabelled + "VMAPLV0/EURNASIA");
    std::filesystem::create_directories(disc + "VMAPLV0/NOAMER");
    std::filesystem::create_directories(data + "VMAPLV0/SASAUS");
    TempDataFolder = data;
    struct Row {
        const char* label;
        // Mount points are given without the trailing slash that Folder adds. The unlabelled disc
        // comes first in the list and holds a library too, so a search that ignored labels would
        // report Europe instead of North America.
        std::vector<std::pair<std::string, std::string>> discs;
        std::string expected;
    } rows[] = {
        {"the labelled disc",
         {{unlabelled.substr(0, unlabelled.size() - 1), ""}, {disc.substr(0, disc.size() - 1), "V0"}},
         "CD: " + disc + "   North America"},
        {"the data folder without a disc",
         {},
         data.substr(0, data.size() - 1) + "   Southeastern Asia and Australia"},
    };
    for (const Row& row : rows) {
        MountDiscs(row.discs);
        // A fresh dialogue for each row, made after the discs are mounted, so no earlier search
        // can affect the answer.
        TDlgVmap frame;
        EXPECT_TRUE(frame.FindDisc()) << row.label;
        EXPECT_EQ(frame.Label1->text().toStdString(), row.expected) << row.label;
    }
    // With neither a disc nor a library in the data folder, the search must report failure.
    TempDataFolder = m_folder.file("nodata/");
    MountDiscs({});
    TDlgVmap none;
    EXPECT_FALSE(none.FindDisc());
}

TEST_F(VmapDialogue, AChosenFolderMustBeALibraryBelowVmaplv0) {
    // The test creates none of these folders. Upper and lower case are treated alike, and a slash
    // at the end is optional. For an accepted folder the root is the part before VMAPLV0, so
    // "/discs/Copy/vmaplv0/noamer" gives "/discs/Copy/" and library 1.
    struct Row {
        std::string folder;
        bool accepted;
        std::string root;
        int library;
        std::string message;
    } rows[] = {
        {"/discs/maps/NOAMER", false, "", 0, "The directory must be called VMAPLV0"},
        {"/discs/vmaplv0/OTHER/", false, "", 0,
         "The sub-directory must be called:\r   \\VMAPLV0\\EURNASIA\\\r   \\VMAPLV0\\SOAMAFR\\\r   "
         "\\VMAPLV0\\NOAMER\\\ror \\VMAPLV0\\SASAUS\\"},
        {"/discs/Copy/vmaplv0/noamer", true, "/discs/Copy/", 1, ""},
        {"/discs/VMAPLV0/EURNASIA/", true, "/discs/", 2, ""},
    };
    for (const Row& row : rows) {
        // Clears the messages of the previous row, as the count below must cover this call alone.
        platform::ClearRecordedMessages();
        std::string root;
        // Starts at -1, which is not a library number in the table, so an accepted row passes only
        // if the call sets it.
        int library = -1;
        EXPECT_EQ(TVmapDir::CheckFolder(row.folder, root, library), row.accepted) << row.folder;
        const auto shown = platform::RecordedMessages();
        if (row.accepted) {
            EXPECT_EQ(root, row.root);
            EXPECT_EQ(library, row.library);
            EXPECT_TRUE(shown.empty());
        } else {
            // A refusal shows exactly one message, and its text tells whether the parent folder or
            // the library folder was wrong.
            ASSERT_EQ(shown.size(), 1u) << row.folder;
            EXPECT_EQ(shown[0].request.text, row.message);
        }
    }
}

TEST_F(VmapDialogue, DraggingTheMapMovesTheCentreTheOtherWay) {
    TDlgVmap1 page;
    page.x = 10;
    page.y = 20;
    // Dragging moves the centre one degree for every 5 pixels. The map follows the mouse, so the
    // centre goes the opposite way: 10 pixels to the right take x from 10 to 8.
    page.mapMouseDown({100, 100});
    page.mapMouseMove({110, 100});
    EXPECT_DOUBLE_EQ(page.x, 8) << "10 pixels right: 2 degrees west";
    // Only the vertical position differs from the last move, so x stays at 8 while 15 pixels down
    // raise y from 20 to 23.
    page.mapMouseMove({110, 115});
    EXPECT_DOUBLE_EQ(page.y, 23) << "15 pixels down: 3 degrees north";
    page.mapMouseUp();
    // After the button is released, moving the mouse must leave the centre alone.
    page.mapMouseMove({200, 200});
    EXPECT_DOUBLE_EQ(page.x, 8);
    page.SaveSettings();
    EXPECT_EQ(Stored(VmapSettingsPath(), "vmap0", "x"), "8");
    EXPECT_EQ(Stored(VmapSettingsPath(), "vmap0", "y"), "23");
}

TEST_F(VmapDialogue, AProjectGetsOneLayerPerThemeWithTiles) {
    const std::string root = Folder("copy");
    WriteEdgeTile(root, "BND");
    WriteEdgeTile(root, "HYDRO");
    // A width of 0 gives a box 5 degrees wide.
    ASSERT_TRUE(platform::ReplaceFileContent(VmapSettingsPath(), "[vmap0]\nx=2\ny=2\nwidth=0\nheight=0\n"));
    Tvmap reader(root);
    // Library 1 is NOAMER, the folder in which WriteEdgeTile puts its tiles.
    reader.SetLib(1);
    TDlgVmap3 page(reader);
    page.List->clearSelection();
    page.List->item(0)->setSelected(true);
    page.List->item(5)->setSelected(true);
    page.List->item(7)->setSelected(true); // transport: no tiles
    // Selecting items from code is not a click, so the handler is called by hand. It stores the
    // selected row numbers as a list separated by commas.
    page.ListClick();
    EXPECT_EQ(Stored(VmapSettingsPath(), "vmap0", "themes"), "0,5,7");
    const std::vector<int> made = page.MakeExtracts();
    // Theme 7 was selected but has no tiles, so it drops out here and gets no layer in the
    // project.
    EXPECT_EQ(made, (std::vector<int>{0, 5}));
    const std::string project = m_folder.file("out/world.geo");
    std::filesystem::create_directories(m_folder.file("out"));
    ASSERT_TRUE(page.WriteProject(project, made));
    // Layers are numbered from 1 in the order of the extracts made, not by theme number: theme 5
    // becomes layer 2.
    EXPECT_EQ(Stored(project, "map", "layers"), "2");
    // The box is 5 degrees wide round x = 2, so it runs from 2 - 2.5 = -0.5 to 2 + 2.5 = 4.5. At
    // 0.005 per pixel that is 1000 pixels across.
    EXPECT_EQ(Stored(project, "map", "x min limit"), "-0.5");
    EXPECT_EQ(Stored(project, "map", "x max limit"), "4.5");
    EXPECT_EQ(Stored(project, "map", "metres per pixel"), "0.005");
    EXPECT_EQ(Stored(project, "map-layer 1", "name"), "boundary");
    EXPECT_EQ(Stored(project, "map-layer 2", "name"), "water");
    // The layer files go into a folder beside the project that has its name without the extension.
    EXPECT_EQ(Stored(project, "map-layer 2", "directory"), m_folder.file("out/world/"));
    EXPECT_EQ(vectortest::ReadObjects(m_folder.file("out/world/water.dra")).size(), 1u);
}

TEST_F(VmapDialogue, NoTilesInTheBoxSaysSoAndWritesNothing) {
    const std::string root = Folder("copy");
    WriteEdgeTile(root, "BND");
    // The box runs from 59 to 61 in x and 9 to 11 in y, far from the edge at 1 1 to 2 2, so the
    // tile that does exist must not be used.
    ASSERT_TRUE(platform::ReplaceFileContent(VmapSettingsPath(), "[vmap0]\nx=60\ny=10\nwidth=2\nheight=2\n"));
    Tvmap reader(root);
    reader.SetLib(1);
    TDlgVmap2 page(reader);
    platform::ClearRecordedMessages();
    EXPECT_FALSE(page.MakeExtract());
    const auto shown = platform::RecordedMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.caption, "VMAP0");
    EXPECT_EQ(shown[0].request.text, "No tiles were found. Insert the correct CD.");
    // A failed extract must not leave an empty file that a later step could take for a result.
    EXPECT_FALSE(OsFileIsThere(TempFolder() + "vextract.dra"));
}

TEST_F(VmapDialogue, TheActionsOpenTheirDialogues) {
    const std::string disc = Folder("cd");
    std::filesystem::create_directories(disc + "VMAPLV0/SOAMAFR");
    // A disc with a library is mounted before the actions run, so that the VMAP0 dialogue has one
    // to find.
    MountDiscs({{disc.substr(0, disc.size() - 1), "VMAP"}});
    struct Row {
        int code;
        std::string caption;
    } rows[] = {{3140, "VMAP0 - Digital Chart of the World"}, {3830, "Intersect lines and polygons"}};
    for (const Row& row : rows) {
        std::string caption;
        bool framed = false;
        // The callback must be registered before the action is dispatched, because the dialogue is
        // modal and the call does not return until it closes. It writes to locals of this loop,
        // which stay alive throughout.
        testsupport::WhenModalShows([&](QWidget* modal) {
            caption = modal->windowTitle().toStdString();
            // The frame sits somewhere inside the dialogue window, so all child widgets are
            // searched. Either frame class counts; it is the caption that tells the two actions
            // apart.
            for (QWidget* child : modal->findChildren<QWidget*>())
                framed = framed || dynamic_cast<TDlgVmap*>(child) != nullptr ||
                         dynamic_cast<TPolyMerge*>(child) != nullptr;
            // Clicking OK ends the modal loop; without it the dispatch below would wait for ever.
            // The cast relies on the window being a TKTdlg.
            static_cast<TKTdlg*>(modal)->OKBut->click();
        });
        EXPECT_EQ(DispatchAction(row.code, "", "", kActionRun), kActionDone) << row.code;
        EXPECT_EQ(caption, row.caption);
        EXPECT_TRUE(framed) << row.code;
    }
}

} // namespace

namespace {

TEST_F(VmapDialogue, FrameLooksAsBefore) {
    ASSERT_TRUE(
        platform::ReplaceFileContent(VmapSettingsPath(), "[vmap0]\nx=10\ny=50\nwidth=20\nheight=10\n"));
    auto* frame = new TDlgVmap;
    // The text is set by hand, so the picture does not depend on discs or on the path of the
    // temporary folder.
    frame->Label1->setText("CD: /media/disc/   Europe and Northern Asia");
    frame->ShowPage(0);
    // An empty string from the comparison means that the picture matches the stored one.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "VMAP0 - Digital Chart of the World"),
                                          std::string(KTX_VECTORTOOLS_TEST_DATA) + "/vmap_extent.png"),
              "");
}

} // namespace
