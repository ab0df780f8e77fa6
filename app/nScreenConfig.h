// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenuBar;
class QPainter;
class QRect;

// Screen configurations: how the main window adapts to a kind of user. The configurations live
// in the main configuration file; the preference "Screen:Configuration" picks one, read once per
// run.
//
// Numbers: 0 the full menu; 1 to 999 user configurations (section [Configuration N]); 1001
// editing, 1002 viewing, 1003 viewing and printing, 1004 without menu strip, 1005 bare. Most
// keys are read only for user configurations; the others take a preference or a fixed value.

constexpr int kFullMenuConfiguration = 0;
constexpr int kEditingConfiguration = 1001;
constexpr int kViewingConfiguration = 1002;
constexpr int kViewAndPrintConfiguration = 1003;
constexpr int kMenuLessConfiguration = 1004;
constexpr int kBareConfiguration = 1005;

int ScreenConfiguration();
// "Configuration " and the number.
std::string ConfigurationSection();

struct TconfigurationEntry {
    std::string name;
    int number = 0;
};
// The user configurations of [configurations], numbered from 1.
std::vector<TconfigurationEntry> ListConfigurations();

// The menu of the "menu" key: 0, 1001, 1002 or 1003.
int ConfigurationMenu();

bool NoFastMenu();
bool ShowToolIcons();
bool NoExit();
bool HideExit();
bool HideBorders();
bool ShowMenuStrip();
bool UseLayerManager();
bool WantNewObject();
// Only a user configuration says; elsewhere the banner follows its own preference and this
// answers the default, that it clears itself.
bool ClearStartBanner();
int BannerTop();
std::string BannerFile();
std::string StartUpMessageFile();
std::string BannerUserName();
std::string ConfigurationDataFile();

// A key of the configuration section; a value with commas names another ini file (relative to
// the program folder when it holds no folder), section and key; "none" reads empty.
std::string ConfigurationValue(const std::string& key);
// A value key naming a file, relative to the program folder when it holds no folder; empty, or
// a folder (ending in a separator), means no file.
std::string ConfigurationFile(const std::string& key);

// The projects a configuration offers at start.
struct TprojectChoice {
    std::string title;
    std::string file; // empty for a project sub-folder without a project file
};
struct TprojectMenuPlan {
    std::string startProject;
    std::vector<TprojectChoice> projects; // two or more make the project menu
    bool hideProjectList = true;
    bool useWebPages = false; // the configuration opens the news-layer window
};
// Works out the projects folder, the user layers folder and the projects, making each
// project's user layer folder. A read-only installation keeps its "Projects" under the program
// folder.
TprojectMenuPlan PlanProjectMenu(bool readOnlyInstallation);

// The folder of the project's user layers (with its separator).
std::string UserLayerFolder(const std::string& projectFile);
// The user layer file in use (empty: none), set and cleared by the user-layer commands.
void SetCurrentUserLayer(const std::string& file);
const std::string& CurrentUserLayer();
// The current user layer's name in double quotes, or "My layer".
std::string UserLayerLabel();
// The "*.dra" files of the project's user layer folder, sorted.
std::vector<std::string> UserLayerFiles(const std::string& projectFile);

// Writes a menu command as section [command] of "dde.ini" in the temporary folder, one
// comma field per line; empty or "none" writes nothing. Answers the file written.
std::string WriteMenuCommand(const std::string& command);

// Set by start-up when the program got command-line parameters.
void SetStartedWithParameters(bool started);
// At close-down: a configuration chosen by a parameter does not outlast the run.
void ResetConfigurationAtClose();
// Forgets the number read, for a new run (tests).
void ForgetScreenConfiguration();

// ---- the menus a configuration adds (nScreenConfig_menus.cpp)

// Outside user configurations, or with two or more projects, the first item of the menu's first
// drop-down lists the projects ("proj" and the number, the file as hint, the click handler); with
// fewer the list item and the one after it are hidden. The start project comes back.
void BuildProjectMenu(QMenuBar* menu, std::string& startProject, const std::function<void(QAction*)>& click);
// The "Layers" menu ("custommenu0", tag 999) when "layer menu" is "yes", and the custom menus
// "custommenu1".. when "custom menu" is "yes" and "menus" above 0, each item with the handlers;
// custom menus of an earlier build at the end of the bar are removed first.
void BuildCustomMenus(QMenuBar* menu, const std::function<void(QAction*)>& click,
                      const std::function<void(QAction*, QPainter&, const QRect&, uint32_t)>& paint,
                      const std::function<void(QAction*, QPainter&, int&, int&)>& measure);
// The Layers menu item (nothing without one).
QAction* LayersMenuItem();
// One item per layer of the project ("layer" and N, tag 10000 + N); the menu is enabled when
// there are layers. The project file is remembered for the clicks.
void FillLayersMenu(const std::string& projectFile);
// Ticks each Layers item whose layer is not hidden.
void CheckLayersMenu();
// The click of a custom or Layers item: a layer's "hidden" flipped and the map redrawn, or the
// item's command run through "dde.ini".
void CustomMenuClick(QAction* item);
void RunMenuCommand(const std::string& text);
// The project's user layers as sub-items of the item (file name without extension, the path as
// hint); the item is enabled when there is one. Without a click handler the sub-items wait.
void FillUserLayerMenu(QAction* item, const std::string& projectFile,
                       const std::function<void(QAction*)>& click);
