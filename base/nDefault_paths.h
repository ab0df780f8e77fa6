// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Paths stored inside project files (".geo", ini files), resolved so that a project still finds
// its files after it was moved, copied to another drive or folder, or unpacked elsewhere; and
// the style library.
//
// Stored paths may hold "\" or "/" and drive letters; both separators count alike everywhere
// here. Every routine answers a best-effort path rather than failing: callers test whether the
// file exists. Paths built here use "/" for the parts they join.
//
// The "location" of a project is its [project] "filename" when that names an existing file
// (tried also with the drive of the project file), else the path of the project file itself.

// The moved-root pair: set by the layer painter when it opens a project that was moved as a
// whole. While the old root is not empty, a stored path that begins with it (ignoring case and
// the kind of separator) is first tried with that beginning replaced by the new root.
extern std::string MovedOldRoot;
extern std::string MovedNewRoot;

// The stored path with the old root replaced by the new one; empty when no pair is set or the
// path does not begin with the old root.
std::string MovedRootPath(const std::string& stored);

// Resolves a stored path against the location of its project:
// - "none" or empty: the folder of the location; a text without "." names a folder;
// - "http://" and "ftp://" addresses come back unchanged;
// - a bare name lies in the folder of the location;
// - "<parent>", "<grandparent>", "<greatgrandparent>" at the start stand for the folders one,
//   two and three levels above the folder of the location; any other "<token>" is a key of
//   [Project] in the location file, else of [tokens] in the main configuration file;
// - a relative path counts from the folder of the location; a file that is missing where it
//   was stored is looked for under the location's drive and then in the location's folder.
std::string ResolveProjectPath(const std::string& stored, const std::string& location);

// The location of the project file (see above).
std::string ProjectLocation(const std::string& projectIni);
// The same, with the project's [project] "filename" as read already ("none" or empty when
// missing).
std::string ProjectLocationOf(const std::string& projectIni, const std::string& storedName);

// [section] <key> of the project, resolved (empty text when missing resolves to the folder of
// the location). The moved-root pair is tried first.
std::string ReadProjectPath(const std::string& projectIni, const std::string& section,
                            const std::string& key);
// `ReadProjectPath`, but empty when the result names a folder (ends with a separator).
std::string ReadProjectFile(const std::string& projectIni, const std::string& section,
                            const std::string& key);

// The n-th file of a file-list section: [section] "directory" (tokens expanded; default the
// folder of the location) joined with [section] "file <n>", then looked for under the
// project's drive, in the folder of [project] "filename" and in the folder of the project file;
// the last try is the answer.
std::string ProjectListFile(const std::string& projectIni, const std::string& section, int n);

// [section] "database": empty when the key is missing or the file cannot be found (also in the
// folder of [project] "filename"); with a moved-root pair the moved path, untested.
std::string ProjectDatabase(const std::string& projectIni, const std::string& section);

// The style set file of a layer: [layer section] "styles" (default "default"); "none" and
// "default" mean the project's [map] "style set". A missing file is looked for under the
// project's drive, in the folder of [project] "filename" and beside the project file; the last
// resort is "default.stl" in the configuration folder.
std::string LayerStyleSet(const std::string& projectIni, const std::string& layerSection);
// `LayerStyleSet` for the painters; profile reads, so an alternate key prefix applies.
void LayerStyleFile(const std::string& projectFile, const std::string& layerSection, std::string& path);

// The project's [Map] "style set", or the style library when no project is given ("none" or
// empty), the key is missing or the file cannot be found.
std::string StyleSetOfProject(const std::string& projectIni);

// "ktx.stl" in the configuration folder, first copied from "ktx.st_" in the program folder when
// it is missing.
std::string PathOfStyleLibrary();

// The program folder followed by "library/".
std::string LibraryFolder();

// The folder above the folder (given with its trailing separator), with its trailing separator;
// a root folder stays itself.
std::string ParentFolder(const std::string& folder);
