// SPDX-License-Identifier: GPL-3.0-or-later
// The map frame's bridge to the live editing state: the clicks, moves, presses and releases of
// the drawing and measuring tools go to the digitised points; a finished object becomes an area
// report or a new live object; the data links of the project are written for other tools.
#include "app/nMapFrame.h"

#include "app/MapKeys.h"
#include "app/SnapChoice.h"
#include "app/nMapPanel.h"
#include "app/nScreenConfig.h"
#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nCursors.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nKTdlg.h"
#include "base/nLanguage.h"
#include "base/nTypes.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "layout/nValue.h"
#include "links/Telk.h"
#include "live/Tinherit.h"
#include "live/Tlive.h"
#include "live/TliveBox.h"
#include "live/TliveLay.h"
#include "live/nDlgGob.h"
#include "live/nDlgVertex.h"
#include "live/nFlood.h"
#include "live/nLiveFields.h"
#include "platform/FileSystem.h"
#include "platform/InputQuery.h"
#include "platform/MessageService.h"
#include "platform/WindowMessages.h"
#include "raster/TrubberData.h"
#include "render/nSetPoly.h"
#include "vector/bPoly.h"
#include "vector/bgeom.h"
#include "vector/nVector.h"

#include <QApplication>

#include <cmath>
#include <exception>

// Turns clicks, mouse events, commands and the Delete key into calls on m_editing, which holds the
// digitised points, and on m_live, the live layer. BuildEditingState has to run first, since the
// drawing tools do nothing without m_editing. The handlers bring the view up to date with
// SyncEditingView, then add points until FinishObject; NewLiveObject, installed as changeEvent,
// builds the object and queries with it, reports its area or stores it. An existing object enters
// through BeginObjectEdit and is reshaped by vertex drags or box transforms until the edit is
// committed, cancelled or deleted. The flags editByDoubleClick and draggingVertex carry state
// between the press, release and click handlers.
bool TMapFrame::addingObject = false;

namespace {

// Fallback in pixels when the configured snap distance can't be read as a number above zero.
constexpr int kDefaultSnapRange = 3;
constexpr int kAreaCaptionId = 9108;
// The whole-object tools: Join, Move live layer, and the turn that follows a Shift click of it.
constexpr int kJoinTool = 62;
constexpr int kMoveLiveTool = 63;
constexpr int kRevolveLiveTool = 65;

// Tools whose plain click does no more than append a point. They have no closing click: the right
// button ends them through FinishObject in EditingMouseEvent.
bool AddsOnClick(int mode) {
    switch (mode) {
    case 5:
    case LiveToolAreaMeasurer:
    case LiveToolStarTape:
    case LiveToolLine:
    case LiveToolPolygon:
    case 41:
    case LiveToolChainDimension:
    case LiveToolStarDimension:
    case LiveToolCutter:
        return true;
    default:
        return false;
    }
}

// Tools whose pointer moves draw the rubber band from the digitised points.
bool DrawsRubberBand(int mode) {
    // Line and polygon are absent because EditingMouseEvent handles their moves earlier, where a
    // move may also add points. The data query is tested beside this call, as it has to set its
    // band width first.
    switch (mode) {
    case 5:
    case LiveToolAreaMeasurer:
    case 7:
    case LiveToolStarTape:
    case LiveToolText:
    case LiveToolCircle:
    case LiveToolArrow:
    case 41:
    case LiveToolSimpleDimension:
    case LiveToolChainDimension:
    case LiveToolStarDimension:
    case LiveToolCutter:
    case kJoinTool:
    case kMoveLiveTool:
    case LiveToolSnap:
    case kRevolveLiveTool:
    case LiveToolQueryCircle:
    case LiveToolSelectCircle:
        return true;
    default:
        return false;
    }
}

// Tools whose Backspace or Delete takes the last digitised point back.
bool RemovesLastPointOnDelete(int mode) {
    // For a tool not listed here DeleteKey returns false and leaves the points alone, so the key
    // stays free for the caller.
    switch (mode) {
    case 5:
    case LiveToolStarTape:
    case LiveToolLine:
    case LiveToolPolygon:
    case LiveToolSymbol:
    case 41:
    case LiveToolSimpleDimension:
    case LiveToolChainDimension:
    case LiveToolStarDimension:
    case LiveToolCutter:
    case LiveToolSelect:
        return true;
    default:
        return false;
    }
}

// Also stands in as the refusal code in DeleteKey when VertexActions.run is not set; being
// nonzero, it brings up the refusal message.
constexpr int kDeleteVertexAction = 300;

// Searching backwards from position 0 can match at the very start only, so the rest of the text is
// not scanned.
bool StartsWith(const std::string& text, const char* start) {
    return text.rfind(start, 0) == 0;
}

// Relies on the order of the enumerators: whatever is placed between these two is treated as a
// transform by both the press and the release.
bool IsTransformMode(int mode) {
    return mode >= BoxStretchTopRight && mode <= BoxDragObject;
}

} // namespace

// Creates the edit box before m_editing, which takes a plain pointer to it. Both also hold plain
// pointers to the panel and the live layer, so a replaced layer or panel means these links must be
// set again.
void TMapFrame::BuildEditingState() {
    m_editBox = std::make_unique<TliveBox>();
    m_editBox->Init(m_panel.data());
    m_editBox->live = m_live.get();
    m_editBox->labelLocators = PreferenceSwitches.showLabelLocators;
    m_editing = std::make_unique<Tlive>();
    m_editing->panel = m_panel.data();
    m_editing->live = m_live.get();
    m_editing->editBox = m_editBox.get();
    std::string rangeText;
    IniTextOr(PathOfConfigFile(), "Select", "snap distance", rangeText, "3");
    double range = kDefaultSnapRange;
    // Text such as "abc", "0" or "-2" gives 3, while "5" stays 5. The negated comparison also
    // turns away a NaN, which a test for range <= 0 would let through.
    if (!ParseReal(rangeText, range) || !(range > 0))
        range = kDefaultSnapRange;
    m_editing->snapRange = range;
    // Option 1 alone is passed on; other values count as 0.
    m_editing->lineOption = LiveLineOptions() == 1 ? 1 : 0;
    m_editing->vertexMarkStyle = 1;
    // The callback drops its argument and captures the frame itself, so m_editing must not outlive
    // the frame.
    m_editing->changeEvent = [this](int) { NewLiveObject(); };
    SyncEditingView();
}

// Accepts "SnapToGridNone" and "SnapToGridCustom" but not the bare "SnapToGrid", which has no
// spacing to choose.
bool TMapFrame::IsSnapMenuItem(const std::string& name) {
    return SnapItemOfName(name).has_value() || name == "SnapRange" ||
           (StartsWith(name, "SnapToGrid") && name != "SnapToGrid");
}

// True means that the name belongs to the snap menu, even if the user cancelled the prompt or
// typed something unusable; false leaves the item to the caller.
bool TMapFrame::SnapMenuChoice(const std::string& name, int32_t tag) {
    if (!IsSnapMenuItem(name) || !m_editing)
        return false;
    Tlive& editing = *m_editing;
    // Codes 40 to 69 snap to the passive layers. The state is taken before the choice changes it,
    // so going from 22 to 42 redraws the map at the end, while going from 42 to 52 does not.
    const bool passiveBefore = editing.SnapMode() >= 40 && editing.SnapMode() <= 69;
    if (const std::optional<TsnapItem> item = SnapItemOfName(name)) {
        editing.SetSnapMode(SnapCodeAfter(editing.SnapMode(), *item));
    } else if (name == "SnapRange") {
        std::string value = NumberText(editing.snapRange);
        double range = 0;
        // A cancelled prompt, unreadable text or a range of zero or less keeps both the current
        // range and the stored setting.
        if (!platform::InputQuery("Snap range", "Snap range in pixels", value) || !ParseReal(value, range) ||
            !(range > 0))
            return true;
        editing.snapRange = range;
        // Stores the text as typed, under the key that BuildEditingState reads and checks again.
        IniWriteText(PathOfConfigFile(), "Select", "snap distance", value);
    } else if (name == "SnapToGridNone") {
        SnapGridSpacing = 0;
        RefreshLive();
    } else {
        // The grid items carry ten times their spacing; the custom one asks for it.
        double spacing = GridSpacingOfTag(tag);
        // The prompt starts from the spacing in force. Zero is accepted here, unlike for the snap
        // range, and selects kNoSnap below; a negative or unreadable spacing leaves the grid as it
        // was.
        if (name == "SnapToGridCustom") {
            std::string value = NumberText(SnapGridSpacing);
            if (!platform::InputQuery("Snap to grid", "Grid spacing", value) || !ParseReal(value, spacing) ||
                spacing < 0)
                return true;
        }
        SnapGridSpacing = spacing;
        editing.SetSnapMode(spacing > 0 ? kGridSnap : kNoSnap);
        RefreshLive(); // the grid's points are drawn with the live layer
    }
    const bool passiveNow = editing.SnapMode() >= 40 && editing.SnapMode() <= 69;
    // The passive layers' lines reach the lines file only with a fresh draw of the map.
    if (passiveNow && !passiveBefore)
        Redraw();
    return true;
}

// m_editing keeps its own copy of the view, so a pan or zoom reaches it only through here. The
// handlers call this before they work with positions; a stale copy would put pixels at the wrong
// ground point. A scale of zero or less is replaced by 1, which keeps it usable as a divisor.
void TMapFrame::SyncEditingView() {
    if (!m_editing)
        return;
    m_editing->viewLeft = viewLeft;
    m_editing->viewTop = viewTop;
    m_editing->metresPerPixel = metresPerPixel > 0 ? metresPerPixel : 1;
    if (m_editBox)
        m_editBox->labelLocators = PreferenceSwitches.showLabelLocators;
}

// Handles a completed click: an argument of 0 is a plain click, anything else a double or Shift
// click. The position comes from the panel's last point in pixels, not from cursorX and cursorY as
// in EditingMouseEvent.
void TMapFrame::EditingClick(int32_t argument) {
    if (!m_editing || !m_panel)
        return;
    SyncEditingView();
    Tlive& editing = *m_editing;
    // The tool as it was for this event. m_panel->tool may be changed while a click is handled, as
    // the move and revolve cases below do.
    const int mode = m_panel->toolAtEvent;
    double x = 0, y = 0;
    PixelToGround(x, y, m_panel->lastPointX, m_panel->lastPointY);
    if (argument != 0) {
        // A double click (or Shift click) on a live object with the tool "Edit object" takes it
        // into edit.
        if (mode == LiveToolEditObject && !editing.HasPoints() && m_live && m_live->PickAnyAt(x, y)) {
            // Remembers that the same gesture still has events to come. The next click or press,
            // whichever arrives first, clears the flag and is swallowed; otherwise it would commit
            // the edit that has just begun or start a drag in it.
            editByDoubleClick = true;
            SetEditCursor(0);
            BeginObjectEdit();
            RefreshLive();
            m_panel->leftDown = false;
        }
        // Reached for each nonzero argument, whether or not an object was picked, so a double
        // click never adds a point.
        return;
    }
    // The external link hears of each vertex the click adds.
    const std::string vertex = "x=" + FormatReal(3, x) + ",y=" + FormatReal(3, y);
    if (AddsOnClick(mode)) {
        editing.AddPoint(0, x, y);
        SendLinkEvent(kElkAddVertex, vertex);
        editing.Paint();
        return;
    }
    switch (mode) {
    case LiveToolSymbol:
    case LiveToolNote:
        // One point is the whole object here, so it is finished at once.
        editing.AddPoint(0, x, y);
        SendLinkEvent(kElkAddVertex, vertex);
        editing.FinishObject();
        break;
    case LiveToolText:
    case LiveToolArrow:
    case LiveToolSimpleDimension:
        if (editing.HasPoints()) {
            // The second click finishes the object only if AddPoint accepts the point. If it is
            // refused, the first point stays and another click can try again.
            if (editing.AddPoint(0, x, y))
                editing.FinishObject();
        } else {
            editing.AddPoint(0, x, y);
            editing.Paint();
        }
        break;
    case LiveToolFloodArea:
    case LiveToolFloodPolygon:
        FloodClick();
        break;
    case LiveToolDataQuery:
    case LiveToolSelect:
        QueryClick(mode);
        break;
    case kMoveLiveTool:
        if (!m_live)
            break;
        // The first click stores the start. Without rotateFlag the second click asks and moves the
        // layer from start to click. With it the second click is stored too and the tool changes,
        // so that a third click, now in kRevolveLiveTool, turns the layer: first point the centre,
        // second the ray it turns from, third the ray it turns to.
        if (!editing.HasPoints() || rotateFlag) {
            // With Shift held the second point gives the ray the layer turns from.
            if (editing.HasPoints())
                m_panel->tool = kRevolveLiveTool;
            editing.AddPoint(0, x, y);
            editing.Paint();
            break;
        }
        {
            platform::MessageBoxRequest request;
            request.text = "Move live layer?";
            request.icon = platform::MessageIcon::Question;
            request.buttons = platform::MessageButtons::YesNo;
            const TlivePoint start = editing.points.front();
            if (platform::ShowMessageBox(request) == platform::AnswerYes)
                m_live->MoveBy(start.x, start.y, x, y);
        }
        // The start point is dropped after either answer, so after a "No" the next click begins a
        // new move.
        editing.ClearPoints();
        RefreshLive();
        break;
    case kRevolveLiveTool:
        // With fewer than two points there is no ray to measure from, and the turn is skipped; the
        // points are still cleared and the tool still goes back to moving.
        if (m_live && editing.PointCount() >= 2) {
            const TlivePoint centre = editing.points.front();
            const TlivePoint from = editing.points[1];
            const double angle = static_cast<double>(AngleBetween(from.x, from.y, centre.x, centre.y, x, y));
            m_live->Revolve(angle, centre.x, centre.y);
        }
        editing.ClearPoints();
        RefreshLive();
        m_panel->tool = kMoveLiveTool;
        break;
    case kJoinTool:
    case LiveToolSnap:
        if (!m_live)
            break;
        // Takes two clicks, one per object. The first resets the remembered position to -1, so
        // that nothing left over from an earlier join goes into the pick. A click that hits no
        // polygon changes no points, and the user can simply click again.
        if (!editing.HasPoints())
            joinFirstPosition = -1;
        if (!m_live->PickPolygonAt(joinFirstPosition, x, y))
            break;
        if (editing.HasPoints()) {
            const TlivePoint first = editing.points.front();
            // joinFirstPosition is the object of the first click and currentPosition that of the
            // second, just picked. SnapObject takes the point of the second click before that of
            // the first.
            if (mode == kJoinTool)
                m_live->JoinObjects(joinFirstPosition, m_live->currentPosition, rotateFlag);
            else
                m_live->SnapObject(joinFirstPosition, m_live->currentPosition, x, y, first.x, first.y);
            editing.ClearPoints();
            RefreshLive();
        } else {
            // Has to be saved, because the pick of the second click overwrites currentPosition.
            joinFirstPosition = m_live->currentPosition;
            editing.AddPoint(0, x, y);
            editing.Paint();
        }
        break;
    case 7:
        // Works as a toggle: one click sets the point and the next removes it.
        if (editing.HasPoints())
            editing.ClearPoints();
        else
            editing.AddPoint(0, x, y);
        editing.Paint();
        break;
    // Without points no object is in edit and the click is ignored. The draggingVertex test works
    // only if the click arrives before EditingMouseEvent handles the release, since that clears
    // the flag.
    case LiveToolEditObject:
        if (!editing.HasPoints() || !m_editBox)
            break;
        // Nor is the click that dragged a vertex.
        if (draggingVertex)
            break;
        // The release of the click that began the edit is not a click on the object in edit.
        if (editByDoubleClick) {
            editByDoubleClick = false;
            break;
        }
        // With no handle under the pointer the click ends the edit and commits it. The two label
        // modes act on the label and leave the edit open.
        if (m_editBox->Mode() == BoxNone) {
            editing.CommitEdit();
        } else if (m_editBox->Mode() == BoxLabelSize) {
            m_editBox->ShowLabelMenu();
        } else if (m_editBox->Mode() == BoxLabelJustification) {
            m_editBox->SetJustificationAt(m_panel->lastPointX);
            editing.Paint();
        }
        break;
    default:
        break;
    }
}

// Gives the active rubber data its chance before the tools; true means the event is used up. A
// press that hits it starts a drag, the moves that follow are swallowed, and the release applies
// the whole shift at once.
bool TMapFrame::RubberMouseEvent(int kind) {
    TrubberData* rubber = m_live ? m_live->Rubber() : nullptr;
    if (!rubber || !rubber->active || !m_panel)
        return false;
    switch (kind) {
    case kMouseMoveEvent:
        if (rubber->dragging)
            return true;
        if (rubber->HitTest(cursorX, cursorY))
            m_panel->setCursor(ScreenCursor(kStockHandPoint));
        else
            m_panel->setCursor(ScreenCursor(m_panel->toolAtEvent));
        // Still false after the cursor is set, so the current tool sees the move and can draw its
        // band.
        return false;
    case kLeftButtonDownEvent:
        if (!rubber->HitTest(cursorX, cursorY))
            return false;
        rubber->SetDragging(true);
        return true;
    case kLeftButtonUpEvent:
        // A release without a drag begun here belongs to the tool.
        if (!rubber->dragging)
            return false;
        rubber->DragTo(cursorX, cursorY);
        rubber->SetDragging(false);
        RefreshLive();
        return true;
    default:
        return false;
    }
}

// Offers each event to the rubber data, then to the flood tools, then to edge editing, and only
// then to the drawing tools; the first to return true ends the chain. The rubber data comes before
// the m_editing check because it needs only the live layer and the panel.
bool TMapFrame::EditingMouseEvent(int kind, int mode) {
    if (RubberMouseEvent(kind))
        return true;
    if (!m_editing || !m_panel)
        return false;
    SyncEditingView();
    if (FloodMouseEvent(kind, mode) || EdgeEditMouseEvent(kind, mode))
        return true;
    Tlive& editing = *m_editing;
    const int column = m_panel->mouseX;
    const int row = m_panel->mouseY;
    switch (kind) {
    case kMouseMoveEvent:
        if (mode == LiveToolLine || mode == LiveToolPolygon) {
            // Snap codes from 20 up that end in 2, such as 22 or 42, add points while the pointer
            // moves; 12 and 23 do not. These points pass -1 as the first argument, where clicks
            // pass 0. If the code does not fit or AddPoint refuses, the plain band is drawn.
            if (editing.HasPoints() && editing.SnapMode() % 10 == 2 && editing.SnapMode() >= 20 &&
                editing.AddPoint(-1, cursorX, cursorY))
                editing.Paint();
            else
                editing.DrawRubberBand(cursorX, cursorY);
            return true;
        }
        if (DrawsRubberBand(mode) || mode == LiveToolDataQuery) {
            // Set again on each move, so a changed query radius shows at once; NewLiveObject puts
            // it back to 0.
            if (mode == LiveToolDataQuery)
                editing.queryBandWidth = QueryRadiusPixels();
            editing.DrawRubberBand(cursorX, cursorY);
            return true;
        }
        if (mode == LiveToolPencil) {
            if (m_panel->leftDown) {
                // The spacing is in pixels and is turned into metres by the scale. At 2 m per
                // pixel and a spacing of 5, a new vertex needs more than 10 m from the last one;
                // up to and including 10 m only the band follows the pointer.
                if (editing.DistanceFromLast(cursorX, cursorY) <= MetresPerPixel() * PencilVertexSpacing())
                    editing.DrawRubberBand(cursorX, cursorY);
                else if (editing.AddPoint(0, cursorX, cursorY))
                    editing.Paint();
            }
            return true;
        }
        if (mode == LiveToolEditObject && editing.HasPoints() && m_editBox) {
            if (m_panel->leftDown && draggingVertex) {
                // A vertex just joined to its neighbour keeps that place until the mouse moves on.
                if (skipNextDragMove)
                    skipNextDragMove = false;
                else
                    editing.MovePoint(editing.pickedPoint, cursorX, cursorY);
                editing.Paint();
            } else if (m_panel->leftDown && m_editBox->Mode() >= 1) {
                editing.DragEditBox(column, row);
            } else if (!m_panel->leftDown) {
                // Updates the box mode while the button is up. The press branch does not test
                // again but uses the mode left by this last move, so skipping it would start the
                // wrong action.
                m_editBox->HitTest(column, row);
                if (m_editBox->Mode() == BoxNone)
                    SetEditCursor(editing.PointIndexAt(cursorX, cursorY) >= 0 ? 1 : 0);
            }
            return true;
        }
        return false;
    case kLeftButtonDownEvent:
        // The press that belongs to the double click is used up here. Clearing leftDown keeps the
        // next move from being taken for a drag.
        if (editing.HasPoints() && mode == LiveToolEditObject && editByDoubleClick) {
            editByDoubleClick = false;
            m_panel->leftDown = false;
            return true;
        }
        if (editing.HasPoints()) {
            // The matching ApplyTransform comes with the release, which checks the same mode.
            if (mode == LiveToolEditObject && m_editBox && IsTransformMode(m_editBox->Mode())) {
                editing.BeginTransform();
                return true;
            }
            // A press on a vertex drags it; with Ctrl held a press on an edge puts a vertex
            // there and drags that.
            if (mode == LiveToolEditObject && m_editBox && m_editBox->Mode() == BoxNone) {
                const bool ctrl = (m_panel->shiftState & ssCtrl) != 0;
                draggingVertex = ctrl ? editing.PickPointOrSegment(cursorX, cursorY)
                                      : editing.PickPointAt(cursorX, cursorY);
                SetEditCursor(draggingVertex ? 1 : 0);
                if (draggingVertex)
                    editing.Paint();
            }
            // With points already set, the press is used up only for "Edit object"; the click
            // tools get their next point from EditingClick.
            return mode == LiveToolEditObject;
        }
        // These shapes are dragged: the press sets the first point and the release sets the second
        // and finishes.
        if (mode == LiveToolCircle || mode == LiveToolRectangle) {
            editing.AddPoint(0, cursorX, cursorY);
            editing.Paint();
            return true;
        }
        // Over a marker of the live layer "Edit object" opens the marker's dialog.
        if (mode == LiveToolEditObject && m_live && m_live->HasMarkers() &&
            m_live->MarkerAt(m_live->markers, cursorX, cursorY) >= 0) {
            m_panel->leftDown = false;
            OpenVertexDialog(editing, true, cursorX, cursorY);
            return true;
        }
        if (mode == LiveToolPencil) {
            editing.AddPoint(0, cursorX, cursorY);
            editing.Paint();
            return true;
        }
        return false;
    case kLeftButtonUpEvent:
        if (mode == LiveToolCircle || mode == LiveToolRectangle || mode == LiveToolQueryCircle ||
            mode == LiveToolSelectCircle) {
            if (!editing.HasPoints())
                return true;
            // A release exactly on the last stored point means there was no drag, so the shape is
            // given up rather than made with no size.
            const TlivePoint& last = editing.points.back();
            if (last.x == cursorX && last.y == cursorY) {
                editing.ClearPoints();
                editing.Paint();
                return true;
            }
            double x = cursorX, y = cursorY;
            // The user can correct the radius, so the second point is built anew, straight along x
            // from the centre. With the centre at (100, 200) and a release at (103, 204) the
            // radius offered is 5; if 6 is entered, the point becomes (106, 200). Cancelling drops
            // the circle.
            if (mode == LiveToolCircle) {
                const double centreX = editing.points.front().x, centreY = editing.points.front().y;
                double radius = std::hypot(cursorX - centreX, cursorY - centreY);
                if (!AskDistanceWithScaleBar(radius, "Confirm radius", "radius")) {
                    editing.ClearPoints();
                    editing.Paint();
                    return true;
                }
                x = centreX + radius;
                y = centreY;
            }
            editing.AddPoint(0, x, y);
            editing.FinishObject();
            return true;
        }
        if (mode == LiveToolPencil) {
            if (editing.HasPoints()) {
                // The end of the stroke is added without the spacing test, so the line reaches the
                // release point even if the last vertex is close by.
                editing.AddPoint(0, cursorX, cursorY);
                editing.FinishObject();
            }
            return true;
        }
        if (mode == LiveToolEditObject) {
            if (m_editBox) {
                // The axis locks last for one drag only and are released even if no transform was
                // under way.
                m_editBox->lockX = false;
                m_editBox->lockY = false;
            }
            if (editing.HasPoints() && m_editBox && IsTransformMode(m_editBox->Mode())) {
                editing.ApplyTransform();
                editing.Paint();
            }
            // The flag and cursor are reset in any case, but the drag is closed only if points are
            // left, since the edit may have ended in the meantime.
            if (draggingVertex) {
                draggingVertex = false;
                SetEditCursor(0);
                if (editing.HasPoints())
                    editing.EndPointDrag();
            }
            return true;
        }
        return false;
    case kRightButtonDownEvent:
        if (!editing.HasPoints())
            return false;
        // Dimensions take the position under the pointer as their last point before finishing.
        // Other tools finish with the points they already have, and an object in edit gets the
        // vertex dialog instead.
        if (mode == LiveToolSimpleDimension || mode == LiveToolChainDimension ||
            mode == LiveToolStarDimension)
            editing.AddPoint(0, cursorX, cursorY);
        if (mode != LiveToolEditObject)
            editing.FinishObject();
        else
            OpenVertexDialog(editing, false, cursorX, cursorY);
        return true;
    default:
        return false;
    }
}

// Builds an object from the digitised points and uses it as the tool demands: as a search region,
// for an area report, or as a new live object with its data record. The points are cleared on each
// of these paths.
void TMapFrame::NewLiveObject() {
    if (!m_editing || !m_live || !m_panel)
        return;
    Tlive& editing = *m_editing;
    try {
        editing.queryBandWidth = 0;
        m_panel->leftDown = false;
        gobRecPtr made;
        // The object may belong to made, so this pointer must not be used after made is reset
        // further down.
        gobRec* object = editing.BuildObject(made);
        // The circle variants go back to their base tool before mode is read, so the tests below
        // need to know only the base tools.
        if (m_panel->tool == LiveToolQueryCircle)
            m_panel->tool = LiveToolDataQuery;
        else if (m_panel->tool == LiveToolSelectCircle)
            m_panel->tool = LiveToolSelect;
        const int mode = m_panel->tool;
        if (!object) {
            editing.ClearPoints();
            m_live->Redraw();
            editing.Paint();
            return;
        }
        if (mode == LiveToolDataQuery || mode == LiveToolSelect) {
            // The region searches the project's layers, or selects live objects.
            m_live->selectionIndex = -1;
            QueryByObject(*object, mode);
            editing.ClearPoints();
            editing.Paint();
        } else if (mode == LiveToolAreaMeasurer || mode == LiveToolFloodArea) {
            // No preview is drawn while the area is reported.
            const bool suppressed = FloodSuppressPreview;
            // The earlier value is kept and put back after the message, so a suppression already
            // in force stays in force.
            FloodSuppressPreview = true;
            editing.Paint();
            platform::MessageBoxRequest request;
            request.caption = TextOfId(kAreaCaptionId, "Area");
            request.text = AreaTextWithUnit(PolygonArea(object).ToDouble());
            request.icon = platform::MessageIcon::Information;
            request.modality = platform::MessageModality::Task;
            platform::ShowMessageBox(request);
            FloodSuppressPreview = suppressed;
        } else {
            // Stays set until the new object is stored or dropped and the layer refreshed; the
            // catch block clears it too.
            addingObject = true;
            editing.Paint();
            const int configuration = ScreenConfiguration();
            if (configuration == kEditingConfiguration && !object->ownStyle) {
                EnsureQuickStyle(*object);
                SetObjectString(object->id, "");
            }
            // Decides which kind of record is made: the rules serve polygons only, and other
            // objects get a row in the live table. Each cancel path below has to undo the same
            // kind, so the choice is made once and kept.
            const bool byRules = m_live->RulesOn() && object->kind == ObjectPolygon;
            int32_t record = -1;
            if (byRules) {
                std::string id;
                // The sign of the area is dropped, so the direction in which the polygon was drawn
                // doesn't change the figure given to the rules.
                m_live->Rules().NewRecord(id, std::fabs(PolygonArea(object).ToDouble()));
                SetObjectString(object->name, id);
                SetObjectString(object->id, id);
            } else {
                record = NewLiveRecord(m_live->LiveTable(), object);
            }
            bool store = true;
            // With the setting off no dialog appears and the object is stored as built.
            if (IniYesNo(PathOfConfigFile(), "New object", "show parameters", true)) {
                GobDialogMemory.newObject = true;
                const int answer = EditObjectProperties(*object, workingCopy, &editing, configuration);
                GobDialogMemory.newObject = false;
                if (answer == mrAbort && GobDialogMemory.changedByAction) {
                    // An action replaced the object. It may have given out serial numbers
                    // after this one's, which therefore is not given back; an object the action
                    // wrote to the drawing itself also keeps its record.
                    store = false;
                    // If the action did not write the object to the drawing, its record would be
                    // left without an object, so it is removed.
                    if (!GobDialogMemory.objectWritten) {
                        if (byRules)
                            m_live->Rules().UndoNewRecord();
                        else if (record >= 0)
                            DeleteLiveRecord(m_live->LiveTable());
                    }
                } else if (answer != 1) {
                    // Reached for each answer other than 1, including an abort in which no action
                    // changed the object. The record is removed and the serial number given back,
                    // so the next object can use it.
                    store = false;
                    if (byRules)
                        m_live->Rules().UndoNewRecord();
                    else if (record >= 0) // texts and notes have no record to remove
                        DeleteLiveRecord(m_live->LiveTable());
                    StepBackObjectSerial();
                }
            }
            if (store)
                m_live->AddObject(object);
            // Points and object are released before processEvents, because the events run there
            // may paint or call back into the frame and should not find the finished points still
            // being drawn.
            editing.ClearPoints();
            made.reset();
            QApplication::processEvents();
            RefreshLive();
            addingObject = false;
        }
        editing.ClearPoints();
        editing.Paint();
    } catch (const std::exception&) {
        // An exception skips the normal resets, so both flags are cleared here; left set, they
        // would make later code believe that an object is still being added.
        addingObject = false;
        GobDialogMemory.newObject = false;
        InformUser("new object failed");
    }
}

// Writes a text file in ini form with the live drawing, as both source and target, and one section
// for each vector layer of the project. Returns the number of layers written, not the number in
// the project.
int TMapFrame::WriteDataLayers() {
    const std::string live = m_live ? m_live->LiveDrawing() : std::string();
    std::string link = "ID";
    LiveLinkColumnName(link);
    std::string text = "[files]\r\nsource=" + live + "\r\ntarget=" + live +
                       "\r\nsource database=" + TempFolder() +
                       "KTlive.dbf\r\nsource table=default\r\nsource ID=" + link + "\r\n";
    const int layers = static_cast<int>(IniDoubleOr(workingCopy, "Map", "layers", 0));
    int written = 0;
    for (int n = 1; n <= layers; ++n) {
        const std::string section = "Map-layer " + std::to_string(n);
        std::string type;
        IniTextOr(workingCopy, section, "file type", type, "DRA");
        // FileTypeOf expects a file name, so the bare type is given a dummy one: "DRA" becomes
        // "x.DRA". A layer without a type counts as DRA.
        if (!IsVectorFileType(FileTypeOf("x." + type)))
            continue;
        // Sections are numbered without gaps. If layer 1 is not a vector layer and layers 2 and 3
        // are, they become [layer 1] and [layer 2], and these numbers don't match the project's
        // own.
        ++written;
        auto value = [&](const char* key) {
            std::string result;
            IniTextOr(workingCopy, section, key, result, "");
            return result;
        };
        const int files = static_cast<int>(IniDoubleOr(workingCopy, section, "files", 0));
        text += "\r\n[layer " + std::to_string(written) + "]\r\n";
        text += "database=" + ReadProjectFile(workingCopy, section, "database") + "\r\n";
        text += "table=" + value("table") + "\r\n";
        text += "link column=" + value("link column") + "\r\n";
        text += "name=" + value("name") + "\r\n";
        text += "directory=" + ReadProjectPath(workingCopy, section, "directory") + "\r\n";
        text += "files=" + std::to_string(files) + "\r\n";
        // The key of a missing file entry is still written, with nothing after the equals sign, so
        // the list agrees with the files count.
        for (int f = 1; f <= files; ++f) {
            const std::string key = "file " + std::to_string(f);
            text += key + "=" + value(key.c_str()) + "\r\n";
        }
    }
    // Comes last because the count is known only after unsuitable layers have been skipped.
    text += "\r\n[layers]\r\nlayers=" + std::to_string(written) + "\r\n";
    // The name is appended directly, so ConfigFolder has to end with a separator.
    platform::ReplaceFileContent(ConfigFolder + "data layers.txt", text);
    return written;
}

// Works on the object already picked in the live layer and loads its points before the layer
// begins the edit. It doesn't redraw; the callers do that with RefreshLive.
void TMapFrame::BeginObjectEdit() {
    if (!m_editing || !m_live)
        return;
    SyncEditingView();
    m_editing->LoadEditedObjectPoints();
    m_live->BeginEditObject();
}

void TMapFrame::EditingCommand(int32_t command, int32_t argument) {
    if (!m_editing || !m_live || !m_panel)
        return;
    SyncEditingView();
    Tlive& editing = *m_editing;
    switch (command) {
    case 8598:
        // One command serves both ways: 0 commits the running edit, another value switches to the
        // edit tool and starts one. Command 8621 is posted after either.
        if (argument == 0) {
            editing.CommitEdit();
        } else {
            m_panel->SetTool(LiveToolEditObject);
            BeginObjectEdit();
            RefreshLive();
        }
        PostCommand(8621, 0);
        break;
    case 8614:
        editing.AddAsNewObject();
        RefreshLive();
        break;
    case 8604:
        editing.DeleteEditedObject();
        break;
    case 8623:
        editing.CancelEdit();
        break;
    case 8513:
        BeginObjectEdit();
        RefreshLive();
        break;
    default:
        break;
    }
}

// Tries the narrowest target first: an edge edit, then the last digitised point, then a vertex,
// and finally the whole object after a question. True means the key was used, even if the deletion
// was refused.
bool TMapFrame::DeleteKey() {
    if (EdgeEditKey(kKeyDelete))
        return true;
    if (!m_editing || !m_panel || !m_editing->HasPoints())
        return false;
    SyncEditingView();
    Tlive& editing = *m_editing;
    const int mode = m_panel->tool;
    if (mode != LiveToolEditObject) {
        if (!RemovesLastPointOnDelete(mode))
            return false;
        editing.RemoveLastPoint();
        // Draws the band again from what is now the last point to the pointer, without waiting for
        // a mouse move.
        editing.DrawRubberBand(cursorX, cursorY);
        SendLinkEvent(kElkDeleteLastVertex, "");
        return true;
    }
    const uint8_t kind = m_live && m_live->current ? m_live->current->kind : 0;
    // The vertex being dragged goes first. Otherwise the one under the pointer is taken, for lines
    // and polygons only; for other kinds, or away from any vertex, the key is about the whole
    // object.
    int vertex = draggingVertex ? editing.pickedPoint : -1;
    if (vertex < 0 && (kind == ObjectLine || kind == ObjectPolygon))
        vertex = editing.PointIndexAt(cursorX, cursorY);
    if (vertex >= 0) {
        const int refusal = VertexActions.run ? VertexActions.run(editing, kDeleteVertexAction, vertex, kind)
                                              : kDeleteVertexAction;
        // The drag ends even after a refusal, because after a deletion pickedPoint could name a
        // different vertex and the next move would shift it.
        draggingVertex = false;
        SetEditCursor(0);
        if (refusal != 0)
            ShowVertexRefusal(refusal);
        editing.Paint();
        return true;
    }
    platform::MessageBoxRequest request;
    request.caption = "Delete";
    request.text = "Delete current object?";
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    // A "No" still uses up the key.
    if (platform::ShowMessageBox(request) != platform::AnswerYes)
        return true;
    // The object's data goes with it: its inherited values under the data rules, else its
    // record of the live table.
    if (m_live && m_live->RulesOn()) {
        m_live->Rules().DeleteEditedRecord();
    } else if (m_live && m_live->current && m_live->LiveTable()) {
        // DeleteLiveRecord is given only the table, so the object's row has to be selected first.
        // Both steps need m_live->current and therefore come before DeleteEditedObject.
        SelectLiveRecord(m_live->LiveTable(), m_live->current.get());
        DeleteLiveRecord(m_live->LiveTable());
    }
    editing.DeleteEditedObject();
    RefreshLive();
    return true;
}

// Marks the current object as having no kind, the 0 that DeleteKey also uses when there is none.
// Does nothing while points are held, since that would strip the kind from an object still in
// edit.
void TMapFrame::ResetEditObject() {
    if (!m_live || (m_editing && m_editing->HasPoints()))
        return;
    if (m_live->current)
        m_live->current->kind = 0;
    m_live->selectionIndex = 0;
}
