// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/nMenu.h"

#include <cstdint>
#include <string>

class QMenuBar;

// Packaged projects (".pmf"): a finished project with its data in one file, for handing a map
// to someone who only views it. A package is a zip archive of the project and its files, with a
// settings block at its end (read by `ZipCommentToFile`) holding [PMF] "project" (the project's
// path inside the archive), "title" and "author".
//
// Opening a package unpacks it into a folder of its own in the temporary folder and writes a
// small project there that shows the packaged project as a locked background; the main menu
// then carries an extra menu named after the package, with an "About" entry.

// The folder callers unpack packages into, and the project written there: "back1/back.geo" of
// the temporary folder.
std::string PackageTargetFile();

// Unpacks the package so that the target file becomes its viewing project: the packaged project
// (named by [PMF] "project" of the settings, "back.ini" beside it) as background 1, no layers of
// its own, the page boxes locked and those of "self" pointing at the packaged project, [project]
// "pmf" naming the package and a title when it had none.
//
// The target must lie in a sub-folder of the temporary folder that is used for nothing else:
// the package is unpacked and checked in a new private folder beside it, which then takes that
// folder's place whole, so that a package that cannot be opened leaves the folder as it was.
// Entries are checked by the zip layer to stay below the folder; the [PMF] "project" path must
// name a plain file among the unpacked ones (no absolute path, drive or ".."). False, with
// `PackageErrorText`, when any of that fails.
bool UnpackPackage(const std::string& packageFile, const std::string& targetFile);

// What the last failed `UnpackPackage` could not do.
std::string PackageErrorText();

// The package's [PMF] "title"; "none" when it has none (or no settings at all).
std::string PackageTitle(const std::string& packageFile);

// The item name and tags of the package menu.
inline constexpr const char* kPackageMenuName = "pmfmenu";
inline constexpr const char* kPackageAboutName = "pmfAbout";
inline constexpr int32_t kPackageMenuTag = -11;
inline constexpr int32_t kPackageAboutTag = 0;

// Removes the package menu when it is the last item of the menu bar; then, when the project
// came from a package ([project] "pmf"), appends the menu captioned with the package's title
// (from "back.ini" beside its [project] "filename", else beside the project file) with the one
// item "About" (tag 0), drawn,
// measured and clicked by the main menu's handlers. Remembers the package's "back.ini" for
// `PackageAboutClick`.
void AddPackageMenu(const std::string& projectFile, QMenuBar* mainMenu, const TMenuClickHandler& click,
                    const TMenuDrawHandler& paint, const TMenuMeasureHandler& measure);

// Tag 0 ("About"): tells the package's title and, on the next line, its author.
void PackageAboutClick(int32_t tag);
