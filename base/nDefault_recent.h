// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Project kinds and their folders, template and blank projects, and the lists of recently used
// projects, live files and layers.
//
// Project kinds, from [Project] "type" (any case): 0 "map", 1 "terrain", 2 "illustration",
// 3 "montage", 4 "page", 5 "perspective", 6 "section". Each kind keeps its projects in a folder
// under `ProjectKindsRoot` (the configuration folder until set): "map/" (also for kinds 5 and
// 6 and any unknown kind), "terrain/", "illustrate/", "montage/"; pages use [directories] "page
// templates" of the main configuration file (default "templates/").
//
// A recent list file holds one line per file: the time it was added (days since 30 December
// 1899, 8 decimals), a comma and the path; a line without a comma is a bare path. Lists keep
// the 16 newest entries and drop files added 200 days ago or more. Nothing here reports errors.

int ProjectKind(const std::string& projectFile);
// The kind's folder, with its trailing separator, created (parents included) when it is missing.
std::string ProjectFolderOfKind(int kind);

// The kind's "default.geo" (created as a blank template when missing), then every other "*.geo"
// of the kind's folder, as full paths. The list is added to, not cleared.
void ListProjectTemplates(int kind, std::vector<std::string>& list);
// Copies the project over the "default.geo" of its kind and clears [project] "filename" there.
void SaveAsDefaultProject(const std::string& projectFile);
// Replaces the file with a new, empty project of the kind, set up from the preferences ("Blank
// project:...", "Page template:..."), the unit settings and, for maps, the projection, datum,
// legend and data query of the main configuration file.
void CreateBlankProject(const std::string& file, int kind);
// Metres per pixel of a new project: the scale of "Blank project:Scale" (only its digits and
// points; 10000 when that leaves no number above 0) at the screen's pixels per millimetre.
double BlankProjectScale();

// The entries of a recent list as callers show them: the age in days (right-aligned in 12
// characters, 8 decimals), a comma and the path, so that sorting the texts puts the newest
// first. With `sorted` the entries are inserted into the (sorted) list in order, otherwise
// appended; equal neighbours are then removed. Files that are missing, added 200 days ago or
// more, or (for a kind other than -1) of another kind are left out, and the list file is
// rewritten with the 16 newest entries that remain, in their order in the file. A line that
// cannot be read ends the reading and leaves the file as it was.
void ReadRecentList(int kind, const std::string& listFile, std::vector<std::string>& list,
                    bool sorted = false);
void ReadRecentProjects(int kind, std::vector<std::string>& list, bool sorted = false);
void ReadRecentLiveFiles(std::vector<std::string>& list, bool sorted = false);
void ReadRecentLayers(std::vector<std::string>& list, bool sorted = false);

// Appends the path with the current time, first removing every line for that path (ignoring
// case). The file is replaced as a whole, so a failed write leaves the old list.
void AddToRecentList(const std::string& listFile, const std::string& path);
void AddRecentProject(int kind, const std::string& path);
void AddRecentLiveFile(const std::string& path);
void AddRecentLayer(const std::string& path);
// Removes every line for the path (ignoring case).
void RemoveFromRecentList(const std::string& listFile, const std::string& path);
void RemoveRecentProject(int kind, const std::string& path);
