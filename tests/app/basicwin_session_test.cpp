// SPDX-License-Identifier: GPL-3.0-or-later
// A new user's first session with the started main window: opening a project or a layer file
// from the command line, adding and hiding layers, moving the view, zooming to the map's extent
// and with the wheel, saving and leaving. Each test drives the window as the user does (keys,
// menu items, mouse events on the controls, the file picker) and looks at the map drawn.
#include "app/basicwin.h"

#include "app/nMapFrame.h"
#include "app/nMapPanel.h"
#include "app/nScreenConfig.h"
#include "base/nDefault_recent.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "project/nManage.h"
#include "styles/nStyleWrite.h"
#include "tests/app/AppFixture.h"
#include "tests/base/FilePickFixture.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

// The land of the valley: a polygon from (1000, 5000) to (3000, 6500), far from the box 0 to
// 10000 that a project without limits used to get.
constexpr double kLeft = 1000, kBottom = 5000, kRight = 3000, kTop = 6500;

// Both edges are inclusive, so left 10 and right 19 give a width of 10. The box starts inside out,
// with left and top at 1048576 and right and bottom at -1, so the first pixel merged sets all four
// edges. Check found() before using the sizes: an untouched box gives a large negative width.
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool found() const { return right >= 0; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Where the picture holds anything but white.
Box DrawnBox(const QImage& picture) {
    Box box;
    // Every pixel is visited, as the drawn part may have any shape or lie in several pieces; a
    // picture that is white throughout leaves the box not found.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) != QColor(Qt::white)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// The point is in the widget's own coordinates and may lie outside it: sendEvent delivers straight
// to the widget without looking for what is under the mouse. A press reports the left button as
// held, a move or release reports none. Delivery is finished on return, so the event can live on
// the stack.
void Mouse(QWidget* widget, QEvent::Type type, QPoint point) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), Qt::LeftButton, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A missing key reads as "nan", which std::stod turns into a NaN. That equals nothing, so a
// comparison with it fails instead of passing on a default number.
double Number(const std::string& file, const std::string& section, const std::string& key) {
    return std::stod(platform::GetPrivateProfileString(section, key, "nan", file));
}

// Gives each test a small project on disk and a way to start the window on it, as often as needed.
// Start replaces the window, Settle waits for its deferred work, and the tests then look at the
// frame, at the picture or at the files written.
class NewUserSession : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A configuration remembered from an earlier test is dropped before the new ini files are
        // written, and dropped again in TearDown for the next test.
        ConfigFileOverride.clear();
        ForgetScreenConfiguration();
        platform::ClearRecordedMessages();
        m_savedBase = BaseFolder;
        m_savedCurrent = fs::current_path();
        BaseFolder = m_folder.path() + "program/";
        fs::create_directories(BaseFolder);
        fs::create_directories(m_folder.path() + "maps");
        m_folder.write("ktx.stl", "library styles");
        m_folder.write("screen.ini", "[screen]\npixels per mm=4\n");
        m_folder.write("ktd.ini", "[screen]\nmaximized=no\nleft=0\ntop=0\nwidth=640\nheight=480\n");
        // The on-screen manager is switched on because the hiding test works through its layer
        // buttons.
        Preference("Screen:use on-screen layer manager", "boolean,yes");
        Preference("Start up:Load project", "file,Projects (*.geo)|*.geo,none");
        m_folder.write("styles.txt",
                       "Land, \"fill colour=150,205,120\", line colour=0\nRoad, line colour=255\n");
        // The project and its layers name valley.stl, so it has to exist before a window starts. A
        // fatal failure here also keeps the test body from running.
        ASSERT_TRUE(ImportStyleList(path("styles.txt"), Maps() + "valley.stl"));
        // Five points for four corners: the first is repeated at the end to close the ring.
        apptest::WriteDrawing(
            Maps() + "land.dra", ObjectPolygon,
            {{kLeft, kBottom}, {kRight, kBottom}, {kRight, kTop}, {kLeft, kTop}, {kLeft, kBottom}});
        // Written to disk but not named in valley.geo, so that a test can add it as the second
        // layer.
        apptest::WriteDrawing(Maps() + "roads.dra", ObjectLine, {{1200, 5200}, {2800, 6300}});
        // The centre is the middle of the land: (1000 + 3000) / 2 = 2000 and (5000 + 6500) / 2 =
        // 5750. At 5 metres per pixel the land measures 400 by 300 pixels, less than the 640 by
        // 480 window. No limits are given, which the test of Home and the extent button depends
        // on.
        m_valley = m_folder.write("maps/valley.geo", "[Project]\ntype=map\ntitle=Valley\n"
                                                     "[Map]\nlayers=1\nmetres per pixel=5\ncentre x=2000\n"
                                                     "centre y=5750\nstyle set=" +
                                                         Maps() + "valley.stl\n" + Layer(1, "land"));
    }
    // The window goes first, while the folders and settings it started with are still in force.
    // The current folder is put back before the base fixture finishes, since one test moves it
    // into the test folder.
    void TearDown() override {
        Settle();
        m_window.reset();
        fs::current_path(m_savedCurrent);
        BaseFolder = m_savedBase;
        ForgetScreenConfiguration();
        platform::ClearRecordedMessages();
        AppTest::TearDown();
    }

    std::string Maps() const { return m_folder.path() + "maps/"; }
    // The number must match the count in "layers=" of the [Map] section, which starts at 1. The
    // layer takes its drawing and the shared style set by full path.
    std::string Layer(int number, const std::string& name) const {
        return "[Map-layer " + std::to_string(number) + "]\nname=" + name +
               "\nfile type=dra\nfiles=1\nfile 1=" + Maps() + name + ".dra\nstyles=" + Maps() +
               "valley.stl\nstyle choice=internal\n";
    }
    // Starts the program's main window as start-up does, with the parameter, its commands
    // carried out by the window itself, and waits until it is drawn and still.
    void Start(const std::string& parameter) {
        // Destroyed before its successor is made, so that a second Start in one test is a restart
        // and two main windows never exist together.
        m_window.reset();
        m_window = std::make_unique<TKartolo>();
        m_window->resize(640, 480);
        m_window->show();
        m_window->CreateMapFrame(0);
        // Set before StartWindow, so that commands posted while the parameter is being opened
        // already reach this window.
        SetMainFormWindow(m_window->MessageHandle());
        m_window->StartWindow(PathOfConfigFile(), parameter);
        Settle();
    }
    // Lets the deferred work of the window run: the redraw after an open and, when the window
    // was sized, the redraw at the end of the sizing.
    void Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(2 * TMapFrame::kSizingQuietMs)) {
        const auto end = std::chrono::steady_clock::now() + quiet;
        // The quiet time is a minimum: the loop goes on past it for as long as Timer2 runs. The
        // null check lets this be called without a window.
        while (std::chrono::steady_clock::now() < end || (m_window && m_window->Timer2().isActive()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        apptest::Drain();
    }
    // Asks the window each time because Start replaces it; a frame or panel kept from before a
    // Start must not be used after it.
    TMapFrame& Frame() { return *m_window->MapFrame(); }
    QImage Picture() { return Frame().MapPanel()->Picture(); }
    // Reads the working copy and not the project file, so layers not yet saved are counted; a
    // missing key counts as 0.
    int Layers() {
        return std::stoi(platform::GetPrivateProfileString("Map", "layers", "0", Frame().workingCopy));
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& each : platform::RecordedMessages())
            texts.push_back(each.request.text);
        return texts;
    }
    // The key goes to the main window whatever has the focus. The short wait is enough for a key
    // press, and Settle still waits for a running Timer2.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(m_window.get(), key, modifiers);
        Settle(std::chrono::milliseconds(20));
    }
    // The user leaves with Exit and answers the question about the project, if one is asked.
    void Exit(int answer) {
        // The answer has to be in place before the trigger, because the question is asked and
        // answered inside it.
        platform::SetNextMessageAnswer(answer);
        m_window->MenuItem("Exit")->trigger();
        Settle();
    }

    std::unique_ptr<TKartolo> m_window;
    std::string m_valley;
    std::string m_savedBase;
    fs::path m_savedCurrent;
};

TEST_F(NewUserSession, ALayerAddedThroughThePickerIsAskedForAtExitAndKeptWhenSaved) {
    Start(m_valley);
    ASSERT_EQ(Layers(), 1);
    EXPECT_FALSE(Frame().modified) << "opening and drawing a project changes nothing";

    // Registered before the menu item is triggered: the picker is modal, so control does not come
    // back to the test until something closes it.
    testsupport::WhenModalShows([this](QWidget* modal) {
        TFilePickold* picker = testsupport::PickerFrameOf(modal);
        ASSERT_NE(picker, nullptr);
        picker->ShowFolder(Maps());
        // An exact match, so a file whose name merely contains this text cannot be picked.
        const QList<QTreeWidgetItem*> found = picker->FileView->findItems("roads.dra", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        picker->FileView->setCurrentItem(found.front());
        picker->FileViewClick(found.front());
        // The handler for the set-up dialog is registered from within this one, after OK, so that
        // it is meant for the next dialog and not for the picker.
        static_cast<TKTdlg*>(modal)->OKBut->click();
        // The new layer's set-up follows the picker.
        testsupport::WhenModalShows([](QWidget* setUp) { static_cast<TKTdlg*>(setUp)->OKBut->click(); });
    });
    m_window->MenuItem("AddLayer")->trigger();
    Settle();
    ASSERT_EQ(Layers(), 2);
    EXPECT_TRUE(Frame().modified);

    // Cancel is tried first, on the same window, to show that the unsaved layer survives the
    // refused exit and can still be saved by the second one.
    Exit(platform::AnswerCancel);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Do you want to save the project?"}));
    ASSERT_FALSE(m_window->Closed()) << "Cancel keeps the program running";

    Exit(platform::AnswerYes);
    EXPECT_TRUE(m_window->Closed());
    // Read from the project file itself: the layer was in the working copy already, and only
    // saving brings it here.
    EXPECT_EQ(platform::GetPrivateProfileString("Map-layer 2", "name", "", m_valley), "roads");

    // After a restart the layer is there, and nothing is to be saved.
    platform::ClearRecordedMessages();
    Start(m_valley);
    EXPECT_EQ(Layers(), 2);
    EXPECT_FALSE(Frame().modified);
}

TEST_F(NewUserSession, ALayerHiddenFromItsButtonIsDrawnHiddenOnceTheMenuClosesAndIsAChange) {
    Start(m_valley);
    ASSERT_TRUE(DrawnBox(Picture()).found());
    // The project has one layer, so the first button is the land's.
    Tlaybutton* button = Frame().LayerManager()->Buttons()[0];
    Mouse(button, QEvent::MouseButtonPress, {5, 5});
    ASSERT_TRUE(button->IsOpen());
    Tlaymenu* menu = button->Menu();
    // The row is found by its action code, not by a fixed position, so other menu entries may come
    // and go; -1 stays if there is none.
    int hideRow = -1;
    for (size_t row = 0; row < menu->Items().size(); ++row)
        if (menu->Items()[row].code == LayerActionHide)
            hideRow = static_cast<int>(row);
    ASSERT_GE(hideRow, 0);
    // The events go to the button, so the point is changed from the coordinates of the menu's
    // parent to the button's. With the menu at (100, 50), row 2, an item height of 20 and the
    // button at (90, 20), the point is (110, 101) less (90, 20), which is (20, 81).
    const QPoint overRow = QPoint(menu->x() + 10, menu->y() + 3 + hideRow * ScaledItemHeight() + 8) -
                           button->mapTo(menu->parentWidget(), QPoint(0, 0));
    Mouse(button, QEvent::MouseMove, overRow);
    Mouse(button, QEvent::MouseMove, overRow);
    Mouse(button, QEvent::MouseButtonRelease, overRow);
    Settle();
    // The choice is made but the menu is still open, so the land has to be in the picture until
    // Escape closes it.
    EXPECT_TRUE(DrawnBox(Picture()).found()) << "drawn again when the menu closes";

    Key(Qt::Key_Escape);
    EXPECT_FALSE(button->IsOpen());
    EXPECT_NE(QWidget::mouseGrabber(), button);
    EXPECT_FALSE(DrawnBox(Picture()).found()) << "the valley's only layer is hidden";
    EXPECT_TRUE(Frame().modified);
    // With Cancel waiting as the answer, a false result means the frame may not be cleared: hiding
    // a layer is treated as work that could be lost.
    platform::SetNextMessageAnswer(platform::AnswerCancel);
    EXPECT_FALSE(Frame().ConfirmClear());
}

TEST_F(NewUserSession, TheViewOnTheScreenIsTheViewSavedAndOpenedAgain) {
    Start(m_valley);
    const double startX = Frame().CentreX();
    // One key moves the view and the other changes its scale, so both parts of the saved view
    // differ from what the file held.
    Key(Qt::Key_Right);
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    ASSERT_NE(Frame().CentreX(), startX);
    EXPECT_TRUE(Frame().modified) << "the view is part of the project";
    // Copied out because the frame they come from is destroyed by the next Start.
    const double centreX = Frame().CentreX();
    const double centreY = Frame().CentreY();
    const double scale = Frame().MetresPerPixel();

    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(Frame().modified);
    EXPECT_DOUBLE_EQ(Number(m_valley, "Map", "centre x"), centreX);
    EXPECT_DOUBLE_EQ(Number(m_valley, "Map", "centre y"), centreY);
    // The scale is allowed a relative error of 1e-12, about 5e-12 at 5 metres per pixel, while the
    // centre has to agree to within a few units in the last place.
    EXPECT_NEAR(Number(m_valley, "Map", "metres per pixel"), scale, scale * 1e-12);

    Start(m_valley);
    EXPECT_DOUBLE_EQ(Frame().CentreX(), centreX);
    EXPECT_DOUBLE_EQ(Frame().CentreY(), centreY);
    EXPECT_NEAR(Frame().MetresPerPixel(), scale, scale * 1e-12);
    EXPECT_FALSE(Frame().modified);

    // A blank map has nothing to keep: moving it is no change.
    Start("");
    Key(Qt::Key_Right);
    EXPECT_FALSE(Frame().modified);
}

TEST_F(NewUserSession, HomeAndTheExtentButtonFitTheLayersOfAProjectThatKeepsNoLimits) {
    // Used for both ways of asking for the extent; the trace says which one failed. The fatal
    // check inside ends only this lambda, not the test.
    const auto fitted = [this](const char* what) {
        SCOPED_TRACE(what);
        const QImage picture = Picture();
        const Box drawn = DrawnBox(picture);
        ASSERT_TRUE(drawn.found());
        // The land fills the panel in one direction and lies in its middle in both.
        EXPECT_TRUE(drawn.width() >= picture.width() * 0.95 || drawn.height() >= picture.height() * 0.95)
            << drawn.width() << " x " << drawn.height() << " of " << picture.width() << " x "
            << picture.height();
        // The middle is the left edge plus half the width: land from column 100 to 499 is 400 wide
        // and has its middle at 300, which suits a picture 600 wide. Three pixels are allowed for
        // rounding and outlines.
        EXPECT_NEAR(drawn.left + drawn.width() / 2.0, picture.width() / 2.0, 3);
        EXPECT_NEAR(drawn.top + drawn.height() / 2.0, picture.height() / 2.0, 3);
        // The same in ground units: the view has to contain the whole land, even where the picture
        // alone could hide a cut edge.
        EXPECT_LE(Frame().viewLeft, kLeft);
        EXPECT_GE(Frame().viewRight, kRight);
        EXPECT_LE(Frame().viewBottom, kBottom);
        EXPECT_GE(Frame().viewTop, kTop);
    };
    Start(m_valley);
    // The file has no limits, so these can only have come from the extent of the layer.
    EXPECT_DOUBLE_EQ(Frame().XMinLimit(), kLeft);
    EXPECT_DOUBLE_EQ(Frame().YMaxLimit(), kTop);
    // The view is first zoomed out and moved aside, so that Home has something to put right.
    Key(Qt::Key_Minus, Qt::KeypadModifier);
    Key(Qt::Key_Left);
    Key(Qt::Key_Home);
    fitted("Home");
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(DrawnBox(Picture()).found()) << "zooming in from the extent shows the land";

    Key(Qt::Key_Down);
    Frame().ZoomButton(2)->click();
    Settle();
    fitted("the zoom bar's extent button");

    // Limits a project keeps are kept.
    platform::WritePrivateProfileString("Map", "x min limit", "0", m_valley);
    platform::WritePrivateProfileString("Map", "y min limit", "0", m_valley);
    platform::WritePrivateProfileString("Map", "x max limit", "20000", m_valley);
    platform::WritePrivateProfileString("Map", "y max limit", "20000", m_valley);
    Start(m_valley);
    // 20000 and not the land's 3000: the limits were taken from the file and not worked out from
    // the layers.
    EXPECT_DOUBLE_EQ(Frame().XMaxLimit(), 20000);
}

TEST_F(NewUserSession, TheWheelZoomsAboutThePointUnderTheMouse) {
    Start(m_valley);
    TMapPanel* panel = Frame().MapPanel();
    const QPoint at(120, 90);
    double x = 0, y = 0;
    Frame().PixelToGround(x, y, at.x(), at.y());
    const double scale = Frame().MetresPerPixel();
    // Qt gives wheel angles in eighths of a degree, and a usual notch is 15 degrees, so 120 is one
    // notch and a positive value turns away from the user.
    const auto turn = [&](int eighths) {
        QWheelEvent wheel(QPointF(at), panel->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, eighths),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(panel, &wheel);
        Settle(std::chrono::milliseconds(20));
    };
    turn(120);
    EXPECT_DOUBLE_EQ(Frame().MetresPerPixel(), scale / 2);
    // Two notches back, each doubling the scale. From 5 metres per pixel the first turn gave 2.5,
    // and this one gives 10.
    turn(-240);
    EXPECT_DOUBLE_EQ(Frame().MetresPerPixel(), scale * 2);
    // Half a notch and another half make one.
    turn(60);
    EXPECT_DOUBLE_EQ(Frame().MetresPerPixel(), scale * 2);
    turn(60);
    EXPECT_DOUBLE_EQ(Frame().MetresPerPixel(), scale);
    // One notch in, two out and one in cancel each other, so the same pixel must show the same
    // ground point, with no drift beyond a millionth of a metre.
    double afterX = 0, afterY = 0;
    Frame().PixelToGround(afterX, afterY, at.x(), at.y());
    EXPECT_NEAR(afterX, x, 1e-6);
    EXPECT_NEAR(afterY, y, 1e-6);
}

struct ParameterCase {
    const char* label;
    std::string name;  // in "maps/"
    std::string bytes; // the file's content; nothing written for "<none>"
    int layers;        // -1: the project itself opened
    std::string message;
};

// What the program makes of the file it is started on: projects and layer files open, anything
// else says why not and leaves the blank map as it is.
TEST_F(NewUserSession, TheStartUpFileOpensWhatItCanAndSaysWhyNotOtherwise) {
    // These two are made here because the fixture supplies only the land and the roads; their
    // cases below are therefore marked as kept.
    apptest::WriteDrawing(Maps() + "plan.dxf", ObjectLine, {{10, 10}, {90, 60}});
    apptest::WriteDrawing(Maps() + "sites.shp", ObjectLine, {{500, 500}, {700, 900}});
    const std::string blankCentre = "5000";
    const ParameterCase cases[] = {
        {"the project", "valley.geo", "<kept>", -1, ""},
        {"a drawing", "roads.dra", "<kept>", 1, ""},
        {"a DXF plan", "plan.dxf", "<kept>", 1, ""},
        {"a shapefile", "sites.shp", "<kept>", 1, ""},
        {"a CSV point file", "wells.csv", "x,y,name\n100,100,North well\n300,250,South well\n", 1, ""},
        // Two regions as ogr2ogr -f "MapInfo File" -dsco FORMAT=MIF writes them.
        {"a MapInfo pair of regions", "parcels.mif",
         "Version 300\nCharset \"Neutral\"\nDelimiter \",\"\nColumns 0\nData\n\n"
         "Region 1\n  5\n10 10\n60 10\n60 60\n10 60\n10 10\n    Pen (1,2,0)\n    Brush (1,0,16777215)\n"
         "Region 1\n  5\n120 20\n180 20\n180 120\n120 120\n120 20\n    Pen (1,2,0)\n"
         "    Brush (1,0,16777215)\n",
         1, ""},
        {"a missing file", "gone.geo", "<none>", 0, "is an invalid file"},
        {"an empty project", "empty.geo", "", 0, "Start up: start up file failed"},
        {"a project of plain text", "letter.geo", "Dear reader,\nthis is no map.\n", 0,
         "Start up: start up file failed"},
        {"text under the drawing extension", "notes.dra", "some notes\nin plain text\n", 0,
         "is an invalid file"},
        {"another format under the shapefile extension", "points.shp",
         "{\"type\": \"FeatureCollection\", \"features\": []}", 0, "is an invalid file"},
    };
    for (const ParameterCase& each : cases) {
        SCOPED_TRACE(each.label);
        platform::ClearRecordedMessages();
        const std::string file = Maps() + each.name;
        if (each.bytes != "<kept>" && each.bytes != "<none>")
            m_folder.write("maps/" + each.name, each.bytes);
        // Each case gets a new window, so a map opened by one case cannot be taken for the result
        // of the next.
        Start(file);
        if (each.layers < 0) {
            EXPECT_EQ(Frame().projectFile, file);
            EXPECT_TRUE(Messages().empty());
            continue;
        }
        EXPECT_EQ(Layers(), each.layers);
        if (each.message.empty()) {
            // The front message is streamed only if the check fails, and then there is at least
            // one.
            EXPECT_TRUE(Messages().empty()) << Messages().front();
            // A new map made of the file, which it shows.
            EXPECT_EQ(platform::GetPrivateProfileString("Map-layer 1", "file 1", "", Frame().workingCopy),
                      each.name);
            EXPECT_TRUE(DrawnBox(Picture()).found());
            EXPECT_TRUE(Frame().modified) << "the new map is not saved yet";
            continue;
        }
        // Fatal, because the next lines read the first message; it also rules out a second box
        // about the same file.
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_NE(Messages()[0].find(each.message), std::string::npos) << Messages()[0];
        // The reason alone is not enough: the message has to name the file it is about.
        EXPECT_NE(Messages()[0].find(each.name), std::string::npos) << Messages()[0];
        // The blank map stays where it was.
        EXPECT_EQ(platform::GetPrivateProfileString("Map", "centre x", "", Frame().workingCopy).substr(0, 4),
                  blankCentre);
        EXPECT_DOUBLE_EQ(Frame().MetresPerPixel(), BlankProjectScale());
        EXPECT_FALSE(Frame().modified);
        // A file that was never written cannot be read back. For the others the refusal must not
        // have changed a byte.
        if (each.bytes != "<none>") {
            EXPECT_EQ(m_folder.read("maps/" + each.name), each.bytes) << "the file is left as it was";
        }
    }
}

TEST_F(NewUserSession, AFileNamedRelativeToTheStartingFolderIsFound) {
    // Has to come before Start, since the relative name is resolved against the current folder;
    // TearDown sets the folder back.
    fs::current_path(m_folder.path());
    Start("maps/valley.geo");
    // The frame keeps the full path, so a later save does not depend on the current folder.
    EXPECT_EQ(Frame().projectFile, m_valley);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(NewUserSession, ALayerFileOfTheWrongContentIsRefusedAndTheViewStays) {
    Start(m_valley);
    EXPECT_FALSE(Frame().modified);
    const double centreX = Frame().CentreX();
    const double scale = Frame().MetresPerPixel();
    // Written while the project is open, and given by full path, which the message then repeats in
    // full.
    const std::string notes = m_folder.write("maps/notes.dra", "some notes\nin plain text\n");
    // The result 0 reports that no layer was added.
    EXPECT_EQ(Frame().AddLayer(notes, true, true), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{notes + " is an invalid file"}));
    EXPECT_EQ(Layers(), 1);
    EXPECT_DOUBLE_EQ(Frame().CentreX(), centreX);
    EXPECT_DOUBLE_EQ(Frame().MetresPerPixel(), scale);
    // The limits must still be those of the land, so the refused file has added nothing to the
    // extent.
    EXPECT_DOUBLE_EQ(Frame().XMaxLimit(), kRight);
    EXPECT_FALSE(Frame().modified);
}

} // namespace
