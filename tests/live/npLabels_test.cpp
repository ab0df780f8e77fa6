// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/npLabels.h"

#include "base/bPolyIni.h"
#include "data/nDataRead.h"
#include "live/TliveLay.h"
#include "live/nLiveFields.h"
#include "live/nUndo.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/ImageCompare.h"
#include "vector/bReadDRA.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

using livetest::MakeObject;

// The values of one stored object that the tests compare. They are copied out as plain values
// because Read clears and reuses a single object record for the whole file.
struct Seen {
    std::string id, label;
    int angle, placement;
};

// Builds small drawings, runs the amending code over them and reads the result back from disk, so
// the checks are made on what was stored and not on what is in memory.
class AmendLabels : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        // Column 0 holds the object ID that ties a live record to its object. The live test relies
        // on this when it looks records up with FindRecord(0, id).
        SetLiveLinkColumn(0);
    }
    void TearDown() override {
        ResetLiveColumns(nullptr);
        LiveTest::TearDown();
    }
    // A drawing of `count` lines with IDs "1".. and labels "L1"..
    std::string Drawing(int count) {
        // The path is the same on each call, so a test that calls this in a loop starts each round
        // from a freshly written file.
        const std::string path = m_folder.file("labels.dra");
        draFileRecPtr file;
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and does not
        // compile in a function that returns a string.
        EXPECT_TRUE(CreateDrawingFile(file, path));
        for (int n = 1; n <= count; ++n) {
            // The last argument differs for each line: four lines get 41, 42, 43 and 44, which are
            // the labels the "style numbers" row expects.
            gobRecPtr line = MakeObject(ObjectLine, std::to_string(n), "0 0, 10 10", 40 + n);
            SetObjectString(line->name, "L" + std::to_string(n));
            WriteDrawingObject(file.get(), line.get());
        }
        EXPECT_TRUE(CloseDrawingFile(file));
        return path;
    }
    // Returns the objects in file order, so comparing the lists also checks the order. A file that
    // does not open gives an empty list, which then fails in the caller's comparison.
    static std::vector<Seen> Read(const std::string& path) {
        std::vector<Seen> seen;
        draFileRecPtr file;
        if (!OpenDrawingFile(file, path))
            return seen;
        gobRecPtr object = NewObjectRecord();
        while (ReadDrawingObject(file.get(), object.get())) {
            seen.push_back({GetObjectString(object->id), GetObjectString(object->name), object->angle,
                            object->placement});
            // The same record receives the next object, so it is cleared first to keep this
            // object's strings and vertices from carrying over.
            ResetObjectRecord(object.get());
        }
        CloseDrawingFile(file);
        return seen;
    }
    static std::vector<std::string> Ids(const std::vector<Seen>& seen) {
        std::vector<std::string> ids;
        for (const Seen& each : seen)
            ids.push_back(each.id);
        return ids;
    }
    static std::vector<std::string> Labels(const std::vector<Seen>& seen) {
        std::vector<std::string> labels;
        for (const Seen& each : seen)
            labels.push_back(each.label);
        return labels;
    }
};

// Each row runs one set of settings over a fresh drawing of four lines. The target is a separate
// file, so that the source can be checked for being unchanged.
TEST_F(AmendLabels, ThePassAppliesEachRule) {
    struct Row {
        const char* label;
        TamendSettings settings;
        std::vector<std::string> ids, labels;
    };
    // ID rule 2 numbers the objects from the start serial, here 5 to 8 with P in front. Label rule
    // 1 copies the new ID with its prefix, so the labels read P5 to P8 too.
    TamendSettings renumber;
    renumber.idRule = 2;
    renumber.startSerial = 5;
    renumber.addPrefix = true;
    renumber.prefix = "P";
    renumber.labelRule = 1;
    // ID rule 1 builds the ID from the label: L1 with the suffix becomes L1-x. The suffix goes to
    // the ID alone and the label stays L1.
    TamendSettings fromLabels;
    fromLabels.idRule = 1;
    fromLabels.addSuffix = true;
    fromLabels.suffix = "-x";
    // Counting starts at the first object, so one in three keeps objects 1 and 4. The labels
    // between them become a single blank, not an empty string.
    TamendSettings keepThird;
    keepThird.keepOneIn = true;
    keepThird.keepEvery = 3;
    // Zero cannot serve as a divisor for the count; the expected result is that no label is
    // dropped.
    TamendSettings keepNone;
    keepNone.keepOneIn = true;
    keepNone.keepEvery = 0;
    TamendSettings oneText;
    oneText.labelRule = 2;
    // Label rule 5 replaces the label with the object's style number, 40 + n as Drawing set it.
    TamendSettings styleNumbers;
    styleNumbers.labelRule = 5;
    const Row rows[] = {
        {"renumbered with a prefix", renumber, {"P5", "P6", "P7", "P8"}, {"P5", "P6", "P7", "P8"}},
        {"ids from labels, suffixed", fromLabels, {"L1-x", "L2-x", "L3-x", "L4-x"}, {"L1", "L2", "L3", "L4"}},
        {"one label in three", keepThird, {"1", "2", "3", "4"}, {"L1", " ", " ", "L4"}},
        {"one label in 0 keeps all", keepNone, {"1", "2", "3", "4"}, {"L1", "L2", "L3", "L4"}},
        {"an empty text is one blank", oneText, {"1", "2", "3", "4"}, {" ", " ", " ", " "}},
        {"style numbers", styleNumbers, {"1", "2", "3", "4"}, {"41", "42", "43", "44"}},
    };
    for (const Row& row : rows) {
        const std::string source = Drawing(4);
        const std::string target = m_folder.file("amended.dra");
        ASSERT_TRUE(AmendDrawing(source, target, row.settings, nullptr, nullptr, nullptr)) << row.label;
        const std::vector<Seen> seen = Read(target);
        EXPECT_EQ(Ids(seen), row.ids) << row.label;
        EXPECT_EQ(Labels(seen), row.labels) << row.label;
        EXPECT_EQ(Ids(Read(source)), (std::vector<std::string>{"1", "2", "3", "4"})) << row.label;
    }
    // The pass must not leave its working file behind in the temp folder after any of the runs
    // above.
    EXPECT_FALSE(FileIsThere(TempFolder() + "trans.dra"));
}

// The angle is stored as a whole number of tenths of a degree: 12.34 degrees is 123.4 tenths, kept
// as 123. The justification goes into placement as it is.
TEST_F(AmendLabels, RotationAndJustificationAreStoredAsTheObjectKeepsThem) {
    TamendSettings settings;
    settings.rotate = true;
    settings.degrees = 12.34;
    settings.justify = true;
    settings.justification = 2;
    const std::string source = Drawing(1);
    // Source and target are the same path here, so this also covers amending a drawing in place.
    ASSERT_TRUE(AmendDrawing(source, source, settings, nullptr, nullptr, nullptr));
    const std::vector<Seen> seen = Read(source);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].angle, 123);
    EXPECT_EQ(seen[0].placement, 2);
    // A source that does not exist must make the call fail before the target is touched: the
    // target still holds its one object afterwards.
    EXPECT_FALSE(AmendDrawing(m_folder.file("missing.dra"), source, settings, nullptr, nullptr, nullptr));
    EXPECT_EQ(Read(source).size(), 1u);
}

// Only eight digits are taken as a date and split into year, month and day. Other text comes back
// unchanged: the second case has seven digits, and the third has eight characters but not all of
// them digits, so a length check alone would not do.
TEST_F(AmendLabels, StoredDatesReadDayMonthYear) {
    EXPECT_EQ(StoredDateText("20240317"), "17/03/2024");
    EXPECT_EQ(StoredDateText("2024031"), "2024031");
    EXPECT_EQ(StoredDateText("2024-3-1"), "2024-3-1");
}

// Renumbering from 2 gives the old IDs 2 and 3 to other objects: each live record must still
// follow its own object, with the prefix the object now has.
TEST_F(AmendLabels, LiveRecordsFollowTheirObjects) {
    IniWriteText(Config(), "live fields", "use live data", "yes");
    struct Row {
        const char* prefix; // typed; none when empty
        std::vector<std::string> ids;
    };
    // An underscore typed in the prefix becomes a blank in the ID, so P_ with serial 2 gives "P
    // 2". The stored default keeps the text as typed, which is checked further down.
    const Row rows[] = {{"P_", {"P 2", "P 3", "P 4"}}, {"", {"2", "3", "4"}}};
    int number = 7;
    for (const Row& row : rows) {
        ResetLiveColumns(nullptr);
        TliveLay live;
        live.SetNumber(number++);
        live.SetLiveTable(OpenLiveTable());
        ASSERT_NE(live.LiveTable(), nullptr);
        nDataRead::TdataRead& table = *live.LiveTable();
        for (int n = 1; n <= 3; ++n) {
            gobRecPtr line =
                MakeObject(ObjectLine, std::to_string(n), "0 0, " + std::to_string(n * 100) + " 0");
            live.AddObject(line.get());
            const int32_t record = NewLiveRecord(&table, line.get());
            ASSERT_GE(record, 0);
            table.SetReal(1, record, n * 10); // marks the record as the object's own
        }
        // Empties the undo list so that the single snapshot counted at the end can only come from
        // Apply.
        UndoClear();
        TpLabels frame(nullptr, live.LiveDrawing(), "", &live);
        frame.RadioButton4->setChecked(true);
        frame.Edit2->setText("2");
        // Tests the first character of the prefix: an empty one leaves the box unchecked, and the
        // IDs are then bare numbers.
        frame.CheckBox1->setChecked(*row.prefix != 0);
        frame.Edit3->setText(row.prefix);
        ASSERT_TRUE(frame.Apply()) << row.prefix;

        EXPECT_EQ(Ids(Read(live.LiveDrawing())), row.ids) << row.prefix;
        std::string stored;
        IniText(Config(), "defaults", "prefix", stored);
        EXPECT_EQ(stored, row.prefix);
        IniText(Config(), "defaults", "start serial", stored);
        EXPECT_EQ(stored, "2");
        ASSERT_EQ(table.RecordCount(), 3);
        for (int n = 1; n <= 3; ++n) {
            // Looks the record up by the object's new ID and checks the number it was marked with.
            // Object 2 becomes 3, so the record holding 20 must now be found under 3. Changing
            // records one by one by their old ID would mix them up, since object 1 takes the ID 2
            // while object 2's record still has it.
            const int32_t record = table.FindRecord(0, row.ids[static_cast<size_t>(n - 1)]);
            ASSERT_GE(record, 0) << n;
            EXPECT_DOUBLE_EQ(table.GetReal(1, record), n * 10) << row.prefix << n;
        }
        // The whole drawing was kept for the undo.
        EXPECT_EQ(UndoSnapshotCount(), 1);
    }
}

// A stored prefix fills both Edit1 and Edit3. A stored start serial of -4 is not usable and shows
// as 1.
TEST_F(AmendLabels, ControlsStartFromTheStoredDefaults) {
    IniWriteText(Config(), "defaults", "prefix", "Plot");
    IniWriteInteger(Config(), "defaults", "start serial", -4);
    auto* frame = new TpLabels(nullptr, Drawing(1), m_folder.file("out.dra"), nullptr);
    EXPECT_EQ(frame->Edit3->text(), "Plot");
    EXPECT_EQ(frame->Edit1->text(), "Plot");
    EXPECT_EQ(frame->Edit2->text(), "1");
    // The serial box stays disabled until a choice that needs it is made, just as Edit1 becomes
    // enabled once RadioButton3 is checked below.
    EXPECT_FALSE(frame->Edit2->isEnabled());
    EXPECT_FALSE(frame->RadioButton6->isEnabled());
    frame->RadioButton3->setChecked(true);
    EXPECT_TRUE(frame->Edit1->isEnabled());
    frame->RadioButton10->setChecked(true);
    // An empty string means that the picture matches. The buttons checked above are part of the
    // picture, so changing them also changes the expected image.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Amend labels and IDs"),
                                          std::string(KTX_LIVE_TEST_DATA) + "/amend_labels.png"),
              "");
}

} // namespace
