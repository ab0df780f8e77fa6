// SPDX-License-Identifier: GPL-3.0-or-later
// The map frame's renders away from the map panel: screen images of the view or of a dragged
// box (metafiles, the clipboard, the metafile left for a caller), extracts of the vector layers
// to a drawing file, and drawings onto a canvas that a drawing request names in "process.ini".
#include "app/nMapFrame.h"

#include "app/ExtractLayersToDrawing.h"
#include "app/nMapPanel.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "data/ndDataPick.h"
#include "layout/nDlgSVG.h"
#include "layout/nGoogleLt.h"
#include "layout/nPrnRaster.h"
#include "live/TliveLay.h"
#include "platform/CanvasTable.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "raster/ab_File.h"
#include "render/nScript.h"
#include "styles/nEmf.h"

#include <QCursor>
#include <QPainter>
#include <QGuiApplication>
#include <QRect>

#include <cmath>
#include <filesystem>
#include <optional>

namespace {

using enum TMapFrame::TimageKind;

constexpr int kImagePickerSlot = 5;
constexpr int kRequestMapBox = 1;
// Metafile units per millimetre, and the pixels per millimetre a metafile is drawn at.
constexpr double kUnitsPerMM = 10;
constexpr double kMetafilePixelsPerMM = 10;
// SVG pages are drawn this much finer than the screen.
constexpr double kSvgFineness = 30;

// What each kind of image needs that this program does not have yet; a kind that waits is
// refused as not carried out, naming it.
struct TwaitingKind {
    int kind;
    const char* waitsFor;
};
constexpr TwaitingKind kWaitingKinds[] = {
    {kImagePagePrint, "the page print dialog (ShowPagePrintDialog)"},
    {kImagePolygonDrawing, "the polygon builder (Tpolymake)"},
};

const char* WaitsFor(int kind) {
    for (const TwaitingKind& row : kWaitingKinds)
        if (row.kind == kind)
            return row.waitsFor;
    return nullptr;
}

class WaitCursor {
public:
    WaitCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor() {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

// Keys of one section as they stand, put back exactly (a key that was missing is removed
// again), so that a render leaves the project's view as it found it.
class TkeptKeys {
public:
    TkeptKeys(std::string file, std::string section, std::initializer_list<const char*> keys)
        : m_file(std::move(file)), m_section(std::move(section)) {
        for (const char* key : keys)
            m_values.emplace_back(key, platform::ReadProfileValue(m_file, m_section, key));
    }
    void Restore() const {
        for (const auto& [key, value] : m_values) {
            if (value)
                platform::WritePrivateProfileString(m_section, key, *value, m_file);
            else
                platform::DeleteProfileKey(m_file, m_section, key);
        }
    }

private:
    std::string m_file;
    std::string m_section;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_values;
};

// How one kind is drawn into the metafile.
struct TimageGeometry {
    double widthMm = 0;
    double heightMm = 0;
    double pixelsPerMM = kMetafilePixelsPerMM;
    double metresPerPixel = 0;
    double centreX = 0;
    double centreY = 0;
    bool furniture = false;
};

TimageGeometry ImageGeometryOf(const std::string& workingCopy, int kind, int height, int width,
                               double metresPerPixel, double top, double right, double bottom, double left) {
    TimageGeometry geometry;
    const double screen = PixelsPerMM();
    if (kind == kImagePageMetafile || kind == kImagePageBitmap) {
        // The paper size is kept in millimetres; the page is drawn in metres of paper.
        const double paperWidth = IniDoubleOr(workingCopy, "Project", "paper width", 0) / 1000;
        const double paperHeight = IniDoubleOr(workingCopy, "Project", "paper height", 0) / 1000;
        geometry.widthMm = paperWidth * 1000;
        geometry.heightMm = paperHeight * 1000;
        geometry.centreX = paperWidth / 2;
        geometry.centreY = paperHeight / 2;
        geometry.metresPerPixel = 0.0001;
        geometry.furniture = true;
        return geometry;
    }
    geometry.centreX = (left + right) / 2;
    geometry.centreY = (top + bottom) / 2;
    if (kind == kImageActiveSvg || kind == kImagePassiveSvg) {
        geometry.pixelsPerMM = screen * kSvgFineness;
        geometry.metresPerPixel = metresPerPixel / kSvgFineness;
        geometry.widthMm = kSvgFineness * width;
        geometry.heightMm = kSvgFineness * height;
        return geometry;
    }
    geometry.metresPerPixel = metresPerPixel * screen / kMetafilePixelsPerMM;
    geometry.widthMm = std::round(width / screen);
    geometry.heightMm = std::round(height / screen);
    geometry.furniture =
        kind == kImageBitmap || kind == kImageMetafile || kind == kImageClipboard || kind == kImageForCaller;
    return geometry;
}

// The live layer over the map in the metafile, through its own project file, which gets the
// metafile's view for the time of the drawing. It is drawn about the image's centre, as the map
// is: a dragged box shows the live objects of that box.
void DrawLiveOnImage(TliveLay& layer, int kind, Temf& metafile, const TimageGeometry& geometry,
                     int canvasWidth, int canvasHeight, double screenMetresPerPixel) {
    const std::string live = layer.ProjectFile();
    const TkeptKeys centre(live, "Map", {"centre x", "centre y"});
    IniWriteReal6(live, "Map", "pixels per mm", geometry.pixelsPerMM);
    IniWriteExtended(live, "Map", "metres per pixel", geometry.metresPerPixel);
    std::string label;
    if (kind == kImageSymbol) {
        // A symbol carries no labels.
        IniText(live, "Map-layer 1", "label", label);
        IniWriteText(live, "Map-layer 1", "label", "no label");
        IniWriteText(live, "Map-layer 1", "mode", "-1");
    } else if (kind == kImagePageMetafile) {
        IniWriteText(live, "Map-layer 1", "mode", "-1");
    }
    IniWriteReal6(live, "Map", "centre x", geometry.centreX);
    IniWriteReal6(live, "Map", "centre y", geometry.centreY);
    ScriptDraw(&metafile.Canvas(), 0, 0, canvasWidth, canvasHeight, live, 0, "", false, {});
    if (kind == kImageSymbol)
        IniWriteText(live, "Map-layer 1", "label", label);
    centre.Restore();
    // The live layer is drawn in its own mode again on the panel.
    if (kind == kImageSymbol || kind == kImagePageMetafile)
        IniWriteText(live, "Map-layer 1", "mode", "-2");
    IniWriteExtended(live, "Map", "metres per pixel", screenMetresPerPixel);
    IniWriteReal6(live, "Map", "pixels per mm", PixelsPerMM());
}

// The map panel's picture of w x h pixels as the geo-referenced image "google.tif", handed to
// the overlay writer: into a chosen ".kmz" (or ".kml") file, or opened in the globe viewer.
bool EarthOverlay(TMapPanel* panel, TgLL& converter, int kind, int height, int width, double metresPerPixel,
                  double bottom, double left) {
    std::string target;
    if (kind == kImageEarthOverlay && !ChooseSaveFile(kImagePickerSlot, target, "kmz,kml"))
        return false;
    const QImage* shown = panel ? panel->ShownPicture() : nullptr;
    if (shown == nullptr && panel != nullptr)
        shown = &panel->Picture();
    if (shown == nullptr || shown->isNull()) {
        ShowError("There is no map picture to make the overlay from");
        return false;
    }
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.drawImage(0, 0, *shown);
    }
    const std::string image = TempFolder() + "google.tif";
    TbitmapFile writer;
    if (!writer.SaveImage(image, picture, TbitmapFile::GeoTiffMode, metresPerPixel, bottom, left)) {
        ShowError("The map picture could not be written to " + image);
        return false;
    }
    TgoogleLt overlay;
    overlay.Converter = &converter;
    overlay.SetImage(image);
    const bool written = kind == kImageEarthOverlay
                             ? overlay.WriteOverlay(target, std::filesystem::path(target).stem().string(), 65)
                             : overlay.ViewInViewer("Kartolo View");
    if (!written && !overlay.Error().empty())
        ShowError(overlay.Error());
    DeleteFileIfThere(image);
    return written;
}

} // namespace

void TMapFrame::SaveScreenImage(int kind) {
    if (kind == kImageActiveSvg)
        DrawingOutputMode = 2;
    else if (kind == kImagePassiveSvg)
        DrawingOutputMode = 1;
    RenderImage(kind, PanelHeight(), PanelWidth(), viewTop, viewRight, viewBottom, viewLeft);
    DrawingOutputMode = 0;
}

void TMapFrame::ExtractBox(const QRect& pixels, double x1, double y1, double x2, double y2) {
    const bool liveContent = m_live && m_live->HasContent();
    if (IniDoubleOr(workingCopy, "Map", "layers", 0) <= 0 && !liveContent) {
        ShowError("No layers present");
        return;
    }
    // The kinds this program can make; the polygon extract waits for the polygon builder.
    const TTaggedList items = {
        {"Enhanced Metafile (emf)", kImageMetafile},
        {"As bitmap (bmp,tif,jpg)", kImageBitmap},
        {"To clipboard (emf format)", kImageClipboard},
        {"Kartolo Drawing (dra)", kImageDrawing},
    };
    int kind = -1;
    if (!PickFromList("Type of extract", items, kind))
        return;
    RenderImage(kind, pixels.height(), pixels.width(), std::max(y1, y2), std::max(x1, x2), std::min(y1, y2),
                std::min(x1, x2));
}

bool TMapFrame::RenderImage(int kind, int height, int width, double top, double right, double bottom,
                            double left) {
    if (const char* waiting = WaitsFor(kind)) {
        ShowError("Screen image " + std::to_string(kind) + " not carried out: waits for " + waiting);
        return false;
    }
    if (kind == kImageEarthOverlay || kind == kImageEarthView)
        return EarthOverlay(m_panel, Converter(), kind, height, width, MetresPerPixel(), bottom, left);
    const std::string preview = TempFolder() + "preview.emf";
    if (kind == kImageDrawing) {
        std::string target;
        if (!ChooseSaveFile(kImagePickerSlot, target, "dra"))
            return false;
        const WaitCursor cursor;
        const std::string live = m_live && m_live->HasContent() ? m_live->LiveDrawing() : std::string();
        if (!ExtractLayersToDrawing(workingCopy, live, target, left, bottom, right, top)) {
            ShowError("The extract could not be written to " + target);
            return false;
        }
        return true;
    }

    std::optional<WaitCursor> cursor(std::in_place);
    const double metresPerPixel = MetresPerPixel();
    const TkeptKeys view(workingCopy, "Map", {"centre x", "centre y", "metres per pixel", "pixels per mm"});
    const TimageGeometry geometry =
        ImageGeometryOf(workingCopy, kind, height, width, metresPerPixel, top, right, bottom, left);
    if (kind == kImageBitmap || kind == kImageMetafile || kind == kImageForCaller)
        CurrentScaleValue = metresPerPixel * PixelsPerMM() * 1000;
    IniWriteReal6(workingCopy, "Map", "centre x", geometry.centreX);
    IniWriteReal6(workingCopy, "Map", "centre y", geometry.centreY);
    IniWriteInteger(workingCopy, "Map", "furniture mode", geometry.furniture ? 1 : 0);

    bool made = false;
    {
        Temf metafile;
        metafile.SetWidthMm(geometry.widthMm);
        metafile.SetHeightMm(geometry.heightMm);
        IniWriteReal6(workingCopy, "Map", "pixels per mm", geometry.pixelsPerMM);
        IniWriteExtended(workingCopy, "Map", "metres per pixel", geometry.metresPerPixel);
        const int canvasWidth = static_cast<int>(std::lround(kUnitsPerMM * geometry.widthMm));
        const int canvasHeight = static_cast<int>(std::lround(kUnitsPerMM * geometry.heightMm));
        ScriptDraw(&metafile.Canvas(), 0, 0, canvasWidth, canvasHeight, workingCopy, 0, "", false, {});
        view.Restore();
        if (m_live && m_live->HasContent())
            DrawLiveOnImage(*m_live, kind, metafile, geometry, canvasWidth, canvasHeight, metresPerPixel);
        metafile.CloseCanvas();
        made = metafile.SaveToFile(preview);
        if (!made)
            ShowError(metafile.FileError());
    }
    view.Restore();
    cursor.reset();

    if (made) {
        if (kind == kImageActiveSvg || kind == kImagePassiveSvg) {
            // The active page carries the objects' ids and data and asks for its choices.
            ExportSvg(preview, "", kind == kImageActiveSvg);
        } else if (kind == kImageMetafile || kind == kImagePageMetafile) {
            std::string target;
            if (ChooseSaveFile(kImagePickerSlot, target, "emf") &&
                !platform::CopyFileReplacing(preview, target))
                ShowError("The metafile could not be written to " + target);
        } else if (kind == kImageClipboard) {
            if (!CopyEmfFileToClipboard(preview))
                ShowError("The image could not be put on the clipboard");
        } else if (kind == kImageBitmap || kind == kImagePageBitmap) {
            // Twice the pixels of the box, placed at its bottom-left corner.
            const int imageWidth = 2 * width;
            ShowRasterExport(preview, imageWidth, (right - left) / imageWidth, bottom, left);
        }
    }
    if (kind != kImageSymbol && kind != kImageForCaller)
        DeleteFileIfThere(preview);
    return made;
}

void TMapFrame::DrawProcessRequest(int kind) {
    FlushIniCache();
    const std::string section = kind == kRequestMapBox ? "Map box" : "Map";
    std::string project = workingCopy;
    if (kind == kRequestMapBox)
        IniTextOr(processIni, section, "project", project, "");
    const std::string copy = TempFolder() + "tempgeo.geo";
    if (project.empty() || !platform::CopyFileReplacing(project, copy))
        return;
    for (const char* key : {"centre x", "centre y", "metres per pixel", "pixels per mm", "live layer"}) {
        std::string value;
        IniTextOr(processIni, section, key, value, "none");
        IniWriteText(copy, "Map", key, value);
    }
    // The handle names a canvas of this program's table; a number that names none draws nothing.
    std::string handle;
    IniTextOr(processIni, section, "canvas", handle, "0");
    platform::DeviceContext* canvas = nullptr;
    try {
        canvas = platform::CanvasOfHandle(std::stoull(handle));
    } catch (...) {
        canvas = nullptr;
    }
    if (canvas != nullptr) {
        const auto number = [&](const char* key) {
            return static_cast<int>(IniDoubleOr(processIni, section, key, 0));
        };
        ScriptDraw(canvas, number("left"), number("top"), number("width"), number("height"), copy, 0, "",
                   false, {});
    }
    DeleteFileIfThere(copy);
}
