// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgLive.h"

#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_recent.h"
#include "data/nDataRead.h"
#include "data/nDlgLabel.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nGobActions.h"
#include "live/nLiveFields.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/ImageCompare.h"
#include "vector/nVector.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using livetest::MakeObject;
using testsupport::WhenModalShows;

// Tests the live layer manager: its tabs, its recent files, loading a drawing with data, running
// actions and editing labels. The fixture ties a Tlive to a live layer with an open table, and
// Drawing makes small files to load into it. Some tests build the TDlgLive frame alone and switch
// tabs with SelectTag; those that check closing run the whole manager through OpenLiveLayerManager
// with a queued step. Tabs are known by tag numbers, which differ from their positions.
class LiveManager : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        live.SetNumber(1);
        state.live = &live;
        live.SetLiveTable(OpenLiveTable());
    }
    // Writes one point for each id, 10 apart along the x axis: two ids give points at 0 and 10. It
    // uses EXPECT because ASSERT can't be used in a function that returns a value.
    std::string Drawing(const std::string& name, const std::vector<std::string>& ids) {
        const std::string file = m_folder.file(name);
        Tvector out;
        EXPECT_TRUE(out.CreateFile(file));
        double x = 0;
        for (const std::string& id : ids) {
            gobRecPtr point = MakeObject(ObjectPoint, id, std::to_string(x) + " 0", 1);
            EXPECT_TRUE(out.WriteObject(point.get()));
            x += 10;
        }
        // Closed before the name is handed out, so that the caller loads a finished file.
        out.Close();
        return file;
    }
    static std::vector<int> Tags(const TDlgLive& frame) {
        std::vector<int> tags;
        for (int i = 0; i < frame.Tabs->count(); ++i)
            tags.push_back(frame.Tabs->TagOfTab(i));
        return tags;
    }
    // Asks isHidden and not isVisible, because the frame isn't on screen and its controls would
    // all count as invisible. Just direct children are listed, not the insides of lists.
    static std::vector<std::string> Visible(const TDlgLive& frame) {
        std::vector<std::string> names;
        for (QWidget* control : frame.LiveBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!control->isHidden())
                names.push_back(control->objectName().toStdString());
        return names;
    }

    TliveLay live;
    Tlive state;
};

// Tags 2 and 3, report and actions, join the tabs only once the layer has content. The frame also
// takes a new size with the tab: 276 high for files, 220 for the report.
TEST_F(LiveManager, ReportAndActionsTabsComeOnlyWithContent) {
    {
        TDlgLive frame(nullptr, state);
        EXPECT_EQ(Tags(frame), (std::vector<int>{1, 7, 6}));
        EXPECT_FALSE(frame.SaveBut->isEnabled());
        EXPECT_FALSE(frame.ClearBut->isEnabled());
        EXPECT_EQ(frame.ShownTag(), 1);
        EXPECT_EQ(Visible(frame), (std::vector<std::string>{"Label1", "RecentList", "LoadBut",
                                                            "LoadWithDataBut", "SaveBut", "ClearBut"}));
        EXPECT_EQ(frame.size(), QSize(390, 276));
        // Without content the Report tab is not there: no tab is selected, nothing shows.
        frame.SelectTag(2);
        EXPECT_EQ(frame.Tabs->SelectedTab(), -1);
        EXPECT_TRUE(Visible(frame).empty());
    }
    live.AddFile(Drawing("points.dra", {"P1", "P2"}));
    // A second frame is built after the file was added, so its tabs and buttons are worked out
    // from a layer with content.
    TDlgLive frame(nullptr, state);
    EXPECT_EQ(Tags(frame), (std::vector<int>{1, 7, 6, 2, 3}));
    EXPECT_TRUE(frame.SaveBut->isEnabled());
    EXPECT_TRUE(frame.ClearBut->isEnabled());

    frame.SelectTag(2);
    EXPECT_EQ(Visible(frame), (std::vector<std::string>{"ReportList", "LaunchReport"}));
    EXPECT_EQ(frame.size(), QSize(390, 220));
    EXPECT_EQ(frame.ReportList->geometry(), QRect(5, 5, 380, 161));
    ASSERT_EQ(frame.ReportList->count(), 3);
    EXPECT_EQ(frame.ReportList->item(1)->text(), "point,1,2");
    // A logged change shows at once on the Report tab.
    gobRecPtr line = MakeObject(ObjectLine, "L1", "0 0, 3 4", 5);
    live.AddObject(line.get());
    // Nothing refreshes the list by hand: adding the object sets off the layer's log event, which
    // the frame listens to.
    EXPECT_EQ(frame.ReportList->count(), 6);
}

TEST_F(LiveManager, TheRubberSheetButtonEndsTheManagerToOpenTheSheet) {
    live.AddFile(Drawing("points.dra", {"P1"}));
    bool clicked = false;
    WhenModalShows([&](QWidget* modal) {
        auto& shell = static_cast<TKTdlg&>(*modal);
        auto* frame = dynamic_cast<TDlgLive*>(shell.HostedFrame);
        ASSERT_NE(frame, nullptr);
        frame->SelectTag(3);
        ASSERT_FALSE(frame->LaunchRubber->isHidden());
        EXPECT_TRUE(frame->LaunchRubber->isEnabled());
        clicked = true;
        frame->LaunchRubber->click();
        // Closes the manager if the button failed to, so that the test fails or ends but doesn't
        // hang.
        if (modal->isVisible())
            shell.CancelBut->click();
    });
    OpenLiveLayerManager(state, 1);
    EXPECT_TRUE(clicked);
}

// Runs the whole manager, because the double click has to do two things: load the file and end the
// dialog.
TEST_F(LiveManager, DoubleClickedRecentFileIsAddedAndTheManagerCloses) {
    const std::string file = Drawing("recent.dra", {"R1"});
    AddRecentLiveFile(file);
    bool shown = false;
    WhenModalShows([&](QWidget* modal) {
        auto& shell = static_cast<TKTdlg&>(*modal);
        auto* frame = dynamic_cast<TDlgLive*>(shell.HostedFrame);
        ASSERT_NE(frame, nullptr);
        shown = true;
        EXPECT_EQ(shell.windowTitle(), "Live layer manager");
        EXPECT_FALSE(shell.CancelBut->isVisible());
        ASSERT_EQ(frame->RecentList->count(), 1);
        // No file is selected at the start, so the step picks the row itself before it sends the
        // double click.
        EXPECT_EQ(frame->RecentList->currentRow(), -1);
        frame->RecentList->setCurrentRow(0);
        emit frame->RecentList->itemDoubleClicked(frame->RecentList->item(0));
        // click works on a hidden button too, so this way out holds although the shell shows no
        // cancel button.
        if (modal->isVisible())
            shell.CancelBut->click();
    });
    OpenLiveLayerManager(state, 1);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(live.HasContent());
    EXPECT_EQ(live.ObjectCount(), 1);
    // The frame gave the log event back when it went.
    EXPECT_FALSE(static_cast<bool>(live.logEvent));
}

// Loads twice. With a missing data file the drawing is still added and its record made, and a
// message tells that the merge failed. With a good file the OWNER column joins the live table,
// matched by ID.
TEST_F(LiveManager, LoadWithDataMergesOrKeepsTheOldTable) {
    const std::string table = m_folder.file("owners.dbf");
    {
        const std::string list = m_folder.file("owners.txt");
        // Binary mode keeps the line ends as written here, on platforms that would translate them
        // too.
        std::ofstream(list, std::ios::binary) << "ID,10,C,0\r\nOWNER,10,C,0\r\n";
        ASSERT_TRUE(CreateDataTable(table, "default", list));
        nDataRead::TdataRead writer;
        ASSERT_TRUE(writer.Open(table));
        // Column 1 is OWNER. The inner call adds the record with P2 in column 0 and gives its
        // number to the outer one.
        writer.SetText(1, writer.AppendRecordWithText(0, "P2"), "Pat");
        writer.Close();
    }
    live.AddFile(Drawing("first.dra", {"P1"}));
    // Kept to show later that the table file did change through the first load, even though
    // nothing was merged.
    const std::string before = platform::ReadWholeFile(LiveTablePath()).value_or("");

    TDlgLive frame(nullptr, state);
    frame.LoadWithData(Drawing("second.dra", {"P2"}), m_folder.file("missing.dbf"), "", "ID");
    EXPECT_EQ(live.ObjectCount(), 2);
    ASSERT_NE(live.LiveTable(), nullptr);
    EXPECT_EQ(live.LiveTable()->ColumnIndex("OWNER"), -1);
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_NE(platform::RecordedMessages().back().request.text.find("could not be merged"),
              std::string::npos);
    EXPECT_NE(platform::ReadWholeFile(LiveTablePath()).value_or(""), before) << "P2's record was added";

    frame.LoadWithData(Drawing("third.dra", {"P3"}), table, "", "ID");
    // Fetched again after loading, since a pointer from before the merge might belong to the old
    // table.
    nDataRead::TdataRead* merged = live.LiveTable();
    ASSERT_NE(merged, nullptr);
    const int owner = merged->ColumnIndex("OWNER");
    ASSERT_GE(owner, 0);
    const int32_t record = merged->FindRecord(0, "P2");
    ASSERT_GE(record, 0);
    std::string text;
    merged->GetText(owner, record, text);
    EXPECT_EQ(text, "Pat");
    // P1, P2 and P3: the merged row filled P2's existing record and didn't add a fourth.
    EXPECT_EQ(merged->RecordCount(), 3);
}

// A stand-in for a catalogue action: notes the files of its step and succeeds.
std::vector<std::string> StepsSeen;
// Actions are run through a plain function pointer, which can't capture, so the steps go into a
// list outside the test.
int NoteStep(TactionStep& step) {
    StepsSeen.push_back(step.namedSource + " -> " + step.target);
    return kActionDone;
}
constexpr TactionEntry kStepNoter[] = {{.code = 3217, .title = "Note step", .run = NoteStep}};

// Covers the three cases: nothing chosen, OK with a chosen action, and a double click. A snapshot
// for undo is kept for the latter two and carries the action's title as its caption.
TEST_F(LiveManager, OkOnTheActionsTabKeepsASnapshotAndRunsTheChosenAction) {
    RegisterActions(kStepNoter);
    std::filesystem::create_directories(ConfigFolder);
    // The action must be registered and also named in this file to appear in the list beside 3500.
    platform::ReplaceFileContent(ConfigFolder + "codes.ini",
                                 "[Titles]\r\n3217=Note step\r\n[vector]\r\n3217=x\r\n");
    StepsSeen.clear();
    live.AddFile(Drawing("points.dra", {"P1", "P2"}));
    const std::string drawing = live.LiveDrawing();
    TDlgLive frame(nullptr, state);
    frame.SelectTag(3);
    ASSERT_NE(frame.Actions, nullptr);
    EXPECT_FALSE(frame.Actions->isHidden());
    EXPECT_EQ(frame.Actions->geometry(), QRect(0, 0, 390, 166));
    std::vector<int> listed;
    for (int row = 0; row < frame.Actions->actions->count(); ++row)
        listed.push_back(frame.Actions->actions->item(row)->data(Qt::UserRole).toInt());
    EXPECT_EQ(listed, (std::vector<int>{3217, 3500}));

    // Nothing chosen: OK runs nothing and keeps no snapshot.
    const int snapshots = UndoSnapshotCount();
    frame.Apply();
    EXPECT_TRUE(StepsSeen.empty());
    EXPECT_EQ(UndoSnapshotCount(), snapshots);

    frame.Actions->actions->setCurrentRow(0);
    frame.Apply();
    // Source and target are the same file: the action works on the live drawing in place.
    EXPECT_EQ(StepsSeen, (std::vector<std::string>{drawing + " -> " + drawing}));
    EXPECT_EQ(UndoSnapshotCount(), snapshots + 1);
    std::string caption;
    UndoCaption(caption);
    EXPECT_EQ(caption, "Note step");

    // The frame is made once: leaving the tab and coming back keeps it, and a double click
    // in its list runs the action as OK does.
    TGobActions* made = frame.Actions;
    frame.SelectTag(1);
    EXPECT_TRUE(frame.Actions->isHidden());
    frame.SelectTag(3);
    EXPECT_EQ(frame.Actions, made);
    frame.Actions->actions->setCurrentRow(0);
    emit frame.Actions->actions->itemDoubleClicked(frame.Actions->actions->item(0));
    EXPECT_EQ(StepsSeen.size(), 2u);
    EXPECT_EQ(UndoSnapshotCount(), snapshots + 2);
    UnregisterActions(kStepNoter);
}

// The labels frame exists from the start but stays hidden until its tab is chosen. A click on its
// box is written to the project at once, without OK.
TEST_F(LiveManager, LabelsTabEditsTheLiveLayersLabelsWithTheSpotsBox) {
    const std::string project = live.ProjectFile();
    ASSERT_FALSE(project.empty());
    // Starts as "no", so that the click has a visible effect and the unchecked box proves that the
    // file was read.
    IniWriteText(project, "Map-layer 1", "spots", "no");
    TDlgLive frame(nullptr, state);
    EXPECT_TRUE(frame.LabelFrame->isHidden());
    frame.SelectTag(6);
    TDlgLabel& labels = *frame.LabelFrame;
    EXPECT_FALSE(labels.isHidden());
    EXPECT_EQ(labels.geometry(), QRect(5, 26, 380, labels.height()));
    // The frame fits itself to the labels: 26 above them and 5 below make the 31.
    EXPECT_EQ(frame.height(), labels.height() + 31);
    EXPECT_TRUE(labels.CheckBox1->isVisibleTo(&labels));
    EXPECT_EQ(labels.CheckBox1->text(), "Show live spots");
    EXPECT_FALSE(labels.CheckBox1->isChecked());
    labels.CheckBox1->click();
    std::string spots;
    IniTextOr(project, "Map-layer 1", "spots", spots, "");
    EXPECT_EQ(spots, "yes");
    frame.SelectTag(1);
    EXPECT_TRUE(labels.isHidden());
}

// The manager's Report tab as the user sees it, compared with a picture kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(LiveManager, ReportTabLooksAsBefore) {
    live.AddFile(Drawing("points.dra", {"P1", "P2", "P3"}));
    // Added so that the report in the picture lists a second kind beside the points.
    gobRecPtr polygon = MakeObject(ObjectPolygon, "Q1", "0 0, 10 0, 10 10, 0 10, 0 0", 4);
    live.AddObject(polygon.get());
    auto* frame = new TDlgLive(nullptr, state);
    frame->SelectTag(2);
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Live layer manager"),
                                          std::string(KTX_LIVE_TEST_DATA) + "/live_manager.png"),
              "");
}

} // namespace
