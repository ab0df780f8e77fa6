// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/TliveLay.h"

#include "app/nMapPanel.h"
#include "base/bPolyIni.h"
#include "data/nDataRead.h"
#include "live/nLiveFields.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "vector/nVector.h"

#include <QImage>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using livetest::HeaderCount;
using livetest::MakeObject;

using livetest::Bytes;

// Exercises a live layer against real files in the test's temporary folder, comparing bytes,
// counts and pixels with known values. Objects are appended to the drawing, and the byte position
// where a record starts is the key by which it is later deleted, read or selected. The tests
// follow that position through hit files into the selection, and also cover markers, overlays,
// saving, merging, undo and clearing. Add must be used for objects whose position is needed,
// because it works out the position before the write.
class LiveLayer : public livetest::LiveTest {
protected:
    // The number becomes part of the file names, as in KTlive3.dra, which the first test checks.
    void SetUp() override {
        LiveTest::SetUp();
        live.SetNumber(3);
    }
    // Records are appended, so the new one starts at the present file size. Without a file it
    // starts at 24, just behind the header. The returned position stays valid after a deletion,
    // which marks the record in place rather than moving others.
    int64_t Add(const std::string& id, const std::string& coordinates, uint8_t kind) {
        const int64_t position =
            FileIsThere(live.LiveDrawing()) ? std::filesystem::file_size(live.LiveDrawing()) : 24;
        gobRecPtr object = MakeObject(kind, id, coordinates);
        live.AddObject(object.get());
        return position;
    }
    // Address keys count from 1 while the vector counts from 0, hence the i + 1. The same file
    // name is used on each call.
    std::string WriteHitFile(const std::vector<int64_t>& addresses) {
        const std::string file = TempFolder() + "hits.ini";
        IniWriteInteger(file, "step 1", "objects", static_cast<int64_t>(addresses.size()));
        for (size_t i = 0; i < addresses.size(); ++i)
            IniWriteInteger(file, "step 1", "address " + std::to_string(i + 1), addresses[i]);
        return file;
    }

    TliveLay live;
};

// Setting the same number again starts afresh: the drawing is kept as recover.dra in the data
// folder, while the history is dropped.
TEST_F(LiveLayer, NumberingNamesItsFilesAndMovesAnOldDrawingAside) {
    EXPECT_EQ(live.LiveDrawing(), TempFolder() + "KTlive3.dra");
    EXPECT_EQ(live.LineCompanion(), TempFolder() + "KTline3.dra");
    EXPECT_EQ(live.HistoryFile(), TempFolder() + "KTlive3.txt");
    std::string value;
    IniText(live.ProjectFile(), "Map-layer 1", "mode", value);
    EXPECT_EQ(value, "-2");
    IniText(live.ProjectFile(), "Map-layer 1", "label", value);
    EXPECT_EQ(value, "No label");
    IniText(live.ProjectFile(), "process", "live layer", value);
    EXPECT_EQ(value, live.LiveDrawing());

    Add("A", "0 0, 5 5", ObjectLine);
    // Gives the history file content, so that its absence after the second SetNumber means
    // something.
    live.Log("something");
    ASSERT_TRUE(live.HasContent());
    const std::string bytes = Bytes(live.LiveDrawing());
    live.SetNumber(3);
    EXPECT_FALSE(live.HasContent());
    EXPECT_EQ(Bytes(TempDataFolder + "recover.dra"), bytes);
    EXPECT_FALSE(FileIsThere(live.HistoryFile()));
}

// The kind is the second byte of a record. Deleting sets it to 0 and lowers the header count, and
// readers then skip the record.
TEST_F(LiveLayer, WritesAppendAndDeletesMarkTheKindByteAndLowerTheCount) {
    const int64_t a = Add("A", "0 0, 10 0, 10 10, 0 0", ObjectPolygon);
    const int64_t b = Add("B", "50 50", ObjectPoint);
    std::string bytes = Bytes(live.LiveDrawing());
    EXPECT_EQ(static_cast<uint8_t>(bytes[a + 1]), ObjectPolygon);
    EXPECT_EQ(static_cast<uint8_t>(bytes[b + 1]), ObjectPoint);
    EXPECT_EQ(HeaderCount(bytes), 2);
    EXPECT_EQ(live.currentPosition, b);
    EXPECT_EQ(GetObjectString(live.current->id), "B");

    // Positions inside the header and past the end change nothing.
    for (const int64_t position : {int64_t{0}, int64_t{23}, static_cast<int64_t>(bytes.size())})
        live.DeleteObjectAt(position);
    // The header takes bytes 0 to 23, and bytes.size() is the first position past the end, so the
    // loop tries both limits.
    EXPECT_EQ(Bytes(live.LiveDrawing()), bytes);
    live.DeleteObjectAt(a);
    bytes = Bytes(live.LiveDrawing());
    EXPECT_EQ(static_cast<uint8_t>(bytes[a + 1]), 0);
    EXPECT_EQ(HeaderCount(bytes), 1);
    EXPECT_EQ(live.ObjectCount(), 1);
    // Deleting it again does not lower the count twice.
    live.DeleteObjectAt(a);
    EXPECT_EQ(HeaderCount(Bytes(live.LiveDrawing())), 1);
    EXPECT_EQ(live.ReadObjectAt(a), nullptr);

    // A caller's own pass reads the live objects only.
    ASSERT_TRUE(live.OpenToRead());
    gobRecPtr object = NewObjectRecord();
    ASSERT_TRUE(live.ReadNext(object.get()));
    EXPECT_EQ(GetObjectString(object->id), "B");
    EXPECT_FALSE(live.ReadNext(object.get()));
    live.CloseFile();
    // After CloseFile a read answers false, just as it does at the end of the drawing.
    EXPECT_FALSE(live.ReadNext(object.get()));

    std::ifstream history(live.HistoryFile());
    std::string line;
    std::getline(history, line);
    EXPECT_NE(line.find(" object A "), std::string::npos) << line;
}

// The rows build on each other: each mode works on the selection left by the row before, so their
// order matters.
TEST_F(LiveLayer, HitFilesReplaceAppendToAndRemoveFromTheSelection) {
    const int64_t a = Add("A", "0 0, 10 0, 10 10, 0 0", ObjectPolygon);
    const int64_t b = Add("B", "50 50", ObjectPoint);
    const int64_t c = Add("C", "1 1, 2 3", ObjectLine);
    struct Row {
        const char* label;
        std::vector<int64_t> addresses;
        int mode;
        std::vector<int64_t> expected;
    };
    // Mode 0 replaces, 1 appends and 2 removes. Appending keeps duplicates, so b is in twice, and
    // a single b in the removing file takes both out. In the last row 5 lies inside the header and
    // 99999 past the end, which leaves c alone.
    const Row rows[] = {
        {"replace", {a, c}, 0, {a, c}},
        {"append", {b, b}, 1, {a, c, b, b}},
        {"remove all with a position", {b}, 2, {a, c}},
        {"replace skips what is not a record", {c, 5, 99999}, 0, {c}},
    };
    for (const Row& row : rows) {
        live.ReadHitFile(WriteHitFile(row.addresses), row.mode);
        std::vector<int64_t> positions;
        for (const ThitRec& entry : live.selection)
            positions.push_back(entry.position);
        EXPECT_EQ(positions, row.expected) << row.label;
    }
    live.ReadHitFile(WriteHitFile({a}), 0);
    const ThitRec& entry = live.selection.front();
    EXPECT_EQ(entry.kind, ObjectPolygon);
    EXPECT_EQ(entry.id, "A");
    EXPECT_EQ(entry.source, 0);
    EXPECT_EQ(entry.selected, 1);
    EXPECT_FLOAT_EQ(entry.maxX, 10.0f);
    // A deleted object loses its selected flag.
    live.DeleteObjectAt(a);
    // The entry stays in the selection with its flag at 0, so code that walks the selection has to
    // look at the flag.
    EXPECT_EQ(live.selection.front().selected, 0);
}

// A marker without a name gets its place in the list, counted from 1. The third is therefore "3",
// although the second was named "Well".
TEST_F(LiveLayer, MarkersAreNamedFoundAndSavedAndLoadedWithTheirNames) {
    std::string given;
    live.AddMarker("", given, 100, 100);
    EXPECT_EQ(given, "1");
    live.AddMarker("Well", given, 200, 100);
    EXPECT_EQ(given, "Well");
    live.AddMarker("", given, 300, 100);
    EXPECT_EQ(given, "3");

    live.metresPerPixel = 2; // pick box half size 3 x 2 = 6 ground units
    // The marker is at (200, 100), so this point is 5 and 3 units off, both under 6. At 206 the
    // distance is exactly 6, which no longer counts as a hit.
    EXPECT_EQ(live.MarkerAt(live.markers, 205, 97), 1);
    EXPECT_EQ(live.MarkerAt(live.markers, 206, 100), -1); // on the edge of the box
    EXPECT_EQ(live.MarkerAt({}, 100, 100), -1);

    const std::string file = TempFolder() + "markers.dra";
    live.SaveMarkers(file);
    // Loading over markers already there keeps points and names in step.
    live.ClearMarkers();
    live.AddMarker("Old", given, 1, 1);
    live.LoadMarkers(file);
    // Three and not four: loading replaces "Old" instead of adding to it.
    ASSERT_EQ(live.markers.size(), 3u);
    ASSERT_EQ(live.markerNames.size(), 3u);
    EXPECT_EQ(live.markerNames[1], "Well");
    EXPECT_DOUBLE_EQ(live.markers[1].x, 200);
    EXPECT_EQ(live.markerNames[2], "3");
    EXPECT_DOUBLE_EQ(live.markers[2].x, 300);
}

// With the centre at (1000, 500) and 1 metre per pixel on a 200 x 100 panel, ground (950, 500)
// falls on column 100 - 50 = 50, row 50. The hidden marker would fall on column 150, so each half
// of the picture tests one marker.
TEST_F(LiveLayer, OverlaysDrawBalloonsForShownMarkersAndHatchFoundObjects) {
    TMapPanel panel(nullptr);
    panel.resize(200, 100);
    live.panel = &panel;
    live.centreX = 1000;
    live.centreY = 500;
    live.metresPerPixel = 1;
    std::string given;
    live.AddMarker("shown", given, 950, 500); // column 50, row 50
    live.AddMarker("hidden", given, 1050, 500);
    // This flag bit keeps a marker from being drawn.
    live.markers[1].flags = 0x80;
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The canvas lives only in this block, so painting has ended before the pixels are read.
        platform::PainterCanvas canvas(&image);
        live.DrawMarkers(canvas);
    }
    // Near red is enough, which leaves room for blended edges.
    auto isRed = [&](int x, int y) {
        const QRgb pixel = image.pixel(x, y);
        return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
    };
    auto redPixels = [&](int left, int right) {
        int count = 0;
        for (int x = left; x < right; ++x)
            for (int y = 0; y < 100; ++y)
                count += isRed(x, y) ? 1 : 0;
        return count;
    };
    EXPECT_GT(redPixels(20, 100), 100);
    EXPECT_EQ(redPixels(100, 200), 0);
    EXPECT_FALSE(isRed(50, 55)); // below the point: the balloon stands above it

    Tvector found;
    ASSERT_TRUE(found.CreateFile(TempFolder() + "found.dra"));
    gobRecPtr line = MakeObject(ObjectLine, "F", "920 480, 1080 480");
    found.WriteObject(line.get());
    // Closed first, so that the layer finds a complete file when it looks for found objects.
    found.Close();
    ASSERT_TRUE(live.HasFound());
    image.fill(Qt::white);
    {
        platform::PainterCanvas canvas(&image);
        live.DrawFound(canvas);
    }
    // Ground height 480 is 20 below the centre, so the line runs along row 70 from column 20 to
    // 180. The scan takes rows 66 to 74 to catch the hatching around it.
    int hatched = 0;
    for (int x = 20; x < 180; ++x)
        for (int y = 66; y < 75; ++y)
            hatched += isRed(x, y) ? 1 : 0;
    EXPECT_GT(hatched, 100);
    EXPECT_FALSE(isRed(100, 20));
    // The panel is a local and goes before the fixture's layer does, so the layer must not keep
    // its address.
    live.panel = nullptr;
}

// False here means that nothing was saved, not that the file is missing: an empty layer still
// produces the target.
TEST_F(LiveLayer, SavingAnEmptyLayerMakesTheFileAndAnswersFalse) {
    const std::string target = TempFolder() + "saved.dra";
    EXPECT_FALSE(live.SaveToFile(target));
    EXPECT_TRUE(FileIsThere(target));
    Add("A", "0 0, 5 5", ObjectLine);
    const int64_t b = Add("B", "7 7", ObjectPoint);
    EXPECT_TRUE(live.SaveToFile(target));
    Tvector saved;
    ASSERT_TRUE(saved.Open(target));
    EXPECT_EQ(saved.CountKind(ObjectLine) + saved.CountKind(ObjectPoint), 2);
    saved.Close();

    // Only B is selected, so the unselected file must hold A and then end.
    live.ReadHitFile(
        [&] {
            const std::string file = TempFolder() + "hits.ini";
            IniWriteInteger(file, "step 1", "objects", 1);
            IniWriteInteger(file, "step 1", "address 1", b);
            return file;
        }(),
        0);
    const std::string unselected = TempFolder() + "nothit.dra";
    live.WriteUnselected(unselected);
    Tvector rest;
    ASSERT_TRUE(rest.Open(unselected));
    gobRecPtr object = NewObjectRecord();
    ASSERT_TRUE(rest.ReadObject(object.get()));
    EXPECT_EQ(GetObjectString(object->id), "A");
    EXPECT_FALSE(rest.ReadObject(object.get()));
}

// The live table is attached before any file is added, because the record counts below depend on
// it. Two files of two polygons give four objects and four records.
TEST_F(LiveLayer, AddingFilesMergesThemWithRecordsAndClearingStartsAfresh) {
    IniWriteInteger(Config(), "default live fields", "fields", 2);
    IniWriteText(Config(), "default live fields", "field 1", "ID,15,C,0");
    IniWriteText(Config(), "default live fields", "field 2", "NOTE,20,C,0");
    live.SetLiveTable(OpenLiveTable());
    ASSERT_NE(live.LiveTable(), nullptr);

    const std::string file = TempFolder() + "parish.dra";
    {
        Tvector out;
        ASSERT_TRUE(out.CreateFile(file));
        for (const char* id : {"P1", "P2"}) {
            gobRecPtr object = MakeObject(ObjectPolygon, id, "0 0, 10 0, 10 10, 0 0");
            out.WriteObject(object.get());
        }
        // The drawing is closed before AddFile reads it and before its bytes are compared.
        out.Close();
    }
    live.AddFile(file); // becomes the live drawing
    // Into an empty layer the file goes over byte for byte and leaves no undo entry. The second,
    // merging call leaves exactly one, and undoing it brings those same bytes back.
    EXPECT_EQ(Bytes(live.LiveDrawing()), Bytes(file));
    EXPECT_EQ(UndoEntryCount(), 0);
    live.AddFile(file); // merged behind what is there, one undo entry
    EXPECT_EQ(live.ObjectCount(), 4);
    EXPECT_EQ(UndoEntryCount(), 1);
    EXPECT_EQ(live.LiveTable()->RecordCount(), 4);
    EXPECT_EQ(live.LastAddedFile(), file);
    live.Undo();
    EXPECT_EQ(Bytes(live.LiveDrawing()), Bytes(file));

    live.Clear();
    EXPECT_FALSE(live.HasContent());
    EXPECT_EQ(live.LiveTable()->RecordCount(), 0);
    EXPECT_EQ(live.currentPosition, 0);
    EXPECT_EQ(UndoEntryCount(), 0);
    EXPECT_FALSE(FileIsThere(live.HistoryFile()));
    std::string restored;
    IniText(Config(), "live fields", "field 2", restored);
    // Clearing fills the "live fields" section from the defaults written at the start of this
    // test.
    EXPECT_EQ(restored, "NOTE,20,C,0");
}

// An undo that cannot be carried out says so and leaves the journal and the drawing as they were;
// it never goes on to clear the layer.
TEST_F(LiveLayer, AFailedUndoSaysSoAndKeepsTheJournalAndTheDrawing) {
    // Each case takes away a file that the undo needs, after the journal has been filled.
    struct Case {
        const char* label;
        std::function<void(TliveLay&)> breakUndo;
    };
    const std::vector<Case> cases = {
        {"drawing gone", [](TliveLay& layer) { std::filesystem::remove(layer.LiveDrawing()); }},
        {"snapshot gone",
         [](TliveLay& layer) {
             // A failed assertion here leaves only the lambda, not the test around it.
             ASSERT_TRUE(UndoSnapshot(layer.LiveDrawing(), "Move live layer"));
             std::filesystem::remove(TempFolder() + "undo1dra");
         }},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        // Both cases share one layer, so the journal and drawing of the case before have to go
        // first.
        live.Clear();
        Add("A", "0 0, 10 0, 10 10, 0 0", ObjectPolygon);
        Add("B", "20 0, 30 0, 30 10, 20 0", ObjectPolygon);
        entry.breakUndo(live);
        const int entries = UndoEntryCount();
        // The two adds must have left entries, or an unchanged journal would prove nothing.
        ASSERT_GE(entries, 2);
        const std::string before = Bytes(live.LiveDrawing());
        // In the first case the drawing is already gone, so its existence is compared as well as
        // its bytes: a failed undo must not create it.
        const bool existed = FileIsThere(live.LiveDrawing());
        // Emptied here so that the single message expected below can only come from the undo.
        platform::ClearRecordedMessages();

        live.Undo();

        EXPECT_EQ(UndoEntryCount(), entries);
        EXPECT_EQ(FileIsThere(live.LiveDrawing()), existed);
        EXPECT_EQ(Bytes(live.LiveDrawing()), before);
        ASSERT_EQ(platform::RecordedMessages().size(), 1u);
        EXPECT_NE(platform::RecordedMessages()[0].request.text.find("could not be undone"),
                  std::string::npos);
    }
}

TEST_F(LiveLayer, ASaveThatCannotBeWrittenAnswersFalseAndKeepsTheOldFile) {
    Add("A", "0 0, 10 0, 10 10, 0 0", ObjectPolygon);
    Add("B", "20 0, 30 0, 30 10, 20 0", ObjectPolygon);
    const std::string target = TempFolder() + "saved.dra";
    ASSERT_TRUE(live.SaveToFile(target));
    const std::string old = Bytes(target);
    // The third object makes the layer differ from the saved file, so a target with the old bytes
    // shows that the failed save did not touch it.
    Add("C", "40 0, 50 0, 50 10, 40 0", ObjectPolygon);
    {
        // 30 bytes leave room for the 24-byte header but not for three polygons, so the write
        // breaks off partway. The limit is confined to this block, and the checks after it run
        // without it.
        testsupport::FileSizeLimit limit(30);
        if (!limit.Active())
            GTEST_SKIP() << "the file size limit cannot be set here";
        EXPECT_FALSE(live.SaveToFile(target));
    }
    EXPECT_EQ(Bytes(target), old);
    // The failed save must not cost the layer itself any objects.
    EXPECT_EQ(live.ObjectCount(), 3);
}

} // namespace
