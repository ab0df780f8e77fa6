// SPDX-License-Identifier: GPL-3.0-or-later
// The map frame's queries: a click or a dragged box with the "Data query" tool searches the
// project's layers and the live layer; the "Select" tool fills the live layer's selection; a drawn
// line or polygon is a query shape for both; command 1146 queries the point a zoom window picked.
#include "app/MapCommands.h"
#include "app/nMapFrame.h"
#include "app/nTracker.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nCursors.h"
#include "base/nDefault.h"
#include "links/TCursorOver.h"
#include "links/TInformant.h"
#include "links/ThitManager.h"
#include "links/nDataOpt.h"
#include "links/nWebLayer.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "render/nNoteShow.h"
#include "vector/bPoly.h"

namespace {

// The style number a tracked point picked as a note carries.
constexpr int32_t kTrackedPointNote = 100;

bool SearchFromBottom(const std::string& file, const char* section) {
    return IniYesNo(file, section, "search from bottom", false);
}

} // namespace

// The manager is built on first use together with m_cursorOver, which keeps a reference to it, so
// the two must live and go together. The project file, the live layer and the search radius are
// handed over again at each call because they can change between queries; code that used m_hits
// directly could search with old ones. The hooks capture the frame and test m_panel each time they
// run.
ThitManager& TMapFrame::HitManager() {
    if (!m_hits) {
        m_hits = std::make_unique<ThitManager>();
        m_hits->beforeActionHook = [](int32_t) {};
        m_hits->setHitDialog = [this](QWidget* dialog) {
            if (!m_panel)
                return;
            m_panel->calloutDialog = dialog;
            if (!dialog)
                m_panel->Paint();
        };
        m_hits->holdMap = [this](bool hold) {
            if (!m_panel)
                return;
            m_panel->quickPreview = hold;
            m_panel->Paint();
        };
        m_hits->liveLayerChanged = [this] { LiveChanged(); };
        m_cursorOver = std::make_unique<TCursorOver>(*m_hits);
    }
    m_hits->projectFile = workingCopy;
    m_hits->SetLiveLayer(m_live.get());
    m_hits->panelSearchRadius = m_panel ? &m_panel->calloutRadius : nullptr;
    return *m_hits;
}

TCursorOver& TMapFrame::CursorOver() {
    // Called for its side effect: it creates m_cursorOver if this is the first use.
    HitManager();
    return *m_cursorOver;
}

TInformant& TMapFrame::Informant() {
    return CursorOver().Informant();
}

void TMapFrame::SendLinkEvent(int event, const std::string& data) {
    // Unlike Informant(), this does not create anything: an event sent before the hit manager was
    // first used is dropped.
    if (m_cursorOver)
        m_cursorOver->Informant().Send(event, data);
}

// The click is offered in turn to the query polygon, the selection, the web layer and the notes,
// and the first that takes it ends the method. Only what is left over becomes a query of the
// layers.
void TMapFrame::QueryClick(int mode) {
    if (!m_panel || !m_editing)
        return;
    Tlive& editing = *m_editing;
    double x = 0, y = 0;
    PixelToGround(x, y, m_panel->lastPointX, m_panel->lastPointY);
    // With points, or with Ctrl held, the click adds a corner of a query polygon.
    if (editing.HasPoints() || (m_panel->shiftState & ssCtrl) != 0) {
        editing.AddPoint(0, x, y);
        editing.Paint();
        return;
    }
    double startX = 0, startY = 0;
    // Both ends of the drag are converted because the searches take two corners; for a plain click
    // these lie at or near the same place.
    PixelToGround(startX, startY, m_panel->dragStartX, m_panel->dragStartY);
    uint16_t snapped = 0;
    editing.Snap(x, y, snapped);
    editing.Snap(startX, startY, snapped);
    ThitManager& hits = HitManager();
    const bool shift = (m_panel->shiftState & ssShift) != 0;
    if (mode == kSelectTool) {
        if (!m_live)
            return;
        hits.FindInLiveLayer(hits.addToSelection || shift, SearchFromBottom(PathOfConfigFile(), "Select"),
                             m_live->selection, nullptr, startX, startY, x, y, MetresPerPixel());
        hits.ShowSelection();
        return;
    }
    // A news page's mark under the click shows the page, and the click ends there.
    if (WebLayerHit(x, y, 4 * MetresPerPixel()))
        return;
    // A note of the live layer (or a tracked point) under the click opens instead.
    if (m_live && m_live->PickNoteAt(x, y) && m_live->current) {
        const gobRec& note = *m_live->current;
        std::string projectName;
        // The folder comes from the "filename" entry, which OpenProject sets to the path of the
        // opened project, and not from the working copy's own place in the temporary folder.
        IniTextOr(workingCopy, "project", "filename", projectName, "");
        NoteFilesFolder = FolderPart(projectName);
        const int kind = note.styleNumber;
        const std::string caption = GetObjectString(note.id);
        if (kind == kTrackedPointNote)
            ShowTrackPoint(Tracker().lastHit);
        else if (kind == 0 || kind == 11)
            ShowNoteText(GetObjectLongString(note.name), caption, kind);
        else
            OpenNoteFile(GetObjectLongString(note.name), caption, kind);
        return;
    }
    hits.StartQuery();
    hits.clickX = m_panel->lastPointX;
    hits.clickY = m_panel->lastPointY;
    hits.panelWidth = PanelWidth();
    hits.panelHeight = PanelHeight();
    // The setting decides whether the live layer or the project is searched first. The first
    // search is told by Shift whether to add to the earlier hits; the second always adds, or it
    // would discard what the first has just found.
    if (SearchFromBottom(workingCopy, "Data query")) {
        hits.FindInLiveLayer(shift, true, hits.hits, nullptr, startX, startY, x, y, MetresPerPixel());
        hits.FindInProject(true, true, nullptr, startX, startY, x, y, MetresPerPixel());
    } else {
        hits.FindInProject(shift, true, nullptr, startX, startY, x, y, MetresPerPixel());
        hits.FindInLiveLayer(true, true, hits.hits, nullptr, startX, startY, x, y, MetresPerPixel());
    }
    hits.EndQuery();
    // The order of the tests matters: DoOnHit runs only when there are hits, and the map is
    // redrawn only if it returns true and the project asks for it.
    if (!hits.hits.empty() && hits.DoOnHit() &&
        IniYesNo(workingCopy, "Data query", "refresh after query", false))
        Redraw();
}

void TMapFrame::QueryByObject(gobRec& object, int mode) {
    if (!m_live)
        return;
    RecalcObjectExtents(&object);
    // A line that ends where it began is searched as an area. The comparison is exact, so an end
    // point a fraction away leaves it a line. The caller's own object is changed.
    if (object.first && object.last && object.first->x == object.last->x && object.first->y == object.last->y)
        object.kind = ObjectPolygon;
    ThitManager& hits = HitManager();
    if (mode == kSelectTool) {
        // The object is the search shape here, so the four coordinates are passed as 0. The first
        // argument is false, so the Shift and addToSelection rule of QueryClick does not apply.
        if (hits.FindInLiveLayer(false, SearchFromBottom(PathOfConfigFile(), "Select"), m_live->selection,
                                 &object, 0, 0, 0, 0, MetresPerPixel()))
            hits.ShowSelection();
        return;
    }
    if (hits.FindInProject(false, SearchFromBottom(workingCopy, "Data query"), &object, 0, 0, 0, 0,
                           MetresPerPixel()))
        hits.DoOnHit();
}

// Works like the box query of QueryClick, with the corners kept in the zoomQuery members, but it
// searches only the project's layers and not the live layer.
void TMapFrame::ZoomWindowQuery() {
    ThitManager& hits = HitManager();
    if (hits.FindInProject(false, SearchFromBottom(workingCopy, "Data query"), nullptr, zoomQueryX1,
                           zoomQueryY1, zoomQueryX2, zoomQueryY2, MetresPerPixel()))
        hits.DoOnHit();
}

void TMapFrame::EditQueryOptions() {
    ShowDataQueryOptions(m_live.get(), "Data query", workingCopy);
}

int TMapFrame::QueryRadiusPixels() {
    const double metres = MetresPerPixel();
    // Written as a negation so that a scale that is not a number is caught along with zero and
    // negative ones, before the division.
    if (!(metres > 0))
        return 0;
    // The hit range is in metres on the ground; at 2.5 metres per pixel a range of 12 metres is
    // 4.8 pixels and is rounded to 5.
    return static_cast<int>(std::lround(HitManager().HitRange(workingCopy, metres) / metres));
}
