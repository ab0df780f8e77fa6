// SPDX-License-Identifier: GPL-3.0-or-later
// The on-hit actions that hand hits to outside programs: the "program" action with its hit file
// "hit.txt", and the "simple program" action that starts a program per hit (or once for all),
// shows an Approach form, or writes the ids to a list.
#include "links/ThitManager.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nFilePick.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "links/nApproach.h"
#include "links/nHitTexts.h"
#include "links/nLinkedProgram.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "vector/btypes.h"

#include <filesystem>

namespace {

constexpr int kIdListSlot = 0;

// The program a project value names: beside the project when it is a relative path there,
// otherwise as written (a bare name is looked for along PATH when started).
std::string ProgramOfValue(const std::string& value, const std::string& project) {
    // A bare name such as "viewer.exe" is returned at once, so a file of that name beside the
    // project is not looked for; "tools/viewer.exe" goes through the project's folder first.
    if (value.find('/') == std::string::npos && value.find('\\') == std::string::npos)
        return value;
    const std::string resolved = ResolveProjectPath(value, ProjectLocation(project));
    return FileIsThere(resolved) ? resolved : platform::NativePath(value);
}

// Replaces every point, so it must be given a lone number: "12.50" becomes "12,50" where the comma
// is the separator.
std::string WithLocaleDecimals(std::string text) {
    const char separator = platform::LocaleDecimalSeparator();
    for (char& c : text)
        if (c == '.')
            c = separator;
    return text;
}

// True when the path lies inside the folder (after "." and ".." and links are resolved).
bool InsideFolder(const std::string& path, const std::string& folder) {
    std::error_code error;
    // The weak form is needed because the list file may not exist yet. An error counts as outside,
    // which makes the caller ask the user.
    const auto file = std::filesystem::weakly_canonical(platform::NativePath(path), error);
    if (error)
        return false;
    const auto base = std::filesystem::weakly_canonical(platform::NativePath(folder), error);
    if (error || base.empty())
        return false;
    const auto relative = file.lexically_relative(base);
    return !relative.empty() && *relative.begin() != ".." && relative.is_relative();
}

} // namespace

// Each block is built from the facts and from workObject, which HitFacts has just loaded. Nothing
// that loads another object may come between the two calls.
bool ThitManager::WriteHitFile(const std::string& path, const std::vector<std::string>& items) {
    std::string text = HitFileHeader(hits.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        const THitFacts facts = HitFacts(i);
        if (facts.loaded)
            text += HitFileBlock(static_cast<int>(i + 1), *workObject, facts, items);
        else
            text += "[object " + std::to_string(i + 1) + "]\n\n";
    }
    DeleteFileIfThere(path);
    return platform::ReplaceFileContent(platform::NativePath(path), text);
}

// Starts one program for the whole list, taken from the first hit of the current level.
// SplitFirstComma cuts the leading part off the value each time: "viewer.exe,id,,name" gives the
// program and the items id and name, as empty parts are dropped.
void ThitManager::RunHitProgram() {
    std::string project, section;
    if (hits.empty() || !HitLayer(hits[FirstHitOfLevel()], project, section))
        return;
    std::string value;
    IniLongText(project, section, "program", value);
    if (value.empty() || value == "none")
        return;
    const std::string program = ProgramOfValue(SplitFirstComma(value), project);
    std::vector<std::string> items;
    while (!value.empty()) {
        const std::string item = SplitFirstComma(value);
        if (!item.empty())
            items.push_back(item);
    }
    std::vector<std::string> arguments;
    // Without items no hit file is written and the program starts with no arguments. If the file
    // cannot be written, the program is not started.
    if (!items.empty()) {
        const std::string hitFile = TempFolder() + "hit.txt";
        if (!WriteHitFile(hitFile, items))
            return;
        arguments.push_back(hitFile);
    }
    StartLinkedProgram(program, arguments);
}

// Goes through the hits and reads "link-all" from each one's own layer. Some forms of the value
// serve all hits at once and return from inside the loop; the others act for the current hit and
// go on to the next.
void ThitManager::RunSimpleProgram() {
    const auto count = static_cast<int>(hits.size());
    for (int i = 0; i < count; ++i) {
        const ThitRec hit = hits[static_cast<size_t>(i)];
        std::string project, section;
        if (!HitLayer(hit, project, section))
            continue;
        std::string value;
        IniLongText(project, section, "link-all", value);
        if (value.empty() || value == "none")
            continue;
        std::string rest = value;
        const std::string first = SplitFirstComma(rest);
        // A value that starts with a comma names no program in its first part. The remainder is
        // then either a list file, as in ",ids.txt", or a parameter line whose first word is the
        // program.
        if (first.empty()) {
            if (rest.find(".txt") != std::string::npos) {
                std::string target = ResolveProjectPath(rest, ProjectLocation(project));
                // A project may name only a list inside its own folder; anywhere else the user
                // chooses where the list goes.
                if (!InsideFolder(target, FolderPart(ProjectLocation(project))) &&
                    !ChooseSaveFile(kIdListSlot, target, "txt"))
                    return;
                std::string list;
                // Takes the ids of all hits, whatever their layer, which is why the loop ends
                // here.
                for (const ThitRec& each : hits)
                    list += each.id + "\r\n";
                platform::ReplaceFileContent(platform::NativePath(target), list);
                return;
            }
            std::vector<std::string> line =
                HitParameters(rest, HitFacts(static_cast<size_t>(i)), count, i + 1, MainFormWindow());
            if (line.empty())
                continue;
            // The program is copied out before its entry is erased, leaving only the arguments in
            // the line.
            const std::string program = ProgramOfValue(line.front(), project);
            line.erase(line.begin());
            StartLinkedProgram(program, line);
            continue;
        }
        const int32_t type = FileTypeOf(first);
        if (IsProgramFile(ProgramOfValue(first, project))) {
            const std::string program = ProgramOfValue(first, project);
            const std::string mode = LowerText(rest);
            // Lowered so that the mode words match in any case.
            if (mode == "sylvaline") {
                std::string ids;
                // Every id is followed by a semicolon, the last one too: 12 and 15 give "12;15;".
                for (const ThitRec& each : hits)
                    ids += each.id + ";";
                StartLinkedProgram(program, {ids});
                return;
            }
            if (mode == "sylvaline add") {
                std::string list;
                for (size_t k = 0; k < hits.size(); ++k) {
                    const THitFacts facts = HitFacts(k);
                    if (!list.empty())
                        list += ",";
                    // Hits are joined by commas into one argument: with a point as separator, id
                    // 12 at 100.5, 200 gives "ID=12,X=100.50,Y=200.00".
                    list += "ID=" + hits[k].id + ",X=" + WithLocaleDecimals(FormatFixed(facts.firstX, 2)) +
                            ",Y=" + WithLocaleDecimals(FormatFixed(facts.firstY, 2));
                }
                StartLinkedProgram(program, {list});
                return;
            }
            StartLinkedProgram(program, HitParameters(rest, HitFacts(static_cast<size_t>(i)), count, i + 1,
                                                      MainFormWindow()));
        } else if (type == FileTypeApproach) {
            // Cuts the form name off, so rest now holds only what follows it.
            const std::string form = SplitFirstComma(rest);
            ApproachShowRecord(ResolveProjectPath(first, ProjectLocation(project)), form, rest, hit.id);
        }
    }
}
