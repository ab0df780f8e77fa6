// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a project in the map frame: the working copy, the view state read from it, the
// frame's controls and their places for a screen configuration, and the tool.
#include "app/nMapFrame.h"

#include "app/MapCommands.h"
#include "app/nCustom.h"
#include "app/nMapBut.h"
#include "app/nMenuStrip.h"
#include "app/nScreenConfig.h"
#include "base/ToolCaptions.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nCursors.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nDefault_recent.h"
#include "base/nScale.h"
#include "base/nTypes.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "data/nIniFile.h"
#include "geodesy/ngLL.h"
#include "links/TInformant.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/Screen.h"
#include "platform/TextCodec.h"
#include "prefs/ngProject.h"
#include "project/nManage.h"
#include "project/nNavigate.h"
#include "render/ProjectFile.h"
#include "render/dPaint.h"
#include "styles/nEmf.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// Turns a project into a working copy and sets the frame up from it. OpenProject drives the order:
// copy, style set, units and projection, limits and centre, controls, and after them the final
// scale and view extent, because these depend on the size the panel has been given.
// ArrangeControls reduces a screen configuration to an internal code, lets PlaceControls lay out
// the common places and then shows, hides and moves what that code needs. It stores the
// configuration it was given, and resizeEvent uses that to repeat the layout.
constexpr int kHiddenBorders = -255;
constexpr int kFullScreenConfiguration = -254;
constexpr int kCleanScreenMode = 1;
// The margin round a page sheet, in metres of paper.
constexpr double kPageMargin = 0.05;
constexpr const char* kLimitKeys[] = {"x min limit", "y min limit", "x max limit", "y max limit"};
// Beyond any extent: the first one replaces it.
constexpr double kNoExtent = 9.9e32;

bool IsPageProject(const std::string& project) {
    std::string type;
    IniLower(project, "Project", "type", type);
    return type == "page";
}

struct ToolButtonPlace {
    int32_t command;
    bool tool; // grouped: stays down until another tool is chosen
};

// The frame's tool buttons, in the order they are made.
constexpr ToolButtonPlace kToolButtons[] = {
    {1, true},     {2, true},     {1111, false}, {1112, false}, {1113, false}, {1114, false}, {1115, false},
    {1001, false}, {8624, false}, {1127, false}, {1116, false}, {1117, false}, {1118, false}, {1119, false},
};

// The navigation buttons that show and hide with the scroll bars.
bool IsNavigationButton(int32_t command) {
    // Commands 1001, 8624 and 1127 stay outside this test, as ArrangeControls shows and hides them
    // by rules of their own.
    return command == 1 || command == 2 || (command >= 1111 && command <= 1119);
}

struct ToolWord {
    const char* word;
    int32_t code;
};

// The words must be in lower case: ToolCodeOfWord lowers the text it looks up and compares it
// exactly.
constexpr ToolWord kToolWords[] = {
    {"aree measurer", 6}, {"tape measure", 5}, {"snapshot", 11}, {"zoom to box", 1}, {"pan by dragging", 2},
    {"furniture", 9},     {"select", 66},      {"arrow", 25},    {"polygon", 21},    {"line", 20},
    {"symbol", 22},       {"note", 31},        {"edit", 60},     {"data query", 3},
};

// "1024x768" as width and height; false for anything else.
bool ParseScreenSize(const std::string& text, int& width, int& height) {
    // Only the place of the cross comes from the lowered copy. Lowering ASCII letters keeps the
    // length, so the same index holds in the text itself, with "x" or "X".
    const size_t cross = platform::LowerAscii(text).find('x');
    if (cross == std::string::npos)
        return false;
    char* end = nullptr;
    const long w = std::strtol(text.c_str(), &end, 10);
    // The number must end exactly at the cross, so "1024 x768" fails at the blank. With "x768"
    // nothing is read and this test passes, and it is the zero width that is refused below.
    if (end != text.c_str() + cross)
        return false;
    const char* heightText = text.c_str() + cross + 1;
    const long h = std::strtol(heightText, &end, 10);
    if (end == heightText || w <= 0 || h <= 0)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Replaces the last three characters without looking for a dot, so it counts on a three-letter
// extension: "KT1.geo" gives "KT1.stl". A name shorter than three characters comes back as it is.
std::string WithStlExtension(const std::string& file) {
    if (file.size() < 3)
        return file;
    return file.substr(0, file.size() - 3) + "stl";
}

// The folder of the project file as an absolute path (a bare name lies in the current folder).
std::string FolderOfProject(const std::string& file) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(platform::NativePath(file), error);
    // When the absolute path cannot be worked out, the folder is taken from the name as written.
    return error ? FolderPart(platform::NativePath(file)) : absolute.parent_path().string();
}

bool SamePath(const std::string& a, const std::string& b) {
    return platform::LowerAscii(platform::NativePath(a)) == platform::LowerAscii(platform::NativePath(b));
}

} // namespace

int32_t TMapFrame::ToolCodeOfWord(const std::string& word) {
    const std::string lowered = platform::LowerAscii(word);
    for (const ToolWord& entry : kToolWords) {
        if (lowered == entry.word)
            return entry.code;
    }
    // Save as stores the tool's name, which the words above do not all know.
    return ToolModeOfCaption(lowered);
}

void TMapFrame::SelectTool(const std::string& word) {
    const int32_t code = ToolCodeOfWord(word);
    PostCommand(kSelectToolCommand, code);
    PostCommand(code, 0);
}

void TMapFrame::CheckScreenSize() {
    const int screenWidth = platform::ScreenWidth();
    const int screenHeight = platform::ScreenHeight();
    std::string stored;
    IniText(workingCopy, "project", "screen", stored);
    int oldWidth = screenWidth;
    int oldHeight = screenHeight;
    if (!ParseScreenSize(stored, oldWidth, oldHeight) ||
        (oldWidth == screenWidth && oldHeight == screenHeight))
        return;
    // "2" would ask through the extent question, which this build does not have.
    if (ReadPreference("Miscellaneous:When importing GEO") != "1")
        return;
    // The smaller ratio wins. A project stored at 1024x768 and opened at 1920x1080 has ratios
    // 0.711 for the height and 0.533 for the width, so metresPerPixel is multiplied by 0.533: the
    // full width shows the same ground as before and the height shows less. OpenProject must have
    // read metresPerPixel before this runs.
    metresPerPixel *=
        std::min(static_cast<double>(oldHeight) / screenHeight, static_cast<double>(oldWidth) / screenWidth);
}

// Gives the working copy a style file of its own, beside it and with the same name. The source is
// the project's style file if there is one and it is not suppressed, otherwise the style library,
// which also serves a blank project because its projectFile is empty.
void TMapFrame::CopyProjectStyleSet() {
    std::string styleSet;
    IniText(workingCopy, "Map", "style set", styleSet);
    // The entry is saved under another key first, because the end of this method overwrites "style
    // set" with the path of the working copy's own file.
    IniWriteText(workingCopy, "map", "original styles", styleSet);
    const std::string own = WithStlExtension(workingCopy);
    const std::string projectStyles = projectFile.empty() ? std::string() : WithStlExtension(projectFile);
    const bool suppressed = ReadPreference("Editing:Suppress project style sets") == "yes";
    // Reopening the working copy must not lose its own style set by deleting it first.
    const bool ownIsProjects = !projectStyles.empty() && SamePath(projectStyles, own) && FileIsThere(own);
    if (!ownIsProjects) {
        DeleteFileIfThere(own);
        const bool fromProject = !projectStyles.empty() && FileIsThere(projectStyles) && !suppressed;
        platform::CopyFileReplacing(fromProject ? projectStyles : PathOfStyleLibrary(), own);
    }
    IniWriteText(workingCopy, "Map", "style set", own);
}

// Makes the same tests by which CopyProjectStyleSet chooses the project's file over the library.
// The two have to stay in step, or TakeDefaultStyleSet would replace styles that came with the
// project.
bool TMapFrame::HasOwnStyleSet() const {
    return !projectFile.empty() && ReadPreference("Editing:Suppress project style sets") != "yes" &&
           FileIsThere(WithStlExtension(projectFile));
}

void TMapFrame::TakeDefaultStyleSet() {
    if (workingCopy.empty() || HasOwnStyleSet())
        return;
    const std::string own = WithStlExtension(workingCopy);
    platform::CopyFileReplacing(PathOfStyleLibrary(), own);
    IniWriteText(workingCopy, "Map", "style set", own);
    const std::string mainIni = PathOfConfigFile();
    // A main configuration without the section leaves the map's own as it was.
    for (const char* section : {"datum", "projection"})
        if (!platform::GetPrivateProfileSection(section, mainIni).empty())
            IniCopySection(mainIni, section, workingCopy, section);
    // The converter still holds the sections as they were when the project was opened, so it has
    // to read the working copy again before the map is redrawn.
    Converter().SetUp(workingCopy, "projection");
    Redraw();
}

// Sets the limits and the centre to the sheet and returns the metres per pixel that show all of
// it, but leaves the scale itself to the caller.
double TMapFrame::FitPage() {
    // The paper size is stored in millimetres and a page's coordinates are metres of paper, so 210
    // becomes 0.21. A missing size counts as 0, and the margin then still keeps the result above
    // zero.
    const double width = IniDoubleOr(workingCopy, "Project", "paper width", 0) / 1000;
    const double height = IniDoubleOr(workingCopy, "Project", "paper height", 0) / 1000;
    SetXMinLimit(0);
    SetXMaxLimit(width);
    SetYMinLimit(0);
    SetYMaxLimit(height);
    SetCentreX(width / 2);
    SetCentreY(height / 2);
    // Before the panel exists its place is the frame less the border strips.
    const int item = ScaledItemHeight();
    const double panelWidth = std::max(1, PanelWidth() > 0 ? PanelWidth() : this->width() - item);
    const double panelHeight = std::max(1, PanelHeight() > 0 ? PanelHeight() : this->height() - item);
    // The larger ratio is the one at which both directions fit. An A4 sheet in a panel of 1000 by
    // 800 pixels needs 0.26 / 1000 = 0.00026 across and 0.347 / 800 = 0.00043375 down, so
    // 0.00043375 is returned. As the sheet is centred, the margin comes to 25 mm on each side.
    return std::max((width + kPageMargin) / panelWidth, (height + kPageMargin) / panelHeight);
}

// Sets the four limits to the box round all layer files whose extent can be read, and returns
// false if there was none. Files that are not there are skipped.
bool TMapFrame::LimitsFromLayers() {
    // The files as the painters find them: the extent is that of what the map draws.
    const TmyIniFile project(workingCopy);
    const int layers = ProjectLayerCount(project);
    // The first extent found replaces these.
    xMinLimit = yMinLimit = kNoExtent;
    xMaxLimit = yMaxLimit = -kNoExtent;
    bool found = false;
    // A table layer's extent is read with its section's columns.
    const std::string lastAdded = layerSection;
    for (int n = 1; n <= layers; ++n) {
        const std::string section = "Map-layer " + std::to_string(n);
        const size_t files = LayerFileNames(project, section).size();
        for (size_t k = 1; k <= files; ++k) {
            const std::string file = LayerFileName(project, workingCopy, section, static_cast<int>(k));
            if (!FileIsThere(file))
                continue;
            double extent[4];
            layerSection = section;
            // The call stands to the left of the || so that it runs for every file. With found
            // first, the widening would stop after the first file that gave an extent.
            found = WidenLimitsByFile(file, extent) || found;
        }
    }
    // The member was only lent to the extent reading; afterwards it must name the same section as
    // before the loop.
    layerSection = lastAdded;
    // Without any extent the starting values must not stay, as they are turned inside out, with
    // the minimum far above the maximum. Unset leaves the limits to the getters that OpenProject
    // calls next.
    if (!found)
        xMinLimit = yMinLimit = xMaxLimit = yMaxLimit = Unset;
    return found;
}

// One such layer is enough for OpenProject to start in furniture mode. A layer without a "file
// type" entry counts as "dra".
bool TMapFrame::HasMetafileLayer() {
    const int layers = static_cast<int>(IniDoubleOr(workingCopy, "Map", "layers", 0));
    for (int n = 1; n <= layers; ++n) {
        std::string type;
        IniTextOr(workingCopy, "Map-layer " + std::to_string(n), "file type", type, "dra");
        if (FileTypeOf(type) == FileTypeMetafile)
            return true;
    }
    return false;
}

// An empty file name starts a blank project. The frame and its controls are used again for the
// next project, so whatever the last one left in the members has to be cleared or overwritten
// here.
void TMapFrame::OpenProject(const std::string& file, int number, int configuration) {
    savedViews.clear();
    savedViewNames.clear();
    PageSheet.pixelsPerMm = 0;
    frameNumber = number;
    // The number makes the name: frame 2 works on KT2.geo in the temporary folder. Two frames open
    // with the same number would write to the same file.
    SetWorkingCopy(TempFolder() + "KT" + std::to_string(number) + ".geo", number);
    projectFile = file;

    if (!file.empty()) {
        // A project that is the working copy itself is used in place: it is not copied, and its
        // "filename" and "original filename" entries keep what they say.
        if (!SamePath(file, workingCopy)) {
            FlushIniCache();
            // The copy replaces the working copy in one step: no moment without one. A project
            // that cannot be read leaves an empty working copy, never the previous project's.
            if (!platform::CopyFileReplacing(file, workingCopy))
                platform::ReplaceFileContent(workingCopy, {});
            // A read-only project can be opened too, but its copy has to take the entries written
            // from here on.
            platform::MakeWritable(workingCopy);
            // The paths are resolved against the folder the project came from, because the copy
            // lies in the temporary folder.
            ResolveRootPaths(workingCopy, FolderOfProject(file));
            std::string stored;
            IniText(workingCopy, "Project", "filename", stored);
            // The name stored inside the project is kept before the path it was really opened from
            // takes its place. The two differ when the file was moved or renamed.
            IniWriteText(workingCopy, "Project", "original filename", stored);
            IniWriteText(workingCopy, "Project", "filename", file);
        }
        metresPerPixel = IniDoubleOr(workingCopy, "map", "metres per pixel", 1);
        CheckScreenSize();
    } else {
        CreateBlankProject(workingCopy, 0);
        metresPerPixel = BlankProjectScale();
    }
    CopyProjectStyleSet();

    LoadUnitSettings(workingCopy, "units", true);
    Converter().SetUp(workingCopy, "projection");
    ProjectionCode = Converter().ProjectionCode;
    LoadViews(workingCopy, savedViewNames, savedViews);

    // Unset drops the previous project's view, so that the getters called below have to settle on
    // values for this one.
    xMinLimit = yMinLimit = xMaxLimit = yMaxLimit = centreX = centreY = Unset;
    // Without stored limits the getters would give the box 0 to 10000, wherever the layers lie,
    // and zooming to the extent would show that box; the layers' extent is what the map holds.
    const bool limitsStored =
        std::all_of(std::begin(kLimitKeys), std::end(kLimitKeys), [this](const char* key) {
            std::string value;
            IniText(workingCopy, "Map", key, value);
            return value != "none";
        });
    // One missing limit is enough for all four to be taken from the layers. A page is left out
    // because FitPage sets its limits from the paper size.
    if (!limitsStored && !IsPageProject(workingCopy))
        LimitsFromLayers();
    // The results are dropped on purpose: the calls are made so that the limits and the centre are
    // settled before CheckLatLongLimits runs.
    XMinLimit();
    YMinLimit();
    XMaxLimit();
    YMaxLimit();
    CentreX();
    CentreY();
    CheckLatLongLimits();

    std::string type;
    IniLower(workingCopy, "Project", "type", type);
    const bool page = type == "page";
    if (page) {
        metresPerPixel = FitPage();
        IniWriteExtended(workingCopy, "Map", "metres per pixel", metresPerPixel);
    } else if (IniDoubleOr(workingCopy, "Map", "layers", 0) < 1) {
        // This replaces the scale read from the project and any correction CheckScreenSize made to
        // it.
        metresPerPixel = BlankProjectScale();
    }

    // A hidden box counts as width 0, so a box that appears or vanishes during Load moves the
    // frame just as a change of width does. The width has to be taken before Load to have
    // something to compare with.
    const int boxWidth = CustomBox() && CustomBox()->isVisibleTo(parentWidget()) ? CustomBox()->width() : 0;
    if (CustomBox())
        CustomBox()->Load(workingCopy);
    if (!controlsBuilt) {
        BuildControls();
        BuildButtons();
    } else if (MapPanel()) {
        // On a later opening the panel still holds the furniture of the project before, which must
        // go before the new project's is loaded.
        MapPanel()->Furniture().Clear();
    }
    // A box of another width moves the frame beside it.
    if (CustomBox() && boxWidth != (CustomBox()->isVisibleTo(parentWidget()) ? CustomBox()->width() : 0))
        FitToOwner();
    if (m_manager)
        m_manager->SetProject(workingCopy);
    Informant().SetProject(workingCopy);
    ArrangeControls(configuration);
    OpenRemoteServer();
    if (m_manager)
        m_manager->isPage = page;

    // A page is fitted a second time because the first fit could come before the panel existed or
    // had its present size. ArrangeControls has placed it by now, and UpdateViewExtent needs the
    // final scale.
    SetMetresPerPixel(page ? FitPage() : metresPerPixel);
    UpdateViewExtent();
    if (MapPanel()) {
        // An exception from loading the furniture is reported and goes no further, so the rest of
        // the opening still runs.
        try {
            MapPanel()->Furniture().Load(workingCopy);
        } catch (const std::exception&) {
            InformUser("Manager failed");
        }
    }
    // Waiting events, such as resizes and paints, are handled inside this call. What their
    // handlers read, such as the limits, the scale and the places of the controls, must therefore
    // be set before it.
    QApplication::processEvents();

    // Furniture mode overrides the tool stored in the project; "tool" is read only when the mode
    // is off.
    SetFurnitureMode(page || HasMetafileLayer());
    if (furnitureMode) {
        SelectTool("furniture");
    } else {
        std::string tool;
        IniLower(workingCopy, "Project", "tool", tool);
        SelectTool(tool);
    }
    RecoverLiveLayer();
    ShowScaleBar();
    zoomHistory.clear();
    // The project as opened is the project as saved; redraws while it was being set up were of
    // views on the way to the one it keeps.
    KeepViewAsSaved();
    modified = false;
    // A screen configuration's Layers menu lists the new project's layers.
    FillLayersMenu(workingCopy);
}

void TMapFrame::BuildButtons() {
    const int item = ScaledItemHeight();
    // The order of this table fixes the indexes that ZoomButton takes: 0 zooms in, 1 zooms out and
    // 2 shows the extent. PlaceControls positions the buttons by these numbers.
    const struct {
        const char* glyph;
        const char* hint;
    } zoomButtons[] = {{"PLUS", "Zoom in 2x"}, {"MINUS", "Zoom out 2x"}, {"EXTENT", "Zoom to extent of map"}};
    for (const auto& each : zoomButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(each.glyph);
        button->setIcon(QIcon(QPixmap::fromImage(ButtonBitmap(each.glyph))));
        button->setToolTip(each.hint);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(ScreenCursor(kStockHandPoint));
        button->resize(item, item);
        m_zoomButtons.emplace_back(button);
    }
    for (const ToolButtonPlace& place : kToolButtons) {
        // "About" sits on the map panel itself.
        QWidget* owner = place.command == 1127 && MapPanel() ? static_cast<QWidget*>(MapPanel()) : this;
        auto* button = new TmapBut(owner);
        button->SetCommand(place.command);
        button->SetMode(place.tool ? 1 : 0);
        button->resize(item, item);
        if (place.command == 1127)
            button->resize(item + 2, item + 2);
        m_toolButtons.emplace_back(button);
    }
    m_progress = new TmyProgressBar(this);
    m_progress->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_progress->SetCompanion(StatusPanel());
    m_progress->hide();
    SetMyProgressBar(m_progress);
    // Exit and minimise appear at first only in full-screen mode; ArrangeControls decides after.
    for (int32_t command : {1001, 8624}) {
        if (TmapBut* button = ToolButton(command))
            button->setVisible(windowMode == kCleanScreenMode);
    }
    // PlaceControls returns at once while controlsBuilt is false, so the flag must be set before
    // this call for the new buttons to get their places.
    PlaceControls();
    ConnectZoomButtons();
}

// The entries are QPointers, which turn null when Qt deletes a button together with its parent, so
// each is tested before it is read. Callers must expect nullptr for a command without a button.
TmapBut* TMapFrame::ToolButton(int32_t command) const {
    for (const QPointer<TmapBut>& button : m_toolButtons) {
        if (button && button->command == command)
            return button;
    }
    return nullptr;
}

QAbstractButton* TMapFrame::ZoomButton(int index) const {
    if (index < 0 || index >= static_cast<int>(m_zoomButtons.size()))
        return nullptr;
    return m_zoomButtons[index];
}

void TMapFrame::PlaceControls() {
    if (!controlsBuilt)
        return;
    const int s = ScaledItemHeight();
    const int g = ScaledPixels(112);
    const int w = ScaledPixels(200);
    const int cw = width();
    const int ch = height();
    // g reaches from the top of the zoom bar to the bottom of the frame and also holds three
    // squares: zoom out, zoom to extent and button 1111. With g = 112 and s = 20 the bar is 52
    // high and ends at ch - 60, where the zoom out button starts.
    const int z = g - 3 * s;
    const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool fullScreen = windowMode == kCleanScreenMode;
    const auto place = [&](int32_t command, int left, int top) {
        if (TmapBut* button = ToolButton(command))
            button->move(left, top);
    };
    const int bottom = ch - s;
    place(1112, w, bottom);
    place(1113, w + s, bottom);
    place(1114, cw - 5 * s, bottom);
    place(1115, cw - 4 * s, bottom);
    place(2, cw - 3 * s, bottom);
    place(1, cw - 2 * s, bottom);
    place(1111, cw - s, bottom);
    place(1001, cw - s, 0);
    place(8624, cw - s, s);
    // In full-screen mode buttons 1001 and 8624 take the top two squares of the right column, so
    // the ones below start two squares down.
    const int upTop = fullScreen ? 2 * s : 0;
    place(1116, cw - s, upTop);
    place(1117, cw - s, upTop + s);
    place(1118, cw - s, ch - z - 6 * s);
    place(1119, cw - s, ch - z - 5 * s);
    if (TmapBut* about = ToolButton(1127))
        about->move(4, std::max(0, about->parentWidget()->height() - about->height() - 4));

    if (ZoomBar())
        ZoomBar()->setGeometry(cw - s, ch - g, s, z);
    if (ZoomButton(0))
        ZoomButton(0)->setGeometry(cw - s, ch - g - s, s, s);
    if (ZoomButton(1))
        ZoomButton(1)->setGeometry(cw - s, ch - 3 * s, s, s);
    if (ZoomButton(2))
        ZoomButton(2)->setGeometry(cw - s, ch - 2 * s, s, s);
    if (StatusPanel())
        StatusPanel()->setGeometry(0, bottom, w, s);
    // The bar fills the gap between button 1113, which ends at w + 2 * s, and button 1114, which
    // starts at cw - 5 * s. In a frame too narrow for both, its width stops at 0.
    if (HorizontalBar())
        HorizontalBar()->setGeometry(w + 2 * s, bottom, std::max(0, cw - w - 7 * s), s);
    if (VerticalBar()) {
        const int top = (fullScreen ? 4 * s : 2 * s) - arrow;
        VerticalBar()->setGeometry(cw - s, top, s,
                                   std::max(0, ch + 2 * arrow - z - (fullScreen ? 10 : 6) * s));
    }
    // The buttons lie over the ends of the scroll bars, whose arrows they cover.
    for (const QPointer<TmapBut>& button : m_toolButtons) {
        if (button)
            button->raise();
    }
}

void TMapFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize can arrive before the controls are built; after that the layout is repeated with
    // the configuration last asked for.
    if (controlsBuilt)
        ArrangeControls(configurationCode);
}

// Configurations 1 to 999 are read from the main configuration file and end as code 0, 1002 or
// kHiddenBorders; 1001 depends on the hideBorders left by an earlier call; 1004 and 1005 set that
// member; other values pass unchanged. The value as given is stored, not the code, so that a
// resize goes through the same choice again.
void TMapFrame::ArrangeControls(int configuration) {
    configurationCode = configuration;
    if (MenuStrip())
        MenuStrip()->HideButtons(NoExit());
    int code = configuration;
    if (code >= 1 && code <= 999) {
        const std::string section = "Configuration " + std::to_string(code);
        const std::string config = PathOfConfigFile();
        std::string value;
        IniLower(config, section, "hide borders", value);
        hideBorders = value == "yes";
        IniLower(config, section, "layer manager", value);
        // The layer manager stays on unless the entry says "no", while hiding the borders or the
        // exit needs an explicit "yes".
        layerManagerOn = value != "no";
        IniLower(config, section, "hide exit", value);
        // "hide borders" outranks "hide exit"; with neither set the ordinary layout, code 0, is
        // used.
        code = hideBorders ? kHiddenBorders : value == "yes" ? 1002 : 0;
    } else if (code == 1001) {
        code = hideBorders ? kHiddenBorders : kFullScreenConfiguration;
    } else if (code == 1004) {
        hideBorders = false;
    } else if (code == 1005) {
        hideBorders = true;
    }
    // The settings above are taken over even when there are no controls to arrange yet.
    if (!controlsBuilt)
        return;
    // This puts everything in its common place first; the branches further down then correct
    // single controls, so it cannot come after them.
    PlaceControls();

    // Code 1004 is the one that shows the borders without buttons 1001 and 8624, and it shows
    // button 1127 on the panel. A hideBorders that is set overrules the code in both lines.
    const bool exitShown = (code == 0 || code == kFullScreenConfiguration) && !hideBorders;
    const bool bordersShown = (code == 0 || code == 1004 || code == kFullScreenConfiguration) && !hideBorders;
    for (const QPointer<TmapBut>& button : m_toolButtons) {
        if (!button)
            continue;
        if (button->command == 1001 || button->command == 8624)
            button->setVisible(exitShown);
        else if (button->command == 1127)
            button->setVisible(code == 1004);
        else if (IsNavigationButton(button->command))
            button->setVisible(bordersShown);
    }
    for (QWidget* control : {static_cast<QWidget*>(HorizontalBar()), static_cast<QWidget*>(VerticalBar()),
                             static_cast<QWidget*>(StatusPanel()), static_cast<QWidget*>(ZoomBar())}) {
        if (control)
            control->setVisible(bordersShown);
    }
    for (const QPointer<QAbstractButton>& button : m_zoomButtons) {
        if (button)
            button->setVisible(bordersShown);
    }
    statusVisible = bordersShown;

    const int s = ScaledItemHeight();
    if (m_progress && StatusPanel()) {
        const QRect status = StatusPanel()->geometry();
        TmenuProgress* progressStrip = MenuProgress();
        if (!bordersShown && progressStrip && progressStrip->isVisible()) {
            // Without the status panel the bar runs inside the status strip.
            if (m_progress->parentWidget() != progressStrip) {
                // Qt hides a widget when it gets a new parent, so the visibility is read before
                // the move and put back after it. Otherwise a running progress bar would vanish.
                const bool shown = m_progress->isVisible();
                m_progress->setParent(progressStrip);
                m_progress->setVisible(shown);
            }
            m_progress->setGeometry(progressStrip->rect().adjusted(1, 1, -1, -1));
        } else {
            if (m_progress->parentWidget() != this) {
                const bool shown = m_progress->isVisible();
                m_progress->setParent(this);
                m_progress->setVisible(shown);
            }
            // Without the status panel (and without a status strip) the bar moves off its corner.
            m_progress->setGeometry(bordersShown ? status
                                                 : status.translated(ScaledPixels(20), -ScaledPixels(8)));
        }
    }
    const bool fullScreen = windowMode == kCleanScreenMode;
    // In full-screen mode the strip keeps its width even when the layer manager is off.
    const int strip = !layerManagerOn && !fullScreen ? 0 : s;
    // The two flags have opposite meanings, so equal values mean that the manager is out of step.
    // Testing for this keeps a mere resize from rebuilding it.
    if (m_manager && m_manager->notInUse == layerManagerOn) {
        m_manager->notInUse = !layerManagerOn;
        m_manager->Rebuild();
    }
    const int cw = width();
    const int ch = height();
    const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int z = ZoomBar() ? ZoomBar()->height() : 0;
    TMapPanel* panel = MapPanel();
    const auto place = [&](int32_t command, int top) {
        if (TmapBut* button = ToolButton(command))
            button->move(cw - s, top);
    };
    if (code == 1002 || code == 1003) {
        if (panel)
            panel->setGeometry(0, 0, cw, ch);
    } else if (code == 1004) {
        if (VerticalBar())
            VerticalBar()->setGeometry(cw - s, 2 * s - arrow, s, std::max(0, ch + 2 * arrow - z - 6 * s));
        // Without the exit and minimise buttons above them these two move to the very top, also
        // when PlaceControls had left room for full-screen mode.
        place(1116, 0);
        place(1117, s);
        const int barWidth = VerticalBar() ? VerticalBar()->width() : 0;
        const int barHeight = HorizontalBar() ? HorizontalBar()->height() : 0;
        if (panel)
            panel->setGeometry(strip, 0, cw - strip - barWidth, ch - barHeight);
    } else if (code == 1005) {
        if (panel)
            panel->setGeometry(strip, 0, cw - strip, ch);
        if (m_manager)
            m_manager->setGeometry(0, 0, s, ch);
    } else if (code == 0) {
        // The bar starts arrow pixels above 4 * s, the lower edge of button 1117, and ends arrow
        // pixels below ch - z - 6 * s, the top of button 1118. This puts both of its arrows under
        // buttons and explains the 2 * arrow in the height.
        if (VerticalBar())
            VerticalBar()->setGeometry(cw - s, 4 * s - arrow, s, std::max(0, ch + 2 * arrow - z - 10 * s));
        place(1116, 2 * s);
        place(1117, 3 * s);
        const int border = hideBorders ? 0 : s;
        if (panel)
            panel->setGeometry(strip, 0, cw - strip - border, ch - border);
        if (m_manager)
            m_manager->setGeometry(0, 0, s, ch - border);
        place(1001, 0);
        place(8624, s);
    }
    // isVisibleTo tells whether the bar would show along with the frame. Plain isVisible would be
    // false while the frame itself is still hidden, and the vertical bar would then be switched
    // off.
    if (VerticalBar() && HorizontalBar())
        VerticalBar()->setVisible(HorizontalBar()->isVisibleTo(this));
    // Outside full-screen mode a manager that is not used has no strip to stand in.
    if (m_manager && (code == 0 || (code >= 1002 && code <= 1005)))
        m_manager->setVisible(strip > 0);
    // PlaceControls used the panel's height from before the branches above resized it, so the
    // button is placed once more.
    if (TmapBut* about = ToolButton(1127))
        about->move(4, std::max(0, about->parentWidget()->height() - about->height() - 4));
    PlaceScaleBar();
}
