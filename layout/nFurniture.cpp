// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nFurniture.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "layout/nRTFedit.h"
#include "layout/nWordImage.h"
#include "links/nToken.h"
#include "platform/FileSystem.h"
#include "styles/nDlgFont.h"
#include "styles/nEmf.h"

#include <QPushButton>

#include <array>
#include <cmath>
#include <utility>

namespace {

// Loads, places and stores the boxes that lie over a map or a page, where a box is a widget
// described by one section of the project's ini file. `Reload` picks the reference rectangle and
// the pixels per millimetre, and `LoadFromSection` turns the stored millimetres into pixel
// geometry and fetches the content by kind, through `LoadContent` for kinds backed by a file.
// Saving runs the other way: `SaveToSection` writes the position, the look and the keys of the
// kind. Both directions must use the same rectangle and resolution, so `ReferenceRect` mirrors the
// choice made in `Reload`. The word tables translate between the words in the file and the codes
// in memory.
struct WordCode {
    const char* word;
    int32_t code;
};

// Searched in both directions, so a word and its code must each stay unique. The comparison is
// exact, case included.
constexpr std::array<WordCode, 15> kTypes = {{{"title", FurnitureTitle},
                                              {"bmp", FurnitureBitmap},
                                              {"scale bar", FurnitureScaleBar},
                                              {"north", FurnitureNorth},
                                              {"rtf panel", FurnitureRtfPanel},
                                              {"bulls eye", FurnitureBullsEye},
                                              {"location map", FurnitureLocationMap},
                                              {"zoom", FurnitureZoom},
                                              {"legend", FurnitureLegend},
                                              {"button", FurnitureButton},
                                              {"geo", FurnitureGeo},
                                              {"emf", FurnitureEmf},
                                              {"rtf", FurnitureRtf},
                                              {"doc", FurnitureDoc},
                                              {"map", FurnitureMap}}};
// The position of a word is its code. The words are matched and written exactly as spelled here,
// so respelling one would make boxes already stored with it read as "no line".
constexpr std::array<const char*, 7> kBorders = {"no line",     "narrow line",    "medium line", "thick line",
                                                 "double line", "asymetric line", "shadow"};
constexpr std::array<const char*, 4> kBackgrounds = {"transparent", "translucent", "semitranslucent", "opaque"};
// `LoadFromSection` tests these positions as numbers: 0 and 1 hang on the left edge, 0 and 2 on
// the top edge. Reordering the words would move boxes.
constexpr std::array<const char*, 4> kAnchors = {"top left", "bottom left", "top right", "bottom right"};

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlack = 0;
// A step of 25 with a height of 23 leaves 2 pixels between neighbouring buttons.
constexpr int kButtonStep = 25;
constexpr int kButtonHeight = 23;

// An unknown word gives 0, the same as the first word, so a caller cannot tell the two apart. The
// first entry of a table is therefore its default.
template <size_t N>
int IndexOf(const std::array<const char*, N>& words, const std::string& word) {
    for (size_t k = 0; k < N; ++k)
        if (word == words[k])
            return static_cast<int>(k);
    return 0;
}

// A code outside the table gives the first word, which matches the fallback of `IndexOf`.
template <size_t N>
std::string WordAt(const std::array<const char*, N>& words, int code) {
    return code >= 0 && static_cast<size_t>(code) < N ? words[static_cast<size_t>(code)] : words[0];
}

std::string Text(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    return value;
}

std::string Lower(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniLower(file, section, key, value);
    return value;
}

// Rounds to the nearest pixel, halves away from zero: 3.78 pixels per mm times 10.5 mm is 39.69,
// which gives 40.
int Pixels(double pixelsPerMM, double mm) {
    return static_cast<int>(std::lround(pixelsPerMM * mm));
}

// Needs at least one character between the brackets, so "<>" is no token. A path that merely
// starts with "<root>" fails on its last character and is left to the root handling.
bool IsToken(const std::string& value) {
    return value.size() > 2 && value.front() == '<' && value.back() == '>';
}

bool SamePath(const std::string& a, const std::string& b) {
    return platform::NativePath(a) == platform::NativePath(b);
}

} // namespace

// An unknown word loads as a title, and the next `SaveToSection` then writes "title" over it.
int32_t FurnitureTypeCode(const std::string& word) {
    for (const WordCode& type : kTypes)
        if (word == type.word)
            return type.code;
    return FurnitureTitle;
}

std::string FurnitureTypeWord(int32_t code) {
    for (const WordCode& type : kTypes)
        if (code == type.code)
            return type.word;
    return "title";
}

// These six pair up over the tables: "thick line" gives 3 and 3 gives "thick line" back, while a
// word not in the table gives 0.
int FurnitureBorderCode(const std::string& word) { return IndexOf(kBorders, word); }
std::string FurnitureBorderWord(int code) { return WordAt(kBorders, code); }
int FurnitureBackgroundCode(const std::string& word) { return IndexOf(kBackgrounds, word); }
std::string FurnitureBackgroundWord(int code) { return WordAt(kBackgrounds, code); }
int FurnitureAnchorCode(const std::string& word) { return IndexOf(kAnchors, word); }
std::string FurnitureAnchorWord(int code) { return WordAt(kAnchors, code); }

// Doubles, rounds to a whole number and halves. In the default rounding mode ties go to the even
// number: 10.25 becomes 20.5, then 20, so 10.0, while 10.75 becomes 21.5, then 22, so 11.0.
double RoundToHalfMM(double mm) {
    return std::nearbyint(2 * mm) / 2;
}

// The widget parent is the parent of the furniture box, not the box itself, so the two are
// siblings. `owner` is the link back to the box.
TlocBox::TlocBox(QWidget* parent, Tfurniture* box) : QWidget(parent), owner(box) {
    setCursor(Qt::OpenHandCursor);
    resize(50, 50);
}

// The y limits only set the middle; the height follows from the x extent and the widget's shape,
// so both axes share one scale. With x 0 to 1000, y 0 to 400, zoom 2 and a widget of 200 by 100,
// the window is x 250 to 750 and y 75 to 325.
void TlocBox::ZoomWindow(double& left, double& bottom, double& right, double& top) const {
    // The factor divides below, so a zoom of 0 or less counts as 1.
    const double factor = zoom > 0 ? zoom : 1;
    const double middleX = (xMin + xMax) / 2;
    const double middleY = (yMin + yMax) / 2;
    const double halfWidth = (xMax - xMin) / (2 * factor);
    // A widget without width counts as square, which avoids a division by zero.
    const double shape = width() > 0 ? static_cast<double>(height()) / width() : 1.0;
    const double halfHeight = (xMax - xMin) * shape / (2 * factor);
    left = middleX - halfWidth;
    right = middleX + halfWidth;
    bottom = middleY - halfHeight;
    top = middleY + halfHeight;
}

Tfurniture::Tfurniture(QWidget* parent) : QWidget(parent) {
    // The drag mode and the cursor follow the pointer over the box before any button is down.
    setMouseTracking(true);
    setCursor(Qt::ForbiddenCursor);
}

// The buttons and the location box are children of the parent widget, so Qt would not remove them
// together with this box. The guarded pointers read null if the parent has already deleted its
// children, and deleting null does nothing.
Tfurniture::~Tfurniture() {
    for (const QPointer<QPushButton>& button : buttons)
        delete button.data();
    if (richText)
        richText->Clear();
    delete locBox.data();
}

// Tries the stored name in its three forms (token, "<root>" path, plain path) and then the bare
// file name in two folders. The result names a file that was found, or is empty.
std::string Tfurniture::ResolveBoxFile(const std::string& projectFile) const {
    const std::string section = SectionName();
    const std::string stored = Text(projectFile, section, "filename");
    std::string file;
    // The brackets are cut off before the lookup: "<logo>" asks section "tokens" for "logo".
    if (IsToken(stored)) {
        file = UserTokenValue(projectFile, "tokens", stored.substr(1, stored.size() - 2));
    } else if (stored.rfind("<root>", 0) == 0) {
        // The project's own name supplies the folder for "<root>", unless that name itself starts
        // with "<root>" and so gives no real folder; then `ReadProjectPath` resolves the path. The
        // 6 skipped characters are the length of "<root>".
        const std::string projectName = Text(projectFile, "Project", "filename");
        if (projectName.rfind("<root>", 0) == 0)
            file = ReadProjectPath(projectFile, section, "filename");
        else
            file = FolderPart(projectName) + stored.substr(6);
    } else {
        file = stored;
    }
    if (!file.empty() && file != "none" && FileIsThere(file))
        return platform::NativePath(file);
    // The bare name beside the owning project: in the folder it names, then beside its file.
    const std::string bare = FileNamePart(platform::NativePathAsWritten(file));
    if (bare.empty() || bare == "none")
        return {};
    // A project that does not record its own name is taken to lie where its file was opened, so
    // both folders tried below are then derived from the same path.
    std::string owner = Text(projectFile, "project", "filename");
    if (owner == "none" || owner.empty())
        owner = projectFile;
    // The order decides: when both folders hold a file of that name, the one beside the recorded
    // project name wins. No separator is added in the join, so the folder part must bring its own.
    for (const std::string& folder : {FolderPart(platform::NativePathAsWritten(owner)), FolderPart(projectFile)}) {
        const std::string candidate = folder + bare;
        if (FileIsThere(candidate))
            return platform::NativePath(candidate);
    }
    return {};
}

// Unlike `ResolveBoxFile`, this does not check that the result exists or search other folders;
// `LoadContent` makes the existence check. "self" stands for the project that holds the box.
std::string Tfurniture::ResolveBoxProject(const std::string& projectFile) const {
    const std::string section = SectionName();
    const std::string stored = Text(projectFile, section, "filename");
    if (IsToken(stored))
        return UserTokenValue(projectFile, "tokens", stored.substr(1, stored.size() - 2));
    if (stored == "self")
        return projectFile;
    return ReadProjectPath(projectFile, section, "filename");
}

// Counterpart of `ResolveBoxProject`. Writing "self" instead of the path keeps the box pointing at
// its own project when that file is moved or renamed. The placeholders "geo" and "map" are stored
// as an empty name.
std::string Tfurniture::BoxFileForSave(const std::string& projectFile) const {
    if (!fileName.empty() && SamePath(fileName, projectFile))
        return "self";
    if (fileName == "geo" || fileName == "map")
        return {};
    return fileName;
}

// False is returned only with `loadError` set. The file's type chooses the loader, with the box's
// kind deciding only whether a bitmap goes to the metafile loader.
bool Tfurniture::LoadContent(const std::string& given) {
    std::string name = given;
    // A path ending in a separator names a folder and no file, so it is handled as a box without a
    // project file.
    if (!name.empty() && (name.back() == '\\' || name.back() == '/'))
        name = "geo";
    // The name already held is not read again. "geo" is let through so that its frame keys are
    // read afresh.
    if (name == fileName && !name.empty() && name != "geo")
        return true;
    fileName = name;
    if (!(FileIsThere(name) || name == "geo"))
        return true; // a missing file leaves the box without content
    // "geo" is a placeholder without a file to examine, so its type is set by hand.
    const int32_t type = name == "geo" ? FileTypeProject : FileTypeOf(name);
    if (type == FileTypeBitmap || type == FileTypeMetafile) {
        if (kind == FurnitureEmf || type == FileTypeMetafile) {
            // Loaded into a separate object, so a failed load leaves the previous metafile in
            // place.
            auto loaded = std::make_unique<platform::EnhancedMetafile>();
            std::string message;
            if (!loaded->LoadFromFile(name, message)) {
                loadError = message;
                return false;
            }
            // A metafile without a pixel size keeps the earlier aspect ratio instead of dividing
            // by zero.
            if (loaded->PixelWidth() > 0 && loaded->PixelHeight() > 0)
                aspectRatio = static_cast<double>(loaded->PixelWidth()) / loaded->PixelHeight();
            metafile = std::move(loaded);
        } else {
            picture.load(QString::fromStdString(platform::NativePath(name)));
            if (picture.isNull()) {
                loadError = name + ": the picture cannot be read";
                return false;
            }
            aspectRatio = static_cast<double>(picture.width()) / picture.height();
        }
        lookChanged = true;
        update();
    } else if (type == FileTypeProject) {
        const bool noFile = name == "geo" || name == "map";
        // An empty `fileName` marks the box as having no project file, and `BoxFileForSave` then
        // stores an empty name.
        if (noFile)
            fileName.clear();
        // Created once and reused by later loads, so its state must be set again below.
        if (!locBox)
            locBox = new TlocBox(parentWidget(), this);
        const std::string section = SectionName();
        // The frame keys come from the box's section in the owning project, not from the project
        // shown in the box. `m_projectFile` must be set before this point, as `LoadFromSection`
        // does.
        locBox->frameType = IniColour(m_projectFile, section, "frame-type");
        locBox->previewScale = IniReal(m_projectFile, section, "frame-preview scale");
        if (!noFile) {
            // Starts with the whole area of the shown project at zoom 1. For a zoom box
            // `LoadFromSection` may replace this afterwards with the stored view.
            locBox->xMin = IniReal(name, "Map", "x min limit");
            locBox->yMin = IniReal(name, "Map", "y min limit");
            locBox->xMax = IniReal(name, "Map", "x max limit");
            locBox->yMax = IniReal(name, "Map", "y max limit");
            locBox->xExtent = locBox->xMax - locBox->xMin;
            locBox->zoom = 1;
            const double yExtent = locBox->yMax - locBox->yMin;
            // A project without limits has no shape to show: no content, and the caller says so.
            if (!(locBox->xExtent > 0) || !(yExtent > 0)) {
                loadError = name + ": the project has no map limits";
                fileName.clear();
                return false;
            }
            aspectRatio = locBox->xExtent / yExtent;
        }
    } else if (type == FileTypeWordDocument) {
        // The conversion works on a copy, so a failure leaves `aspectRatio` unchanged.
        double ratio = aspectRatio;
        std::string message;
        if (!DocumentToEmf(name, TempDataFolder + "doc.emf", ratio, message)) {
            loadError = message;
            return false;
        }
        aspectRatio = ratio;
        update();
    }
    return true;
}

// The geometry is applied even when the content fails to load; the result reports only the
// content. `m_projectFile` is set first because `LoadContent` reads from it.
bool Tfurniture::LoadFromSection(const std::string& projectFile, const QRect& drawing, double s) {
    m_projectFile = projectFile;
    m_drawing = drawing;
    loadError.clear();
    const std::string section = SectionName();
    anchor = FurnitureAnchorCode(Lower(projectFile, section, "anchor"));
    widthMM = RoundToHalfMM(IniReal(projectFile, section, "width mm"));
    heightMM = RoundToHalfMM(IniReal(projectFile, section, "height mm"));
    leftMM = RoundToHalfMM(IniReal(projectFile, section, "left mm"));
    rightMM = RoundToHalfMM(IniReal(projectFile, section, "right mm"));
    topMM = RoundToHalfMM(IniReal(projectFile, section, "top mm"));
    bottomMM = RoundToHalfMM(IniReal(projectFile, section, "bottom mm"));
    // With 4 pixels per mm, a stored width of 50.3 mm is first rounded to 50.5 and then gives 202
    // pixels.
    const int widthPx = Pixels(s, widthMM);
    int heightPx = Pixels(s, heightMM);
    locked = IniYesNo(projectFile, section, "locked", false);
    pixelsPerMM = s;
    // A scale already set is kept. Otherwise it is worked out from the map: 4 pixels per mm at 2.5
    // metres per pixel is 10 metres per mm, so 10000.
    if (!(scale > 0)) {
        const double mapScale = s * IniReal(projectFile, "Map", "metres per pixel") * 1000;
        if (mapScale > 0)
            scale = mapScale;
    }
    const bool leftAnchored = anchor == 0 || anchor == 1;
    const bool topAnchored = anchor == 0 || anchor == 2;
    // A right anchor measures from the far edge: in a drawing 800 pixels wide starting at 0, a box
    // of 200 pixels with 10 mm at 4 pixels per mm starts at 800 - 200 - 40 = 560.
    const int left = leftAnchored ? drawing.left() + Pixels(s, leftMM)
                                  : drawing.left() + drawing.width() - widthPx - Pixels(s, rightMM);
    borderWidthMM = IniReal(projectFile, section, "border width mm");
    background = FurnitureBackgroundCode(Lower(projectFile, section, "background"));
    borderStyle = FurnitureBorderCode(Lower(projectFile, section, "border style"));
    // A negative value counts as no colour and takes the default; the border colour below does the
    // same with black.
    fillColour = IniColour(projectFile, section, "colour");
    if (fillColour < 0)
        fillColour = kWhite;
    borderColour = IniColour(projectFile, section, "border colour");
    if (borderColour < 0)
        borderColour = kBlack;
    kind = FurnitureTypeCode(Lower(projectFile, section, "type"));
    if (kind == FurnitureLocationMap || kind == FurnitureZoom)
        setCursor(Qt::ArrowCursor);

    bool loaded = true;
    switch (kind) {
    case FurnitureTitle:
        title = Text(projectFile, section, "title");
        fontName = Text(projectFile, section, "font");
        // The replacement is kept in `fontName`, so a later save stores "Arial" in place of a font
        // that is not installed here.
        if (fontName.empty() || fontName == "none" || !FontInstalled(fontName))
            fontName = "Arial";
        bold = IniYesNo(projectFile, section, "bold", false);
        italic = IniYesNo(projectFile, section, "italic", false);
        fontColour = IniColour(projectFile, section, "font colour");
        textEffect = std::max(0, IniColour(projectFile, section, "text effect"));
        break;
    case FurnitureBitmap:
    case FurnitureEmf:
    case FurnitureRtf:
    case FurnitureDoc:
        loaded = LoadContent(ResolveBoxFile(projectFile));
        break;
    case FurnitureScaleBar:
        choice = IniColour(projectFile, section, "scale choice");
        break;
    case FurnitureNorth:
        choice = IniColour(projectFile, section, "north choice");
        break;
    case FurnitureBullsEye:
        choice = IniColour(projectFile, section, "eye choice");
        // The bulls eye is kept square by its width. Only the pixel height changes, `heightMM`
        // keeps the stored value, and this must happen before `top` is worked out.
        heightPx = widthPx;
        aspectRatio = 1.0;
        break;
    case FurnitureRtfPanel:
        if (!richText)
            richText = std::make_unique<platform::MemoryStream>();
        ReadRtfBlocks(projectFile, section, *richText);
        break;
    case FurnitureLocationMap:
    case FurnitureGeo:
    case FurnitureMap:
        loaded = LoadContent(ResolveBoxProject(projectFile));
        break;
    case FurnitureZoom:
        loaded = LoadContent(ResolveBoxProject(projectFile));
        // The location box may still be null after a successful load, since a missing file counts
        // as success.
        if (loaded && locBox) {
            // `SaveZoomState` writes the five view keys together, so testing the first one is
            // enough to know whether a view was stored.
            if (Lower(projectFile, section, "centre x") != "none") {
                const double centreX = IniReal(projectFile, section, "centre x");
                const double centreY = IniReal(projectFile, section, "centre y");
                const double xExtent = IniReal(projectFile, section, "x extent");
                const double yExtent = IniReal(projectFile, section, "y extent");
                // The view is stored as centre and extent: a centre of 500 with an extent of 200
                // gives limits 400 and 600. The box's own `xExtent` keeps the full project width.
                locBox->xMin = centreX - xExtent / 2;
                locBox->xMax = centreX + xExtent / 2;
                locBox->yMin = centreY - yExtent / 2;
                locBox->yMax = centreY + yExtent / 2;
                const double factor = IniReal(projectFile, section, "zoom");
                locBox->zoom = factor > 0 ? factor : 1;
            } else {
                locBox->zoom = 1;
            }
        }
        break;
    case FurnitureButton:
        title = Text(projectFile, section, "title");
        break;
    default:
        break;
    }
    // Worked out after the switch because a bottom anchor needs the final `heightPx`, which the
    // bulls eye changes.
    const int top = topAnchored ? drawing.top() + Pixels(s, topMM)
                                : drawing.top() + drawing.height() - heightPx - Pixels(s, bottomMM);
    setGeometry(left, top, widthPx, heightPx);
    // Must follow `setGeometry`, since the buttons are placed from the box's current position and
    // width.
    if (kind == FurnitureButton)
        LoadButtons(projectFile);
    return loaded;
}

// Rebuilds the row from nothing, so a repeated load leaves no old buttons behind on the parent
// widget.
void Tfurniture::LoadButtons(const std::string& projectFile) {
    const std::string section = SectionName();
    // A title takes the room of one button step; without one the first button starts 4 pixels
    // below the top.
    const int start = title.empty() ? 4 : kButtonStep;
    for (const QPointer<QPushButton>& button : buttons)
        delete button.data();
    buttons.clear();
    const int count = IniCountWithin(projectFile, section, IniColour(projectFile, section, "buttons"));
    for (int k = 0; k < count; ++k) {
        // The keys count from 1 and the object names from 0, so "button 1-name" belongs to the
        // widget "But0".
        const std::string key = "button " + std::to_string(k + 1);
        auto* button = new QPushButton(QString::fromStdString(Text(projectFile, section, key + "-name")),
                                       parentWidget());
        button->setObjectName(QString::fromStdString("But" + std::to_string(k)));
        // The hint is the address by which the button's command is found again.
        button->setToolTip(QString::fromStdString(projectFile + "," + section + "," + key + "-command"));
        // The position is in the parent's coordinates, as the buttons are siblings of the box.
        // With a title, the third button (k = 2) lies 25 + 50 = 75 pixels below the top of the
        // box, with 4 pixels free on either side.
        button->setGeometry(x() + 4, y() + start + k * kButtonStep, width() - 8, kButtonHeight);
        buttons.emplace_back(button);
    }
}

// Must be used before saving a page box, as it sets `page`, on which `ReferenceRect` depends.
bool Tfurniture::Reload(const std::string& projectFile, QWidget* parent) {
    page = Lower(projectFile, "project", "type") == "page";
    if (page) {
        double ppm = PageSheet.pixelsPerMm;
        if (!(ppm > 0)) {
            // Without a sheet resolution it is derived from the page's own scale: 0.00025 metres
            // per pixel is 0.25 mm, so 4 pixels per mm. If that is missing too, the result is 0
            // and the box gets no size.
            const double metresPerPixel = IniReal(projectFile, "Map", "metres per pixel");
            ppm = metresPerPixel > 0 ? 1 / (metresPerPixel * 1000) : 0;
        }
        const platform::CanvasRect& sheet = PageSheet.lastPageRect;
        return LoadFromSection(projectFile, QRect(sheet.left, sheet.top, sheet.Width(), sheet.Height()), ppm);
    }
    const QRect client = parent ? parent->rect() : QRect();
    return LoadFromSection(projectFile, client, ZoomedPixelsPerMM());
}

// Returns the rectangle the margins are measured from and leaves its pixels per mm in `c`. A
// change here needs the matching change in `Reload`, or boxes would shift between saving and
// loading.
QRect Tfurniture::ReferenceRect(double& c) const {
    if (page) {
        c = PageSheet.pixelsPerMm > 0 ? PageSheet.pixelsPerMm : pixelsPerMM;
        const platform::CanvasRect& sheet = PageSheet.lastPageRect;
        return QRect(sheet.left, sheet.top, sheet.Width(), sheet.Height());
    }
    c = ZoomedPixelsPerMM();
    // Without a parent widget, the size of the rectangle from the last load is used.
    const QRect client = parentWidget() ? parentWidget()->rect() : m_drawing;
    return QRect(0, 0, client.width(), client.height());
}

// Writes the margins to the four sides whatever the anchor, so a later change of anchor finds its
// values in the section.
void Tfurniture::SavePosition(const std::string& projectFile, int w, int h) {
    double c = 0;
    const QRect r = ReferenceRect(c);
    const std::string section = SectionName();
    auto write = [&](const char* key, double stored, double derivedPx) {
        // A known millimetre value is written as it is, so repeated saves do not gather pixel
        // rounding. Only an unset one is derived: 43 pixels at 4 per mm is 10.75, stored as 11.
        // Without a resolution nothing is divided and the stored value is written, even if unset.
        const double value = stored != kUnset || !(c > 0) ? stored : RoundToHalfMM(derivedPx / c);
        IniWriteReal6(projectFile, section, key, value);
    };
    // Added up by hand because `QRect::right()` and `bottom()` give the last pixel inside, one
    // less than the edge needed here.
    const int rightEdge = r.left() + r.width();
    const int bottomEdge = r.top() + r.height();
    write("left mm", leftMM, x() - r.left());
    write("top mm", topMM, y() - r.top());
    write("right mm", rightMM, rightEdge - x() - w);
    write("bottom mm", bottomMM, bottomEdge - y() - h);
    write("width mm", widthMM, w);
    write("height mm", heightMM, h);
    IniWriteReal6(projectFile, section, "border width mm", borderWidthMM);
}

// Writes the keys that the zoom case of `LoadFromSection` reads. The flag is taken over even when
// there is no location box to save.
void Tfurniture::SaveZoomState(const std::string& projectFile, bool changed) {
    lookChanged = changed;
    if (!locBox)
        return;
    const std::string section = SectionName();
    IniWriteReal6(projectFile, section, "centre x", (locBox->xMin + locBox->xMax) / 2);
    IniWriteReal6(projectFile, section, "centre y", (locBox->yMin + locBox->yMax) / 2);
    IniWriteReal6(projectFile, section, "x extent", locBox->xMax - locBox->xMin);
    IniWriteReal6(projectFile, section, "y extent", locBox->yMax - locBox->yMin);
    IniWriteReal6(projectFile, section, "zoom", locBox->zoom);
}

void Tfurniture::SaveToSection(const std::string& projectFile, QWidget* parent) {
    (void)parent; // the reference rectangle comes from the box's own parent or the page sheet
    SavePosition(projectFile, width(), height());
    const std::string section = SectionName();
    IniWriteInteger(projectFile, section, "colour", fillColour);
    IniWriteInteger(projectFile, section, "border colour", borderColour);
    IniWriteText(projectFile, section, "background", FurnitureBackgroundWord(background));
    IniWriteText(projectFile, section, "anchor", FurnitureAnchorWord(anchor));
    IniWriteText(projectFile, section, "border style", FurnitureBorderWord(borderStyle));
    // Called from the separate cases and not once before the switch, because the default case must
    // leave the stored "type" alone.
    auto type = [&] { IniWriteText(projectFile, section, "type", FurnitureTypeWord(kind)); };
    switch (kind) {
    case FurnitureTitle:
        type();
        IniWriteText(projectFile, section, "title", title);
        IniWriteText(projectFile, section, "font", fontName);
        IniWriteYesNo(projectFile, section, "bold", bold);
        IniWriteYesNo(projectFile, section, "italic", italic);
        IniWriteInteger(projectFile, section, "font colour", fontColour);
        IniWriteInteger(projectFile, section, "text effect", textEffect);
        break;
    case FurnitureBitmap:
    case FurnitureEmf:
    case FurnitureRtf:
    case FurnitureDoc:
        type();
        IniWriteText(projectFile, section, "filename", fileName);
        break;
    case FurnitureScaleBar:
        type();
        IniWriteInteger(projectFile, section, "scale choice", choice);
        break;
    case FurnitureNorth:
        type();
        IniWriteInteger(projectFile, section, "north choice", choice);
        break;
    // The text blocks of the panel are not written here; only its type is.
    case FurnitureRtfPanel:
        type();
        break;
    case FurnitureBullsEye:
        type();
        IniWriteInteger(projectFile, section, "eye choice", choice);
        break;
    case FurnitureLocationMap:
    case FurnitureGeo:
    case FurnitureMap:
        type();
        IniWriteText(projectFile, section, "filename", BoxFileForSave(projectFile));
        break;
    case FurnitureZoom:
        type();
        IniWriteText(projectFile, section, "filename", BoxFileForSave(projectFile));
        // Passes the current flag back in, so saving does not change `lookChanged`.
        SaveZoomState(projectFile, lookChanged);
        break;
    case FurnitureButton:
        type();
        // Only the title is written; the count and the "button" keys in the section stay as they
        // are.
        IniWriteText(projectFile, section, "title", title);
        break;
    default: // a legend keeps the "type" and keys already in the section
        break;
    }
}
