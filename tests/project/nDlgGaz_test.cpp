// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nDlgGaz.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/nFilePick2.h"
#include "platform/Screen.h"
#include "platform/WindowMessages.h"
#include "project/nNavigate.h"
#include "tests/base/FilePickFixture.h"
#include "tests/support/ImageCompare.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cstdlib>
#include <memory>

namespace {

using testsupport::AcceptNextPicker;

// Types the name into the next save picker and confirms it.
void SaveInNextPicker(const std::string& name) {
    // The name is captured by value because the handler runs after this function has returned.
    testsupport::WhenModalShows([name](QWidget* modal) {
        auto* frame = testsupport::PickerFrameOf(modal);
        ASSERT_NE(frame, nullptr);
        // Calling the timer's handler directly spares the wait for it, and it runs before the name
        // is typed so that it cannot come in between.
        frame->Timer1Timer();
        frame->Edit1->setText(QString::fromStdString(name));
        frame->Edit1Change();
        static_cast<TKTdlg*>(modal)->OKBut->click();
        // If OK did not close the picker, Cancel does. Otherwise the modal loop would go on and
        // the test would hang instead of failing.
        if (modal->isVisible())
            static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
}

// The picker's world, a project in "maps/" with limits 0..1000 by 0..500, and a main window that
// counts the project-changed commands posted to it.
class DlgGazTest : public testsupport::FilePickTest {
protected:
    void SetUp() override {
        // The base fixture sets up first and is torn down last, as the steps here build on it.
        FilePickTest::SetUp();
        ::setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        RegisterCommandMessages();
        m_window = std::make_unique<platform::MessageWindow>(
            "TKartolo", [this](uint32_t message, platform::MessageParam wParam, platform::MessageLong) {
                // An unregistered message number would be 0 and match an empty message, hence the
                // first test.
                if (message != 0 && message == InternalCommandMessage &&
                    static_cast<intptr_t>(wParam) == 1041)
                    ++m_changes;
                return platform::MessageLong(0);
            });
        SetMainFormWindow(m_window->Handle());
        RememberLocation(5, Maps());
    }
    void TearDown() override {
        // The handle is withdrawn before the window is destroyed, so that nothing is posted to a
        // dead window.
        SetMainFormWindow(0);
        m_window.reset();
        ::unsetenv("XDG_RUNTIME_DIR");
        FilePickTest::TearDown();
    }
    // The extra text follows the keys of [Map], so it must open with a section header of its own
    // or its keys would fall into that section.
    std::string Project(const std::string& more = "") {
        return MapFile("valley.geo", "[Map]\nlayers=0\nx min limit=0\ny min limit=0\nx max limit=1000\n"
                                     "y max limit=500\ncentre x=500\ncentre y=250\nmetres per pixel=2\n" +
                                         more);
    }
    // The page gets a fixed size before loading and is not shown, which is why the tests ask
    // isVisibleTo(page) rather than isVisible().
    std::unique_ptr<TDlgGaz> Page(const std::string& project) {
        auto page = std::make_unique<TDlgGaz>();
        page->resize(410, 262);
        page->Load(project);
        return page;
    }
    // Posted commands arrive through the event loop, so it is run a few rounds before the count is
    // read. The count is not reset: a test that expects 3 and then 4 has seen one more change.
    int Changes() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return m_changes;
    }
    // Reads the project file itself, so a test sees what the page has really written. The marker
    // tells an absent key from one with an empty value.
    static std::string Key(const std::string& file, const std::string& key) {
        return platform::ReadProfileValue(file, "Navigate", key).value_or("<missing>");
    }
    // A table cell that was never given an item is null in Qt, and the marker keeps that apart
    // from an item with empty text.
    static std::string Cell(const TDlgGaz& page, int row, int column) {
        const QTableWidgetItem* cell = page.GazGrid->item(row, column);
        return cell ? cell->text().toStdString() : "<empty>";
    }
    // The plain green fill gives the preview test a colour to look for. The full path is returned
    // because that is the form the "guide map" key takes.
    std::string Bitmap(const std::string& name, int width, int height) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::green);
        picture.save(QString::fromStdString(Maps() + name), "BMP");
        return Maps() + name;
    }

    testsupport::TempFolder m_runtime;
    std::unique_ptr<platform::MessageWindow> m_window;
    int m_changes = 0;
};

TEST_F(DlgGazTest, GridListsTheGazetteersWhoseFilesExist) {
    MapFile("towns.ap_csv", "1,Alpha,,,,,,,,,,,,,10,20\n");
    MapFile("roads.dra");
    // The three entries cover a file without a caption, a caption without a file, and both
    // together.
    const std::string project = Project("[Navigate]\ngazetteers=3\ngazetteer 1=towns.ap_csv\n"
                                        "gazetteer 2=gone.loc\ngaz name 2=Gone\ngazetteer 3=roads.dra\n"
                                        "gaz name 3=Main roads\n");
    auto page = Page(project);
    EXPECT_EQ(page->Label1->text().toStdString(), "No guide map selected");
    EXPECT_FALSE(page->Button3->isEnabled());
    EXPECT_FALSE(page->GazGrid->isVisibleTo(page.get())) << "the guide map tab shows first";
    // Calls the tab handler directly with the index of the gazetteer tab.
    page->Tabs->OnChange(1);
    EXPECT_TRUE(page->GazGrid->isVisibleTo(page.get()));
    EXPECT_FALSE(page->Button1->isVisibleTo(page.get()));
    // The missing file still takes up a row, so row n stays tied to the keys numbered n + 1.
    ASSERT_EQ(page->GazGrid->rowCount(), 3);
    EXPECT_EQ(Cell(*page, 0, 0), "towns.ap_csv");
    EXPECT_EQ(Cell(*page, 0, 1), "towns") << "a missing caption is the name before its first dot";
    // The derived caption is also written to the project while loading, yet this must not count as
    // a change below.
    EXPECT_EQ(Key(project, "gaz name 1"), "towns");
    EXPECT_EQ(Cell(*page, 1, 0), "<empty>") << "a missing file keeps its keys but shows nothing";
    EXPECT_EQ(Key(project, "gazetteer 2"), "gone.loc");
    EXPECT_EQ(Cell(*page, 2, 1), "Main roads");

    // Editing a caption writes it for that row, whichever column was edited.
    page->GazGrid->item(2, 1)->setText(QStringLiteral("Roads"));
    // Row 2 of the grid belongs to "gaz name 3", since the keys count from 1.
    EXPECT_EQ(Key(project, "gaz name 3"), "Roads");
    EXPECT_EQ(Changes(), 0) << "loading and captions announce nothing";
}

TEST_F(DlgGazTest, GazetteersAreAddedAndRemoved) {
    const std::string project = Project();
    MapFile("a.csv", "1,A,,,,,,,,,,,,,1,1\n");
    MapFile("b.loc", "x");
    MapFile("c.dra", "x");
    auto page = Page(project);
    page->Tabs->OnChange(1);
    // With no gazetteers the grid stays hidden even on its own tab.
    EXPECT_FALSE(page->GazGrid->isVisibleTo(page.get()));
    const std::pair<const char*, int> chosen[] = {{"a.csv", 46}, {"b.loc", 2}, {"c.dra", 1}};
    for (const auto& [name, type] : chosen) {
        // The picker's answer is queued before the click that opens it, one for each round.
        AcceptNextPicker(name, type);
        page->Button4Click();
    }
    EXPECT_EQ(Key(project, "gazetteers"), "3");
    // A chosen file is stored with its full path, though the grid shows the bare name.
    EXPECT_EQ(Key(project, "gazetteer 1"), Maps() + "a.csv");
    EXPECT_EQ(Key(project, "gaz name 3"), "c");
    EXPECT_TRUE(page->GazGrid->isVisibleTo(page.get()));
    EXPECT_EQ(Changes(), 3);

    page->GazGrid->clearSelection();
    // Qt keeps the current cell apart from the selection, so both are cleared. The cell (-1, -1)
    // means none.
    page->GazGrid->setCurrentCell(-1, -1);
    page->Button5Click();
    EXPECT_EQ(Key(project, "gazetteers"), "3") << "no row selected: nothing removed";

    // Removing row 1 takes out "b.loc". Entry 3 must move down to number 2 with its caption, and
    // the keys numbered 3 must go, leaving no gap and no leftovers.
    page->GazGrid->setCurrentCell(1, 0);
    page->Button5Click();
    EXPECT_EQ(Key(project, "gazetteers"), "2");
    EXPECT_EQ(Key(project, "gazetteer 1"), Maps() + "a.csv");
    EXPECT_EQ(Key(project, "gazetteer 2"), Maps() + "c.dra");
    EXPECT_EQ(Key(project, "gaz name 2"), "c");
    EXPECT_EQ(Key(project, "gazetteer 3"), "<missing>");
    EXPECT_EQ(Key(project, "gaz name 3"), "<missing>");
    ASSERT_EQ(page->GazGrid->rowCount(), 2);
    EXPECT_EQ(Cell(*page, 1, 0), "c.dra");
    // Three additions and one removal make four; the attempt without a selected row announced
    // nothing.
    EXPECT_EQ(Changes(), 4);
}

TEST_F(DlgGazTest, AChosenGuideMapMustHaveTheGuideSize) {
    const std::string project = Project();
    int width = 0, height = 0;
    // The required size follows from the project's limits and the screen height, so it is
    // calculated here and not written as a constant.
    GuideMapSize(width, height, 0, 0, 1000, 500, platform::ScreenHeight());
    // One pixel too narrow is enough to be refused, so the size must match exactly.
    Bitmap("narrow.bmp", width - 1, height);
    const std::string fitting = Bitmap("fitting.bmp", width, height);
    auto page = Page(project);

    AcceptNextPicker("narrow.bmp");
    page->Button2Click();
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text,
              Maps() + "narrow.bmp is not the correct size to be this project's guide map.It should be " +
                  std::to_string(width) + " pixels wide and " + std::to_string(height) + " pixels high");
    // A refused bitmap must leave no trace: no key, no enabled button and no announcement.
    EXPECT_EQ(Key(project, "guide map"), "<missing>");
    EXPECT_FALSE(page->Button3->isEnabled());
    EXPECT_EQ(Changes(), 0);

    AcceptNextPicker("fitting.bmp");
    page->Button2Click();
    EXPECT_EQ(Key(project, "guide map"), fitting);
    EXPECT_TRUE(page->Button3->isEnabled());
    EXPECT_EQ(Changes(), 1);
    // The preview shows it fitted into the box.
    QImage shown(200, 100, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        // The inner block ends the painting before the pixel is read from the image.
        platform::PainterCanvas canvas(&shown);
        page->previewPaint(canvas, shown.width(), shown.height());
    }
    // The white background would still be there if nothing had been drawn. The centre is tested
    // because a fitted picture may leave margins at the edges.
    EXPECT_EQ(shown.pixelColor(100, 50), QColor(Qt::green));

    page->Button3Click();
    // Clearing the guide map deletes the key; an empty value would not read as missing.
    EXPECT_EQ(Key(project, "guide map"), "<missing>");
    EXPECT_FALSE(page->Button3->isEnabled());
    EXPECT_EQ(page->Label1->text().toStdString(), "No guide map selected");
    EXPECT_EQ(Changes(), 2);
}

TEST_F(DlgGazTest, CreatedGuideMapIsDrawnAndChosen) {
    const std::string project = Project();
    auto page = Page(project);
    SaveInNextPicker("made.bmp");
    page->Button1Click();
    EXPECT_EQ(Key(project, "guide map"), Maps() + "made.bmp");
    int width = 0, height = 0;
    GuideMapSize(width, height, 0, 0, 1000, 500, platform::ScreenHeight());
    // The image is loaded back from disk, so this proves that a readable bitmap of the required
    // size was written.
    EXPECT_EQ(QImage(QString::fromStdString(Maps() + "made.bmp")).size(), QSize(width, height));
    // A map just drawn must count as up to date with the limits of its project.
    EXPECT_FALSE(LimitsChangedSinceGuideMap(project));
    EXPECT_TRUE(page->Button3->isEnabled());
    EXPECT_EQ(Changes(), 1);
}

TEST_F(DlgGazTest, PageLooksAsBefore) {
    MapFile("towns.ap_csv", "1,Alpha,,,,,,,,,,,,,10,20\n");
    auto* page = new TDlgGaz;
    page->Load(Project("[Navigate]\ngazetteers=1\ngazetteer 1=towns.ap_csv\n"));
    page->Tabs->OnChange(1);
    TKTdlg shell;
    shell.setWindowTitle(QStringLiteral("Navigation"));
    shell.PlaceFrame(page);
    shell.show();
    // Lets Qt finish showing and laying out the shell before it is grabbed.
    QCoreApplication::processEvents();
    // An empty result means that the pictures agree; comparing strings makes a failure print the
    // mismatch.
    EXPECT_EQ(testsupport::GoldenMismatch(shell.grab().toImage(),
                                          std::string(KTX_PROJECT_TEST_DATA) + "/dlg_gaz.png"),
              "");
}

} // namespace
