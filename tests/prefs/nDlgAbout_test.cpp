// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nDlgAbout.h"

#include "base/bPolyIni.h"
#include "base/nKTdlg.h"
#include "prefs/nSystem.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include <string>

namespace {

// Checks the about box through its tab numbers: ShowTab opens a page, Page returns it or null
// while it has not been made, and the tests look at the widgets inside. The fixture writes a
// settings file whose credits name stays in the program folder and whose terms name climbs out of
// it; the test that reads those files points BaseFolder at its own program folder first. The last
// test goes through MakeAboutBox instead and compares the finished dialog with a stored picture.
class AboutBoxTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_config = m_folder.write("ktd.ini", "[application]\ncredits=thanks.txt\nterms=../outside.txt\n");
    }
    static std::string Texts(QWidget* page) {
        std::string all;
        // Each label ends in a line break, so a search text that ends in one matches only where
        // the line ends too, and a longer version text would not pass for the expected one.
        for (const QLabel* label : page->findChildren<QLabel*>())
            all += label->text().toStdString() + "\n";
        return all;
    }
    std::string m_config;
};

TEST_F(AboutBoxTest, AboutPageCarriesTheBuildsVersionDateAndLicence) {
    EXPECT_EQ(ProgramVersionText(), KTX_EXPECTED_VERSION);
    ASSERT_EQ(BuildDateText().size(), 10u);
    TaboutBox box(m_config);
    box.ShowTab(0);
    const std::string texts = Texts(box.Page(0));
    EXPECT_NE(texts.find("Kartolo\n"), std::string::npos);
    EXPECT_NE(texts.find("Version " KTX_EXPECTED_VERSION "\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Built " + BuildDateText() + "\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("GNU General Public License, version 3"), std::string::npos) << texts;
}

TEST_F(AboutBoxTest, PagesAreMadeOnFirstShowAndKeptByTabNumber) {
    m_folder.write("program/thanks.txt", "Thanks to the survey teams.\n");
    // This file does exist one level above the program folder, so "File not found" further down
    // comes from the refused name and not from a missing file.
    m_folder.write("outside.txt", "must not be shown\n");
    BaseFolder = m_folder.path() + "program/";
    TaboutBox box(m_config);
    box.ShowTab(3);
    EXPECT_EQ(box.CurrentTab(), 3);
    // Tab numbers are not positions in the bar: number 3 sits at position 2, and position 3 chosen
    // below is number 4.
    EXPECT_EQ(box.TabControl1->currentIndex(), 2);
    EXPECT_EQ(box.Page(0), nullptr);
    auto* credits = dynamic_cast<QPlainTextEdit*>(box.Page(3));
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->toPlainText().toStdString(), "Thanks to the survey teams.\n");
    EXPECT_EQ(credits->size(), QSize(360, 150));
    EXPECT_EQ(box.height(), 150 + 25);

    // A terms name that leaves the program folder shows no file.
    box.TabControl1->setCurrentIndex(3);
    EXPECT_EQ(box.CurrentTab(), 4);
    auto* terms = dynamic_cast<QPlainTextEdit*>(box.Page(4));
    ASSERT_NE(terms, nullptr);
    EXPECT_EQ(terms->toPlainText().toStdString(), "File not found");
    EXPECT_FALSE(credits->isVisible());

    // Back to a page made before: the same page, not a new one.
    box.ShowTab(3);
    // Comparing the pointers shows that the page was kept; equal text alone would also fit a page
    // made anew.
    EXPECT_EQ(box.Page(3), credits);
    // An unknown number opens "About".
    box.ShowTab(7);
    EXPECT_EQ(box.CurrentTab(), 0);
    ASSERT_NE(box.Page(0), nullptr);
}

TEST_F(AboutBoxTest, SystemPageShowsTheReportAndNeverTheErrorReportingButton) {
    TaboutBox box(m_config);
    box.ShowTab(2);
    auto* system = dynamic_cast<Tsystem*>(box.Page(2));
    ASSERT_NE(system, nullptr);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the report and leaves the rest open.
    EXPECT_EQ(system->Memo1->toPlainText().toStdString().rfind("SYSTEM DATA  ---", 0), 0u);
    EXPECT_FALSE(system->Button2->isVisible());
    // isVisible also depends on the windows around the button being shown. isVisibleTo asks
    // whether the button would appear once its page does, so it finds a button that is merely
    // waiting for its window.
    EXPECT_FALSE(system->Button2->isVisibleTo(system));
}

TEST_F(AboutBoxTest, AboutBoxMatchesItsPicture) {
    const std::unique_ptr<TKTdlg> dialog = MakeAboutBox(m_config, 0);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "About Kartolo");
    EXPECT_FALSE(dialog->CancelBut->isVisibleTo(dialog.get()));
    auto* box = dynamic_cast<TaboutBox*>(dialog->HostedFrame);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->CurrentTab(), 0);
    // The version and the date change from build to build: their lines are cut to their words
    // for the picture, which then shows the layout, the name and the licence.
    for (QLabel* label : box->Page(0)->findChildren<QLabel*>())
        if (label->text().startsWith("Version ") || label->text().startsWith("Built "))
            label->setText(label->text().section(' ', 0, 0));
    // An empty answer means that the pictures agree; any other text ends up in the failure output.
    EXPECT_EQ(testsupport::GoldenMismatch(Picture(dialog.get()), std::string(KTX_PREFS_TEST_DATA) + "/about_box.png"),
              "");
}

} // namespace
