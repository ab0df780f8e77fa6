// SPDX-License-Identifier: GPL-3.0-or-later
// The start window: the map frame's set-up and the start-up file, as a chain of guarded blocks;
// a failing block shows its own text and the chain goes on.
#include "app/basicwin.h"

#include "app/nGrid.h"
#include "app/nMapFrame.h"
#include "app/nMenuStrip.h"
#include "app/nScreenConfig.h"
#include "base/NumberFormat.h"
#include "base/af_OS.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_recent.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "layout/nGoogleLt.h"
#include "layout/nPageTemplates.h"
#include "live/nDlgSelect.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "vector/nVector.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <exception>
#include <filesystem>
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

// A start-up parameter that names a file rather than a word of the installation check (those
// hold neither a "." nor a folder).
bool NamesAFile(const std::string& parameter) {
    return parameter.find_first_of("./\\") != std::string::npos;
}

std::string AbsoluteName(const std::string& name) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(platform::NativePath(name), error);
    return error ? name : absolute.lexically_normal().string();
}

// The file has the sections a project is made of.
bool HoldsAProject(const std::string& file) {
    for (const std::string& section : platform::GetPrivateProfileSectionNames(file)) {
        const std::string name = LowerText(section);
        if (name == "project" || name == "map")
            return true;
    }
    return false;
}

} // namespace

void TKartolo::StartWindow(const std::string& mainIni, const std::string& parameter) {
    (void)mainIni; // the main configuration is read through the preferences from here on
    // The menus: the choice the preference names, and a screen configuration's own menus.
    int menuChoice = kFullMenuChoice;
    std::string configuredProject;
    Guarded("Start up: step 1 failed", [&] {
        // The map takes the shape of the screen template's main map area, when one is set.
        MapAspectRatio = ScreenTemplateAspect();
        LargeMenuText = ReadPreference("Screen:large menu text") == "yes";
        ReadGridSettings(PathOfConfigFile());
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
    // Named relative to the folder the program was started in, which is left next.
    const std::string given = parameter.empty() ? std::string() : AbsoluteName(parameter);
    if (!given.empty() && FileIsThere(given)) {
        startFile = given;
        QDir::setCurrent(QString::fromStdString(FolderPart(given)));
    } else {
        // The configuration words of the installation check are no file names; a name that
        // names no file is said so before the configured project is taken.
        if (NamesAFile(parameter))
            OsTellUser(parameter + " is an invalid file");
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
        const std::string failure = "Start up: start up file failed (" + startFile + ")";
        Guarded(failure, [&] {
            const int32_t type = FileTypeOf(startFile);
            // A drawing, and every other file a vector layer is made of, becomes the only
            // layer of a new map; adding it refuses a file its reader finds no layer in.
            if (type == kDrawingFileType || IsVectorFileType(type)) {
                drawing = startFile;
                return;
            }
            if (type == kPackagedProjectFileType) {
                AddRecentProject(kMapKind, startFile);
                project = startFile;
                return;
            }
            // Anything else is opened as a project, which it must be: an empty file or one
            // without the sections of a project would open as a blank map without a word.
            if (!HoldsAProject(startFile)) {
                OsTellUser(failure);
                return;
            }
            if (type == kProjectFileType)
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
    Guarded("Start up: menu strip failed", [&] {
        TMenuStrip* strip = MenuStrip();
        if (!strip || (m_windowMode != 1 && m_windowMode != 3))
            return;
        ShowFormMenu(false);
        strip->setVisible(ShowMenuStrip());
        strip->SetMainMenu(m_currentMenu);
    });

    const std::string maximized =
        platform::GetPrivateProfileString("screen", "maximized", "", PathOfConfigFile());
    if (maximized.empty() || LowerText(maximized) == "yes") {
        setWindowState(Qt::WindowMaximized);
    } else {
        m_timer1Tag = 1;
        m_timer1.start();
    }
    Guarded("Start up: map frame manager failed", [&] {
        if (MenuStrip() && m_mapFrame)
            MenuStrip()->SetLayerManager(m_mapFrame->LayerManager());
        if (m_mapFrame && m_mapFrame->layerManagerOn)
            m_mapFrame->RebuildLayerManager();
        RefreshCaption();
    });
    Guarded("start up: selection manager failed", [&] {
        if (!SelectionManagerHidden && m_mapFrame && m_mapFrame->LiveLayer())
            StartSelectionManager(*m_mapFrame->LiveLayer());
    });
    Guarded("start up: step 2 failed", [&] {
        if (ScreenConfiguration() != kFullMenuConfiguration)
            PreferenceSwitches.liveSpots = false;
    });
    // The globe viewer's items are offered only when a viewer is registered for ".kml".
    const bool viewer = KmlViewerPresent();
    AllowItem("ViewInGoogleEarth", viewer);
    AllowItem("AsGoogleEarthOverlay", viewer);

    // Posted commands (the configuration file's 1135 among them) run before the project opens.
    QCoreApplication::processEvents();
    if (!project.empty())
        OpenProject(project, true);
}
