// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMenuCommand.h"

#include "actions/ActionCall.h"
#include "app/basicwin.h"
#include "app/nBanner.h"
#include "app/MapCommands.h"
#include "app/nMapFrame.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "links/nDataTableCommand.h"
#include "live/TliveLay.h"
#include "live/nDlgSelect.h"
#include "live/nGobActions.h"
#include "platform/CanvasTable.h"
#include "platform/Profile.h"
#include "platform/WindowMessages.h"
#include "prefs/nDlgAbout.h"
#include "prefs/nLfnPage.h"
#include "prefs/nbPrefer.h"
#include "project/nManage.h"
#include "raster/BitmapUtilities.h"
#include "raster/TDlgRubber.h"
#include "raster/TRubSave.h"
#include "raster/TdlgRefpt.h"
#include "render/nScript.h"
#include "render/nSettings.h"
#include "styles/nStyleLib.h"
#include "styles/nStyles.h"

#include <QWidget>

namespace {

constexpr int32_t kQuickStyleCommand = 1151;
constexpr size_t kAtomBuffer = 127; // 128 characters with the terminator
constexpr int32_t kLayerNamesChanged = 8689;
constexpr size_t kProjectPathCut = 255;
// 1999 with 2 opens the vector conversion dialogue, which is action 3199.
constexpr int32_t kVectorConversionArgument = 2;
constexpr int32_t kVectorConversionAction = 3199;
// 1137 opens the bitmap utilities in a mode; -2 is the control-point editor instead.
constexpr int32_t kBitmapUtilityCommand = 1137;
constexpr int32_t kControlPointArgument = -2;

std::string ProcessValue(const std::string& file, const char* key) {
    return platform::GetPrivateProfileString("process", key, "", file);
}

int ProcessInt(const std::string& file, const char* key) {
    try {
        return std::stoi(ProcessValue(file, key));
    } catch (...) {
        return 0;
    }
}

double ProcessReal(const std::string& file, const char* key) {
    try {
        return std::stod(ProcessValue(file, key));
    } catch (...) {
        return 0;
    }
}

uint64_t ProcessHandle(const std::string& file) {
    try {
        return std::stoull(ProcessValue(file, "handle"));
    } catch (...) {
        return 0;
    }
}

// The data-table commands of 8501 by sub-command: the attribute-table command and its mode.
struct TdataTableRow {
    int32_t subCommand;
    int code;
    int mode;
};

constexpr TdataTableRow kDataTableRows[] = {
    {8491, 100, 0}, {6027, 103, 0}, {6028, 104, 0}, {9859, 90, 0},
    {8502, 90, 1},  {8503, 90, 2},  {8504, 90, 3},  {8508, 91, 0},
};

void RunDataTableSubCommand(const TMapFrame* frame, int32_t subCommand) {
    for (const TdataTableRow& row : kDataTableRows) {
        if (row.subCommand != subCommand)
            continue;
        std::string table = frame ? "*" + frame->workingCopy : std::string();
        if (table.size() > kProjectPathCut)
            table.resize(kProjectPathCut);
        RunDataTableCommand(row.code, row.mode, table);
        return;
    }
}

} // namespace

void ReadAtomText(uint16_t atom, std::string& text) {
    text = platform::GlobalGetAtomName(atom).value_or(std::string());
    if (text.size() > kAtomBuffer)
        text.resize(kAtomBuffer);
}

void LoadPreferencesAtStart() {
    LoadPreferences();
}

void DrawForOutsideProcess(int32_t argument) {
    const std::string file = TempFolder() + "process.ini";
    if (argument == 0) {
        GeoToEMF(ProcessValue(file, "source"), ProcessValue(file, "target"), ProcessInt(file, "width"),
                 ProcessInt(file, "height"), ProcessValue(file, "with labels") == "yes",
                 ProcessReal(file, "x1"), ProcessReal(file, "y1"), ProcessReal(file, "x2"),
                 ProcessReal(file, "y2"), ProcessReal(file, "res"));
        return;
    }
    if (argument != 1)
        return;
    // The handle names a canvas of this program's table; a number that names none draws nothing.
    platform::DeviceContext* canvas = platform::CanvasOfHandle(ProcessHandle(file));
    if (canvas == nullptr)
        return;
    std::string source = ProcessValue(file, "source");
    if (source.size() > kProjectPathCut)
        source.resize(kProjectPathCut);
    ScriptDraw(canvas, ProcessInt(file, "left x"), ProcessInt(file, "top y"), ProcessInt(file, "width"),
               ProcessInt(file, "height"), source, 0, "", false, {});
}

void DoMenuCommand(TKartolo* mainWindow, TMapFrame* frame, const std::string& configuration, int32_t command,
                   int32_t argument, intptr_t flag, const std::string& text) {
    (void)configuration;
    (void)flag;
    (void)text;
    switch (command) {
    case 1999:
        // 0 and 1 transform a chosen drawing or image with a catalogue action.
        if (argument == 0)
            TransformFileWithAction("dra");
        else if (argument == 1)
            TransformFileWithAction("bmp,tif,jpg");
        else if (argument == kVectorConversionArgument)
            RunActionCode(kVectorConversionAction, "");
        return;
    case 1110:
        // 8689: a layer was renamed; its button shows the new name.
        if (argument == kLayerNamesChanged && frame && frame->LayerManager())
            frame->LayerManager()->RelayoutNames();
        return;
    case kLogoBannerCommand:
        ShowLogoBanner(argument > 0);
        return;
    case kPictureBannerCommand:
        ShowPictureBanner();
        return;
    case kQuickStyleCommand:
        EditQuickStyle(nullptr, argument);
        return;
    case kBitmapUtilityCommand:
        if (argument == kControlPointArgument)
            EditControlPoints();
        else
            BitmapUtilities(argument);
        return;
    case 1109: {
        // The "Set up" pages by sub-command, on the main configuration file.
        const int page = PreferencesPageOfSubCommand(argument);
        if (page >= 0)
            OpenPreferences(page, PathOfConfigFile());
        return;
    }
    case 1127:
        ShowAboutBox(PathOfConfigFile(), static_cast<int>(argument));
        return;
    case 1167:
        // The program's own help document: the manual book of the program folder.
        ShowHelpDocument("manual/manual.lfn");
        return;
    case 1169:
        CloseRubberSheetManager();
        return;
    case kOpenRubberSheet:
        OpenRubberSheetManager(frame, argument != 0);
        return;
    case 8654:
        if (TliveLay* live = frame ? frame->LiveLayer() : nullptr; live && live->Rubber())
            SaveRubberSheetedImage(*live->Rubber());
        return;
    case 1139:
        DrawForOutsideProcess(argument);
        return;
    case 8514:
        if (frame && frame->LiveLayer())
            RefreshSelectionManager(*frame->LiveLayer());
        return;
    case 8501:
        RunDataTableSubCommand(frame, argument);
        return;
    case kEditStyleSetCommand: {
        // The atom stays in the table, as its sender expects. Only the program's own windows
        // (the style library) ask for this, and only an existing style set file is opened.
        if (platform::MessageFromOtherProcess())
            return;
        std::string requested;
        ReadAtomText(static_cast<uint16_t>(argument), requested);
        const std::string path = AcceptedStyleSetPath(requested);
        if (!path.empty())
            EditStyleSet(path);
        return;
    }
    case 8621:
        return;
    case 8624:
        if (mainWindow)
            mainWindow->showMinimized();
        return;
    default:
        // 8690, the editing state's 8604, 8622 and 8623, and every number this table does not
        // hold: the map frame's dispatcher.
        if (frame)
            frame->DoCommand(command, argument);
        return;
    }
}
