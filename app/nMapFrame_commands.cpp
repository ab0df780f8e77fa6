// SPDX-License-Identifier: GPL-3.0-or-later
// The map frame's command dispatcher: tool selection, the view commands, the project commands
// and the window that receives the frame's WM_COMMAND messages.
#include "app/nMapFrame.h"

#include "app/MapCommands.h"
#include "app/basicwin.h"
#include "app/nColourValue.h"
#include "app/nCustom.h"
#include "app/nMagnify.h"
#include "app/nMapPanel.h"
#include "app/nMenu.h"
#include "app/nMenuStrip.h"
#include "app/nPing.h"
#include "app/nTracker.h"
#include "app/nZoomBar.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nFilePick.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nDlgLive.h"
#include "project/nLaySetUp.h"
#include "project/nNavigate.h"
#include "project/nProjectLayers.h"
#include "styles/nStyles.h"

#include <QAction>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Numbers from 0 up to this one are tool numbers and go straight to SelectToolMode, so a case of
// the switch in DoCommand with a number in that range would never be reached.
constexpr int32_t kLastToolCommand = 99;
// Paired by index with kMoveShare, so both arrays must keep the same length and order. DoCommand
// takes the first four entries as moves in x and the last four as moves in y.
constexpr int32_t kMoveView[] = {1112, 1113, 1114, 1115, 1116, 1117, 1118, 1119};
// The share of the view width or height each of 1112 to 1119 moves the centre by.
constexpr double kMoveShare[] = {-0.8, -0.2, 0.2, 0.8, 0.8, 0.2, -0.2, -0.8};
constexpr int32_t kSetMetresPerPixel = 1120;
constexpr int32_t kScaleBy = 1159;
constexpr int32_t kMoveUpByPercent = 1160;
constexpr int32_t kMoveRightByPercent = 1161;
constexpr int32_t kGoToPoint = 8511;
// The tools of the colour value and the magnifier, and how much finer the magnifier draws.
constexpr int kColourValueTool = 8;
constexpr int kMagnifierTool = 13;
constexpr double kMagnification = 100;
constexpr int32_t kViewFromNotifyFile = 1148;
constexpr int32_t kEditProjectStyleSet = 1134;
constexpr int32_t kShowNavigationBox = 8606;
constexpr int32_t kSetCentreX = 9681;
constexpr int32_t kSetCentreY = 9682;
constexpr int32_t kClearMap = 1000;
constexpr int32_t kAddLayerWithKeys = 1042;
constexpr int32_t kFurnitureModeFromLayers = 8689;
constexpr int32_t kOwnerEvent = 1109;
constexpr int32_t kUpdateCursor = 1130;
constexpr int32_t kLayerSetUp = 1131;
constexpr int32_t kMinimise = 8624;
constexpr int32_t kResetEditObject = 8622;
constexpr int32_t kStoreEditedObject = 8598;
constexpr int32_t kStoreAsNewObject = 8614;
constexpr int32_t kDeleteEditedObject = 8604;
constexpr int32_t kDropPoints = 8623;
constexpr int32_t kBeginObjectEdit = 8513;
constexpr int32_t kPlaceMenuStrip = 1028;
constexpr int32_t kSaveScreenImage = 1014;
constexpr int32_t kDrawProcessRequest = 1154;
// The commands that open the navigation dialog, each on its own page.
constexpr int32_t kNavigationCommands[] = {1111, 6029, 8602, 8603, 8611, 8612};

// Sizes of the buffers the atom texts are read into; a longer text is cut to the buffer less
// its terminating place, as the system's atom read does.
constexpr size_t kGoToPointBuffer = 128;
constexpr size_t kSaveProjectBuffer = 255;
constexpr size_t kLayerKeysBuffer = 5000;
constexpr size_t kLiveDataKeysBuffer = 1000;
// The three pickers in AddLayersByPicker all pass this same slot.
constexpr int kLayerPickerSlot = 5;
// Tool selection with this argument comes from a tool menu item, which is clicked in place of
// pressing the button.
constexpr int32_t kFromMenuItem = -1;

// The atom's text cut to the buffer; the atom is deleted unless it is to stay.
std::string AtomText(int32_t atom, size_t buffer, bool keepAtom) {
    // The range is tested before the cast to 16 bits, since 65537 would otherwise turn into atom 1
    // and read, or even delete, somebody else's text.
    if (atom <= 0 || atom > UINT16_MAX)
        return {};
    const auto id = static_cast<uint16_t>(atom);
    std::string text = platform::GlobalGetAtomName(id).value_or("");
    // A buffer of 128 keeps at most 127 bytes, so a field lying across the limit arrives shortened
    // and not as an error.
    if (text.size() > buffer - 1)
        text.resize(buffer - 1);
    // With keepAtom false the command uses up its atom, and a sender that repeats the command has
    // to add the text again.
    if (!keepAtom)
        platform::GlobalDeleteAtom(id);
    return text;
}

} // namespace

// The window is made on the first call and kept, so later calls return the handle of the same
// window. Its handler captures this frame, so the window must not outlive it; the frame holds it
// through m_messageWindow.
platform::WindowId TMapFrame::FrameWindow() {
    if (!m_messageWindow) {
        m_messageWindow = std::make_unique<platform::MessageWindow>(
            "", [this](uint32_t message, platform::MessageParam wParam, platform::MessageLong lParam) {
                // The command is the low 32 bits of wParam and not just the low word, so a sender
                // that sets the high word gets a different command number. Other messages are
                // answered with 0 and do nothing.
                if (message == platform::kCommandMessage)
                    DoCommand(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
                return platform::MessageLong(0);
            });
    }
    return m_messageWindow->Handle();
}

// The command is matched in a fixed order: tool numbers, the eight view moves, the navigation
// dialog, then the switch, whose default ignores unknown numbers. What the argument means depends
// on the command: a plain number, thousandths, a percentage, or the number of an atom that holds
// text.
void TMapFrame::DoCommand(int32_t command, int32_t argument) {
    if (command >= 0 && command <= kLastToolCommand) {
        SelectToolMode(command, argument);
        return;
    }
    for (size_t i = 0; i < std::size(kMoveView); ++i) {
        if (command != kMoveView[i])
            continue;
        // Panel sizes are in pixels, so metres per pixel turns the share into ground distance. For
        // 1115 the index is 3 and the share 0.8: at 2 metres per pixel and a panel 1000 pixels
        // wide, the centre moves by +1600 in x and a fifth of the old view stays visible.
        const double m = MetresPerPixel();
        if (i < 4)
            GoTo(CentreX() + kMoveShare[i] * m * PanelWidth(), CentreY());
        else
            GoTo(CentreX(), CentreY() + kMoveShare[i] * m * PanelHeight());
        return;
    }
    if (std::find(std::begin(kNavigationCommands), std::end(kNavigationCommands), command) !=
        std::end(kNavigationCommands)) {
        NavigateFromMapFrame(*this, command);
        return;
    }
    switch (command) {
    case kRedraw:
        Redraw();
        break;
    case kSetMetresPerPixel:
        // The argument is in thousandths, so 2500 sets 2.5 metres per pixel. The scale is set
        // first, then the extent is brought up to date, and the map is drawn last.
        SetMetresPerPixel(argument / 1000.0);
        UpdateViewExtent();
        Redraw();
        break;
    case kSetScale:
        SetScale(argument);
        break;
    case kZoomToExtent:
        ZoomToExtent(argument);
        break;
    case kZoomToLiveObjects:
        ZoomToLiveObjects(argument);
        break;
    case kScaleBy:
        // The factor is in thousandths too: 500 halves the metres per pixel and zooms in, 2000
        // doubles it and zooms out.
        SetMetresPerPixel(MetresPerPixel() * argument / 1000.0);
        UpdateViewExtent();
        Redraw();
        break;
    case kMoveUpByPercent:
        // A negative percentage moves the other way. At 2 metres per pixel and a panel 600 pixels
        // high, an argument of 50 adds 600 to the centre's y.
        GoTo(CentreX(), CentreY() + MetresPerPixel() * PanelHeight() * argument / 100.0);
        break;
    case kMoveRightByPercent:
        GoTo(CentreX() + MetresPerPixel() * PanelWidth() * argument / 100.0, CentreY());
        break;
    case kGoToPoint:
        GoToPoint(argument);
        break;
    case kViewFromNotifyFile:
        ViewFromNotifyFile(argument);
        break;
    case kShowNavigationBox:
        BoxFromNavigationFile();
        break;
    case kSetCentreX:
        // The argument is an integer, so this command and kSetCentreY can only place the centre on
        // whole units; kGoToPoint reads its coordinates from text and can carry fractions.
        SetCentreX(argument);
        break;
    case kSetCentreY:
        SetCentreY(argument);
        break;
    case kClearMap:
        ClearMap();
        break;
    case kEditProjectStyleSet:
        if (EditStyleSet(ReadProjectPath(workingCopy, "Map", "style set")))
            Redraw();
        break;
    case kTrackerViewCommand:
        TrackerView(argument);
        break;
    case kClearLive:
    case kAddFileToLive:
    case kSaveLiveAsLayer:
    case kClearMarkers:
    case kSaveMarkers:
    case kLoadMarkers:
    case kUndoLive:
    case kAppendLiveToFile:
    case kLiveRepaint:
        LiveCommand(command, argument);
        break;
    case kMoveLayerToLive:
        MoveLayerToLive(argument);
        break;
    case kZoomWindowQuery:
        ZoomWindowQuery();
        break;
    case kQueryOptions:
        EditQueryOptions();
        break;
    case kShowLiveManager:
        // Without an editing state the command does nothing.
        if (m_editing)
            OpenLiveLayerManager(*m_editing, argument);
        break;
    case kLoadLiveWithData:
        // 0 carries no text: the file and the table are asked for.
        LoadLiveWithData(AtomText(argument, kLiveDataKeysBuffer, false));
        break;
    case kSaveProject:
        // Below 1 there is no text: -1 saves quietly, 0 warns of a read-only target.
        SaveProjectTo(argument >= 1 ? AtomText(argument, kSaveProjectBuffer, false) : std::string(),
                      argument >= 0);
        break;
    case kSaveProjectAs:
        SaveProjectAs(argument);
        break;
    case kSaveScreenImage:
        SaveScreenImage(argument);
        break;
    case kDrawProcessRequest:
        DrawProcessRequest(argument);
        break;
    case kAddLayers:
        AddLayersByPicker(argument);
        break;
    case kProjectChanged:
        modified = true;
        break;
    case kAddLayerWithKeys:
        AddLayerWithKeys({}, true, AtomText(argument, kLayerKeysBuffer, false), true);
        break;
    case kFurnitureModeFromLayers:
        // With no layer manager the mode is switched off; otherwise a page or at least one
        // metafile layer switches it on.
        SetFurnitureMode(m_manager && (m_manager->isPage || m_manager->FirstMetafileLayer() >= 0));
        break;
    case kOwnerEvent:
        SendCommand(kOwnerEvent, argument);
        break;
    case kPanelMouseCommand:
        PanelMouseEvent();
        break;
    case kPanelClickCommand:
        // The view tools get the click first, and only a click they leave unused goes on to the
        // editing tools.
        if (!ViewToolClick(argument))
            EditingClick(argument);
        break;
    case kResetEditObject:
        ResetEditObject();
        // The editing state is fetched again after the reset and may be null.
        if (EditingState())
            EditingState()->Paint();
        break;
    case kStoreEditedObject:
    case kStoreAsNewObject:
    case kDeleteEditedObject:
    case kDropPoints:
    case kBeginObjectEdit:
        EditingCommand(command, argument);
        break;
    case kLayerSetUp:
        // The map and the layer manager are renewed only if LayerSetUp returns true.
        if (LayerSetUp(workingCopy, 0, argument, false)) {
            Redraw();
            RebuildLayerManager();
        }
        break;
    case DialogOpeningCommand:
        FloodDialogOpening();
        break;
    case kUpdateCursor:
        if (m_panel)
            m_panel->UpdateCursor();
        break;
    case kCloseProgram:
    case kMinimise:
        // The command is passed on under its own number, but its argument is dropped and 0 goes in
        // its place.
        PostCommand(command, 0);
        break;
    case kPlaceMenuStrip:
        if (MenuStrip())
            MenuStrip()->PlaceMenu();
        break;
    default:
        break;
    }
}

// Sets the tool on the panel first, then brings the toolbox, the menus and the zoom and pan
// buttons into line with it. Without a panel nothing changes, not even previousMode.
void TMapFrame::SelectToolMode(int32_t mode, int32_t argument) {
    if (!m_panel)
        return;
    const int current = m_panel->tool;
    // Stored before SetTool replaces the tool. Choosing the tool already in use makes previousMode
    // equal to it.
    previousMode = current;
    m_panel->SetTool(mode);
    // The edit and select tools show the live layer differently.
    const bool editChange = (current == kEditObjectTool && mode == kSelectTool) ||
                            (current == kSelectTool && mode == kEditObjectTool);
    if (editChange)
        m_panel->Paint();
    if (CustomBox())
        CustomBox()->HighlightTool(mode);
    // The tool is checked in the menu in use and in the panel's pop-up menu.
    if (mainMenu)
        CheckToolByNumber(FindToolMenu(mainMenu), mode);
    if (m_panel && m_panel->popupMenu)
        CheckToolByNumber(m_panel->popupMenu->menuAction(), mode);
    TmapBut* zoomButton = ToolButton(kZoomToBoxTool);
    TmapBut* panButton = ToolButton(kPanTool);
    if (mode == kZoomToBoxTool || mode == kPanTool) {
        // From a menu item's own selection the item is clicked in place of the button, and its
        // click selects the tool again with the button pressed.
        TmapBut* button = mode == kZoomToBoxTool ? zoomButton : panButton;
        QAction* item = mode == kZoomToBoxTool ? zoomToBoxItem.data() : panItem.data();
        // The item's click must come back with a different argument, as kFromMenuItem would
        // trigger the item again without end. If the item is missing or disabled, the tool is
        // already set but neither button is pressed here.
        if (argument == kFromMenuItem) {
            if (item && item->isEnabled())
                item->trigger();
        } else if (button) {
            button->PressQuietly();
        }
    } else {
        // A tool other than zoom and pan leaves neither button pressed.
        for (TmapBut* button : {zoomButton, panButton})
            if (button)
                button->Release();
    }
}

// The sign chooses how the number is read: 0 takes metres per pixel from the zoom bar, a positive
// number is the scale's denominator. At 4 pixels per millimetre, 40000 gives 40000 / 4000 = 10
// metres per pixel, and -2500000 stands for 1:2.5 and gives 0.000625.
void TMapFrame::SetScale(int32_t scale) {
    if (scale == 0)
        SetMetresPerPixel(static_cast<double>(ZoomBarValue));
    else if (scale > 0)
        SetMetresPerPixel(scale / (PixelsPerMM() * 1000));
    else
        // A negative scale is a denominator in millionths.
        SetMetresPerPixel(-static_cast<double>(scale) / (PixelsPerMM() * 1e9));
    // The extent is brought up to date for all three readings, but Redraw is not called here or in
    // the command's case.
    UpdateViewExtent();
}

void TMapFrame::GoToPoint(int32_t atom) {
    // This atom stays in the table: its sender may post the same point again.
    std::string text = AtomText(atom, kGoToPointBuffer, true);
    // Each call removes the field it returns from the text, so x and y are taken in separate
    // statements to fix their order.
    const double x = ParseReal(TakeFirstField(text));
    const double y = ParseReal(TakeFirstField(text));
    SetCentreX(x);
    SetCentreY(y);
    UpdateViewExtent();
    Redraw();
    // The ping comes after the redraw, so it starts on the picture of the new place.
    PingAtMiddle();
    // Whatever is left after the two coordinates only serves as a switch: its content is not used,
    // and the marker is named Home regardless. AddMarker takes y before x.
    if (!text.empty())
        AddMarker("Home", y, x);
}

void TMapFrame::PingAtMiddle() {
    if (m_panel)
        StartPing(m_panel, m_panel->ShownPicture() ? m_panel->ShownPicture() : &m_panel->Picture(),
                  PanelWidth() / 2, PanelHeight() / 2);
}

// Returns true when the click has been used up, which keeps DoCommand from passing it to
// EditingClick. The colour tool answers only to argument 0 and the magnifier only to 1; other
// combinations return false.
bool TMapFrame::ViewToolClick(int32_t argument) {
    if (!m_panel)
        return false;
    // The tool recorded with the event is used, since SelectToolMode may have changed the current
    // one before this command is handled.
    const int mode = m_panel->toolAtEvent;
    if (argument == 0 && mode == kColourValueTool) {
        // The colour the user sees: the picture the panel shows, under the pointer.
        const QImage& picture = m_panel->ShownPicture() ? *m_panel->ShownPicture() : m_panel->Picture();
        const QPoint at(m_panel->lastPointX, m_panel->lastPointY);
        // A point outside the picture has no colour to show, but the click still counts as used.
        if (!picture.valid(at))
            return true;
        const QColor colour = picture.pixelColor(at);
        ShowColourValue(platform::RgbColour(colour.red(), colour.green(), colour.blue()));
        return true;
    }
    if (argument == 1 && mode == kMagnifierTool) {
        double x = 0, y = 0;
        PixelToGround(x, y, m_panel->lastPointX, m_panel->lastPointY);
        // Fewer metres per pixel means a finer picture: a map at 2 metres per pixel is magnified
        // at 0.02, centred on the ground point under the pointer.
        ShowMagnifier(workingCopy, m_panel, MetresPerPixel() / kMagnification, x, y);
        PostCommand(kLiveRepaint, 1);
        // Cleared here so that the panel does not go on treating the left button as held once the
        // magnifier has been shown.
        m_panel->leftDown = false;
        return true;
    }
    return false;
}

void TMapFrame::BoxFromNavigationFile() {
    // The box is handed over in a file with a fixed name in the temporary folder, so whoever
    // writes it must use the same name, section and keys.
    const std::string file = TempFolder() + "ktnav.ini";
    const double x1 = IniReal(file, "box", "x1");
    const double y1 = IniReal(file, "box", "y1");
    const double x2 = IniReal(file, "box", "x2");
    const double y2 = IniReal(file, "box", "y2");
    ShowBox(x1, y1, x2, y2);
    // Deleted only after all four corners have been read, so the same box is not shown again by a
    // later command.
    DeleteFileIfThere(file);
}

// Empties the live data, the markers and the working copy's layers, and shows the map furniture
// again if it was hidden. The layer manager is rebuilt and the map drawn last, when everything
// else is already gone.
void TMapFrame::ClearMap() {
    CloseAllTrackWindows();
    if (m_live) {
        m_live->Clear();
        m_live->ClearMarkers();
    }
    RemoveAllLayers(workingCopy);
    if (m_panel)
        m_panel->Furniture().SetHidden(false);
    // The stored zoom boxes and views belong to the map just removed, so stepping back must not
    // return to them.
    zoomBoxStack.clear();
    zoomHistory.clear();
    RebuildLayerManager();
    Redraw();
}

// The sign chooses the picker: -3 asks for several files of type 3 and adds them together, 0 asks
// for a layer file with no type given, and 3 asks for one file of type 3. If a picker returns
// false, nothing is added.
void TMapFrame::AddLayersByPicker(int32_t argument) {
    if (argument < 0) {
        // Several files of one type become one layer.
        const std::string list = TempFolder() + "results.txt";
        // The picker writes the chosen names to the list file, and AddLayerList reads them from
        // there.
        if (ChooseFiles(kLayerPickerSlot, list, FileTypeExtension(-argument)))
            AddLayerList(list, false);
        return;
    }
    std::string file;
    if (argument == 0) {
        if (ChooseLayerFile(kLayerPickerSlot, file))
            AddLayer(file, false, true);
    } else if (ChooseFile(kLayerPickerSlot, file, FileTypeExtension(argument))) {
        AddLayer(file, false, false);
    }
}
