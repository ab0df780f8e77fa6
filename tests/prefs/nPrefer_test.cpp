// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nPrefer.h"

#include "platform/Profile.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

namespace {

constexpr char kSection[] = "[Preferences]\n"
                            "Screen:show scale bar=boolean,yes\n"
                            "Miscellaneous:Accept commands from other programs=boolean,no\n"
                            "screen:Magnification=integer,100\n"
                            "Editing:Label text=string,abc\n"
                            "plain=string,x\n";

class PreferencesEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_file = m_folder.write("ktd.ini", kSection);
        m_editor = std::make_unique<TDlgPrefer>(nullptr, m_file, "preferences");
        m_editor->Load();
    }
    std::string Value(const std::string& key) {
        return platform::ReadProfileValue(m_file, "Preferences", key).value_or("<missing>");
    }
    template <typename Control> Control* Find(const char* text) {
        for (Control* control : m_editor->Page()->findChildren<Control*>())
            if (control->text() == text)
                return control;
        return nullptr;
    }

    testsupport::TempFolder m_folder;
    std::string m_file;
    std::unique_ptr<TDlgPrefer> m_editor;
};

} // namespace

// One tab per group, in order of first appearance and without regard to case; a key without a
// colon lands on a tab with an empty caption.
TEST_F(PreferencesEditorTest, GroupsBecomeTabsAndEntriesTheirControls) {
    QTabBar* tabs = m_editor->Tabs();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "Screen");
    EXPECT_EQ(tabs->tabText(1), "Miscellaneous");
    EXPECT_EQ(tabs->tabText(2), "Editing");
    EXPECT_EQ(tabs->tabText(3), "");
    QCheckBox* scaleBar = Find<QCheckBox>("show scale bar");
    ASSERT_NE(scaleBar, nullptr);
    EXPECT_TRUE(scaleBar->isChecked());
    EXPECT_EQ(m_editor->Page()->findChildren<QLineEdit*>().size(), 1u) << "the magnification of \"screen\"";
    scaleBar->click();
    EXPECT_EQ(Value("Screen:show scale bar"), "boolean,no");
}

// The preference that lets other programs in is a check box with a sentence on what it allows,
// and its click is written at once.
TEST_F(PreferencesEditorTest, AcceptingOutsideCommandsIsACheckBoxThatSaysWhatItAllows) {
    m_editor->Tabs()->setCurrentIndex(1);
    QCheckBox* accept = Find<QCheckBox>("Accept commands from other programs");
    ASSERT_NE(accept, nullptr);
    EXPECT_FALSE(accept->isChecked());
    bool explained = false;
    for (QLabel* label : m_editor->Page()->findChildren<QLabel*>())
        explained |= label->text().startsWith("Lets other programs of your account");
    EXPECT_TRUE(explained);
    accept->click();
    EXPECT_EQ(Value("Miscellaneous:Accept commands from other programs"), "boolean,yes");
}

TEST_F(PreferencesEditorTest, NumbersAreWrittenOnlyWhenTheyParseAndStringsKeepATrailingBlank) {
    QLineEdit* magnification = m_editor->Page()->findChild<QLineEdit*>();
    ASSERT_NE(magnification, nullptr);
    // Each key typed is a change: the text is written whenever it is a whole number.
    magnification->clear();
    QTest::keyClicks(magnification, "7x");
    EXPECT_EQ(Value("Screen:Magnification"), "integer,7") << "7x was not written";
    magnification->clear();
    QTest::keyClicks(magnification, "2.5");
    EXPECT_EQ(Value("Screen:Magnification"), "integer,2") << "2. and 2.5 are no whole numbers";

    m_editor->Tabs()->setCurrentIndex(2);
    QLineEdit* label = m_editor->Page()->findChild<QLineEdit*>();
    ASSERT_NE(label, nullptr);
    label->clear();
    QTest::keyClicks(label, "roads ");
    EXPECT_EQ(Value("Editing:Label text"), "string,roads_");
}

TEST(PreferencesForm, OpensAsSetUpOnThePreferencesPage) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    const std::string file = folder.write("ktd.ini", kSection);
    bool shown = false;
    testsupport::WhenModalShows([&](QWidget* modal) {
        shown = modal->windowTitle() == "Set up" && modal->findChild<QWidget*>("preferences") != nullptr;
        static_cast<QDialog*>(modal)->accept();
    });
    OpenPreferences(0, file);
    EXPECT_TRUE(shown);
}
