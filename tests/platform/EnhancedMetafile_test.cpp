// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EnhancedMetafile.h"

#include "platform/FileSystem.h"
#include "platform/MetafileCanvas.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A small recording: a polygon, a line, a text and a comment on a page of 50 x 30 mm.
EnhancedMetafile SmallRecording() {
    // The page size is set before the canvas is made over the metafile, and tests further down
    // expect it back as the frame {0, 0, 5000, 3000}. Everything drawn here feeds fixed
    // expectations: the damage table names the polygon as record 3 at byte 144, so a call added
    // before Polygon that writes a record would shift both numbers.
    EnhancedMetafile metafile;
    metafile.SetHundredthMmWidth(5000);
    metafile.SetHundredthMmHeight(3000);
    MetafileCanvas canvas(metafile, ScreenCapabilities());
    canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 128, 0)});
    const CanvasPoint triangle[3] = {{10, 10}, {60, 10}, {30, 50}};
    canvas.Polygon(triangle, 3);
    canvas.MoveTo(0, 0);
    canvas.LineTo(100, 80);
    canvas.TextOut(5, 5, "a");
    // Four bytes with no terminating zero, so the length has to be passed along with them.
    const uint8_t note[4] = {'n', 'o', 't', 'e'};
    canvas.Comment(note, 4);
    // Closing comes before the return because the callers take a finished recording: they look for
    // its end record and load its bytes back.
    canvas.Close();
    return metafile;
}

std::vector<uint32_t> TypesOf(const EnhancedMetafile& metafile) {
    std::vector<uint32_t> types;
    // Only the types are kept, in file order, with the header and the end record among them.
    for (const EmfRecordView& record : metafile.Records())
        types.push_back(record.type);
    return types;
}

// Where the record of the type starts (the first of its kind).
size_t OffsetOf(const std::vector<uint8_t>& bytes, uint32_t type) {
    size_t offset = 0;
    // A record opens with a 32-bit type and a 32-bit size, so eight bytes must be left before both
    // can be read.
    while (offset + 8 <= bytes.size()) {
        if (ReadU32LE(bytes.data() + offset) == type)
            return offset;
        // The size counts the whole record, its own eight bytes included, and so leads to the next
        // type. The bytes must come from a well-formed recording, because a size of zero would
        // keep the loop on the same record.
        offset += ReadU32LE(bytes.data() + offset + 4);
    }
    // Zero stands for "not found", but it is also where the first record starts, so a caller
    // looking for a later record has to check for it.
    return 0;
}

} // namespace

TEST(EnhancedMetafile, SavedFilesLoadBackWithTheirRecordsAndPageSize) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    const EnhancedMetafile recorded = SmallRecording();
    std::string message;
    const std::string path = folder.file("small.emf");
    ASSERT_TRUE(recorded.SaveToFile(path, message)) << message;
    EnhancedMetafile loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path, message)) << message;
    // Comparing whole files byte for byte also covers what the type list leaves out, such as
    // coordinates and header fields.
    EXPECT_EQ(loaded.FileBytes(), recorded.FileBytes());
    EXPECT_EQ(TypesOf(loaded), TypesOf(recorded));
    EXPECT_EQ(loaded.HundredthMmWidth(), 5000);
    EXPECT_EQ(loaded.HundredthMmHeight(), 3000);
    const DeviceCapabilities screen = ScreenCapabilities();
    // The expected width is worked out from the screen of the machine running the test: 5000
    // hundredths are 50 mm, so a screen of 1920 pixels over 508 mm would give 188.98, rounded to
    // 189.
    EXPECT_EQ(loaded.PixelWidth(),
              static_cast<int>(std::nearbyint(50.0 * screen.pixelWidth / screen.mmWidth)));
    loaded.SetPixelWidth(500);
    EXPECT_EQ(loaded.PixelWidth(), 500);
    EXPECT_EQ(loaded.HundredthMmWidth(), 5000) << "a pixel size leaves the page size alone";

    const EmfHeader header = loaded.Header();
    // The header counts itself and the end record, just as the list of records does.
    EXPECT_EQ(header.records, TypesOf(loaded).size());
    EXPECT_EQ(header.bytes, loaded.FileBytes().size());
    EXPECT_EQ(header.frame, (CanvasRect{0, 0, 5000, 3000}));
}

// No canvas ever touches this metafile, so the header and the end record found after loading are
// not drawn by the test but supplied on the way through the file. The page size, 210 x 297 mm,
// must survive although nothing is drawn on it.
TEST(EnhancedMetafile, AnEmptyMetafileSavesAsABlankPage) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    EnhancedMetafile blank;
    blank.SetHundredthMmWidth(21000);
    blank.SetHundredthMmHeight(29700);
    std::string message;
    ASSERT_TRUE(blank.SaveToFile(folder.file("blank.emf"), message)) << message;
    EnhancedMetafile loaded;
    ASSERT_TRUE(loaded.LoadFromFile(folder.file("blank.emf"), message)) << message;
    EXPECT_EQ(TypesOf(loaded), (std::vector<uint32_t>{EmrHeader, EmrEof}));
    EXPECT_EQ(loaded.HundredthMmHeight(), 29700);
}

TEST(EnhancedMetafile, DamagedFilesAreRefusedWithTheFileAndRecordNamed) {
    testsupport::QtTestApp();
    const std::vector<uint8_t> good = SmallRecording().FileBytes();
    const size_t polygon = OffsetOf(good, EmrPolygon16);
    const size_t end = OffsetOf(good, EmrEof);
    // Without a polygon the offset would be 0, and the damage meant for it would land in the
    // header instead.
    ASSERT_GT(polygon, 0u);
    struct Case {
        const char* label;
        // A std::function lets plain lambdas and those capturing the two offsets share one table.
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* expected;
    };
    // The offsets follow the record layout: a record's size stands 4 bytes in, and the polygon's
    // point count 24 bytes in, after type, size and 16 bytes of bounds. The signature is at byte
    // 40, so a file cut to 40 bytes ends just before it. A size of 30 is even but no multiple of
    // four, a size of zero would never lead on to a next record, and 99 points cannot fit in a
    // record written for three.
    const std::vector<Case> cases = {
        {"too short", [](std::vector<uint8_t>& b) { b.resize(40); }, "not an enhanced metafile"},
        {"another first record", [](std::vector<uint8_t>& b) { WriteU32LE(b.data(), 70); },
         "not an enhanced metafile"},
        {"no signature", [](std::vector<uint8_t>& b) { WriteU32LE(b.data() + 40, 0x12345678); }, "signature"},
        {"no device size", [](std::vector<uint8_t>& b) { WriteU32LE(b.data() + 80, 0); }, "reference device"},
        {"cut in half", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, "cut short"},
        {"a record size off the word",
         [&](std::vector<uint8_t>& b) { WriteU32LE(b.data() + polygon + 4, 30); }, "record 3"},
        {"a record running past the end",
         [&](std::vector<uint8_t>& b) { WriteU32LE(b.data() + polygon + 4, 0x100000); }, "runs past the end"},
        {"a record size of zero", [&](std::vector<uint8_t>& b) { WriteU32LE(b.data() + polygon + 4, 0); },
         "EMR_POLYGON16"},
        {"points beyond the record",
         [&](std::vector<uint8_t>& b) { WriteU32LE(b.data() + polygon + 24, 99); },
         "record 3 (EMR_POLYGON16, at byte 144)"},
        {"no end record", [&](std::vector<uint8_t>& b) { WriteU32LE(b.data() + end, 0x7F); },
         "no end record"},
        {"a second header", [&](std::vector<uint8_t>& b) { WriteU32LE(b.data() + end, EmrHeader); },
         "second header"},
    };
    for (const Case& c : cases) {
        // Each case damages its own copy, so the faults never add up.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        // The target already holds a recording, because an empty one could not show that a refused
        // load leaves the old content in place.
        EnhancedMetafile metafile = SmallRecording();
        const std::vector<uint8_t> before = metafile.FileBytes();
        std::string message;
        EXPECT_FALSE(metafile.LoadFromBytes(bytes.data(), bytes.size(), "page.emf", message)) << c.label;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the file name.
        EXPECT_EQ(message.rfind("page.emf: ", 0), 0u) << c.label << ": " << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.label << ": " << message;
        EXPECT_EQ(metafile.FileBytes(), before) << c.label << ": a refused file changes nothing";
    }
}

TEST(EnhancedMetafile, AFrameWiderThanTheNumbersHoldKeepsTheLargestPageSize) {
    testsupport::QtTestApp();
    std::vector<uint8_t> bytes = SmallRecording().FileBytes();
    // The frame of the header: left, top, right, bottom from byte 24.
    WriteU32LE(bytes.data() + 24, static_cast<uint32_t>(INT32_MIN));
    // Right minus left is now 4294967295, more than a signed 32-bit number holds, so the width
    // must stop at 2147483647 instead of wrapping to a negative one. Top and bottom, at bytes 28
    // and 36, stay as recorded and still give 3000.
    WriteU32LE(bytes.data() + 32, static_cast<uint32_t>(INT32_MAX));
    EnhancedMetafile metafile;
    std::string message;
    ASSERT_TRUE(metafile.LoadFromBytes(bytes.data(), bytes.size(), "wide.emf", message)) << message;
    EXPECT_EQ(metafile.HundredthMmWidth(), INT32_MAX);
    EXPECT_EQ(metafile.HundredthMmHeight(), 3000);
}

TEST(EnhancedMetafile, MissingFilesAndFailedSavesSayWhichFile) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    EnhancedMetafile metafile = SmallRecording();
    std::string message;
    EXPECT_FALSE(metafile.LoadFromFile(folder.file("none.emf"), message));
    EXPECT_EQ(message, folder.file("none.emf") + ": the file does not exist");
    // Saving does not make missing folders; it fails and names the path it was given.
    EXPECT_FALSE(metafile.SaveToFile(folder.file("no folder/page.emf"), message));
    EXPECT_NE(message.find("no folder/page.emf"), std::string::npos);

    // A save over an existing file replaces it whole and leaves nothing beside it.
    const std::string path = folder.write("page.emf", "old content");
    ASSERT_TRUE(metafile.SaveToFile(path, message));
    EnhancedMetafile loaded;
    EXPECT_TRUE(loaded.LoadFromFile(path, message)) << message;
    EXPECT_EQ(FolderEntries(folder.path()).size(), 1u);
}

// Walking the records one by one meets the records of the list, in order, and stops at the end;
// only a recording made here says its records' bounds cover what they draw.
TEST(EnhancedMetafile, WalkingTheRecordsMeetsTheListedRecords) {
    testsupport::QtTestApp();
    const EnhancedMetafile recorded = SmallRecording();
    EXPECT_TRUE(recorded.BoundsCover());
    const std::vector<uint8_t> file = recorded.FileBytes();
    EnhancedMetafile loaded;
    std::string message;
    ASSERT_TRUE(loaded.LoadFromBytes(file.data(), file.size(), "small.emf", message)) << message;
    EXPECT_FALSE(loaded.BoundsCover());
    // The list needs elements of one type, and the address of the non-const metafile has another,
    // hence the cast.
    for (const EnhancedMetafile* metafile : {&recorded, static_cast<const EnhancedMetafile*>(&loaded)}) {
        const std::vector<EmfRecordView> listed = metafile->Records();
        size_t offset = 0;
        EmfRecordView record;
        size_t seen = 0;
        while (metafile->NextRecord(offset, record)) {
            // Stops the test before an extra record would index past the end of the list.
            ASSERT_LT(seen, listed.size());
            EXPECT_EQ(record.type, listed[seen].type);
            EXPECT_EQ(record.size, listed[seen].size);
            EXPECT_EQ(record.bytes, listed[seen].bytes);
            ++seen;
        }
        EXPECT_EQ(seen, listed.size());
        // NextRecord moves the offset on by itself, so after the last record it stands exactly at
        // the end of the bytes, and asking again from there still answers false.
        EXPECT_EQ(offset, metafile->ByteSize());
        EXPECT_FALSE(metafile->NextRecord(offset, record));
        // An offset past the end must be refused as well; subtracting it from the size would wrap
        // around, as both are unsigned.
        size_t beyond = metafile->ByteSize() + 5;
        EXPECT_FALSE(metafile->NextRecord(beyond, record));
    }
    EnhancedMetafile cleared = SmallRecording();
    // Clearing takes away the records and the promise about their bounds together.
    cleared.Clear();
    EXPECT_FALSE(cleared.BoundsCover());
    size_t offset = 0;
    EmfRecordView record;
    EXPECT_FALSE(cleared.NextRecord(offset, record));
}
