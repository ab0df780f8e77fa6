// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nAddLayer.h"

#include "base/bPolyIni.h"
#include "base/nDefault_recent.h"
#include "base/nKTdlg.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "raster/nbRead.h"
#include "tests/project/ProjectFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"

#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nVector.h"
#include <QImage>
#include <QPushButton>

#include <algorithm>
#include <stdexcept>

namespace {

using projecttest::ProjectTest;

// Checks how a layer file, a list of files or a list of keys is added to a project, and how the
// project is put back when that fails. Each test writes a small project, calls AddLayerToProject
// or AddLayerListToProject, and then compares the returned layer number, the project's keys, the
// messages and the steps asked of the frame. The steps are callbacks that append to one shared
// list, so their order is tested as well as their presence. In the failure tests the result is 0
// and the project file must equal its earlier text byte for byte.
std::string Key(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    return value;
}

// Stands in for the frame: the steps from Recording() write to m_steps, which a test clears itself
// when it makes a second call.
class AddLayerTest : public ProjectTest {
protected:
    // A drawing file holding one line.
    std::string Drawing(const std::string& name) {
        const std::string file = m_folder.file(name);
        // The file is closed before its path is answered, so that the code under test opens a
        // finished drawing.
        Tvector out;
        EXPECT_TRUE(out.CreateFile(file));
        gobRecPtr line = NewObjectRecord();
        line->kind = ObjectLine;
        AddObjectNode(line.get(), 100, 200);
        AddObjectNode(line.get(), 300, 400);
        // The extents are worked out from the two nodes, (100, 200) and (300, 400), and have to be
        // set before the record is written.
        RecalcObjectExtents(line.get());
        EXPECT_TRUE(out.WriteObject(line.get()));
        out.Close();
        return file;
    }
    // Steps that record what the frame was asked to do.
    TaddLayerSteps Recording() {
        // The callbacks hold a pointer to the fixture, so the returned steps must not outlive the
        // test.
        TaddLayerSteps steps;
        steps.rebuildLayerManager = [this] { m_steps.push_back("rebuild"); };
        steps.switchFurnitureOn = [this] { m_steps.push_back("furniture"); };
        steps.setLayerSection = [this](const std::string& section) {
            m_steps.push_back("section " + section);
        };
        steps.takeInFileExtent = [this](const std::string& file, bool isList) {
            // Just the bare file name is recorded, which keeps the expected lists free of the
            // temporary folder's path. A list file is marked by " list" at the end.
            m_steps.push_back("extent " + FileNameOf(file) + (isList ? " list" : ""));
        };
        steps.redraw = [this] { m_steps.push_back("redraw"); };
        return steps;
    }
    std::vector<std::string> m_steps;
};

TEST_F(AddLayerTest, DrawingFileBecomesANamedLayerWithItsExtentTakenIn) {
    const std::string project = Project("[Map]\r\nlayers=0\r\n");
    const std::string file = Drawing("roads.dra");
    // The project starts with a count of 0, so the result 1 is both the number of the new layer
    // and the new count.
    EXPECT_EQ(AddLayerToProject(project, file, "", true, true, Recording()), 1);
    EXPECT_EQ(Key(project, "Map", "layers"), "1");
    EXPECT_EQ(Key(project, "Map-layer 1", "name"), "roads");
    EXPECT_EQ(Key(project, "Map-layer 1", "directory"), m_folder.path());
    EXPECT_EQ(Key(project, "Map-layer 1", "file 1"), "roads.dra");
    // The layer manager is rebuilt twice, once before the new section is selected and once after
    // the redraw.
    EXPECT_EQ(m_steps, (std::vector<std::string>{"rebuild", "section Map-layer 1", "extent roads.dra",
                                                 "redraw", "rebuild"}));
    // Layer 1's file enters the recent layer files; the backup is gone.
    std::vector<std::string> recent;
    ReadRecentLayers(recent);
    ASSERT_EQ(recent.size(), 1u);
    // A recent entry carries other text up to its first comma; the path is what follows it.
    EXPECT_EQ(recent.front().substr(recent.front().find(',') + 1), file);
    EXPECT_FALSE(platform::StatPath(m_folder.file("old.geo")).exists);
}

TEST_F(AddLayerTest, TheNewLayersSetUpDecidesWhetherItStays) {
    const std::string project = Project("[Map]\r\nlayers=0\r\n");
    const std::string file = Drawing("roads.dra");
    std::string caption;
    // The handler has to be set before the call, because AddLayerToProject does not return until
    // the modal dialog is closed.
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    // Cancel takes the layer out again: the count returns to 0 and the section is gone, which
    // IniText answers with "none".
    EXPECT_EQ(AddLayerToProject(project, file, "hidden=yes", true, false, Recording()), 0);
    EXPECT_EQ(caption, "Layer set up");
    EXPECT_EQ(Key(project, "Map", "layers"), "0");
    EXPECT_EQ(Key(project, "Map-layer 1", "name"), "none");
    // The first rebuild shows the layer while its set up is open and the second follows its
    // removal. Selecting the section, taking in the extent and redrawing belong to a layer that
    // stays.
    EXPECT_EQ(m_steps, (std::vector<std::string>{"rebuild", "rebuild"})) << "no extent, no redraw";

    // The trace is emptied so that the second run, closed with OK, is compared on its own.
    m_steps.clear();
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->OKBut->click(); });
    EXPECT_EQ(AddLayerToProject(project, file, "hidden=yes", true, false, Recording()), 1);
    EXPECT_EQ(Key(project, "Map-layer 1", "hidden"), "yes");
    EXPECT_EQ(m_steps, (std::vector<std::string>{"rebuild", "section Map-layer 1", "extent roads.dra",
                                                 "redraw", "rebuild"}));
}

TEST_F(AddLayerTest, KeyListItemsGoIntoTheNewLayerAndTheSecondLayerIsNotRecent) {
    const std::string project = Project(projecttest::ThreeLayers());
    const std::string file = m_folder.write("meta.emf", "x");
    // The file argument is empty and the layer's file comes from the "filename" item instead. The
    // quotes around "label=a,b" keep its comma from splitting the item in two.
    const int number = AddLayerToProject(project, "", "filename=" + file + ",hidden=yes,\"label=a,b\"", false,
                                         false, Recording());
    EXPECT_EQ(number, 4);
    EXPECT_EQ(Key(project, "Map-layer 4", "hidden"), "yes");
    EXPECT_EQ(Key(project, "Map-layer 4", "label"), "a,b");
    // The "filename" item is used up to find the file and is not stored as a key of the layer.
    EXPECT_EQ(Key(project, "Map-layer 4", "filename"), "none");
    // With the fourth argument false the trace has no "redraw", though the extent is still taken
    // in.
    EXPECT_EQ(m_steps, (std::vector<std::string>{"rebuild", "furniture", "section Map-layer 4",
                                                 "extent meta.emf", "rebuild"}));
    std::vector<std::string> recent;
    ReadRecentLayers(recent);
    // The new layer is number 4. In the first test of this group it was layer 1, and its file did
    // enter the recent list.
    EXPECT_TRUE(recent.empty());
}

TEST_F(AddLayerTest, KeyListWithoutFileNameGoesIntoTheNextSectionAndLeavesTheCount) {
    const std::string project = Project(projecttest::ThreeLayers());
    // Without a "filename" item there is no layer to add, so the result is 0 and the count stays
    // 3. The keys still go into the section after the last layer, 3 + 1 = 4.
    EXPECT_EQ(AddLayerToProject(project, "", "colour=red,width=2", true, true, Recording()), 0);
    EXPECT_EQ(Key(project, "Map", "layers"), "3");
    EXPECT_EQ(Key(project, "Map-layer 4", "colour"), "red");
    EXPECT_EQ(Key(project, "Map-layer 4", "width"), "2");
    EXPECT_TRUE(m_steps.empty());
    // Without a count the keys go into layer 1.
    const std::string fresh = m_folder.write("fresh.geo", "[project]\r\n");
    // Empty steps will do here, since a call with keys alone runs none of them, as the check above
    // shows.
    AddLayerToProject(fresh, "", "a=1", true, true, {});
    EXPECT_EQ(Key(fresh, "Map-layer 1", "a"), "1");
}

TEST_F(AddLayerTest, FailureMidwayLeavesTheWorkingCopyByteForByte) {
    const std::string before = projecttest::ThreeLayers();
    const std::string project = Project(before);
    const std::string file = Drawing("roads2.dra");
    TaddLayerSteps steps = Recording();
    // The extent step comes after the rebuild and the choice of section, so the exception strikes
    // when the new layer is already in the project. AddLayerToProject has to catch it, put the
    // file back and answer 0.
    steps.takeInFileExtent = [](const std::string&, bool) { throw std::runtime_error("extent"); };
    EXPECT_EQ(AddLayerToProject(project, file, "", true, true, steps), 0);
    // The whole text is compared, not just the keys, so that a stray blank line or a changed order
    // would show up too.
    EXPECT_EQ(m_folder.read("KT1.geo"), before);
    EXPECT_EQ(Key(project, "Map", "layers"), "3");
    EXPECT_EQ(Key(project, "Map-layer 4", "name"), "none");
    EXPECT_FALSE(platform::StatPath(m_folder.file("old.geo")).exists);
    const auto& messages = platform::RecordedMessages();
    ASSERT_FALSE(messages.empty());
    // The failure message is looked for as the last one, which leaves room for others before it.
    EXPECT_EQ(messages.back().request.text, "Add layer failed");
}

TEST_F(AddLayerTest, WritesThatFailOnAFullDiskRollTheWorkingCopyBack) {
    std::string before = std::string(projecttest::ThreeLayers()) + "[Padding]\r\n";
    // Each added line takes 44 or 45 bytes, so the text ends between 4000 and 4044 bytes. The
    // current size serves as the key's number, which makes every key different.
    while (before.size() < 4000)
        before += "line " + std::to_string(before.size()) + "=some text to make the file larger\r\n";
    // The drawing is written here, before any limit applies, so that its own writing cannot be
    // what fails.
    const std::string file = Drawing("roads2.dra");
    // The file size limit lets the backup copy be made and cuts the writes of the new layer off
    // at different places.
    for (const size_t margin : {0, 40, 100}) {
        // Each round starts from the same text, whatever the round before left in the file.
        const std::string project = Project(before);
        platform::ClearRecordedMessages();
        m_steps.clear();
        // The start value -1 is neither a failure nor a layer number, so the 0 checked below must
        // come from the call.
        int number = -1;
        {
            // The backup is as long as the project, so it just fits at margin 0, while the added
            // layer needs more room than even 100 bytes give. The inner block ends the limit
            // before the checks and before the next round writes its project.
            const testsupport::FileSizeLimit limit(before.size() + margin);
            // Without an active limit the writes would go through and the rest would test nothing.
            ASSERT_TRUE(limit.Active());
            number = AddLayerToProject(project, file, "colour=red", true, true, Recording());
        }

        EXPECT_EQ(number, 0) << margin;
        EXPECT_EQ(m_folder.read("KT1.geo"), before) << margin;
        EXPECT_FALSE(platform::StatPath(m_folder.file("old.geo")).exists) << margin;
        ASSERT_FALSE(platform::RecordedMessages().empty()) << margin;
        EXPECT_EQ(platform::RecordedMessages().back().request.text, "Add layer failed") << margin;
        // Redrawing follows a completed layer, so it must be missing at each margin. The earlier
        // steps may or may not have run, depending on where the writes broke off.
        EXPECT_TRUE(std::find(m_steps.begin(), m_steps.end(), "redraw") == m_steps.end()) << margin;
    }
}

TEST_F(AddLayerTest, NoLayerIsAddedWithoutABackup) {
    const std::string before = projecttest::ThreeLayers();
    const std::string project = Project(before);
    const std::string file = Drawing("roads2.dra");
    // A temporary folder that does not exist takes no "old.geo".
    SetTempFolder(m_folder.path() + "missing/");
    // The backup is made before the first step and before the project is touched, so when it fails
    // there is nothing to undo and the trace is empty.
    EXPECT_EQ(AddLayerToProject(project, file, "", true, true, Recording()), 0);
    EXPECT_EQ(m_folder.read("KT1.geo"), before);
    EXPECT_TRUE(m_steps.empty());
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "Add layer failed");
}

// A file that is no layer of its kind is refused as it is chosen, before the project changes.
TEST_F(AddLayerTest, FilesThatHoldNoLayerAreRefusedAndTheProjectStaysAsItWas) {
    // Each row gives a file name and its bytes. The extension decides what the content is checked
    // as, so the last row puts other text under ".shp".
    const struct {
        const char* label;
        const char* name;
        std::string bytes;
        bool written; // false: the file is not there
    } cases[] = {
        {"missing", "gone.dra", "", false},
        {"empty", "empty.dra", "", true},
        {"text under the drawing extension", "notes.dra", "a few lines\nof plain text\n", true},
        {"another format under the shapefile extension", "points.shp",
         "{\"type\": \"FeatureCollection\", \"features\": []}", true},
    };
    const std::string before = projecttest::ThreeLayers();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        platform::ClearRecordedMessages();
        m_steps.clear();
        const std::string project = Project(before);
        const std::string file =
            each.written ? m_folder.write(each.name, each.bytes) : m_folder.file(each.name);
        // The check is also called by itself, before the project is involved. Both calls together
        // must leave a single message, which is why the count below is 1.
        EXPECT_FALSE(LayerFileIsUsable(file));
        EXPECT_EQ(AddLayerToProject(project, file, "", true, true, Recording()), 0);
        EXPECT_EQ(m_folder.read("KT1.geo"), before);
        EXPECT_TRUE(m_steps.empty()) << "no extent taken in, nothing redrawn";
        ASSERT_EQ(platform::RecordedMessages().size(), 1u);
        EXPECT_EQ(platform::RecordedMessages()[0].request.text, file + " is an invalid file");
        // A file that was not written has no bytes to read back.
        if (each.written) {
            EXPECT_EQ(m_folder.read(each.name), each.bytes) << "the file itself is left alone";
        }
    }
    // Files of kinds no front reads are taken as they come.
    EXPECT_TRUE(LayerFileIsUsable(m_folder.write("notes.txt", "a few lines")));
    EXPECT_TRUE(LayerFileIsUsable(Drawing("roads.dra")));
}

// An image the reader cannot open is refused with one message that names the file and says
// why; the project stays as it was. A whole image of the same kind is taken.
TEST_F(AddLayerTest, ImagesTheReaderCannotOpenAreRefusedWithTheirReason) {
    testsupport::QtTestApp();
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    TbmRead writer;
    const std::string whole = m_folder.file("whole.tif");
    // The program's own writer makes the image, so the reader is known to take the whole file. The
    // damaged case below is the first half of these same bytes.
    ASSERT_TRUE(writer.SaveBitmap(picture, whole, 0, 0, 64, 64, 1.0, TbmRead::SaveWorldFile));
    const std::string bytes = m_folder.read("whole.tif");
    std::string noise(3000, '\0');
    // The bytes come from a formula and not from a random source, so each run sees the same
    // content. They begin 13, 151, 38: each is the one before plus 138, less 251 when it reaches
    // that.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    const struct {
        const char* label;
        const char* name;
        std::string bytes;
        // How the reason must begin. The row holds the bare file name and the loop puts the folder
        // in front of it.
        const char* reason;
    } cases[] = {
        {"random bytes", "noise.tif", noise, "noise.tif: "},
        {"cut short", "short.tif", bytes.substr(0, bytes.size() / 2), "short.tif: "},
    };
    const std::string before = projecttest::ThreeLayers();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        platform::ClearRecordedMessages();
        m_steps.clear();
        const std::string project = Project(before);
        const std::string file = m_folder.write(each.name, each.bytes);
        EXPECT_EQ(AddLayerToProject(project, file, "", true, true, Recording()), 0);
        EXPECT_EQ(m_folder.read("KT1.geo"), before);
        EXPECT_TRUE(m_steps.empty());
        ASSERT_EQ(platform::RecordedMessages().size(), 1u);
        const std::string& text = platform::RecordedMessages()[0].request.text;
        // Searching backwards from position 0 can match at the start alone, so this tests that the
        // text begins with the refusal, a carriage return and the path again.
        EXPECT_EQ(text.rfind(file + " is an invalid file\r" + m_folder.file(each.reason), 0), 0u) << text;
        // The text has to be longer than its fixed beginning, whatever the wording of the reason.
        EXPECT_GT(text.size(), (file + " is an invalid file\r" + file + ": ").size()) << "a reason follows";
    }
    platform::ClearRecordedMessages();
    // The undamaged image becomes layer 4, which shows that the refusals above come from the
    // content and not from the extension.
    EXPECT_EQ(AddLayerToProject(Project(before), whole, "", false, true, Recording()), 4);
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(AddLayerTest, ListFileMakesOneLayerNamedAfterTheFolder) {
    const std::string project = Project("[Map]\r\nlayers=1\r\n[Map-layer 1]\r\nname=a\r\n");
    // The blank line in the list is skipped, so three files are counted. The sheets themselves are
    // not made by the test: the layer is built from the paths in the list.
    const std::string list = m_folder.write(
        "list.txt", "/data/sheets/a1.tif\r\n/data/sheets/a2.tif\r\n\r\n/data/sheets/a3.tif\r\n");
    EXPECT_EQ(AddLayerListToProject(project, list, true, Recording()), 2);
    // All three paths share "/data/sheets/". Its last part names the layer, the folder is stored
    // once as the directory, and the files are stored by bare name.
    EXPECT_EQ(Key(project, "Map-layer 2", "name"), "sheets");
    EXPECT_EQ(Key(project, "Map-layer 2", "directory"), "/data/sheets/");
    EXPECT_EQ(Key(project, "Map-layer 2", "files"), "3");
    EXPECT_EQ(Key(project, "Map-layer 2", "file 3"), "a3.tif");
    EXPECT_EQ(Key(project, "Map-layer 2", "file type"), "TIF");
    EXPECT_EQ(m_steps, (std::vector<std::string>{"rebuild", "section Map-layer 2", "extent list.txt list",
                                                 "redraw", "rebuild"}));
    EXPECT_EQ(Posted(), (std::vector<std::string>{"1109:8632"}));
}

TEST(KeyLists, ItemsSplitAtTheFirstEquals) {
    // An item is cut at its first equals sign, so "b=x=y" gives key "b" and value "x=y". Quotes
    // hold "c=p,q" together and are dropped, and "flag" without an equals sign gets an empty
    // value.
    const auto items = KeyListItems("a=1,b=x=y,\"c=p,q\",flag");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1], (std::pair<std::string, std::string>{"b", "x=y"}));
    EXPECT_EQ(items[2], (std::pair<std::string, std::string>{"c", "p,q"}));
    EXPECT_EQ(items[3], (std::pair<std::string, std::string>{"flag", ""}));
    EXPECT_EQ(LayerNameOfFile("C:\\maps\\roads.dra"), "roads");
}

} // namespace
