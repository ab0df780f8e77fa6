// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of a project layer the layer painter decides by: scale limits, alternates, the
// moved-root mapping, file paths, the style choice and the label separator.
#include "render/dPaint.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "data/nIniFile.h"
#include "platform/PlainText.h"
#include "platform/TextCodec.h"
#include "render/ProjectFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

// Answers the questions the layer painter asks of a project layer: whether it and its labels show
// at a scale, which alternate keys apply, where its files are and which styles it uses. For each
// drawing `SetMovedRootMapping` runs first, as the path functions rely on the roots it leaves. For
// each layer the visibility tests come before `SelectAlternate`, which sets a key prefix that
// stays in force until `ClearAlternate`. The label separator is kept in a global for the data
// labels.
char PaintLabelSeparator = '\r';

namespace {

// Upper scale limits for layers and labels that set none; a stored 0 is taken as "none" too.
constexpr double kDropOutDefault = 1e9;
constexpr double kLabelDropOutDefault = 1e8;
// The negative numbers and the two bases below share one range with plain style numbers. The
// painter compares with them by value: from 1000 upwards a vector layer is drawn as a data layer,
// and -4 selects the look-up file.
constexpr int32_t kOwnStyles = -1;
constexpr int32_t kLiveLayerDisplay = -2;
constexpr int32_t kLookUpStyles = -4;
constexpr int32_t kDataBands = 1000;
constexpr int32_t kDataPoint = 2000;
// "data point " is 11 characters; the symbol code is the at most 4 characters after it.
constexpr size_t kDataPointCodeStart = 11;
constexpr size_t kDataPointCodeLength = 4;

struct SeparatorWord {
    const char* word;
    char character;
};
constexpr std::array<SeparatorWord, 7> kSeparators{{{"line", '\r'},
                                                    {"comma", ','},
                                                    {"slash", '/'},
                                                    {"dash", '-'},
                                                    {"colon", ':'},
                                                    {"stop", '.'},
                                                    {"space", ' '}}};

// Lower case with "/" for every separator, so stored Windows paths compare with ours.
std::string ComparablePath(const std::string& path) {
    std::string text = LowerText(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// An unset text can appear in two ways, empty or as the word "none"; both mean that nothing is
// stored.
bool Stored(const std::string& text) {
    return !text.empty() && text != "none";
}

bool HasDrive(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

// The path on the drive of the reference: its drive letter replaced by the reference's, or
// dropped when the reference is a path of this system (the path then counts from the root).
std::string OnDriveOf(const std::string& path, const std::string& reference) {
    if (!HasDrive(path))
        return path;
    // "C:\maps\a.dra" with a reference on D: becomes "D:\maps\a.dra"; only the letter is
    // exchanged.
    if (HasDrive(reference))
        return std::string(1, reference[0]) + path.substr(1);
    std::string rest = path.substr(2);
    // A path such as "C:a.dra" has no separator after its drive. One is put in front, or the
    // result would be relative to the working folder.
    if (rest.empty() || (rest[0] != '/' && rest[0] != '\\'))
        rest = "/" + rest;
    return rest;
}

// A path with a drive counts as absolute even without a separator after the colon; an empty path
// is not relative, so no folder is put before it.
bool IsRelative(const std::string& path) {
    return !path.empty() && path[0] != '/' && path[0] != '\\' && !HasDrive(path);
}

// True only when the whole text is an optional sign and digits, so "12a" is refused instead of
// being read as 12.
bool IsWholeNumber(const std::string& text, int32_t& value) {
    if (text.empty())
        return false;
    size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
    // A sign alone is not a number.
    if (start == text.size())
        return false;
    for (size_t i = start; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return ParseInteger(text, value);
}

// The number after the prefix of a name such as "Map-layer 12" (prefix and name without regard
// to case, blanks round the name and the number ignored); 0 when the name is not one.
int NumberAfter(std::string_view name, std::string_view lowerPrefix) {
    // The name is trimmed before the prefix is compared, so "map-layer " without a number becomes
    // shorter than its prefix and gives 0.
    const std::string_view trimmed = platform::TrimmedView(name, platform::kBlank);
    if (trimmed.size() <= lowerPrefix.size() ||
        !platform::SameAsciiNoCase(trimmed.substr(0, lowerPrefix.size()), lowerPrefix))
        return 0;
    const std::string_view digits =
        platform::TrimmedView(trimmed.substr(lowerPrefix.size()), platform::kBlank);
    // Nine digits stay below 1,000,000,000, which a 32-bit int holds, so the sum below cannot
    // overflow.
    constexpr size_t kMostDigits = 9;
    if (digits.empty() || digits.size() > kMostDigits)
        return 0;
    int number = 0;
    for (const char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The prefix is lowered once for the whole list. Gaps do not matter: numbers 1 and 7 give 7, and a
// list without a match gives 0.
int HighestIn(const std::vector<std::string>& names, const std::string& prefix) {
    const std::string lowerPrefix = LowerText(prefix);
    int highest = 0;
    for (const auto& name : names)
        highest = std::max(highest, NumberAfter(name, lowerPrefix));
    return highest;
}

} // namespace

// The painter takes the smaller of this and the stored layer count, so a count that is too large
// costs no passes over sections that do not exist.
int HighestNumberedSection(const TmyIniFile& project, const std::string& prefix) {
    std::vector<std::string> sections;
    project.ReadSections(sections);
    return HighestIn(sections, prefix);
}

// Caps a stored count in the same way for numbered keys, as for "file " and "alternate "; a
// section that is missing gives 0.
int HighestNumberedKey(const TmyIniFile& project, const std::string& section, const std::string& prefix) {
    const TiniSection* keys = project.FindSection(section);
    return keys != nullptr ? HighestIn(keys->keys, prefix) : 0;
}

// Sets the separator that `SeparatedDataValues` uses. A word that is not in the table leaves the
// present one in force.
void SelectLabelSeparator(const std::string& word) {
    const std::string lower = LowerText(word);
    for (const auto& separator : kSeparators) {
        if (lower == separator.word) {
            PaintLabelSeparator = separator.character;
            return;
        }
    }
}

std::string SeparatedDataValues(std::string line) {
    std::replace(line.begin(), line.end(), '|', PaintLabelSeparator);
    return line;
}

// Both limits are exclusive. The scale is the map's denominator: 2.5 metres per pixel at 10 pixels
// per millimetre is 2.5 * 10 * 1000 = 25000, and a layer with "drop in" 25000 is not yet shown
// there.
bool LayerVisibleAtScale(const TmyIniFile& project, const std::string& layerSection, double scale) {
    if (ProjectYesNo(project, layerSection, "hidden", false))
        return false;
    const double dropIn = ProjectDoubleOr(project, layerSection, "drop in", 0);
    double dropOut = ProjectDoubleOr(project, layerSection, "drop out", kDropOutDefault);
    // Without this a stored 0 would hide the layer at every scale.
    if (dropOut == 0)
        dropOut = kDropOutDefault;
    return dropIn < scale && scale < dropOut;
}

// The same test as for the layer, with keys of its own, so labels can vanish while their objects
// are still drawn. The "no label" setting wins over the limits.
bool LabelsVisibleAtScale(const TmyIniFile& project, const std::string& layerSection, double scale) {
    std::string label;
    ProjectLowerOr(project, layerSection, "label", label, "");
    if (label == "no label")
        return false;
    const double dropIn = ProjectDoubleOr(project, layerSection, "label drop in scale", 0);
    double dropOut = ProjectDoubleOr(project, layerSection, "label drop out scale", kLabelDropOutDefault);
    if (dropOut == 0)
        dropOut = kLabelDropOutDefault;
    return dropIn < scale && scale < dropOut;
}

// Picks the highest-numbered alternate whose starting scale has been reached. With starts of 1000,
// 10000 and 50000 and a scale of 25000, number 3 fails and number 2 is taken, so the key prefix
// becomes "2". If none fits, the prefix stays empty.
void SelectAlternate(const TmyIniFile& project, const std::string& layerSection, double scale) {
    ClearAlternate();
    const int32_t alternates = std::min(ProjectColourOr(project, layerSection, "alternates", 0),
                                        HighestNumberedKey(project, layerSection, "alternate "));
    // Counting down matters: from 1 upwards the alternate with the smallest start would win at
    // every larger scale.
    for (int32_t b = alternates; b >= 1; --b) {
        if (ProjectDoubleOr(project, layerSection, "alternate " + std::to_string(b), 0) <= scale) {
            SetIniKeyPrefix(std::to_string(b));
            return;
        }
    }
}

// Must run before the next layer's keys are read, or they would be looked up under this layer's
// alternate.
void ClearAlternate() {
    SetIniKeyPrefix("");
}

// Works out from the project's own old and present file names which folder its old root has
// become. Returns false, with both roots empty, when that cannot be told.
bool SetMovedRootMapping(const TmyIniFile& project) {
    // Cleared before the first test, so that the mapping of an earlier project is not applied to
    // this one.
    MovedOldRoot.clear();
    MovedNewRoot.clear();
    const std::string root = ProjectText(project, "project", "root");
    if (!Stored(root))
        return false;
    const std::string original = ComparablePath(ProjectText(project, "project", "original filename"));
    const std::string comparableRoot = ComparablePath(root);
    if (original.rfind(comparableRoot, 0) != 0)
        return false;
    // The part of the file name below the old root: root "C:\Maps" and original
    // "C:\Maps\Farm\a.map" leave "/farm/a.map".
    const std::string tail = original.substr(comparableRoot.size());
    const std::string filename = ProjectText(project, "project", "filename");
    // What stands before that tail in the present name is the new root: in "D:\Work\Farm\a.map" it
    // is found at 7, which gives "D:\Work".
    const size_t at = ComparablePath(filename).find(tail);
    // An empty tail is refused because it would be found at position 0 and give an empty new root.
    if (tail.empty() || at == std::string::npos)
        return false;
    MovedOldRoot = root;
    // Cut from the name as stored, not from its comparable form, so case and separators are kept.
    MovedNewRoot = filename.substr(0, at);
    return true;
}

// Resolves a path held in one key of the layer, such as a mask or a look-up file. It does not test
// whether the file exists; callers that need this ask for themselves.
std::string LayerPath(const TmyIniFile& project, const std::string& projectFile,
                      const std::string& layerSection, const std::string& key) {
    const std::string stored = ProjectText(project, layerSection, key);
    if (!MovedOldRoot.empty()) {
        // A path outside the old root has nothing to move: it is resolved as without a mapping.
        const std::string moved = MovedRootPath(stored);
        if (!moved.empty())
            return moved;
    }
    return ResolveProjectPath(stored, ProjectLocation(projectFile));
}

std::string LayerFileName(const TmyIniFile& project, const std::string& projectFile,
                          const std::string& layerSection, int n) {
    bool found = false;
    return LayerFileName(project, projectFile, layerSection, n, found);
}

// Worked out once for each key prefix and then remembered. The project's file name is read with
// the prefix, so an alternate may lead to another folder.
const std::string& TprojectFolder::Folder() {
    const auto known = m_byPrefix.find(IniKeyPrefix());
    if (known != m_byPrefix.end())
        return known->second;
    const std::string stored = ProjectPrefixedText(m_project, "project", "filename");
    return m_byPrefix.emplace(IniKeyPrefix(), FolderPart(ProjectLocationOf(m_projectFile, stored)))
        .first->second;
}

// For a single question; the folder it works out is dropped afterwards. Callers with many files
// pass their own `TprojectFolder` to share it.
std::string LayerFileName(const TmyIniFile& project, const std::string& projectFile,
                          const std::string& layerSection, int n, bool& found) {
    TprojectFolder projectFolder(project, projectFile);
    return LayerFileName(project, projectFile, layerSection, n, found, projectFolder);
}

// Tries the places where file `n` of the layer may be and returns the first that exists: the
// stored path, the moved root, the folder of the project's stored file name, the drive of the
// project file. If none does, `found` is false and the last path tried is still returned, so that
// it can be named in a message.
std::string LayerFileName(const TmyIniFile& project, const std::string& projectFile,
                          const std::string& layerSection, int n, bool& found,
                          TprojectFolder& projectFolder) {
    found = true;
    // "none" and a missing directory both mean that the file key holds the path itself; otherwise
    // one separator is added between the two.
    std::string base = ProjectText(project, layerSection, "directory");
    if (base == "none")
        base.clear();
    else if (!base.empty() && base.back() != '\\' && base.back() != '/')
        base += '\\';
    const std::string name = ProjectText(project, layerSection, "file " + std::to_string(n));
    // A relative path counts from the folder of the project's location, never from the working
    // folder of the process.
    const auto fromProject = [&](const std::string& path) {
        return IsRelative(path) ? projectFolder.Folder() + path : path;
    };
    const std::string first = fromProject(base + name);
    if (FileIsThere(first))
        return first;
    std::string candidate;
    if (!MovedOldRoot.empty()) {
        // The mapping is applied to the joined path, as the old root may lie in the directory key
        // and not in the file key.
        candidate = MovedRootPath(first);
        if (!candidate.empty() && FileIsThere(candidate))
            return candidate;
    }
    const std::string filename = ProjectText(project, "project", "filename");
    candidate = fromProject((Stored(filename) ? FolderPart(filename) : std::string()) + name);
    // When this gives the same path as the first attempt, the file is known to be missing and is
    // not looked for again.
    if (candidate != first && FileIsThere(candidate))
        return candidate;
    // The drive of a stored path is the drive of the project file itself. A path without a drive
    // stays as it is: replacing its first character would make another path.
    const std::string onDrive = OnDriveOf(first, projectFile);
    // Likewise, an unchanged path has already failed, so it counts as not found without another
    // look at the disk.
    found = onDrive != first && FileIsThere(onDrive);
    return onDrive;
}

// Turns the "style choice" of a layer into the one number the painter and `LayerTemplate` branch
// on. A choice that is missing or unknown gives the layer's own styles, or the live display for a
// layer of mode "-2" that has not switched off "spots".
int32_t LayerStyleNumber(const TmyIniFile& project, const std::string& projectFile,
                         const std::string& layerSection) {
    std::string choice;
    ProjectLowerOr(project, layerSection, "style choice", choice, "");
    // Only the beginning is compared, because the symbol code follows in the same text.
    const bool dataPoint = choice.rfind("data point", 0) == 0;
    int32_t number = 0;
    const bool isNumber = IsWholeNumber(choice, number);
    const bool isWord = choice == "internal" || choice == "look up" || choice == "data" ||
                        choice == "data bands" || dataPoint;
    int32_t style = kOwnStyles;
    // The live display is only a fallback: a number or a known word in the style choice wins over
    // the mode.
    if (ProjectText(project, layerSection, "mode") == "-2" &&
        ProjectYesNo(project, layerSection, "spots", true) && !isNumber && !isWord)
        style = kLiveLayerDisplay;
    if (choice == "internal")
        style = kOwnStyles;
    else if (choice == "look up")
        style = kLookUpStyles;
    else if (choice == "data")
        style = ProjectDatabase(projectFile, layerSection).empty() ? kOwnStyles : kLookUpStyles;
    if (isNumber)
        style = number;
    if (choice == "data bands")
        style = kDataBands;
    if (dataPoint) {
        const std::string code = choice.size() > kDataPointCodeStart
                                     ? choice.substr(kDataPointCodeStart, kDataPointCodeLength)
                                     : "";
        // "data point 65" gives 2000 + 65 = 2065; `LayerTemplate` subtracts the base again and
        // uses 65 as the symbol code.
        style = kDataPoint + LeadingInteger(code);
    }
    return style;
}
