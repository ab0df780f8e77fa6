// SPDX-License-Identifier: GPL-3.0-or-later
// The objects of one vector file of a layer, and the painter of one object.
#include "render/dPaint.h"

#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "data/nIniFile.h"
#include "geometry/nTrim.h"
#include "layout/nLabel.h"
#include "platform/MetafileCanvas.h"
#include "render/nArrow.h"
#include "render/nDimension.h"
#include "render/nDrawQBB.h"
#include "render/nDrawText.h"
#include "render/nLabelBox.h"
#include "render/nLayFeat.h"
#include "render/nNoteShow.h"
#include "render/npoly.h"
#include "styles/nEmfTag.h"
#include "styles/nStyleFile.h"
#include "styles/nSymb.h"
#include "vector/bPoly.h"
#include "vector/bgeom.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace {

// The live layer's display: the layer painter hands it over as style number -2.
constexpr int32_t kLiveLayerDisplay = -2;
constexpr int32_t kOwnStyles = -1;
constexpr int32_t kLookUpStyles = -4;
// The style number of a layer without a style set: objects keep their own styles, the rest
// take the default style.
constexpr int32_t kNoStyleSet = 999;
constexpr int32_t kLastTemplateFromSet = 100;
constexpr uint8_t kLabelAsLeader = 4;
constexpr uint8_t kLabelAsLeaderInMillimetres = 3;
// Bit 0 of a point style's label flags: the symbol has no label.
constexpr uint8_t kSymbolWithoutLabel = 0x01;

int RoundedPixel(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// Text, arrows, notes and dimensions carry their own texts: their labels are never made.
bool KeepsItsText(uint8_t kind) {
    return kind == ObjectText || kind == ObjectArrow || kind == ObjectNote || kind == ObjectDataLabel;
}

// The feature name of an object of a feature-coded file: NTF objects by their feature code (the
// style number), DXF text objects by their id and other DXF objects by their layer (the name).
std::string FeatureNameOf(const gobRec& object, int32_t fileType) {
    if (fileType == FileTypeNtf)
        return NtfFeatureName(object.styleNumber);
    return GetObjectString(object.kind == ObjectText ? object.id : object.name);
}

// Feature-coded files: the feature's style becomes the object's style number, and the file's
// objects are drawn with their own styles; a feature with a negative style is not drawn.
bool PassesFeatureTable(gobRec& object, int32_t fileType, int32_t& styleNumber) {
    if (fileType != FileTypeDxf && fileType != FileTypeNtf)
        return true;
    const int32_t style = FeatureStyle(FeatureNameOf(object, fileType));
    if (style < 0)
        return false;
    object.styleNumber = style;
    styleNumber = kOwnStyles;
    return true;
}

bool PassesFilter(const gobRec& object, const TvectorFileDrawing& drawing) {
    if (object.kind == ObjectPoint) {
        if (!object.first)
            return false;
        if (!PointInBox(object.first->x, object.first->y, drawing.leftX, drawing.bottomY, drawing.rightX,
                        drawing.topY))
            return false;
    }
    if (!PaintFilteredIds.empty() && PaintFilteredIds.count(GetObjectString(object.id)) == 0)
        return false;
    return true;
}

// The style of one object. Each object starts from the layer's template, so an object's own
// style never reaches the objects after it. False when a look-up value hides the object.
bool ObjectStyle(const gobRec& object, const TvectorFileDrawing& drawing, int32_t styleNumber,
                 const TStyleRec& templateStyle, const TsectionIndex* lookUp, TStyleRec& style) {
    style = templateStyle;
    if (styleNumber == kLookUpStyles) {
        if (lookUp != nullptr)
            return LookUpStyle(*lookUp, GetObjectString(object.id), drawing.styleSet, style);
        return true;
    }
    if (object.ownStyle) {
        style = TStyleRec(*object.ownStyle);
        return true;
    }
    if (styleNumber == kOwnStyles)
        ReadStyle(style, drawing.styleSet, object.styleNumber);
    return true;
}

void MakeLabelText(gobRec& object, const TvectorFileDrawing& drawing, const TStyleRec& style,
                   const TsectionIndex* labels) {
    if (drawing.labelKind == LabelDisplay || KeepsItsText(object.kind))
        return;
    // The kinds the display labels share go through their one routine.
    if (drawing.labelKind == LabelStyleName || drawing.labelKind == LabelObjectId) {
        SetDisplayLabel(object, "", drawing.styleSet,
                        drawing.labelKind == LabelStyleName ? DisplayLabelStyleName : DisplayLabelId);
        return;
    }
    std::string text = GetObjectString(object.name);
    if (drawing.labelKind >= LabelDataValue && drawing.labelKind <= LabelDataChart)
        DataLabelText(object, drawing.labelKind, labels, text, PaintChartSize);
    else
        LabelText(object, drawing.labelKind, text, style);
    SetObjectString(object.name, text);
}

// Copies a line or polygon into the live layer's line file for snapping and flood fill.
void CopyToLineFile(gobRec& object, const TStyleRec& style, const TvectorFileDrawing& drawing) {
    if (PaintLineFile == nullptr || !(PreferenceSwitches.snapToVectorLines || PaintPassiveLines))
        return;
    if (object.kind != ObjectLine && object.kind != ObjectPolygon)
        return;
    const uint8_t lineType = style.LineType();
    if ((lineType == LineDotted || lineType == LineDashed) && PreferenceSwitches.snapAndFloodToSolidLinesOnly)
        return;
    // The line work keeps no style of its layer; this is the object's last use.
    object.styleNumber = 0;
    object.ownStyle.reset();
    TrimToBoxAndWrite(*PaintLineFile, object, drawing.leftX, drawing.bottomY, drawing.rightX, drawing.topY);
}

// The painters below draw on a canvas whose y grows upwards from the bottom of the view: labels
// and arrows are told so; text objects are drawn through a flip of the canvas's own y, as they
// lay themselves out on a grid whose y grows downwards.
TlabelFrame LabelFrame(double leftX, double bottomY, double metresPerPixel, double pixelsPerMM) {
    TlabelFrame frame;
    frame.leftX = leftX;
    frame.bottomY = bottomY;
    frame.metresPerPixel = metresPerPixel;
    frame.pixelsPerMM = pixelsPerMM;
    frame.mirror = true;
    return frame;
}

void DrawTextOnViewCanvas(platform::DeviceContext& canvas, const gobRec& object, const TStyleRec& style,
                          double leftX, double bottomY, double metresPerPixel,
                          const platform::CanvasRect& rect) {
    const int height = std::max(1, rect.Height());
    canvas.SaveState();
    canvas.ModifyWorldTransform({1, 0, 0, -1, 0, static_cast<float>(height)},
                                platform::TransformCombine::LeftMultiply);
    DrawTextObject(&canvas, object, &style, leftX, bottomY, metresPerPixel, height, nullptr);
    canvas.RestoreState(-1);
}

// The label of a line, polygon or point: a leader to a label set off by its offset (placement 4
// in ground units; 3 in millimetres on paper for points, from the label anchor for lines and
// polygons), else the label beside the object.
void DrawLayerObjectLabel(platform::DeviceContext& canvas, const gobRec& object, const TStyleRec& style,
                          int labelKind, double leftX, double bottomY, double metresPerPixel,
                          double pixelsPerMM) {
    if (object.kind == ObjectLine && style.Byte(StyleOffset::LabelLines) == 0)
        return;
    if (object.kind == ObjectPolygon && style.Byte(StyleOffset::LabelPolygons) == 0)
        return;
    const TlabelFrame frame = LabelFrame(leftX, bottomY, metresPerPixel, pixelsPerMM);
    const double offsetX = static_cast<double>(object.labelDx);
    const double offsetY = static_cast<double>(object.labelDy);
    if ((object.placement == kLabelAsLeader || object.placement == kLabelAsLeaderInMillimetres) &&
        object.first) {
        double fromX = object.first->x.ToDouble(), fromY = object.first->y.ToDouble();
        double toX = fromX + offsetX, toY = fromY + offsetY;
        if (object.placement == kLabelAsLeaderInMillimetres) {
            if (object.kind == ObjectPoint) {
                const double millimetre = pixelsPerMM * metresPerPixel;
                toX = fromX + offsetX * millimetre;
                toY = fromY + offsetY * millimetre;
            } else {
                long double x = 0, y = 0;
                if (!LabelPoint(&object, x, y, false))
                    return;
                fromX = static_cast<double>(x);
                fromY = static_cast<double>(y);
                toX = fromX + offsetX;
                toY = fromY + offsetY;
            }
        }
        DrawArrow(canvas, GetObjectString(object.name), style, fromX, fromY, toX, toY, leftX, bottomY,
                  metresPerPixel, pixelsPerMM, true);
        return;
    }
    DrawLabelOfObject(canvas, object, style, frame, labelKind);
}

void ShowProgress(const TvectorFileDrawing& drawing, const Tvector& reader) {
    if (!drawing.showProgress)
        return;
    const double done = reader.PercentDone() / 100.0;
    ProgressBarPosition(
        std::nearbyint(drawing.progressFrom + done * (drawing.progressTo - drawing.progressFrom)));
}

} // namespace

void DrawLayerObject(platform::DeviceContext& canvas, const gobRec& object, const TStyleRec& style,
                     int labelKind, double leftX, double bottomY, double metresPerPixel, double pixelsPerMM,
                     bool labelsVisible, const platform::CanvasRect& rect, bool hitAble) {
    if (object.kind == ObjectPolygon && object.count < 4)
        return;
    const bool group = DrawingOutputMode == 2 && hitAble;
    if (group) {
        const std::string data = PaintObjectData.empty() ? "" : " data=\"" + PaintObjectData + "\"";
        WriteEmfTagId(canvas, kEmfTagGroup, "<g ID=\"" + GetObjectString(object.id) + "\"" + data + " >");
    }
    TStyleRec drawn = style;
    if (DraftMode)
        DraftStyle(drawn);
    switch (object.kind) {
    case ObjectLine:
    case ObjectPolygon:
        // Object tags only mean something in a recording.
        DrawMapObject(canvas, object, drawn, leftX, bottomY, metresPerPixel, pixelsPerMM, rect, 0,
                      hitAble && dynamic_cast<platform::MetafileCanvas*>(&canvas) != nullptr);
        if (labelsVisible && !GetObjectString(object.name).empty())
            DrawLayerObjectLabel(canvas, object, drawn, labelKind, leftX, bottomY, metresPerPixel,
                                 pixelsPerMM);
        break;
    case ObjectPoint: {
        if (!object.first)
            break;
        if (labelsVisible && !GetObjectString(object.name).empty() &&
            (drawn.Byte(StyleOffset::SymbolLabelFlags) & kSymbolWithoutLabel) == 0)
            DrawLayerObjectLabel(canvas, object, drawn, labelKind, leftX, bottomY, metresPerPixel,
                                 pixelsPerMM);
        const double x = static_cast<double>(object.first->x);
        const double y = static_cast<double>(object.first->y);
        if (hitAble) {
            WriteEmfTag(canvas, "point=" + GetObjectString(object.id) + "," +
                                    std::to_string(RoundedPixel((x - leftX) / metresPerPixel)) + "," +
                                    std::to_string(RoundedPixel((y - bottomY) / metresPerPixel)));
        }
        if (labelKind != LabelDataTable && labelKind != LabelDataChart &&
            object.placement != kLabelAsLeader) {
            const bool translucentFills = (drawn.SymbolFlags() & SymbolTranslucentFills) != 0;
            DrawStyleSymbol(canvas, drawn, translucentFills, true, pixelsPerMM, metresPerPixel, bottomY,
                            leftX, object.angle / 10.0, y, x);
        }
        break;
    }
    case ObjectText:
        DrawTextOnViewCanvas(canvas, object, drawn, leftX, bottomY, metresPerPixel, rect);
        break;
    case ObjectArrow:
        DrawArrowObject(canvas, object, drawn, leftX, bottomY, metresPerPixel, pixelsPerMM, true);
        break;
    case ObjectDataLabel:
        // A negative flip height: the canvas's y already grows upwards.
        DrawDimensionObject(canvas, -1, object, pixelsPerMM, metresPerPixel, bottomY, leftX);
        break;
    case ObjectNote:
        // Note markers are screen furniture: a page drawn at 10 pixels per millimetre or more
        // leaves them out.
        if (pixelsPerMM < 10)
            DrawNoteMarker(canvas, object, 0, metresPerPixel, leftX, bottomY);
        break;
    default:
        // Other kinds are not drawn.
        break;
    }
    if (group)
        WriteEmfTagId(canvas, kEmfTagGroup, "</g>");
}

namespace {

// Quarrybook files have a painter of their own, which draws pixels of the view with y down; the
// canvas keeps y up from the view's bottom, so the drawing is turned over the view's height.
void DrawQuarrybookLayer(platform::DeviceContext& dc, const TvectorFileDrawing& drawing) {
    platform::DeviceContext& canvas = drawing.layerCanvas != nullptr ? *drawing.layerCanvas : dc;
    const int width = RoundedPixel((drawing.rightX - drawing.leftX) / drawing.metresPerPixel);
    const int height = drawing.rectHeight > 0
                           ? drawing.rectHeight
                           : RoundedPixel((drawing.topY - drawing.bottomY) / drawing.metresPerPixel);
    canvas.SaveState();
    canvas.SetGraphicsMode(platform::GraphicsMode::Advanced);
    canvas.ModifyWorldTransform(platform::WorldTransform{1, 0, 0, -1, 0, static_cast<float>(height)},
                                platform::TransformCombine::LeftMultiply);
    DrawQuarrybookFile(canvas, platform::CanvasRect{0, 0, width, height}, drawing.file, drawing.leftX,
                       drawing.bottomY, drawing.rightX, drawing.topY, drawing.metresPerPixel,
                       drawing.pixelsPerMM, drawing.hitAble);
    canvas.RestoreState(-1);
}

void DrawVectorObjects(platform::DeviceContext& dc, const TvectorFileDrawing& drawing,
                       TstyleDraw2* keyValue) {
    if (drawing.metresPerPixel == 0)
        return;
    const int32_t fileType = FileTypeOf(drawing.file);
    if (fileType == FileTypeQuarrybook)
        return;

    // Boundaries: the polygons' shared edges, drawn after the polygons in the boundary styles.
    std::string boundaryFile;
    if (drawing.boundaryMode >= 0) {
        boundaryFile = BoundaryFileOf(drawing.file);
        if (!MakeBoundaryFile(drawing.file, boundaryFile) || !FileIsThere(boundaryFile))
            boundaryFile.clear();
    }
    std::unordered_map<std::string, int32_t> polygonStyles;

    // The live layer's display draws the objects' own styles; its markers are drawn by the
    // label and marker painters.
    int32_t styleNumber = drawing.styleNumber == kLiveLayerDisplay ? kOwnStyles : drawing.styleNumber;
    const bool anchorMarkers = drawing.styleNumber == kLiveLayerDisplay && PreferenceSwitches.liveSpots;
    // The look-up, labels and data files are read once and held by id.
    const auto sectionOf = [](const std::string& file, const char* section) {
        return std::make_unique<TsectionIndex>(TmyIniFile(file), section);
    };
    std::unique_ptr<TsectionIndex> lookUp;
    if (!PaintLookUpFile.empty())
        lookUp = sectionOf(PaintLookUpFile, "look up");
    std::unique_ptr<TsectionIndex> labels;
    if (drawing.labelKind >= LabelDataValue && drawing.labelKind <= LabelDataChart &&
        !PaintLabelsFile.empty())
        labels = sectionOf(PaintLabelsFile, "labels");
    std::unique_ptr<TsectionIndex> dataLines;
    if (DrawingOutputMode == 2 && !PaintDataFile.empty() && FileIsThere(PaintDataFile))
        dataLines = sectionOf(PaintDataFile, "look up");

    platform::DeviceContext& canvas = drawing.layerCanvas != nullptr ? *drawing.layerCanvas : dc;
    ResetStyleCache();

    // Whole objects are read, never the fast reader's pixel records: those carry neither the
    // objects' own styles nor the vertices of points.
    Tvector reader;
    // A point table takes its coordinates, ids and styles from the layer's columns; in an Access
    // database or an Excel workbook the table is the data layer's.
    reader.tableName =
        fileType == FileTypeAccess || fileType == FileTypeExcel ? drawing.dataLayerTable : drawing.table;
    reader.xColumnName = drawing.dataLayerXColumn;
    reader.yColumnName = drawing.dataLayerYColumn;
    reader.idColumnName = drawing.dataLayerLink;
    reader.styleColumnName = drawing.dataLayerStyleColumn;
    if (!reader.Open(drawing.file))
        return;
    canvas.SelectPen(platform::DeviceContext::BlackPen());
    dc.SetMixMode(platform::MixCopyPen);

    if (!FileIsThere(drawing.styleSet))
        styleNumber = kNoStyleSet;
    TStyleRec templateStyle = drawing.templateStyle;
    if (styleNumber <= kLastTemplateFromSet)
        ReadStyle(templateStyle, drawing.styleSet, styleNumber);
    else
        DefaultStyle(0, templateStyle);

    // Without a rectangle the objects are kept to the view itself.
    const platform::CanvasRect rect = drawing.rect.value_or(platform::CanvasRect{
        0, 0, RoundedPixel((drawing.rightX - drawing.leftX) / drawing.metresPerPixel), drawing.rectHeight});
    auto object = NewObjectRecord();
    TStyleRec style;
    try {
        const auto next = [&]() {
            if (drawing.ignoreBoundingBox)
                return reader.ReadObject(object.get());
            // Objects that only touch the view still show a pixel of their edge.
            return reader.ReadObjectInBox(object.get(), drawing.leftX - 1, drawing.bottomY - 1,
                                          drawing.rightX + 1, drawing.topY + 1);
        };
        while (next()) {
            if (!PassesFeatureTable(*object, fileType, styleNumber))
                continue;
            if (!PassesFilter(*object, drawing))
                continue;
            ShowProgress(drawing, reader);
            const bool shown = ObjectStyle(*object, drawing, styleNumber, templateStyle, lookUp.get(), style);
            ApplyLabelStyle(style);
            PaintChartSize = 0;
            PaintObjectData.clear();
            MakeLabelText(*object, drawing, style, labels.get());
            if (dataLines)
                PaintObjectData = dataLines->Value(GetObjectString(object->id));
            ApplyLabelLayout(*object);
            if (!boundaryFile.empty() && object->kind == ObjectPolygon) {
                // The boundaries draw the outlines.
                style.SetLineType(LineNone);
                polygonStyles[GetObjectString(object->id)] = object->styleNumber;
            }
            if (drawing.hitRecords != nullptr)
                drawing.hitRecords->Write(GetObjectString(object->id), LastStyleName);
            if (shown) {
                try {
                    if (keyValue)
                        DrawKeyValueObject(canvas, *object, *keyValue, drawing, rect);
                    else
                        DrawLayerObject(canvas, *object, style, drawing.labelKind, drawing.leftX,
                                        drawing.bottomY, drawing.metresPerPixel, drawing.pixelsPerMM,
                                        drawing.labelsVisible, rect, drawing.hitAble);
                } catch (const std::exception&) {
                    // One object that cannot be drawn does not stop the layer.
                }
            }
            if (anchorMarkers && object->first)
                DrawAnchorMarkers(
                    canvas, *object,
                    LabelFrame(drawing.leftX, drawing.bottomY, drawing.metresPerPixel, drawing.pixelsPerMM));
            CopyToLineFile(*object, style, drawing);
        }
    } catch (const std::exception&) {
        InformUser("Vector Drawing failed");
    }
    reader.Close();
    PaintChartSize = 0;
    PaintObjectData.clear();
    if (!boundaryFile.empty())
        DrawBoundaries(canvas, drawing, boundaryFile, polygonStyles, rect);
}

} // namespace

void DrawVectorFile(platform::DeviceContext& dc, const TvectorFileDrawing& drawing) {
    if (drawing.metresPerPixel != 0 && FileTypeOf(drawing.file) == FileTypeQuarrybook) {
        DrawQuarrybookLayer(dc, drawing);
        return;
    }
    if (drawing.metresPerPixel == 0 || !TkeyValueLayerStyle::IsKeyValueSet(drawing.styleSet)) {
        DrawVectorObjects(dc, drawing, nullptr);
        return;
    }
    // Every object takes the layer's key=value style; for the rest of the drawing the layer has
    // no style set of the fixed-record kind.
    TkeyValueLayerStyle keyValue(drawing);
    TvectorFileDrawing plain = drawing;
    plain.styleSet.clear();
    DrawVectorObjects(dc, plain, &keyValue.Painter());
}
