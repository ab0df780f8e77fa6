// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nScript.h"

#include "layout/nPrintBase2.h"

#include "base/ProcessRequest.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nDefault_recent.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "data/nIniFile.h"
#include "layout/nFrame.h"
#include "platform/FileSystem.h"
#include "platform/MetafilePlayer.h"
#include "raster/nbRead.h"
#include "render/ProjectFile.h"
#include "render/nLookUp.h"
#include "styles/nEmf.h"
#include "styles/nMeta.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// Draws map and page projects to a canvas, an image file or a metafile. `ScriptDraw` serves a
// canvas or the image a project names, while `GeoToEMF` makes a metafile that
// `RenderProjectToImage` and `PreviewPageEmf` build on, both with scratch files in the temporary
// folder. Drawing relies on program-wide state, such as `DrawingScale`, `PaintNoLabels` and the
// composition bitmap, so changed values have to be put back. Messages are let run in the middle of
// a drawing, and the list of active drawings keeps a request that arrives then from painting into
// a target already in use.
constexpr int kPageProject = 4;
constexpr int kDegreeProjection = 100;
constexpr double kMetresPerDegree = 111333;
constexpr double kPagePixelsPerMM = 10;

enum ImageKind : int { ImageNone = 0, ImageBitmap = 1, ImageJpeg = 2, ImageTiff = 3, ImageMetafile = 10 };

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// The projection code of [projection]: the program writes it as "projection code"; projects of
// older writers hold "code".
int32_t ProjectionCodeOf(const TmyIniFile& project) {
    // The newer key wins whenever it is found, even if its value then reads as 0.
    if (ProjectValue(project, "projection", "projection code"))
        return ProjectColourOr(project, "projection", "projection code", 0);
    return ProjectColourOr(project, "projection", "code", 0);
}

// The wait cursor for the time of a drawing, where there is a screen.
class WaitCursor {
public:
    // A plain QCoreApplication has no cursor to set. The answer is kept so that the destructor
    // restores exactly when the constructor has set: Qt stacks override cursors, and each one set
    // needs one restore.
    WaitCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor() {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

// Handling events can lead back into `ScriptDraw` before the running drawing has ended; the list
// of active drawings is there for that case.
void LetMessagesRun() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// The output kind of an image name: the last of ".bmp", ".jpg", ".tif", ".emf" it holds.
int ImageKindOf(const std::string& imageName) {
    // The tests look anywhere in the name, not just at its end, and a later test overrides an
    // earlier one: "old.tif.jpg" gives `ImageTiff`.
    const std::string lower = LowerText(imageName);
    int kind = ImageNone;
    if (lower.find(".bmp") != std::string::npos)
        kind = ImageBitmap;
    if (lower.find(".jpg") != std::string::npos)
        kind = ImageJpeg;
    if (lower.find(".tif") != std::string::npos)
        kind = ImageTiff;
    if (lower.find(".emf") != std::string::npos)
        kind = ImageMetafile;
    return kind;
}

// A view box on the ground: its edges and metres per pixel.
struct ViewBox {
    double leftX, bottomY, rightX, topY, metresPerPixel;
};

// Writes the picture as the bitmap, TIFF or JPEG file its name's type asks for, as 24-bit
// colour, with its position by the calibration mode of the raster reader front (none, trailer,
// world file or GeoTIFF tags); false when the image or its position could not be written.
bool SaveRasterImage(const QImage& picture, const std::string& file, int calibration, const ViewBox& box) {
    TbmRead writer;
    return writer.SaveBitmap(picture.convertToFormat(QImage::Format_RGB888), file, box.leftX, box.bottomY,
                             box.rightX, box.topY, box.metresPerPixel, calibration);
}

// One drawing asked of `ScriptDraw`.
struct DrawRequest {
    // Held as a bare pointer, so the canvas must live until a queued request has been drawn; the
    // texts are held as copies.
    platform::DeviceContext* canvas;
    int left, top, width, height;
    std::string projectFile;
    platform::WindowId ownerWindow;
    std::string lineFile;
    bool drawDirect;
    TafterLayer afterLayer;
};

// The targets being drawn (a canvas, or the image file of a drawing without one), and the
// drawing asked for each of them meanwhile; the latest ask wins.
struct ActiveDrawing {
    std::string target;
    std::optional<DrawRequest> queued;
};
std::vector<ActiveDrawing> ActiveDrawings;

// The key that tells whether two requests paint the same thing. A canvas is known by its address,
// an image by its lower-case name, so two projects that name "Map.bmp" and "map.bmp" share one
// target.
std::string TargetOf(const DrawRequest& request) {
    if (request.canvas != nullptr) {
        std::ostringstream text;
        text << "canvas:" << static_cast<const void*>(request.canvas);
        return text.str();
    }
    const TmyIniFile project(request.projectFile);
    return "image:" + LowerText(ProjectText(project, "map", "image"));
}

void DrawOnce(const DrawRequest& request) {
    const WaitCursor cursor;
    const TdrawingScale saved = DrawingScale;
    const std::string& projectFile = request.projectFile;
    const TmyIniFile project(projectFile);

    double metresPerPixel = ProjectDoubleOr(project, "map", "metres per pixel", 0);
    if (metresPerPixel == 0)
        ShowError("ScriptDraw: " + projectFile + "\r" + ProjectText(project, "map", "metres per pixel"));
    const double centreX = ProjectDoubleOr(project, "map", "centre x", 0);
    const double centreY = ProjectDoubleOr(project, "map", "centre y", 0);
    const double pixelsPerMM = ProjectPixelsPerMM(project, PixelsPerMM());
    // Projection code 100 at 10 pixels per mm counts the ground in degrees: 111.333 metres per
    // pixel become 0.001 degrees. This must come before the scale and the extents, which are
    // worked out from the changed value.
    if (ProjectionCodeOf(project) == kDegreeProjection && pixelsPerMM == 10)
        metresPerPixel /= kMetresPerDegree;
    // The scale's denominator: 2.5 metres per pixel at 10 pixels per mm gives 2.5 * 1000 * 10 =
    // 25000, that is 1:25000.
    const double scale = metresPerPixel * 1000 * pixelsPerMM;
    const platform::CanvasRect rect{request.left, request.top, request.left + request.width,
                                    request.top + request.height};

    platform::DeviceContext* dc = request.canvas;
    std::unique_ptr<Tmeta> page;
    QImage bitmap;
    std::unique_ptr<platform::PainterCanvas> bitmapCanvas;
    std::string imageName;
    int kind = ImageNone;
    // Without a canvas the image name picks the surface. For a name of no known type `dc` stays
    // null, and both the drawing and the saving are passed over.
    if (dc == nullptr) {
        imageName = ProjectText(project, "map", "image");
        kind = ImageKindOf(imageName);
        if (kind == ImageBitmap || kind == ImageJpeg || kind == ImageTiff) {
            // A QImage without width or height would be null and could not be painted on, hence at
            // least one pixel each way.
            bitmap = QImage(std::max(1, request.width), std::max(1, request.height), QImage::Format_RGB32);
            bitmap.fill(Qt::white);
            bitmapCanvas = std::make_unique<platform::PainterCanvas>(&bitmap);
            dc = bitmapCanvas.get();
        } else if (kind == ImageMetafile) {
            page = Tmeta::CreateForPrinter();
            // Ten pixels make one unit of page size, in step with the scale of 10: 2100 pixels
            // give a width of 210.
            page->Width = (request.left + request.width) / 10.0;
            page->Height = (request.top + request.height) / 10.0;
            page->Scale = 10;
            page->MappingKind = 1;
            dc = &page->PageCanvas();
        }
    }
    // Removed once, ahead of the backgrounds and the project itself, which are all given this same
    // name; removing it between them would drop what an earlier one had put there.
    if (!request.lineFile.empty())
        DeleteFileIfThere(request.lineFile);

    if (dc != nullptr) {
        // Data layers are styled and labelled from the view's extent.
        const double halfWidth = request.width * metresPerPixel / 2;
        const double halfHeight = request.height * metresPerPixel / 2;
        // Turns a thrown error into false. The result is ignored for a background; for the project
        // itself it brings a message, and the drawing still goes ahead.
        const auto prepare = [&](const std::string& file) {
            try {
                return PrepareDataLayers(file, centreX - halfWidth, centreY - halfHeight, centreX + halfWidth,
                                         centreY + halfHeight, scale);
            } catch (const std::exception&) {
                return false;
            }
        };
        // The lower of the stated count and the highest section present: a count of 1000 with
        // sections up to 3 makes three rounds.
        const int backgrounds = std::min(ProjectColourOr(project, "map", "backgrounds", 0),
                                         HighestNumberedSection(project, "map-background "));
        for (int i = 1; i <= backgrounds; ++i) {
            const std::string background =
                ReadProjectPath(projectFile, "map-background " + std::to_string(i), "filename");
            // Backgrounds go first so that the project lies over them. They get furniture mode 0
            // and no after-layer call, which are kept for the project itself.
            prepare(background);
            DrawProject(*dc, background, rect, centreX, centreY, scale, pixelsPerMM, request.ownerWindow, 0,
                        request.drawDirect, request.lineFile, nullptr);
        }
        if (!prepare(projectFile))
            InformUser("Redraw failed [2]");
        LetMessagesRun();
        try {
            DrawProject(*dc, projectFile, rect, centreX, centreY, scale, pixelsPerMM, request.ownerWindow,
                        ProjectFurnitureMode(project), request.drawDirect, request.lineFile,
                        request.afterLayer);
        } catch (const std::exception&) {
            InformUser("Redraw failed [3]");
        }
        LetMessagesRun();
    }

    if (kind == ImageMetafile && page) {
        if (!page->SavePage(imageName))
            ShowError(page->FileError());
    }
    // The picture goes to the named file in its own format, with a calibration trailer of the
    // view drawn.
    if ((kind == ImageBitmap || kind == ImageJpeg || kind == ImageTiff) && !bitmap.isNull()) {
        // The ground edges come from the same centre, size and metres per pixel as the drawing, so
        // the position stored with the image matches its pixels.
        const double halfWidth = request.width * metresPerPixel / 2;
        const double halfHeight = request.height * metresPerPixel / 2;
        const ViewBox box{centreX - halfWidth, centreY - halfHeight, centreX + halfWidth,
                          centreY + halfHeight, metresPerPixel};
        if (!SaveRasterImage(bitmap, imageName, TbmRead::SaveTrailer, box))
            ShowError("ScriptDraw: " + imageName + " cannot be written");
    }
    DrawingScale.pixelsPerMM = saved.pixelsPerMM;
    DrawingScale.mmPerPixel = saved.mmPerPixel;
}

} // namespace

void ScriptDraw(platform::DeviceContext* canvas, int left, int top, int width, int height,
                const std::string& projectFile, platform::WindowId ownerWindow, const std::string& lineFile,
                bool drawDirect, const TafterLayer& afterLayer) {
    // Kept by value because a queued request is drawn after this call has returned to its caller.
    DrawRequest request{canvas,      left,        top,      width,      height,
                        projectFile, ownerWindow, lineFile, drawDirect, afterLayer};
    const std::string target = TargetOf(request);
    // Reached with a match when an event handled during a drawing asks for the same target again.
    // The call then returns at once with nothing drawn yet; the outer call below does the work.
    for (auto& active : ActiveDrawings) {
        if (active.target == target) {
            active.queued = std::move(request);
            return;
        }
    }
    ActiveDrawings.push_back({target, std::nullopt});
    // One round for each drawing: if three requests arrive during the first, they overwrite one
    // another in the single slot and just the last gets a second round.
    for (;;) {
        try {
            DrawOnce(request);
        } catch (const std::exception&) {
            // A background project failed past its painters' guards; the entry must still go.
            InformUser("Redraw failed [3]");
        }
        // The entry is looked up afresh: drawings of other targets may have come and gone.
        auto active = std::find_if(ActiveDrawings.begin(), ActiveDrawings.end(),
                                   [&](const ActiveDrawing& entry) { return entry.target == target; });
        if (active->queued) {
            request = std::move(*active->queued);
            // Moving the value out leaves the optional still engaged, so without the reset the
            // loop would find a queued drawing again and never end.
            active->queued.reset();
            continue;
        }
        ActiveDrawings.erase(active);
        break;
    }
}

// Errors thrown inside are caught and shown with the last step reached, and nothing is returned,
// so a caller has to look for the file. The height passed in is not used: it is worked out from
// the width and the proportions of the box. For a page project the width, the far corner and the
// pixels per mm are replaced too.
void GeoToEMF(const std::string& projectFile, const std::string& emfFile, int width, int height,
              bool withLabels, double x1, double y1, double x2, double y2, double pixelsPerMM) {
    const WaitCursor cursor;
    std::string step = "a";
    const bool noLabels = PaintNoLabels;
    try {
        if (ProjectKind(projectFile) == kPageProject) {
            // Paper sizes are in millimetres and the box in metres: 210 by 297 gives 0.21 by
            // 0.297, a width of 2100 pixels and later a height of 2970. The near corner stays as
            // given, so the box covers exactly the paper when x1 and y1 are 0.
            x2 = IniDoubleOr(projectFile, "project", "paper width", 0) / 1000;
            y2 = IniDoubleOr(projectFile, "project", "paper height", 0) / 1000;
            pixelsPerMM = kPagePixelsPerMM;
            width = Rounded(x2 * 10000);
        }
        step = "b";
        // A float division by zero raises nothing here: a box without width or height is caught
        // before it makes an endless height.
        if (x2 - x1 == 0 || y2 - y1 == 0 || width <= 0)
            throw std::runtime_error("empty box");
        // Keeps pixels square on the ground: 800 pixels across a box of 4000 by 3000 metres give a
        // height of 600.
        height = Rounded(width / ((x2 - x1) / (y2 - y1)));
        if (height <= 0)
            throw std::runtime_error("empty box");
        const double centreX = (x1 + x2) / 2;
        const double centreY = (y1 + y2) / 2;
        const double metresPerPixel = (x2 - x1) / width;
        const platform::CanvasRect rect{0, 0, width, height};
        step = "c";
        std::unique_ptr<Tmeta> page = Tmeta::CreateForPrinter();
        page->Width = width / 10.0;
        page->Height = height / 10.0;
        page->Scale = 10;
        page->MappingKind = 1;
        platform::DeviceContext* canvas = &page->PageCanvas();
        step = "d";
        // With composition printing on, the page is drawn into the composition bitmap at its
        // resolution and the metafile is left blank at the page's size.
        std::unique_ptr<platform::PainterCanvas> bitmapCanvas;
        platform::CanvasRect target = rect;
        double targetPixelsPerMM = pixelsPerMM;
        if (CompositionResolution > 0) {
            const double resolution = CompositionResolution;
            // The resolution counts pixels per unit of page size: a width of 210 at 20 gives 4200
            // pixels.
            const int bitmapWidth = Rounded(page->Width * resolution);
            const int bitmapHeight = Rounded(page->Height * resolution);
            CompositionBitmap = std::make_unique<QImage>(std::max(bitmapWidth, 1), std::max(bitmapHeight, 1),
                                                         QImage::Format_RGB888);
            // A QImage that cannot get its memory is null. The drawing then goes on into the
            // metafile canvas, as if composition were off.
            if (CompositionBitmap->isNull()) {
                FreeCompositionBitmaps();
                ShowError("Insuffiient memory to create the print bitmap");
            } else {
                CompositionBitmap->fill(Qt::white);
                bitmapCanvas = std::make_unique<platform::PainterCanvas>(CompositionBitmap.get());
                canvas = bitmapCanvas.get();
                target = platform::CanvasRect{0, 0, CompositionBitmap->width(), CompositionBitmap->height()};
                targetPixelsPerMM = resolution;
            }
        } else {
            // Drops bitmaps left from an earlier page, which would otherwise pass for this one's.
            FreeCompositionBitmaps();
        }
        // The same ground on the bitmap's pixels as on the metafile's.
        const double targetScale = metresPerPixel * width / target.Width() * targetPixelsPerMM * 1000;
        step = "e";
        // A program-wide switch; the value found on entry is put back both at the end and in the
        // error branch.
        PaintNoLabels = !withLabels;
        // The two branches differ in the furniture mode handed on: 1 for a page project, 0 for the
        // others.
        if (ProjectKind(projectFile) == kPageProject) {
            DrawProject(*canvas, projectFile, target, centreX, centreY, targetScale, targetPixelsPerMM, 0, 1, false,
                        "", nullptr);
            step = "e1";
        } else {
            DrawProject(*canvas, projectFile, target, centreX, centreY, targetScale, targetPixelsPerMM, 0, 0, false,
                        "", nullptr);
            step = "e2";
        }
        step = "f";
        if (bitmapCanvas) {
            // The painter has to let go of the bitmap before the preview is made from it.
            bitmapCanvas.reset();
            MakeCompositionPreview();
        }
        step = "g";
        // The page is closed before it is saved, so that the file gets the finished recording.
        page->EndPage();
        step = "g1";
        if (!page->SavePage(emfFile))
            throw std::runtime_error(page->FileError());
        step = "g2";
        page.reset();
        step = "g3";
        PaintNoLabels = noLabels;
        step = "h";
    } catch (const std::exception&) {
        PaintNoLabels = noLabels;
        ShowError("nScript GeoToEMF error: " + step);
    }
}

// Each target type starts from one metafile in the temporary folder: a raster target has it played
// into a picture, a metafile target gets its bytes. The box is laid about the centre: 800 pixels
// at 5 metres per pixel reach 2000 metres to either side.
bool RenderProjectToImage(const std::string& projectFile, const std::string& targetFile, int width,
                          double centreX, double centreY, double metresPerPixel, int height,
                          double pixelsPerMM, bool withLabels, const std::string& calibration) {
    const double leftX = centreX - width * metresPerPixel / 2;
    const double bottomY = centreY - height * metresPerPixel / 2;
    const double rightX = centreX + width * metresPerPixel / 2;
    const double topY = centreY + height * metresPerPixel / 2;
    const int32_t type = FileTypeOf(targetFile);
    const bool raster = type == FileTypeBitmap || type == FileTypeTiff || type == FileTypeJpeg;
    if (!raster && type != FileTypeMetafile)
        return false;
    const std::string word = LowerText(calibration);
    // An unlisted or empty word leaves the image without a position.
    const int mode = word == "mm"        ? TbmRead::SaveTrailer
                     : word == "world"   ? TbmRead::SaveWorldFile
                     : word == "geotiff" ? TbmRead::SaveGeoTiff
                                         : TbmRead::SaveUncalibrated;
    // The old target stays until the new picture is whole; the scratch file of an earlier render
    // must not pass for this one's.
    const std::string image = TempFolder() + "image.emf";
    DeleteFileIfThere(image);
    GeoToEMF(projectFile, image, width, height, withLabels, leftX, bottomY, rightX, topY, pixelsPerMM);
    // `GeoToEMF` gives no result, so the missing file is the sign that it failed.
    if (!FileIsThere(image))
        return false;
    if (raster) {
        platform::EnhancedMetafile metafile;
        std::string message;
        if (!metafile.LoadFromFile(image, message) || width <= 0 || height <= 0)
            return false;
        // The box was made from this same width and height, so for a map project the metafile has
        // the same proportions and is not stretched.
        return SaveRasterImage(platform::RenderMetafile(metafile, width, height), targetFile, mode,
                               {leftX, bottomY, rightX, topY, metresPerPixel});
    }
    std::ifstream input(platform::NativePath(image), std::ios::binary);
    std::ostringstream bytes;
    bytes << input.rdbuf();
    // Reading through `rdbuf` leaves the state of the input stream alone, so what this test
    // catches is a file that did not open.
    if (!input.good() && !input.eof())
        return false;
    return platform::ReplaceFileContent(targetFile, bytes.str());
}

// Puts the map project into the page's free map box and returns the number of that box. With no
// free box the number stays 0, and the values are written to section "Map-box 0".
int SetPreviewMapBox(const std::string& pageCopy, const std::string& mapProject, double previewScale) {
    int box = 0;
    const int boxes = std::min(IniColourOr(pageCopy, "Map", "boxes", 0),
                               HighestNumberedSection(TmyIniFile(pageCopy), "map-box "));
    for (int n = 1; n <= boxes; ++n) {
        const std::string section = "Map-box " + std::to_string(n);
        std::string type, filename;
        IniLower(pageCopy, section, "type", type);
        IniText(pageCopy, section, "filename", filename);
        // Free means of type "geo" with no file named or "none". The search runs on after a match,
        // so with boxes 1 and 3 free it is 3 that is filled.
        if (type == "geo" && (filename.empty() || filename == "none"))
            box = n;
    }
    const std::string section = "Map-box " + std::to_string(box);
    std::string value;
    IniText(mapProject, "Map", "centre x", value);
    IniWriteText(pageCopy, section, "frame-preview x", value);
    IniText(mapProject, "Map", "centre y", value);
    IniWriteText(pageCopy, section, "frame-preview y", value);
    IniText(mapProject, "Map", "scale", value);
    IniWriteText(pageCopy, section, "frame-preview scale", value);
    // Written after the project's own scale to the same key, so `previewScale` is the value that
    // stays.
    IniWriteText(pageCopy, section, "frame-preview scale", FormatReal(6, previewScale));
    IniWriteText(pageCopy, section, "filename", mapProject);
    return box;
}

// Works on a scratch copy, since filling the map box writes into the page file and the template
// must stay as it is. When the copy cannot be made it returns without a metafile.
void PreviewPageEmf(const std::string& mapProject, const std::string& pageTemplate,
                    const std::string& emfFile, double previewScale) {
    const std::string copy = TempFolder() + "tempgeo.geo";
    DeleteFileIfThere(copy);
    if (!CopyFileChecked(pageTemplate, copy))
        return;
    const int paperWidth = Rounded(IniDoubleOr(copy, "project", "paper width", 0) * 10);
    const int paperHeight = Rounded(IniDoubleOr(copy, "project", "paper height", 0) * 10);
    SetPreviewMapBox(copy, mapProject, previewScale);
    // The four zeros are the box. For a page project `GeoToEMF` sets the far corner from the paper
    // size in the copy; a template of another kind would end in its "empty box" error.
    GeoToEMF(copy, emfFile, paperWidth, paperHeight, true, 0, 0, 0, 0, kPagePixelsPerMM);
    DeleteFileIfThere(copy);
}

void FrameToEmf(const std::string& frameFile, const std::string& emfFile, const std::string& borderStyle,
                double paperWidth, double paperHeight, double margin, double centreX, double centreY, double scale,
                double borderWidth) {
    const std::string word = LowerText(borderStyle);
    // An unlisted or empty word gives 1. The words are compared as spelled here, so "asymetric"
    // has to be written the same way in the input.
    const int borderCode = word == "none" ? 0 : word == "double" ? 2 : word == "asymetric" ? 3 : 1;
    Temf metafile;
    metafile.SetWidthMm(paperWidth);
    metafile.SetHeightMm(paperHeight);
    // The margin is taken off on both sides: 210 wide with a margin of 10 leaves 190.
    const double innerWidth = paperWidth - 2 * margin, innerHeight = paperHeight - 2 * margin;
    // Height goes before width and centre y before centre x, in this call and in `frame.Draw`;
    // since all are doubles, a swapped pair would compile unnoticed.
    DrawPageMapWithBorder(metafile.Canvas(), frameFile, std::string(), borderCode, borderWidth, innerHeight,
                          innerWidth, margin, margin, kPagePixelsPerMM, scale, centreY, centreX);
    // The frame definition's own decorations, when it defines a frame.
    Tframerec frame(frameFile, "Frame");
    // Drawn after the map, so the decorations lie on top of it.
    if (frame.type > 0)
        frame.Draw(metafile.Canvas(), innerHeight, innerWidth, margin, margin, kPagePixelsPerMM, scale, centreY,
                   centreX);
    if (!metafile.SaveToFile(emfFile))
        ShowError(metafile.FileError());
}

// The result is false whatever became of the request, so it tells the caller nothing about
// success.
bool RunFileInfoRequest(const std::string& processFile) {
    RunProcessRequest(processFile);
    return false;
}
