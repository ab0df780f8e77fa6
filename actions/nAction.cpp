// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/nAction.h"

#include "actions/ActionCall.h"
#include "actions/ActionCatalogue.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"

#include <QListWidget>

#include <fstream>
#include <sstream>

// Writes, edits and runs a script file holding one action step, and reads the titles and lists of
// actions from the catalogue. WriteOneStepScript must come first, because it sets the path that
// the SetScriptStep functions, ShowActionParameters and RunOneStepScript then share. The list
// functions are independent of the script: FillActionList picks a catalogue section, takes the
// codes from its lines and looks up each title through ActionTitle.
std::string OneStepScriptPath;
std::string ActionTitleCache;

namespace {

constexpr int32_t kParametersDialogue = 1105;
constexpr int32_t kRunScript = 1104;
// ShowActionParameters builds the same section name from its step number, so step 1 there means
// this section.
constexpr const char* kStep = "step 1";

bool NoWaiting(int32_t code) {
    return code >= 7000 && code <= 7999;
}

// The code of a catalogue line "code=title"; false for a line without one.
bool LineCode(const std::string& line, int32_t& code) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    try {
        // The number must fill the whole text before the equals sign: "12a=x" stops after 2 of 3
        // characters and is refused. Text that is no number, or one too large, throws and is
        // refused as well.
        size_t used = 0;
        code = std::stoi(line.substr(0, equals), &used);
        return used == equals;
    } catch (...) {
        return false;
    }
}

std::vector<std::string> LiveLines() {
    const std::string cache = ConfigFolder + "liveaction.txt";
    std::vector<std::string> lines;
    std::ifstream in(cache, std::ios::binary);
    // Once the cache file can be opened it wins, even when empty, so later changes to the
    // catalogue's "live" section are not seen while it exists.
    if (in) {
        std::string line;
        while (std::getline(in, line)) {
            // The file is read in binary and written with "\r\n" ends, so the "\r" has to be taken
            // off here.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                lines.push_back(line);
        }
        return lines;
    }
    lines = platform::GetPrivateProfileSection("live", CatalogueIniPath());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    platform::ReplaceFileContent(cache, text);
    return lines;
}

} // namespace

void WriteOneStepScript(int32_t code, const std::string& source, const std::string& target) {
    // The same file name serves each script, so a new one replaces the last.
    OneStepScriptPath = TempFolder() + "script.txt";
    IniWriteText(OneStepScriptPath, "script", "type", "action");
    IniWriteInteger(OneStepScriptPath, "script", "steps", 1);
    IniWriteText(OneStepScriptPath, "script", "no waiting", NoWaiting(code) ? "yes" : "no");
    platform::DeleteProfileSection(OneStepScriptPath, kStep);
    IniWriteInteger(OneStepScriptPath, kStep, "code", code);
    IniWriteText(OneStepScriptPath, kStep, "source", source);
    IniWriteText(OneStepScriptPath, kStep, "target", target);
}

void SetScriptStepReal(const std::string& key, double value) {
    IniWriteReal6(OneStepScriptPath, kStep, key, value);
}

void SetScriptStepInteger(const std::string& key, int64_t value) {
    IniWriteInteger(OneStepScriptPath, kStep, key, value);
}

void SetScriptStepText(const std::string& key, const std::string& text) {
    IniWriteText(OneStepScriptPath, kStep, key, text);
}

int RunOneStepScript() {
    // The path goes in quotes: a comma in a folder name would otherwise split the item.
    return RunActionCode(kRunScript, "source=\"" + OneStepScriptPath + "\"");
}

bool ShowActionParameters(int32_t code, int step) {
    // Only the result 1 counts as yes; an unknown code and a cancelled dialogue both give false.
    return RunActionCode(kParametersDialogue, "action=" + std::to_string(code) + ",target=\"" +
                                                  OneStepScriptPath + "\",target group=step " +
                                                  std::to_string(step)) == 1;
}

int PostCommandToMainWindow(int32_t code, const std::string& parameters) {
    return RunActionCode(code, parameters);
}

void AddActionToList(QListWidget* list, int32_t code, const std::string& title) {
    // Passing the list to the constructor adds the item and makes the list its owner, so it is not
    // deleted here.
    auto* item = new QListWidgetItem(QString::fromStdString(title), list);
    item->setData(Qt::UserRole, code);
}

std::string ActionTitle(int32_t code) {
    // Each lookup overwrites the cache, so after FillActionList it holds the last title listed.
    IniText(CatalogueIniPath(), "Titles", std::to_string(code), ActionTitleCache);
    return ActionTitleCache;
}

std::vector<std::pair<int32_t, std::string>> FillActionList(int layerKind, int bitmapType) {
    std::vector<std::string> lines;
    if (layerKind == -1) {
        lines = LiveLines();
    } else if (layerKind == 1) {
        lines = platform::GetPrivateProfileSection("vector", CatalogueIniPath());
    } else if (layerKind >= 3 && layerKind <= 5) {
        // Any other bitmap type leaves the lines empty, and so the list.
        if (bitmapType == 1)
            lines = platform::GetPrivateProfileSection("mono bitmap", CatalogueIniPath());
        else if (bitmapType == 2)
            lines = platform::GetPrivateProfileSection("colour bitmap", CatalogueIniPath());
    }
    std::vector<std::pair<int32_t, std::string>> list;
    for (const std::string& line : lines) {
        int32_t code = 0;
        // Only the code is taken from the line; the title shown comes from the "Titles" section.
        // Lines without a valid code are skipped.
        if (LineCode(line, code))
            list.emplace_back(code, ActionTitle(code));
    }
    return list;
}
