// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStyleFile.h"

#include "base/ShortTextField.h"
#include "base/bbase.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "styles/nStyleWrite.h"
#include "tests/support/TempFolder.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using platform::RgbColour;

namespace {

// Held sets are checked against the disk a quarter of a second after their last check.
constexpr std::chrono::milliseconds kPastRecheck{300};

// A style set file's bytes: slot i holds DefaultStyle(i) named "rec i", changed by `edit`, and
// with 240-byte slots the trailing name "trailing name i".
std::string SetBytes(
    int count, int32_t recordSize,
    const std::function<void(int, TStyleRec&)>& edit = [](int, TStyleRec&) {}) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        TStyleRec style;
        DefaultStyle(i, style);
        style.SetRecordSize(recordSize);
        style.SetName("rec " + std::to_string(i));
        // The edit runs after the record size and name are set, so a test can override either one.
        // The trailing name below is written later and is out of its reach.
        edit(i, style);
        // The slot starts as zeros and must be at least as long as the style's bytes, because the
        // copy below does not check the length. With 240-byte slots, the 60 bytes from 180 on hold
        // the trailing name.
        std::string slot(static_cast<size_t>(recordSize), '\0');
        std::copy(style.bytes.begin(), style.bytes.end(), slot.begin());
        if (recordSize > 180)
            WriteShortTextField(reinterpret_cast<uint8_t*>(slot.data()) + 180, size_t(recordSize) - 180,
                                "trailing name " + std::to_string(i));
        bytes += slot;
    }
    return bytes;
}

// Reads leave state behind in globals: the style cache, LastStyleName and StyleTint. The cache is
// therefore reset before and after each test, so that no test is served a style read by another.
class StyleFileTest : public ::testing::Test {
protected:
    void SetUp() override { ResetStyleCache(); }
    void TearDown() override {
        // Two tests set the tint to 50. Clearing it here also covers a test body that ends early
        // on a failed check.
        StyleTint = 0;
        ResetStyleCache();
    }

    // A drawing file with one line and the set embedded as its style block.
    std::string DrawingWithStyles(const std::string& name, const std::string& setBytes) {
        const std::string path = folder.file(name);
        draFileRecPtr rec;
        // Checks in this helper are EXPECT, not ASSERT: GoogleTest's ASSERT macros return without
        // a value and do not compile in a function that returns a string.
        EXPECT_TRUE(CreateDrawingFile(rec, path));
        gobRecPtr line = NewObjectRecord();
        line->kind = ObjectLine;
        AddObjectNode(line.get(), 0, 0);
        AddObjectNode(line.get(), 10, 10);
        EXPECT_TRUE(WriteDrawingObject(rec.get(), line.get()));
        // The drawing is closed before EmbedStyleSet works on the same file through its path.
        CloseDrawingFile(rec);
        // Empty set bytes leave the drawing without a style block. Otherwise the set is first
        // written beside it, "roads.dra" giving "roads.dra.stl", and embedded from there.
        if (!setBytes.empty())
            EmbedStyleSet(path, folder.write(name + ".stl", setBytes));
        return path;
    }

    testsupport::TempFolder folder;
};

} // namespace

// The set holds slots 0 to 2, so number 5 lies past its end. ReadStyle then fills the record from
// DefaultStyle(5) and reports that style's name in LastStyleName too.
TEST_F(StyleFileTest, StyleFiveOfThreeIsTheDefaultStyleFive) {
    const std::string set = folder.write("three.stl", SetBytes(3, 240));
    TStyleRec style;
    ReadStyle(style, set, 5);
    EXPECT_EQ(style.Name(), "cream");
    EXPECT_EQ(LastStyleName, "cream");
    EXPECT_EQ(style.FillColour(), RgbColour(255, 255, 232));
    EXPECT_EQ(style.FillType(), FillTranslucent);
    EXPECT_EQ(style.BackgroundColour(), RgbColour(255, 255, 255));
    EXPECT_EQ(style.Byte(StyleOffset::Percentage), 50);
}

TEST_F(StyleFileTest, ReadsTheSlotAndItsName) {
    const auto edit = [](int i, TStyleRec& s) {
        // Only slot 1 is changed, so a read that lands on a neighbouring slot fails the checks.
        // The same edit goes into both slot sizes to show that fields are found whether slots are
        // 180 or 240 bytes apart.
        if (i == 1) {
            s.SetFillType(FillOpaque);
            s.SetLineWidth(1.25L);
            s.SetByte(StyleOffset::Percentage, 30);
            s.SetBackgroundColour(RgbColour(1, 2, 3));
        }
    };
    const std::string named = folder.write("named.stl", SetBytes(3, 240, edit));
    const std::string plain = folder.write("plain.stl", SetBytes(3, 180, edit));
    for (const std::string& path : {named, plain}) {
        TStyleRec style;
        ReadStyle(style, path, 1);
        EXPECT_EQ(style.FillType(), FillOpaque) << path;
        EXPECT_EQ(style.LineWidth(), 1.25L);
        EXPECT_EQ(style.Byte(StyleOffset::Percentage), 30);
        EXPECT_EQ(style.BackgroundColour(), RgbColour(1, 2, 3));
        EXPECT_EQ(style.Name(), "rec 1");
    }
    TStyleRec style;
    ReadStyle(style, named, 2);
    // LastStyleName prefers the trailing name, while Name() still gives the one inside the record.
    // Without a trailing name, as in the 180-byte set, both are the record's name.
    EXPECT_EQ(LastStyleName, "trailing name 2");
    // The number is the same as in the read before, but the path differs, so the cached style must
    // not be served.
    ReadStyle(style, plain, 2);
    EXPECT_EQ(LastStyleName, "rec 2");
}

TEST_F(StyleFileTest, OldAndOversizedRecordsAreUpgradedAndClamped) {
    const std::string set =
        folder.write("old.stl", SetBytes(3, 240, [](int i, TStyleRec& s) {
                         if (i == 0) {
                             // A dash length of 6000 marks the record for upgrading: it comes back
                             // as dash 200, gap 100 and dot 30, with edge effect width 500 and
                             // pattern multiplier 10.
                             s.SetWord(StyleOffset::DashLength, 6000);
                             s.SetLineWidth(35);
                         }
                         if (i == 1) {
                             // The upper limit of 20 applies to positive widths: 35 in slot 0 is
                             // cut to 20, while -35 here passes unchanged.
                             s.SetLineWidth(-35);
                             // Label and label background get the same colour, which would make
                             // the text unreadable. The read turns the background white.
                             s.SetLabelColour(RgbColour(9, 9, 9));
                             s.SetColour(StyleOffset::LabelBackgroundColour, RgbColour(9, 9, 9));
                         }
                     }));
    TStyleRec style;
    ReadStyle(style, set, 0);
    EXPECT_EQ(style.DashLength(), 200);
    EXPECT_EQ(style.GapLength(), 100);
    EXPECT_EQ(style.DotLength(), 30);
    EXPECT_EQ(style.EdgeEffectWidth(), 500);
    EXPECT_EQ(style.Byte(StyleOffset::PatternMultiplier), 10);
    EXPECT_EQ(style.LineWidth(), 20.0L);
    ReadStyle(style, set, 1);
    EXPECT_EQ(style.LineWidth(), -35.0L);
    EXPECT_EQ(style.LabelBackgroundColour(), RgbColour(255, 255, 255));
    EXPECT_EQ(style.BackgroundColour(), RgbColour(255, 255, 255));
}

TEST_F(StyleFileTest, TheSameStyleAgainComesFromTheCacheUntilReset) {
    const std::string set = folder.write("cached.stl", SetBytes(3, 240));
    TStyleRec first;
    // The tint is set before the first read, so the cached copy holds tinted colours. Setting it
    // back to 0 later must not alter what the cache returns.
    StyleTint = 50;
    ReadStyle(first, set, 2);
    const TStyleRec tinted = first;
    // The file changes, the tint changes: the same path and number still give the first read.
    platform::ReplaceFileContent(set, SetBytes(3, 240, [](int, TStyleRec& s) { s.SetFillType(FillEmpty); }));
    StyleTint = 0;
    ReadStyle(first, set, 2);
    EXPECT_EQ(first.bytes, tinted.bytes);
    TStyleRec second;
    // The record is filled with a foreign byte first, so equality afterwards proves that every
    // byte was overwritten from the cache.
    second.bytes.fill(0x44);
    ReadStyle(second, set, 2);
    EXPECT_EQ(second.bytes, tinted.bytes) << "another record gets a copy of the first read, tint included";
    EXPECT_EQ(LastStyleName, "trailing name 2");

    // After the reset the file is read again without waiting for the recheck time. The read shows
    // both changes: the empty fill from the new file and a fill colour without the tint.
    ResetStyleCache();
    ReadStyle(second, set, 2);
    EXPECT_EQ(second.FillType(), FillEmpty);
    EXPECT_NE(second.FillColour(), tinted.FillColour());
}

TEST_F(StyleFileTest, ASetIsReadOnceAndAgainWhenItChanges) {
    const std::string set = folder.write("held.stl", SetBytes(50, 240));
    TStyleRec style;
    // The counter is compared with its value at the start, because it may already count opens made
    // by other tests.
    const int64_t before = StyleSetFileOpens();
    // The 200 reads go round the 50 slots four times, so nearly every read asks for another number
    // than the last. One open must serve them all from the held set.
    for (int i = 0; i < 200; ++i)
        ReadStyle(style, set, i % 50);
    EXPECT_EQ(StyleSetFileOpens() - before, 1);
    platform::ReplaceFileContent(set, SetBytes(50, 240, [](int, TStyleRec& s) { s.SetFillType(FillEmpty); }));
    std::this_thread::sleep_for(kPastRecheck);
    // The loop ended on 199 % 50 = 49, so style 7 is not the last one read. The last-style cache
    // cannot answer, and the held set has to be checked against the disk.
    ReadStyle(style, set, 7);
    EXPECT_EQ(style.FillType(), FillEmpty);
    EXPECT_EQ(StyleSetFileOpens() - before, 2);
}

TEST_F(StyleFileTest, AMissingSetGivesDefaultsAndIsLookedForAgain) {
    const std::string missing = folder.file("later.stl");
    TStyleRec style;
    ReadStyle(style, missing, 3);
    EXPECT_EQ(style.Name(), "tree green");
    EXPECT_EQ(style.BackgroundColour(), RgbColour(255, 255, 255));
    folder.write("later.stl", SetBytes(5, 240));
    std::this_thread::sleep_for(kPastRecheck);
    // Path and number are the same as in the first read. The defaults handed out for the missing
    // set must therefore not go on being served once the file exists.
    ReadStyle(style, missing, 3);
    EXPECT_EQ(style.Name(), "rec 3") << "the set that appeared is read at once";
}

TEST_F(StyleFileTest, DamagedSetsGiveDefaultStyles) {
    std::string unsigned_ = SetBytes(3, 240);
    // Byte 240 is the first byte of slot 1, since slot 0 takes bytes 0 to 239.
    unsigned_[240] = 'X'; // slot 1 loses its signature
    std::string smallRecords = SetBytes(3, 240);
    // The record size starts at byte 2 with its low byte. 240 fits in that byte, so changing it
    // alone makes the size 100.
    smallRecords[2] = 100; // a record size that cannot hold a style
    // The count is what StyleCount must return. A slot without its signature still counts, because
    // the size of the set is intact, but an unusable record size gives 0.
    const struct {
        const char* label;
        std::string bytes;
        int32_t count;
    } rows[] = {{"slot without signature", unsigned_, 3},
                {"record size 0", std::string(720, '\0'), 0},
                {"record size 100", smallRecords, 0},
                {"too short for the record size", std::string("\xED<", 2), 0},
                {"empty", "", 0}};
    for (const auto& row : rows) {
        // Each row writes the same path and reads the same number, so without a reset the style
        // from the row before would be returned.
        ResetStyleCache();
        const std::string path = folder.write("damaged.stl", row.bytes);
        TStyleRec style;
        ReadStyle(style, path, 1);
        EXPECT_EQ(style.Name(), "light green") << row.label;
        EXPECT_EQ(StyleCount(path), row.count) << row.label;
        std::string name;
        ReadStyleName(path, 1, name);
        // The name is read even from the slot that lost its signature, although ReadStyle rejects
        // that slot. Where no slot can be found, the name is the number as text.
        EXPECT_EQ(name, row.count > 0 ? "trailing name 1" : "1") << row.label;
    }
}

// With -1 the set is not consulted and the caller's record stays, apart from the tint. At 50,
// black moves halfway to white: 127.5, which is expected as 128.
TEST_F(StyleFileTest, ANegativeNumberOnlyTintsTheRecord) {
    const std::string set = folder.write("any.stl", SetBytes(3, 240));
    TStyleRec style;
    style.SetFillColour(RgbColour(0, 0, 0));
    style.SetName("mine");
    StyleTint = 50;
    ReadStyle(style, set, -1);
    EXPECT_EQ(style.Name(), "mine");
    EXPECT_EQ(style.FillColour(), RgbColour(128, 128, 128));
}

TEST_F(StyleFileTest, CountsStylesBySlotSize) {
    EXPECT_EQ(StyleCount(folder.write("ten.stl", SetBytes(10, 240))), 10);
    EXPECT_EQ(StyleCount(folder.write("five.stl", SetBytes(5, 180))), 5);
    // 5 x 180 + 100 = 1000 bytes hold five whole slots. The 100 bytes left over are too few for
    // another and are not counted.
    EXPECT_EQ(StyleCount(folder.write("tail.stl", SetBytes(5, 180) + std::string(100, 'x'))), 5);
    EXPECT_EQ(StyleCount(folder.file("missing.stl")), 0);
    EXPECT_EQ(folder.read("ten.stl").size(), 2400u);
    EXPECT_EQ(folder.read("five.stl").size(), 900u);
}

TEST_F(StyleFileTest, NamesComeFromTheRecordOrTheTrailingName) {
    const std::string named = folder.write("named.stl", SetBytes(3, 240));
    const std::string plain = folder.write("plain.stl", SetBytes(3, 180));
    std::string name;
    ReadStyleName(named, 2, name);
    EXPECT_EQ(name, "trailing name 2");
    ReadStyleName(plain, 2, name);
    EXPECT_EQ(name, "rec 2");
    // Slots run from 0 to 2, so 3 is the first number past the end. It is answered with the number
    // itself as the name, as is any number in a missing set.
    ReadStyleName(named, 3, name);
    EXPECT_EQ(name, "3");
    ReadStyleName(folder.file("missing.stl"), 65535, name);
    EXPECT_EQ(name, "65535");

    // The list starts with an old entry to show that ReadStyleNames replaces its content instead
    // of adding to it. For a missing set it ends up empty.
    std::vector<std::string> list = {"stale"};
    ReadStyleNames(list, named);
    EXPECT_EQ(list, (std::vector<std::string>{"trailing name 0", "trailing name 1", "trailing name 2"}));
    ReadStyleNames(list, plain);
    EXPECT_EQ(list, (std::vector<std::string>{"rec 0", "rec 1", "rec 2"}));
    ReadStyleNames(list, folder.file("missing.stl"));
    EXPECT_TRUE(list.empty());
}

TEST_F(StyleFileTest, ADrawingFileReadsItsStyleBlock) {
    const std::string drawing = DrawingWithStyles("roads.dra", SetBytes(10, 240));
    const std::string bytes = folder.read("roads.dra");
    // The block takes bytes 48 to 2447 and the file must be longer than that. This makes the reads
    // of style 10 below meaningful: there are bytes to read, but they are not styles. It is an
    // ASSERT because the next check reads from a fixed offset.
    ASSERT_GT(bytes.size(), 48u + 10 * 240);
    // Style 7's trailing name sits at 48 + 7 x 240 + 180.
    EXPECT_EQ(ReadShortTextField(reinterpret_cast<const uint8_t*>(bytes.data()) + 48 + 7 * 240 + 180, 60),
              "trailing name 7");
    std::string name;
    ReadStyleName(drawing, 7, name);
    EXPECT_EQ(name, "trailing name 7");
    ReadStyleName(drawing, 10, name);
    EXPECT_EQ(name, "10") << "past the block, even though the file goes on";
    EXPECT_EQ(StyleCount(drawing), 10);
    TStyleRec style;
    ReadStyle(style, drawing, 7);
    EXPECT_EQ(style.Name(), "rec 7");
    ReadStyle(style, drawing, 10);
    EXPECT_EQ(style.Name(), "blue gray 1") << "past the block: DefaultStyle(10)";

    const std::string bare = DrawingWithStyles("bare.dra", "");
    EXPECT_EQ(StyleCount(bare), 0);
    ReadStyle(style, bare, 2);
    EXPECT_EQ(style.Name(), "rich green");
    ReadStyleName(bare, 0, name);
    EXPECT_EQ(name, "0");
}

TEST_F(StyleFileTest, LayerStyleNamesFollowTheProjectOrItsMap) {
    // TearDown does not restore BaseFolder, so the test does. The checks in between are EXPECT,
    // which go on after a failure and still reach the restoring line.
    const std::string savedBase = BaseFolder;
    BaseFolder = folder.file("program/");
    CreateFolderPath(BaseFolder);
    // The edit renames the records to "program" but not the trailing names. The last check
    // therefore shows that the trailing name wins here as well.
    folder.write("program/default.stl", SetBytes(3, 240, [](int, TStyleRec& s) { s.SetName("program"); }));
    folder.write("layer.stl",
                 SetBytes(3, 180, [](int i, TStyleRec& s) { s.SetName("layer " + std::to_string(i)); }));
    folder.write("map.stl",
                 SetBytes(3, 180, [](int i, TStyleRec& s) { s.SetName("map " + std::to_string(i)); }));
    // Layer 1 names its own set, layer 2 says "default" and layer 3 has no section. The last two
    // both fall back to the map's set.
    const std::string project =
        folder.write("p.geo", "[map]\nstyle set=map.stl\n[Map-layer 1]\nstyles=layer.stl\n"
                              "[Map-layer 2]\nstyles=default\n");
    const std::string bare = folder.write("bare.geo", "[Map-layer 1]\nfile=x.dra\n");
    std::string name;
    LayerStyleName(project, 1, 2, name);
    EXPECT_EQ(name, "layer 2");
    LayerStyleName(project, 2, 1, name);
    EXPECT_EQ(name, "map 1");
    LayerStyleName(project, 3, 0, name);
    EXPECT_EQ(name, "map 0") << "a layer without \"styles\" takes the map's set";
    LayerStyleName(bare, 1, 1, name);
    EXPECT_EQ(name, "trailing name 1") << "no set named: default.stl of the program folder";
    BaseFolder = savedBase;
}

TEST_F(StyleFileTest, TitlesAreFileNamesWithoutExtension) {
    EXPECT_EQ(StyleSetTitle(folder.write("roads.stl", SetBytes(1, 240))), "roads");
    // The path has a name, but the title is "unnamed" because there is no such file.
    EXPECT_EQ(StyleSetTitle(folder.file("missing.stl")), "unnamed");
}
