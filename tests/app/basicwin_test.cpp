// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/basicwin.h"

#include "actions/ActionCall.h"
#include "actions/ActionDispatch.h"
#include "actions/CommandEntry.h"
#include "actions/au_Fleet.h"
#include "app/MapKeys.h"
#include "app/OutsideCommandGate.h"
#include "app/nMapFrame.h"
#include "app/nMenuCommand.h"
#include "app/nScreenConfig.h"
#include "app/nTracker.h"
#include "base/nDefault_recent.h"
#include "base/nKTdlg.h"
#include "geodesy/ngLL.h"
#include "live/TliveLay.h"
#include "platform/CanvasTable.h"
#include "platform/DdeConversation.h"
#include "platform/KeyState.h"
#include "project/nProjMan.h"
#include "tests/app/MapFrameProject.h"
#include "tests/render/ProjectFixture.h"
#include "tests/support/ModalDialog.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

namespace {

using namespace std::chrono_literals;

// Drives a main window both directly and from separate peer processes, and checks what reaches the
// map frame, the files and the user. RunPeer() keeps events flowing while the peer runs, because
// the window answers in this same thread; texts wait in the window's queue for Timer2, so tests
// follow them with ProcessUntil(). Internal commands act on the window until RecordCommands()
// turns them to the recorder, where PostedCommands() lists them. The fixture accepts outside
// commands by preference, and tests of refusal switch that off. Keys, recorded messages and the
// login name are process-wide and are put back between tests.
constexpr char kRoads[] = "[Project]\ntype=map\ntitle=Roads of the valley\n"
                          "[Map]\nlayers=0\nmetres per pixel=2.5\nx min limit=100\nx max limit=900\n"
                          "y min limit=200\ny max limit=800\ncentre x=500\ncentre y=500\n";
constexpr char kRivers[] = "[Project]\ntype=map\ntitle=Rivers\n"
                           "[Map]\nlayers=0\nmetres per pixel=5\nx min limit=0\nx max limit=2000\n"
                           "y min limit=0\ny max limit=2000\ncentre x=1000\ncentre y=1000\n";

// The condition is tested before events are processed, so one that already holds returns at once.
// A timeout is not reported: the caller has to check the condition again afterwards.
void ProcessUntil(const std::function<bool()>& done, int limitMs = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

constexpr char kAcceptOutside[] = "Miscellaneous:Accept commands from other programs";

// A condition that stays false uses up the whole time. Tests use this to give something unwanted
// the chance to happen before they check that it did not.
void ProcessFor(int ms) {
    ProcessUntil([] { return false; }, ms);
}

// A main window with its map frame over the test folder; internal commands reach the main
// window itself unless a test hands them to the recorder.
class MainWindowTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ConfigFileOverride.clear();
        platform::ClearRecordedMessages();
        // A Control key left down would hold back the redraw after an open, and Open() would then
        // wait until its limit.
        platform::ReleaseAllKeys();
        std::filesystem::create_directories(m_folder.path() + "maps");
        m_folder.write("ktx.stl", "library styles");
        m_folder.write("screen.ini", "[screen]\npixels per mm=4\n");
        m_window = std::make_unique<TKartolo>();
        m_window->resize(640, 480);
        m_window->CreateMapFrame(0);
        // The fixture does not show the window, and Qt holds back resize events for hidden
        // widgets, so the frame is given its size directly.
        m_window->MapFrame()->resize(640, 480);
        m_roads = m_folder.write("maps/roads.geo", kRoads);
        m_rivers = m_folder.write("maps/rivers.geo", kRivers);
        Preference(kAcceptOutside, "boolean,yes");
    }
    void TearDown() override {
        platform::ReleaseAllKeys();
        // With the keys released, a waiting redraw or a queued text, which is held for at least 50
        // ms, can still run while the window exists.
        ProcessFor(60);
        m_window.reset();
        platform::ClearRecordedMessages();
        ::unsetenv("LOGNAME");
        AppTest::TearDown();
    }
    // Internal commands go to the recorder from now on.
    void RecordCommands() { SetMainFormWindow(m_mainForm->Handle()); }
    // Opens the project and lets the deferred redraw after it pass.
    void Open(const std::string& file, bool forget = true) {
        // With forget true the back list is emptied; with false the project being left is put on
        // it. The open starts Timer2 for its redraw, so an idle timer marks the end of the
        // deferred work.
        m_window->OpenProject(file, forget);
        ProcessUntil([&] { return !m_window->Timer2().isActive(); });
    }
    // Runs the helper program and returns what it printed, without surrounding white space. A
    // nested event loop is used instead of a plain wait, since a peer that sends a message blocks
    // until this thread answers it. The quit is connected before the start so that a quick exit is
    // not missed. If the program cannot be started, Qt emits no finished signal; the loop then
    // runs for its 20 seconds and the result is empty.
    std::string RunPeer(const QStringList& arguments) {
        QProcess peer;
        QEventLoop loop;
        QObject::connect(&peer, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        peer.start(MESSAGE_PEER_PATH, arguments);
        loop.exec();
        peer.waitForFinished(1000);
        return peer.readAllStandardOutput().trimmed().toStdString();
    }
    // The marker tells a key that is absent from one that is present but empty.
    std::string ScreenKey(const std::string& key) {
        return platform::ReadProfileValue(PathOfConfigFile(), "screen", key).value_or("<missing>");
    }
    // Writes a project whose permitted users are scrambled with the key in force at this moment. A
    // test that uses another key must set it before calling this. Each call overwrites the same
    // file.
    std::string Protected(const std::string& users) {
        const std::string file = m_folder.write("maps/protected.geo", kRoads);
        platform::WritePrivateProfileString("project", "password", ScrambleUserList(users, UserListKey()),
                                            file);
        return file;
    }

    std::unique_ptr<TKartolo> m_window;
    std::string m_roads;
    std::string m_rivers;
};

} // namespace

TEST_F(MainWindowTest, AnotherProcessDrivesEveryOutsideCommandRow) {
    // The project is opened before the recorder takes over, so that the redraw belonging to the
    // open goes to the window and does not appear among a row's commands.
    Open(m_roads);
    RecordCommands();
    struct Row {
        const char* label;
        int wParam;
        int lParam;
        std::vector<std::pair<intptr_t, intptr_t>> sent;
    };
    // What happens to lParam depends on the row. Close and save pass it on as the argument: 11
    // with 4 gives 1004 with 4. Row 4 takes it as the command itself: 1108 gives 1108 with 0.
    // Refresh and clear ignore it: 3 with 9 gives 8637 with 3, and 5 with 7 gives 1020 with 0.
    const std::vector<Row> rows = {
        {"close", 1, 1, {{1001, 1}}},
        {"refresh", 3, 9, {{8637, 3}}},
        {"run the number", 4, 1108, {{1108, 0}}},
        {"clear live layer", 5, 7, {{1020, 0}}},
        {"none", 6, 5, {}},
        {"none", 7, 5, {}},
        {"save", 11, 4, {{1004, 4}}},
        {"unknown", 12, 5, {}},
    };
    for (const Row& row : rows) {
        // The recorder collects across rows, so it is emptied to leave this row's commands alone
        // in the list.
        m_mainForm->received.clear();
        EXPECT_EQ(RunPeer({"postnumber", "TKartolo", "wm_kartolo_command", QString::number(row.wParam),
                           QString::number(row.lParam)}),
                  "posted");
        // A drawing of the map that is still under way asks for its overlays (1157) whenever it
        // ends; that request is the map's own, not one of the peer's.
        std::vector<std::pair<intptr_t, intptr_t>> sent = PostedCommands();
        std::erase_if(sent,
                      [](const std::pair<intptr_t, intptr_t>& command) { return command.first == 1157; });
        EXPECT_EQ(sent, row.sent) << row.label;
        EXPECT_TRUE(m_window->PendingCommandTexts().empty()) << row.label;
    }
    EXPECT_FALSE(m_window->Closed()) << "the close went to the recorder";

    // Row 2 acts on the map even while the recorder is in place, so it is checked by the zoom
    // history, which this redraw lengthens by one entry. The exact count also rules out a second
    // redraw.
    const size_t views = m_window->MapFrame()->zoomHistory.size();
    EXPECT_EQ(RunPeer({"postnumber", "TKartolo", "wm_kartolo_command", "2", "0"}), "posted");
    ProcessUntil([&] { return m_window->MapFrame()->zoomHistory.size() > views; });
    EXPECT_EQ(m_window->MapFrame()->zoomHistory.size(), views + 1) << "2 redraws the map";
}

TEST_F(MainWindowTest, AtomRowsDeleteTheAtomBeforeUsingItsText) {
    Open(m_roads);
    std::vector<std::string> taken;
    // The hook reports a text at the moment it leaves the queue, which the window gives no other
    // sign of here.
    m_window->onCommandTextTaken = [&](const TpendingCommand& command) { taken.push_back(command.text); };

    const std::string text =
        RunPeer({"postatom", "TKartolo", "wm_kartolo_command", "0", "command=zoom,scale=5000"});
    // The peer prints the number of the atom it made. Zero is no atom, and the lookup below needs
    // the number to show that the window deleted it.
    ASSERT_NE(text, "0");
    ProcessUntil([&] { return !taken.empty(); });
    EXPECT_EQ(taken, std::vector<std::string>{"command=zoom,scale=5000"});
    EXPECT_FALSE(platform::GlobalGetAtomName(static_cast<uint16_t>(std::stoi(text))).has_value());

    const std::string open =
        RunPeer({"postatom", "TKartolo", "wm_kartolo_command", "8", QString::fromStdString(m_rivers)});
    // Opening goes on after the peer has exited, so the wait is for the frame to name the new
    // file.
    ProcessUntil([&] { return m_window->MapFrame()->projectFile == m_rivers; });
    EXPECT_EQ(m_window->MapFrame()->projectFile, m_rivers);
    EXPECT_EQ(m_window->BackList(), std::vector<std::string>{m_roads}) << "8 keeps the back list";
    EXPECT_FALSE(platform::GlobalGetAtomName(static_cast<uint16_t>(std::stoi(open))).has_value());
}

// Another program runs an action by the internal command -2: the atom holds the code and the
// parameters, the message answers the action's result. Such a request may name only files of
// the project and the temporary folders; the program's own callers are not held to them.
TEST_F(MainWindowTest, ActionCallRunsTheActionAndKeepsItToTheProjectAndTemporaryFolders) {
    Open(m_roads);
    // The temporary data folder is process-wide. It is moved into the test folder for this test
    // and put back at the end.
    const std::string savedData = TempDataFolder;
    TempDataFolder = path("data/");
    // Sends one action text and returns the window's answer. SendMessage() returns after the
    // message was handled, so the atom can be checked at once, and this is done for refused
    // requests too. The sender is the test process itself, so the limits seen below come with the
    // -2 message and not with who sent it; RunActionCode() is the way without them.
    const auto send = [&](const std::string& text) {
        const uint16_t atom = platform::GlobalAddAtom(text);
        EXPECT_NE(atom, 0);
        const platform::MessageLong result = platform::SendMessage(
            m_window->MessageHandle(), InternalCommandMessage, static_cast<platform::MessageParam>(-2), atom);
        EXPECT_FALSE(platform::GlobalGetAtomName(atom).has_value()) << "the atom is deleted";
        return result;
    };
    // The text is the action code, a comma and then its parameters. The answer is 1 when the
    // action was done, 2 when it was refused and 0 for a code that does not exist;
    // LastCommandResult takes the same value.
    EXPECT_EQ(send("1103,target=" + path("maps/report.ini")), 1);
    EXPECT_EQ(ReportFile, path("maps/report.ini"));
    EXPECT_EQ(TKartolo::LastCommandResult, 1);
    EXPECT_EQ(send("1501,number of styles=3,target=" + path("maps/made.stl")), 1);
    EXPECT_TRUE(std::filesystem::exists(path("maps/made.stl")));
    const std::string outside = m_runtime.path() + "planted.stl";
    EXPECT_EQ(send("1501,target=" + outside), 2);
    EXPECT_EQ(TKartolo::LastCommandResult, 2);
    EXPECT_FALSE(std::filesystem::exists(outside));
    // This path begins with the project folder, but its two steps up lead from "maps" past the
    // test folder to the folder above it. Comparing the beginning of the text would let it
    // through, so the path has to be resolved before it is compared.
    EXPECT_EQ(send("1501,target=" + path("maps/../../escaped.stl")), 2);
    EXPECT_EQ(send("3350,x=1"), 0) << "an unknown code";

    // The report file is the program's own, also when it was picked while the temporary folder
    // lay elsewhere: an action of another program still deletes a temporary file and reports.
    ReportFile.clear();
    LastTarget.clear();
    TempDataFolder = m_runtime.path() + "earlier/";
    std::filesystem::create_directories(TempDataFolder);
    EXPECT_EQ(RunActionCode(1301, "source=none"), 1);
    const std::string report = m_runtime.path() + "earlier/reportback.ini";
    EXPECT_EQ(ReportFile, report);
    // The temporary folder moves away again while ReportFile keeps its old place. The report now
    // lies outside the folders a request may name, and the next action must still write to it.
    TempDataFolder = path("data/");
    const std::string scratch = m_folder.write("scratch.txt", "scratch");
    EXPECT_EQ(send("1301,source=" + scratch), 1) << MessageText;
    EXPECT_FALSE(std::filesystem::exists(scratch));
    EXPECT_EQ(platform::ReadProfileValue(report, "params", "target").value_or("<missing>"), scratch);
    const std::string kept = m_runtime.path() + "kept.txt";
    ASSERT_TRUE(platform::ReplaceFileContent(kept, "kept"));
    EXPECT_EQ(send("1301,source=" + kept), 2) << "a file outside stays out of reach";
    EXPECT_TRUE(std::filesystem::exists(kept));
    // The same target that was refused above is written when the program itself runs the action.
    EXPECT_EQ(RunActionCode(1501, "target=" + outside), 1);
    EXPECT_TRUE(std::filesystem::exists(outside));
    ReportFile.clear();
    LastTarget.clear();
    TempDataFolder = savedData;
}

TEST_F(MainWindowTest, OnlyTheUsersOwnProcessesReachTheWindow) {
    EXPECT_TRUE(m_window->MessageHandle() != 0);
    // Row 6 does nothing, so the peer's contact is tested without changing the window.
    EXPECT_EQ(RunPeer({"postnumber", "TKartolo", "wm_kartolo_command", "6", "0"}), "posted");
    EXPECT_TRUE(platform::PeerUserAccepted(static_cast<uint32_t>(::geteuid())));
    EXPECT_FALSE(platform::PeerUserAccepted(static_cast<uint32_t>(::geteuid()) + 1))
        << "a forged id is refused";
}

TEST_F(MainWindowTest, InternalCloseClosesTheWindow) {
    // The recorder is not in place here, so the row's command 1001 reaches the window and really
    // closes it.
    RunPeer({"postnumber", "TKartolo", "wm_kartolo_command", "1", "0"});
    ProcessUntil([&] { return m_window->Closed(); });
    EXPECT_TRUE(m_window->Closed());
    EXPECT_EQ(m_window->MapFrame(), nullptr) << "the window lets go of its map frame at close";
}

TEST_F(MainWindowTest, CloseArrivingInsideARedrawLeavesTheFrameAliveUntilTheWindowGoes) {
    Open(m_roads);
    // A QPointer becomes null when its object is destroyed, so the frame's life can be followed
    // without touching freed memory.
    QPointer<TMapFrame> frame = m_window->MapFrame();
    // The close waits in the queue and is delivered by the events the drawing pumps.
    QMetaObject::invokeMethod(
        m_window.get(), [&] { m_window->close(); }, Qt::QueuedConnection);
    // Redraw() handles events while it draws, so the queued close runs with the frame's own method
    // still on the call stack. Freeing the frame there would let Redraw() return into a destroyed
    // object; the window therefore lets go of it and hides it.
    frame->Redraw();
    ASSERT_TRUE(m_window->Closed()) << "the close ran inside the redraw";
    EXPECT_EQ(m_window->MapFrame(), nullptr);
    ASSERT_FALSE(frame.isNull()) << "the frame outlived its own drawing";
    EXPECT_FALSE(frame->isVisible());
    // Deleting the frame from a later event would show up here. It must stay until the window
    // goes, as an outer caller may still be using it.
    ProcessFor(60);
    EXPECT_FALSE(frame.isNull()) << "a later event loop does not free it under an outer caller";
    m_window.reset();
    EXPECT_TRUE(frame.isNull()) << "the frame goes with the window";
}

TEST_F(MainWindowTest, RunNumberReachesTheMapFrameDispatcher) {
    Open(m_roads);
    // Row 4 turns its lParam into an internal command. The window has no command 5 of its own and
    // hands the number on to the map frame.
    RunPeer({"postnumber", "TKartolo", "wm_kartolo_command", "4", "5"});
    ProcessUntil([&] { return m_window->MapFrame()->MapPanel()->tool == 5; });
    EXPECT_EQ(m_window->MapFrame()->MapPanel()->tool, 5) << "command 5 selects the tape measure";
}

TEST_F(MainWindowTest, CopyDataTextsQueueInOrderAndRunFromTimer2) {
    std::vector<TpendingCommand> taken;
    std::vector<std::chrono::steady_clock::time_point> takenAt;
    m_window->onCommandTextTaken = [&](const TpendingCommand& command) {
        taken.push_back(command);
        takenAt.push_back(std::chrono::steady_clock::now());
    };
    // Queued and answered "taken".
    EXPECT_EQ(RunPeer({"copydata", "TKartolo", "3"}), "1");
    EXPECT_EQ(RunPeer({"copydata", "TKartolo", "5"}), "1");
    ProcessUntil([&] { return taken.size() == 2; });
    ASSERT_EQ(taken.size(), 2u) << "the second text does not replace the first";
    // The peer builds its text from the given number of letters c and an exclamation mark: 3 gives
    // "ccc!", and 2000 gives a text of 2001 characters.
    EXPECT_EQ(taken[0].text, "ccc!");
    EXPECT_EQ(taken[1].text, "ccccc!");
    for (size_t i = 0; i < taken.size(); ++i)
        EXPECT_GE(takenAt[i] - taken[i].arrived, 50ms) << "text " << i;
    // Two texts taken in one firing would be almost no time apart. The gap shows that the second
    // waited for the timer to fire again.
    EXPECT_GE(takenAt[1] - takenAt[0], 40ms) << "one text per firing";
    // The timer stops once the queue is empty, which is what lets other tests take an idle Timer2
    // as the end of the work.
    EXPECT_FALSE(m_window->Timer2().isActive());
}

TEST_F(MainWindowTest, AtomTextPostedAfterALongTextRunsAfterIt) {
    std::vector<std::string> taken;
    m_window->onCommandTextTaken = [&](const TpendingCommand& command) { taken.push_back(command.text); };
    EXPECT_EQ(RunPeer({"copydata", "TKartolo", "2000"}), "1");
    RunPeer({"postatom", "TKartolo", "wm_kartolo_command", "0", "short"});
    ProcessUntil([&] { return taken.size() == 2; });
    ASSERT_EQ(taken.size(), 2u);
    // Copied data and atoms share one queue, so the short text cannot overtake the long one
    // although they came by different messages.
    EXPECT_EQ(taken[0].size(), 2001u);
    EXPECT_EQ(taken[1], "short");
}

TEST_F(MainWindowTest, HeldControlDelaysTheRedrawAfterAnOpen) {
    RecordCommands();
    platform::SetKeyDown(platform::KeyControl, true);
    // OpenProject() is called directly because Open() waits for an idle Timer2, and the timer
    // keeps running as long as Control is held. The recorder is already in place, so the redraw
    // arrives there as command 1108.
    m_window->OpenProject(m_roads, true);
    ProcessFor(200);
    auto redraws = [&] {
        int count = 0;
        for (const auto& [command, argument] : PostedCommands())
            count += command == 1108;
        return count;
    };
    EXPECT_EQ(redraws(), 0);
    EXPECT_TRUE(m_window->Timer2().isActive());
    platform::SetKeyDown(platform::KeyControl, false);
    ProcessUntil([&] { return redraws() > 0; });
    // The extra time would let a second redraw arrive, so that the count of one below means
    // exactly one.
    ProcessFor(120);
    EXPECT_EQ(redraws(), 1);
    EXPECT_FALSE(m_window->Timer2().isActive());
}

// New Project with a recent layer file: the blank map opens, then Timer2 adds the file as its
// first layer and the view takes in the file's extent.
TEST_F(MainWindowTest, NewMapFromALayerFileOpensWithTheFileAsItsFirstLayer) {
    const std::string wells = m_folder.file("maps/wells.dra");
    {
        // The writer lives in a block of its own, so it is gone before the window reads the file.
        Tvector out;
        ASSERT_TRUE(out.CreateFile(wells));
        gobRecPtr line = NewObjectRecord();
        line->kind = ObjectLine;
        AddObjectNode(line.get(), 1000, 2000);
        AddObjectNode(line.get(), 3000, 2500);
        // The extents are worked out from the nodes and belong in the record before it is written.
        // Here they run from 1000 to 3000 and from 2000 to 2500.
        RecalcObjectExtents(line.get());
        ASSERT_TRUE(out.WriteObject(line.get()));
    }
    m_window->NewMapFromLayerFile(wells);
    // The call itself only opens the blank map and notes the file; the layer comes with the timer,
    // which then clears the note.
    EXPECT_EQ(m_window->PendingLayerFile(), wells);
    ProcessUntil([&] { return !m_window->Timer2().isActive(); });
    const std::string workingCopy = m_window->MapFrame()->workingCopy;
    EXPECT_EQ(platform::GetPrivateProfileString("Map", "layers", "", workingCopy), "1");
    EXPECT_EQ(platform::GetPrivateProfileString("Map-layer 1", "file 1", "", workingCopy), "wells.dra");
    EXPECT_TRUE(m_window->PendingLayerFile().empty());
    TMapFrame* frame = m_window->MapFrame();
    EXPECT_DOUBLE_EQ(frame->XMinLimit(), 1000);
    EXPECT_DOUBLE_EQ(frame->XMaxLimit(), 3000);
    // The centre lies midway between the x limits: (1000 + 3000) / 2 = 2000.
    EXPECT_DOUBLE_EQ(frame->CentreX(), 2000) << "the empty map is fitted to its first layer";

    // The added layer changed the new map, so opening another asks first; a plain open adds
    // nothing.
    EXPECT_TRUE(frame->modified);
    // The answer is stored before the open, as the question comes up inside that call.
    platform::SetNextMessageAnswer(platform::AnswerNo);
    Open(m_roads);
    EXPECT_EQ(platform::GetPrivateProfileString("Map", "layers", "", m_window->MapFrame()->workingCopy), "0");
}

TEST_F(MainWindowTest, BackspaceReopensThePreviousProject) {
    Open(m_roads);
    EXPECT_FALSE(m_window->FormKeyDown(kKeyBackspace, false, false) && !m_window->BackList().empty());
    // This open keeps the history, so the roads project goes on the back list and gives Backspace
    // something to return to.
    Open(m_rivers, false);
    ASSERT_EQ(m_window->BackList(), std::vector<std::string>{m_roads});
    EXPECT_TRUE(m_window->FormKeyDown(kKeyBackspace, false, false));
    EXPECT_EQ(m_window->MapFrame()->projectFile, m_roads);
    EXPECT_TRUE(m_window->BackList().empty()) << "the reopen forgets the back list";
    Open(m_rivers);
    EXPECT_TRUE(m_window->BackList().empty()) << "every other open forgets it too";
}

// Answers the project manager once it shows: the action runs on its working copy, then OK.
void AnswerProjectManager(bool& shown, std::function<void(const std::string&)> action = {}) {
    // Call this before the step that opens the manager, since that step does not return while the
    // dialog is up. The flag is held by reference and must outlive the dialog.
    shown = false;
    testsupport::WhenModalShows([&shown, action](QWidget* modal) {
        auto* shell = dynamic_cast<TKTdlg*>(modal);
        auto* manager = shell ? dynamic_cast<TProjMan*>(shell->HostedFrame) : nullptr;
        // Some other dialog is closed with the flag left false; the caller then fails on the flag
        // instead of waiting for an answer that nobody gives.
        if (manager == nullptr) {
            modal->close();
            return;
        }
        shown = true;
        // The change is written before OK is pressed, so that it is in the file when the window
        // reads the projection again.
        if (action)
            action(manager->ProjectFile);
        shell->OKBut->click();
    });
}

TEST_F(MainWindowTest, ProjectManagerItemsOpenTheManagerAndTheProjectionIsReadAgain) {
    Open(m_roads);
    const double savedDegrees = MapInDegrees;
    for (const char* name : {"ProjectManager", "CurrentProjectProjectManager"}) {
        ASSERT_TRUE(m_window->MenuItemRuns(name)) << name;
        bool shown = false;
        // Projection code 100 stands in the working copy when the manager closes, and the window
        // must take it over: the converter gets the code and the map counts as being in degrees.
        AnswerProjectManager(shown, [](const std::string& project) {
            platform::WritePrivateProfileString("projection", "projection code", "100", project);
        });
        m_window->MenuItem(name)->trigger();
        EXPECT_TRUE(shown) << name;
        EXPECT_EQ(m_window->MapFrame()->Converter().ProjectionCode, 100) << name;
        EXPECT_TRUE(MapInDegrees) << name;
        // The code is set back to 0 and the manager run once more, so that the second menu item
        // starts from a map that is not in degrees and has to make the change itself.
        platform::WritePrivateProfileString("projection", "projection code", "0",
                                            m_window->MapFrame()->workingCopy);
        AnswerProjectManager(shown);
        m_window->ProjectManagerClick();
        EXPECT_FALSE(MapInDegrees);
    }
    MapInDegrees = savedDegrees;
}

TEST_F(MainWindowTest, SpaceOpensTheProjectManagerOnTheStandardScreenOnly) {
    Open(m_roads);
    bool shown = false;
    AnswerProjectManager(shown);
    m_window->FormKeyDown(kKeySpace, false, false);
    EXPECT_TRUE(shown);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Space, Qt::NoModifier), kKeySpace);

    Preference("Screen:Configuration", "config,1002");
    // The screen configuration is remembered once read; without this call the new preference would
    // have no effect on the running window.
    ForgetScreenConfiguration();
    // Any modal window that opens is noted and closed; the timer goes with this scope.
    bool opened = false;
    // A modal window would keep FormKeyDown() from returning. The timer also fires inside such a
    // window's own event loop, so it can note and close it there.
    QTimer guard;
    guard.setInterval(5);
    QObject::connect(&guard, &QTimer::timeout, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    guard.start();
    m_window->FormKeyDown(kKeySpace, false, false);
    ProcessFor(50);
    guard.stop();
    EXPECT_FALSE(opened) << "a screen configuration keeps Space for itself";
    // The preference and the remembered configuration are both removed, so that later code starts
    // from the standard screen again.
    platform::DeleteProfileKey(PathOfConfigFile(), "preferences", "Screen:Configuration");
    ForgetScreenConfiguration();
}

TEST_F(MainWindowTest, CaptionShowsTitleOrFileNameAndUnnamedForNone) {
    Open(m_roads);
    const std::string working = m_window->MapFrame()->workingCopy;
    struct Row {
        const char* preference;
        const char* title;
        std::string caption;
    };
    const std::vector<Row> rows = {
        {"integer,0", "Roads of the valley", "Kartolo - Roads of the valley"},
        {"integer,1", "Roads of the valley", "Kartolo - " + m_roads},
        {"integer,0", "none", "Kartolo - Unnamed"},
        {"integer,0", "", "Kartolo - Unnamed"},
    };
    for (const Row& row : rows) {
        Preference("Screen:On caption bar show current project as", row.preference);
        // The title is changed in the working copy and not in roads.geo, because the caption shows
        // the project as it is being edited.
        platform::WritePrivateProfileString("project", "title", row.title, working);
        m_window->RefreshCaption();
        EXPECT_EQ(m_window->windowTitle().toStdString(), row.caption) << row.title;
    }
    // The last row left the caption at "Unnamed". In mode 1 the new title must not reach it, so
    // the old text is still there after the refresh.
    m_window->SetWindowMode(1);
    platform::WritePrivateProfileString("project", "title", "Changed", working);
    m_window->RefreshCaption();
    EXPECT_EQ(m_window->windowTitle().toStdString(), "Kartolo - Unnamed") << "clean screen keeps no caption";
}

TEST_F(MainWindowTest, WindowModesSetCaptionStyleAndPlace) {
    Open(m_roads);
    m_window->SetWindowMode(1);
    EXPECT_TRUE(m_window->windowFlags() & Qt::FramelessWindowHint);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The window reaches three pixels beyond each edge of the screen: the origin moves by -3 and
    // both sizes grow by 6, so a screen 800 wide gives a window 806 wide.
    EXPECT_EQ(m_window->geometry(), QRect(-3, -3, screen.width() + 6, screen.height() + 6));
    EXPECT_EQ(m_window->MapFrame()->windowMode, 1);

    m_window->SetWindowMode(3);
    EXPECT_FALSE(m_window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(m_window->MapFrame()->windowMode, 3);

    // A wrong caption is put in first, so that the right one below can come only from the return
    // to mode 0.
    m_window->setWindowTitle("stale");
    m_window->SetWindowMode(0);
    EXPECT_FALSE(m_window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(m_window->windowTitle().toStdString(), "Kartolo - Roads of the valley");
    EXPECT_EQ(m_window->WindowMode(), 0);
}

TEST_F(MainWindowTest, PositionIsWrittenAtCloseInNormalScreenOnly) {
    m_window->setGeometry(30, 40, 500, 350);
    // FormClose() is called directly, which writes the place without closing the window.
    m_window->FormClose();
    EXPECT_EQ(ScreenKey("left"), "30");
    EXPECT_EQ(ScreenKey("top"), "40");
    EXPECT_EQ(ScreenKey("width"), "500");
    EXPECT_EQ(ScreenKey("height"), "350");
    EXPECT_EQ(ScreenKey("maximized"), "no");

    TKartolo clean;
    clean.SetWindowMode(3);
    // The keys written by the first window are removed before the second one closes; otherwise the
    // old "left" value would hide whether anything was written.
    platform::DeleteProfileSection(PathOfConfigFile(), "screen");
    clean.FormClose();
    EXPECT_EQ(ScreenKey("left"), "<missing>");
}

TEST_F(MainWindowTest, FormCreateMaximisesOrRestoresTheSavedPlace) {
    m_window->FormCreate();
    EXPECT_TRUE(m_window->windowState() & Qt::WindowMaximized) << "a missing key maximises";

    platform::WritePrivateProfileString("screen", "maximized", "no", PathOfConfigFile());
    platform::WritePrivateProfileString("screen", "left", "11", PathOfConfigFile());
    TKartolo second;
    second.FormCreate();
    EXPECT_FALSE(second.windowState() & Qt::WindowMaximized);
    // Only "left" is in the file, so 11 comes from there and the other three, top 80, width 400
    // and height 300, are the defaults.
    EXPECT_EQ(second.geometry(), QRect(11, 80, 400, 300)) << "missing keys take their defaults";
}

TEST_F(MainWindowTest, FormBackgroundIsALightCrossHatchOverWhite) {
    TKartolo form;
    form.SetWindowMode(3);
    form.FormCreate();
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // The picture starts out black, so a brush that painted only its lines would leave black gaps.
    // The pattern repeats every eight pixels: (8, 3) lies on a vertical line, (3, 8) on a
    // horizontal one and (3, 3) between them.
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), form.palette().brush(QPalette::Window));
    painter.end();
    EXPECT_EQ(picture.pixelColor(3, 3), QColor(Qt::white)) << "the gaps are painted";
    EXPECT_EQ(picture.pixelColor(8, 3), QColor(240, 240, 240)) << "a line every eight pixels";
    EXPECT_EQ(picture.pixelColor(3, 8), QColor(240, 240, 240));
}

TEST_F(MainWindowTest, UserCheckComparesTheLoginNameWithThePermittedUsers) {
    const std::string file = Protected("Anne,Bob");
    struct Row {
        const char* login;
        bool opens;
    };
    // Names are compared whole and without regard to case: "BOB" matches "Bob", while "bo" is
    // merely its beginning and is refused.
    for (const Row& row : {Row{"bob", true}, Row{"BOB", true}, Row{"anne", true}, Row{"bo", false}}) {
        platform::ClearRecordedMessages();
        ::setenv("LOGNAME", row.login, 1);
        EXPECT_EQ(CheckProjectUser(file), row.opens) << row.login;
        if (!row.opens) {
            ASSERT_EQ(platform::RecordedMessages().size(), 1u);
            EXPECT_EQ(platform::RecordedMessages()[0].request.text,
                      std::string("\"") + row.login + "\" is not a permitted user");
        }
    }
    platform::ClearRecordedMessages();
    EXPECT_FALSE(CheckProjectUserNamed(file, ""));
    EXPECT_TRUE(platform::RecordedMessages().empty()) << "an empty name is refused without a message";
    EXPECT_TRUE(CheckProjectUserNamed(m_roads, "")) << "a project without a list opens for anyone";

    Open(m_roads);
    ::setenv("LOGNAME", "bo", 1);
    // The user check comes before anything of the current project is given up, so a refusal leaves
    // the map as it was.
    m_window->OpenProject(file, true);
    EXPECT_EQ(m_window->MapFrame()->projectFile, m_roads) << "a refused project leaves the current one open";
    ::setenv("LOGNAME", "BOB", 1);
    m_window->OpenProject(file, true);
    EXPECT_EQ(m_window->MapFrame()->projectFile, file);
}

TEST_F(MainWindowTest, UserListKeyIsASettingAndTheScramblingUndoesItself) {
    EXPECT_EQ(UserListKey(), 287);
    const std::string list = "Anne,Bob";
    EXPECT_NE(ScrambleUserList(list, 287), list);
    // Applying the same key twice gives the list back, so one function serves both for writing the
    // list and for reading it.
    EXPECT_EQ(ScrambleUserList(ScrambleUserList(list, 287), 287), list);
    EXPECT_EQ(ScrambleUserList("\t\r", 287), "\t\r") << "control characters stay";
    EXPECT_EQ(ScrambleUserList("\xE5\x8C\x97", 287), "\xE5\x8C\x97") << "codes beyond the mirror stay";

    platform::WritePrivateProfileString("application", "user list key", "290", PathOfConfigFile());
    EXPECT_EQ(UserListKey(), 290);
    // The file is written while the key is 290. Once the setting returns to 287, the same bytes
    // read as other names and "anne" is no longer among them.
    const std::string file = Protected("Anne,Bob");
    ::setenv("LOGNAME", "anne", 1);
    EXPECT_TRUE(CheckProjectUser(file));
    platform::WritePrivateProfileString("application", "user list key", "287", PathOfConfigFile());
    EXPECT_FALSE(CheckProjectUser(file)) << "another key reads another list";
}

TEST_F(MainWindowTest, MenuDispatcherHandsUnknownNumbersToTheMapFrameUnchanged) {
    Open(m_roads);
    TMapFrame* frame = m_window->MapFrame();
    // Command 1120 carries the scale in thousandths, so 12500 becomes 12.5 metres per pixel.
    DoMenuCommand(m_window.get(), frame, "", 1120, 12500, 0, "");
    EXPECT_DOUBLE_EQ(frame->MetresPerPixel(), 12.5);
    DoMenuCommand(m_window.get(), frame, "", 5, 0, 0, "");
    EXPECT_EQ(frame->MapPanel()->tool, 5);

    // The recorder is put in place first, so that a command sent on by the next call would be
    // seen.
    RecordCommands();
    DoMenuCommand(m_window.get(), frame, "", 1109, 8598, 0, "");
    EXPECT_TRUE(PostedCommands().empty()) << "1109 with 8598 does nothing, not even the frame's owner event";
    EXPECT_DOUBLE_EQ(frame->MetresPerPixel(), 12.5);
}

TEST_F(MainWindowTest, OutsideDrawingRendersTheSourceToAMetafile) {
    const std::string target = m_folder.file("out.emf");
    // The request is read from "process.ini" in the temporary folder. With argument 0, command
    // 1139 draws the source to the target file named there; the next test uses argument 1, which
    // draws on a canvas given by its handle.
    m_folder.write("process.ini",
                   "[process]\nsource=" + m_roads + "\ntarget=" + target +
                       "\nwidth=200\nheight=100\nwith labels=no\nx1=100\ny1=200\nx2=900\ny2=600\nres=4\n");
    DoMenuCommand(m_window.get(), m_window->MapFrame(), "", 1139, 0, 0, "");
    const std::string bytes = platform::ReadWholeFile(target).value_or("");
    // An enhanced metafile has its signature at byte 40 of the header, four characters long. The
    // size is checked first because taking the part from a shorter text would throw.
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(40, 4), " EMF");
}

TEST_F(MainWindowTest, OutsideDrawingUsesOnlyARegisteredCanvasAndLeavesItUsable) {
    rendertest::ProjectFixture project;
    const std::string fields =
        project.Drawing("fields.dra", {rendertest::ProjectFixture::Square(0, 0, 200, "F1", 1)});
    const std::string source = project.write("fields.geo", project.MapSection(1) + project.Layer(1, fields));
    QImage image(64, 64, QImage::Format_RGB32);
    // An unusual colour, so that a pixel that was drawn on can be told from one left alone.
    const QRgb blank = qRgb(1, 2, 3);
    image.fill(blank);
    auto canvas = std::make_unique<platform::PainterCanvas>(&image);
    // Gives the canvas a handle that a request can name. It is declared after the canvas and the
    // image, so it is destroyed before either of them.
    platform::RegisteredCanvas entry(canvas.get());
    auto request = [&](uint64_t handle) {
        // The request file lies in the temporary folder, which the fixture has made its own.
        project.write("process.ini", "[process]\nsource=" + source + "\nhandle=" + std::to_string(handle) +
                                         "\nleft x=0\ntop y=0\nwidth=64\nheight=64\n");
        DoMenuCommand(m_window.get(), m_window->MapFrame(), "", 1139, 1, 0, "");
    };
    // The number next to the valid handle and zero are both unregistered. They must be looked up
    // and refused, as treating such a number as an address would reach arbitrary memory.
    request(entry.Handle() + 1);
    request(0);
    EXPECT_EQ(image.pixel(32, 32), blank) << "an unknown handle draws nothing";

    request(entry.Handle());
    EXPECT_EQ(image.pixel(32, 32), qRgb(64, 192, 64)) << "the project was drawn";
    EXPECT_EQ(platform::CanvasOfHandle(entry.Handle()), canvas.get());
    // The drawing must not end the painter or remove the registration. The rectangle shows that
    // the caller can go on using its canvas afterwards.
    canvas->SelectBrush(platform::BrushSpec{});
    image.fill(blank);
    canvas->Rectangle(0, 0, 64, 64);
    EXPECT_EQ(image.pixel(32, 32), qRgb(255, 255, 255)) << "the canvas still draws";
}

// The client learns whether every commands file it named ran to its end; a missing one is
// named to the user.
TEST_F(MainWindowTest, MapRequestMacroIsAcceptedWhenItsCommandsFilesRan) {
    Open(m_roads);
    // With 4 pixels per millimetre in "screen.ini", a pixel covers 0.25 mm of the map. At a scale
    // of 4000 that is 1000 mm on the ground, hence the 1 metre per pixel expected below.
    const std::string one = m_folder.write("maps/one.ini", "[command]\ncommand=zoom\nscale=4000\n");
    const std::string two = m_folder.write("maps/two.ini", "[command]\ncommand=goto\nx=12\ny=34\n");
    EXPECT_EQ(RunPeer({"dde", QString::fromStdString(platform::DdeServiceName()), "ddeMapRequest",
                       QString::fromStdString(one + "\r\n" + two)}),
              "executed");
    EXPECT_DOUBLE_EQ(m_window->MapFrame()->MetresPerPixel(), 1);
    EXPECT_DOUBLE_EQ(m_window->MapFrame()->CentreX(), 12);
    platform::ClearRecordedMessages();
    // The first file exists and the second does not. One missing file is enough to refuse the
    // whole request.
    EXPECT_EQ(RunPeer({"dde", QString::fromStdString(platform::DdeServiceName()), "ddeMapRequest",
                       QString::fromStdString(one + "\r\n" + m_folder.file("maps/missing.ini"))}),
              "refused");
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_NE(platform::RecordedMessages().back().request.text.find("missing.ini"), std::string::npos);
}

// A commands file run on its own (the menus' "dde.ini" by internal command 1156, or a map
// request's file) first brings the minimised main window back, unless the last text was silent.
TEST_F(MainWindowTest, CommandsFilesRestoreTheMinimisedWindowUnlessSilent) {
    Open(m_roads);
    m_window->show();
    m_window->showMinimized();
    ASSERT_TRUE(m_window->isMinimized());
    const std::string file = m_folder.write("maps/view.ini", "[command]\ncommand=redraw\n");
    EXPECT_EQ(RunPeer({"dde", QString::fromStdString(platform::DdeServiceName()), "ddeMapRequest",
                       QString::fromStdString(file)}),
              "executed");
    EXPECT_FALSE(m_window->isMinimized());

    m_window->showMinimized();
    // The same command is given twice with no change but this flag, so the flag alone decides
    // whether the window comes back. It is process-wide and is cleared again before the second
    // call.
    CommandSilent = true;
    SendCommand(1156, 0);
    EXPECT_TRUE(m_window->isMinimized()) << "silent";
    CommandSilent = false;
    SendCommand(1156, 0);
    EXPECT_FALSE(m_window->isMinimized());
}

// Texts of other programs reach the command entry: here as queued ("pending") commands, which
// the entry writes to "pending macros.txt" in arrival order, whichever way they came.
TEST_F(MainWindowTest, TextsOfOtherProgramsReachTheCommandEntryInArrivalOrder) {
    Open(m_roads);
    const std::string pending = TempFolder() + "pending macros.txt";
    // Posts a text as an atom and returns without waiting. The three messages therefore lie in the
    // queue together before the first is handled.
    const auto post = [&](uint32_t message, platform::MessageParam wParam, const std::string& text) {
        ASSERT_TRUE(
            platform::PostMessage(m_window->MessageHandle(), message, wParam, platform::GlobalAddAtom(text)));
    };
    // The first and third texts go to the queue that Timer2 empties, while 1162 runs its text as
    // soon as the message is delivered. That is why "second" is written before "first".
    post(OutsideCommandMessage, 0, "pending command=first");
    post(InternalCommandMessage, 1162, "pending command=second");
    post(OutsideCommandMessage, 0, "pending command=third");
    const auto holds = [&](const char* text) {
        return platform::ReadWholeFile(pending).value_or("").find(text) != std::string::npos;
    };
    ProcessUntil([&] { return holds("third"); });
    EXPECT_EQ(platform::ReadWholeFile(pending).value_or(""),
              "command=second\r\ncommand=first\r\ncommand=third\r\n")
        << "1162 runs at once; atom texts wait for Timer2";

    // A text that comes later is added to the end of the file; what is already waiting there is
    // kept.
    RunPeer({"postatom", "TKartolo", "wm_kartolo_command", "0", "pending command=fourth"});
    ProcessUntil([&] { return holds("fourth"); });
    EXPECT_EQ(platform::ReadWholeFile(pending).value_or(""),
              "command=second\r\ncommand=first\r\ncommand=third\r\ncommand=fourth\r\n");
}

// Another program feeds the fleet over the DDE topic "fleet": the first request makes the fleet,
// whose pins are then drawn after every paint of the map panel where the view shows them.
TEST_F(MainWindowTest, FleetRequestsMakeTheFleetAndItsPinsAreDrawnOnThePanel) {
    Open(m_roads);
    // No fleet exists until a request asks for one, so a window that gets no such request has none
    // to draw.
    EXPECT_EQ(m_window->Fleet(), nullptr);
    const QString service = QString::fromStdString(platform::DdeServiceName());
    EXPECT_EQ(RunPeer({"dde", service, "fleet", "command=add,id=7,lat=0,long=57,size=16\r\ncommand=refresh"}),
              "executed");
    ASSERT_NE(m_window->Fleet(), nullptr);
    ASSERT_EQ(m_window->Fleet()->Pins().size(), 1u);
    EXPECT_NEAR(m_window->Fleet()->Pins()[0].x, 500000, 0.001);

    // The view moved over the pin: the panel's after-paint drawing shows it, in red, where
    // the view puts it.
    TMapFrame& frame = *m_window->MapFrame();
    // Setting the centre does not move the view's edges; UpdateViewExtent() works them out again,
    // and the pin's pixel below is computed from them.
    frame.SetCentreX(500000);
    frame.SetCentreY(0);
    frame.UpdateViewExtent();
    TMapPanel& panel = *frame.MapPanel();
    ASSERT_TRUE(static_cast<bool>(panel.afterPaint));
    QImage shot(panel.size(), QImage::Format_RGB32);
    shot.fill(Qt::white);
    {
        // The canvas ends with this block, so the painting on the image is finished before its
        // pixels are read.
        platform::PainterCanvas canvas(&shot);
        panel.afterPaint(canvas);
    }
    // The pixel is the distance from the view's left and top edges divided by the metres per
    // pixel. The map's y grows upwards and the pin lies at y 0, so the distance from the top is
    // viewTop itself. At 2.5 metres per pixel and a panel 640 wide, the left edge is 499200 and
    // the pin falls at pixel 320.
    const QPoint pin(static_cast<int>(std::lround((500000 - frame.viewLeft) / frame.MetresPerPixel())),
                     static_cast<int>(std::lround(frame.viewTop / frame.MetresPerPixel())));
    EXPECT_EQ(shot.pixelColor(pin), QColor(255, 0, 0)) << pin.x() << "," << pin.y();
    // A pin of size 16 reaches about 8 pixels from its middle, so 12 pixels to the side must still
    // be blank.
    EXPECT_EQ(shot.pixelColor(pin + QPoint(12, 0)), QColor(Qt::white)) << "size 16";

    Preference(kAcceptOutside, "boolean,no");
    EXPECT_EQ(RunPeer({"dde", service, "fleet", "command=clear"}), "refused");
    EXPECT_EQ(m_window->Fleet()->Pins().size(), 1u);
}

namespace {

// Every file of the test folder (the project's, the temporary and configuration folders) with
// its bytes.
std::map<std::string, std::string> FolderContent(const std::string& folder) {
    // Comparing two such maps finds new, missing and changed files at once. A file that cannot be
    // read is entered as "?".
    std::map<std::string, std::string> content;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            content[entry.path().string()] = platform::ReadWholeFile(entry.path().string()).value_or("?");
    return content;
}

} // namespace

// As shipped, another program may find the window and bring it to the front, and nothing else:
// every other way in is answered 0, runs nothing, deletes the atom it brought unread and leaves
// the project, the live layer and every file as they were; the log names each refused kind.
TEST_F(MainWindowTest, WithThePreferenceOffAnotherProgramOnlyFindsAndRaisesTheWindow) {
    Open(m_roads);
    ASSERT_TRUE(m_window->MapFrame()->LiveLayer());
    // Puts an object in the live layer, so that a clearing that got through would be noticed.
    gobRecPtr point = NewObjectRecord();
    point->kind = ObjectPoint;
    AddObjectNode(point.get(), 500, 500);
    m_window->MapFrame()->LiveLayer()->AddObject(point.get());
    ASSERT_TRUE(m_window->MapFrame()->LiveLayer()->HasContent());
    Preference(kAcceptOutside, "boolean,no");
    // Each of these files gives a refused request something to do: action 1301 would delete the
    // first, 1156 would run "dde.ini", and the map request would run "zoom.ini". Had they been
    // missing, nothing happening would prove nothing.
    const std::string doomed = m_folder.write("doomed.txt", "still here");
    m_folder.write("dde.ini", "[command]\ncommand=zoom\nscale=4000\n");
    const std::string commands = m_folder.write("maps/zoom.ini", "[command]\ncommand=zoom\nscale=4000\n");
    RecordCommands();
    // The open's deferred redraw and sizing write the working copies some time later, later on
    // a busy machine: the snapshot waits until the folder has stayed the same for a second.
    auto before = FolderContent(m_folder.path());
    // Every change found restarts the quiet second, while the limit of 60 seconds is fixed at the
    // beginning. When it runs out, the test goes on with the latest snapshot.
    for (auto quietSince = std::chrono::steady_clock::now(), giveUp = quietSince + std::chrono::seconds(60);
         std::chrono::steady_clock::now() - quietSince < std::chrono::seconds(1) &&
         std::chrono::steady_clock::now() < giveUp;) {
        ProcessFor(50);
        auto now = FolderContent(m_folder.path());
        if (now != before) {
            before = std::move(now);
            quietSince = std::chrono::steady_clock::now();
        }
    }
    const double metresPerPixel = m_window->MapFrame()->MetresPerPixel();
    const size_t views = m_window->MapFrame()->zoomHistory.size();
    const QString service = QString::fromStdString(platform::DdeServiceName());

    struct Row {
        QStringList peer;
        const char* answer;
        const char* logged; // the start of the row's log line; none for the rows that pass
        // A message that is no outside command is logged the first time in the run only.
        bool onceOnly = false;
    };
    // The rows without a log text are the two that pass: finding the window and raising it by -1.
    // The answer "0" to -1 is its ordinary result, so the log, not the answer, tells it from a
    // refusal. The others are matched by the beginning of their log line.
    const std::vector<Row> rows = {
        {{"ping", "TKartolo"}, "answered", nullptr},
        {{"sendnumber", "TKartolo", "wm_kartolo", "-1", "0"}, "0", nullptr},
        {{"send", "TKartolo", "wm_kartolo_command", "0", "command=zoom,scale=5000"},
         "0",
         "refused wm_kartolo_command 0 (command text)"},
        {{"sendnumber", "TKartolo", "wm_kartolo_command", "1", "0"},
         "0",
         "refused wm_kartolo_command 1 (close)"},
        {{"sendnumber", "TKartolo", "wm_kartolo_command", "2", "0"},
         "0",
         "refused wm_kartolo_command 2 (redraw)"},
        {{"sendnumber", "TKartolo", "wm_kartolo_command", "3", "0"}, "0", "refused wm_kartolo_command 3"},
        {{"sendnumber", "TKartolo", "wm_kartolo_command", "4", "1020"}, "0", "refused wm_kartolo_command 4"},
        {{"sendnumber", "TKartolo", "wm_kartolo_command", "5", "0"},
         "0",
         "refused wm_kartolo_command 5 (clear live layer)"},
        {{"send", "TKartolo", "wm_kartolo_command", "8", QString::fromStdString(m_rivers)},
         "0",
         "refused wm_kartolo_command 8 (open file)"},
        {{"send", "TKartolo", "wm_kartolo_command", "9", QString::fromStdString(doomed)},
         "0",
         "refused wm_kartolo_command 9"},
        {{"send", "TKartolo", "wm_kartolo_command", "10", "command=start"},
         "0",
         "refused wm_kartolo_command 10"},
        {{"sendnumber", "TKartolo", "wm_kartolo_command", "11", "0"},
         "0",
         "refused wm_kartolo_command 11 (save project)"},
        {{"sendnumber", "TKartolo", "wm_kartolo_command", "77", "0"},
         "0",
         "refused wm_kartolo_command 77 from another program: it is no command",
         true},
        {{"copytext", "TKartolo", "command=zoom,scale=5000"}, "0", "refused WM_COPYDATA"},
        {{"send", "TKartolo", "wm_kartolo", "-2", QString::fromStdString("1301,source=" + doomed)},
         "0",
         "refused wm_kartolo -2 (action call)"},
        {{"sendnumber", "TKartolo", "wm_kartolo", "1156", "0"}, "0", "refused wm_kartolo 1156"},
        {{"send", "TKartolo", "wm_kartolo", "1162", "command=zoom,scale=5000"},
         "0",
         "refused wm_kartolo 1162"},
        {{"sendnumber", "TKartolo", "wm_kartolo", "1001", "0"},
         "0",
         "refused wm_kartolo 1001 from another",
         true},
        {{"sendnumber", "TKartolo", "wm_kartolo", "1020", "0"},
         "0",
         "refused wm_kartolo 1020 from another",
         true},
        {{"dde", service, "ddeMapRequest", QString::fromStdString(commands)},
         "refused",
         "refused DDE topic \"ddeMapRequest\""},
        {{"dde", service, "fleet", "command=add,id=7,lat=0,long=57"},
         "refused",
         "refused DDE topic \"fleet\""},
    };
    for (const Row& row : rows) {
        const size_t logged = OutsideRefusalLog().size();
        // An arbitrary value that the requests here do not produce. If it is still there
        // afterwards, no action has stored a result.
        TKartolo::LastCommandResult = 77;
        EXPECT_EQ(RunPeer(row.peer), row.answer) << row.peer.join(' ').toStdString();
        ProcessFor(20);
        const std::vector<std::string>& log = OutsideRefusalLog();
        if (!row.logged) {
            EXPECT_EQ(log.size(), logged) << row.peer.join(' ').toStdString() << " passes unlogged";
            continue;
        }
        EXPECT_EQ(TKartolo::LastCommandResult, 77) << row.peer.join(' ').toStdString() << " left it";
        // Another test in the same process may have had this number refused already. The log then
        // stays as it is, and the line is looked for among the earlier ones.
        if (row.onceOnly && log.size() == logged) {
            EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
                return line.starts_with(row.logged);
            })) << row.logged;
            continue;
        }
        ASSERT_EQ(log.size(), logged + 1) << row.peer.join(' ').toStdString() << ": one line";
        EXPECT_TRUE(log.back().starts_with(row.logged)) << log.back();
    }
    // Longer than the 50 ms a queued text waits, so a text that had been queued in spite of the
    // refusal would run before the checks below.
    ProcessFor(150);
    // Looks through the whole range of atom numbers, since the texts' atoms were made in other
    // processes and their numbers are not known here. The counter is wider than an atom so that it
    // can step past the last one and end the loop.
    for (uint32_t atom = platform::kFirstRegisteredMessage; atom <= platform::kLastRegisteredMessage; ++atom)
        ASSERT_FALSE(platform::GlobalGetAtomName(static_cast<uint16_t>(atom)).has_value())
            << "an atom was left";
    EXPECT_FALSE(m_window->Closed());
    EXPECT_EQ(m_window->MapFrame()->projectFile, m_roads);
    EXPECT_TRUE(m_window->MapFrame()->LiveLayer()->HasContent());
    EXPECT_EQ(m_window->MapFrame()->MetresPerPixel(), metresPerPixel);
    EXPECT_EQ(m_window->MapFrame()->zoomHistory.size(), views);
    EXPECT_TRUE(m_window->PendingCommandTexts().empty());
    EXPECT_EQ(m_window->Fleet(), nullptr);
    EXPECT_FALSE(Tracker().tracking);
    std::vector<std::pair<intptr_t, intptr_t>> sent = PostedCommands();
    std::erase_if(sent, [](const std::pair<intptr_t, intptr_t>& command) { return command.first == 1157; });
    EXPECT_TRUE(sent.empty()) << "no internal command was given";
    EXPECT_EQ(FolderContent(m_folder.path()), before);

    // An internal number that is no outside command is logged the first time only.
    const size_t logged = OutsideRefusalLog().size();
    EXPECT_EQ(RunPeer({"sendnumber", "TKartolo", "wm_kartolo", "1001", "0"}), "0");
    EXPECT_EQ(OutsideRefusalLog().size(), logged);
    Preference(kAcceptOutside, "boolean,yes");
    // The preference opens the numbered outside commands, not the program's internal ones. Another
    // program closes the window by outside command 1, not by sending 1001 itself.
    EXPECT_EQ(RunPeer({"sendnumber", "TKartolo", "wm_kartolo", "1001", "0"}), "0") << "not even when on";
    EXPECT_FALSE(m_window->Closed());
}

// With the preference on, each row answers 1 when it was carried out or its text queued.
TEST_F(MainWindowTest, WithThePreferenceOnTheRowsAnswerThatTheyWereTaken) {
    Open(m_roads);
    RecordCommands();
    EXPECT_EQ(RunPeer({"sendnumber", "TKartolo", "wm_kartolo_command", "5", "0"}), "1");
    EXPECT_EQ(RunPeer({"send", "TKartolo", "wm_kartolo_command", "10", "command=stop"}), "1");
    EXPECT_EQ(RunPeer({"copytext", "TKartolo", "command=redraw"}), "1");
    EXPECT_EQ(RunPeer({"sendnumber", "TKartolo", "wm_kartolo_command", "6", "0"}), "0") << "does nothing";
    std::vector<std::pair<intptr_t, intptr_t>> sent = PostedCommands();
    std::erase_if(sent, [](const std::pair<intptr_t, intptr_t>& command) { return command.first == 1157; });
    // Of the four requests, clearing the live layer is the one that goes out as an internal
    // command, 1020 with 0. The tracker command and the queued text do not appear in the recorder.
    EXPECT_EQ(sent, (std::vector<std::pair<intptr_t, intptr_t>>{{1020, 0}}));
}

// Values that hold a line break or a NUL would write lines of their own into the commands or
// step file; scales from outside must be ones the view takes. Each is refused and nothing runs.
TEST_F(MainWindowTest, LineBreaksNulsAndImpossibleScalesFromOutsideAreRefused) {
    Open(m_roads);
    const double metresPerPixel = m_window->MapFrame()->MetresPerPixel();
    platform::ClearRecordedMessages();
    const std::string pending = TempFolder() + "pending macros.txt";
    EXPECT_EQ(
        RunPeer({"send", "TKartolo", "wm_kartolo", "1162", "pending command=zoom,title=x\ncommand=exit"}),
        "0");
    // The text after the line break would have become a command of its own in the pending file. As
    // the whole text is refused, the file is not even created and the valid first part does not
    // run either.
    EXPECT_FALSE(std::filesystem::exists(pending));
    EXPECT_FALSE(m_window->Closed());
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text,
              "command \"zoom\" refused: a value holds a line break or a NUL character; nothing of it ran");

    std::string error;
    // The length is given because a NUL ends an ordinary C string: the command takes 23
    // characters, and the NUL and the x after it make 25. Without the length the text would arrive
    // as a valid command.
    EXPECT_FALSE(
        RunCommandText(*m_window->MapFrame(), std::string("command=zoom,scale=4000\0x", 25), &error));
    EXPECT_NE(error.find("NUL"), std::string::npos) << error;

    // These texts can all be read as numbers, so turning them into a number is not enough; the
    // range has to be checked as well.
    for (const char* scale : {"inf", "nan", "-5000", "0", "1e30"}) {
        platform::ClearRecordedMessages();
        RunPeer({"send", "TKartolo", "wm_kartolo", "1162", QString("command=zoom,scale=") + scale});
        EXPECT_EQ(m_window->MapFrame()->MetresPerPixel(), metresPerPixel) << scale;
        ASSERT_FALSE(platform::RecordedMessages().empty()) << scale;
        EXPECT_NE(platform::RecordedMessages().back().request.text.find("the scale is not"),
                  std::string::npos);
    }
    for (const char* factor : {"inf", "0", "-2", "1e300"}) {
        RunPeer(
            {"send", "TKartolo", "wm_kartolo", "1162", QString("command=zoom relative,factor=") + factor});
        EXPECT_EQ(m_window->MapFrame()->MetresPerPixel(), metresPerPixel) << factor;
    }
    // A valid factor over the same path shows that the refusals above were due to the values and
    // not to the way in. A view at 2.5 metres per pixel goes to 1.25.
    RunPeer({"send", "TKartolo", "wm_kartolo", "1162", "command=zoom relative,factor=0.5"});
    EXPECT_DOUBLE_EQ(m_window->MapFrame()->MetresPerPixel(), metresPerPixel * 0.5) << "a sound factor works";

    // The rule on line breaks belongs to the action's parameters and also holds when the program
    // runs the action itself. Otherwise the second line here could pass for another code.
    EXPECT_EQ(RunActionCode(1301, "source=" + m_folder.file("x") + "\ncode=1501"), kActionFailed);
    EXPECT_NE(MessageText.find("line break"), std::string::npos) << MessageText;
}

// 1156 runs "dde.ini" of the temporary folder: from another program its commands write only
// into the project's and the temporary folders, as that program's texts do.
TEST_F(MainWindowTest, CommandsFileOfAnotherProgramRunsConfined) {
    Open(m_roads);
    // The runtime folder lies outside both the project's folder and the temporary one, so the
    // first request must be refused; the "maps" folder holds the project and is permitted.
    const std::string outside = m_runtime.path() + "planted.dra";
    const std::string inside = m_folder.file("maps/markers.dra");
    std::string given;
    // Adds a marker, so that saving the markers has something to write.
    m_window->MapFrame()->LiveLayer()->AddMarker("here", given, 500, 500);
    m_folder.write("dde.ini", "[command]\ncommand=save markers\nfilename=" + outside + "\n");
    platform::ClearRecordedMessages();
    RunPeer({"sendnumber", "TKartolo", "wm_kartolo", "1156", "0"});
    EXPECT_FALSE(std::filesystem::exists(outside));
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text,
              outside + " lies outside the folders this request may use");
    m_folder.write("dde.ini", "[command]\ncommand=save markers\nfilename=" + inside + "\n");
    RunPeer({"sendnumber", "TKartolo", "wm_kartolo", "1156", "0"});
    EXPECT_TRUE(std::filesystem::exists(inside));
    SendCommand(1156, 0);
    // This is the file that was refused at first, word for word. It now runs by the program's own
    // command, so the difference lies in who asked.
    m_folder.write("dde.ini", "[command]\ncommand=save markers\nfilename=" + outside + "\n");
    SendCommand(1156, 0);
    EXPECT_TRUE(std::filesystem::exists(outside)) << "the program's own menus are the user's";
}

TEST_F(MainWindowTest, CloseWithArgumentOneStartsTheUpdaterWithTheProcessId) {
    const std::string savedBase = BaseFolder;
    // The updater is looked for in this folder, where a small script takes its place and writes
    // down its first argument. The folder is put back as soon as the command has returned, since
    // the script has been started by then.
    BaseFolder = m_folder.path();
    const std::string started = m_folder.file("started.txt");
    const std::string updater =
        m_folder.write("RIdedaro.exe", "#!/bin/sh\necho \"$1\" > '" + started + "'\n");
    // The script is started as a program, which needs the permission to execute that a newly
    // written file lacks.
    std::filesystem::permissions(updater, std::filesystem::perms::owner_all);
    SendCommand(1001, 1);
    BaseFolder = savedBase;
    EXPECT_TRUE(m_window->Closed());
    // The shell creates the file before the script writes to it, so its existence is not enough.
    // The line end shows that the number is complete.
    ProcessUntil([&] { return platform::ReadWholeFile(started).value_or("").ends_with("\n"); });
    EXPECT_EQ(platform::ReadWholeFile(started).value_or(""),
              std::to_string(QCoreApplication::applicationPid()) + "\n");
}

TEST_F(MainWindowTest, SaveRowSavesTheProjectWhereTheAtomSays) {
    Open(m_roads);
    const std::string target = m_folder.file("maps/saved.geo");
    // The atom's text is the file to save to. Finding the project's title there shows that the
    // open project was saved and not merely that a file was made.
    RunPeer({"postatom", "TKartolo", "wm_kartolo_command", "11", QString::fromStdString(target)});
    ProcessUntil([&] { return platform::ReadWholeFile(target).has_value(); });
    EXPECT_EQ(platform::ReadProfileValue(target, "Project", "title").value_or("<missing>"),
              "Roads of the valley");
}

TEST_F(MainWindowTest, OpeningFromTheMenusAsksAboutUnsavedChangesFirst) {
    struct Row {
        const char* label;
        bool fromLayerFile; // a new map from a recent layer file, else a recent project
        int answer;
        bool readOnlyProject;
        bool opens;
        bool savesTheChange;
    };
    // A save that fails counts like Cancel: the open is called off and the changes stay. With No
    // the open goes ahead, and the file on disk keeps its old title.
    const Row rows[] = {
        {"recent project, Cancel", false, platform::AnswerCancel, false, false, false},
        {"recent project, No", false, platform::AnswerNo, false, true, false},
        {"recent project, Yes", false, platform::AnswerYes, false, true, true},
        {"recent project, Yes but the save fails", false, platform::AnswerYes, true, false, false},
        {"layer file, Cancel", true, platform::AnswerCancel, false, false, false},
        {"layer file, Yes", true, platform::AnswerYes, false, true, true},
        {"layer file, Yes but the save fails", true, platform::AnswerYes, true, false, false},
    };
    const std::string layer = m_folder.write("maps/wells.dra", "");
    for (const Row& row : rows) {
        ::chmod(m_roads.c_str(), 0644);
        // The row before may have saved a changed title or left the file read-only. It is made
        // writable first, as it could not be rewritten otherwise.
        m_folder.write("maps/roads.geo", kRoads);
        // Without this, changes left by a row that was called off would make the following open
        // ask its question, before this row has set an answer.
        m_window->MapFrame()->modified = false;
        Open(m_roads);
        TMapFrame& frame = *m_window->MapFrame();
        // The title is changed in the working copy alone, so roads.geo shows later whether a save
        // took place. This write does not go through the frame, so the modified mark is set by
        // hand.
        IniWriteText(frame.workingCopy, "Project", "title", "Changed roads");
        frame.modified = true;
        if (row.readOnlyProject)
            ::chmod(m_roads.c_str(), 0444);
        platform::ClearRecordedMessages();
        platform::SetNextMessageAnswer(row.answer);
        if (row.fromLayerFile)
            m_window->NewMapFromLayerFile(layer);
        else
            m_window->OpenProjectFromMenu(m_rivers);
        ProcessUntil([&] { return !m_window->Timer2().isActive(); });

        ASSERT_FALSE(platform::RecordedMessages().empty()) << row.label;
        EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Do you want to save the project?")
            << row.label;
        const std::string title =
            platform::ReadProfileValue(frame.workingCopy, "Project", "title").value_or("");
        // The working copy holds the changed title for as long as the old project is open, so its
        // title tells whether another map has taken its place.
        if (row.opens) {
            EXPECT_NE(title, "Changed roads") << row.label;
        } else {
            EXPECT_EQ(title, "Changed roads") << row.label << ": the changes are still open";
            EXPECT_EQ(frame.projectFile, m_roads) << row.label;
            EXPECT_TRUE(frame.modified) << row.label;
        }
        EXPECT_EQ(platform::ReadProfileValue(m_roads, "Project", "title").value_or(""),
                  row.savesTheChange ? "Changed roads" : "Roads of the valley")
            << row.label;
    }
    ::chmod(m_roads.c_str(), 0644);
}

// Tracker commands of other programs arrive as wParam 10 with an atom; "Use tracker" switches
// tracking and runs the poll timer at the tracker file's interval.
TEST_F(MainWindowTest, TrackerCommandsAndUseTracker) {
    Open(m_roads);
    // The tracker's state is shared by the whole process, so it is reset here and again at the
    // end.
    Tracker() = TrackerState{};
    const uint16_t atom = platform::GlobalAddAtom("command=update,id=van,x=510,y=520");
    platform::SendMessage(m_window->MessageHandle(), OutsideCommandMessage, 10, atom);
    EXPECT_FALSE(platform::GlobalGetAtomName(atom).has_value());
    EXPECT_EQ(platform::GetPrivateProfileString("point 1", "id", "", TrackIniPath()), "van");
    // Polling is switched on in the tracker file before the menu item is used, and the interval is
    // written there as a text with its unit.
    IniWriteText(TrackIniPath(), "tracker", "polling", "yes");
    IniWriteText(TrackIniPath(), "tracker", "interval", "2 seconds");

    QAction* item = m_window->MenuItem("UseTracker");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_TRUE(Tracker().tracking);
    EXPECT_TRUE(m_window->TrackTimer().isActive());
    // The timer starts at one second, whatever the file says. When it first fires it takes over
    // the file's "2 seconds", which gives 2000 ms.
    EXPECT_EQ(m_window->TrackTimer().interval(), 1000);
    // The first firing takes the interval of the file, which the live redraw has read.
    ProcessUntil([&] { return m_window->TrackTimer().interval() == 2000; }, 3000);
    EXPECT_EQ(m_window->TrackTimer().interval(), 2000);
    // The same item switches tracking off again and must stop the timer too, or the file would go
    // on being polled.
    item->trigger();
    EXPECT_FALSE(Tracker().tracking);
    EXPECT_FALSE(m_window->TrackTimer().isActive());
    Tracker() = TrackerState{};
}
