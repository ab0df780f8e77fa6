// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLaySurf.h"

#include "styles/nDlgColour.h"
#include "tests/project/LaySetUpFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

namespace {

using projecttest::LaySetUpTest;

// Checks the surface page of a layer: each test writes a one-layer project, builds the page from
// it, works the controls and reads the layer's keys back from the file. Controls write as they
// change, so there is no closing or saving step between an action and its check. Page stores the
// project path in m_project, which Stored reads, so Page has to come first.
class LaySurfTest : public LaySetUpTest {
protected:
    // The page reads its keys in the constructor, so everything a test needs in the file has to be
    // passed in here, each key with its own line break.
    std::unique_ptr<TLaySurf> Page(const std::string& keys) {
        m_project = Project("[Map]\r\nlayers=1\r\n[Map-layer 1]\r\nfile type=TER\r\n" + keys);
        return std::make_unique<TLaySurf>(nullptr, "Map-layer 1", m_project);
    }
    std::string Stored(const std::string& key) const { return Key(m_project, "Map-layer 1", key); }
    std::string m_project;
};

TEST_F(LaySurfTest, ALayerWithoutKeysShowsNothingSwitchedOn) {
    auto page = Page("");
    EXPECT_FALSE(page->CheckBox2->isChecked());
    for (QRadioButton* button :
         {page->RadioButton1, page->RadioButton2, page->RadioButton3, page->RadioButton4}) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_FALSE(button->isChecked());
    }
    EXPECT_FALSE(page->CheckBox1->isChecked());
    EXPECT_FALSE(page->Edit1->isEnabled());
    EXPECT_EQ(page->Edit1->text(), "100");
    EXPECT_EQ(page->TrackBar1->value(), 100);
    EXPECT_EQ(page->ContourColour(), 128u);
    EXPECT_EQ(page->HighColour(), 0xFFFFFFu);
    // The values checked above are defaults held by the controls; showing a page must not add them
    // to the project.
    EXPECT_EQ(Stored("contour spacing"), "<missing>") << "loading writes nothing";
}

TEST_F(LaySurfTest, SpacingIsWrittenOnlyOnceItReadsAsANumber) {
    auto page = Page("with contours=yes\r\ncontour spacing=2.5\r\n");
    EXPECT_EQ(page->Edit1->text(), "2.5");
    page->show();
    page->activateWindow();
    page->Edit1->setFocus();
    QApplication::processEvents();
    // Typed keys should arrive as a user's input, so the window is shown and activated, and the
    // focus is confirmed before the first key.
    ASSERT_TRUE(page->Edit1->hasFocus());
    page->Edit1->clear();
    QTest::keyClicks(page->Edit1, "12");
    EXPECT_EQ(Stored("contour spacing"), "12.000000");
    QTest::keyClicks(page->Edit1, ".");
    // "12." is an unfinished number, so the 12 stored before stays until the 5 makes it 12.5.
    EXPECT_EQ(Stored("contour spacing"), "12.000000") << "a text ending in the separator writes nothing";
    QTest::keyClicks(page->Edit1, "5");
    EXPECT_EQ(Stored("contour spacing"), "12.500000");
}

TEST_F(LaySurfTest, ColourChoicesAndShading) {
    auto page = Page("");
    page->CheckBox2->click();
    // Switching the colours on selects a default choice at once, so the key never holds an "on"
    // state without a kind.
    EXPECT_EQ(Stored("colours"), "local default");
    EXPECT_TRUE(page->RadioButton2->isChecked());
    EXPECT_FALSE(page->Button1->isEnabled());
    page->RadioButton4->click();
    EXPECT_EQ(Stored("colours"), "slope");
    EXPECT_TRUE(page->Button1->isEnabled());
    page->CheckBox2->click();
    EXPECT_EQ(Stored("colours"), "none");
    page->CheckBox1->click();
    EXPECT_EQ(Stored("with shadow"), "yes");
    page->TrackBar1->setValue(30);
    // The slider runs against the stored value: paleness is 100 less the position, so 30 is stored
    // as 70.
    EXPECT_EQ(Stored("paleness"), "70");
}

TEST_F(LaySurfTest, ACancelledColourDialogWritesTheColourUnchanged) {
    auto page = Page("contour colour=255\r\n");
    std::string caption;
    // Installed before the click, because the dialog is modal and click() returns only after it
    // has closed. The cast relies on that dialog being the colour dialog.
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        static_cast<TColourDlg*>(modal)->CancelBut->click();
    });
    page->Button3->click();
    EXPECT_EQ(caption, "Select contour colour");
    EXPECT_EQ(Stored("contour colour"), "255");
    EXPECT_EQ(page->ContourColour(), 255u);
}

} // namespace
