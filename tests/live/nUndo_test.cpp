// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nUndo.h"

#include "live/TliveLay.h"
#include "platform/FileSystem.h"
#include "tests/live/LiveFixture.h"
#include "vector/nVector.h"

#include <QAction>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using livetest::HeaderCount;
using livetest::MakeObject;

using livetest::Bytes;

// The count a recount finds, taken on a copy so that the file under test is not rewritten.
int RecountOfCopy(const std::string& path) {
    const std::string copy = path + ".count";
    // The copy is made beside the drawing and removed again after the recount, so the tests see
    // only the drawing's own file.
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    const int count = RecountDrawingObjects(copy);
    std::filesystem::remove(copy);
    return count;
}

// Appends an object behind the last record the way the editing tools do, through the drawing
// writer, and answers its position.
int64_t AppendRaw(const std::string& path, gobRec* object) {
    // No record begins before 24, so an empty drawing gives 24 and one of 300 bytes gives 300. The
    // file must exist, because file_size throws otherwise.
    const int64_t position = std::max<int64_t>(std::filesystem::file_size(path), 24);
    // This way past the layer adds no undo entry, so the tests that use it have to make the
    // journal calls themselves.
    draFileRecPtr file;
    EXPECT_TRUE(OpenDrawingForAppend(file, path));
    file->position = position;
    EXPECT_TRUE(WriteDrawingObject(file.get(), object));
    // Closed before the position is returned, because the tests go on to read the file by its
    // name.
    CloseDrawingFile(file);
    return position;
}

// Gives each test a live layer with number 1 and reaches its drawing both through the layer and as
// raw bytes. The tests share one pattern: keep the bytes, change the drawing, undo, and demand the
// same bytes again. An undo entry holds the drawing's earlier length and the patches for records
// changed in place, or stands for a snapshot of the whole file, and the journal itself is global
// and not part of the layer.
class UndoJournal : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        live.SetNumber(1);
    }

public:
    // These members are public because the operations below receive the fixture as an
    // UndoJournal&, and a derived test class may not reach protected members through a reference
    // to its base.
    const std::string& Drawing() const { return live.LiveDrawing(); }
    int64_t Add(const std::string& id, const std::string& coordinates, uint8_t kind = ObjectPolygon) {
        gobRecPtr object = MakeObject(kind, id, coordinates);
        // Worked out before the object is added, while the end of the file is still the place
        // where its record will begin.
        const int64_t position = std::max<int64_t>(Size(), 24);
        live.AddObject(object.get());
        return position;
    }
    // Answers 0 while there is no drawing yet, so that Add also works for the very first object.
    int64_t Size() const { return FileIsThere(Drawing()) ? std::filesystem::file_size(Drawing()) : 0; }

    TliveLay live;
};

struct Operation {
    const char* label;
    // The number the journal must report through UndoLastType once the operation has run.
    int16_t type;
    // Changes the live drawing that holds the three objects at a, b and c.
    std::function<void(UndoJournal&, TliveLay&, int64_t a, int64_t b, int64_t c)> run;
};

// Each operation begins with the bytes the one before it has restored. That is why the positions
// a, b and c hold throughout, and why one failed undo ends the test instead of spoiling the rest.
TEST_F(UndoJournal, EveryChangeUndoesToTheSameBytesAndKeepsTheHeaderCount) {
    const int64_t a = Add("A", "0 0, 10 0, 10 10, 0 10, 0 0");
    const int64_t b = Add("B", "20 0, 30 0, 30 10, 20 10, 20 0");
    const int64_t c = Add("C", "100 100, 150 120", ObjectLine);

    const Operation operations[] = {
        {"add", 1,
         [](UndoJournal& t, TliveLay&, int64_t, int64_t, int64_t) { t.Add("D", "500 500", ObjectPoint); }},
        {"edit", 5,
         [](UndoJournal&, TliveLay& live, int64_t a, int64_t, int64_t) {
             // BeginEditObject takes no arguments: it works on the current object and its
             // position, so both are set first.
             live.current = live.ReadObjectAt(a);
             live.currentPosition = a;
             live.BeginEditObject();
             gobRecPtr moved = MakeObject(ObjectPolygon, "A", "-40 -40, 10 0, 10 10, 0 10, -40 -40");
             live.WriteObject(moved.get(), 5);
         }},
        {"delete group", 2,
         [](UndoJournal&, TliveLay& live, int64_t a, int64_t, int64_t c) {
             for (const int64_t position : {a, c}) {
                 // Read before the record is deleted, because the pending patch needs the kind in
                 // order to bring the object back.
                 gobRecPtr object = live.ReadObjectAt(position);
                 live.DeleteObjectAt(position);
                 UndoAddPending(static_cast<int32_t>(position), object->kind);
             }
             // Both deletions are pending until this call, which makes one entry of them, so a
             // single undo brings back the two objects.
             live.CloseDeleteGroup();
         }},
        {"cut", 4,
         [](UndoJournal& t, TliveLay& live, int64_t a, int64_t, int64_t) {
             live.DeleteObjectAt(a);
             UndoAddPending(static_cast<int32_t>(a), ObjectPolygon);
             // The length before the pieces are appended. The group is closed only after them,
             // when the size of the file would already include both.
             const int32_t marked = static_cast<int32_t>(t.Size());
             gobRecPtr left = MakeObject(ObjectPolygon, "A1", "0 0, 5 0, 5 10, 0 10, 0 0");
             gobRecPtr right = MakeObject(ObjectPolygon, "A2", "5 0, 10 0, 10 10, 5 10, 5 0");
             AppendRaw(live.LiveDrawing(), left.get());
             AppendRaw(live.LiveDrawing(), right.get());
             UndoCloseGroup(marked, 4);
         }},
        {"join", 6,
         [](UndoJournal& t, TliveLay& live, int64_t a, int64_t b, int64_t) {
             const int32_t before = static_cast<int32_t>(t.Size());
             live.DeleteObjectAt(a);
             live.DeleteObjectAt(b);
             UndoAddPending(static_cast<int32_t>(a), ObjectPolygon);
             UndoAddPending(static_cast<int32_t>(b), ObjectPolygon);
             // Here the group is closed before the new object is appended, the other way round
             // from the cut. Both work because the length passed is the one from before the
             // change.
             UndoCloseGroup(before, 6);
             gobRecPtr joined = MakeObject(ObjectPolygon, "A", "0 0, 30 0, 30 10, 0 10, 0 0");
             AppendRaw(live.LiveDrawing(), joined.get());
         }},
        {"snap", 8,
         [](UndoJournal& t, TliveLay& live, int64_t a, int64_t b, int64_t) {
             // The header is kept and the group opened while the drawing is still untouched; the
             // patches follow as the records are deleted. After the first deletion neither could
             // be taken from the old state any more.
             UndoKeepHeader(live.LiveDrawing());
             UndoOpenGroup(static_cast<int32_t>(t.Size()), 8);
             live.DeleteObjectAt(b);
             UndoSetPending(static_cast<int32_t>(b), 2);
             live.DeleteObjectAt(a);
             gobRecPtr snapped = MakeObject(ObjectPolygon, "A", "0 0, 20 0, 20 10, 0 10, 0 0");
             AppendRaw(live.LiveDrawing(), snapped.get());
             UndoRecord(static_cast<int32_t>(a), 2, 0, 0);
         }},
        {"snapshot", 9,
         [](UndoJournal&, TliveLay& live, int64_t, int64_t, int64_t) {
             // Moving rewrites each record, which an earlier length and a few patches could not
             // take back, so the whole file is kept. A failed ASSERT here leaves only the lambda,
             // not the test.
             ASSERT_TRUE(UndoSnapshot(live.LiveDrawing(), "Move live layer"));
             // The whole drawing written anew, every object moved.
             const std::string moved = TempFolder() + "moved.dra";
             Tvector out;
             ASSERT_TRUE(out.CreateFile(moved));
             live.ForEachObject([&](const gobRec& object, int64_t) {
                 gobRecPtr copy = CloneObject(&object);
                 for (gobNodeRec* node = copy->first.get(); node; node = node->next.get())
                     node->x = Real48(node->x.ToDouble() + 1000);
                 // The nodes have just been moved by 1000 in x, so the extents stored with the
                 // object have to be worked out again before it is written.
                 RecalcObjectExtents(copy.get());
                 out.WriteObject(copy.get());
             });
             out.Close();
             // The new file takes the drawing's place only after it has been closed and is
             // complete.
             std::filesystem::rename(moved, live.LiveDrawing());
         }},
        {"add file", 3,
         [](UndoJournal&, TliveLay& live, int64_t, int64_t, int64_t) {
             // A file of two points is added in one go and must come out as a single entry.
             const std::string other = TempFolder() + "other.dra";
             Tvector out;
             ASSERT_TRUE(out.CreateFile(other));
             for (const char* id : {"X", "Y"}) {
                 gobRecPtr object = MakeObject(ObjectPoint, id, "-300 700");
                 out.WriteObject(object.get());
             }
             out.Close();
             live.AddFile(other);
         }},
    };

    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.label);
        const std::string before = Bytes(Drawing());
        const int entries = UndoEntryCount();
        operation.run(*this, live, a, b, c);
        const std::string after = Bytes(Drawing());
        // An operation that did nothing would make the comparison after the undo succeed for no
        // reason.
        ASSERT_NE(after, before);
        // The header's count has to be right after the change as well, not only after the undo.
        EXPECT_EQ(HeaderCount(after), RecountOfCopy(Drawing()));
        // However many records an operation touches, it makes one entry, so one undo takes all of
        // it back.
        ASSERT_EQ(UndoEntryCount(), entries + 1);
        EXPECT_EQ(UndoLastType(), operation.type);
        ASSERT_TRUE(UndoLast(Drawing()));
        EXPECT_EQ(Bytes(Drawing()), before);
        EXPECT_EQ(UndoEntryCount(), entries);
        EXPECT_EQ(UndoPendingCount(), 0);
    }
    EXPECT_EQ(UndoSnapshotCount(), 0);
    EXPECT_FALSE(FileIsThere(TempFolder() + "undo1dra"));
}

TEST_F(UndoJournal, UndoingEveryAddInTurnWalksBackToAnEmptyLayer) {
    std::vector<std::string> states;
    for (const char* id : {"A", "B", "C"}) {
        // Taken before each add, so states[i] is the drawing with i objects.
        states.push_back(Bytes(Drawing()));
        Add(id, "1 1, 2 2", ObjectLine);
        EXPECT_EQ(HeaderCount(Bytes(Drawing())), RecountOfCopy(Drawing()));
    }
    const std::string full = Bytes(Drawing());
    // A char may be signed, and 240 would then read as -16; the cast makes the comparison hold on
    // every platform.
    EXPECT_EQ(static_cast<uint8_t>(full[0]), 240);
    // Runs for i = 2 and i = 1. The index is unsigned, so it is tested before it is lowered, and
    // states[0] is left out because the last undo removes the file itself.
    for (size_t i = states.size(); i-- > 1;) {
        live.Undo();
        EXPECT_EQ(Bytes(Drawing()), states[i]) << i;
        EXPECT_EQ(static_cast<uint8_t>(Bytes(Drawing())[0]), 240);
    }
    // The first object ever added had saved length 0: its undo deletes the drawing.
    live.Undo();
    EXPECT_FALSE(live.HasContent());
    EXPECT_EQ(UndoEntryCount(), 0);
    // With no entry left, an undo answers false.
    EXPECT_FALSE(UndoLast(Drawing()));
}

TEST_F(UndoJournal, AnEditGivesTheSupersededRecordItsKindBackAndDropsTheCopy) {
    const int64_t a = Add("A", "0 0, 10 0, 10 10, 0 0");
    Add("B", "3 3", ObjectPoint);
    const std::string before = Bytes(Drawing());
    live.current = live.ReadObjectAt(a);
    live.currentPosition = a;
    live.BeginEditObject();
    // The byte after the record's start holds its kind. It is 0 during the edit, so the record no
    // longer counts and the header falls from 2 to 1.
    EXPECT_EQ(static_cast<uint8_t>(Bytes(Drawing())[a + 1]), 0);
    EXPECT_EQ(HeaderCount(Bytes(Drawing())), 1);
    // An abandoned edit puts the record back as it was.
    live.CancelEdit();
    EXPECT_EQ(Bytes(Drawing()), before);

    live.current = live.ReadObjectAt(a);
    live.currentPosition = a;
    live.BeginEditObject();
    gobRecPtr amended = MakeObject(ObjectPolygon, "A", "0 0, 20 0, 20 20, 0 0");
    live.WriteObject(amended.get(), 5);
    // The amended object is a new record behind the others, and the old one stays in the file
    // uncounted: still two objects.
    EXPECT_EQ(live.ObjectCount(), 2);
    std::string caption;
    UndoCaption(caption);
    EXPECT_EQ(caption, "edit object");
    live.Undo();
    EXPECT_EQ(Bytes(Drawing()), before);
}

TEST_F(UndoJournal, ARunOfObjectsIsTakenBackWithTheNextRecordedChange) {
    Add("A", "0 0, 1 1", ObjectLine);
    const std::string before = Bytes(Drawing());
    for (const char* id : {"P1", "P2"}) {
        gobRecPtr piece = MakeObject(ObjectLine, id, "5 5, 6 6");
        // Type 10 writes the object without an undo entry.
        live.WriteObject(piece.get(), 10);
    }
    EXPECT_EQ(UndoEntryCount(), 1); // the run records nothing of its own
    Add("Q", "7 7", ObjectPoint);
    EXPECT_EQ(UndoEntryCount(), 2);
    // Q's entry reaches back to the length before P1, so this one undo removes P1, P2 and Q and
    // leaves only A.
    live.Undo();
    EXPECT_EQ(Bytes(Drawing()), before);
}

TEST_F(UndoJournal, AnUndoThatCannotOpenItsFileSaysSoAndKeepsTheEntry) {
    Add("A", "0 0, 1 1", ObjectLine);
    Add("B", "2 2, 3 3", ObjectLine);
    const std::string bytes = Bytes(Drawing());
    std::filesystem::remove(Drawing());
    // A folder under the drawing's name cannot be opened as a file, which makes the undo fail
    // without touching the journal.
    std::filesystem::create_directory(Drawing());
    EXPECT_FALSE(UndoLast(Drawing()));
    // The entry must survive the failure, so that the same undo can be tried again once the file
    // is back.
    EXPECT_EQ(UndoEntryCount(), 2);
    std::filesystem::remove(Drawing());
    std::ofstream(Drawing(), std::ios::binary) << bytes;
    EXPECT_TRUE(UndoLast(Drawing()));
    EXPECT_EQ(UndoEntryCount(), 1);
}

TEST_F(UndoJournal, SnapshotsAreRestoredLastFirstAndTheirFilesGo) {
    Add("A", "0 0, 1 1", ObjectLine);
    const std::string first = Bytes(Drawing());
    ASSERT_TRUE(UndoSnapshot(Drawing(), "Move live layer"));
    Add("B", "2 2, 3 3", ObjectLine);
    UndoDropLast(); // the add is forgotten, its bytes stay
    const std::string second = Bytes(Drawing());
    ASSERT_TRUE(UndoSnapshot(Drawing(), "Revolve live layer"));
    // Stands in for the change that would follow a snapshot. Any difference will do, since the
    // undo puts the whole file back.
    std::ofstream(Drawing(), std::ios::binary | std::ios::app) << "moved";
    std::string caption;
    UndoCaption(caption);
    EXPECT_EQ(caption, "Revolve live layer");
    ASSERT_TRUE(UndoLast(Drawing()));
    EXPECT_EQ(Bytes(Drawing()), second);
    // Snapshot files are numbered from 1 as they are taken, and undoing one removes its file and
    // leaves the earlier ones.
    EXPECT_FALSE(FileIsThere(TempFolder() + "undo2dra"));
    ASSERT_TRUE(UndoLast(Drawing()));
    // The second undo also takes away B, though its own entry was dropped, because the first
    // snapshot was taken before B was added.
    EXPECT_EQ(Bytes(Drawing()), first);
    EXPECT_FALSE(FileIsThere(TempFolder() + "undo1dra"));
}

TEST_F(UndoJournal, ClearingDeletesEverySnapshot) {
    Add("A", "0 0, 1 1", ObjectLine);
    // The drawing does not change between the calls, yet each snapshot gets a file and an entry of
    // its own.
    for (const char* caption : {"one", "two", "three"})
        ASSERT_TRUE(UndoSnapshot(Drawing(), caption));
    for (const char* name : {"undo1dra", "undo2dra", "undo3dra"})
        EXPECT_TRUE(FileIsThere(TempFolder() + name)) << name;
    UndoClear();
    for (const char* name : {"undo1dra", "undo2dra", "undo3dra"})
        EXPECT_FALSE(FileIsThere(TempFolder() + name)) << name;
    EXPECT_EQ(UndoEntryCount(), 0);
    // There is nothing to copy, so the answer is false and no entry is made that could not be
    // undone.
    EXPECT_FALSE(UndoSnapshot(TempFolder() + "missing.dra", "none there"));
    EXPECT_EQ(UndoEntryCount(), 0);
}

TEST(UndoCaptions, FollowTheLastEntryAndTheMenuItemShowsThem) {
    testsupport::QtTestApp();
    // The journal is shared by the whole program and may hold entries of earlier tests, while the
    // first caption needs an empty one.
    UndoClear();
    std::string caption;
    UndoCaption(caption);
    EXPECT_EQ(caption, "none");
    QAction item(nullptr);
    UndoMenuItem(&item);
    EXPECT_FALSE(item.isVisible());

    struct Row {
        int16_t type;
        int patches;
        const char* caption;
    };
    const Row rows[] = {
        {1, 1, "add object"},  {1, 2, "add group"}, {2, 1, "delete object"},     {2, 3, "delete group"},
        {3, 1, "add file"},    {4, 2, "cut"},       {5, 1, "edit object"},       {6, 2, "join"},
        {7, 1, "vertex edit"}, {8, 1, "snap"},      {12, 1, "unknown operation"}};
    for (const Row& row : rows) {
        // The number of patches chooses between the words: type 1 with one patch is "add object",
        // with two "add group". No drawing is involved, so the positions are free numbers.
        for (int i = 0; i < row.patches; ++i)
            UndoAddPending(100 + i, 2);
        // Closing the group uses up the pending patches, so each row starts from none.
        UndoCloseGroup(500, row.type);
        UndoCaption(caption);
        EXPECT_EQ(caption, row.caption) << row.type << "/" << row.patches;
    }
    // A group with nothing pending leaves no entry: the caption stays.
    const int entries = UndoEntryCount();
    UndoCloseGroup(600, 2);
    EXPECT_EQ(UndoEntryCount(), entries);
    UndoCaption(caption);
    EXPECT_EQ(caption, "unknown operation");
    // The item is given the caption only when it is refreshed, so the call is repeated after the
    // journal has changed.
    UndoMenuItem(&item);
    EXPECT_TRUE(item.isVisible());
    EXPECT_EQ(item.text().toStdString(), "Undo last \"unknown operation\"");
    // Leaves no entries behind for tests that run later in the same program.
    UndoClear();
}

} // namespace
