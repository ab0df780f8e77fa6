// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/basicwin.h"

#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "actions/nExecute.h"
#include "app/dMouse.h"
#include "app/nMapBut.h"
#include "app/nMapFrame.h"
#include "app/nMapPanel.h"
#include "app/nMenuCommand.h"
#include "app/nScreenConfig.h"
#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nDefault_recent.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "data/nDataRead.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nDlgSelect.h"
#include "live/nLiveFields.h"
#include "platform/FileSystem.h"
#include "platform/InputQuery.h"
#include "platform/KeyState.h"
#include "platform/MessageService.h"
#include "platform/PrinterList.h"
#include "platform/Profile.h"
#include "platform/WindowMessages.h"
#include "styles/TStyleRec.h"
#include "styles/nLstStLT.h"
#include "styles/nStyles.h"
#include "tests/app/AppFixture.h"
#include "tests/base/FilePickFixture.h"
#include "tests/support/ModalDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <fstream>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace menutest {

// Gives menu tests a complete main window whose posted internal commands are recorded instead of
// carried out. SetUp saves the program-wide settings that menu commands can change, writes the
// files the window starts from, and then calls Start. Start can be called again within a test,
// after files have been changed, to get a fresh window over them. TearDown destroys the window
// before it puts the settings back, and leaves the recorder and the folders to AppTest.
constexpr char kRoads[] = "[Project]\ntype=map\ntitle=Roads of the valley\n"
                          "[Map]\nlayers=0\nmetres per pixel=2.5\nx min limit=100\nx max limit=900\n"
                          "y min limit=200\ny max limit=800\ncentre x=500\ncentre y=500\n";

// A started main window over the test folder; internal commands go to the recorder.
class MainMenuTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ConfigFileOverride.clear();
        // Drops the screen configuration remembered from an earlier test, so that it cannot carry
        // over into this one.
        ForgetScreenConfiguration();
        platform::ClearRecordedMessages();
        platform::ClearRecordedInputs();
        // Keys left pressed by an earlier test would otherwise still count as held down.
        platform::ReleaseAllKeys();
        // The snapping commands set a grid that outlives the window: each test starts without.
        SnapGridSpacing = 0;
        m_savedBase = BaseFolder;
        // "Set up" reads the preferences again when it closes: the switches it sets go back
        // after each test.
        m_savedSwitches = PreferenceSwitches;
        m_savedKindsRoot = ProjectKindsRoot;
        m_savedMagnification = TextMagnification;
        m_savedDecimalDegrees = DecimalDegreesForAngles;
        m_savedScaling = ScreenScalingFactor;
        m_savedPlainCoordinates = PlainCoordinates;
        BaseFolder = m_folder.path() + "program/";
        std::filesystem::create_directories(BaseFolder);
        m_folder.write("ktx.stl", "library styles");
        // A fixed scale for the tests, which has to be in the folder before the window starts.
        m_folder.write("screen.ini", "[screen]\npixels per mm=4\n");
        m_roads = m_folder.write("roads.geo", kRoads);
        // Comes last, since the window starts over the folders and files prepared above.
        Start();
    }
    // A new main window, set up by the start window over the files there are now.
    void Start() {
        // Assigning the new window directly would build it while the old one still existed; the
        // reset makes sure there is never more than one.
        m_window.reset();
        m_window = std::make_unique<TKartolo>();
        m_window->resize(640, 480);
        m_window->CreateMapFrame(0);
        m_window->StartWindow("", "");
        // Events left over from starting are handled first, so that what they post is not mistaken
        // for a command of the test.
        apptest::Drain();
        // Set again after each start, because building a window may have directed the commands
        // elsewhere. Anything recorded up to here is then cleared.
        SetMainFormWindow(m_mainForm->Handle());
        m_mainForm->received.clear();
    }
    void TearDown() override {
        apptest::Drain();
        // The window goes first, so nothing it does while closing can alter the settings after
        // they have been put back.
        m_window.reset();
        platform::ClearRecordedMessages();
        platform::ClearRecordedInputs();
        ForgetScreenConfiguration();
        SnapGridSpacing = 0;
        PreferenceSwitches = m_savedSwitches;
        ProjectKindsRoot = m_savedKindsRoot;
        TextMagnification = m_savedMagnification;
        DecimalDegreesForAngles = m_savedDecimalDegrees;
        ScreenScalingFactor = m_savedScaling;
        PlainCoordinates = m_savedPlainCoordinates;
        BaseFolder = m_savedBase;
        // Last, because it frees the recorder and restores the folders that the steps above may
        // still use.
        AppTest::TearDown();
    }
    QAction* Item(const std::string& name) {
        QAction* item = m_window->MenuItem(name);
        // A missing item is reported but does not stop the test: the caller receives null and must
        // check it before use.
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    // The copy of an item in the panel's pop-up menu.
    QAction* PopupItem(const std::string& name) {
        // findChildren searches the whole tree below the menu, so entries of submenus are found as
        // well. Unlike Item, a name that is not there gives null without a test failure.
        for (QAction* item : m_window->PanelPopup()->findChildren<QAction*>())
            if (item->objectName().toStdString() == name)
                return item;
        return nullptr;
    }
    int Tool() { return m_window->MapFrame()->MapPanel()->tool; }
    // The map frame's live layer with one point object in it.
    TliveLay* LiveLayerWithAPoint() {
        // The layer belongs to the map frame. Null is handed on when the frame has none, so
        // callers check the result.
        TliveLay* live = m_window->MapFrame()->LiveLayer();
        if (!live)
            return nullptr;
        gobRecPtr point = NewObjectRecord();
        point->kind = ObjectPoint;
        AddObjectNode(point.get(), 10, 20);
        live->AddObject(point.get());
        return live;
    }
    std::vector<QAction*> VisibleItems(const std::string& name) {
        std::vector<QAction*> shown;
        // Hidden entries are skipped and the order of the menu is kept, so a test can compare
        // positions as well as the count.
        for (QAction* item : MenuChildren(Item(name)))
            if (item->isVisible())
                shown.push_back(item);
        return shown;
    }

    std::unique_ptr<TKartolo> m_window;
    std::string m_roads;
    std::string m_savedBase;
    // The initial values of these members never reach the program: SetUp overwrites them with the
    // current settings before TearDown can put them back.
    TpreferenceSwitches m_savedSwitches;
    std::string m_savedKindsRoot;
    double m_savedMagnification = 100;
    bool m_savedDecimalDegrees = false;
    double m_savedScaling = 1;
    bool m_savedPlainCoordinates = true;
};

} // namespace menutest
