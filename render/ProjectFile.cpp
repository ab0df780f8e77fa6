// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ProjectFile.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "data/nIniFile.h"
#include "platform/PlainText.h"
#include "platform/TextCodec.h"

#include <utility>

namespace {

// The profile readers' text buffer: 254 characters and the terminator.
constexpr size_t kTextCharacters = 254;
// No stored value can hold this byte: the loader splits lines at it.
const std::string kMissing = "\n";

std::string Unquoted(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The in-memory file keeps names as they stand before the "="; a hand-written "layers = 3"
// keeps its blanks there. Such files are the rare case, so the look-up of the names as stored
// goes first; the profile engine reads the first section of a name only.
std::optional<std::string> StoredValue(const TmyIniFile& project, const std::string& section,
                                       const std::string& key) {
    if (!project.WriteThrough) {
        const std::string* value = project.FindLooseValue(section, key);
        return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
    }
    std::string value;
    project.ReadString(section, key, value, kMissing);
    if (value != kMissing)
        return value;
    if (const std::string* trimmed = project.FindValue(section, key, true))
        return *trimmed;
    return std::nullopt;
}

std::string CutComment(std::string value) {
    const size_t comment = value.find("//");
    if (comment != std::string::npos)
        value = TrimControlChars(value.substr(0, comment));
    return value;
}

} // namespace

std::optional<std::string> ProjectValue(const TmyIniFile& project, const std::string& section,
                                        const std::string& key) {
    const auto stored = StoredValue(project, section, key);
    if (!stored)
        return std::nullopt;
    return Unquoted(platform::Trim(*stored, platform::kBlankAndTab));
}

namespace {

// The value as a profile reader's text buffer holds it, "none" when missing.
std::string BufferedText(const TmyIniFile& project, const std::string& section, const std::string& key) {
    auto value = ProjectValue(project, section, key);
    if (!value)
        return "none";
    value->resize(platform::Utf8PrefixLength(*value, kTextCharacters));
    return std::move(*value);
}

} // namespace

std::string ProjectText(const TmyIniFile& project, const std::string& section, const std::string& key) {
    return CutComment(BufferedText(project, section, key));
}

std::string ProjectPrefixedText(const TmyIniFile& project, const std::string& section,
                                const std::string& key) {
    std::string value = "none";
    if (!IniKeyPrefix().empty())
        value = BufferedText(project, section, IniKeyPrefix() + "-" + key);
    if (value == "none")
        value = BufferedText(project, section, key);
    return CutComment(std::move(value));
}

void ProjectTextOr(const TmyIniFile& project, const std::string& section, const std::string& key,
                   std::string& value, const std::string& defaultValue) {
    value = ProjectText(project, section, key);
    if (value == "none")
        value = defaultValue;
}

void ProjectLowerOr(const TmyIniFile& project, const std::string& section, const std::string& key,
                    std::string& value, const std::string& defaultValue) {
    value = LowerText(ProjectText(project, section, key));
    if (value == "none")
        value = defaultValue;
}

int32_t ProjectColour(const TmyIniFile& project, const std::string& section, const std::string& key) {
    return ColourOfText(LowerText(ProjectText(project, section, key)));
}

int32_t ProjectColourOr(const TmyIniFile& project, const std::string& section, const std::string& key,
                        int32_t defaultValue) {
    return ColourOfTextOr(ProjectText(project, section, key), defaultValue);
}

double ProjectDoubleOr(const TmyIniFile& project, const std::string& section, const std::string& key,
                       double defaultValue) {
    const std::string text = ProjectText(project, section, key);
    double value = 0;
    if (text == "none" || !ParseReal(text, value))
        return defaultValue;
    return value;
}

bool ProjectYesNo(const TmyIniFile& project, const std::string& section, const std::string& key,
                  bool defaultValue) {
    const std::string text = LowerText(ProjectText(project, section, key));
    if (text == "none")
        return defaultValue;
    return text == "yes";
}

std::string LayerSectionName(int layerNumber) {
    return "map-layer " + std::to_string(layerNumber);
}

int32_t ProjectLayerCount(const TmyIniFile& project) {
    return ProjectColourOr(project, "map", "layers", 0);
}

double ProjectPixelsPerMM(const TmyIniFile& project, double screenPixelsPerMM) {
    const double value = ProjectDoubleOr(project, "map", "pixels per mm", screenPixelsPerMM);
    return value <= 0 ? 3.5 : value;
}

int32_t ProjectFurnitureMode(const TmyIniFile& project) {
    return ProjectColourOr(project, "map", "furniture mode", 0);
}

std::vector<std::string> LayerFileNames(const TmyIniFile& project, const std::string& layerSection) {
    std::vector<std::string> names;
    const int32_t files = ProjectColourOr(project, layerSection, "files", 0);
    // Numbers past the last "file <n>" key would all read "none": a count of a billion in a
    // damaged file costs no more than the keys it holds.
    std::vector<std::string> keys;
    project.ReadKeys(layerSection, keys);
    int32_t highest = 0;
    for (const std::string& key : keys) {
        const std::string name = LowerText(platform::Trim(key, platform::kBlankAndTab));
        int32_t number = 0;
        if (name.rfind("file ", 0) == 0 && ParseInteger(name.substr(5), number) && number > highest)
            highest = number;
    }
    for (int32_t n = 1; n <= files && n <= highest; ++n)
        names.push_back(ProjectText(project, layerSection, "file " + std::to_string(n)));
    return names;
}
