// SPDX-License-Identifier: GPL-3.0-or-later
// The start window: the map frame's set-up and the start-up file, as a chain of guarded blocks;
// a failing block shows its own text and the chain goes on.
#include "app/basicwin.h"

#include "app/nMapFrame.h"
#include "app/nScreenConfig.h"
#include "base/NumberFormat.h"
#include "base/af_OS.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_recent.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "platform/Profile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <exception>
#include <functional>

namespace {

constexpr int kDrawingFileType = 1;
constexpr int kProjectFileType = 17;
constexpr int kPackagedProjectFileType = 26;
constexpr int kMapKind = 0;

void Guarded(const std::string& failureText, const std::function<void()>& block) {
    try {
        block();
    } catch (const std::exception&) {
        OsTellUser(failureText);
    } catch (...) {
        OsTellUser(failureText);
    }
}

bool HasDrive(const std::string& name) {
    return name.find(':') != std::string::npos || (!name.empty() && (name[0] == '/' || name[0] == '\\'));
}

} // namespace

void TKartolo::StartWindow(const std::string& mainIni, const std::string& parameter) {
    (void)mainIni; // the main configuration is read through the preferences from here on
    // The menus: the choice the preference names, and a screen configuration's own menus.
    int menuChoice = kFullMenuChoice;
    std::string configuredProject;
    Guarded("Start up: step 1 failed", [&] {
        // The screen template's main map box is measured by the page templates' unit; until
        // then no template aspect holds.
        MapAspectRatio = 0;
        LargeMenuText = ReadPreference("Screen:large menu text") == "yes";
        int32_t number = 0;
        if (ParseInteger(ReadPreference("Screen:Configuration"), number))
            menuChoice = number;
    });
    if (ScreenConfiguration() != kFullMenuConfiguration) {
        Guarded("Start up: Ombrin configuration failed", [&] {
            if (ScreenConfiguration() < kEditingConfiguration)
                menuChoice = ConfigurationMenu();
            SetMenuChoice(menuChoice);
            BuildProjectMenu(CurrentMainMenu(), configuredProject,
                             [this](QAction* item) { OpenProjectFromMenu(MenuHint(item)); });
            BuildCustomMenus(CurrentMainMenu(), CustomMenuClick, PaintMainMenuItem, MeasureMainMenuItem);
        });
    } else {
        Guarded("Start up: set menu choice failed", [&] { SetMenuChoice(menuChoice); });
    }
    std::string startFile;
    if (!parameter.empty() && FileIsThere(parameter)) {
        startFile = parameter;
        QDir::setCurrent(QString::fromStdString(FolderPart(parameter)));
    } else {
        startFile = ReadPreference("Start up:Load project");
    }
    if (LowerText(startFile) == "none")
        startFile.clear();
    if (startFile.empty())
        startFile = configuredProject;
    if (!startFile.empty() && !HasDrive(startFile) && !FileIsThere(startFile))
        startFile = BaseFolder + startFile;
    if (!startFile.empty() && !FileIsThere(startFile))
        startFile.clear();

    std::string drawing;
    std::string project;
    if (!startFile.empty()) {
        Guarded("Start up: start up file failed (" + startFile + ")", [&] {
            const int32_t type = FileTypeOf(startFile);
            if (type == kDrawingFileType) {
                drawing = startFile;
                return;
            }
            if (type == kProjectFileType || type == kPackagedProjectFileType)
                AddRecentProject(kMapKind, startFile);
            project = startFile;
        });
    }

    Guarded("Start up: map frame initialization failed", [&] {
        m_mapFrame->hideBorders = ReadPreference("Screen:Hide scroll bars") == "yes";
        m_mapFrame->layerManagerOn = LowerText(ReadPreference("Screen:use on-screen layer manager")) == "yes";
        m_mapFrame->OpenProject("", 1, ScreenConfiguration());
        // The open pumps events: a close among them has let the frame go.
        if (!m_mapFrame)
            return;
        // The frame came after its window was shown and sized: a child made then stays hidden
        // until it is shown itself, and no resize of the window has fitted it yet.
        m_mapFrame->show();
        m_mapFrame->FitToOwner();
        m_mapFrame->menuChoice = menuChoice;
        m_mapFrame->openProjectFromMenu = [this](const std::string& file) { OpenProjectFromMenu(file); };
    });
    if (!drawing.empty() && m_mapFrame)
        m_mapFrame->AddLayer(drawing, true, true);
    m_started = true;

    Guarded("Start up: set measure draw failed", [&] { SetUpMenuDrawing(); });
    Guarded("Start up: menu choice failed", [&] { MakePopupMenus(menuChoice); });
    SetUpMenus();

    const std::string maximized =
        platform::GetPrivateProfileString("screen", "maximized", "", PathOfConfigFile());
    if (maximized.empty() || LowerText(maximized) == "yes") {
        setWindowState(Qt::WindowMaximized);
    } else {
        m_timer1Tag = 1;
        m_timer1.start();
    }
    Guarded("Start up: map frame manager failed", [&] {
        if (m_mapFrame && m_mapFrame->layerManagerOn)
            m_mapFrame->RebuildLayerManager();
        RefreshCaption();
    });
    Guarded("start up: step 2 failed", [&] {
        if (ScreenConfiguration() != kFullMenuConfiguration)
            PreferenceSwitches.liveSpots = false;
    });

    // Posted commands (the configuration file's 1135 among them) run before the project opens.
    QCoreApplication::processEvents();
    if (!project.empty())
        OpenProject(project, true);
}
