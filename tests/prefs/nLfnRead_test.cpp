// SPDX-License-Identifier: GPL-3.0-or-later
// The help book readers on books written by the tests: the page table, settings, plain and zipped
// pages, link areas, refused books, derived outline and index files, fonts, working folders, the
// title reader and the page collection. The fixture's entries can be listed with
// `unzip -l` on a zipped page's data; page 2's picture is compared with a golden image.
#include "prefs/nEMFmulti.h"
#include "prefs/nLfnRead.h"

#include "base/bbase.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafilePlayer.h"
#include "tests/app/AppFixture.h"
#include "tests/prefs/LfnFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ScopedEnvironment.h"

#include <QFontDatabase>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using lfntest::Book;
using lfntest::Page;

// Shared ground for the reader tests: it prepares page metafiles and a zipped copy, and builds a
// two-page book with one plain page and one zipped page. Tests open that book through TlfnRead or
// tEMFmulti and compare the extracted files byte for byte with the strings kept here. The
// refused-book tests derive from it and damage the same book, so a change to TwoPageBook moves
// many expectations at once.
class LfnReadTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        red = lfntest::PageMetafile(path("red.emf"), 100, 150, 200, 0, 0);
        blue = lfntest::PageMetafile(path("blue.emf"), 100, 150, 0, 0, 200);
        zippedBlue = lfntest::ZipOf(path("blue.zip"), "temppage.bin", blue);
        // A fatal failure in SetUp keeps the test body from running, so a failed archive is not
        // mistaken for a reader fault.
        ASSERT_FALSE(zippedBlue.empty());
    }
    std::string TwoPageBook(const std::string& name = "guide.lfn") {
        // The first target is a page number counted from 1. The second, 50002, is no page of this
        // book, and the reader has to pass it on unchanged.
        Page first{red, {TlfnLinkArea{100, 1400, 200, 100, 2, 2}, TlfnLinkArea{100, 1000, 200, 100, 50002, 1}}, 0, 11};
        Page second{zippedBlue, {}, 1, 12};
        const std::string file = path(name);
        lfntest::WriteFile(file, Book(lfntest::kTwoPageSettings, {}, {first, second}));
        return file;
    }
    // Counts direct entries only, without descending into subfolders. A folder that does not exist
    // counts as 0, so callers cannot tell it from an empty one.
    static size_t EntriesUnder(const std::string& folder) {
        std::error_code error;
        if (!std::filesystem::exists(folder, error))
            return 0;
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder, error),
                                                 std::filesystem::directory_iterator()));
    }
    testsupport::FakeDesktop desktop;
    std::string red, blue, zippedBlue;
};

TEST_F(LfnReadTest, OpensTwoPageBookWithSettingsAndLinks) {
    TlfnRead book(TwoPageBook());
    ASSERT_TRUE(book.IsOpen()) << book.ErrorText();
    EXPECT_EQ(book.PageCount(), 2);
    EXPECT_EQ(book.Title, "Field guide");
    EXPECT_DOUBLE_EQ(book.PageWidth, 100);
    EXPECT_DOUBLE_EQ(book.PageHeight, 150);
    EXPECT_FALSE(book.NoIndex);

    book.ExtractPage(0);
    // A plain page comes out exactly as it was stored.
    EXPECT_EQ(lfntest::FileBytes(book.PageFile), red);
    ASSERT_EQ(book.Links.size(), 2u);
    EXPECT_EQ(book.Links[0].target, 2);
    EXPECT_EQ(book.Links[1].target, 50002);
    EXPECT_EQ(book.Links[1].style, 1);

    // The zipped page is shown from its "temppage.bin", nothing else of the archive on disk.
    book.ExtractPage(1);
    EXPECT_EQ(book.CurrentPage, 1);
    EXPECT_EQ(lfntest::FileBytes(book.PageFile), blue);
    // Links are replaced with each extracted page; the two of the first page must not linger.
    EXPECT_TRUE(book.Links.empty());
    EXPECT_FALSE(FileIsThere(book.WorkFolder() + "temppage.bin"));
    // An index past the last page is ignored and the page extracted before stays current.
    book.ExtractPage(5);
    EXPECT_EQ(book.CurrentPage, 1);
}

TEST_F(LfnReadTest, SecondPageMatchesGoldenImage) {
    TlfnRead book(TwoPageBook());
    book.ExtractPage(1);
    platform::EnhancedMetafile picture;
    std::string message;
    ASSERT_TRUE(picture.LoadFromFile(book.PageFile, message)) << message;
    // 200 x 300 pixels for a page of 100 x 150 mm is two pixels per millimetre in both directions,
    // so nothing is distorted.
    QImage image = testsupport::WhiteImage(200, 300);
    {
        // The inner block destroys the canvas, and with it the painting on the image, before the
        // image is compared.
        platform::PainterCanvas canvas(&image);
        platform::PlayMetafile(canvas, picture, platform::CanvasRect{0, 0, 200, 300});
    }
    EXPECT_EQ(testsupport::GoldenMismatch(image, std::string(KTX_PREFS_TEST_DATA) + "/lfn_page2.png"), "");
}

TEST_F(LfnReadTest, EmptySettingsGiveDefaults) {
    const std::string file = path("plain.lfn");
    lfntest::WriteFile(file, Book("", {}, {Page{red, {}}}));
    TlfnRead book(file);
    ASSERT_TRUE(book.IsOpen()) << book.ErrorText();
    EXPECT_EQ(book.Title, "unnamed");
    EXPECT_DOUBLE_EQ(book.PageWidth, 210);
    EXPECT_DOUBLE_EQ(book.PageHeight, 297);
    // Without settings there is no index, so neither writer below has a file to name.
    EXPECT_TRUE(book.NoIndex);
    EXPECT_EQ(book.WriteOutlineFile(), "");
    EXPECT_EQ(book.WriteIndexFile(), "");
}

// One row of the fault table: a name for the test output, a change to the bytes, and a piece of
// text the error must contain.
struct BrokenBook {
    const char* label;
    // Changes the bytes of a good two-page book.
    void (*spoil)(std::string& bytes);
    const char* fault;
};
// GoogleTest finds this by argument type and prints the label instead of the raw bytes of the row.
// It has to stay in the same namespace as BrokenBook.
void PrintTo(const BrokenBook& row, std::ostream* out) {
    *out << row.label;
}

class RefusedBooks : public LfnReadTest, public ::testing::WithParamInterface<BrokenBook> {};

TEST_P(RefusedBooks, AreRefusedWithTheirFault) {
    // Starting from a good book means that the spoiled bytes are the only cause of the refusal.
    std::string bytes = lfntest::FileBytes(TwoPageBook());
    GetParam().spoil(bytes);
    const std::string file = path("broken.lfn");
    lfntest::WriteFile(file, bytes);
    TlfnRead book(file);
    EXPECT_FALSE(book.IsOpen());
    // Only a part of the message is compared, so the wording around it may change.
    EXPECT_NE(book.ErrorText().find(GetParam().fault), std::string::npos) << book.ErrorText();
    EXPECT_EQ(book.PageCount(), 0);
    // The collection must refuse the same file and take over none of its pages.
    tEMFmulti collection;
    EXPECT_FALSE(collection.AddFile(file, true));
    EXPECT_EQ(collection.PageCount(), 0);
}

// Writes four bytes, lowest first, over existing ones. There is no range check: offset + 4 must
// lie within the string.
void SetWord(std::string& bytes, size_t offset, int32_t value) {
    platform::WriteU32LE(reinterpret_cast<uint8_t*>(bytes.data()) + offset, static_cast<uint32_t>(value));
}
int32_t Word(const std::string& bytes, size_t offset) {
    return platform::ReadI32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

// The rows rely on this layout: the header is four words, with the first page record's offset at
// 0, the page count at 4, the font count at 8 and the settings length at 12. The settings text
// follows at 16, then the fonts, each led by its length. A page record starts with its own size,
// and its data length is the next word.
INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedBooks,
    ::testing::Values(
        BrokenBook{"short header", [](std::string& b) { b.resize(10); }, "shorter than the book header"},
        BrokenBook{"settings longer than file", [](std::string& b) { SetWord(b, 12, 1 << 30); }, "settings text"},
        BrokenBook{"page count larger than file", [](std::string& b) { SetWord(b, 4, 1 << 28); }, "page count"},
        BrokenBook{"font length past end",
                   [](std::string& b) {
                       // The good book has no fonts, so one is claimed first. The word right after
                       // the settings text, at 16 plus its length, is then read as that font's
                       // length.
                       SetWord(b, 8, 1);
                       SetWord(b, 16 + static_cast<size_t>(Word(b, 12)), 1 << 30);
                   },
                   "font 1"},
        BrokenBook{"first page inside settings", [](std::string& b) { SetWord(b, 0, 20); }, "first page record"},
        BrokenBook{"record size below its header",
                   [](std::string& b) { SetWord(b, static_cast<size_t>(Word(b, 0)), 8); }, "bad record size"},
        BrokenBook{"record size past end",
                   [](std::string& b) { SetWord(b, static_cast<size_t>(Word(b, 0)), 1 << 30); }, "past the end"},
        BrokenBook{"data length larger than record",
                   [](std::string& b) { SetWord(b, static_cast<size_t>(Word(b, 0)) + 4, 1 << 20); }, "overlap"},
        BrokenBook{"truncated last page", [](std::string& b) { b.resize(b.size() - 7); }, "page 2"}));

TEST_F(LfnReadTest, DerivedOutlineAndIndexFiles) {
    const std::string file = TwoPageBook();
    TlfnRead book(file);
    const std::string outline = book.WriteOutlineFile();
    // The outline is written beside the book under the same name, with its own extension.
    EXPECT_EQ(outline, path("guide.tre"));
    EXPECT_EQ(lfntest::FileBytes(outline),
              "Roads\r\n\tmotorway,  Page 2\r\n\tlane,  Page 1\r\nRivers\r\n\tbridge,  Page 2\r\n");
    const std::string index = book.WriteIndexFile();
    const std::string records = lfntest::FileBytes(index);
    // One record for each outline line in the same order: two headings and three entries.
    ASSERT_EQ(records.size(), 5u * kIndexRecordSize);
    const auto record = [&](int i) {
        // Records have a fixed size, so record i starts at i times that size.
        return DecodeIndexRecord(reinterpret_cast<const uint8_t*>(records.data()) + i * kIndexRecordSize);
    };
    EXPECT_EQ(record(0).fifth, kHeadingMark);
    EXPECT_EQ(record(1).page, 2);
    EXPECT_EQ(record(1).colour, 255);
    EXPECT_EQ(record(2).page, 1);
    EXPECT_EQ(record(3).fifth, kHeadingMark);
    EXPECT_EQ(record(4).third, 7);
    EXPECT_EQ(record(4).fifth, 9);

    // Not older than the book: kept as it is.
    lfntest::WriteFile(outline, "kept\r\n");
    EXPECT_EQ(book.WriteOutlineFile(), outline);
    EXPECT_EQ(lfntest::FileBytes(outline), "kept\r\n");
    // Older than the book: written again.
    std::filesystem::last_write_time(outline, std::filesystem::last_write_time(file) - std::chrono::hours(1));
    TlfnRead again(file);
    again.WriteOutlineFile();
    EXPECT_NE(lfntest::FileBytes(outline), "kept\r\n");
}

TEST_F(LfnReadTest, CompiledIndexPagesAreMetafiles) {
    TlfnRead book(TwoPageBook());
    const auto pages = book.CompileIndexPages(210, 297);
    ASSERT_EQ(pages.size(), 1u);
    platform::EnhancedMetafile page;
    std::string message;
    ASSERT_TRUE(page.LoadFromFile(pages[0], message)) << message;
    // 210 mm in hundredths of a millimetre.
    EXPECT_EQ(page.HundredthMmWidth(), 21000);
}

TEST_F(LfnReadTest, BooksOpenedTogetherKeepApartAndCloseClean) {
    const std::string first = TwoPageBook("a.lfn");
    const std::string second = TwoPageBook("b.lfn");
    // Same content, same minute: still two working folders.
    std::filesystem::last_write_time(second, std::filesystem::last_write_time(first));
    std::string folderA, folderB;
    {
        // Both readers are open at once, and the end of this block closes them. The folder names
        // are copied out because they are checked afterwards.
        TlfnRead a(first), b(second);
        folderA = a.WorkFolder();
        folderB = b.WorkFolder();
        EXPECT_NE(folderA, folderB);
        // Extracting first puts page files into the folders, so the check after the block covers
        // folders that were in use.
        a.ExtractPage(0);
        b.ExtractPage(0);
        EXPECT_TRUE(FileIsThere(a.PageFile));
    }
    EXPECT_FALSE(IsFolder(folderA));
    EXPECT_FALSE(IsFolder(folderB));
}

TEST_F(LfnReadTest, FontsAreRegisteredWhileOpenAndAllRemovedOnClose) {
    const std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The test needs a real font file and is skipped on machines without this one.
    if (!FileIsThere(fontPath))
        GTEST_SKIP() << "no DejaVu font";
    const std::string font = lfntest::FileBytes(fontPath);
    const std::string file = path("fonts.lfn");
    // The same font is stored twice on purpose: each copy is registered and counted by itself.
    lfntest::WriteFile(file, Book(lfntest::kTwoPageSettings, {font, font}, {Page{red, {}}}));
    {
        TlfnRead book(file);
        ASSERT_TRUE(book.IsOpen()) << book.ErrorText();
        EXPECT_EQ(book.FontCount(), 2);
        tEMFmulti collection;
        ASSERT_TRUE(collection.AddFile(file, true));
        ASSERT_TRUE(collection.AddFile(file, true));
        // Two fonts from each of the two additions; adding the same book again does not merge
        // them.
        EXPECT_EQ(collection.FontCount(), 4);
        // Clear() releases the collection's own registrations, while those of the open reader go
        // when the block ends.
        collection.Clear();
        EXPECT_EQ(collection.FontCount(), 0);
    }
    // Every id handed out is gone again.
    for (int id = 0; id < 16; ++id)
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).isEmpty()) << id;
}

TEST_F(LfnReadTest, BookTitle) {
    const std::string titled = TwoPageBook();
    // Counted before the call, so leftovers of other programs in the folder do not matter.
    const size_t entries = EntriesUnder(TempFolder());
    EXPECT_EQ(ReadBookTitle(titled), "Field guide");
    // No scratch file is left behind.
    EXPECT_EQ(EntriesUnder(TempFolder()), entries);
    const std::string untitled = path("untitled guide.lfn");
    // The settings exist but hold no title, so the name comes from the file, without folder and
    // extension.
    lfntest::WriteFile(untitled, Book("[leafnote settings]\r\nwidth=100\r\n", {}, {Page{red, {}}}));
    EXPECT_EQ(ReadBookTitle(untitled), "untitled guide");
    const std::string bare = path("bare.lfn");
    // A book without pages still has a title to read.
    lfntest::WriteFile(bare, Book("", {}, {}));
    EXPECT_EQ(ReadBookTitle(bare), "bare");
    // Even a missing file gives its name instead of an error.
    EXPECT_EQ(ReadBookTitle(path("missing.lfn")), "missing");
}

TEST_F(LfnReadTest, CollectionShiftsLinksOfLaterBooks) {
    tEMFmulti collection;
    ASSERT_TRUE(collection.AddFile(TwoPageBook("one.lfn"), true));
    ASSERT_TRUE(collection.AddFile(TwoPageBook("two.lfn"), true));
    EXPECT_EQ(collection.PageCount(), 4);
    // Links of all books are held in one list: two from each first page, in the order the files
    // were added.
    ASSERT_EQ(collection.Links.size(), 4u);
    EXPECT_EQ(collection.Links[0].area.target, 2);
    EXPECT_EQ(collection.Links[2].area.target, 4); // page 2 of the second book, first page index 2
    // The link's own page is an index from 0 across the whole collection, whereas its target
    // counts from 1.
    EXPECT_EQ(collection.Links[2].page, 2);
    EXPECT_EQ(collection.Links[3].area.target, 50002); // notes are not shifted
    EXPECT_EQ(collection.Files[1].firstPage, 2);
    EXPECT_TRUE(FileIsThere(collection.Files[1].settingsFile));

    // Index 3 is the second page of the second book, which also has to be unzipped.
    collection.LoadPage(3);
    EXPECT_EQ(lfntest::FileBytes(collection.CurrentPageFile()), blue);
    EXPECT_DOUBLE_EQ(collection.PageWidth, 100);
    collection.LoadPage(99);
    // An index out of range leaves the loaded page alone.
    EXPECT_EQ(collection.CurrentPage, 3);
    collection.LoadPage(0);
    EXPECT_EQ(lfntest::FileBytes(collection.CurrentPageFile()), red);
    // Saving takes any page by index: page 0 is loaded at this point, and page 1 is the one
    // written.
    ASSERT_TRUE(collection.SavePageData(1, path("copy.emf")));
    EXPECT_EQ(lfntest::FileBytes(path("copy.emf")), blue);

    const std::string scratch = collection.ScratchFolder();
    collection.Clear();
    // The count is 0 whether Clear() empties the folder or removes it.
    EXPECT_EQ(EntriesUnder(scratch), 0u);
}

// The spool file is built by hand: a header of four words, 16 bytes as its second word says, then
// records of a type word, a size word and that many bytes. Type 12 carries a page metafile.
TEST_F(LfnReadTest, CollectionReadsSpoolFileMetafiles) {
    std::string spool;
    lfntest::Put32(spool, 1);  // version
    lfntest::Put32(spool, 16); // header size
    lfntest::Put32(spool, 0);
    lfntest::Put32(spool, 0);
    // Skipping must use the size given, here 4 bytes; a wrong step would misread the page records
    // behind it.
    lfntest::Put32(spool, 3); // a device mode, skipped by its size
    lfntest::Put32(spool, 4);
    lfntest::Put32(spool, 0);
    for (const std::string* page : {&red, &blue}) {
        lfntest::Put32(spool, 12);
        lfntest::Put32(spool, static_cast<int32_t>(page->size()));
        spool += *page;
    }
    lfntest::Put32(spool, 12); // a record claiming more than the file holds ends the walk
    // The claimed size is far beyond the file's end. The two pages read before it are kept and
    // AddFile still succeeds.
    lfntest::Put32(spool, 1 << 30);
    const std::string file = path("job.spl");
    lfntest::WriteFile(file, spool);
    tEMFmulti collection;
    ASSERT_TRUE(collection.AddFile(file, false));
    ASSERT_EQ(collection.PageCount(), 2);
    collection.LoadPage(1);
    EXPECT_EQ(lfntest::FileBytes(collection.CurrentPageFile()), blue);
    // There are no settings here, so the width comes from the metafile itself.
    EXPECT_DOUBLE_EQ(collection.PageWidth, 100);
}

} // namespace
