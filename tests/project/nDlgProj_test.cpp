// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nDlgProj.h"

#include "tests/project/LaySetUpFixture.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

namespace {

using DescriptionPageTest = projecttest::LaySetUpTest;

// Freeing the page is part of the test, because that is when notes are saved: a project without
// notes must come out of loading and freeing byte for byte as it went in.
TEST_F(DescriptionPageTest, MissingKeysShowTheirDefaultsAndLoadingWritesNothing) {
    const std::string project = Project("[Project]\r\nauthor=M. Lake\r\ndate=5/3/2009\r\n");
    // Taken before the page exists, so the later comparison also catches a write made while
    // constructing it.
    const std::string before = Bytes(project);
    auto page = std::make_unique<TdlgProj>();
    page->Load(project);
    EXPECT_EQ(page->Title->text().toStdString(), "unknown");
    EXPECT_EQ(page->Author->text().toStdString(), "M. Lake");
    EXPECT_EQ(page->OrgEdit->text().toStdString(), "");
    // The stored date is read day first: 5/3/2009 is 5 March, not 3 May.
    EXPECT_EQ(page->Date->date(), QDate(2009, 3, 5));
    EXPECT_EQ(page->TitleLabel->text().toStdString(), "Title");
    page.reset();
    EXPECT_EQ(Bytes(project), before) << "no notes were there, none are written";
    EXPECT_TRUE(Posted().empty());
}

// Title, organization and date are stored as soon as their field changes, unlike the notes, which
// wait until the page is freed. The page is therefore still alive when the keys are read.
TEST_F(DescriptionPageTest, EachChangeWritesItsKeyAtOnceAndFlagsTheProject) {
    const std::string project = Project("[Project]\r\ntitle=Roads\r\n");
    TdlgProj page;
    page.Load(project);
    page.Title->setText("Roads and rivers");
    page.OrgEdit->setText("Survey office");
    page.Date->setDate(QDate(2009, 3, 5));
    EXPECT_EQ(Key(project, "Project", "Title"), "Roads and rivers");
    EXPECT_EQ(Key(project, "Project", "Organization"), "Survey office");
    EXPECT_EQ(Key(project, "Project", "Date"), "5/3/2009") << "day and month without leading zeros";
    // One message for each of the three edits. A fourth would mean that filling the fields in Load
    // counted as a change.
    EXPECT_EQ(Posted(), (std::vector<std::string>{"1041:0", "1041:0", "1041:0"}));
}

TEST_F(DescriptionPageTest, NotesWrittenOverLongerNotesLeaveExactlyTheirLines) {
    const std::string project = Project("[Project]\r\nlines=5\r\nline 1=a\r\nline 2=b\r\nline 3=c\r\n"
                                        "line 4=d\r\nline 5=e\r\n");
    // Held by pointer so that the page can be freed in mid-test, with the file looked at before
    // and after.
    auto page = std::make_unique<TdlgProj>();
    page->Load(project);
    EXPECT_EQ(page->memo->toPlainText().toStdString(), "a\nb\nc\nd\ne");
    page->memo->setPlainText("one\ntwo\nthree\n");
    EXPECT_EQ(Key(project, "Project", "lines"), "5") << "the notes wait for the page to be freed";
    page.reset();
    EXPECT_EQ(Key(project, "Project", "lines"), "3");
    EXPECT_EQ(Key(project, "Project", "line 1"), "one");
    EXPECT_EQ(Key(project, "Project", "line 3"), "three");
    EXPECT_EQ(Key(project, "Project", "line 4"), "<missing>");
    EXPECT_EQ(Key(project, "Project", "line 5"), "<missing>");
}

// With no notes left, the count key goes too, instead of staying as lines=0.
TEST_F(DescriptionPageTest, EmptiedNotesLeaveNoNoteKeys) {
    const std::string project = Project("[Project]\r\nlines=2\r\nline 1=a\r\nline 2=b\r\n");
    auto page = std::make_unique<TdlgProj>();
    page->Load(project);
    page->memo->clear();
    page.reset();
    EXPECT_EQ(Key(project, "Project", "lines"), "<missing>");
    EXPECT_EQ(Key(project, "Project", "line 1"), "<missing>");
}

} // namespace
