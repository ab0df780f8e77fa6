// SPDX-License-Identifier: GPL-3.0-or-later
// The layer painter: the layers of one project, in order, each within its scale limits, with its
// alternate keys, mask, styles and hit records.
#include "render/dPaint.h"

#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "data/nIniFile.h"
#include "platform/MetafileCanvas.h"
#include "platform/MetafilePlayer.h"
#include "platform/Profile.h"
#include "platform/Screen.h"
#include "raster/LargeBitmap.h"
#include "render/ProjectFile.h"
#include "render/nLayFeat.h"
#include "render/nLookUp.h"
#include "render/nSurfDraw.h"
#include "render/npoly.h"
#include "styles/nEmf.h"
#include "styles/nMeta.h"
#include "styles/nStyleFile.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

std::string PaintLayerSection;

namespace {

using platform::CanvasRect;
using platform::DeviceContext;

constexpr int kMaskIntensityDefault = 75;
constexpr int32_t kFirstDataLayerStyle = 1000;
constexpr int32_t kDataPointStyle = 2000;
constexpr int kIntermediateScale = 10; // logical units per millimetre: one unit per pixel of the view

// The size of the last intermediate metafile: a view is mostly drawn again as it was, and the
// recording is given that much room at once (room is only reserved, not filled).
size_t LastIntermediateBytes = 0;
constexpr size_t kMostIntermediateRoom = size_t(256) << 20;

// The data layers, and every file the vector front reads: a layer that Add layer takes (a MIF,
// a line list) is drawn as the others are.
bool IsVectorType(int32_t type) {
    if (IsVectorFileType(type))
        return true;
    switch (type) {
    case FileTypeDrawing:
    case FileTypeLocation:
    case FileTypeShape:
    case FileTypeDxf:
    case FileTypeNtf:
    case FileTypeDbase:
    case FileTypeAccess:
    case FileTypeExcel:
    case FileTypeQuarrybook:
        return true;
    default:
        return false;
    }
}

bool IsRasterType(int32_t type) {
    switch (type) {
    case FileTypeBitmap:
    case FileTypeTiff:
    case FileTypeJpeg:
    case FileTypeIdrisiRaster:
    case FileTypeOrthoquad:
    case FileTypeEcw:
    case FileTypeJpeg2000:
    case FileTypeMrSid:
        return true;
    default:
        return false;
    }
}

// DXF layer names and NTF feature codes pick their objects' styles from the feature table.
bool IsFeatureCoded(int32_t type) {
    return type == FileTypeDxf || type == FileTypeNtf;
}

bool KeepsHitRecords(int32_t type) {
    return type == FileTypeDrawing || type == FileTypeLocation || type == FileTypeShape ||
           type == FileTypeDxf || type == FileTypeNtf;
}

int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// Where the layers are drawn: straight onto the caller's context, or into the intermediate
// metafile that is played into the caller's rectangle at the end.
class TlayerTarget {
public:
    TlayerTarget(DeviceContext& dc, const CanvasRect& rect, bool direct)
        : m_dc(dc), m_rect(rect), m_direct(direct) {
        m_local = CanvasRect{0, 0, rect.Width(), rect.Height()};
        if (direct) {
            m_savedMapping = dc.MappingState();
            MapUp();
            return;
        }
        DeleteFileIfThere(IntermediateFile());
        m_metafile = Tmeta::CreateForPrinter();
        m_metafile->Width = m_local.Width() / 10.0;
        m_metafile->Height = m_local.Height() / 10.0;
        m_metafile->Scale = kIntermediateScale;
        m_metafile->MappingKind = 2;
        m_metafile->PageCanvas().ReserveBytes(std::min(LastIntermediateBytes, kMostIntermediateRoom));
        LayerClipRect = m_local;
    }

    DeviceContext& Canvas() { return m_direct ? m_dc : m_metafile->PageCanvas(); }
    const CanvasRect& Local() const { return m_local; }
    bool Direct() const { return m_direct; }

    // y up from the bottom of the view, in pixels of the view.
    void MapUp() {
        if (m_direct)
            MapViewUp(m_dc, m_rect);
        else
            m_metafile->SetMapping(m_metafile->PageCanvas(), HundredthMmHeight(), 2);
    }
    // y down from the top of the view.
    void MapDown() {
        if (m_direct) {
            MapViewDown(m_dc, m_rect);
        } else {
            m_metafile->SetMapping(m_metafile->PageCanvas(), HundredthMmHeight(), 1);
        }
    }

    // Clean-up of the drawing: the intermediate metafile is played into the caller's rectangle.
    void Finish() {
        if (m_direct) {
            RestoreMapping();
            return;
        }
        m_metafile->EndPage();
        LastIntermediateBytes = m_metafile->Metafile().ByteSize();
        m_metafile->StretchDraw(m_dc, m_rect);
        platform::MetafileCanvas::KeepRoom(m_metafile->Metafile().ReleaseRecording());
        m_metafile.reset();
        DeleteFileIfThere(IntermediateFile());
    }

private:
    static std::string IntermediateFile() { return TempFolder() + "emf1.emf"; }
    int HundredthMmHeight() const { return m_local.Height() * 10; }
    void RestoreMapping() {
        m_dc.SetMapMode(m_savedMapping.mode);
        m_dc.SetWindowOrigin(m_savedMapping.windowOrigin.x, m_savedMapping.windowOrigin.y);
        m_dc.SetWindowExtent(m_savedMapping.windowExtent.x, m_savedMapping.windowExtent.y);
        m_dc.SetViewportOrigin(m_savedMapping.viewportOrigin.x, m_savedMapping.viewportOrigin.y);
        m_dc.SetViewportExtent(m_savedMapping.viewportExtent.x, m_savedMapping.viewportExtent.y);
    }

    DeviceContext& m_dc;
    CanvasRect m_rect;
    CanvasRect m_local;
    bool m_direct;
    platform::CanvasMapping m_savedMapping;
    std::unique_ptr<Tmeta> m_metafile;
};

// A vector layer drawn directly goes into a metafile of its own first, so that the panel never
// shows it half drawn; the layer is then copied onto the target at (0, 0) of the view.
void CopyLayerMetafile(TpixelMetafile& layer, TlayerTarget& target) {
    const platform::EnhancedMetafile& metafile = layer.Close();
    target.MapDown();
    platform::PlayMetafile(target.Canvas(), metafile, layer.Local());
    target.MapUp();
}

// The hit-record files of earlier drawings in the temporary folder, from one listing: a layer
// that keeps no records removes its old file, and knowing which are there spares the removal
// for each layer that never had one. Without the listing (`listed` false) every such layer
// removes its file.
class TearlierHitFiles {
public:
    explicit TearlierHitFiles(bool listed) : m_listed(listed) {
        if (!listed)
            return;
        for (std::string& name : platform::FolderEntries(TempFolder())) {
            if (name.rfind("layer", 0) == 0)
                m_names.insert(std::move(name));
        }
    }
    bool MayBeThere(const std::string& name) const { return !m_listed || m_names.count(name) != 0; }
    void Written(const std::string& name) {
        if (m_listed)
            m_names.insert(name);
    }

private:
    bool m_listed;
    std::unordered_set<std::string> m_names;
};

// The arguments of one call, read by every layer.
struct TlayerRun {
    const TmyIniFile& project;
    const std::string& projectFile;
    const CanvasRect& rect;
    double leftX, bottomY, rightX, topY;
    double metresPerPixel;
    double pixelsPerMM;
    double scale;
    platform::WindowId ownerWindow;
    int layerCount;
    // The project's units, read once and set again for each layer.
    TprojectUnits units;
    TprojectFolder& projectFolder;
    TearlierHitFiles& hitFiles;
};

// What one layer holds while it is drawn; `Finish` is its clean-up, also after a failure.
struct TlayerState {
    int number = 0;
    std::string section;
    int32_t fileType = 0;
    int maskMode = MaskNone;
    int maskIntensity = kMaskIntensityDefault;
    bool labelsVisible = true;
    int labelKind = LabelDisplay;
    bool repeat = false; // drawn a second time under the same number (mask modes 3 and 4)
    std::unique_ptr<THitRecordFile> hitRecords;
    std::unique_ptr<TpixelMetafile> layerMetafile;
    // The layer's files as found, in the order of their keys.
    struct File {
        std::string path;
        bool found = false;
    };
    std::vector<File> files;

    DeviceContext& LayerCanvas(TlayerTarget& target) {
        return layerMetafile ? layerMetafile->Canvas() : target.Canvas();
    }

    void Finish(TlayerTarget& target) {
        if (maskMode != MaskNone) {
            LayerCanvas(target).RemoveClip();
            target.Canvas().RemoveClip();
            if (maskMode == MaskLightened || maskMode == MaskDarkened)
                repeat = !repeat;
        }
        LayerMask = TlayerMask{};
        StyleTint = 0;
        LayerGrey = false;
        ClearAlternate();
        if (IsFeatureCoded(fileType))
            ClearFeatureTable();
        if (hitRecords) {
            hitRecords->Close();
            hitRecords.reset();
        }
        if (layerMetafile) {
            CopyLayerMetafile(*layerMetafile, target);
            layerMetafile.reset();
        }
        maskMode = MaskNone;
    }
};

// The template style of a vector layer: style 0 of its set, with the font and symbol of a data
// point layer.
TStyleRec LayerTemplate(const TlayerRun& run, const std::string& section, const std::string& styleSet,
                        int32_t styleNumber) {
    TStyleRec style;
    if (LowerText(styleSet) != "embed")
        ReadStyle(style, styleSet, 0);
    if (styleNumber >= kDataPointStyle) {
        const auto value = [&](const char* key) { return ProjectText(run.project, section, key); };
        if (value("font") != "none")
            style.SetFontName(value("font").substr(0, 24));
        if (value("font colour") != "none")
            style.SetLabelColour(static_cast<uint32_t>(ProjectColour(run.project, section, "font colour")));
        if (value("font size") != "none")
            style.SetLabelHeight(ProjectDoubleOr(run.project, section, "font size", 0));
        if (value("symbol size") != "none")
            style.SetSymbolSize(ProjectDoubleOr(run.project, section, "symbol size", 0));
        const int32_t code = styleNumber - kDataPointStyle;
        if (code >= 0 && code < 255)
            style.SetByte(StyleOffset::SymbolCode, static_cast<uint8_t>(code));
    }
    return style;
}

void DrawVectorLayerFile(const TlayerRun& run, TlayerState& layer, TlayerTarget& target,
                         const std::string& path, int fileIndex, int files) {
    const std::string& section = layer.section;
    const TmyIniFile& project = run.project;
    PaintLookUpFile.clear();
    PaintDataFile = DrawingOutputMode == 2 ? LayerDataFile(layer.number) : std::string();
    PaintLabelsFile = LayerLabelsFile(layer.number);
    const int32_t styleNumber = LayerStyleNumber(project, run.projectFile, section);
    std::string choice;
    ProjectLowerOr(project, section, "style choice", choice, "");
    if (choice == "look up")
        PaintLookUpFile = LayerPath(project, run.projectFile, section, "look up");
    else if (choice == "data" && styleNumber == -4)
        PaintLookUpFile = LayerLookUpFile(layer.number);
    std::string styleSet;
    LayerStyleFile(run.projectFile, section, styleSet);

    TvectorFileDrawing drawing;
    drawing.file = path;
    drawing.leftX = run.leftX;
    drawing.bottomY = run.bottomY;
    drawing.rightX = run.rightX;
    drawing.topY = run.topY;
    drawing.metresPerPixel = run.metresPerPixel;
    drawing.pixelsPerMM = run.pixelsPerMM;
    drawing.rectHeight = target.Local().Height();
    drawing.styleSet = styleSet;
    drawing.styleNumber = styleNumber;
    drawing.templateStyle = LayerTemplate(run, section, styleSet, styleNumber);
    drawing.hitAble = ProjectYesNo(project, section, "hit-able", false);
    drawing.labelsVisible = layer.labelsVisible;
    drawing.labelKind = layer.labelKind;
    drawing.showProgress = run.ownerWindow != 0;
    ProjectTextOr(project, section, "data layer table", drawing.dataLayerTable, "");
    ProjectTextOr(project, section, "data layer x col", drawing.dataLayerXColumn, "");
    ProjectTextOr(project, section, "data layer y col", drawing.dataLayerYColumn, "");
    ProjectTextOr(project, section, "data layer link", drawing.dataLayerLink, "");
    ProjectTextOr(project, section, "data layer style col", drawing.dataLayerStyleColumn, "");

    if (styleNumber >= kFirstDataLayerStyle) {
        // A data layer: its failure ends the painter (the project painter retries).
        drawing.rect = run.rect;
        drawing.database = LayerPath(project, run.projectFile, section, "database");
        ProjectTextOr(project, section, "table", drawing.table, "");
        ProjectTextOr(project, section, "data field", drawing.dataField, "");
        ProjectTextOr(project, section, "caption field", drawing.captionField, "");
        drawing.ignoreBoundingBox = ProjectYesNo(project, section, "ignore bounding box", false);
        drawing.bandsPresent = ProjectColourOr(project, section, "bands", 0) > 0;
        DrawVectorFile(layer.LayerCanvas(target), drawing);
        return;
    }
    PaintFilteredIds.clear();
    if (const auto ids = ProjectValue(project, section, "filtered ids"); ids && !ids->empty()) {
        std::string list = *ids;
        while (!list.empty()) {
            const std::string id = BasicTrimBlanks(SplitFirstComma(list));
            if (!id.empty())
                PaintFilteredIds.insert(id);
        }
    }
    drawing.hitRecords = layer.hitRecords && layer.hitRecords->IsOpen() ? layer.hitRecords.get() : nullptr;
    drawing.layerCanvas = layer.layerMetafile ? &layer.layerMetafile->Canvas() : nullptr;
    drawing.rect = target.Local();
    drawing.numericLabel = std::max(0, ProjectColourOr(project, section, "label", 0));
    const double share = 100.0 / run.layerCount;
    drawing.progressFrom = (static_cast<double>(fileIndex - 1) / files + layer.number - 1) * share;
    drawing.progressTo = (static_cast<double>(fileIndex) / files + layer.number - 1) * share;
    drawing.boundaryStyle = ProjectColourOr(project, section, "boundary style", -1);
    drawing.boundaryMinorStyle = ProjectColourOr(project, section, "boundary minor style", -1);
    drawing.boundaryMode = ProjectColourOr(project, section, "boundary mode", -1);
    try {
        DrawVectorFile(target.Canvas(), drawing);
    } catch (const std::exception&) {
        ShowError("mpp " + FormatReal(12, run.metresPerPixel));
    }
    PaintFilteredIds.clear();
}

// A raster image of the layer, drawn window by window in pixels of the view, y down, with the
// layer's display keys.
void DrawRasterLayerFile(const TlayerRun& run, const TlayerState& layer, TlayerTarget& target,
                         const std::string& path) {
    const TmyIniFile& project = run.project;
    const std::string& section = layer.section;
    target.MapDown();
    std::string fault;
    std::unique_ptr<TLargeBitmap> view =
        OpenBitmapLayer(target.Canvas(), path, target.Local(), run.leftX, run.bottomY, run.rightX, run.topY,
                        run.metresPerPixel, fault);
    if (!view) {
        // An image beside the view has nothing to draw; one that cannot be read is reported the
        // first time it is drawn, not on every pan.
        if (!fault.empty())
            ShowImageFaultOnce(path, "redraw failed [4a]: " + path + "\r" + fault);
        target.MapUp();
        return;
    }
    view->Opacity = ProjectColourOr(project, section, "blend", 100);
    view->InkColour =
        static_cast<platform::ColourRef>(std::max(0, ProjectColourOr(project, section, "colour", 0)));
    std::string colours;
    ProjectLowerOr(project, section, "colours", colours, "");
    const bool shaded = layer.maskMode == MaskLightened || layer.maskMode == MaskDarkened;
    if (colours == "processed" || shaded || GreyDrawing) {
        const auto percent = [&](const char* key) {
            const int32_t value = ProjectColourOr(project, section, key, 100);
            return value < 0 ? 100 : value;
        };
        view->NaturalColours = false;
        view->Intensity = shaded ? layer.maskIntensity : percent("intensity");
        view->RedPercent = percent("red hue");
        view->GreenPercent = percent("green hue");
        view->BluePercent = percent("blue hue");
        view->Greyscale = layer.maskMode == MaskDarkened || GreyDrawing ||
                          ProjectYesNo(project, section, "grayscale", false);
    }
    // A photograph has no white to see through: JPEG layers are opaque unless set otherwise (a
    // blend below 100 draws translucent in any case).
    view->OpaqueCopy = ProjectYesNo(project, section, "opaque", layer.fileType == FileTypeJpeg);
    view->OneBitMode = ProjectColourOr(project, section, "zoom mode", 0);
    try {
        DrawBitmapLayer(target.Canvas(), view);
    } catch (const std::exception&) {
        ShowError("Bitmap layer failed");
    }
    target.MapUp();
}

// Where each file of the layer is.
void FindLayerFiles(const TlayerRun& run, TlayerState& layer) {
    layer.files.clear();
    const int files = std::min(ProjectColourOr(run.project, layer.section, "files", 0),
                               HighestNumberedKey(run.project, layer.section, "file "));
    for (int i = 1; i <= files; ++i) {
        TlayerState::File file;
        file.path =
            LayerFileName(run.project, run.projectFile, layer.section, i, file.found, run.projectFolder);
        layer.files.push_back(std::move(file));
    }
}

void DrawLayerFiles(const TlayerRun& run, TlayerState& layer, TlayerTarget& target) {
    const int files = static_cast<int>(layer.files.size());
    for (int i = 1; i <= files; ++i) {
        const auto& [path, found] = layer.files[static_cast<size_t>(i - 1)];
        // A file that is not there draws nothing: the keys a layer's files are drawn with are
        // not read for it, so that a project of many missing files costs no more than its layers.
        if (IsVectorType(layer.fileType) && !found)
            continue;
        if (IsVectorType(layer.fileType)) {
            DrawVectorLayerFile(run, layer, target, path, i, files);
        } else if (IsRasterType(layer.fileType)) {
            DrawRasterLayerFile(run, layer, target, path);
        } else if (layer.fileType == FileTypeTerrain || layer.fileType == FileTypeTriangularNetwork) {
            // Pixels down from the top of the view; the layer fade (`StyleTint`) is in force.
            if (!found)
                continue;
            target.MapDown();
            DrawSurfaceLayer(target.Canvas(), path, target.Local(), layer.section, run.project, run.leftX,
                             run.bottomY, run.rightX, run.topY, run.metresPerPixel);
            target.MapUp();
        } else if (layer.fileType == FileTypeMetafile) {
            target.MapDown();
            DrawPageEmf(target.Canvas(), path, run.leftX, run.topY, run.metresPerPixel,
                        run.pixelsPerMM != 10 && layer.number == 1);
            target.MapUp();
        }
    }
}

// Steps of one layer up to its files; false when the layer is not drawn.
bool PrepareLayer(const TlayerRun& run, TlayerState& layer, TlayerTarget& target) {
    const TmyIniFile& project = run.project;
    const std::string& section = layer.section;
    if (!LayerVisibleAtScale(project, section, run.scale) && ProjectText(project, section, "mode") != "-2")
        return false;
    layer.labelsVisible = LabelsVisibleAtScale(project, section, run.scale);
    SelectAlternate(project, section, run.scale);
    LayerLabelStyle.offsetX = 0;
    LayerLabelStyle.offsetY = 0;
    ReadLabelStyle(project, section);
    std::string fileType;
    ProjectTextOr(project, section, "file type", fileType, "dra");
    layer.fileType = FileTypeOf(fileType);
    std::string label;
    ProjectTextOr(project, section, "label", label, "No label");
    layer.labelKind = LabelKindOf(run.units, run.projectFile, label, section);
    if (layer.labelKind == LabelDataValue) {
        std::string separator;
        ProjectTextOr(project, section, "label separator", separator, "line");
        SelectLabelSeparator(separator);
    }
    if (ProjectColourOr(project, section, "files", 0) <= 0) {
        ClearAlternate();
        return false;
    }
    if (IsFeatureCoded(layer.fileType))
        LoadFeatureTable(run.projectFile, section);
    FindLayerFiles(run, layer);
    int mode = ProjectColourOr(project, section, "mask", 0);
    if (KeepsHitRecords(layer.fileType)) {
        // A layer none of whose files is there draws nothing: no records, nothing that would
        // need holding back.
        const bool drawsFiles = std::any_of(layer.files.begin(), layer.files.end(),
                                            [](const TlayerState::File& file) { return file.found; });
        // Closing the records also removes those of an earlier drawing of the layer.
        const std::string hitFile = "layer" + std::to_string(layer.number) + ".dat";
        layer.hitRecords = std::make_unique<THitRecordFile>();
        layer.hitRecords->Create(TempFolder() + hitFile, run.hitFiles.MayBeThere(hitFile));
        if (drawsFiles)
            run.hitFiles.Written(hitFile);
        if (target.Direct() && (drawsFiles || mode >= MaskInside)) {
            layer.layerMetafile = std::make_unique<TpixelMetafile>(target.Local());
            const CanvasRect& local = target.Local();
            layer.layerMetafile->Canvas().IntersectClipRect(local.left, local.top, local.right, local.bottom);
        }
    }

    layer.maskMode = MaskNone;
    if (mode >= MaskInside) {
        const std::string maskFile = LayerPath(project, run.projectFile, section, "mask file");
        if (FileIsThere(maskFile)) {
            layer.maskIntensity = ProjectColourOr(project, section, "mask intensity", kMaskIntensityDefault);
            if (layer.repeat && (mode == MaskLightened || mode == MaskDarkened))
                mode = MaskInside;
            if (mode <= MaskDarkened) {
                ApplyLayerMask(layer.LayerCanvas(target), maskFile, target.Local(), mode, run.leftX,
                               run.bottomY, run.metresPerPixel);
                // The second run is told apart by `repeat`; the mode that marks it stays.
                layer.maskMode = layer.repeat ? ProjectColourOr(project, section, "mask", 0) : mode;
            }
            StyleTint = mode == MaskLightened  ? layer.maskIntensity
                        : mode == MaskDarkened ? -layer.maskIntensity
                                               : 0;
            LayerGrey = mode == MaskDarkened;
        }
    }
    return true;
}

} // namespace

void ApplyLayerMask(DeviceContext& canvas, const std::string& maskFile, const CanvasRect& rect, int mode,
                    double leftX, double bottomY, double metresPerPixel) {
    LayerMask = TlayerMask{};
    Tvector reader;
    if (!reader.Open(maskFile))
        return;
    canvas.BeginPath();
    auto object = NewObjectRecord();
    while (reader.ReadObject(object.get())) {
        if (object->kind != ObjectPolygon)
            continue;
        bool startRing = true;
        int ringSize = 0;
        for (const gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            // y up from the bottom of the view, as the objects of the layer are drawn.
            const platform::CanvasPoint point{
                Rounded((static_cast<double>(vertex->x) - leftX) / metresPerPixel),
                Rounded((static_cast<double>(vertex->y) - bottomY) / metresPerPixel)};
            if (startRing)
                canvas.MoveTo(point.x, point.y);
            else
                canvas.LineTo(point.x, point.y);
            LayerMask.points.push_back(point);
            ++ringSize;
            startRing = (vertex->flag & NodePenUp) != 0;
            if (startRing || vertex->next == nullptr) {
                canvas.CloseFigure();
                LayerMask.rings.push_back(ringSize);
                ringSize = 0;
            }
        }
    }
    canvas.EndPath();
    LayerMask.mode = mode == MaskInside ? LayerMaskMode::Inside : LayerMaskMode::Outside;
    canvas.SelectClipPath(mode == MaskInside ? platform::ClipCombine::Copy : platform::ClipCombine::Diff);
    canvas.IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
}

bool DrawProjectLayers(DeviceContext& dc, const std::string& projectFile, const CanvasRect& rect,
                       double leftX, double bottomY, double rightX, double topY, double metresPerPixel,
                       double pixelsPerMM, platform::WindowId ownerWindow, bool drawDirect,
                       const std::string& lineFile, const TafterLayer& afterLayer) {
    const TmyIniFile project(projectFile);
    SetMovedRootMapping(project);
    TprojectFolder projectFolder(project, projectFile);
    // Between layers the caller may draw what writes hit records of its own.
    TearlierHitFiles hitFiles(!afterLayer);
    const TlayerRun run{project,
                        projectFile,
                        rect,
                        leftX,
                        bottomY,
                        rightX,
                        topY,
                        metresPerPixel,
                        pixelsPerMM,
                        metresPerPixel * pixelsPerMM * 1000,
                        ownerWindow,
                        std::min(ProjectLayerCount(project), HighestNumberedSection(project, "map-layer ")),
                        ReadProjectUnits(project),
                        projectFolder,
                        hitFiles};

    std::unique_ptr<Tvector> lineWriter;
    if (!lineFile.empty() && IsFolder(FolderPart(lineFile))) {
        lineWriter = Tvector::CreateAppend(lineFile);
        if (!lineWriter->open)
            lineWriter.reset();
    }
    PaintLineFile = lineWriter.get();

    TlayerTarget target(dc, rect, drawDirect);
    bool failed = false;
    TlayerState layer;
    const CanvasRect& local = target.Local();
    // The reads of the layers' keys from the project see one state of it, for one check of the
    // file, until the caller runs between two layers.
    std::optional<platform::HeldProfileFile> heldProject;
    // Escape stops this drawing only when pressed while it runs: a press that an earlier dialog
    // or drawing left unasked would end it after its first layer.
    EscapePressed();
    while (layer.number < run.layerCount || layer.repeat) {
        if (!layer.repeat)
            ++layer.number;
        LayerMask = TlayerMask{};
        target.Canvas().RemoveClip();
        target.Canvas().IntersectClipRect(local.left, local.top, local.right, local.bottom);
        layer.section = LayerSectionName(layer.number);
        PaintProjectFile = projectFile;
        PaintLayerSection = layer.section;
        bool drawn = false;
        try {
            if (!heldProject)
                heldProject.emplace(projectFile);
            drawn = PrepareLayer(run, layer, target);
            if (drawn)
                DrawLayerFiles(run, layer, target);
        } catch (const std::exception&) {
            failed = true;
        }
        if (drawn || failed)
            layer.Finish(target);
        else
            layer.repeat = false;
        if (failed)
            break;
        try {
            // The caller's repaint between layers fails the drawing as a layer would.
            if (afterLayer) {
                heldProject.reset();
                afterLayer();
            }
        } catch (const std::exception&) {
            failed = true;
            break;
        }
        if (EscapePressed())
            break;
    }
    heldProject.reset();

    LayerClipRect.reset();
    LayerMask = TlayerMask{};
    target.Canvas().RemoveClip();
    target.Finish();

    if (lineWriter) {
        auto outline = NewObjectRecord();
        outline->kind = ObjectLine;
        AddObjectNode(outline.get(), leftX, bottomY);
        AddObjectNode(outline.get(), rightX, bottomY);
        AddObjectNode(outline.get(), rightX, topY);
        AddObjectNode(outline.get(), leftX, topY);
        AddObjectNode(outline.get(), leftX, bottomY);
        lineWriter->WriteObject(outline.get());
        lineWriter->Close();
    }
    PaintLineFile = nullptr;
    PaintLookUpFile.clear();
    PaintLabelsFile.clear();
    PaintDataFile.clear();
    return !failed;
}
