// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/TliveLay.h"

#include "app/nGrid.h"
#include "app/nMapPanel.h"
#include "app/nTracker.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/dates.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nDefault_recent.h"
#include "base/nFileUtils.h"
#include "base/nTypes.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "live/Tinherit.h"
#include "live/Tlive.h"
#include "live/nDataTemplate.h"
#include "live/nDlgSelect.h"
#include "live/nLiveFields.h"
#include "live/nUndo.h"
#include "platform/Canvas.h"
#include "platform/CanvasTable.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "raster/TrubberData.h"
#include "render/nGobFast.h"
#include "render/nHighlight.h"
#include "render/nScript.h"
#include "vector/bReadDRA.h"
#include "vector/nVector.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// Keeps the live layer: a temporary drawing whose records are addressed by byte position, with one
// record held in memory as the current object. SetNumber names the files and has to come before
// the work on them. Changes append a record or blank one in place and are noted in the undo
// journal; an edit starts with BeginEditObject and ends in WriteObject or CancelEdit. Draw
// composes the panel's live picture from the map, the objects rendered through a small project
// file, markers, search results and grids. Markers, selection and the history log are kept
// alongside.
constexpr int64_t kHeaderBytes = 24;
constexpr uint16_t kHiddenMarker = 0x80;
// Internal commands the live layer sends the main window.
constexpr int32_t kLiveLayerCleared = 1169;
constexpr int32_t kDrawOverlays = 1157;
constexpr int32_t kRedraw = 8637;

constexpr int16_t kUndoAdd = 1;
// The closest the snap grid's points are drawn, in pixels.
constexpr double kFewestGridPixels = 5;
constexpr int16_t kUndoDelete = 2;
constexpr int16_t kUndoAddFile = 3;
constexpr int16_t kUndoEdit = 5;

// Values for the kind argument of WriteObject: 5 writes the result of an edit, 10 one record of a
// run that shares an undo group. With 0 the new record becomes the current object; other values
// just append it.
constexpr int kEditKind = 5;
constexpr int kRunKind = 10;

std::string MainIni() {
    return PathOfConfigFile();
}

std::string FoundFile() {
    return TempFolder() + "found.dra";
}

// Objects of a vector file of any readable type appended to a drawing through the drawing
// writer; false when either cannot be opened.
bool AppendObjectsOf(const std::string& source, const std::string& drawing) {
    Tvector in;
    if (!in.Open(source))
        return false;
    draFileRecPtr out;
    if (!OpenDrawingForAppend(out, drawing))
        return false;
    // Writing starts at the end of the drawing, but not before byte 24, so that an empty file
    // keeps room for its header.
    out->position = std::max<int64_t>(SizeOfFile(drawing), kHeaderBytes);
    gobRecPtr object = NewObjectRecord();
    // One record is reused for the whole copy. A true result says that both files opened, not that
    // an object was written; AddFile compares lengths to learn that.
    while (in.ReadObject(object.get()))
        WriteDrawingObject(out.get(), object.get());
    CloseDrawingFile(out);
    in.Close();
    return true;
}

} // namespace

TliveLay::TliveLay()
    : current(NewObjectRecord()), m_rules(std::make_unique<Tinherit>(BaseFolder + "data rules.ini")) {
    // The three snap switches come from the user's configuration and are on when it says nothing.
    const std::string config = MainIni();
    snapDimensions = IniYesNo(config, "defaults", "snap dimensions", true);
    snapAnnotate = IniYesNo(config, "defaults", "snap annotate", true);
    snapCutter = IniYesNo(config, "defaults", "snap cutter", true);
    snapTo = true;
}

TliveLay::~TliveLay() {
    // The selection manager's window refers to the layer: it goes first.
    CloseSelectionManager(*this);
    // The report window draws from this layer: it goes with it.
    delete reportWindow.data();
    CloseFile();
    if (m_liveTable)
        m_liveTable->Close();
    markers.clear();
    markerNames.clear();
    selection.clear();
}

// The drawing's name must be set before WriteProjectFile runs, which writes it into the project.
// For n = 2 the names are KTlive2.dra, KTlive2.geo and KTline2.dra.
void TliveLay::SetNumber(int n) {
    m_number = n;
    const std::string temp = TempFolder();
    m_liveDrawing = temp + "KTlive" + std::to_string(n) + ".dra";
    WriteProjectFile(temp + "KTlive" + std::to_string(n) + ".geo");
    m_lineCompanion = temp + "KTline" + std::to_string(n) + ".dra";
}

// Writes the project that ScriptDraw later renders: layer 1 is the live drawing, layer 2 the
// tracked points. The layer count says 1, so the second entry lies idle until DrawPictures raises
// the count for one drawing.
void TliveLay::WriteProjectFile(const std::string& path) {
    m_projectFile = path;
    const std::string config = MainIni();
    IniWriteText(path, "Map", "layers", "1");
    IniWriteReal6(path, "Map", "pixels per mm", PixelsPerMM());
    IniWriteReal6(path, "Map", "centre x", centreX);
    IniWriteReal6(path, "Map", "centre y", centreY);
    IniWriteExtended(path, "Map", "metres per pixel", metresPerPixel);
    IniWriteText(path, "Map-layer 1", "file type", "DRA");
    IniWriteText(path, "Map-layer 1", "directory", FolderPart(m_liveDrawing));
    IniWriteText(path, "Map-layer 1", "files", "1");
    IniWriteText(path, "Map-layer 1", "file 1", FileNameOf(m_liveDrawing));
    IniWriteText(path, "Map-layer 1", "drop in", "0.0");
    IniWriteText(path, "Map-layer 1", "drop out", "1000000.0");
    IniWriteText(path, "Map-layer 1", "hidden", "no");
    IniWriteText(path, "Map-layer 1", "mode", "-2");
    std::string label;
    IniTextOr(config, "defaults", "live label option", label, "No label");
    IniWriteText(path, "Map-layer 1", "label", label);
    const std::string temp = TempFolder();
    IniWriteText(path, "Map-layer 2", "file type", "DRA");
    IniWriteText(path, "Map-layer 2", "directory", temp);
    IniWriteText(path, "Map-layer 2", "files", "1");
    IniWriteText(path, "Map-layer 2", "file 1", "track.dra");
    IniWriteText(path, "Map-layer 2", "drop in", "0.0");
    IniWriteText(path, "Map-layer 2", "drop out", "1000000.0");
    IniWriteText(path, "Map-layer 2", "hidden", "no");
    IniWriteText(path, "Map-layer 2", "mode", "0");
    IniWriteText(path, "Map-layer 2", "label", "Display label");
    if (FileIsThere(m_liveDrawing)) {
        // A live drawing left by an earlier numbering is kept aside for the recovery question.
        const std::string recover = TempDataFolder + "recover.dra";
        platform::RemoveFileAsWritten(recover);
        // The drawing is removed only after the copy succeeded; a failed copy leaves the user's
        // objects where they are.
        if (platform::CopyFileReplacing(m_liveDrawing, recover))
            platform::RemoveFileAsWritten(m_liveDrawing);
    }
    IniWriteText(path, "process", "live layer", m_liveDrawing);
    IniWriteInteger(path, "units", "linear unit", LinearUnit);
    IniWriteInteger(path, "units", "linear dec places", LinearDecimals);
    IniWriteInteger(path, "units", "area unit", AreaUnit);
    IniWriteInteger(path, "units", "area dec places", AreaDecimals);
    // The last three characters are swapped for "txt", so KTlive2.geo gives KTlive2.txt. The old
    // log is deleted, and the history starts anew with the project.
    m_historyFile = path.size() >= 3 ? path.substr(0, path.size() - 3) + "txt" : path + ".txt";
    platform::RemoveFileAsWritten(m_historyFile);
}

// Takes ownership of the reader. The old table is closed before it is released, and the rules get
// the new pointer at once, since the one they held is no longer valid.
void TliveLay::SetLiveTable(nDataRead::TdataRead* reader) {
    if (m_liveTable)
        m_liveTable->Close();
    m_liveTable.reset(reader);
    m_rules->SetTable(m_liveDrawing, reader);
}

bool TliveLay::RulesOn() const {
    return m_rules->Use();
}

bool TliveLay::HasContent() const {
    return FileIsThere(m_liveDrawing);
}

void TliveLay::SetRubber(std::unique_ptr<TrubberData> model) {
    m_rubber = std::move(model);
}

void TliveLay::FreeRubber() {
    m_rubber.reset();
}

bool TliveLay::StretchActive() const {
    return m_rubber && m_rubber->active;
}

std::string TliveLay::RubberDrawing() const {
    return FolderPart(m_liveDrawing) + "rubber.dra";
}

bool TliveLay::HasFound() const {
    return FileIsThere(FoundFile());
}

int TliveLay::ObjectCount() const {
    return HasContent() ? RecountDrawingObjects(m_liveDrawing) : 0;
}

// The view is mirrored in the project file because ScriptDraw is handed that file and not these
// fields. Before SetNumber there is no project, and only the field changes.
void TliveLay::SetCentreX(double x) {
    centreX = x;
    if (!m_projectFile.empty())
        IniWriteReal6(m_projectFile, "Map", "centre x", x);
}

void TliveLay::SetCentreY(double y) {
    centreY = y;
    if (!m_projectFile.empty())
        IniWriteReal6(m_projectFile, "Map", "centre y", y);
}

void TliveLay::SetMetresPerPixel(double m) {
    metresPerPixel = m;
    if (!m_projectFile.empty())
        IniWriteExtended(m_projectFile, "Map", "metres per pixel", m);
}

int TliveLay::PanelWidth() const {
    return panel ? panel->width() : 0;
}

int TliveLay::PanelHeight() const {
    return panel ? panel->height() : 0;
}

// Half the panel's width in metres left of the centre: centre 1000, 800 pixels and 2 metres per
// pixel give 200. Without a panel the width is 0 and the answer is the centre itself.
double TliveLay::LeftX() const {
    return centreX - PanelWidth() / 2.0 * metresPerPixel;
}

double TliveLay::TopY() const {
    return centreY + PanelHeight() / 2.0 * metresPerPixel;
}

// The centre falls on the middle of the panel and rows count downwards. On a panel 800 pixels wide
// at 2 metres per pixel, a point 100 metres east of the centre lands in column 450.
void TliveLay::GroundToScreen(double x, double y, int& column, int& row) const {
    column = static_cast<int>(std::lround((x - centreX) / metresPerPixel + PanelWidth() / 2.0));
    row = static_cast<int>(std::lround(PanelHeight() / 2.0 - (y - centreY) / metresPerPixel));
}

void TliveLay::Draw(bool force) {
    // The drawing lets events run, and one of them may ask for the live layer again (the
    // tracker's timer, say). Drawing then would begin a second painter on the picture in use,
    // and replace that picture under the first: the request is noted and carried out after.
    if (m_drawing) {
        m_drawAgain = true;
        m_drawAgainForced = m_drawAgainForced || force;
        return;
    }
    // The flag is cleared in a destructor, so that an exception or early return cannot leave the
    // layer refusing every later drawing.
    struct DrawingScope {
        bool& drawing;
        explicit DrawingScope(bool& flag) : drawing(flag) { drawing = true; }
        ~DrawingScope() { drawing = false; }
        DrawingScope(const DrawingScope&) = delete;
        DrawingScope& operator=(const DrawingScope&) = delete;
    } scope(m_drawing);
    DrawPictures(force);
    // Requests that came in during a drawing collapse into one more round, forced if one of them
    // was. The flags are cleared before that round, so a request arriving within it earns another.
    while (m_drawAgain) {
        m_drawAgain = false;
        const bool forced = m_drawAgainForced;
        m_drawAgainForced = false;
        DrawPictures(forced);
    }
}

// Does the drawing itself; call it through Draw, which keeps it from being entered twice.
void TliveLay::DrawPictures(bool force) {
    styleSetFile = StyleSetOfProject(parentProject);
    const bool referenceGrid = GridDrawsAnything();
    const bool tracking = Tracker().tracking;
    const bool stretch = StretchActive();
    // With nothing of its own to show, the layer skips the composing, and the snap grid and the
    // main window's overlays go straight onto the panel's picture.
    if (!force && !stretch && !HasContent() && !HasMarkers() && !HasFound() && !referenceGrid && !tracking) {
        if (panel && !panel->Picture().isNull()) {
            platform::PainterCanvas canvas(&panel->Picture());
            DrawSnapGrid(canvas);
        }
        return;
    }
    if (!panel)
        return;
    panel->ShowProgress("Drawing live layer");
    IniWriteText(m_projectFile, "Map", "style set", styleSetFile);
    QImage& composed = panel->LivePicture();
    if (stretch) {
        // The grid and the bent bitmap go under the map: the map's white ground lets them show.
        composed = QImage(panel->Picture().size(), QImage::Format_RGB32);
        // The white ground matters for the AND below: where the sheet paints nothing, the map
        // comes through unchanged.
        composed.fill(Qt::white);
        m_rubber->SetView(metresPerPixel, centreX, centreY);
        {
            // The braces end this canvas before the next painter begins, as Qt allows one active
            // painter on an image at a time.
            platform::PainterCanvas canvas(&composed);
            m_rubber->Draw(canvas, composed.width(), composed.height());
        }
        QPainter painter(&composed);
        // A bitwise AND of map and sheet: white map pixels take the sheet's colour, black lines
        // stay black.
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter.drawImage(0, 0, panel->Picture());
    } else {
        // A copy, so that what is drawn here does not stain the map picture, which serves again
        // for the next redraw.
        composed = panel->Picture().copy();
    }
    SaveUnitSettings(m_projectFile, "units");
    // The drawing shown through the sheet is a warped copy; the live drawing stays as it is.
    const bool warped = stretch && HasContent() && m_rubber->WarpDrawing(m_liveDrawing, RubberDrawing());
    // The project names the warped copy just for this rendering; the live drawing's name is
    // written back after ScriptDraw, or later drawings would go on showing the old copy.
    if (warped)
        IniWriteText(m_projectFile, "Map-layer 1", "file 1", "rubber.dra");
    {
        platform::PainterCanvas canvas(&composed);
        // The tracked points are the project's second layer for this one drawing.
        const bool trackLayer = tracking && WriteTrackDrawing(TempFolder() + "track.dra");
        if (trackLayer)
            IniWriteText(m_projectFile, "Map", "layers", "2");
        if (HasContent() || trackLayer)
            ScriptDraw(&canvas, 0, 0, composed.width(), composed.height(), m_projectFile, MainFormWindow(),
                       "", true, {});
        // Back to one layer, so that a drawing after tracking has stopped does not show the track.
        if (trackLayer)
            IniWriteText(m_projectFile, "Map", "layers", "1");
        if (warped)
            IniWriteText(m_projectFile, "Map-layer 1", "file 1", FileNameOf(m_liveDrawing));
        // Markers and search results come after the objects and so lie over them.
        DrawMarkers(canvas);
        DrawFound(canvas);
        // A page shown in paper mode has no screen grid over it.
        if (!panel->Furniture().Page())
            DrawReferenceGrid(canvas, composed.width(), composed.height(), centreX, centreY, metresPerPixel);
        DrawSnapGrid(canvas);
    }
    panel->HideProgress();
}

void TliveLay::DrawMarkers(platform::DeviceContext& canvas) {
    if (markers.empty())
        return;
    const int width = PanelWidth();
    const int height = PanelHeight();
    for (size_t i = 0; i < markers.size(); ++i) {
        const TlivePoint& marker = markers[i];
        if ((marker.flags & kHiddenMarker) != 0)
            continue;
        // A marker without an entry in the name list gets an empty balloon.
        const std::string name = i < markerNames.size() ? markerNames[i] : std::string();
        // The balloon stands on its point, above it on the screen.
        const int x = static_cast<int>(std::lround((marker.x - centreX) / metresPerPixel + width / 2.0));
        const int y =
            height - static_cast<int>(std::lround((marker.y - centreY) / metresPerPixel + height / 2.0));
        // Half the balloon's width: the text plus 5 pixels on either side, and at least 10. A name
        // 30 pixels wide gives 20, a balloon 40 pixels across.
        const int c = std::max(10, (canvas.TextWidth(name) + 10) / 2);
        // The outline starts at the tip on the marked point, climbs a 15 pixel stem to a body 14
        // pixels high, and returns to the tip.
        const platform::CanvasPoint points[] = {{x, y},          {x + 3, y - 15}, {x + c, y - 15},
                                                {x + c, y - 29}, {x - c, y - 29}, {x - c, y - 15},
                                                {x - 3, y - 15}, {x, y}};
        canvas.SelectPen({platform::PenStyle::Solid, 1, platform::RgbColour(0, 0, 0)});
        canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(255, 0, 0)});
        canvas.Polygon(points, 8);
        canvas.SetTextColour(platform::RgbColour(255, 255, 255));
        canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        canvas.TextOut(x - canvas.TextWidth(name) / 2, y - 29, name);
    }
    canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
}

void TliveLay::DrawFound(platform::DeviceContext& canvas) {
    if (!HasFound())
        return;
    // A sparse red grid that the mask mix lays over the map, leaving what is below visible.
    auto pattern = std::make_shared<QImage>(8, 8, QImage::Format_RGB32);
    pattern->fill(Qt::white);
    // Red falls on the even rows alone, on every second pixel and shifted by one from row to row:
    // 16 of the 64 pixels.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            if ((i + j) % 2 == 1)
                pattern->setPixel(i, 2 * j, qRgb(255, 0, 0));
    Tvector found;
    if (!found.Open(FoundFile()))
        return;
    // The mask mix ANDs brush and picture: white pattern pixels leave the map as it is, red ones
    // keep just its red part. The old mix is put back at the end.
    const int oldMix = canvas.SetMixMode(platform::MixMaskPen);
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    gobRecPtr object = NewObjectRecord();
    while (found.ReadObject(object.get())) {
        // The pen and the empty brush are chosen anew for each object, since the pattern brush of
        // the object before is still selected.
        canvas.SelectPen({platform::PenStyle::Solid, 8, platform::RgbColour(255, 0, 0)});
        canvas.SelectBrush({platform::BrushStyle::Null});
        canvas.BeginPath();
        DrawObjectFast(canvas, *object, LeftX(), TopY(), metresPerPixel);
        canvas.EndPath();
        // Turns the recorded outline into the area an 8 wide pen would cover, which can then be
        // filled with the pattern; a line gets a band along it this way.
        canvas.WidenPath();
        platform::BrushSpec brush;
        brush.style = platform::BrushStyle::Pattern;
        brush.pattern = pattern;
        canvas.SelectBrush(brush);
        canvas.FillPath();
    }
    found.Close();
    canvas.SetMixMode(oldMix);
    canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
}

void TliveLay::DrawSnapGrid(platform::DeviceContext& canvas) {
    // The grid points snapping goes to, one red pixel each, once they lie 5 pixels apart or more.
    const double s = SnapGridSpacing;
    // With a spacing of 10 metres the grid shows at 2 metres per pixel, where points lie 5 pixels
    // apart, and vanishes at 2.5, where they would lie 4 apart.
    if (s > 0 && metresPerPixel > 0 && s / metresPerPixel >= kFewestGridPixels) {
        const double left = LeftX();
        const double top = TopY();
        const double right = left + PanelWidth() * metresPerPixel;
        const double bottom = top - PanelHeight() * metresPerPixel;
        const platform::ColourRef red = platform::RgbColour(255, 0, 0);
        // Grid points are whole multiples of the spacing from the ground origin, so they stay put
        // when the map moves. Multiplying a counter avoids the rounding error that adding the
        // spacing again and again would build up.
        for (double kx = std::trunc(left / s); kx * s < right; ++kx)
            for (double ky = std::trunc(bottom / s); ky * s < top; ++ky) {
                int column = 0, row = 0;
                GroundToScreen(kx * s, ky * s, column, row);
                canvas.SetPixel(column, row, red);
            }
    }
    // The main window draws its own overlays onto the canvas, named by its handle, while the
    // command is handled.
    const platform::CanvasHandle handle = platform::RegisterCanvas(&canvas);
    // Sent whether or not the grid was drawn. The handle is valid for the length of this command
    // and must not be kept by its receiver.
    SendCommand(kDrawOverlays, static_cast<intptr_t>(handle));
    platform::UnregisterCanvas(handle);
}

void TliveLay::DrawSelection(platform::DeviceContext& canvas) {
    const int style = ParseInteger(ReadPreference("editing:Selection highlight style"));
    if (style < 1 || selection.empty())
        return;
    // The extents start inverted, so the first selected entry sets all four sides.
    double minX = 9.9e32, minY = 9.9e32, maxX = -9.9e32, maxY = -9.9e32;
    for (const ThitRec& entry : selection) {
        if (entry.selected == 0)
            continue;
        minX = std::min<double>(minX, entry.minX);
        minY = std::min<double>(minY, entry.minY);
        maxX = std::max<double>(maxX, entry.maxX);
        maxY = std::max<double>(maxY, entry.maxY);
        // Style 3 draws from the box stored in the entry and needs no file access. The other
        // styles read the object back; one that cannot be read gets no highlight but still widens
        // the common box.
        if (style == 3) {
            int left = 0, top = 0, right = 0, bottom = 0;
            GroundToScreen(entry.minX, entry.maxY, left, top);
            GroundToScreen(entry.maxX, entry.minY, right, bottom);
            canvas.SelectPen({platform::PenStyle::Solid, 1, platform::RgbColour(255, 0, 0)});
            canvas.SelectBrush({platform::BrushStyle::Null});
            // A point has no extent to frame, so it gets an ellipse of fixed size.
            if (entry.kind == ObjectPoint)
                canvas.Ellipse(left - 6, top - 3, left + 6, top + 6);
            else
                canvas.Rectangle(left, top, right, bottom);
            canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(255, 0, 0)});
        } else if (gobRecPtr object = ReadObjectAt(entry.position)) {
            DrawObjectHighlight(canvas, object.get(), style, LeftX(), TopY(), metresPerPixel);
        }
    }
    DrawSelectionBox(canvas, minX, minY, maxX, maxY, LeftX(), TopY(), metresPerPixel);
}

int64_t TliveLay::DrawingLength() const {
    return FileIsThere(m_liveDrawing) ? SizeOfFile(m_liveDrawing) : 0;
}

// Appends the object, notes the step in the undo journal and, for a new or edited object, makes
// the stored record the current one. The header is kept before the drawing is opened, as writing a
// record changes it, and the listeners are told last, when file, journal and current agree.
void TliveLay::WriteObject(gobRec* object, int kind) {
    if (object == nullptr)
        return;
    const int64_t length = DrawingLength();
    UndoKeepHeader(m_liveDrawing);
    draFileRecPtr file;
    if (!OpenDrawingForAppend(file, m_liveDrawing)) {
        UndoClearPending();
        return;
    }
    // An absent or empty drawing has length 0, and the first record then goes to byte 24, right
    // after the header.
    const int64_t position = std::max(length, kHeaderBytes);
    file->position = position;
    const bool written = WriteDrawingObject(file.get(), object);
    CloseDrawingFile(file);
    if (!written) {
        // Nothing changed: an empty file made for the write goes again.
        if (length == 0)
            platform::RemoveFileAsWritten(m_liveDrawing);
        return;
    }
    // Taken now: the object may be the layer's own current record, which the re-read replaces.
    const std::string id = GetObjectString(object->id);
    const bool edit = kind == kEditKind;
    // An edit replaces a record that BeginEditObject blanked, so its undo entry must bring that
    // one back as well as drop the new one. A plain addition passes -1 and 0 instead: no older
    // record is involved.
    if (edit) {
        // The entry carries the superseded record's patch, which the edit's begin left pending.
        RecordEditEntry(m_editKind, length, kUndoEdit);
        UndoClearPending();
        UpdateLiveRecord(m_liveTable.get(), object);
    } else if (kind == kRunKind) {
        // The records of a run open a group and get no entry of their own; RecordEditEntry closes
        // the run into the entry of the edit that follows.
        UndoOpenGroup(static_cast<int32_t>(length), 0);
    } else {
        UndoRecord(-1, 0, static_cast<int32_t>(length), kUndoAdd);
    }
    if (kind == 0 || edit) {
        // Reading it back makes current match what the drawing holds, and currentPosition is what
        // the next BeginEditObject will blank. If the read fails, both stay as they were.
        if (gobRecPtr back = ReadObjectAt(position)) {
            current = std::move(back);
            currentPosition = position;
        }
    }
    if ((kind == 0 || edit) && selectionIndex != -1)
        Log("object " + id + " modified");
    else
        Log("object " + id + " added");
    if (changeEvent)
        changeEvent();
}

// Answers null for a position inside the header, a missing drawing or a failed read. It opens the
// drawing for itself and leaves a sequence begun with OpenToRead undisturbed.
gobRecPtr TliveLay::ReadObjectAt(int64_t position) {
    if (position < kHeaderBytes || !HasContent())
        return nullptr;
    draFileRecPtr file;
    if (!OpenDrawingFile(file, m_liveDrawing))
        return nullptr;
    file->position = position;
    gobRecPtr object = NewObjectRecord();
    // The record found must start at the position asked for. If the reader came to rest on another
    // record, the read counts as failed, and the caller does not get a neighbour in place of its
    // object.
    const bool read = ReadDrawingObject(file.get(), object.get()) && file->recordPosition == position;
    CloseDrawingFile(file);
    if (!read)
        return nullptr;
    lastPickedPosition = position;
    return object;
}

// A failed read keeps the record in memory, so current does not become null here.
void TliveLay::RereadCurrent() {
    if (gobRecPtr object = ReadObjectAt(currentPosition))
        current = std::move(object);
}

// Reading and appending share one open file, so the one before is closed first. ReadNext then
// steps through the records until it answers false, and CloseFile ends the sequence.
bool TliveLay::OpenToRead() {
    CloseFile();
    return HasContent() && OpenDrawingFile(m_file, m_liveDrawing);
}

bool TliveLay::OpenToAppend() {
    CloseFile();
    if (!OpenDrawingForAppend(m_file, m_liveDrawing))
        return false;
    m_file->position = std::max(m_file->fileLength, kHeaderBytes);
    return true;
}

bool TliveLay::ReadNext(gobRec* object) {
    return m_file && object != nullptr && ReadDrawingObject(m_file.get(), object);
}

void TliveLay::CloseFile() {
    CloseDrawingFile(m_file);
}

// One record serves for all visits: a visitor that wants to keep an object must copy it, not its
// address. The position passed along is the one ReadObjectAt and DeleteObjectAt take.
bool TliveLay::ForEachObject(const std::function<void(const gobRec&, int64_t)>& visit) const {
    if (!HasContent())
        return false;
    draFileRecPtr file;
    if (!OpenDrawingFile(file, m_liveDrawing))
        return false;
    gobRecPtr object = NewObjectRecord();
    while (ReadDrawingObject(file.get(), object.get()))
        visit(*object, file->recordPosition);
    CloseDrawingFile(file);
    return true;
}

// Writes no undo entry itself; the caller does, through CloseDeleteGroup or the edit's pending
// patch. The selection entry is switched off and not removed, so the indices of the others hold.
void TliveLay::DeleteObjectAt(int64_t position) {
    if (position < kHeaderBytes || position >= DrawingLength())
        return;
    UndoKeepHeader(m_liveDrawing);
    if (!DeleteObjectInDrawingFile(m_liveDrawing, position))
        return;
    for (ThitRec& entry : selection)
        if (entry.position == position) {
            entry.selected = 0;
            break;
        }
}

// An edit does not overwrite: the old record is blanked and the result is appended. The kind is
// remembered because blanking wipes it from the file, and both undo and CancelEdit need it to
// revive the record.
void TliveLay::BeginEditObject() {
    m_rules->editedId = GetObjectString(current->id);
    const int64_t length = DrawingLength();
    UndoKeepHeader(m_liveDrawing);
    DeleteObjectAt(currentPosition);
    editOldPosition = currentPosition;
    // The place where the result will land. With a drawing of 500 bytes and the object at 120,
    // editOldPosition becomes 120 and currentPosition 500.
    currentPosition = length;
    m_editKind = current->kind;
    m_editDeleted.clear();
    UndoSetPending(static_cast<int32_t>(editOldPosition), m_editKind);
}

// Removes another record as part of the running edit, for example a line joined to the edited one,
// and remembers its kind so that a cancel or an undo can bring it back.
void TliveLay::DeleteDuringEdit(int64_t position) {
    if (position < kHeaderBytes || position >= DrawingLength())
        return;
    uint8_t kind = 0;
    {
        const platform::FileHandle file(m_liveDrawing, platform::OpenMode::Read);
        // The kind is the record's second byte. Zero means it is deleted already; refusing it
        // keeps a record from being listed twice and later restored with kind 0. The inner block
        // closes the file before DeleteObjectAt works on it.
        if (!file || platform::ReadHandleAt(file.Get(), &kind, 1, position + 1) != 1 || kind == 0)
            return;
    }
    DeleteObjectAt(position);
    m_editDeleted.emplace_back(position, kind);
}

void TliveLay::RecordEditEntry(uint8_t editKind, int64_t savedLength, int16_t type) {
    if (m_editDeleted.empty()) {
        UndoRecord(static_cast<int32_t>(editOldPosition), editKind, static_cast<int32_t>(savedLength), type);
        return;
    }
    // The records the edit deleted come back with the superseded one, in one entry that opens
    // where a run written just before it (the lines a split left) opened.
    UndoSetPending(static_cast<int32_t>(m_editDeleted.front().first), m_editDeleted.front().second);
    for (size_t i = 1; i < m_editDeleted.size(); ++i)
        UndoAddPending(static_cast<int32_t>(m_editDeleted[i].first), m_editDeleted[i].second);
    UndoOpenGroup(static_cast<int32_t>(savedLength), type);
    UndoRecord(static_cast<int32_t>(editOldPosition), editKind, static_cast<int32_t>(savedLength), type);
    m_editDeleted.clear();
}

// Reverses a deletion: writes the kind back into the record's second byte and raises the object
// count in the header by one. It does nothing when the count cannot be read.
void TliveLay::RestoreRecordKind(int64_t position, uint8_t kind) {
    const platform::FileHandle file(m_liveDrawing, platform::OpenMode::ReadWrite);
    uint8_t count[2] = {0, 0};
    if (!file || platform::ReadHandleAt(file.Get(), count, 2, 22) != 2)
        return;
    platform::WriteHandleAt(file.Get(), &kind, 1, position + 1);
    // The count is 16 bits at offset 22, low byte first. Bytes FF 01 stand for 511; they become 00
    // 02, which is 512.
    const uint16_t raised = static_cast<uint16_t>(count[0] | (count[1] << 8)) + 1;
    const uint8_t stored[2] = {static_cast<uint8_t>(raised & 0xFF), static_cast<uint8_t>(raised >> 8)};
    platform::WriteHandleAt(file.Get(), stored, 2, 22);
}

// Revives the records the edit deleted, last one first, then the superseded one, and drops the
// pending patch, so the journal shows no trace of the edit. Nothing has to be cut from the file,
// since the result is appended only at commit. The current record in memory is not read again
// here.
void TliveLay::CancelEdit() {
    const int64_t length = DrawingLength();
    for (auto it = m_editDeleted.rbegin(); it != m_editDeleted.rend(); ++it)
        if (it->first >= kHeaderBytes && it->first < length)
            RestoreRecordKind(it->first, it->second);
    m_editDeleted.clear();
    // The range check covers a layer where no edit has begun or whose drawing has become shorter.
    if (editOldPosition >= kHeaderBytes && editOldPosition < length) {
        RestoreRecordKind(editOldPosition, m_editKind);
        currentPosition = editOldPosition;
    }
    UndoClearPending();
}

// The record stays allocated with kind 0, so code that looks at current finds an empty object and
// no null pointer.
void TliveLay::Deselect() {
    selectionIndex = -1;
    currentPosition = 0;
    current->kind = 0;
    if (changeEvent)
        changeEvent();
}

// Turns the DeleteObjectAt calls made before it into one undo step; call it once after the last of
// them.
void TliveLay::CloseDeleteGroup() {
    UndoCloseGroup(static_cast<int32_t>(DrawingLength()), kUndoDelete);
}

void TliveLay::AddFile(const std::string& file) {
    Log(FileNameOf(file) + " added");
    if (panel)
        panel->ShowProgress("Update live data");
    if (HasContent()) {
        const int64_t length = DrawingLength();
        UndoKeepHeader(m_liveDrawing);
        // Type 1 is the layer's own drawing format and is joined on directly; other types are read
        // object by object and written as drawing records.
        if (FileTypeOf(file) == 1)
            AppendDrawingFile(file, m_liveDrawing);
        else
            AppendObjectsOf(file, m_liveDrawing);
        // An unchanged length means that nothing was added. The header kept for undo is dropped
        // then, and no empty step appears in the journal.
        if (DrawingLength() != length)
            UndoRecord(-1, 0, static_cast<int32_t>(length), kUndoAddFile);
        else
            UndoClearPending();
    } else if (FileTypeOf(file) == 1) {
        platform::CopyFileReplacing(file, m_liveDrawing);
    } else {
        AppendObjectsOf(file, m_liveDrawing);
    }
    const std::string config = MainIni();
    // Both settings must be on, and both are when the configuration does not name them.
    if (IniYesNo(config, "live fields", "use live data", true) &&
        IniYesNo(config, "live fields", "initialize live layer data", true))
        AddLiveRecordsOf(m_liveTable.get(), file);
    if (panel)
        panel->HideProgress();
    AddRecentLiveFile(file);
    m_lastAdded = file;
}

// True needs a clean close and at least one object written, so an empty layer answers false
// although the target file has been created.
bool TliveLay::SaveToFile(const std::string& file) {
    Tvector out;
    if (!out.CreateFile(file))
        return false;
    int written = 0;
    ForEachObject([&](const gobRec& object, int64_t) {
        if (out.WriteObject(const_cast<gobRec*>(&object)))
            ++written;
    });
    return out.Close() && written > 0;
}

void TliveLay::AppendToFile(const std::string& file) {
    if (!HasContent())
        return;
    if (FileTypeOf(file) == 1)
        AppendDrawingFile(m_liveDrawing, file);
    else
        AppendObjectsOf(m_liveDrawing, file);
}

bool TliveLay::WriteUnselected(const std::string& file) {
    Tvector out;
    if (!out.CreateFile(file))
        return false;
    ForEachObject([&](const gobRec& object, int64_t position) {
        // Being in the selection list is what counts here, matched by position; the entry's
        // selected flag is not looked at.
        const bool selected =
            std::any_of(selection.begin(), selection.end(),
                        [position](const ThitRec& entry) { return entry.position == position; });
        if (!selected)
            out.WriteObject(const_cast<gobRec*>(&object));
    });
    return out.Close();
}

// Empties the layer with all that refers to its positions: selection, current object and undo
// journal. As the journal goes too, this cannot be undone. Undo also ends here when it leaves no
// objects.
void TliveLay::Clear() {
    platform::RemoveFileAsWritten(m_liveDrawing);
    selection.clear();
    PostCommand(kLiveLayerCleared, 0);
    m_rubber.reset();
    ResetLiveColumns(m_liveTable.get());
    RestoreDefaultLiveFields();
    UndoClear();
    current->kind = 0;
    currentPosition = 0;
    platform::RemoveFileAsWritten(m_historyFile);
}

void TliveLay::Undo() {
    // A change that cannot be taken back leaves the journal and the drawing alone: going on would
    // clear the layer (and the journal with it) over a drawing that was never restored.
    if (!UndoLast(m_liveDrawing)) {
        platform::MessageBoxRequest request;
        request.caption = "Undo";
        // The journal tells the two failures apart: with no entries there was nothing to undo,
        // otherwise the restoring itself failed and the last entry's caption names the change.
        if (UndoEntryCount() == 0) {
            request.text = "There is no change of the live layer to undo.";
            request.icon = platform::MessageIcon::Information;
        } else {
            std::string caption;
            UndoCaption(caption);
            request.text = "The last change (\"" + caption + "\") could not be undone: " + m_liveDrawing +
                           " could not be restored. The live layer and its undo list are as they were.";
            request.icon = platform::MessageIcon::Warning;
        }
        platform::ShowMessageBox(request);
        return;
    }
    const int64_t length = DrawingLength();
    // Undoing an addition shortens the drawing. If the current object lay in the part that went,
    // its position now points past the end, so it is let go.
    if (length < 0 || currentPosition >= length)
        Deselect();
    // Nothing is left but the header, if that: the layer is reset as a whole instead of keeping a
    // drawing without objects.
    if (length <= kHeaderBytes)
        Clear();
    PostCommand(kRedraw, 0);
    Log("undo");
}

void TliveLay::AddMarker(const std::string& name, std::string& given, double x, double y) {
    markers.push_back({x, y, 0});
    // The count is taken after the marker was appended, so the third marker without a name is
    // called "3". The caller gets the name used through given.
    given = name.empty() ? std::to_string(markers.size()) : name;
    markerNames.push_back(given);
}

void TliveLay::ClearMarkers() {
    markers.clear();
    markerNames.clear();
}

// Each marker becomes a point object with its name and a new id. The hidden flag is not looked at:
// hidden markers are written too.
bool TliveLay::SaveMarkers(const std::string& file) {
    if (markers.empty())
        return false;
    Tvector out;
    if (!out.CreateFile(file))
        return false;
    for (size_t i = 0; i < markers.size(); ++i) {
        gobRecPtr point = NewObjectRecord();
        point->kind = ObjectPoint;
        SetObjectString(point->name, i < markerNames.size() ? markerNames[i] : std::string());
        SetObjectString(point->id, NewObjectId());
        AddObjectNode(point.get(), Real48(markers[i].x), Real48(markers[i].y));
        out.WriteObject(point.get());
    }
    return out.Close();
}

void TliveLay::LoadMarkers(const std::string& file) {
    // Loaded points replace the markers, names and all, so that the two lists stay in step.
    Tvector in;
    // The old markers are cleared only once the file has opened; a failed open leaves them as they
    // were.
    if (!in.Open(file))
        return;
    ClearMarkers();
    gobRecPtr object = NewObjectRecord();
    while (in.ReadObject(object.get())) {
        // Other kinds of object, and points without a node to take coordinates from, are passed
        // over.
        if (object->kind != ObjectPoint || !object->first)
            continue;
        markers.push_back({object->first->x.ToDouble(), object->first->y.ToDouble(), 0});
        markerNames.push_back(GetObjectString(object->name));
    }
    in.Close();
}

// The first point in list order wins, not the nearest. With a tolerance of 4 pixels and 2 metres
// per pixel, a point must lie less than 8 metres away in x and in y; exactly 8 is a miss. The list
// is the caller's and need not be the markers.
int TliveLay::MarkerAt(const TliveList& points, double x, double y) const {
    const double d = pickTolerance * metresPerPixel;
    for (size_t i = 0; i < points.size(); ++i) {
        const TlivePoint& point = points[i];
        if (point.x > x - d && point.x < x + d && point.y > y - d && point.y < y + d)
            return static_cast<int>(i);
    }
    return -1;
}

ThitRec LiveHitRecord(const gobRec& object, int64_t position) {
    ThitRec entry;
    entry.position = static_cast<int32_t>(position);
    entry.kind = object.kind;
    // The id is cut to kHitIdLength, so longer ids are not whole in the entry; the position is
    // what leads back to the object.
    entry.id = GetObjectString(object.id).substr(0, kHitIdLength);
    entry.source = 0;
    entry.minX = object.xmin.ToDouble();
    entry.minY = object.ymin.ToDouble();
    entry.maxX = object.xmax.ToDouble();
    entry.maxY = object.ymax.ToDouble();
    entry.boxValid = 1;
    entry.selected = 1;
    return entry;
}

// Takes over a search result as the selection: mode 0 replaces it, mode 2 takes the hits out of
// it, other modes add to it.
void TliveLay::ReadHitFile(const std::string& file, int mode) {
    const int count = static_cast<int>(IniDoubleOr(file, "step 1", "objects", 0));
    std::vector<int64_t> addresses;
    for (int n = 1; n <= count; ++n)
        addresses.push_back(
            static_cast<int64_t>(IniDoubleOr(file, "step 1", "address " + std::to_string(n), -1)));
    if (mode == 2) {
        std::erase_if(selection, [&](const ThitRec& entry) {
            return std::find(addresses.begin(), addresses.end(), entry.position) != addresses.end();
        });
        return;
    }
    if (mode == 0)
        selection.clear();
    for (const int64_t address : addresses) {
        gobRecPtr object = ReadObjectAt(address);
        if (!object)
            continue;
        selection.push_back(LiveHitRecord(*object, address));
    }
}

void TliveLay::Log(const std::string& text) {
    if (!m_historyFile.empty()) {
        // The file is opened and closed for each entry, so the line is written out before the
        // listeners below are told. Binary mode keeps the line end as the two characters given on
        // every platform.
        std::ofstream history(platform::NativePathForCreate(m_historyFile), std::ios::app | std::ios::binary);
        history << TimeStamp() << ' ' << text << "\r\n";
    }
    if (logEvent)
        logEvent();
    RefreshReport();
}
