// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nOldSymb.h"
#include "styles/nWmfPlay.h"

#include "platform/MessageService.h"
#include "tests/styles/WmfFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using wmffixture::KtsFile;
using wmffixture::TktsSymbol;
using wmffixture::TwmfWriter;

// Checks reading, listing, measuring and drawing of old symbol files. KtsFile and TwmfWriter build
// the files in memory, and RedBar is the metafile most tests put in as a symbol. The directory,
// data and box tests work on those bytes directly; listing, naming and drawing need a path, so
// Text turns the bytes into the string that TempFolder::write takes.
std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A filled red square on a picture twice as wide as high (y up, as the files keep them).
std::vector<uint8_t> RedBar() {
    TwmfWriter wmf;
    wmf.Pen(5, 0, 0);
    wmf.Brush(0, 0x0000C8);
    // Metafile objects are numbered in order of creation, so 0 is the pen and 1 the brush;
    // Rectangle uses whatever is selected by then.
    wmf.Select(0);
    wmf.Select(1);
    wmf.Rectangle(0, 0, 200, 100);
    return wmf.Bytes(0, 0, 200, 100);
}

} // namespace

TEST(OldSymbolFiles, ReadTheTitleAndTheNamesInEitherTextForm) {
    for (const bool prefixed : {false, true}) {
        SCOPED_TRACE(prefixed ? "length-prefixed" : "zero-terminated");
        const std::vector<uint8_t> file = KtsFile(
            "Quarry signs", {{"Face", RedBar()}, {"", RedBar()}, {"Spoil \xE9tage", RedBar()}}, prefixed);
        const ToldSymbolDirectory directory = ReadOldSymbolDirectory(file.data(), file.size());
        EXPECT_EQ(directory.title, "Quarry signs");
        // The directory has 100 entries however few symbols were put in, and the unused ones read
        // as empty names.
        ASSERT_EQ(directory.entries.size(), 100u);
        EXPECT_EQ(directory.entries[0].name, "Face");
        EXPECT_EQ(directory.entries[1].name, "");
        // The file holds the accented letter as the single byte E9; the name comes back as UTF-8,
        // C3 A9.
        EXPECT_EQ(directory.entries[2].name, "Spoil \xC3\xA9tage");
        EXPECT_EQ(directory.entries[3].name, "");
        EXPECT_EQ(directory.entries[2].length, RedBar().size());
    }
    // A file that ends inside the directory: names past its end are empty.
    const std::vector<uint8_t> file = KtsFile("Short", {{"One", {}}, {"Two", {}}});
    // With entries of 36 bytes from offset 25, this keeps the first entry whole and 35 bytes of
    // the second. A name field that lacks even its last byte therefore reads as empty, not as a
    // shortened text.
    const ToldSymbolDirectory cut = ReadOldSymbolDirectory(file.data(), 25 + 36 + 6 + 29);
    EXPECT_EQ(cut.entries[0].name, "One");
    EXPECT_EQ(cut.entries[1].name, "");
}

TEST(OldSymbolFiles, ASymbolWhoseDataLiesOutsideTheFileHasNone) {
    std::vector<uint8_t> file = KtsFile("T", {{"Bar", RedBar()}});
    EXPECT_EQ(OldSymbolData(file.data(), file.size(), 0), RedBar());
    EXPECT_TRUE(OldSymbolData(file.data(), file.size(), -1).empty());
    EXPECT_TRUE(OldSymbolData(file.data(), file.size(), 100).empty());
    EXPECT_TRUE(OldSymbolData(file.data(), file.size(), 1).empty()); // no name
    const std::vector<uint8_t> whole = file;
    file.resize(file.size() - 1); // the metafile now reaches one byte past the end
    EXPECT_TRUE(OldSymbolData(file.data(), file.size(), 0).empty());
    file = whole;
    file[25] = 0xFF; // an offset far past the end
    file[28] = 0xFF;
    EXPECT_TRUE(OldSymbolData(file.data(), file.size(), 0).empty());
}

TEST(OldSymbolFiles, AreListedWithTheirTitlesAndNamedByIndex) {
    testsupport::TempFolder folder;
    folder.write("Roads.KTS", Text(KtsFile("Road signs", {{"Stop", RedBar()}})));
    folder.write("marks.kts", Text(KtsFile("Marks", {})));
    folder.write("notes.txt", "not a symbol file");
    std::vector<std::string> list = {"left over"};
    EXPECT_TRUE(ListOldSymbolFiles(list, folder.path()));
    // Each item is the lower-cased file name, a comma and the title, in sorted order. A file
    // without symbols is listed too, and "left over" must be gone.
    EXPECT_EQ(list, (std::vector<std::string>{"marks.kts,Marks", "roads.kts,Road signs"}));
    EXPECT_EQ(OldSymbolName(folder.file("Roads.KTS"), 0), "Stop");
    EXPECT_EQ(OldSymbolName(folder.file("Roads.KTS"), 1), "");
    EXPECT_EQ(OldSymbolName(folder.file("missing.kts"), 0), "");
    testsupport::TempFolder empty;
    // The list still holds the two items from above, so this also shows that a failed listing
    // clears it.
    EXPECT_FALSE(ListOldSymbolFiles(list, empty.path()));
    EXPECT_TRUE(list.empty());
}

TEST(OldSymbolFiles, ABoxKeepsThePictureProportionsCentredInItsBand) {
    platform::CanvasRect box;
    // Twice as wide as high at size 30: 30 x 15, its middle 15 below the band's top.
    ASSERT_TRUE(OldSymbolBox(RedBar(), 40, 100, 30, box));
    EXPECT_EQ(box.left, 40);
    EXPECT_EQ(box.right, 70);
    EXPECT_EQ(box.bottom - box.top, 15);
    // A height of 15 cannot be centred on a whole pixel: from 107 to 122 the middle is 114.5,
    // hence the tolerance of half a pixel.
    EXPECT_NEAR((box.top + box.bottom) / 2.0, 115, 0.5);
    TwmfWriter empty;
    EXPECT_FALSE(OldSymbolBox(empty.Bytes(5, 0, 5, 10), 0, 0, 30, box));
}

TEST(OldSymbolFiles, AreDrawnInTheirColoursOrRecolouredAndABrokenOneSaysSo) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    TwmfWriter broken;
    broken.Polyline({{0, 0}, {10, 10}});
    std::vector<uint8_t> brokenBytes = broken.Bytes(0, 0, 10, 10);
    // A record opens with a 4-byte size and a 2-byte function number, so its point count is at
    // byte 6. Only the count changes; the record keeps its size.
    brokenBytes[kWmfRecordsStart + 6] = 50; // fifty points in a record of two
    const std::string path =
        folder.write("s.kts", Text(KtsFile("S", {{"Bar", RedBar()}, {"Broken", brokenBytes}})));
    const auto drawn = [&](bool recolour, int index) {
        QImage image = testsupport::WhiteImage(60, 60);
        platform::PainterCanvas canvas(&image);
        DrawOldSymbol(canvas, 10, 10, 0, platform::RgbColour(0, 150, 0), recolour, index, path, 40);
        return image;
    };
    platform::ClearRecordedMessages();
    const QImage own = drawn(false, 0);
    // At size 40 the bar is 40 x 20, centred in rows 10 to 49, so it covers rows 20 to 39: about
    // 800 pixels, with 500 leaving room for its edges.
    EXPECT_GT(testsupport::CountColour(own, QColor(200, 0, 0), 10, 20, 49, 39), 500);
    const QImage recoloured = drawn(true, 0);
    EXPECT_GT(testsupport::CountColour(recoloured, QColor(0, 150, 0), 10, 20, 49, 39), 500);
    EXPECT_EQ(testsupport::CountColour(recoloured, QColor(200, 0, 0), 0, 0, 59, 59), 0);
    EXPECT_TRUE(platform::RecordedMessages().empty());
    drawn(false, 1);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "symbol error");
    // No symbol at the index, or no file: nothing is drawn and nothing said.
    EXPECT_EQ(testsupport::CountColour(drawn(false, 7), QColor(255, 255, 255), 0, 0, 59, 59), 3600);
    EXPECT_EQ(platform::RecordedMessages().size(), 1u);
}
