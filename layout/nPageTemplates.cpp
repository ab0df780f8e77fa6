// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nPageTemplates.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFileUtils.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nUtils.h"
#include "layout/nFrame.h"

namespace {

// Turns page template names into files and files into shapes for the map window. Names are listed
// from the templates folder on each call, without folder and extension, and PageTemplateFile puts
// both back on. The two aspect functions read a setting, resolve it to a file and measure its map
// area; the project's setting is looked at first and the screen template serves when it does not
// apply.
bool HasMapBox(const std::string& page) {
    // A template without a box count gets 0, skips the loop and counts as having no map.
    const int boxes = IniColourOr(page, "Map", "boxes", 0);
    for (int n = 1; n <= boxes; ++n) {
        std::string type;
        IniLower(page, "Map-Box " + std::to_string(n), "type", type);
        if (type == "map")
            return true;
    }
    return false;
}

} // namespace

std::string PageTemplatesFolder() {
    return ConfigFolder + "templates/";
}

std::vector<std::string> ListPageTemplates() {
    std::vector<std::string> names;
    ListFileNames(PageTemplatesFolder(), "geo", names);
    for (std::string& name : names) {
        // Only the last extension goes: "a.b.geo" becomes "a.b".
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
    }
    return names;
}

std::vector<std::string> ListTemplatesWithMap() {
    std::vector<std::string> names = ListPageTemplates();
    // Runs from the end, so that erasing a name does not shift those still to be checked.
    for (size_t i = names.size(); i-- > 0;)
        if (!HasMapBox(PageTemplateFile(names[i])))
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
    return names;
}

std::string PageTemplateFile(const std::string& name) {
    return PageTemplatesFolder() + name + ".geo";
}

double ScreenTemplateAspect() {
    std::string name;
    IniTextOr(PathOfConfigFile(), "default", "screen template", name, "");
    if (name.empty() || name == "none")
        return 0;
    // A separator of either kind makes the name a path to be used as it stands.
    const bool inFolder = name.find('\\') == std::string::npos && name.find('/') == std::string::npos;
    const std::string file = inFolder ? PageTemplateFile(name) : name;
    return FileIsThere(file) ? MainMapAspect(file) : 0;
}

double ProjectScreenAspect(const std::string& projectFile) {
    std::string name, active, screen;
    IniTextOr(projectFile, "Project", "template", name, "");
    IniLowerOr(projectFile, "Project", "template active", active, "no");
    IniLowerOr(projectFile, "Project", "screen for template", screen, "no");
    if (name.empty() || name == "none" || active != "yes" || screen != "yes")
        return ScreenTemplateAspect();
    const std::string file = LowerText(name).find(".ptp") != std::string::npos
                                 ? ReadProjectPath(projectFile, "Project", "template")
                                 : PageTemplateFile(name);
    // A project template that applies but whose file is gone gives 0; the screen template is not
    // tried then.
    return FileIsThere(file) ? MainMapAspect(file) : 0;
}
