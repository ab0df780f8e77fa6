// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLayMask.h"

#include "tests/base/FilePickFixture.h"
#include "tests/project/LaySetUpFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>

namespace {

using projecttest::LaySetUpTest;

// Runs the mask page on a project with one layer whose keys the test supplies. Choices are written
// to the project as they are made, so Stored shows them at once. A mode other than 0 needs a mask
// file, and without one the page opens the file picker, so a test must prepare the answer before
// the step that leads to it.
class LayMaskTest : public LaySetUpTest {
protected:
    std::unique_ptr<TLayMask> Page(const std::string& keys) {
        m_project = Project("[Map]\r\nlayers=1\r\n[Map-layer 1]\r\n" + keys);
        auto page = std::make_unique<TLayMask>();
        page->SetProjectFile(m_project);
        page->LoadLayer("Map-layer 1");
        return page;
    }
    std::string Stored(const std::string& key) const { return Key(m_project, "Map-layer 1", key); }
    std::string m_project;
};

TEST_F(LayMaskTest, AModeWithoutAFileAsksForItAndACancelReturnsToNoMask) {
    auto page = Page("");
    EXPECT_TRUE(page->ModeButtons[0]->isChecked());
    EXPECT_FALSE(page->Button1->isEnabled());
    // The slider runs opposite to the stored intensity: 100 - 75 = 25.
    EXPECT_EQ(page->TrackBar1->value(), 25) << "intensity 75 by default";
    bool asked = false;
    CancelNextShell(asked);
    // With no file known the click opens the picker; cancelling it puts the page back to mode 0
    // and writes that to the project as well.
    page->ModeButtons[2]->click();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(page->ModeButtons[0]->isChecked());
    EXPECT_EQ(Stored("mask"), "0");
}

TEST_F(LayMaskTest, AStoredModeWithoutAFileAsksAtOnce) {
    bool asked = false;
    // Has to come before Page, because loading the layer is itself what opens the picker.
    CancelNextShell(asked);
    auto page = Page("mask=3\r\n");
    EXPECT_TRUE(asked);
    EXPECT_EQ(page->Mode(), 0);
    EXPECT_EQ(Stored("mask"), "0");
}

TEST_F(LayMaskTest, ModesWithAFileAndTheIntensity) {
    auto page = Page("mask=1\r\nmask file=/maps/parks.dra\r\nmask intensity=40\r\n");
    EXPECT_TRUE(page->ModeButtons[1]->isChecked());
    EXPECT_EQ(page->FileLabel->text(), "/maps/parks.dra");
    EXPECT_TRUE(page->Button1->isEnabled());
    // The intensity slider is off in mode 1 and on in mode 4, chosen below.
    EXPECT_FALSE(page->TrackBar1->isEnabled());
    page->ModeButtons[4]->click();
    EXPECT_EQ(Stored("mask"), "4");
    EXPECT_TRUE(page->TrackBar1->isEnabled());
    // The stored 40 gives 100 - 40 = 60, and slider position 0 below is stored as 100.
    EXPECT_EQ(page->TrackBar1->value(), 60);
    page->TrackBar1->setValue(0);
    EXPECT_EQ(Stored("mask intensity"), "100");
    // A cancelled choice keeps the file already shown.
    bool asked = false;
    CancelNextShell(asked);
    // Here a file is already set, so cancelling changes neither the mode nor the file, unlike the
    // cancel in the tests above.
    page->Button1->click();
    EXPECT_TRUE(asked);
    EXPECT_EQ(Stored("mask"), "4");
    EXPECT_EQ(Stored("mask file"), "/maps/parks.dra");
}

TEST_F(LayMaskTest, AChosenPolygonFileIsShownAndWritten) {
    const std::string parks = m_folder.write("parks.dra", "data");
    // Written before the picker opens, so that it starts in the folder holding parks.dra.
    platform::WritePrivateProfileString("locations", "5", m_folder.path(), ConfigFolder + "files.ini");
    auto page = Page("");
    testsupport::WhenModalShows([](QWidget* modal) {
        TFilePickold* picker = testsupport::PickerFrameOf(modal);
        ASSERT_NE(picker, nullptr);
        // Runs the picker's delayed step by hand, so that the file list is filled before it is
        // searched.
        picker->Timer1Timer();
        const QList<QTreeWidgetItem*> found = picker->FileView->findItems("parks.dra", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        picker->FileViewClick(found.front());
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    page->ModeButtons[1]->click();
    EXPECT_EQ(Stored("mask"), "1");
    EXPECT_EQ(Stored("mask file"), parks);
    EXPECT_EQ(page->FileLabel->text().toStdString(), parks);
}

} // namespace
