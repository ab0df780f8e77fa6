// SPDX-License-Identifier: GPL-3.0-or-later
// Opening projects from the File menu: the open-project dialog, packaged projects with their
// menu, and archived projects imported into a folder of the user's choice.
#include "app/basicwin.h"

#include "app/nMapFrame.h"
#include "app/nMapPanel.h"
#include "base/bPolyIni.h"
#include "base/nDefault_recent.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "platform/KeyState.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "project/nDlgFlist.h"
#include "project/nLayDir.h"
#include "project/nOpen.h"
#include "project/nPackage.h"
#include "tests/app/AppFixture.h"
#include "tests/project/ArchiveFixture.h"
#include "tests/render/ProjectFixture.h"
#include "vector/btypes.h"

#include <QApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

// With layers=0 these projects need no drawing files. The two differ in title, scale and centre,
// so a value read back tells which one it came from.
constexpr char kRoads[] = "[Project]\ntype=map\ntitle=Roads of the valley\n"
                          "[Map]\nlayers=0\nmetres per pixel=2.5\ncentre x=500\ncentre y=500\n";
constexpr char kRivers[] = "[Project]\ntype=map\ntitle=Rivers\n"
                           "[Map]\nlayers=0\nmetres per pixel=5\ncentre x=1000\ncentre y=1000\n";
// The layer names its drawing without a folder; Package puts roads.dra beside city.geo in view/.
// The title is blank, so a title seen in a test comes from the package's settings.
constexpr char kPackagedProject[] = "[Project]\r\ntitle=\r\n[Map]\r\nlayers=1\r\nboxes=1\r\n"
                                    "[Map-layer 1]\r\nfile 1=roads.dra\r\n[Map-box 1]\r\nfilename=self\r\n";

// Running out of time is not reported, so the caller's own checks have to show it. The limit is
// looked at only between calls of processEvents: a modal dialog run from one of the events can
// hold this up for longer. When done() is true at the start, no event is processed.
void ProcessUntil(const std::function<bool()>& done, int limitMs = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the action once the modal window is a dialog shell hosting a frame of the type.
template <typename Frame> void WhenFrameShows(std::function<void(TKTdlg*, Frame*)> action) {
    // A modal dialog keeps its caller waiting in a nested event loop, so this has to be called
    // before the dialog is opened; the timer then fires inside that loop. If no matching dialog
    // comes, the timer goes on polling and would act on a later one of the same type.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // With no modal widget, or one of another class, the cast gives null and the timer simply
        // tries again 5 ms later.
        auto* shell = dynamic_cast<TKTdlg*>(QApplication::activeModalWidget());
        Frame* frame = shell && shell->isVisible() ? dynamic_cast<Frame*>(shell->HostedFrame) : nullptr;
        if (frame == nullptr)
            return;
        // Stopped before the action runs, because the action may open another dialog whose loop
        // would fire this timer again. Deletion is put off since this handler is being called from
        // the timer's own signal.
        timer->stop();
        timer->deleteLater();
        action(shell, frame);
    });
    timer->start();
}

// The file picker shows the folder, the file (when given) is clicked, and OK pressed.
void Pick(TKTdlg* shell, TFilePickold* picker, const std::string& folder, const std::string& name) {
    picker->ShowFolder(folder);
    // The picker's timer handler is called directly, so the loop below does not have to wait for
    // it to fire before reading the rows.
    picker->Timer1Timer();
    // Callers that want the folder itself pass an empty name. A name that matches no row is not
    // reported; OK is pressed all the same.
    for (int i = 0; i < picker->FileView->topLevelItemCount(); ++i)
        if (picker->FileView->topLevelItem(i)->text(0).toStdString() == name)
            picker->FileViewClick(picker->FileView->topLevelItem(i));
    shell->OKBut->click();
}

// The settings block of a package, carried as the archive's comment: the text, one byte more,
// and 22 bytes whose last two hold the block's length.
std::string SettingsTrailer(const std::string& text) {
    // The length counts the zero byte after the text and is stored low byte first. A text of 300
    // bytes gives 301, or 0x12D, stored as 0x2D then 0x01. Two bytes hold at most 65535, so the
    // text can have up to 65534 bytes.
    const size_t length = text.size() + 1;
    std::string trailer = text + std::string(1, '\0') + std::string(20, ' ');
    trailer += static_cast<char>(length & 0xFF);
    trailer += static_cast<char>((length >> 8) & 0xFF);
    return trailer;
}

// Gives each test a main window with a map frame and two small projects on disk. The helpers that
// open something end in Settle, so a test can check the frame right after calling them; a test
// that triggers a menu item itself has to call Settle too.
class OpenProjectTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The switches and recorded messages are reset before and after each test, so one test's
        // settings or messages do not reach the next.
        ConfigFileOverride.clear();
        PreferenceSwitches = {};
        platform::ClearRecordedMessages();
        std::filesystem::create_directories(m_folder.path() + "maps");
        m_folder.write("ktx.stl", "library styles");
        m_folder.write("screen.ini", "[screen]\npixels per mm=4\n");
        m_window = std::make_unique<TKartolo>();
        m_window->resize(640, 480);
        // The frame has to be created before MapFrame() is dereferenced on the next line.
        m_window->CreateMapFrame(0);
        m_window->MapFrame()->resize(640, 480);
        SetMainFormWindow(m_window->MessageHandle());
        // The paths returned by write are kept because the tests compare them with the frame's
        // projectFile.
        m_roads = m_folder.write("maps/roads.geo", kRoads);
        m_rivers = m_folder.write("maps/rivers.geo", kRivers);
    }
    void TearDown() override {
        // The condition is never true, so this runs for the full 60 ms and lets pending events
        // finish while the window still exists.
        ProcessUntil([] { return false; }, 60);
        // Destroyed explicitly, since as a member the window would otherwise live on until after
        // the base class's TearDown.
        m_window.reset();
        PreferenceSwitches = {};
        platform::ClearRecordedMessages();
        AppTest::TearDown();
    }
    void Open(const std::string& file) {
        m_window->OpenProject(file, true);
        Settle();
    }
    // A running Timer2 is taken to mean that opening is still under way. If it has not stopped
    // within the default 3 seconds the wait ends without a failure, and the test's next checks run
    // on whatever state there is.
    void Settle() {
        ProcessUntil([&] { return !m_window->Timer2().isActive(); });
        apptest::Drain();
    }
    TMapFrame& Frame() { return *m_window->MapFrame(); }
    // The default "<missing>" keeps an absent key apart from one that is present but empty, which
    // the archive test relies on for "directory".
    std::string Value(const std::string& file, const std::string& section, const std::string& key) {
        return platform::GetPrivateProfileString(section, key, "<missing>", file);
    }
    // The package menus at the end of the main menu bar, by caption.
    std::vector<std::string> PackageMenus() {
        // Menus are found by object name and not by caption, so a leftover menu of an earlier
        // package would appear as an additional entry. Comparing with a list of one caption
        // therefore also checks that the old one has gone.
        std::vector<std::string> captions;
        for (QAction* item : m_window->CurrentMainMenu()->actions())
            if (item->objectName() == QLatin1String(kPackageMenuName))
                captions.push_back(item->text().toStdString());
        return captions;
    }
    // Writes a package into maps/ and returns its path. The settings name the project with a
    // backslash, view\city.geo, while the archive entry is view/city.geo, so opening it depends on
    // the two forms being matched.
    std::string Package(const std::string& name, const std::string& title) {
        const std::string path = m_folder.path() + "maps/" + name;
        archivetest::WriteZip(
            path, {{"view/city.geo", kPackagedProject}, {"view/roads.dra", "roads"}},
            SettingsTrailer("[PMF]\r\nproject=view\\city.geo\r\ntitle=" + title + "\r\nauthor=Ann\r\n"));
        return path;
    }
    // The user picks "Open Project" and chooses the recent entry of the file.
    void OpenRecentThroughTheDialog(const std::string& file) {
        // Armed before the menu item is triggered, because the dialog runs inside trigger(). The
        // file must already be in the recent list; otherwise OK is pressed on whatever the dialog
        // has selected.
        WhenFrameShows<TOpenProj>([file](TKTdlg* shell, TOpenProj* frame) {
            for (int row = 0; row < frame->recentList->count(); ++row)
                if (frame->RecentPath(row) == file) {
                    frame->recentList->setCurrentRow(row);
                    // setCurrentRow does not count as a click, so the click handler is called by
                    // hand.
                    frame->recentListClick();
                }
            shell->OKBut->click();
        });
        m_window->MenuItem("OpenProject")->trigger();
        Settle();
    }

    std::unique_ptr<TKartolo> m_window;
    std::string m_roads;
    std::string m_rivers;
};

} // namespace

TEST_F(OpenProjectTest, OpenProjectOpensTheChosenProjectAndSavesTheOldOneAsItWas) {
    // OpenRecentThroughTheDialog finds its entry by path, so the project has to be in the list
    // before the dialog opens.
    AddRecentProject(0, m_rivers);
    Open(m_roads);

    // Cancel in the dialog changes nothing.
    WhenFrameShows<TOpenProj>([](TKTdlg* shell, TOpenProj*) { shell->CancelBut->click(); });
    m_window->MenuItem("OpenProject")->trigger();
    Settle();
    EXPECT_EQ(Frame().projectFile, m_roads);

    // The open project has unsaved changes: Cancel to the question keeps it open and whole.
    Frame().modified = true;
    // The answer is set beforehand because the question is asked while the menu item is still
    // being handled.
    platform::SetNextMessageAnswer(platform::AnswerCancel);
    OpenRecentThroughTheDialog(m_rivers);
    EXPECT_EQ(Frame().projectFile, m_roads);
    // The working copy is read as well as the file name, to show that the chosen project has not
    // been written over it.
    EXPECT_EQ(Value(Frame().workingCopy, "Project", "title"), "Roads of the valley");

    // Yes saves the old project from its own working copy before the chosen one opens.
    platform::ClearRecordedMessages();
    // The modified flag is not set again: it must have survived the Cancel above, or no question
    // would be recorded here.
    platform::SetNextMessageAnswer(platform::AnswerYes);
    OpenRecentThroughTheDialog(m_rivers);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(Frame().projectFile, m_rivers);
    EXPECT_EQ(Value(Frame().workingCopy, "Project", "title"), "Rivers");
    // Had the old project been saved from the new working copy, roads.geo would now hold the title
    // "Rivers" and a centre x of 1000 instead of 500.
    EXPECT_EQ(Value(m_roads, "Project", "title"), "Roads of the valley");
    EXPECT_EQ(Value(m_roads, "Map", "centre x"), "500");
    EXPECT_TRUE(m_window->BackList().empty());
}

// Opening a project through the menu shows the new project at once, every layer of it, and
// nothing of the one before.
TEST_F(OpenProjectTest, OpeningAProjectDrawsItWholeAtOnce) {
    using rendertest::ProjectFixture;
    ProjectFixture fixture;
    // The squares lie apart so that each sampled point meets one of them: (15, 15) the field,
    // (125, 25) the lake, (25, 95) the sand. The second project leaves out the field, so (15, 15)
    // has to turn white.
    const std::string fields = fixture.Drawing("fields.dra", {ProjectFixture::Square(10, 10, 60, "F1", 1)});
    const std::string lakes = fixture.Drawing("lakes.dra", {ProjectFixture::Square(120, 20, 50, "L1", 2)});
    const std::string sand = fixture.Drawing("sand.dra", {ProjectFixture::Square(20, 90, 40, "S1", 4)});
    const std::string first = fixture.write("first.geo", fixture.MapSection(1) + fixture.Layer(1, fields));
    const std::string second =
        fixture.write("second.geo", fixture.MapSection(2) + fixture.Layer(1, lakes) + fixture.Layer(2, sand));
    // Map y grows upwards and picture rows grow downwards, hence viewTop minus y. With viewLeft 0,
    // viewTop 200 and 0.5 metres per pixel, (15, 15) is column 30, row 370. The frame is asked on
    // each call, so after the switch the second project's view is used.
    const auto at = [this](double x, double y) {
        const int column = static_cast<int>((x - Frame().viewLeft) / Frame().MetresPerPixel());
        const int row = static_cast<int>((Frame().viewTop - y) / Frame().MetresPerPixel());
        return Frame().MapPanel()->Picture().pixelColor(column, row);
    };
    Open(first);
    // The field has to be seen first, or finding white at the same point later would prove
    // nothing.
    ASSERT_EQ(at(15, 15), platform::QColorOf(rendertest::kFieldGreen));

    // An Escape pressed before (closing some dialog) is not a press during the drawing.
    platform::SetKeyDown(platform::KeyEscape, true);
    platform::SetKeyDown(platform::KeyEscape, false);
    AddRecentProject(0, second);
    OpenRecentThroughTheDialog(second);
    ASSERT_EQ(Frame().projectFile, second);
    // Looked at away from the squares' labels, which stand at their centres.
    EXPECT_EQ(at(15, 15), QColor(Qt::white)) << "nothing of the project before";
    EXPECT_EQ(at(125, 25), platform::QColorOf(rendertest::kLakeBlue)) << "the first layer";
    EXPECT_EQ(at(25, 95), platform::QColorOf(rendertest::kSandYellow)) << "and the second";
}

TEST_F(OpenProjectTest, APackageOpensAsALockedViewWithOneMenuOfItsOwn) {
    Open(m_roads);
    EXPECT_TRUE(PackageMenus().empty());

    const std::string city = Package("city.pmf", "City map");
    Open(city);
    const std::string viewer = PackageTargetFile();
    // The frame's project is the viewer's own file and not the package, whose path is kept under
    // "pmf" in the working copy. The packaged map is shown as background 1, from the place where
    // it was unpacked, which is why the viewer itself has 0 layers.
    EXPECT_EQ(Frame().projectFile, viewer);
    EXPECT_EQ(Value(Frame().workingCopy, "project", "pmf"), city);
    EXPECT_EQ(Value(Frame().workingCopy, "map", "layers"), "0");
    EXPECT_EQ(Value(Frame().workingCopy, "map-background 1", "filename"),
              TempFolder() + "back1/view/city.geo");
    EXPECT_EQ(Value(Frame().workingCopy, "map-box 1", "locked"), "yes");
    ASSERT_EQ(PackageMenus(), std::vector<std::string>{"City map"});

    // "About" tells the title and the author.
    QAction* menu = m_window->CurrentMainMenu()->actions().back();
    ASSERT_NE(menu->menu(), nullptr);
    ASSERT_EQ(menu->menu()->actions().size(), 1);
    // Cleared so that the count of one below covers only the message from "About".
    platform::ClearRecordedMessages();
    menu->menu()->actions().front()->trigger();
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages().front().request.text, "City map\nAnn");

    // A second package replaces the menu; a plain project takes it away.
    Open(Package("town.pmf", "Town"));
    EXPECT_EQ(PackageMenus(), std::vector<std::string>{"Town"});
    Open(m_rivers);
    EXPECT_TRUE(PackageMenus().empty());
    EXPECT_EQ(Frame().projectFile, m_rivers);
}

TEST_F(OpenProjectTest, APackageChosenOverAChangedPackageViewIsAskedAboutFirstAndOpens) {
    Open(Package("city.pmf", "City map"));
    const std::string town = Package("town.pmf", "Town");
    Frame().modified = true;
    // Yes saves the open view before the chosen package is unpacked where that view lives.
    platform::ClearRecordedMessages();
    platform::SetNextMessageAnswer(platform::AnswerYes);
    const std::string maps = m_folder.path() + "maps/";
    // The dialogs are nested, so their handlers are too: the one for the file picker is armed
    // before Browse is clicked, as that click does not return while the picker is open.
    WhenFrameShows<TOpenProj>([maps](TKTdlg*, TOpenProj* frame) {
        WhenFrameShows<TFilePickold>([maps](TKTdlg* shell, TFilePickold* picker) {
            // The type is found by its tag and not by its position, and chosen before Pick looks
            // for town.pmf among the rows.
            for (int row = 0; row < picker->TypeList->count(); ++row)
                if (TagAt(picker->TypeList, row) == FileTypePortableMap)
                    picker->TypeList->setCurrentRow(row);
            Pick(shell, picker, maps, "town.pmf");
        });
        frame->BrowseBut->click();
    });
    m_window->MenuItem("OpenProject")->trigger();
    Settle();
    EXPECT_EQ(platform::RecordedMessages().size(), 1u);
    // Both packages open as this same file, so it cannot tell one from the other; the "pmf" value
    // and the menu caption show that town has replaced city.
    EXPECT_EQ(Frame().projectFile, PackageTargetFile());
    EXPECT_EQ(Value(Frame().workingCopy, "project", "pmf"), town);
    EXPECT_EQ(PackageMenus(), std::vector<std::string>{"Town"});
}

TEST_F(OpenProjectTest, APackageThatCannotBeUnpackedLeavesTheOpenProject) {
    Open(m_roads);
    const std::string bad = m_folder.path() + "maps/bad.pmf";
    // The settings place the project two folders above the one being unpacked to, so the package
    // must be refused before the open project is touched.
    archivetest::WriteZip(bad, {{"city.geo", kPackagedProject}},
                          SettingsTrailer("[PMF]\r\nproject=..\\..\\city.geo\r\ntitle=Bad\r\n"));
    platform::ClearRecordedMessages();
    Open(bad);
    EXPECT_EQ(Frame().projectFile, m_roads);
    EXPECT_TRUE(PackageMenus().empty());
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_NE(platform::RecordedMessages().front().request.text.find("outside the package"),
              std::string::npos);
}

TEST_F(OpenProjectTest, AFolderOfDrawingsBecomesTheOpenMapOfOneLayer) {
    const std::string folder = m_folder.path() + "sheets/";
    std::filesystem::create_directories(folder);
    // The drawings cover y from 100 to 200 and from 0 to 100. The limit of 200 checked below comes
    // from north.dra, and each outline is closed by repeating its first point.
    apptest::WriteDrawing(folder + "north.dra", ObjectPolygon, {{0, 100}, {100, 100}, {100, 200}, {0, 100}});
    apptest::WriteDrawing(folder + "south.dra", ObjectPolygon, {{0, 0}, {100, 0}, {100, 100}, {0, 0}});
    // Cancelled in the dialog: the open project stays.
    const std::string before = Frame().projectFile;
    WhenFrameShows<TFilePickold>([folder](TKTdlg* shell, TFilePickold* picker) {
        Pick(shell, picker, folder, "");
        // Armed before this handler returns to the picker's event loop, so it is already waiting
        // when the next dialog opens.
        WhenFrameShows<TLayDir>([](TKTdlg* next, TLayDir*) { next->CancelBut->click(); });
    });
    m_window->MenuItem("BasedOnDirectoryOfFiles")->trigger();
    Settle();
    EXPECT_EQ(Frame().projectFile, before);

    WhenFrameShows<TFilePickold>([folder](TKTdlg* shell, TFilePickold* picker) {
        Pick(shell, picker, folder, "");
        WhenFrameShows<TLayDir>([](TKTdlg* next, TLayDir*) { next->OKBut->click(); });
    });
    m_window->MenuItem("BasedOnDirectoryOfFiles")->trigger();
    Settle();
    const std::string opened = TempFolder() + "KT1.geo";
    ASSERT_EQ(Frame().projectFile, opened);
    // Both drawings go into a single layer, named without their folder.
    EXPECT_EQ(Value(opened, "Map-layer 1", "files"), "2");
    EXPECT_EQ(Value(opened, "Map-layer 1", "file 1"), "north.dra");
    EXPECT_EQ(Value(opened, "Map", "y max limit"), "200.000000");
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(OpenProjectTest, AnArchivedProjectIsImportedIntoAFolderNamedAfterTheArchiveAndOpened) {
    apptest::WriteDrawing(m_folder.path() + "maps/land.dra", ObjectPolygon,
                          {{0, 0}, {100, 0}, {100, 100}, {0, 0}});
    // The layer's directory is written as a full path here, so the checks after the import can
    // tell whether it was replaced.
    const std::string valley =
        m_folder.write("maps/valley.geo", "[Project]\ntype=map\ntitle=Valley\n[Map]\nlayers=1\n"
                                          "[Map-layer 1]\nname=land\nfile type=dra\nfiles=1\ndirectory=" +
                                              m_folder.path() + "maps/\nfile 1=land.dra\nstyles=embed\n");
    const std::string archive = m_folder.path() + "valley.zip";
    ASSERT_TRUE(ArchiveProject(valley, archive)) << ArchiveErrorText();
    const std::string target = m_folder.path() + "imports/";
    // The folder has to exist before the second picker is told to show it.
    std::filesystem::create_directories(target);

    const std::string folder = m_folder.path();
    WhenFrameShows<TFilePickold>([folder, target](TKTdlg* shell, TFilePickold* picker) {
        Pick(shell, picker, folder, "valley.zip");
        // Both dialogs host the same frame type, so the handler for the second is armed only after
        // OK was pressed in the first. Armed together, both would act on the archive picker.
        WhenFrameShows<TFilePickold>(
            [target](TKTdlg* next, TFilePickold* folders) { Pick(next, folders, target, ""); });
    });
    m_window->MenuItem("ImportArchivedProject")->trigger();
    Settle();

    const std::string imported = target + "valley/valley.geo";
    ASSERT_EQ(Frame().projectFile, imported);
    EXPECT_EQ(Value(imported, "Project", "filename"), imported);
    // Empty and not "<missing>": the key is still there, but no longer names the original folder.
    // The drawing is expected beside the imported project, as the next check shows.
    EXPECT_EQ(Value(imported, "Map-layer 1", "directory"), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(target + "valley/land.dra"));
    EXPECT_TRUE(platform::RecordedMessages().empty());
}
