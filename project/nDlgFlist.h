// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The files a project is made of, and project archives.
//
// A project refers to files kept anywhere: layer files and their world files, style sets, masks,
// databases, filters, look-up files, surfaces, guide maps, gazetteers, page templates, the files
// and projects of page boxes and their buttons, and linked documents ("link-" keys). The routines
// here list those components, pack one or more projects with all their components into one zip
// archive whose project copies name their components by bare file name (so that the archive can
// be unpacked anywhere), and unpack such an archive.
//
// Paths are kept as this system names the files (their case as on disk); two paths naming one
// file in different case count as one. Counts read from a project file (layers, files, boxes,
// buttons) are taken no further than the file's size allows, and a project that refers back to
// one whose components are being collected is not entered again, so no project makes the
// listing loop or recurse without end. Nothing here writes into a project given to it.

// One component: the project section and key that name the file, and its path.
struct TcomponentEntry {
    std::string section;
    std::string key;
    std::string path;
};
// The entry as one text: section, key and path joined by ",".
std::string ComponentEntryText(const TcomponentEntry& entry);

// The existing component files of the project in the order they are found: style set, layers
// (files, world files of images, masks; style sets, databases, filters and look-up files of
// vector layers), surfaces, strata, guide map and gazetteers, page boxes and their buttons (with
// the components of the projects they name), page template, "link-" keys. Never the project file
// itself and never a folder.
std::vector<TcomponentEntry> ProjectComponents(const std::string& projectFile);

// The projects to stage for an archive: the given ones and the projects their boxes list in
// [Maps] (nothing writes that section today, so in practice the given ones), each once.
std::vector<std::string> ProjectsWithSubprojects(const std::vector<std::string>& projects);

// The files to archive with the project: its components (not the project itself), then its
// page template with the template's own components; sorted, each once (case ignored). An
// old-style template (a name without ".ptp") is first copied from its ".geo" in the program
// folder's "templates/" to the same name with ".ptp", which is the only file listing writes.
std::vector<std::string> ArchiveMembers(const std::string& projectFile);
// The members of all the projects in one sorted list, each once (case ignored).
std::vector<std::string> BuildArchiveLists(const std::vector<std::string>& projects);

// True when no two members share a file name (case ignored). The error file is written with one
// line "duplicate file name: <name>" for each name met again, and deleted when there is none.
bool CheckDuplicateNames(const std::vector<std::string>& members, const std::string& errorFile);

// Copies the project into the stage folder under its own file name and reduces the copy so that
// it names its files by bare name: [project] "filename", [map] "style set" and "original styles"
// become file names, each layer's "directory" is emptied, and an old-style "template" gets its
// ".ptp". Answers the copy's path (empty when the copy could not be made).
std::string StageProject(const std::string& projectFile, const std::string& stageFolder);

// Packs the projects with all their members into the zip file. A clash of file names writes
// the error file and answers false without touching the archive. The project copies and page
// templates are staged in a private work folder of the temporary folder, which is removed
// again; a web page "x.htm" with a folder "x_files" beside it carries that folder as
// "x_files.zip". The archive replaces the old one only once it is complete. False, with
// `ArchiveErrorText`, when anything cannot be packed.
bool ArchiveProjects(const std::vector<std::string>& projects, const std::string& zipFile,
                     const std::string& errorFile);
// `ArchiveProjects` of one project, with "error.txt" of the temporary folder as error file.
bool ArchiveProject(const std::string& projectFile, const std::string& zipFile);
// Packs the files of the list under their file names alone.
bool ZipFileList(const std::string& zipFile, const std::vector<std::string>& list);

// Unpacks an archive into the folder (made when missing). The archive is first unpacked into a
// private staging folder made inside the folder, where every entry is checked to stay below it
// (no absolute names, drives, "..", links). When the staging folder then holds project files
// (".geo"), each zip file among them is unpacked into a folder of its name (less ".zip") and
// removed, everything is moved into the folder, replacing files of the same names, and
// `project` is the project file when there is exactly one. An archive without a project file
// leaves the folder as it was and `project` empty. Only what the unpack itself made is ever
// deleted. False, with `ArchiveErrorText`, when the archive cannot be unpacked or its files
// cannot be put in place.
bool UnpackArchive(const std::string& zipFile, const std::string& folder, std::string& project);

// When the key has a value, replaces it by the value's file name without folder.
void ReduceToFileName(const std::string& iniFile, const std::string& section, const std::string& key);

// What the last archive routine that failed could not do; empty after one that succeeded.
std::string ArchiveErrorText();

// The "Files" page of the project manager: the project's file and its members, one a line, with
// their total size, and the two ways to take the project elsewhere: a copy of the project with
// all its components in a folder, or one zip file of them.
class TDlgFlist : public QWidget {
public:
    explicit TDlgFlist(QWidget* owner = nullptr);

    // Fills the list: the project's own file ([Project] "filename"), then its archive members;
    // the working copy's own style set shows under the project's name.
    void Load(const std::string& projectFile);
    // False, after telling the user, when two lines of the list share a file name.
    bool NamesAreUnique();
    // Writes the project to the target with every stored absolute path reduced to its file name.
    bool CopyProjectReduced(const std::string& target);

    void Button1Click();
    void Button2Click();

    // The lines of the list.
    std::vector<std::string> Lines() const;
    const std::string& ProjectFile() const { return m_projectFile; }
    int64_t TotalSize() const { return m_totalSize; }

    QLabel* Label1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    std::string m_projectFile;
    int64_t m_totalSize = 0;
};

// A project line as `TDlgFlist.CopyProjectReduced` writes it: a line naming an absolute path (a
// drive path anywhere after its "=", or a value that starts at the root) keeps its text up to
// and including the first "=", followed by the path's file name; other lines stay as they are.
std::string ReducedProjectLine(const std::string& line);
