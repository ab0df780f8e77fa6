// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgSelect.h"

#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "live/TliveLay.h"
#include "live/nFindDlg.h"
#include "platform/FileSystem.h"
#include "platform/PrivateFiles.h"
#include "prefs/nFastTree.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/ImageCompare.h"
#include "vector/nVector.h"

#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using livetest::HeaderCount;
using livetest::MakeObject;

using livetest::Bytes;

// Stand-ins for catalogue actions run on the group: one writes every object of its source to
// its target with "N" before the ID, one fails and leaves its target alone.
int RenameObjects(TactionStep& step) {
    Tvector source;
    if (!source.Open(step.source))
        return kActionFailed;
    // The whole source is read into memory and closed before the target is created. Each pass
    // needs a new record, as the last one was moved into the list; the record left over when
    // reading ends is dropped.
    std::vector<gobRecPtr> objects;
    for (gobRecPtr object = NewObjectRecord(); source.ReadObject(object.get()); object = NewObjectRecord())
        objects.push_back(std::move(object));
    source.Close();
    Tvector target;
    if (!target.CreateFile(step.target))
        return kActionFailed;
    for (gobRecPtr& object : objects) {
        SetObjectString(object->id, "N" + GetObjectString(object->id));
        target.WriteObject(object.get());
    }
    target.Close();
    return kActionDone;
}
int FailOnGroup(TactionStep&) {
    return kActionFailed;
}
constexpr TactionEntry kGroupActions[] = {{.code = 3217, .title = "Rename", .run = RenameObjects},
                                          {.code = 3807, .title = "Fail", .run = FailOnGroup}};
// Ties the registration to a scope, so the actions are taken out again even when a failed ASSERT
// leaves the test early.
struct GroupActionsRegistered {
    GroupActionsRegistered() { RegisterActions(kGroupActions); }
    ~GroupActionsRegistered() { UnregisterActions(kGroupActions); }
};

// Fixture for the manager of selected objects, working on the drawing file of live layer 4.
// Objects are appended with Add, selected through the layer, and then checked in three places: the
// lines the manager lists, the records in live->selection, and the bytes of the drawing. Comparing
// bytes and undo counts shows both what an operation changed and how many undo steps it costs.
class SelectionManager : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        SelectionManagerHidden = true;
        live = std::make_unique<TliveLay>();
        live->SetNumber(4);
    }
    void TearDown() override {
        // The layer goes first, while what the base fixture set up is still there.
        live.reset();
        LiveTest::TearDown();
    }
    // Appends an object and returns the byte position where it starts. That is the size of the
    // drawing before the append, so it must be taken before AddObject; with no drawing yet it is
    // 24.
    int64_t Add(const std::string& id, const std::string& coordinates, uint8_t kind, int style = 0) {
        const int64_t position =
            FileIsThere(live->LiveDrawing()) ? std::filesystem::file_size(live->LiveDrawing()) : 24;
        gobRecPtr object = MakeObject(kind, id, coordinates, style);
        live->AddObject(object.get());
        return position;
    }
    // Three objects, all selected, and the manager open on them.
    void SelectThree() {
        Add("L1", "0 0, 3 4", ObjectLine);
        Add("P1", "0 0, 10 0, 10 10, 0 10, 0 0", ObjectPolygon);
        Add("S1", "50 60", ObjectPoint);
        SelectAllLiveObjects(*live);
    }
    // Needs an open window. SelectionWindowOf gives null after CloseSelectionManager, so this must
    // not be called then.
    TDlgSelect& Frame() { return *SelectionWindowOf(*live)->Frame(); }
    // Follows each listed line through its record index into live->selection, so a line that
    // points at the wrong record shows up as a wrong ID.
    std::vector<std::string> ListedIds() {
        std::vector<std::string> ids;
        for (const TselectLine& line : Frame().Lines())
            ids.push_back(live->selection[line.record].id);
        return ids;
    }

    std::unique_ptr<TliveLay> live;
};

TEST_F(SelectionManager, TabsFollowWhetherAnythingIsSelected) {
    ShowSelectionManager(*live, 0);
    EXPECT_EQ(Frame().TabTags(), (std::vector<int>{kFindPage, kOptionsPage}));
    EXPECT_EQ(Frame().Page(), kFindPage) << "an absent page shows the first tab";
    SelectThree();
    EXPECT_EQ(Frame().TabTags(), (std::vector<int>{kSelectionPage, kFindPage, kOptionsPage, kActionsPage,
                                                   kDataPage, kStatisticsPage}));
    Frame().ShowPage(kStatisticsPage);
    EXPECT_EQ(Frame().Page(), kStatisticsPage);
    Frame().ClearSelection(true);
    EXPECT_TRUE(live->selection.empty());
    EXPECT_EQ(Frame().TabTags(), (std::vector<int>{kFindPage, kOptionsPage}));
}

TEST_F(SelectionManager, ListShowsIdsNamesAndMeasuresWithStatistics) {
    SelectThree();
    ASSERT_EQ(Frame().Lines().size(), 3u);
    EXPECT_EQ(ListedIds(), (std::vector<std::string>{"L1", "P1", "S1"}));
    // The measure depends on the kind: length for the line (3, 4, 5 triangle), area for the
    // polygon (10 x 10), nothing for the point.
    EXPECT_DOUBLE_EQ(Frame().Lines()[0].measure, 5.0);
    EXPECT_DOUBLE_EQ(Frame().Lines()[1].measure, 100.0);
    EXPECT_DOUBLE_EQ(Frame().Lines()[2].measure, 0.0);
    EXPECT_EQ(Frame().Lines()[2].text, "S1|80,S1");
    // Only the start is compared, as the line's text goes on with its measure. A find with rfind
    // at position 0 answers 0 just when the text begins with the pattern.
    EXPECT_EQ(Frame().Lines()[0].text.rfind("L1|80,L1|-70,", 0), 0u);
    const std::string stats = Bytes(TempFolder() + "stats.txt");
    EXPECT_EQ(stats.rfind("3 selected objects\r\n1 polygon, area: ", 0), 0u) << stats;
    EXPECT_NE(stats.find("\r\n1 line, length: "), std::string::npos);
    EXPECT_NE(stats.find("\r\n1 point\r\n"), std::string::npos);
    // An object deleted behind the manager drops out of the list at the next refresh.
    live->DeleteObjectAt(live->selection[1].position);
    // Marked as selected again, so that only the deleted object in the drawing, and not a cleared
    // flag, can take the line out of the list.
    live->selection[1].selected = 1;
    Frame().RefreshList();
    EXPECT_EQ(ListedIds(), (std::vector<std::string>{"L1", "S1"}));
}

TEST_F(SelectionManager, StatisticsCountEachKindInTheSingularOrPlural) {
    // The total counts every line, while text objects get no line of their own: two points and a
    // text give 3 selected but only "2 points". The word "objects" in the total stays plural even
    // for one.
    const struct {
        std::vector<int16_t> kinds;
        std::string expected;
    } cases[] = {
        {{ObjectPoint}, "1 selected objects\r\n1 point\r\n"},
        {{ObjectPoint, ObjectPoint, ObjectText}, "3 selected objects\r\n2 points\r\n"},
        {{}, "0 selected objects\r\n"},
    };
    for (const auto& each : cases) {
        std::vector<TselectLine> lines;
        for (const int16_t kind : each.kinds)
            lines.push_back({0, kind, 0, ""});
        EXPECT_EQ(SelectionStatistics(lines), each.expected);
    }
}

TEST_F(SelectionManager, DeleteRecordsOneEntryPerObjectAndDeleteGroupOneForAll) {
    SelectThree();
    const std::string before = Bytes(live->LiveDrawing());
    const int entries = UndoEntryCount();
    for (int i = 0; i < 2; ++i) {
        // Row 0 is taken both times because the list closes up after a delete: first L1 goes, then
        // P1, and S1 remains.
        Frame().selection->setCurrentRow(0);
        Frame().DelButClick();
    }
    EXPECT_EQ(UndoEntryCount(), entries + 2);
    EXPECT_EQ(HeaderCount(Bytes(live->LiveDrawing())), 1);
    EXPECT_EQ(Frame().selection->count(), 1);
    ASSERT_TRUE(UndoLast(live->LiveDrawing()));
    ASSERT_TRUE(UndoLast(live->LiveDrawing()));
    EXPECT_EQ(Bytes(live->LiveDrawing()), before) << "each delete is undone byte for byte";

    // The undos restored the drawing, so the objects have to be selected anew before the group can
    // be deleted.
    SelectAllLiveObjects(*live);
    DeleteSelection(*live);
    // The two undos used up their entries, which brings the count back to the start; the group
    // delete then adds one.
    EXPECT_EQ(UndoEntryCount(), entries + 1);
    EXPECT_EQ(HeaderCount(Bytes(live->LiveDrawing())), 0);
    EXPECT_TRUE(live->selection.empty());
    ASSERT_TRUE(UndoLast(live->LiveDrawing()));
    EXPECT_EQ(Bytes(live->LiveDrawing()), before) << "the group comes back in one undo";
}

TEST_F(SelectionManager, DeleteKeepsObjectsDrawnSinceTheLastRefreshOnUndo) {
    SelectThree();
    // Drawn after the list was filled, so the manager doesn't know of it when it deletes L1.
    const int64_t later = Add("NEW", "5 5", ObjectPoint);
    Frame().selection->setCurrentRow(0);
    Frame().DelButClick();
    ASSERT_TRUE(UndoLast(live->LiveDrawing()));
    // Reading at the position Add returned also shows that the delete and its undo moved nothing
    // in the file.
    gobRecPtr object = live->ReadObjectAt(later);
    ASSERT_TRUE(object);
    EXPECT_EQ(GetObjectString(object->id), "NEW");
}

TEST_F(SelectionManager, RemoveKeepsTheRecordUnselected) {
    SelectThree();
    Frame().selection->setCurrentRow(1);
    Frame().RemButClick(true);
    ASSERT_EQ(live->selection.size(), 3u);
    // The record stays in its place with the flag cleared. Listed lines refer to records by index,
    // so erasing it would shift those behind it.
    EXPECT_EQ(live->selection[1].selected, 0);
    EXPECT_EQ(Frame().selection->count(), 2);
    EXPECT_EQ(HeaderCount(Bytes(live->LiveDrawing())), 3) << "nothing is deleted";
    Frame().RefreshList();
    EXPECT_EQ(ListedIds(), (std::vector<std::string>{"L1", "S1"}));
}

TEST_F(SelectionManager, PasteAddsTheObjectsAndSelectsThem) {
    SelectThree();
    const std::string copy = TempFolder() + "copy.dra";
    ASSERT_TRUE(SaveGroupToFile(*live, Frame().ListedPositions(), copy));
    Frame().ClearSelection(false);
    // Taken before the paste: its size marks where the copies begin, and its bytes are what the
    // undo must give back.
    const std::string before = Bytes(live->LiveDrawing());
    const int entries = UndoEntryCount();

    PasteSelection(*live, copy);
    EXPECT_EQ(HeaderCount(Bytes(live->LiveDrawing())), 6);
    ASSERT_EQ(live->selection.size(), 3u);
    EXPECT_EQ(ListedIds(), (std::vector<std::string>{"L1", "P1", "S1"}));
    for (const ThitRec& entry : live->selection) {
        // Objects are appended, so a position at or past the old end of the file belongs to a
        // copy.
        EXPECT_GE(entry.position, static_cast<int32_t>(before.size())) << "the copies, not the originals";
        gobRecPtr object = live->ReadObjectAt(entry.position);
        ASSERT_TRUE(object);
        EXPECT_EQ(GetObjectString(object->id), entry.id);
    }
    // The records carry the extent of the pasted objects as well; the polygon reaches to x = 10.
    EXPECT_FLOAT_EQ(live->selection[1].maxX, 10);
    // Three objects were pasted in one entry, so a single undo removes them together.
    EXPECT_EQ(UndoEntryCount(), entries + 1);
    ASSERT_TRUE(UndoLast(live->LiveDrawing()));
    EXPECT_EQ(Bytes(live->LiveDrawing()), before);

    PasteSelection(*live, TempFolder() + "missing.dra");
    EXPECT_EQ(Bytes(live->LiveDrawing()), before) << "a missing file adds nothing";
}

TEST_F(SelectionManager, UndoLastActionPutsTheGroupBackAndDropsItsOwnEntries) {
    SelectThree();
    // The group before an action, and its result (the same objects moved) selected instead.
    ASSERT_TRUE(SaveGroupToFile(*live, Frame().ListedPositions(), TempFolder() + "last action.dra"));
    // Plays the part of an action by hand: the saved group is deleted and two other objects take
    // its place. Deleted objects are not selected again, so only R1 and R2 are listed afterwards.
    DeleteGroup(*live, Frame().ListedPositions());
    Add("R1", "100 100", ObjectPoint);
    Add("R2", "200 200", ObjectPoint);
    SelectAllLiveObjects(*live);
    ASSERT_EQ(ListedIds(), (std::vector<std::string>{"R1", "R2"}));
    const int entries = UndoEntryCount();

    Frame().ShowPage(kActionsPage);
    EXPECT_TRUE(Frame().UndoBut->isEnabled());
    Frame().UndoLastAction();
    EXPECT_EQ(ListedIds(), (std::vector<std::string>{"L1", "P1", "S1"}));
    EXPECT_EQ(HeaderCount(Bytes(live->LiveDrawing())), 3);
    // Putting the group back deletes the result and adds the old objects, but the undo count ends
    // where it began.
    EXPECT_EQ(UndoEntryCount(), entries);
    // The saved group is used up, so the same action can't be undone twice.
    EXPECT_FALSE(FileIsThere(TempFolder() + "last action.dra"));
    EXPECT_FALSE(Frame().UndoBut->isEnabled());
}

TEST_F(SelectionManager, DeleteGroupActionDeletesInOneEntryAndClears) {
    SelectThree();
    const int entries = UndoEntryCount();
    // This action comes with the manager: it runs here without any catalogue action being
    // registered by the test.
    Frame().RunGroupAction(kDeleteGroupAction);
    EXPECT_EQ(UndoEntryCount(), entries + 1);
    EXPECT_EQ(HeaderCount(Bytes(live->LiveDrawing())), 0);
    EXPECT_TRUE(live->selection.empty());
}

TEST_F(SelectionManager, CatalogueActionsReplaceTheGroupByTheirResultAndCanBeUndone) {
    // Must come before the actions are run, since their codes 3807 and 3217 are looked up among
    // the registered ones.
    const GroupActionsRegistered registered;
    SelectThree();
    const std::string before = Bytes(live->LiveDrawing());
    const std::string group = TempFolder() + "group.dra";

    // A failed run leaves the group as it was, and its work files for a look.
    Frame().RunGroupAction(3807);
    EXPECT_EQ(ListedIds(), (std::vector<std::string>{"L1", "P1", "S1"}));
    EXPECT_EQ(Bytes(live->LiveDrawing()), before);
    EXPECT_TRUE(FileIsThere(group));

    // Counted after the failed run, so the two entries expected below belong to the successful
    // one.
    const int entries = UndoEntryCount();
    Frame().RunGroupAction(3217);
    EXPECT_EQ(ListedIds(), (std::vector<std::string>{"NL1", "NP1", "NS1"}));
    EXPECT_EQ(HeaderCount(Bytes(live->LiveDrawing())), 3) << "the group gave way to the result";
    EXPECT_EQ(UndoEntryCount(), entries + 2) << "one entry deletes the group, one adds the result";
    EXPECT_FALSE(FileIsThere(group));
    Frame().ShowPage(kActionsPage);
    EXPECT_TRUE(Frame().UndoBut->isEnabled());
    EXPECT_FALSE(Frame().Button3->isVisible()) << "the tree runs the actions";

    Frame().UndoLastAction();
    EXPECT_EQ(ListedIds(), (std::vector<std::string>{"L1", "P1", "S1"}));
    EXPECT_EQ(UndoEntryCount(), entries + 2) << "the undo keeps no entries of its own";
}

TEST_F(SelectionManager, ActionTreeOffersTheCatalogueActionsOfTheLiveLayer) {
    std::filesystem::create_directories(ConfigFolder);
    // Written before SelectThree opens the window, because the tree is filled from this list.
    // Split is offered though the test registers no function for it, while the registered "Fail"
    // isn't listed and so doesn't appear.
    platform::ReplaceFileContent(ConfigFolder + "codes.ini", "[Titles]\r\n3217=Rename\r\n3813=Split\r\n"
                                                             "[live]\r\n3217=Rename\r\n3813=Split\r\n");
    const GroupActionsRegistered registered;
    SelectThree();
    TFastTree* tree = Frame().tree;
    // Opened: "Basic operations" and its four actions, "IDs and labels" and its one, then
    // "Polygon manipulation" and "Split".
    ASSERT_EQ(tree->Items.size(), 9u);
    EXPECT_EQ(tree->Items[0].text, "Basic operations");
    EXPECT_EQ(tree->Items[0].childCount, 4);
    // The heading is item 0 and the manager's own three actions follow, so the first catalogue
    // action is item 4.
    EXPECT_EQ(tree->Items[4].text, "Rename");
    EXPECT_EQ(tree->Items[4].value, 3217);
    EXPECT_EQ(tree->Items[7].text, "Polygon manipulation");
    EXPECT_EQ(tree->Items[8].text, "Split");

    // A click on a leaf runs its action on the group.
    tree->ClickAt(tree->LineHeight * 4 + 1);
    // Four line heights plus one pixel lies just inside the fifth line, which is item 4, Rename.
    EXPECT_EQ(ListedIds(), (std::vector<std::string>{"NL1", "NP1", "NS1"}));
}

TEST_F(SelectionManager, ExportWritesOneQuotedRowPerObject) {
    Add("L1", "0 0, 3 4", ObjectLine, 7);
    // The two awkward IDs check the quoting: a quote inside a field is doubled, and a comma stays
    // part of the quoted field. The type and the figures are written without quotes.
    Add("P\"1", "0 0, 10 0, 10 10, 0 10, 0 0", ObjectPolygon, 2);
    Add("S,1", "50 60", ObjectPoint);
    SelectAllLiveObjects(*live);
    const std::string file = TempFolder() + "group.csv";
    ASSERT_TRUE(ExportGroupAsList(*live, Frame().ListedPositions(), file));
    // Without a style set the style's name is its number.
    EXPECT_EQ(Bytes(file), "id,caption,type,area,length,style,style name\r\n"
                           "\"L1\",\"L1\",line,0,5.00,7,\"7\"\r\n"
                           "\"P\"\"1\",\"P\"\"1\",polygon,100.00,0,2,\"2\"\r\n"
                           "\"S,1\",\"S,1\",point,0,0,0,\"0\"\r\n");
    // An empty group is refused before a file is made.
    EXPECT_FALSE(ExportGroupAsList(*live, {}, TempFolder() + "empty.csv"));
    EXPECT_FALSE(FileIsThere(TempFolder() + "empty.csv"));
}

TEST_F(SelectionManager, ExtentAndCentresComeFromTheListedObjects) {
    // Starting from 1 shows whether a call has touched the values at all.
    double minX = 1, minY = 1, maxX = 1, maxY = 1;
    SelectionExtent(*live, minX, minY, maxX, maxY);
    EXPECT_EQ(minX, 1) << "nothing changes without a window";
    ShowSelectionManager(*live, 0);
    SelectionExtent(*live, minX, minY, maxX, maxY);
    // With a window but nothing listed the extent is inside out, its minimum far above its
    // maximum, so the first real coordinate would replace both. A caller has to recognise this
    // before using it.
    EXPECT_EQ(std::vector<double>({minX, minY, maxX, maxY}),
              std::vector<double>({9.9e32, 9.9e32, -9.9e32, -9.9e32}));
    SelectThree();
    SelectionExtent(*live, minX, minY, maxX, maxY);
    // The union of the three objects: the line and polygon begin at 0,0 and the point at 50,60
    // sets the far corner.
    EXPECT_EQ(std::vector<double>({minX, minY, maxX, maxY}), std::vector<double>({0, 0, 50, 60}));
    double x = 0, y = 0;
    ASSERT_TRUE(SelectionItemCentre(*live, 1, x, y));
    // Item 1 is the polygon from 0 to 10 both ways, so its centre is 5,5. Items count from zero,
    // which makes 3 the first index past the end.
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
    EXPECT_FALSE(SelectionItemCentre(*live, 3, x, y));
    // The selection emptied behind the list: nothing is read past its end.
    live->selection.clear();
    SelectionExtent(*live, minX, minY, maxX, maxY);
    EXPECT_EQ(minX, 9.9e32);
    EXPECT_FALSE(SelectionItemCentre(*live, 1, x, y));
}

TEST_F(SelectionManager, SavingTheGroupExtractsItsRecordsWithLiveData) {
    const std::string list = m_folder.write("fields.txt", "ID,10,C,0\r\nOWNER,10,C,0\r\n");
    const std::string table = m_folder.file("live.dbf");
    std::string error;
    ASSERT_GT(WriteDbfHeader(table, list, &error), 0) << error;
    auto reader = std::make_unique<nDataRead::TdataRead>();
    ASSERT_TRUE(reader->Open(table));
    for (const char* id : {"L1", "P1", "S1"}) {
        const int32_t record = reader->AppendRecord();
        reader->SetText(0, record, id);
        reader->SetText(1, record, std::string("owner of ") + id);
    }
    // The ID column is the key, so records are found by object ID.
    reader->SetKeyColumn(0);
    // The layer takes the table over; after release the reader here is null and must not be used.
    live->SetLiveTable(reader.release());
    SelectThree();
    const bool savedSwitch = PreferenceSwitches.useLiveData;
    PreferenceSwitches.useLiveData = true;
    const std::vector<int32_t> all = Frame().ListedPositions();
    const std::string group = TempFolder() + "group.dra";
    // Reads the first column of a table, the IDs, and closes it again before the next save deals
    // with the same file. A table that can't be opened gives an empty list.
    auto idsOfTable = [](const std::string& file) {
        nDataRead::TdataRead extract;
        std::vector<std::string> ids;
        if (!extract.Open(file))
            return ids;
        for (int32_t record = 0; record < extract.RecordCount(); ++record) {
            std::string id;
            extract.GetText(0, record, id);
            ids.push_back(id);
        }
        extract.Close();
        return ids;
    };
    // P1 is left out of the positions, so its record must be missing from the extract too.
    ASSERT_TRUE(SaveGroupToFile(*live, {all[0], all[2]}, group));
    EXPECT_EQ(idsOfTable(TempFolder() + "group.dbf"), (std::vector<std::string>{"L1", "S1"}));
    EXPECT_FALSE(FileIsThere(TempFolder() + "idlist.txt"));

    platform::ClearRecordedMessages();
    // The answer has to be set before the save, which asks because the first save left group.dbf
    // behind. Clearing the recorded messages makes the count of one refer to this save alone.
    platform::SetNextMessageAnswer(platform::AnswerNo);
    // No declines only the table; the save of the group itself still succeeds.
    ASSERT_TRUE(SaveGroupToFile(*live, {all[1]}, group));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.caption, "Data file exists");
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Overwrite \"" + TempFolder() + "group.dbf\" ?");
    EXPECT_EQ(idsOfTable(TempFolder() + "group.dbf"), (std::vector<std::string>{"L1", "S1"})) << "kept on No";
    PreferenceSwitches.useLiveData = savedSwitch;
}

TEST_F(SelectionManager, CloseForgetsTheWindowAndEmptiesTheSelection) {
    SelectThree();
    // Checked while the window is open, so that its absence below can be put down to the closing.
    ASSERT_TRUE(FileIsThere(TempFolder() + "stats.txt"));
    CloseSelectionManager(*live);
    EXPECT_EQ(SelectionWindowOf(*live), nullptr);
    EXPECT_TRUE(live->selection.empty());
    EXPECT_FALSE(FileIsThere(TempFolder() + "stats.txt"));
    // Without a window the group operations leave the drawing alone.
    const std::string before = Bytes(live->LiveDrawing());
    DeleteSelection(*live);
    EXPECT_EQ(Bytes(live->LiveDrawing()), before);
}

TEST_F(SelectionManager, CopyGroupLivesInAPrivateFolderOfTheUser) {
    std::string path;
    CopyGroupFileName(path);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path, platform::PrivateRuntimeFolder() + "copygroup.dra");
    // lstat doesn't follow a symbolic link, so a link put in place of the folder would fail the
    // directory test.
    struct stat status {};
    ASSERT_EQ(::lstat(platform::PrivateRuntimeFolder().c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // The mask 077 covers the rights of group and others: 0700 leaves 0, while 0750 would leave
    // 050.
    EXPECT_EQ(status.st_mode & 077, 0u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_NE(path, platform::SystemTempFolder() + "copygroup.dra");
}

TEST_F(SelectionManager, ActionTreeGroupsActionsByRangeAndShowsCodesOnRequest) {
    // Each code falls under the heading of its range: 3500 under labels, 3610 under queries, 3813
    // under polygons. In the text a leaf is indented by a tab and carries its code after the bar.
    const std::vector<TgroupActionEntry> actions = {
        {1, "Delete group"}, {3500, "Amend labels and IDs"}, {3610, "Find objects"}, {3813, "Split"}};
    EXPECT_EQ(ActionTreeText(actions, false), "Basic operations\r\n\tDelete group|1\r\n"
                                              "IDs and labels\r\n\tAmend labels and IDs|3500\r\n"
                                              "Spatial queries\r\n\tFind objects|3610\r\n"
                                              "Polygon manipulation\r\n\tSplit|3813\r\n");
    // Codes are shown for 3610 and 3813 but not for 1 and 3500, even when asked for.
    EXPECT_EQ(ActionTreeText(actions, true), "Basic operations\r\n\tDelete group|1\r\n"
                                             "IDs and labels\r\n\tAmend labels and IDs|3500\r\n"
                                             "Spatial queries\r\n\t3610  Find objects|3610\r\n"
                                             "Polygon manipulation\r\n\t3813  Split|3813\r\n");
}

TEST_F(SelectionManager, ActionTreeShowsTheOfferedActionsAndIsCached) {
    ShowSelectionManager(*live, 0);
    TFastTree* tree = Frame().tree;
    // Without a catalogue there are two headings, three basic actions and the one for labels, six
    // items in all.
    ASSERT_EQ(tree->Items.size(), 6u);
    EXPECT_EQ(tree->Items[0].text, "Basic operations");
    EXPECT_EQ(tree->Items[0].childCount, 3);
    EXPECT_EQ(tree->Items[3].text, "Export group as list");
    EXPECT_EQ(tree->Items[4].text, "IDs and labels");
    EXPECT_EQ(tree->Items[5].value, 3500);
    // The text of the tree is kept in this file, and the setting for showing codes is stored
    // beside it in the configuration as "no".
    EXPECT_TRUE(FileIsThere(ConfigFolder + "temp.tre"));
    std::string withNumbers;
    IniText(PathOfConfigFile(), "default", "with numbers", withNumbers);
    EXPECT_EQ(withNumbers, "no");
}

TEST_F(SelectionManager, WindowButtonFindsOnTheFindPageAndClearsElsewhere) {
    Add("A1", "1 1", ObjectPoint);
    Add("A2", "2 2", ObjectPoint);
    ShowSelectionManager(*live, kFindPage);
    // The same button serves all the pages; its text, its state and what a click does change with
    // the page, so the pointer stays good throughout.
    QPushButton* button = SelectionWindowOf(*live)->Button();
    ASSERT_NE(Frame().findPage, nullptr);
    EXPECT_EQ(button->text(), "Find");
    EXPECT_FALSE(button->isEnabled()) << "no search chosen";
    // Choosing a search is what enables the button; this one selects both points.
    Frame().findPage->criteria->setCurrentRow(0);
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(live->selection.size(), 2u);
    EXPECT_EQ(Frame().Lines().size(), 2u) << "the list follows the find";
    Frame().ShowPage(kStatisticsPage);
    EXPECT_EQ(button->text(), "Clear");
    button->click();
    EXPECT_TRUE(live->selection.empty());
}

// The window as the user sees it, compared with a picture kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(SelectionManager, WindowLooksAsBefore) {
    SelectThree();
    TSelectionWindow* window = SelectionWindowOf(*live);
    Frame().ShowPage(kSelectionPage);
    // A fixed page and size keep the grabbed picture comparable with the stored one.
    window->resize(400, 260);
    EXPECT_EQ(testsupport::GoldenMismatch(window->grab().toImage(),
                                          std::string(KTX_LIVE_TEST_DATA) + "/selection_manager.png"),
              "");
}

} // namespace
