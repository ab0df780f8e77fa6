// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The custom library for new live objects, as "custom.txt" of the program folder names it in
// [new object] "dll" (default "none.dll"); the library itself is not loaded by this program.

// The path of "custom.txt" in the program folder.
std::string CustomSettingsFile();
// False without "custom.txt"; otherwise whether the named library lies in the program folder
// (an empty name or "none" counts as missing). The library's path (lower-cased name) is kept.
bool CustomDllPresent();
// `CustomDllPresent` and [new object] "dll active" = "yes".
bool CustomDllActive();
// The kept library path, as `CustomDllPresent` left it.
const std::string& CustomDllPath();
