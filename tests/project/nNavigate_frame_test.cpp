// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nNavigate.h"

#include "base/OwnerDrawItems.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "platform/MessageService.h"
#include "platform/Screen.h"
#include "project/nNavGaz.h"
#include "tests/project/LaySetUpFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

// Tests the navigation frame both on its own and inside the dialog that ShowNavigation runs. The
// fixture writes a project file that names a second file as its own, with known limits and a known
// view, and the expected numbers follow from those. Run hands the open dialog to an action, which
// edits the frame and presses its buttons; the answer then lands in m_x, m_y and m_scale. Tests
// that need no answer load a TNavigate directly and look at its controls, its painting or the keys
// in the project file.
class NavigateFrameTest : public projecttest::LaySetUpTest {
protected:
    void SetUp() override {
        LaySetUpTest::SetUp();
        // This is a global that the marker box changes, so it is reset for each test; one test
        // clicks the box and expects the first click to turn it on.
        PlaceMarkerOnGoTo = false;
        m_original = m_folder.write("town.geo", "[Map]\r\nlayers=0\r\n");
    }
    // Limits 0..1000 by 0..500, the view at (500, 250) at 2 metres per pixel on a 100 x 50 panel.
    std::string Navigable(const std::string& more = "") {
        // The extra text follows the [screen] section, so it must open with a section heading of
        // its own or its keys would fall under [screen].
        return Project("[project]\r\nfilename=" + m_original +
                       "\r\n[Map]\r\nlayers=0\r\nx min limit=0\r\ny min limit=0\r\nx max limit=1000\r\n"
                       "y max limit=500\r\ncentre x=500\r\ncentre y=250\r\nmetres per pixel=2\r\n"
                       "[screen]\r\nwidth=100\r\nheight=50\r\n" +
                       more);
    }
    // Runs the dialog on the page, handing its frame to the action once it shows.
    bool Run(int page, const std::string& project, std::function<void(TKTdlg&, TNavigate&)> action,
             const std::vector<std::string>& views = {}) {
        // Registered before ShowNavigation is called, because that call does not return until the
        // dialog has closed.
        testsupport::WhenModalShows([action](QWidget* modal) {
            auto* shell = dynamic_cast<TKTdlg*>(modal);
            ASSERT_NE(shell, nullptr);
            auto* frame = dynamic_cast<TNavigate*>(shell->HostedFrame);
            ASSERT_NE(frame, nullptr);
            action(*shell, *frame);
            // An action that neither accepts nor closes the dialog would leave the call waiting,
            // so Cancel ends it here. After OK the dialog is already hidden and this is skipped.
            if (shell->isVisible())
                shell->CancelBut->click();
        });
        // Starts at -1 so that an answer the dialog never wrote is not mistaken for a real 0,
        // which has a meaning for the scale.
        m_x = m_y = m_scale = -1;
        // The results are not side by side in the argument list: x comes before the panel area,
        // and the scale and then y come last.
        return ShowNavigation(page, project, m_x, QRect(0, 0, 800, 400), views, m_scale, m_y);
    }
    static std::vector<std::string> TabCaptions(const TNavigate& frame) {
        std::vector<std::string> captions;
        for (int i = 0; i < frame.Tabs->count(); ++i)
            captions.push_back(frame.Tabs->tabText(i).toStdString());
        return captions;
    }

    std::string m_original;
    double m_x = 0, m_y = 0, m_scale = 0;
};

// The two optional tabs depend on different things: the gazetteer tab on the count in the project,
// the view tab on the list box holding an entry. The gazetteer tab goes in second place and so
// shifts the guide map, which means a tab index does not identify a page.
TEST_F(NavigateFrameTest, TabsFollowTheGazetteersAndTheSavedViews) {
    const struct {
        const char* gazetteers;
        bool views;
        std::vector<std::string> captions;
    } rows[] = {
        {"0", false, {"Go to XY", "Guide map"}},
        {"0", true, {"Go to XY", "Guide map", "Go to view"}},
        {"2", true, {"Go to XY", "Gazeteer", "Guide map", "Go to view"}},
    };
    for (const auto& row : rows) {
        TNavigate frame;
        if (row.views)
            frame.ListBox1->addItem(QStringLiteral("Home"));
        frame.Load(Navigable(std::string("[Navigate]\r\ngazetteers=") + row.gazetteers + "\r\n"));
        EXPECT_EQ(TabCaptions(frame), row.captions) << row.gazetteers << row.views;
        EXPECT_EQ(frame.Xedit->text().toStdString(), "500.00");
        EXPECT_EQ(frame.mpEdit->count(), static_cast<int>(ScaleList().size()));
    }
}

// The recorded max x is 999 while the limit is 1000, and this one difference is enough to make the
// map stale. The new picture is named after town.geo, and its keys go both to the project and to
// that file.
TEST_F(NavigateFrameTest, StaleGuideMapIsMadeAgainAndAClickPicksTheCentre) {
    // The guide map on record was made for other limits.
    const std::string project =
        Navigable("[Navigate]\r\nguide map=old.bmp\r\nmin x=0\r\nmax x=999\r\nmin y=0\r\nmax y=500\r\n");
    m_folder.write("old.bmp", "not looked at");
    std::string guideFile;
    double guideScale = 0;
    ASSERT_TRUE(Run(kNavigationGuideMap, project, [&](TKTdlg& shell, TNavigate& frame) {
        EXPECT_EQ(frame.CurrentPage(), kNavigationGuideMap);
        // File name and scale are copied while the dialog is open, since the checks on them run
        // after it has closed.
        guideFile = frame.GuideMapFile();
        guideScale = frame.GuideMetresPerPixel();
        frame.GuideMouseDown(100, 40);
        shell.OKBut->click();
    }));
    EXPECT_EQ(guideFile, m_folder.file("town guide.bmp"));
    const QImage guide(QString::fromStdString(guideFile));
    int width = 0, height = 0;
    // The expected size is worked out from the same limits and screen height, so the check holds
    // on any screen.
    GuideMapSize(width, height, 0, 0, 1000, 500, platform::ScreenHeight());
    EXPECT_EQ(guide.size(), QSize(width, height));
    EXPECT_FALSE(LimitsChangedSinceGuideMap(project));
    EXPECT_EQ(Key(project, "Navigate", "guide map"), guideFile);
    EXPECT_EQ(Key(m_original, "Navigate", "max x"), "1000.000000") << "the project's own file learns it too";
    // The view keys the drawing used are put back.
    EXPECT_EQ(Key(project, "Map", "metres per pixel"), "2");
    EXPECT_EQ(Key(project, "Map", "centre x"), "500");
    // Missing before the drawing and missing again after it: a key that was absent must not be
    // left behind with a value.
    EXPECT_EQ(Key(project, "Map", "boxes"), "<missing>");

    // The map reaches one metre beyond the limits, so its left edge is x = -1 and its top edge y =
    // 501. Pixels count downwards, hence y is subtracted. At 2.5 metres per pixel, pixel (100, 40)
    // would be (249, 401).
    EXPECT_DOUBLE_EQ(m_x, -1 + 100 * guideScale);
    EXPECT_DOUBLE_EQ(m_y, 501 - 40 * guideScale);
    EXPECT_DOUBLE_EQ(m_scale, 2);

    // "Navigation" opens the page shown last, and a good guide map is not made again.
    std::filesystem::remove(m_original);
    // Taken between the two runs; a map drawn again would be written to the same file and change
    // this time.
    const auto madeAt = std::filesystem::last_write_time(guideFile);
    ASSERT_TRUE(Run(kNavigationLastPage, project, [&](TKTdlg& shell, TNavigate& frame) {
        EXPECT_EQ(frame.CurrentPage(), kNavigationGuideMap);
        shell.OKBut->click();
    }));
    EXPECT_EQ(std::filesystem::last_write_time(guideFile), madeAt);
    // "Go to..." names no page: it opens as "Navigation" does.
    ASSERT_TRUE(Run(8611, project, [&](TKTdlg& shell, TNavigate& frame) {
        EXPECT_EQ(frame.CurrentPage(), kNavigationGuideMap);
        shell.OKBut->click();
    }));
}

// The folder does not exist, so saving fails after a view to restore has been set up. No guide key
// may be written, or the project would point to a picture that is not there.
TEST_F(NavigateFrameTest, GuideMapThatCannotBeSavedWritesNoGuideKeys) {
    const std::string project = Navigable();
    EXPECT_FALSE(MakeGuideMap(project, m_folder.file("no such folder/guide.bmp")));
    EXPECT_EQ(Key(project, "Navigate", "guide map"), "<missing>");
    EXPECT_EQ(Key(project, "Navigate", "min x"), "<missing>");
    EXPECT_EQ(Key(project, "Map", "metres per pixel"), "2") << "the view is put back";
    EXPECT_EQ(Key(project, "Map", "centre y"), "250");
}

TEST_F(NavigateFrameTest, GuideShowsTheGridAndTheViewBox) {
    TNavigate frame;
    frame.Load(Navigable());
    // The guide map page is set before its grid step and scale are read and before it is painted.
    frame.SetPage(kNavigationGuideMap);
    EXPECT_DOUBLE_EQ(frame.GridStep(), 100);
    const double scale = frame.GuideMetresPerPixel();
    QImage picture(400, 200, QImage::Format_RGB32);
    {
        platform::PainterCanvas canvas(&picture);
        frame.PaintGuide(canvas, picture.width(), picture.height());
    }
    // Turns a ground position into a pixel, the reverse of the click: the distance from the edge
    // at -1 or 501, divided by metres per pixel.
    const auto column = [&](double x) { return static_cast<int>(std::lround((x + 1) / scale)); };
    const auto row = [&](double y) { return static_cast<int>(std::lround((501 - y) / scale)); };
    // The grid line of x = 300 and of y = 100 (counted from the foot of the box).
    EXPECT_EQ(picture.pixelColor(column(300), 5), QColor(0, 0, 255));
    // The same pixel row is reached here from the bottom, whose edge is y = -1, so y = 100 lies
    // 101 metres up.
    EXPECT_EQ(picture.pixelColor(3, 200 - static_cast<int>(std::lround(101 / scale))), QColor(0, 0, 255));
    // The view: 100 x 50 pixels at 2 m about (500, 250) spans 400..600 by 200..300.
    EXPECT_EQ(picture.pixelColor(column(450), row(300)), QColor(255, 0, 0));
    // x = 400 is also a grid line, as y = 300 is for the check before, so red here shows that the
    // box is drawn over the grid.
    EXPECT_EQ(picture.pixelColor(column(400), row(250)), QColor(255, 0, 0));
    // The middle of the box stays white, so only its outline is drawn; x = 450 and y = 250 lie
    // between grid lines.
    EXPECT_EQ(picture.pixelColor(column(450), row(250)), QColor(255, 255, 255));

    // The pointer's ground point shows in the status panel.
    frame.GuideMouseMove(0, 0);
    EXPECT_EQ(frame.status->text().toStdString(), "  " + CoordinateText(-1, 501));
}

TEST_F(NavigateFrameTest, ScaleBoxAndZoomButtonsSetTheScale) {
    TNavigate frame;
    frame.Load(Navigable());
    frame.SetPage(kNavigationGuideMap);
    frame.mpEdit->setEditText(QStringLiteral("1,000"));
    // At 1:1000 one pixel covers 1000 / PixelsPerMM() millimetres of ground, and the second 1000
    // turns that into metres. With 4 pixels per millimetre it would be 0.25. The comma in the
    // typed text is accepted as a thousands separator.
    EXPECT_DOUBLE_EQ(frame.metresPerPixel, 1000 / (PixelsPerMM() * 1000));
    frame.mpEdit->setEditText(QStringLiteral("5000."));
    EXPECT_DOUBLE_EQ(frame.metresPerPixel, 1000 / (PixelsPerMM() * 1000))
        << "a trailing point changes nothing";
    const double before = frame.metresPerPixel;
    frame.InBut->click();
    EXPECT_DOUBLE_EQ(frame.metresPerPixel, before / 2);
    // Each click doubles the scale: the first undoes the halving and the second gives twice the
    // starting value.
    frame.OutBut->click();
    frame.OutBut->click();
    EXPECT_DOUBLE_EQ(frame.metresPerPixel, before * 2);
    EXPECT_EQ(frame.mpEdit->currentText().toStdString(), ScaleText(before * 2));

    frame.MarkerBox->click();
    EXPECT_TRUE(PlaceMarkerOnGoTo);
    frame.MarkerBox->click();
    EXPECT_FALSE(PlaceMarkerOnGoTo);
}

// The first x is 1.5 metres past the limit and is refused with a message that names the place, y
// being the untouched centre 250. The second place is half a metre outside on both axes and is
// accepted, so the check allows a small margin. Only the refusal leaves a message.
TEST_F(NavigateFrameTest, PlaceOutsideTheAreaKeepsTheDialogOpen) {
    bool stillOpen = false;
    ASSERT_TRUE(Run(kNavigationGoToXY, Navigable(), [&](TKTdlg& shell, TNavigate& frame) {
        frame.Xedit->setText(QStringLiteral("1001.5"));
        shell.OKBut->click();
        stillOpen = shell.isVisible();
        frame.Xedit->setText(QStringLiteral("1000.5"));
        frame.Yedit->setText(QStringLiteral("-0.5"));
        shell.OKBut->click();
    }));
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.caption, "Navigation");
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, GroundLengthTextWithUnit(1001.5) + ", " +
                                                                GroundLengthTextWithUnit(250) +
                                                                " is outside of the project area");
    EXPECT_DOUBLE_EQ(m_x, 1000.5);
    EXPECT_DOUBLE_EQ(m_y, -0.5);
    EXPECT_DOUBLE_EQ(m_scale, 2);
}

// Deleting B moves C up to row 1 and renumbers its key from view 3 to view 2. The answer is the
// row counted from 0, so choosing C gives 1, although its key is numbered 2.
TEST_F(NavigateFrameTest, SavedViewsAreChosenAndDeleted) {
    const std::string views = "[views]\r\nviews=3\r\nview 1=1,1,1,A\r\nview 2=2,2,2,B\r\nview 3=3,3,3,C\r\n";
    ASSERT_TRUE(Run(kNavigationGoToView, Navigable(views),
                    [&](TKTdlg& shell, TNavigate& frame) {
                        EXPECT_FALSE(frame.MarkerBox->isVisible());
                        frame.ListBox1->setCurrentRow(1);
                        frame.Button1->click();
                        EXPECT_EQ(frame.ListBox1->count(), 2);
                        EXPECT_EQ(frame.ListBox1->currentRow(), 0);
                        frame.ListBox1->setCurrentRow(1);
                        shell.OKBut->click();
                    },
                    {"A", "B", "C"}));
    EXPECT_DOUBLE_EQ(m_x, 1);
    EXPECT_DOUBLE_EQ(m_scale, 0) << "0 says: go to saved view number x";
    EXPECT_EQ(Key(m_folder.file("KT1.geo"), "views", "views"), "2");
    EXPECT_EQ(Key(m_folder.file("KT1.geo"), "views", "view 2"), "3,3,3,C");

    // Deleting the only view closes the dialog as Cancel.
    const std::string single = Navigable("[views]\r\nviews=1\r\nview 1=1,1,1,A\r\n");
    // Here the frame itself closes the dialog, so Run has nothing to cancel, and the false result
    // comes from the deletion.
    EXPECT_FALSE(
        Run(kNavigationGoToView, single, [](TKTdlg&, TNavigate& frame) { frame.Button1->click(); }, {"A"}));
    EXPECT_EQ(Key(single, "views", "views"), "0");
}

// Row 1 is Beta, whose table values 3000,4000 are tenths of a metre and so come back as 300,400. A
// point sets no scale of its own, and the answer keeps the project's 2.
TEST_F(NavigateFrameTest, GazetteerPageAnswersThePlaceChosen) {
    m_folder.write("towns.ap_csv", "1,Alpha,,,,,,,,,,,,,1000,2000\r\n2,Beta,,,,,,,,,,,,,3000,4000\r\n");
    const std::string project = Navigable("[Navigate]\r\ngazetteers=1\r\ngazetteer 1=towns.ap_csv\r\n"
                                          "gaz name 1=Towns\r\n");
    bool okBeforeChoice = true;
    ASSERT_TRUE(Run(kNavigationGazetteer, project, [&](TKTdlg& shell, TNavigate& frame) {
        TNavGaz* gazetteer = frame.GazetteerFrame();
        ASSERT_NE(gazetteer, nullptr);
        // Noted before the row is selected, because the selection is what enables the button.
        okBeforeChoice = shell.OKBut->isEnabled();
        gazetteer->SelectRow(1);
        shell.OKBut->click();
    }));
    EXPECT_FALSE(okBeforeChoice);
    EXPECT_DOUBLE_EQ(m_x, 300);
    EXPECT_DOUBLE_EQ(m_y, 400);
    EXPECT_DOUBLE_EQ(m_scale, 2);
}

// Compares a picture of the whole dialog with a stored one, so a change to the layout, the
// captions or the shown numbers appears here. The project has fixed values, which keeps the
// picture the same from run to run.
TEST_F(NavigateFrameTest, FrameLooksAsBefore) {
    TKTdlg shell;
    shell.setWindowTitle(QStringLiteral("Navigation"));
    auto* frame = new TNavigate;
    frame->Load(Navigable());
    // Load has already run without a shell, as it does in the tests with no dialog; the shell and
    // its OK button are set before the page is chosen.
    frame->Shell = &shell;
    frame->OKButton = shell.OKBut;
    frame->SetPage(kNavigationGoToXY);
    EXPECT_EQ(
        testsupport::GoldenMismatch(Picture(&shell), std::string(KTX_PROJECT_TEST_DATA) + "/navigate_xy.png"),
        "");
}

} // namespace
