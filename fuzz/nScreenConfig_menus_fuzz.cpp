// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the menus a screen configuration adds: the input is taken as the entries of
// the configuration's section in the main configuration file, from which the custom menus of
// ready-made commands (keys "menu N" and "menu N-M-...") and the Layers menu are built, and as
// a project whose layers fill the Layers menu and are ticked. Whatever the keys hold, the
// builders must neither crash nor recurse or allocate without bound.
#include "app/nMenu.h"
#include "app/nScreenConfig.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/Profile.h"

#include "FuzzScratch.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed, as in the other widget targets: menus made by a run outlive it.
    static QApplication* application = new QApplication(*argc, *argv);
    (void)application;
    const std::string folder = fuzzscratch::Folder("screen-menus").string() + "/";
    SetTempFolder(folder);
    ConfigFolder = folder;
    BaseFolder = folder;
    ConfigFileOverride.clear();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string entries(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(PathOfConfigFile(), std::ios::binary | std::ios::trunc);
        out << "[preferences]\nScreen:Configuration=config,1\n[Configuration 1]\nlayer menu=yes\n"
               "custom menu=yes\n"
            << entries << "\n";
    }
    const std::string project = ConfigFolder + "fuzz.geo";
    {
        std::ofstream out(project, std::ios::binary | std::ios::trunc);
        out << entries;
    }
    platform::ClearProfileCache();
    ForgetScreenConfiguration();
    TOwnerDrawMenuBar bar;
    BuildCustomMenus(&bar, CustomMenuClick, {}, {});
    FillLayersMenu(project);
    CheckLayersMenu();
    return 0;
}
