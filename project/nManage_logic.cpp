// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nManage.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nLanguage.h"
#include "base/nOS.h"
#include "base/nTypes.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "project/nProjectLayers.h"

#include <cctype>
#include <charconv>

namespace {

// Works out what the layer manager shows from the project file and a few numbers: menu rows, icon
// numbers, button places, the title and the information lines. The routines keep no state and
// write nothing, so a result holds only until the project file changes. LayerButtonFileType turns
// a layer's "file type" text into the code that decides which rows its menu gets. The button
// stores that code when it is made, and both its own icon and those of the main window's menu
// items follow the stored value.
bool KeyIsYes(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniLower(file, section, key, value);
    return value == "yes";
}

// The tick comes last here so that it can be left out, whereas in Tlaymenuitem it stands before
// the kind.
void Add(std::vector<Tlaymenuitem>& items, const std::string& caption, int code, int kind,
         bool checked = false) {
    items.push_back(Tlaymenuitem{caption, code, checked, kind});
}

// These codes get the drawing icons on the buttons. LayerMenuItemIcons chooses by a shorter list
// of its own, so a code added here does not change the menu items.
bool IsObjectLayer(int32_t code) {
    switch (code) {
    case 1:
    case 2:
    case 6:
    case 7:
    case 9:
    case 15:
    case 16:
    case 24:
    case 90:
        return true;
    default:
        return false;
    }
}

bool IsIconImageLayer(int32_t code) {
    return (code >= 3 && code <= 5) || (code >= 12 && code <= 14) || code == 131;
}

std::string SizeText(const std::string& path) {
    // A missing file and a folder both give -1, so the line reads "-1 bytes" and differs from that
    // of an empty file.
    const platform::FileStatus status = platform::StatPath(path);
    const long long size = status.exists && !status.isFolder ? static_cast<long long>(status.size) : -1;
    return std::to_string(size) + " bytes";
}

// The highest K of the section's "file K" keys, 0 when none.
int HighestFileNumber(const std::string& projectFile, const std::string& section) {
    int highest = 0;
    for (const std::string& line : platform::GetPrivateProfileSection(section, projectFile)) {
        // A line without an equals sign is taken whole as the key, since substr accepts npos as
        // its length.
        const size_t equals = line.find('=');
        const std::string key = LowerText(BasicTrimBlanks(line.substr(0, equals)));
        if (key.rfind("file ", 0) != 0)
            continue;
        const std::string digits = BasicTrimBlanks(key.substr(5));
        int number = 0;
        // The number must fill the rest of the key. "file 12" gives 12, while "file type" and
        // "file 2a" are passed over. Gaps do not matter: with "file 1" and "file 4" the result is
        // 4.
        const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error == std::errc() && stop == digits.data() + digits.size())
            highest = std::max(highest, number);
    }
    return highest;
}

} // namespace

int32_t LayerButtonFileType(const std::string& projectFile, int layerNumber) {
    std::string type;
    IniText(projectFile, LayerSection(layerNumber), "file type", type);
    // 0 belongs to neither icon group, so such a layer has no icon and its menu has no "hit-able"
    // row.
    if (type == "none")
        return 0;
    return nOS::OS().FileTypeOf("layer." + type);
}

std::vector<Tlaymenuitem> LayerMenuItems(const std::string& projectFile, int layerNumber, int layerCount) {
    const std::string section = LayerSection(layerNumber);
    std::string name;
    IniTextOr(projectFile, section, "name", name, "");
    std::vector<Tlaymenuitem> items;
    // Title and separator use their kind as the code too. Neither -4 nor -1 is a layer action
    // code, so a click on such a row does nothing.
    Add(items, name, MenuKindTitle, MenuKindTitle);
    const int32_t code = LayerButtonFileType(projectFile, layerNumber);
    const bool hitable = KeyIsYes(projectFile, section, "hit-able");
    Add(items, "layer set up", LayerActionSetUp, MenuKindAction);
    // Only codes 1 and 2 can be copied to the live layer. The second group can just be made
    // hit-able, and all other codes get neither row.
    if (code == 1 || code == 2) {
        Add(items, "hit-able", LayerActionHitable, MenuKindCheck, hitable);
        Add(items, "copy to live layer", LayerActionCopyToLive, MenuKindAction);
    } else if (code == 15 || code == 16 || code == 24 || code == 90) {
        Add(items, "hit-able", LayerActionHitable, MenuKindCheck, hitable);
    }
    Add(items, "", MenuKindSeparator, MenuKindSeparator);
    // In a project of three layers, layer 3 has no "move layer up" and layer 1 no "move layer
    // down"; a single layer has neither.
    if (layerNumber != layerCount)
        Add(items, "move layer up", LayerActionMoveUp, MenuKindAction);
    if (layerNumber != 1)
        Add(items, "move layer down", LayerActionMoveDown, MenuKindAction);
    Add(items, "hide layer", LayerActionHide, MenuKindCheck, KeyIsYes(projectFile, section, "hidden"));
    Add(items, "clear layer", LayerActionClear, MenuKindAction);
    return items;
}

std::vector<Tlaymenuitem> FileMenuItems(bool projectHasLayers) {
    std::vector<Tlaymenuitem> items;
    Add(items, "Main menu", MenuKindTitle, MenuKindTitle);
    // The same number selects the row's text and is the command posted on a click, so the two
    // cannot be changed apart.
    Add(items, TextOfId(1000, "Clear screen"), 1000, MenuKindCommand);
    Add(items, TextOfId(1003, "Add layer"), 1003, MenuKindCommand);
    if (projectHasLayers)
        Add(items, TextOfId(1108, "Refresh"), 1108, MenuKindCommand);
    Add(items, TextOfId(1134, "Edit project style set"), 1134, MenuKindCommand);
    Add(items, "", MenuKindSeparator, MenuKindSeparator);
    Add(items, TextOfId(10050, "Exit"), 10050, MenuKindCommand);
    return items;
}

int LayerButtonIcon(int32_t fileType, bool hitable, int colourDepth) {
    if (IsObjectLayer(fileType))
        return hitable ? 4 : 0;
    if (IsIconImageLayer(fileType))
        return colourDepth == 1 ? 2 : 1;
    return -1;
}

// With heights 100, 120 and 90, a panel of 300 and a title room of 50, the tops are first 200, 80
// and -10. The 60 missing pixels take 20 from each button, which gives tops 220, 120 and 50 with
// heights 80, 100 and 70, and runningTop ends at 50.
std::vector<TbuttonPlace> StackLayerButtons(const std::vector<int>& heights, int panelHeight, int titleRoom,
                                            int& runningTop) {
    std::vector<TbuttonPlace> places;
    runningTop = panelHeight;
    for (const int height : heights) {
        runningTop -= height;
        places.push_back(TbuttonPlace{runningTop, height});
    }
    if (runningTop < titleRoom && !places.empty()) {
        const int count = static_cast<int>(places.size());
        // The division drops the remainder, so the stack may still reach into the title room by
        // fewer pixels than there are buttons.
        const int shrink = (titleRoom - runningTop) / count;
        for (int i = 1; i <= count; ++i) {
            // A button moves down by its own loss and by that of each button beneath it, hence the
            // factor i; the lowest one keeps its bottom edge on the panel's.
            places[i - 1].top += shrink * i;
            places[i - 1].height -= shrink;
        }
        runningTop += shrink * count;
    }
    return places;
}

std::string ManagerTitle(const std::string& projectFile, bool isPage, bool captionShowsFileName) {
    std::string fileName;
    IniText(projectFile, "project", "filename", fileName);
    fileName = FileNameOf(fileName);
    // The last four characters are cut off whatever they are, so "sheet.abc" becomes "sheet". A
    // name of four characters or fewer gives an empty title.
    if (isPage)
        return fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
    std::string title;
    IniText(projectFile, "project", "title", title);
    // The text "none" counts as no title, just as an empty one does. The file name then steps in,
    // and "Unnamed" when that is empty too.
    if (captionShowsFileName || title == "none" || title.empty())
        title = fileName.empty() ? TextOfId(9314, "Unnamed") : fileName;
    return title;
}

// "Map" becomes " M A P". The cast to unsigned char is needed because toupper is undefined for
// negative values, which a plain char may hold.
std::string SpacedTitle(const std::string& title) {
    std::string spaced;
    for (const char character : title) {
        spaced += ' ';
        spaced += static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    }
    return spaced;
}

std::vector<std::string> LayerInfoLines(const std::string& projectFile, int layerNumber) {
    const std::string section = LayerSection(layerNumber);
    std::string name, type, files;
    IniText(projectFile, section, "name", name);
    IniText(projectFile, section, "file type", type);
    IniText(projectFile, section, "files", files);
    std::vector<std::string> lines{"layer title: " + name, "file type: " + type};
    const std::string directory = ReadProjectPath(projectFile, section, "directory");
    // Exactly "1" gives the short form with the full path in one line. Other values name the
    // directory once and then list the files by name.
    if (files == "1") {
        std::string file;
        IniText(projectFile, section, "file 1", file);
        // Directory and name are joined as they stand, so the directory has to bring its own
        // closing separator.
        lines.push_back("file: " + directory + file);
        lines.push_back("size: " + SizeText(directory + file));
        return lines;
    }
    lines.push_back("directory: " + directory);
    int count = 0;
    // The whole text must be a number; "none" or "3x" makes the count 0, and the list ends with
    // the directory line. A count of 5000 in a section whose highest key is "file 12" lists 12
    // files.
    const auto [stop, error] = std::from_chars(files.data(), files.data() + files.size(), count);
    if (error != std::errc() || stop != files.data() + files.size())
        count = 0;
    // A count past the last "file K" key of the section would only list missing names; bounding
    // it there keeps a damaged count from holding the interface up.
    count = std::min(count, HighestFileNumber(projectFile, section));
    for (int k = 1; k <= count; ++k) {
        std::string file;
        IniText(projectFile, section, "file " + std::to_string(k), file);
        lines.push_back("file " + std::to_string(k) + ": " + file + "  " + SizeText(directory + file));
    }
    return lines;
}

std::vector<TmenuIcon> LayerMenuItemIcons(int32_t tag, const Tmanager& manager) {
    std::vector<TmenuIcon> icons;
    // Tag 0 would pass the test of the low 16 bits but names no layer.
    if (tag == 0 || (tag & 0xFFFF) != 0)
        return icons;
    // The unsigned cast keeps a high half of 32768 or more from turning negative in the shift. The
    // tag 196608, which is 3 times 65536, gives layer 3.
    const int layerNumber = static_cast<int>(static_cast<uint32_t>(tag) >> 16);
    // Layer N is button N - 1. The guarded pointer is tested as well, because it is null once its
    // button has been deleted.
    if (layerNumber < 1 || layerNumber > manager.LayerCount() || !manager.Buttons()[layerNumber - 1])
        return icons;
    const int32_t code = manager.Buttons()[layerNumber - 1]->fileType;
    const std::string section = LayerSection(layerNumber);
    switch (code) {
    case 1:
    case 2:
    case 6:
    case 7:
    case 9:
        // Icon 4 is added beside icon 0 here, while on a layer button it takes its place.
        icons.push_back({0, 2});
        if (KeyIsYes(manager.ProjectFile(), section, "hit-able"))
            icons.push_back({4, 15});
        break;
    case 3:
    case 4:
    case 5:
    case 12:
    case 13: {
        std::string depth;
        IniText(manager.ProjectFile(), section, "colour depth", depth);
        // Only the exact text "1" selects the two-colour icon; a missing depth shows icon 1 here,
        // whereas the layer button counts it as 1.
        icons.push_back({depth == "1" ? 2 : 1, 2});
        break;
    }
    default:
        break;
    }
    return icons;
}
