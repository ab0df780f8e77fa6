// SPDX-License-Identifier: GPL-3.0-or-later
// The book viewer, the help window and the link dialog on books written by the tests: coalesced
// page turns, notes, the index tree across two books, contents tabs, links edited and cancelled,
// and the web-site opener's refusals.
#include "prefs/nEMFbook.h"
#include "prefs/nLfnLink.h"
#include "prefs/nLfnPage.h"

#include "app/nEMFframe.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "tests/app/AppFixture.h"
#include "tests/prefs/LfnFixture.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/ScopedEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using lfntest::Book;
using lfntest::Page;

// Drives the book viewer, the help window and the link dialog on small books written to the test's
// folder. SetUp records five pages that differ in colour, so the bytes of a page file tell which
// page was loaded. A viewer test adds one or more files, calls Open and then calls the handlers
// directly, the timer's included, so no test waits for real time. Messages are read back from the
// platform's record, and dialogs are answered by a callback set up before the call that opens
// them.
class BookViewerTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        platform::ClearRecordedMessages();
        // The red part runs 0, 40, 80, 120, 160, which makes the five byte strings differ. One
        // scratch name is enough, since each page is kept in memory before the next overwrites the
        // file.
        for (int page = 0; page < 5; ++page)
            pages.push_back(lfntest::PageMetafile(path("p.emf"), 100, 150, 40 * page, 0, 200));
    }
    // Five pages; page 1 links to page 3 and to note 1.
    std::string FivePages(const std::string& name, const std::string& settings) {
        std::vector<Page> book;
        for (size_t page = 0; page < pages.size(); ++page)
            book.push_back(Page{pages[page], {}});
        // Targets count pages from one, so 3 opens the page that CurrentPage calls 2. The target
        // 50002 turns no page and brings up the "link 1" text of the settings.
        book[0].links = {TlfnLinkArea{100, 1400, 200, 100, 3, 2}, TlfnLinkArea{100, 1000, 200, 100, 50002, 1}};
        const std::string file = path(name);
        lfntest::WriteFile(file, Book(settings, {}, book));
        return file;
    }
    // Gives an empty string when nothing has been recorded, so a test can compare it without
    // checking first.
    std::string LastMessage() const {
        const auto& messages = platform::RecordedMessages();
        return messages.empty() ? std::string() : messages.back().request.text;
    }
    testsupport::FakeDesktop desktop;
    std::vector<std::string> pages;
};

// Three clicks move the request from page 0 to 3 while the file of page 0 stays in place; one
// timer call then loads page 3 directly.
TEST_F(BookViewerTest, QuickPageTurnsLoadOnlyTheLastRequested) {
    TEMFbook viewer(nullptr);
    viewer.resize(600, 500);
    ASSERT_TRUE(viewer.AddFile(FivePages("five.lfn", lfntest::kTwoPageSettings)));
    viewer.Open();
    EXPECT_EQ(viewer.CurrentPage(), 0);
    const std::string shown = lfntest::FileBytes(viewer.Collection.CurrentPageFile());
    for (int click = 0; click < 3; ++click)
        viewer.Document->OnNextPage(*viewer.Document);
    EXPECT_EQ(viewer.CurrentPage(), 0) << "the buttons only move the requested page";
    EXPECT_EQ(lfntest::FileBytes(viewer.Collection.CurrentPageFile()), shown);
    viewer.Timer1Timer();
    EXPECT_EQ(viewer.CurrentPage(), 3);
    // CurrentPage and the pages list count from zero, the page box and the scroll bar from one:
    // index 3 is shown as 4.
    EXPECT_EQ(lfntest::FileBytes(viewer.Collection.CurrentPageFile()), pages[3]);
    EXPECT_EQ(viewer.PageBox->currentText().toStdString(), "4");
    EXPECT_EQ(viewer.ScrollBar->value(), 4);
    // With no new request, a further timer call changes nothing.
    viewer.Timer1Timer();
    EXPECT_EQ(viewer.CurrentPage(), 3);
}

TEST_F(BookViewerTest, LinksTurnPagesAndShowNotes) {
    TEMFbook viewer(nullptr);
    viewer.resize(600, 500);
    ASSERT_TRUE(viewer.AddFile(FivePages("five.lfn", lfntest::kTwoPageSettings)));
    viewer.Open();
    // The marks follow the order of the page's links: mark 0 leads to page 3, mark 1 to the note.
    ASSERT_EQ(viewer.Document->Marks.size(), 2u);
    viewer.LinkClicked(1);
    EXPECT_EQ(LastMessage(), "First note");
    EXPECT_EQ(viewer.CurrentPage(), 0);
    viewer.LinkClicked(0);
    EXPECT_EQ(viewer.CurrentPage(), 2);
    // Page 3 was written without links, so the marks of page 1 must be gone; a mark left over
    // would still react to clicks.
    EXPECT_TRUE(viewer.Document->Marks.empty());
    // A page number outside the book is ignored and the current page stays.
    viewer.ShowPage(99);
    EXPECT_EQ(viewer.CurrentPage(), 2);
    // Page box text that is not a number is ignored.
    emit viewer.PageBox->textActivated("two");
    EXPECT_EQ(viewer.CurrentPage(), 2);
    emit viewer.PageBox->textActivated("5");
    EXPECT_EQ(viewer.CurrentPage(), 4);
}

TEST_F(BookViewerTest, IndexTreeOfTwoBooksKeepsDuplicatesAndShiftsPages) {
    // An index entry holds a page and then a colour, and "self" gives the section heading its own
    // page. Page 0 means that the entry leads nowhere.
    const std::string first = FivePages("first.lfn", "[leafnote settings]\r\ntitle=First\r\n"
                                                     "[Roads]\r\nlane=2,0\r\nlane=2,0\r\nunpaved=0,0\r\n");
    // The pages of the second book follow the five of the first: "self=3" becomes page 3 + 5 = 8
    // and "ford=1" becomes page 1 + 5 = 6.
    const std::string second = FivePages("second.lfn", "[leafnote settings]\r\ntitle=Second\r\n"
                                                       "[Rivers]\r\nself=3,0\r\nford=1,0\r\n");
    TEMFbook viewer(nullptr);
    viewer.resize(600, 500);
    ASSERT_TRUE(viewer.AddFile(first));
    ASSERT_TRUE(viewer.AddFile(second));
    viewer.Open();
    ASSERT_EQ(viewer.Tree->topLevelItemCount(), 2);
    EXPECT_TRUE(viewer.ShowLeft);
    // Rivers comes first in the tree although its book was added second.
    QTreeWidgetItem* rivers = viewer.Tree->topLevelItem(0);
    EXPECT_EQ(rivers->text(0).toStdString(), "Rivers,  page 8");
    ASSERT_EQ(rivers->childCount(), 1);
    EXPECT_EQ(rivers->child(0)->text(0).toStdString(), "ford,  page 6");
    EXPECT_EQ(rivers->child(0)->foreground(0).color(), QColor(255, 0, 0)) << "second book's colour";
    QTreeWidgetItem* roads = viewer.Tree->topLevelItem(1);
    ASSERT_EQ(roads->childCount(), 3) << "two equal entries both shown";
    EXPECT_EQ(roads->child(0)->text(0), roads->child(1)->text(0));
    EXPECT_EQ(roads->child(0)->foreground(0).color(), QColor(0, 0, 128));
    EXPECT_EQ(roads->child(2)->foreground(0).color(), QColor(128, 128, 128)) << "no page: mid grey";

    // The label says page 6, which is CurrentPage 5.
    viewer.NodeClicked(rivers->child(0));
    EXPECT_EQ(viewer.CurrentPage(), 5);
    viewer.NodeClicked(roads->child(2));
    EXPECT_EQ(viewer.CurrentPage(), 5) << "an entry without page turns nothing";
    viewer.NodeClicked(rivers);
    EXPECT_EQ(viewer.CurrentPage(), 7);
    EXPECT_EQ(platform::GetPrivateProfileString("leafnote settings", "colours", "", viewer.Collection.SettingsFile()),
              "2");

    // Dragging the divider sets the left panel's width.
    viewer.show();
    const QPoint start = viewer.Divider->rect().center();
    QTest::mousePress(viewer.Divider, Qt::LeftButton, {}, start);
    // The move event is built by hand so that it carries the left button as held down; as usual
    // for a move in Qt, no button is named as its cause.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(60, 0)), viewer.Divider->mapToGlobal(QPointF(start + QPoint(60, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer.Divider, &move);
    QTest::mouseRelease(viewer.Divider, Qt::LeftButton, {}, viewer.Divider->rect().center());
    EXPECT_GT(viewer.LeftWidth, 200);
    // The tree leaves 3 pixels of the left panel's width free.
    EXPECT_EQ(viewer.Tree->width(), viewer.LeftWidth - 3);
}

TEST_F(BookViewerTest, ContentsTabsOnlyForBooksWithContentsPages) {
    TEMFbook plain(nullptr);
    ASSERT_TRUE(plain.AddFile(FivePages("plain.lfn", lfntest::kTwoPageSettings)));
    plain.Open();
    // isHidden tells whether the widget itself was hidden, so it gives an answer although the
    // viewer is never shown here.
    EXPECT_TRUE(plain.Tabs->isHidden());

    TEMFbook viewer(nullptr);
    viewer.resize(600, 500);
    ASSERT_TRUE(viewer.AddFile(
        FivePages("toc.lfn", "[leafnote settings]\r\ntitle=With contents\r\ntoc start=2\r\ntoc finish=3\r\n")));
    viewer.Open();
    ASSERT_EQ(viewer.Tabs2->count(), 1);
    EXPECT_EQ(viewer.Tabs2->tabText(0).toStdString(), "With contents");
    // Tab 1 is the document and tab 0 the contents. A book opens on the document even when it has
    // contents pages.
    EXPECT_EQ(viewer.Tabs->currentIndex(), 1);
    viewer.Tabs->setCurrentIndex(0);
    EXPECT_TRUE(viewer.Document->isHidden());
    // ContentsPage counts from one like "toc start", so page 2 is pages[1] in the file check
    // below.
    EXPECT_EQ(viewer.ContentsPage, 2);
    // The contents page is extracted to a file name of its own in the scratch folder.
    EXPECT_EQ(lfntest::FileBytes(viewer.Collection.ScratchFolder() + "toctemp.emf"), pages[1]);
    viewer.Contents->OnNextPage(*viewer.Contents);
    EXPECT_EQ(viewer.ContentsPage, 3);
    viewer.Contents->OnNextPage(*viewer.Contents);
    EXPECT_EQ(viewer.ContentsPage, 3) << "stops at the last contents page";
}

TEST_F(BookViewerTest, OnePageBookHidesScrollBarAndHome) {
    const std::string file = path("one.lfn");
    // Without settings, fonts and links the book is nothing but a header and one page record.
    lfntest::WriteFile(file, Book("", {}, {Page{pages[0], {}}}));
    TEMFbook viewer(nullptr);
    ASSERT_TRUE(viewer.AddFile(file));
    viewer.Open();
    EXPECT_TRUE(viewer.ScrollBar->isHidden());
    EXPECT_TRUE(viewer.HomeBut->isHidden());
}

TEST_F(BookViewerTest, LinkEditedThenCancelledLeavesTheBookAlone) {
    TEMFbook viewer(nullptr);
    viewer.resize(600, 500);
    ASSERT_TRUE(viewer.AddFile(FivePages("five.lfn", lfntest::kTwoPageSettings)));
    viewer.Open();
    // With this tool a click on a link opens the edit dialog; in the tests above the same call
    // followed the link.
    viewer.Document->ToolMode = ToolZoomBox;
    // This has to be a copy, since an accepted edit changes the link inside the collection.
    const TlfnLinkArea before = viewer.Collection.Links[0].area;
    // The callback is set up first because LinkClicked returns only after the dialog has been
    // closed, and the callback is what closes it.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto& shell = static_cast<TKTdlg&>(*modal);
        auto* frame = dynamic_cast<TLfnLink*>(shell.HostedFrame);
        // Both fields are changed before cancelling, so the checks would notice if either one had
        // been written back.
        frame->PageBox->setCurrentText("5");
        frame->LeftEdit->setText("55.5");
        shell.CancelBut->click();
    });
    viewer.LinkClicked(0);
    EXPECT_EQ(viewer.Collection.Links[0].area.target, before.target);
    EXPECT_EQ(viewer.Collection.Links[0].area.left, before.left);

    testsupport::WhenModalShows([](QWidget* modal) {
        auto& shell = static_cast<TKTdlg&>(*modal);
        auto* frame = dynamic_cast<TLfnLink*>(shell.HostedFrame);
        frame->PageBox->setCurrentText("5");
        // The dialog shows tenths of the stored unit: 55.5 typed here is stored as 555.
        frame->LeftEdit->setText("55.5");
        frame->TopEdit->setText("high");
        // The row in the list is the style number itself, so row 3 gives style 3.
        frame->StyleList->setCurrentRow(3);
        shell.OKBut->click();
    });
    viewer.LinkClicked(0);
    EXPECT_EQ(viewer.Collection.Links[0].area.target, 5);
    EXPECT_EQ(viewer.Collection.Links[0].area.left, 555);
    EXPECT_EQ(viewer.Collection.Links[0].area.top, before.top) << "no number leaves the value";
    EXPECT_EQ(viewer.Collection.Links[0].area.style, 3);
    // The mark on the open page takes the new style too, without the page being loaded again.
    EXPECT_EQ(viewer.Document->Marks[0].type, 3);

    // The right button removes the link by switching it off: the entry stays in the collection
    // with enabled false, and the page drops from two marks to one.
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->rightBut->click(); });
    viewer.LinkClicked(0);
    EXPECT_FALSE(viewer.Collection.Links[0].enabled);
    EXPECT_EQ(viewer.Document->Marks.size(), 1u);
}

TEST_F(BookViewerTest, NewLinkStartsWithTheLastTargetAndStyle) {
    // The dialog takes its starting values for a new link from this settings file, and OK writes
    // the target back as the next starting value.
    platform::WritePrivateProfileString("settings", "last link", "4", LinkSettingsFile());
    platform::WritePrivateProfileString("settings", "box option", "2", LinkSettingsFile());
    QString page, left;
    // Both variables start with values that the checks below refuse, so a callback that never ran
    // would fail the test.
    int style = -1;
    bool deleteShown = true;
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto& shell = static_cast<TKTdlg&>(*modal);
        auto* frame = dynamic_cast<TLfnLink*>(shell.HostedFrame);
        page = frame->PageBox->currentText();
        left = frame->LeftEdit->text();
        style = frame->StyleList->currentRow();
        deleteShown = shell.rightBut->isVisible();
        frame->PlusBut->click();
        shell.OKBut->click();
    });
    // Target 0 goes in with the call and the dialog offers page 4 from the settings. The x of 123
    // appears as 12.3, in tenths again.
    int32_t target = 0, linkStyle = 0, x = 123, y = 40, w = 10, h = 10;
    EXPECT_EQ(EditLink(target, linkStyle, x, y, w, h, 9), LinkOk);
    EXPECT_EQ(page.toStdString(), "4");
    EXPECT_EQ(left.toStdString(), "12.3");
    EXPECT_EQ(style, 2);
    EXPECT_FALSE(deleteShown);
    EXPECT_EQ(target, 5) << "the plus button adds one";
    EXPECT_EQ(linkStyle, 2);
    // What is stored is the target after the plus button, 4 + 1 = 5, and not the value the dialog
    // started with.
    EXPECT_EQ(platform::GetPrivateProfileString("settings", "last link", "", LinkSettingsFile()), "5");
}

TEST_F(BookViewerTest, HelpWindowTakesTheBookTitle) {
    THelpDoc* window = ShowHelpDocument(FivePages("five.lfn", lfntest::kTwoPageSettings));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "Help:  Field guide");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Viewer->FitBut->isHidden());
    // The path is copied now because the collection that knows it goes away with the window; the
    // check after the delete needs it.
    const std::string scratch = window->Viewer->Collection.ScratchFolder();
    delete window;
    EXPECT_FALSE(IsFolder(scratch));
    EXPECT_EQ(ShowHelpDocument(path("missing.lfn")), nullptr);
    EXPECT_EQ(LastMessage(), "file not found");

    // Relative names come from the program folder and may not climb out of it.
    const std::string saved = BaseFolder;
    BaseFolder = m_folder.path() + "program/";
    m_folder.write("program/manual/.keep", "");
    // A valid book outside the program folder, so that a refusal can come only from where it lies.
    FivePages("outside.lfn", lfntest::kTwoPageSettings);
    EXPECT_EQ(ShowHelpDocument("../outside.lfn"), nullptr);
    // The text differs from "file not found" above, which shows that the name itself was refused.
    EXPECT_NE(LastMessage().find("not inside the program folder"), std::string::npos);
    // With the backslash read as a separator this climbs two levels from manual and ends outside
    // the program folder, the same place as the name before.
    EXPECT_EQ(ShowHelpDocument("manual/..\\../outside.lfn"), nullptr);
    lfntest::WriteFile(m_folder.path() + "program/manual/guide.lfn", lfntest::FileBytes(path("outside.lfn")));
    THelpDoc* inside = ShowHelpDocument("manual/guide.lfn");
    EXPECT_NE(inside, nullptr);
    delete inside;
    // BaseFolder is shared by the whole program. The checks since it was changed are EXPECTs,
    // which do not leave the test when they fail, so this line is still reached.
    BaseFolder = saved;
}

TEST_F(BookViewerTest, WebSitesOpenOnlyOverHttp) {
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "ftp://maker.example/"}) {
        // Cleared for each address, so that the message for one cannot stand in for a missing
        // message for the next.
        platform::ClearRecordedMessages();
        EXPECT_FALSE(OpenWebSite(address)) << address;
        EXPECT_FALSE(LastMessage().empty()) << address << " is refused with a message";
    }
}

TEST_F(BookViewerTest, HelpTopicsShowTheirMessages) {
    tHelp help;
    const char* expected[] = {"glossary", "index", "add-ons"};
    for (int topic = 1; topic <= 3; ++topic) {
        help.Show(topic);
        EXPECT_EQ(LastMessage(), expected[topic - 1]);
    }
    // Topic 4 is unknown. Counting the records shows that it adds none; the last message alone
    // would still read "add-ons".
    const size_t count = platform::RecordedMessages().size();
    help.Show(4);
    EXPECT_EQ(platform::RecordedMessages().size(), count);
}

} // namespace
