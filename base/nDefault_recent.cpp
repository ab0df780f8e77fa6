// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nDefault_recent.h"

#include "base/DateTime.h"
#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/dates.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nFileUtils.h"
#include "base/nLanguage.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/FileLocks.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// Keeps the lists of recently used files and makes blank projects and templates. A list is a text
// file of "time,path" lines: adding moves a path to the end with the current time, while reading
// drops stale lines, hands the rest to the caller as "age,path" and writes the pruned file back,
// so reading changes the disk. The kind number of a project selects its folder, and with it the
// templates and the recent list kept there. A blank project is put together from preferences and
// sections of the main configuration file, which may itself gain a title counter and a default
// projection on the way.
constexpr double kRecentDays = 200;
// Caps the lines written back to the file; the list handed to the caller may be longer.
constexpr size_t kRecentEntries = 16;

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && UpperText(a) == UpperText(b);
}

// A number with 8 decimals right-aligned in 12 characters (longer numbers are not cut).
std::string Aligned(double x) {
    // The padding makes text order agree with number order for ages from 0 up to 999: "
    // 3.50000000" sorts before " 12.00000000" because a space comes before a digit. ReadRecentList
    // relies on this.
    std::string text = FormatFixed(x, 8);
    if (text.size() < 12)
        text.insert(0, 12 - text.size(), ' ');
    return text;
}

// Lines end at LF; a list cut by an old editor may carry end-of-file marks (Ctrl-Z) as well.
std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines = platform::SplitLines(text);
    for (std::string& line : lines) {
        // The loop takes off several marks in a row; one left behind would become part of the
        // path, and the file would not be found.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\x1a'))
            line.pop_back();
    }
    return lines;
}

// No value means the file could not be read, which RewriteWithout and ReadRecentList treat
// differently from a list without lines.
std::optional<std::vector<std::string>> ListFileLines(const std::string& listFile) {
    const auto bytes = platform::ReadWholeFile(listFile);
    if (!bytes)
        return std::nullopt;
    return TextLines(platform::DecodeTextBytes(*bytes));
}

// The path of a list line: the text after its first comma, or the whole line without one.
std::string PathOfLine(const std::string& line) {
    // Only the first comma separates, so a path may contain commas: "45000.5,C:/a,b.geo" gives
    // "C:/a,b.geo".
    const size_t comma = line.find(',');
    return TrimControlChars(comma == std::string::npos ? line : line.substr(comma + 1));
}

// Rewrites the list without the lines of the path; with `append` the path goes at the end with
// the current time.
void RewriteWithout(const std::string& listFile, const std::string& path, bool append) {
    std::string content;
    const auto lines = ListFileLines(listFile);
    // Removing from a list that cannot be read leaves the disk alone; adding goes on and starts a
    // new list.
    if (!lines && !append)
        return;
    if (lines) {
        for (const auto& line : *lines) {
            // Blank lines go too. Paths are compared ignoring case but not the kind of separator,
            // so "C:\a.geo" and "C:/a.geo" are two entries.
            if (!TrimControlChars(line).empty() && !EqualNoCase(PathOfLine(line), path))
                content += line + "\n";
        }
    }
    // The path goes last because the order of the lines is the order of use, which ReadRecentList
    // keeps.
    if (append)
        content += FormatFixed(Now(), 8) + "," + path + "\n";
    platform::ReplaceFileContent(listFile, content);
}

std::string RecentProjectsFile(int kind) {
    return ProjectFolderOfKind(kind) + "recent.txt";
}

// "3:07 pm 5 Jan": the title of a blank project named by the time it was made.
std::string ClockTitle(TDateTime when) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeDate(when, year, month, day);
    DecodeTime(when, hour, minute, second, millisecond);
    // Hours 0 and 12 both show as 12, told apart by am and pm; 15 shows as 3.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    std::string minutes = std::to_string(minute);
    if (minutes.size() < 2)
        minutes.insert(0, "0");
    return std::to_string(hour12) + ":" + minutes + (hour < 12 ? " am " : " pm ") + std::to_string(day) +
           " " + MonthName(month).substr(0, 3);
}

// Millimetres, as every reader of a page's "paper width" and "paper height" takes them (they
// divide by 1000 for the metres of paper a page's ground units are).
double PaperSide(const std::string& key) {
    double millimetres = 0;
    // Written as "not greater than zero" so that a NaN falls back as well, along with missing,
    // unreadable, zero and negative values.
    if (!ParseReal(ReadPreference(key), millimetres) || !(millimetres > 0))
        millimetres = 210;
    return millimetres;
}

// The denominator of the blank project's scale: digits and points of the preference only.
double BlankScale() {
    std::string text = ReadPreference("Blank project:Scale");
    if (text.empty())
        text = "10000";
    // Grouping marks are dropped, so "25 000" and "25,000" both read as 25000.
    std::string digits;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.')
            digits += c;
    }
    double scale = 0;
    // A scale that is no number would make a project without a map scale.
    if (!ParseReal(digits, scale) || !(scale > 0))
        scale = 10000;
    return scale;
}

std::string NextProjectTitle() {
    const std::string config = PathOfConfigFile();
    // Held until the function returns, so the read and the write of the counter are one step for
    // everyone who takes this lock; otherwise two blank projects could get the same number. A
    // missing counter reads as 0 and makes "Project 1".
    const platform::FileLock lock(config + ".lock");
    const int64_t number = static_cast<int64_t>(IniColourOr(config, "defaults", "project number", 0)) + 1;
    IniWriteInteger(config, "defaults", "project number", number);
    return "Project " + std::to_string(number);
}

void WriteDefaultProjection(const std::string& config) {
    std::string code;
    IniText(config, "projection", "projection code", code);
    // A configuration that already has a projection code is left as it is, its datum included.
    if (code != "none")
        return;
    IniWriteText(config, "datum", "name", "WGS84");
    IniWriteText(config, "datum", "location", "Global");
    IniWriteText(config, "datum", "code", "WGS");
    IniWriteText(config, "datum", "Transform", "Molodenski");
    IniWriteText(config, "datum", "ellipsoid", "WGS 1984");
    for (const char* key : {"df", "dx", "dy", "dz", "da"})
        IniWriteText(config, "datum", key, "0");
    // This key is tested at the top, so it is written last: a run cut short before it writes the
    // whole set again next time.
    IniWriteText(config, "projection", "projection code", "0");
}

} // namespace

int ProjectKind(const std::string& projectFile) {
    // Leaves before the write at the end, which is meant for a project that exists.
    if (!FileIsThere(projectFile))
        return 0;
    std::string type;
    IniLower(projectFile, "Project", "type", type);
    // The position in this table is the kind number, and the loop bound has to match its length.
    static const char* const kTypes[] = {"map",  "terrain",     "illustration", "montage",
                                         "page", "perspective", "section"};
    for (int kind = 0; kind < 7; ++kind) {
        if (type == kTypes[kind])
            return kind;
    }
    // An unknown or missing type is settled as a map in the file itself, so asking for the kind
    // can change the project.
    IniWriteText(projectFile, "Project", "type", "Map");
    return 0;
}

std::string ProjectFolderOfKind(int kind) {
    std::string root = ProjectKindsRoot.empty() ? ConfigFolder : ProjectKindsRoot;
    AddBackslash(root);
    std::string folder;
    switch (kind) {
    case 1:
        folder = root + "terrain/";
        break;
    case 2:
        folder = root + "illustrate/";
        break;
    case 3:
        folder = root + "montage/";
        break;
    case 4:
        // Page templates may live in a folder of the user's choice; the fallback is a folder
        // beside the other kinds.
        IniText(PathOfConfigFile(), "directories", "page templates", folder);
        if (folder == "none" || folder.empty())
            folder = root + "templates/";
        AddBackslash(folder);
        break;
    // Kind 0 and every number without a case above, 5 and 6 among them, share the map folder and
    // so its recent list.
    default:
        folder = root + "map/";
        break;
    }
    // The folder is made on demand, so callers can append a file name to the result and write
    // there at once.
    if (!PathIsUsable(folder + "x.x"))
        CreateFolderPath(folder);
    return folder;
}

void ListProjectTemplates(int kind, std::vector<std::string>& list) {
    const std::string folder = ProjectFolderOfKind(kind);
    const std::string templateFile = folder + "default.geo";
    if (!FileIsThere(templateFile)) {
        static const char* const kTypeWords[] = {"Map", "Terrain", "Illustration", "Montage"};
        // The range test keeps the index inside the four words of the table.
        if (kind >= 0 && kind <= 3)
            IniWriteText(templateFile, "Project", "type", kTypeWords[kind]);
        IniWriteText(templateFile, "Project", "title", TextOfId(9501, "Blank project"));
    }
    // The default template leads the list; the loop below skips it by name so that it does not
    // appear twice. Entries are appended, and whatever the caller's list held stays.
    list.push_back(templateFile);
    TSearchRec search;
    for (int found = FindFirstAny(folder + "*.geo", search); found == 0; found = FindNextAny(search)) {
        if (!search.IsFolder && search.Name != "default.geo")
            list.push_back(folder + search.Name);
    }
    FindCloseAny(search);
}

void SaveAsDefaultProject(const std::string& projectFile) {
    const auto content = platform::ReadWholeFile(projectFile);
    if (!content)
        return;
    const std::string templateFile = ProjectFolderOfKind(ProjectKind(projectFile)) + "default.geo";
    // Replaced in one step, so a failed copy leaves the old template whole.
    if (!platform::ReplaceFileContent(templateFile, *content))
        return;
    // The copied "filename" would still name the source project, and ProjectLocation would then
    // resolve paths of the template from there.
    IniWriteText(templateFile, "project", "filename", "");
}

double BlankProjectScale() {
    // The product is pixels per metre of paper, so the quotient is metres of ground per pixel. At
    // 4 pixels per millimetre, a scale of 10000 gives 10000 / 4000 = 2.5.
    return BlankScale() / (PixelsPerMM() * 1000);
}

void CreateBlankProject(const std::string& file, int kind) {
    const std::string config = PathOfConfigFile();
    // The keys are written one by one into the file, so anything left from an earlier project
    // would survive beside them.
    DeleteFileIfThere(file);
    if (kind == 4) {
        IniWriteText(file, "Project", "type", "page");
        IniWriteReal(file, "Project", "paper width", PaperSide("Page template:paper width (mms)"));
        IniWriteReal(file, "Project", "paper height", PaperSide("Page template:paper height (mms)"));
    } else {
        IniWriteInteger(file, "Map", "background colour", 16777215);
        IniWriteText(file, "Project", "type", "map");
    }
    // Only the chosen branch runs, so a title made from the clock does not use up a project
    // number.
    const std::string title =
        ReadPreference("Blank project:Default title as") == "0" ? ClockTitle(Now()) : NextProjectTitle();
    IniWriteText(file, "Project", "title", title);
    IniWriteText(file, "Project", "author", ReadPreference("Blank project:Author"));
    IniWriteText(file, "Project", "organization", ReadPreference("Blank project:Organization"));
    IniWriteReal(file, "Map", "metres per pixel", BlankProjectScale());
    // The configuration file stands in the place of a project here: its own [Map] "style set" is
    // the default, and the style library is the fallback.
    IniWriteText(file, "Map", "style set", StyleSetOfProject(config));
    std::string printerScale = ReadPreference("scale");
    if (printerScale.empty() || printerScale == "none")
        printerScale = "1000";
    IniWriteText(file, "Printer", "scale", printerScale);
    // The units travel through the loaded settings, so the load has to come before the save.
    LoadUnitSettings(config, "units", true);
    SaveUnitSettings(file, "units");
    if (kind == 0) {
        // The defaults must be in the configuration before the loop copies its sections into the
        // new project.
        WriteDefaultProjection(config);
        for (const char* section : {"projection", "datum", "legend", "data query"})
            IniCopySection(config, section, file, section);
    }
}

void ReadRecentList(int kind, const std::string& listFile, std::vector<std::string>& list, bool sorted) {
    if (!FileIsThere(listFile))
        return;
    const auto lines = ListFileLines(listFile);
    if (!lines)
        return;
    // Times are in days. The time added goes back to the file, while the age serves the limit, the
    // sorting and the caller's text.
    struct Entry {
        double timeAdded;
        double age;
        std::string path;
    };
    std::vector<Entry> kept;
    const TDateTime now = Now();
    for (const auto& line : *lines) {
        std::string rest = line;
        const std::string field = TakeFirstField(rest);
        Entry entry{};
        if (!rest.empty()) {
            // A line that is not "time,path" is no list line: stop and leave the file alone.
            if (!ParseReal(TrimControlChars(field), entry.timeAdded))
                return;
            entry.path = rest;
        } else {
            // A line without a comma is a bare path. It takes the date of its file, or counts as
            // one day old when there is none, and is written back with that time.
            entry.path = TrimControlChars(line);
            const TDateTime written = FileDate(entry.path);
            entry.timeAdded = written > 0 ? written : now - 1;
        }
        // Whatever is skipped from here on is missing from the kept entries too, and so disappears
        // from the file at the end.
        if (!FileIsThere(entry.path))
            continue;
        entry.age = now - entry.timeAdded;
        if (entry.age >= kRecentDays)
            continue;
        // -1 accepts any file. It is used for live files and layers, on which ProjectKind must not
        // run because it may write a project type into them.
        if (kind != -1 && ProjectKind(entry.path) != kind)
            continue;
        const std::string text = Aligned(entry.age) + "," + entry.path;
        // The text begins with the aligned age, so the newest entry comes first. The search for
        // the place expects the caller's list to be in this order already.
        if (sorted)
            list.insert(std::upper_bound(list.begin(), list.end(), text), text);
        else
            list.push_back(text);
        // Equal means the same path and the same age to 8 decimals; one path with two different
        // times is kept twice.
        const bool repeated = std::any_of(kept.begin(), kept.end(), [&](const Entry& other) {
            return other.path == entry.path && FormatFixed(other.age, 8) == FormatFixed(entry.age, 8);
        });
        if (!repeated)
            kept.push_back(entry);
    }
    // Runs backwards so that erasing does not shift the entries still to be compared. Only
    // neighbours are compared, so in an unsorted list repeats that lie apart remain.
    for (size_t i = list.size(); i > 1; --i) {
        if (list[i - 1] == list[i - 2])
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }

    // The file keeps the newest entries whatever order the caller's list has; lines stay in
    // file order, so entries added later stay at the end.
    if (kept.size() > kRecentEntries) {
        // Works on positions: they are sorted by age, cut to the limit and sorted back into file
        // order. With 18 entries the two oldest go and the other 16 keep their sequence.
        std::vector<size_t> order(kept.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return kept[a].age < kept[b].age; });
        order.resize(kRecentEntries);
        std::sort(order.begin(), order.end());
        std::vector<Entry> newest;
        for (size_t i : order)
            newest.push_back(kept[i]);
        kept = std::move(newest);
    }
    std::string content;
    for (const auto& entry : kept)
        content += Aligned(entry.timeAdded) + "," + entry.path + "\n";
    // Reached on each complete pass, even when nothing was dropped.
    platform::ReplaceFileContent(listFile, content);
}

void ReadRecentProjects(int kind, std::vector<std::string>& list, bool sorted) {
    // The kind is used twice: it selects the list file and filters the entries, so a project whose
    // type has changed since drops out.
    ReadRecentList(kind, RecentProjectsFile(kind), list, sorted);
}

void ReadRecentLiveFiles(std::vector<std::string>& list, bool sorted) {
    ReadRecentList(-1, ConfigFolder + "live.txt", list, sorted);
}

void ReadRecentLayers(std::vector<std::string>& list, bool sorted) {
    ReadRecentList(-1, ConfigFolder + "layer.txt", list, sorted);
}

void AddToRecentList(const std::string& listFile, const std::string& path) {
    RewriteWithout(listFile, path, true);
}

void AddRecentProject(int kind, const std::string& path) {
    AddToRecentList(RecentProjectsFile(kind), path);
}

void AddRecentLiveFile(const std::string& path) {
    AddToRecentList(ConfigFolder + "live.txt", path);
}

void AddRecentLayer(const std::string& path) {
    AddToRecentList(ConfigFolder + "layer.txt", path);
}

void RemoveFromRecentList(const std::string& listFile, const std::string& path) {
    RewriteWithout(listFile, path, false);
}

void RemoveRecentProject(int kind, const std::string& path) {
    RemoveFromRecentList(RecentProjectsFile(kind), path);
}
