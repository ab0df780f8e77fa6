// SPDX-License-Identifier: GPL-3.0-or-later
// The help book windows on books written by the tests: the help panel's size, page buttons and
// links, the help page dialog, the book window's outline, links and page turns, the list of open
// book windows, and the outline control on its own.
#include "prefs/nFastTree.h"
#include "prefs/nLfnBanner.h"
#include "prefs/nLfnBook.h"

#include "app/nEMFframe.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "platform/MessageService.h"
#include "tests/app/AppFixture.h"
#include "tests/prefs/LfnFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using lfntest::Book;
using lfntest::Page;

// Each test writes small books into its own folder through path(), opens them with the calls under
// test and reads the public widgets back. Two things are shared beyond the fixture's fields: the
// recorded messages, cleared before a test, and the list of open book windows, emptied after it.
// Tests assert exact counts on both, so a new test must not bypass SetUp or TearDown.
class HelpBookTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        platform::ClearRecordedMessages();
        // Width and height in millimetres, then the red, green and blue parts. The value 200 is
        // looked up again in drawn pixels, so changing it here breaks those checks.
        red = lfntest::PageMetafile(path("red.emf"), 100, 150, 200, 0, 0);
        blue = lfntest::PageMetafile(path("blue.emf"), 100, 150, 0, 0, 200);
        green = lfntest::PageMetafile(path("green.emf"), 150, 100, 0, 160, 0);
    }
    void TearDown() override {
        // The loop walks a copy because a deleted window also leaves the live list, which would
        // invalidate an iterator over it.
        for (auto& [key, window] : std::map<std::string, QWidget*>(OpenBookWindows()))
            delete window;
        AppTest::TearDown();
    }
    // Page 1 links to page 2 (red box) and to a missing page 9 (grey panel); page 2 is zipped.
    std::string TwoPages(const std::string& name = "guide.lfn") {
        const std::string zipped = lfntest::ZipOf(path("p.zip"), "temppage.bin", blue);
        // Positions are in tenths of a millimetre with the top measured from the page's bottom
        // edge: 1400 is 140 mm up, or 10 mm below the top of a 150 mm page. The fifth number is
        // the target page, counted from 1.
        Page first{red, {TlfnLinkArea{100, 1400, 200, 100, 2, 2}, TlfnLinkArea{100, 1000, 200, 100, 9, 1}}};
        const std::string file = path(name);
        // The trailing 1 marks the second page's data as zipped; the first page keeps the default
        // for plain data.
        lfntest::WriteFile(file, Book(lfntest::kTwoPageSettings, {}, {first, Page{zipped, {}, 1}}));
        return file;
    }
    testsupport::FakeDesktop desktop;
    std::string red, blue, green;
};

TEST_F(HelpBookTest, PanelSizeFollowsThePageShape) {
    // The ratio is width over height and the limit goes to the longer side: 500 / 1.5 = 333.3, cut
    // to 333.
    EXPECT_EQ(BannerPanelSize(1.5, 500), QSize(500, 333));
    EXPECT_EQ(BannerPanelSize(0.5, 500), QSize(250, 500));
    EXPECT_EQ(BannerPanelSize(1.0, 500), QSize(500, 500));
}

TEST_F(HelpBookTest, BannerTurnsPagesByButtonsAndLinks) {
    TLfnBanner banner(nullptr, 500, TwoPages());
    ASSERT_TRUE(banner.IsOpen());
    // A page of 100 x 150 mm has the ratio 0.667, so the height takes the full 500 and the width
    // becomes 333.
    EXPECT_EQ(banner.PaintBox->size(), QSize(333, 500));
    EXPECT_EQ(banner.CurrentPage(), 0);
    EXPECT_FALSE(banner.FirstBut->isEnabled());
    EXPECT_TRUE(banner.NextBut->isEnabled());
    // The area with the missing target gets a rectangle too; only following it has no effect.
    ASSERT_EQ(banner.LinkRects.size(), 2u);
    // Left 10 mm, top 140 mm on a 150 mm page, 3 mm in: x = 13 x scale, y = 13 x scale.
    const double scale = 333.0 / 100;
    // With 3.33 pixels per millimetre, 13 mm gives 43.29, so the corner lies at (43, 43).
    EXPECT_EQ(banner.LinkRects[0].topLeft(), QPoint(static_cast<int>(std::lround(13 * scale)),
                                                    static_cast<int>(std::lround(13 * scale))));
    // The page is drawn: red inside the box, the grey panel darkens the page under it.
    const QImage picture = banner.Picture();
    // This pixel is about 30 mm from the left and 75 mm down, below both link areas, so it shows
    // the bare page colour.
    EXPECT_EQ(QColor(picture.pixel(100, 250)).red(), 200);
    const QRect grey = banner.LinkRects[1].normalized();
    EXPECT_LT(QColor(picture.pixel(grey.center())).green(), 255);

    // A link to a page the book does not have turns nothing.
    banner.ClickAt(banner.LinkRects[1].normalized().center());
    EXPECT_EQ(banner.CurrentPage(), 0);
    // Link targets count from 1 and CurrentPage from 0, so target 2 lands on index 1.
    banner.ClickAt(banner.LinkRects[0].normalized().center());
    EXPECT_EQ(banner.CurrentPage(), 1);
    EXPECT_FALSE(banner.NextBut->isEnabled());
    EXPECT_EQ(QColor(banner.Picture().pixel(100, 250)).blue(), 200);
    // click() does nothing on a disabled button, so the return to page 0 also proves that FirstBut
    // was enabled by the page turn.
    banner.FirstBut->click();
    EXPECT_EQ(banner.CurrentPage(), 0);
}

TEST_F(HelpBookTest, HelpPageDialogOfAOnePageBook) {
    const std::string file = path("one.lfn");
    lfntest::WriteFile(file, Book("", {}, {Page{green, {}}}));
    QString title, ok;
    bool cancelShown = true, buttonsShown = true;
    QSize panel;
    // The handler has to be in place before ShowHelpPage, which blocks while its dialog is open.
    // It copies what the checks need, because the dialog's widgets are not to be read after the
    // call returns.
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto& shell = static_cast<TKTdlg&>(*modal);
        title = shell.windowTitle();
        ok = shell.OKBut->text();
        cancelShown = shell.CancelBut->isVisible();
        auto* banner = dynamic_cast<TLfnBanner*>(shell.HostedFrame);
        // If the hosted frame were of another type, buttonsShown would stay true and panel empty,
        // so the checks below fail instead of the test crashing.
        if (banner) {
            buttonsShown = banner->NextBut->isVisible();
            panel = banner->PaintBox->size();
        }
        // Closing the dialog from inside the handler lets the blocked ShowHelpPage call return.
        shell.OKBut->click();
    });
    ShowHelpPage("&Getting st&arted", file);
    // Both ampersands are dropped from the caption, not just the first.
    EXPECT_EQ(title.toStdString(), "Getting started");
    EXPECT_EQ(ok.toStdString(), "Close");
    EXPECT_FALSE(cancelShown);
    EXPECT_FALSE(buttonsShown);
    // A page without settings takes 210 x 297 mm.
    EXPECT_EQ(panel, BannerPanelSize(210.0 / 297.0, 500));

    ShowHelpPage("Missing", path("missing.lfn"));
    // Gives a dialog that was only queued the chance to appear before its absence is checked.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(platform::RecordedMessages().empty()) << "a missing book shows nothing";
    lfntest::WriteFile(path("junk.lfn"), "junk");
    ShowHelpPage("Junk", path("junk.lfn"));
    // A file that exists but is no book is reported, unlike a missing one. The count of one covers
    // both calls.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_NE(platform::RecordedMessages()[0].request.text.find("junk.lfn"), std::string::npos);
}

TEST_F(HelpBookTest, BookWindowOpensOnceAndFollowsOutlineAndLinks) {
    const std::string file = TwoPages();
    QWidget* window = OpenHelpBook(file);
    ASSERT_NE(window, nullptr) << (platform::RecordedMessages().empty() ? "" : platform::RecordedMessages()[0].request.text);
    EXPECT_EQ(window->windowTitle(), "Kartolo Leafnote: Field guide");
    // Shown once the page was fitted.
    QTest::qWait(250);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(OpenHelpBook(file), window) << "the same book brings back its window";
    EXPECT_EQ(OpenBookWindows().size(), 1u);

    auto* book = window->findChild<TLfnBook*>();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->CurrentPage, 0);
    EXPECT_EQ(book->Document->PageHeight(), 29700);
    EXPECT_TRUE(book->Outline->isVisible());
    ASSERT_EQ(book->Document->Marks.size(), 2u);
    EXPECT_EQ(book->PageBox->count(), 2);

    // Outline: "Roads" then, opened, "motorway,  Page 2".
    ASSERT_GE(book->Outline->Items.size(), 2u);
    EXPECT_EQ(book->Outline->Items[0].text, "Roads");
    EXPECT_EQ(book->Outline->LineColours[0], QColor(Qt::black));
    EXPECT_EQ(book->Outline->LineColours[1], QColor(0, 0, 128));
    book->Outline->ClickAt(1);
    ASSERT_EQ(book->Outline->Items[1].text, "motorway,  Page 2");
    // LineHeight + 1 is one pixel into the second row, where "motorway" stands once the first
    // click has opened its heading.
    book->Outline->ClickAt(book->Outline->LineHeight + 1);
    EXPECT_EQ(book->CurrentPage, 1);
    // Marks belong to the page on show, and the second page has no link areas.
    EXPECT_TRUE(book->Document->Marks.empty());

    book->StartBut->click();
    EXPECT_EQ(book->CurrentPage, 0);
    // The scroll bar's value is the page index itself, so 1 means the second page.
    book->ScrollBar->setValue(1);
    EXPECT_EQ(book->CurrentPage, 1);
    book->ShowPage(0);
    // A link area's click turns to its target; one to a missing page turns nothing.
    book->Document->HitMarkIndex = 1;
    book->Document->OnMarkClick(*book->Document);
    EXPECT_EQ(book->CurrentPage, 0);
    book->Document->HitMarkIndex = 0;
    book->Document->OnMarkClick(*book->Document);
    EXPECT_EQ(book->CurrentPage, 1);

    ASSERT_TRUE(book->SavePageAs(path("saved.emf")));
    // The saved bytes are the unpacked metafile, not the archive stored in the book.
    EXPECT_EQ(lfntest::FileBytes(path("saved.emf")), blue);

    // The path is copied now because the reader is gone once the window has been deleted.
    const std::string folder = book->Reader()->WorkFolder();
    window->close();
    QApplication::processEvents();
    // processEvents() does not carry out deferred deletes here, so they are sent explicitly. After
    // this line both window and book are dangling.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(OpenBookWindows().empty());
    EXPECT_FALSE(IsFolder(folder)) << "closing removes the working folder";
}

TEST_F(HelpBookTest, BookWindowRefusals) {
    EXPECT_EQ(OpenHelpBook(path("missing.lfn")), nullptr);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    // Opening a book window reports a missing file, whereas ShowHelpPage passes over it silently.
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "file not found");
    lfntest::WriteFile(path("junk.lfn"), "not a book at all");
    EXPECT_EQ(OpenHelpBook(path("junk.lfn")), nullptr);
    EXPECT_TRUE(OpenBookWindows().empty());
    ASSERT_EQ(platform::RecordedMessages().size(), 2u);
    EXPECT_NE(platform::RecordedMessages()[1].request.text.find("junk.lfn"), std::string::npos);
}

TEST_F(HelpBookTest, OnePageBookWithoutIndexHidesOutlineAndPaging) {
    const std::string file = path("guide 3D.lfn");
    lfntest::WriteFile(file, Book("", {}, {Page{green, {}}}));
    TLfnBook book(nullptr);
    book.resize(800, 600);
    ASSERT_TRUE(book.OpenBook(file, false));
    EXPECT_EQ(book.Document->PageHeight(), 27900);
    // isHidden() tells whether a child was hidden on purpose. The frame is never shown in this
    // test, so isVisible() would be false for every child and prove nothing.
    EXPECT_TRUE(book.Outline->isHidden());
    EXPECT_TRUE(book.ScrollBar->isHidden());
    EXPECT_TRUE(book.PageBox->isHidden());
    EXPECT_LT(book.SaveBut->x(), 20) << "moves into the outline's place";
}

TEST_F(HelpBookTest, BookFrameScreenshot) {
    TLfnBook book(nullptr);
    book.resize(640, 480);
    ASSERT_TRUE(book.OpenBook(TwoPages(), false));
    book.Outline->ExpandAll();
    book.show();
    QApplication::processEvents();
    // Fitting comes after show() and the event run, when the layout has given the document its
    // real width.
    book.Document->FitWidth();
    // Focus marks or a blinking cursor would make the picture differ between runs.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    EXPECT_EQ(testsupport::GoldenMismatch(book.grab().toImage(), std::string(KTX_PREFS_TEST_DATA) + "/lfn_book.png"),
              "");
}

// A leading tab makes a line a child of the heading above, and a number after "|" is its value.
// The file has eight lines: two orphans at 0 and 1, "First" at 2 with children at 3 and 4,
// "Second" at 5, "Third" at 6 with its child at 7.
TEST(FastTree, SkipsLeadingChildLinesAndReadsChildrenOnOpening) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    const std::string file =
        folder.write("outline.tre", "\torphan\r\n\torphan two\r\nFirst|7\r\n\tone|3\r\n\ttwo\r\nSecond\r\nThird\r\n\tthree|9\r\n");
    TFastTree tree(nullptr);
    tree.resize(200, 200);
    int loaded = 0;
    // Must be set before Load, which calls it before returning. The eight colours include the two
    // orphan lines that never become items.
    tree.OnLoaded = [&](TFastTree& self) {
        ++loaded;
        EXPECT_EQ(self.LineColours.size(), 8u);
    };
    ASSERT_TRUE(tree.Load(file, false));
    EXPECT_EQ(loaded, 1);
    ASSERT_EQ(tree.Items.size(), 3u);
    EXPECT_EQ(tree.Items[0].text, "First");
    EXPECT_EQ(tree.Items[0].value, 7);
    EXPECT_EQ(tree.Items[0].childCount, 2);
    EXPECT_EQ(tree.Items[0].lineIndex, 2);
    EXPECT_EQ(tree.Items[1].childCount, 0);

    int selected = 0;
    tree.OnSelected = [&](TFastTree&) { ++selected; };
    tree.ClickAt(0); // opens "First"
    ASSERT_EQ(tree.Items.size(), 5u);
    EXPECT_EQ(tree.Items[1].text, "one");
    EXPECT_EQ(tree.Items[1].value, 3);
    EXPECT_EQ(tree.Items[2].lineIndex, 4);
    tree.ClickAt(tree.LineHeight * 2 + 1);
    // Opening the heading did not count as a selection; only the click on the child did.
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(tree.SelectedLine, 4);
    // "two" carries no number in the file, so its value is 0.
    EXPECT_EQ(tree.SelectedValue, 0);

    tree.ExpandAll();
    // Three headings, two children of "First" and one of "Third"; the orphans stay out.
    ASSERT_EQ(tree.Items.size(), 6u);
    EXPECT_EQ(tree.Items.back().text, "three");
    EXPECT_EQ(tree.Items.back().value, 9);
    tree.CollapseAll();
    EXPECT_EQ(tree.Items.size(), 3u);
    EXPECT_FALSE(tree.Items[0].expanded);
    EXPECT_FALSE(tree.Picture().isNull());
}

} // namespace
