// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nbPrefer.h"

#include "app/nScriptTool.h"
#include "base/bPolyIni.h"
#include "layout/nDlgLeg.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "prefs/nPrefer.h"
#include "prefs/ngProject.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

#include <string>
#include <vector>

namespace {

// Exercises the settings form TbPrefer on a configuration file in a temporary folder, above all
// when its pages write. The tests move with ShowPage, reach a page through PageWidget and read the
// file before and after the move: leaving the legend, tool column or projection page writes it,
// and OkClick saves the tool column without a move. Page numbers are not tab positions; each tab
// carries its number as data, and ShowPage and PageWidget take that number. The two groups in this
// section give the preferences page its two tabs.
constexpr char kMainIni[] = "[Preferences]\n"
                            "Screen:show scale bar=boolean,yes\n"
                            "Screen:Hide scroll bars=boolean,no\n"
                            "Editing:Fast drawing mode=boolean,no\n";

class SetUpFormTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_file = m_folder.write("ktd.ini", kMainIni);
    }
    std::string Value(const std::string& key) {
        // A key that is gone reads as "<missing>", which the restore test relies on to see that an
        // entry was removed.
        return platform::ReadProfileValue(m_file, "Preferences", key).value_or("<missing>");
    }
    std::string m_file;
};

TEST(SetUpPages, SubCommandsChooseTheirPages) {
    // The numbers 7 to 10 stand for themselves, and a number without a page gives -1. Pages 2 and
    // 3 are returned although the form has no tab for them, so a result of 0 or more does not
    // promise a tab.
    const std::pair<int, int> rows[] = {{8605, 0}, {9127, 1}, {8507, 2}, {1011, 3}, {8509, 4}, {8510, 5},
                                        {7050, 6}, {7, 7},    {8, 8},    {9, 9},    {10, 10},  {8598, -1}};
    for (const auto& [subCommand, page] : rows)
        EXPECT_EQ(PreferencesPageOfSubCommand(subCommand), page) << subCommand;
}

TEST_F(SetUpFormTest, TabsCarryTheirPageNumbersAndRestoreShowsOnlyOnThePreferencesPage) {
    TbPrefer form(nullptr, m_file);
    // Listed in the order of the tabs: the third tab, at position 2, leads to page 9.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Preferences", 0},        {"Default style set", 1}, {"Default legend", 9},
        {"Styles library", 7},     {"Symbols", 5},           {"Tool column", 10},
        {"Default projection", 8}, {"Units and scales", 4},  {"Printing", 6}};
    ASSERT_EQ(form.Tabs()->count(), static_cast<int>(expected.size()));
    for (int i = 0; i < form.Tabs()->count(); ++i) {
        EXPECT_EQ(form.Tabs()->tabText(i).toStdString(), expected[static_cast<size_t>(i)].first);
        EXPECT_EQ(form.Tabs()->tabData(i).toInt(), expected[static_cast<size_t>(i)].second);
    }
    form.ShowPage(0);
    // The form is never shown here, so isVisible would be false for every widget; isHidden tells
    // whether the button itself was hidden.
    EXPECT_FALSE(form.RestoreButton()->isHidden());
    form.ShowPage(4);
    EXPECT_TRUE(form.RestoreButton()->isHidden());
    ASSERT_NE(form.PageWidget(4), nullptr);
    EXPECT_TRUE(form.PageWidget(0)->isHidden()) << "the page left is hidden";
    // A page number without a page shows none, and the form still opens.
    form.ShowPage(2);
    EXPECT_EQ(form.PageWidget(2), nullptr);
    EXPECT_TRUE(form.PageWidget(4)->isHidden());
}

// The default legend page edits section "legend" of the configuration file, written when the
// page is left.
TEST_F(SetUpFormTest, TheDefaultLegendIsWrittenWhenItsPageIsLeft) {
    TbPrefer form(nullptr, m_file);
    form.ShowPage(9);
    // The cast gives null both when there is no page and when the page is of another type.
    auto* legend = dynamic_cast<TDlgLeg*>(form.PageWidget(9));
    ASSERT_NE(legend, nullptr);
    legend->NewItem(LegendLine);
    // The new item is held by the page only; the file has no "items" key yet, so the default ""
    // comes back.
    EXPECT_EQ(platform::GetPrivateProfileString("legend", "items", "", m_file), "");
    form.ShowPage(0);
    EXPECT_EQ(platform::GetPrivateProfileString("legend", "items", "", m_file), "1");
    // The test sets no margin: leaving the page writes its other settings too, here with six
    // decimals.
    EXPECT_EQ(platform::GetPrivateProfileString("legend", "margin", "", m_file), "2.500000");
}

// The tool column writes its list when the page is left, and on OK; closing the form another
// way leaves the list as it was.
TEST_F(SetUpFormTest, LeavingTheToolColumnOrOkSavesItsList) {
    // Reads the count from the file at each call; -1 means that none has been written.
    const auto toolCount = [this] { return IniDoubleOr(m_file, "tools", "tools", -1); };
    {
        TbPrefer form(nullptr, m_file);
        form.ShowPage(10);
        const double written = toolCount();
        ASSERT_GT(written, 1) << "the default list is written when there is none";
        auto* tools = static_cast<TScriptTool*>(form.PageWidget(10));
        // The box is ticked but hidden on this page.
        EXPECT_TRUE(tools->UseBox->isChecked());
        EXPECT_TRUE(tools->UseBox->isHidden());
        // RemoveClick takes out the current row, so one has to be chosen first.
        tools->List2->setCurrentRow(0);
        tools->RemoveClick();
        EXPECT_EQ(toolCount(), written) << "nothing is written before the page is left";
        form.ShowPage(0);
        EXPECT_EQ(toolCount(), written - 1);
    }
    {
        // A second form on the same file starts from the list the first one left, one tool
        // shorter.
        TbPrefer form(nullptr, m_file);
        form.ShowPage(10);
        auto* tools = static_cast<TScriptTool*>(form.PageWidget(10));
        const double before = toolCount();
        tools->List2->setCurrentRow(0);
        tools->RemoveClick();
        // reject closes the form but does not destroy it, and the removal is still pending in the
        // page. OkClick on the same object then writes it, which takes the count from before to
        // before - 1.
        form.reject();
        EXPECT_EQ(toolCount(), before);
        form.OkClick();
        EXPECT_EQ(toolCount(), before - 1);
    }
}

TEST_F(SetUpFormTest, RestoreDefaultsCopiesThePreferencesOfTheShippedFileAndRebuildsThePage) {
    TbPrefer form(nullptr, m_file);
    form.ShowPage(0);
    // Without the shipped file nothing changes.
    IniWriteText(m_file, "Preferences", "Screen:show scale bar", "boolean,no");
    form.RestoreDefaults();
    EXPECT_EQ(Value("Screen:show scale bar"), "boolean,no");
    EXPECT_EQ(Value("Editing:Fast drawing mode"), "boolean,no");
    // Still "Screen" and "Editing", as the folder has no "ktd.in_" to copy from.
    EXPECT_EQ(form.PreferencesPage()->Tabs()->count(), 2);

    m_folder.write("ktd.in_",
                   "[preferences]\nScreen:show scale bar=boolean,yes\nStart up:Load MS Access=boolean,no\n");
    form.RestoreDefaults();
    EXPECT_EQ(Value("Screen:show scale bar"), "boolean,yes");
    EXPECT_EQ(Value("Editing:Fast drawing mode"), "<missing>") << "the section is replaced whole";
    // The page is rebuilt by the restore, so it is asked for again instead of being kept in a
    // pointer from before.
    ASSERT_NE(form.PreferencesPage(), nullptr);
    ASSERT_EQ(form.PreferencesPage()->Tabs()->count(), 2);
    EXPECT_EQ(form.PreferencesPage()->Tabs()->tabText(1), "Start up");
    EXPECT_FALSE(form.PreferencesPage()->isHidden());
}

// The default projection page writes [datum] and [projection] of the configuration file when
// it is left; without "projections.ini" it says so and shows no page.
TEST_F(SetUpFormTest, TheDefaultProjectionIsWrittenWhenItsPageIsLeft) {
    {
        // This form is gone before the settings file is written below, so the second form starts
        // afresh and finds it.
        TbPrefer form(nullptr, m_file);
        form.ShowPage(8);
        EXPECT_EQ(form.PageWidget(8), nullptr);
        ASSERT_EQ(platform::RecordedMessages().size(), 1u);
        EXPECT_EQ(platform::RecordedMessages().front().request.text, "projections.ini not found");
    }
    m_folder.write("projections.ini", "[datums]\ndatums=1\n[datum 1]\nname=WGS84\nlocation=Global\n"
                                      "ellipsoid=WGS 84\n[ellipsoids]\nellipsoids=1\n"
                                      "ellipsoid 1=WGS 84,6378137.000,298.257223563\n");
    TbPrefer form(nullptr, m_file);
    form.ShowPage(8);
    auto* projection = static_cast<TgProject*>(form.PageWidget(8));
    ASSERT_NE(projection, nullptr);
    // isVisibleTo asks whether the button would show if the page did, which works although the
    // form is not on screen.
    EXPECT_TRUE(projection->ImportButton->isVisibleTo(projection)) << "the default-projection mode";
    EXPECT_FALSE(projection->NameEdit->isVisibleTo(projection));
    // Opening the page must not write anything; the section appears only once page 4 is chosen.
    EXPECT_FALSE(platform::ProfileSectionExists(m_file, "projection"));
    form.ShowPage(4);
    EXPECT_EQ(platform::GetPrivateProfileString("projection", "projection code", "", m_file), "0");
    EXPECT_EQ(platform::GetPrivateProfileString("projection", "datum", "", m_file), "WGS84: Global");
    // The datum names its ellipsoid "WGS 84"; what is written is the whole matching line from
    // [ellipsoids], so the file can be read without "projections.ini".
    EXPECT_EQ(platform::GetPrivateProfileString("datum", "ellipsoid", "", m_file),
              "WGS 84,6378137.000,298.257223563");
}

TEST_F(SetUpFormTest, OpensAtTheAskedPageWithItsTabChosen) {
    std::string tab;
    bool unitsShown = false;
    // Has to be set up before OpenPreferences, which returns only once the form is closed. The
    // locals captured by reference are still alive when it runs.
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* form = static_cast<TbPrefer*>(modal);
        tab = form->Tabs()->tabText(form->Tabs()->currentIndex()).toStdString();
        // Here isVisible can be used, since the form is on screen while the callback runs.
        unitsShown = form->PageWidget(4) != nullptr && form->PageWidget(4)->isVisible();
        form->OkButton()->click();
    });
    OpenPreferences(4, m_file);
    EXPECT_EQ(tab, "Units and scales");
    EXPECT_TRUE(unitsShown);
}

TEST_F(SetUpFormTest, LooksAsBeforeOnThePreferencesPage) {
    TbPrefer form(nullptr, m_file);
    form.Tabs()->setCurrentIndex(0);
    form.ShowPage(0);
    // An empty result means that the picture matches the stored one.
    EXPECT_EQ(testsupport::GoldenMismatch(Picture(&form), std::string(KTX_PREFS_TEST_DATA) + "/set_up.png"),
              "");
}

} // namespace
