// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCatalogue.h"

#include "actions/ActionDispatch.h"
#include "actions/ActionScripts.h"
#include "actions/SurfaceActionEntry.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "platform/FileSystem.h"

namespace {

// Builds the action catalogue by asking the dispatcher about code after code and storing the
// answers. Answers come back in the dispatcher's globals, not as return values:
// WriteActionCatalogue asks for the title first and the letters last, then has WriteCatalogueEntry
// use both. Dialogue lines arrive while an action is answering: it calls WriteDialogueSpecLine,
// which finds its section through DispatchCode. Parameter lists and user titles come from the same
// kind of questions, one action at a time.
struct Tcategory {
    int32_t code;
    const char* name;
};

// The order of rows does not matter to the search, but a category below 10000 without a row is
// left out with its codes: there is none for 1400, so 1401 to 1499 are not asked.
constexpr Tcategory kCategories[] = {
    {1000, "Basics"},
    {1100, "Communications"},
    {1200, "Generic dialogues"},
    {1300, "File management"},
    {1500, "Styles"},
    {1600, "Media"},
    {2000, "Images"},
    {2100, "Image generation"},
    {2200, "Printing"},
    {3000, "Vector"},
    {3100, "Import and export"},
    {3200, "Basic vector operations"},
    {3300, "Extent"},
    {3400, "Transformations"},
    {3500, "IDs and labels"},
    {3600, "Spatial queries"},
    {3700, "Tidying"},
    {3800, "Polygon manipulation"},
    {4000, "Bitmaps"},
    {4100, "Import and export"},
    {4200, "Calibration"},
    {4300, "Transformations"},
    {4400, "Clip"},
    {4600, "Raster to vector"},
    {5000, "Latitude and Longitude"},
    {5100, "Local map projections"},
    {5200, "Global map projections"},
    {5400, "GPS"},
    {6000, "Node and link networks"},
    {6100, "Shortest routes"},
    {7000, "Three-dimensions"},
    {7100, "Import and export"},
    {7200, "Contours"},
    {7300, "Surface creation"},
    {7400, "Views"},
    {7500, "Edit surface"},
    {7600, "Bitmaps"},
    {7700, "Analysis"},
    {8000, "Attribute data"},
    {8100, "Import and export"},
    {8200, "Data manipulation"},
    {8300, "Data filters"},
    {8400, "Queries"},
    {10000, "Custom actions"},
};

constexpr int32_t kCustomActions = 10000;
constexpr int32_t kLastCustomAction = 10999;
// The dispatcher answers 7202 from the action table, so its parameter list is collected in
// ParamListLines like that of an ordinary action.
constexpr int32_t kSurfaceListsOwnEntry = 7202;
const char* const kLineEnd = "\r\n";

// The layer sections of "codes.ini", by letter, in the order they are written.
struct TletterSection {
    char letter;
    const char* section;
};
constexpr TletterSection kLetterSections[] = {
    {'l', "live"}, {'v', "vector"}, {'m', "mono bitmap"}, {'c', "colour bitmap"}};

// Gives the right section only during a dispatch, while DispatchCode holds the code of the action
// answering.
std::string ActionSection() {
    return "Action " + std::to_string(DispatchCode);
}

// The letters must be asked last: each of these dispatches clears AppliesTo, and
// WriteCatalogueEntry reads it.
void CatalogueAction(int32_t code, std::string& lines) {
    if (DispatchAction(code, "", "", kActionTitle) != kActionDone)
        return;
    const std::string title = TitleText;
    DispatchAction(code, "", "", kActionDialogue);
    DispatchAction(code, "", "", kActionAppliesTo);
    WriteCatalogueEntry(code, title, lines);
}

} // namespace

std::string CatalogueIniPath() {
    return ConfigFolder + "codes.ini";
}

bool ActionCategoryName(int32_t code) {
    for (const Tcategory& category : kCategories) {
        if (category.code == code) {
            TitleText = category.name;
            return true;
        }
    }
    TitleText.clear();
    return false;
}

bool WriteActionCatalogue(const std::string& target) {
    // Entries are only added below, so the old file goes first; otherwise titles of codes no
    // longer known would stay in it.
    DeleteFileIfThere(CatalogueIniPath());
    std::string lines;
    for (int32_t category = 1000; category <= 9900; category += 100) {
        if (!ActionCategoryName(category))
            continue;
        lines += std::to_string(category) + "," + TitleText + kLineEnd;
        for (int32_t code = category + 1; code < category + 100; ++code)
            CatalogueAction(code, lines);
    }
    lines += std::to_string(kCustomActions) + ",Custom actions" + kLineEnd;
    // 10100 and its like are asked as actions here, since the dispatcher takes multiples of 100
    // for categories only up to 10000.
    for (int32_t code = kCustomActions + 1; code <= kLastCustomAction; ++code) {
        if (DispatchAction(code, "", "", kActionTitle) != kActionDone)
            continue;
        const std::string title = TitleText;
        DispatchAction(code, "", "", kActionAppliesTo);
        WriteCatalogueEntry(code, title, lines);
    }
    return platform::ReplaceFileContent(target, lines);
}

void WriteCatalogueEntry(int32_t code, const std::string& title, std::string& lines) {
    const std::string key = std::to_string(code);
    lines += key + ",yes," + title + kLineEnd;
    IniWriteText(CatalogueIniPath(), "titles", key, title);
    // Letters "vm" put the title under [vector] and [mono bitmap]; empty letters leave it in
    // [titles] alone.
    for (const TletterSection& each : kLetterSections)
        if (AppliesTo.find(each.letter) != std::string::npos)
            IniWriteText(CatalogueIniPath(), each.section, key, title);
}

// DispatchAction sets the counter to 0 beforehand, so three lines give "param 1" to "param 3". The
// count is rewritten with each line and so matches the lines written so far.
void WriteDialogueSpecLine(const std::string& line) {
    ++DialogueCounter;
    IniWriteInteger(CatalogueIniPath(), ActionSection(), "params", DialogueCounter);
    IniWriteText(CatalogueIniPath(), ActionSection(), "param " + std::to_string(DialogueCounter), line);
}

void WriteCatalogueKey(const std::string& key, const std::string& value) {
    IniWriteText(CatalogueIniPath(), ActionSection(), key, value);
}

bool WriteActionParameterList(int32_t code, const std::string& target) {
    ParamListFile = target;
    if (code >= 7000 && code <= 7999 && code != kSurfaceListsOwnEntry) {
        // The surface action entry writes the list itself; a code it does not know writes none.
        DispatchAction(code, "", "", kActionParameterLines);
        ParamListFile.clear();
        // The dispatch reports done for this kind whatever the entry answered, so the known code
        // and the file decide.
        return SurfaceActionIsKnown(code) && FileIsThere(target);
    }
    // AddParameterLines appends, so lines left from another question would get into this list.
    ParamListLines.clear();
    DispatchAction(code, "", "", kActionDate);
    std::string text = "Last updated: " + DateText + kLineEnd;
    DispatchAction(code, "", "", kActionParameterLines);
    for (const std::string& line : ParamListLines)
        text += line + kLineEnd;
    ParamListLines.clear();
    ParamListFile.clear();
    return platform::ReplaceFileContent(target, text);
}

void UserActionTitle(int32_t code, std::string& title) {
    const std::string titles = ConfigFolder + "actions.ini";
    const std::string key = "Action " + std::to_string(code);
    ReadStepText(titles, "Titles", key, title);
    // Once a title is stored, later calls read it from the file and do not ask the action.
    if (title == "none") {
        // Only a title the action gave is kept for the user to edit.
        if (DispatchAction(code, "", "", kActionTitle) == kActionDone)
            IniWriteText(titles, "Titles", key, TitleText);
        title = TitleText;
    }
    TitleText = title;
}
