// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the custom library for new live objects.
#include "links/nCustomDll.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"

namespace {

// Finds out whether a library for new live objects is named, present and switched on.
// CustomDllPresent leaves the path it built in this static string and CustomDllPath hands out a
// reference to it, so presence has to be asked first.
std::string& LibraryPath() {
    static std::string path;
    return path;
}

} // namespace

std::string CustomSettingsFile() {
    return BaseFolder + "custom.txt";
}

bool CustomDllPresent() {
    const std::string settings = CustomSettingsFile();
    if (!FileIsThere(settings))
        return false;
    std::string name;
    IniTextOr(settings, "new object", "dll", name, "none.dll");
    // Stored before the name is judged, so the path changes even when the answer is then false.
    LibraryPath() = BaseFolder + LowerText(name);
    if (name.empty() || LowerText(name) == "none")
        return false;
    return FileIsThere(LibraryPath());
}

bool CustomDllActive() {
    if (!CustomDllPresent())
        return false;
    std::string active;
    IniTextOr(CustomSettingsFile(), "new object", "dll active", active, "no");
    return active == "yes";
}

const std::string& CustomDllPath() {
    return LibraryPath();
}
