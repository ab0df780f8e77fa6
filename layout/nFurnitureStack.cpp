// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nFurnitureStack.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_recent.h"
#include "base/nIniList.h"
#include "base/nUtils.h"
#include "links/nToken.h"
#include "platform/Canvas.h"
#include "platform/Profile.h"

#include <algorithm>

namespace {

// Keeps the furniture boxes of one project file in step with that file and with the map view.
// Loading creates a box per numbered section, binds callbacks into it and starts a short timer;
// boxes paint once they are marked ready. View and scale changes pass through the shared
// `FurnitureState`, which must be current before boxes reload or redraw from it. Boxes stay in
// section order, the box at index i having number i + 1, and adding and deleting rely on this.
constexpr int kReadyDelayMs = 100;
constexpr int kPageKind = 4;

bool IsShown(const Tfurniture& box) {
    return !box.isHidden();
}

} // namespace

// The timeout handler holds a pointer to this stack, so the timer must not outlive it.
TfurnitureStack::~TfurnitureStack() {
    Clear();
    m_timer.reset();
}

void TfurnitureStack::Clear() {
    m_boxes.clear();
}

void TfurnitureStack::MarkReady() {
    for (const auto& box : m_boxes)
        box->ready = true;
}

// The callbacks are copied into the box, so they have to be set on the stack before boxes are
// loaded or added. The save callback reads `m_file` and `panel` when it runs, not when it is
// bound.
void TfurnitureStack::Bind(Tfurniture& box, int number) {
    box.page = m_page;
    box.number = number;
    box.onChange = onChange;
    box.currentTool = currentTool;
    box.setClickedPoint = setClickedPoint;
    Tfurniture* self = &box;
    box.onSave = [this, self] { self->SaveToSection(m_file, panel); };
    box.onDelete = [this, self] { DeleteBox(self); };
    // A box that is transparent for mouse events lets clicks through to the widget beneath it.
    box.setAttribute(Qt::WA_TransparentForMouseEvents, !m_boxesEnabled);
    if (box.locBox)
        box.locBox->setAttribute(Qt::WA_TransparentForMouseEvents, !m_boxesEnabled);
}

void TfurnitureStack::Load(const std::string& file) {
    m_file = file;
    FurnitureState.currentFile = file;
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    m_timer->setInterval(kReadyDelayMs);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        m_timer->stop();
        MarkReady();
        if (panel)
            panel->update();
    });
    // Needed before the loop, because `Bind` copies the page flag into each box.
    m_page = ProjectKind(file) == kPageKind;
    IniText(file, "project", "filename", FurnitureState.viewProjectFile);
    FurnitureState.viewMetresPerPixel = IniReal(file, "map", "metres per pixel");
    // A damaged count cannot make more boxes than the file has sections.
    const int count = std::clamp(IniColour(file, "Map", "boxes"), 0,
                                 static_cast<int>(platform::GetPrivateProfileSectionNames(file).size()));
    if (count > 0) {
        // Uses the metres per pixel read above, and has to run before the boxes load so that the
        // shared extent already belongs to this file.
        SetViewFromFile();
        for (int n = 1; n <= count; ++n) {
            auto box = std::make_unique<Tfurniture>(panel);
            // The number must be set before `Reload`, since it names the section the box is read
            // from.
            Bind(*box, n);
            // A box that fails to load is reported but still kept, so the numbers of the boxes
            // after it go on matching their sections.
            if (!box->Reload(file, panel))
                InformUser("Furniture load failed");
            Bind(*box, n); // the location box is made by the load
            box->setHidden(m_hidden);
            if (box->locBox)
                box->locBox->setHidden(m_hidden);
            m_boxes.push_back(std::move(box));
        }
    }
    m_timer->start();
}

void TfurnitureStack::SetHidden(bool hidden) {
    m_hidden = hidden;
    FurnitureState.hidden = hidden;
    // Boxes become ready at once here instead of at the timeout; the restarted timer then only
    // brings the panel repaint.
    MarkReady();
    for (const auto& box : m_boxes) {
        box->setHidden(hidden);
        if (box->locBox)
            box->locBox->setHidden(hidden);
    }
    if (m_timer)
        m_timer->start();
}

void TfurnitureStack::ShowOnPage() {
    if (!m_page)
        return;
    for (const auto& box : m_boxes) {
        box->ready = true;
        box->page = m_page;
        box->Reload(m_file, panel);
    }
    if (m_timer)
        m_timer->start();
}

// The centre comes from the file but the metres per pixel from the shared state, so the latter
// must be up to date first. Without a panel the extent shrinks to the centre point.
void TfurnitureStack::SetViewFromFile() {
    const double centreX = IniReal(m_file, "Map", "centre x");
    const double centreY = IniReal(m_file, "Map", "centre y");
    const double m = FurnitureState.viewMetresPerPixel;
    const double halfWidth = (panel ? panel->width() : 0) * m / 2;
    const double halfHeight = (panel ? panel->height() : 0) * m / 2;
    FurnitureState.viewXMin = centreX - halfWidth;
    FurnitureState.viewXMax = centreX + halfWidth;
    FurnitureState.viewYMin = centreY - halfHeight;
    FurnitureState.viewYMax = centreY + halfHeight;
}

// Note the order of the arguments: y comes before x. A panel 800 pixels wide at 10 metres per
// pixel gives a half width of 4000 m either side of the centre.
void TfurnitureStack::SetView(double centreY, double centreX, double m) {
    FurnitureState.viewMetresPerPixel = m;
    const double halfWidth = (panel ? panel->width() : 0) * m / 2;
    const double halfHeight = (panel ? panel->height() : 0) * m / 2;
    FurnitureState.viewXMin = centreX - halfWidth;
    FurnitureState.viewXMax = centreX + halfWidth;
    FurnitureState.viewYMin = centreY - halfHeight;
    FurnitureState.viewYMax = centreY + halfHeight;
    TokenCentreX = centreX;
    TokenCentreY = centreY;
    for (const auto& box : m_boxes) {
        if (box->kind == FurnitureLocationMap) {
            box->lookChanged = true;
        } else if (box->kind == FurnitureZoom && box->locBox) {
            TlocBox& location = *box->locBox;
            double left = 0, bottom = 0, right = 0, top = 0;
            location.ZoomWindow(left, bottom, right, top);
            double shiftX = 0;
            double shiftY = 0;
            // The magnified window is pushed back inside the view. With the view ending at 10000
            // and the window at 10300, the shift is -300. If the window sticks out on both sides,
            // the right edge decides, and likewise the top edge below.
            if (right > FurnitureState.viewXMax)
                shiftX = FurnitureState.viewXMax - right;
            else if (left < FurnitureState.viewXMin)
                shiftX = FurnitureState.viewXMin - left;
            if (top > FurnitureState.viewYMax)
                shiftY = FurnitureState.viewYMax - top;
            else if (bottom < FurnitureState.viewYMin)
                shiftY = FurnitureState.viewYMin - bottom;
            // Both edges take the same shift, so the extent keeps its size and the window centred
            // on it moves equally far.
            location.xMin += shiftX;
            location.xMax += shiftX;
            location.yMin += shiftY;
            location.yMax += shiftY;
            // The cached image shows the old extent, so it is dropped only when the extent really
            // moved.
            if (shiftX != 0 || shiftY != 0)
                box->DropMapImage();
            box->lookChanged = true;
        }
    }
}

void TfurnitureStack::SetScale(double scale) {
    SetViewFromFile();
    for (const auto& box : m_boxes) {
        box->scale = scale;
        if (box->kind == FurnitureScaleBar || box->kind == FurnitureBullsEye)
            box->lookChanged = true;
    }
}

void TfurnitureStack::ScaleZoomBoxes(double ratio) {
    // Written as a negation so that NaN is turned away along with zero and negative ratios.
    if (!(ratio > 0))
        return;
    for (const auto& box : m_boxes) {
        if (box->kind != FurnitureZoom || !box->locBox)
            continue;
        const double zoom = box->locBox->zoom / ratio;
        // A zoom box has to magnify: zoom 4 with ratio 2 becomes 2, but a second such step would
        // give 1 and leaves the box at 2.
        if (zoom > 1) {
            box->locBox->zoom = zoom;
            box->DropMapImage();
            box->lookChanged = true;
        }
    }
}

void TfurnitureStack::Paint(platform::DeviceContext& canvas, const QImage* underneath) {
    const int panelWidth = panel ? panel->width() : 0;
    // The links go first so that the boxes are painted over them.
    for (const auto& box : m_boxes)
        if (IsShown(*box) && box->ready && box->kind == FurnitureZoom)
            box->DrawZoomLinks(canvas, 0, panelWidth, 0);
    for (const auto& box : m_boxes)
        if (IsShown(*box) && box->ready)
            box->Paint(canvas, underneath);
    // A location box being dragged shows where it will land.
    for (const auto& box : m_boxes) {
        if (!box->locBox || box->locBox->dragOffset.isNull())
            continue;
        const TlocBox& location = *box->locBox;
        platform::PenSpec pen;
        pen.colour = platform::RgbColour(0, 0, 255);
        const auto oldPen = canvas.SelectPen(pen);
        const auto oldBrush = canvas.SelectBrush({platform::BrushStyle::Null});
        const int left = location.startLeft + location.dragOffset.x();
        const int top = location.startTop + location.dragOffset.y();
        canvas.Rectangle(left, top, left + location.width(), top + location.height());
        canvas.SelectPen(oldPen);
        canvas.SelectBrush(oldBrush);
    }
}

void TfurnitureStack::DrawDragFrames(platform::DeviceContext& canvas, int dx, int dy) {
    for (const auto& box : m_boxes)
        if (IsShown(*box))
            box->DrawDragFrame(canvas, dx, dy);
}

// Moves the widgets only; the distances in millimetres and the file stay as they are.
void TfurnitureStack::MoveBy(int dx, int dy) {
    for (const auto& box : m_boxes)
        box->move(box->x() + dx, box->y() + dy);
}

// The setting is remembered so that `Bind` can apply it to boxes made later.
void TfurnitureStack::EnableBoxes(bool enabled) {
    m_boxesEnabled = enabled;
    for (const auto& box : m_boxes) {
        box->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
        if (box->locBox)
            box->locBox->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    }
}

void TfurnitureStack::AddBox(std::unique_ptr<Tfurniture> box) {
    const int n = static_cast<int>(m_boxes.size()) + 1;
    Bind(*box, n);
    IniWriteInteger(m_file, "Map", "boxes", n);
    // The copy comes before the save, so the box's own values are written over the copied ones.
    IniCopySection(FurnitureState.currentFile, "Map-box 0", m_file, box->SectionName());
    box->SaveToSection(m_file, panel);
    box->pixelsPerMM = ZoomedPixelsPerMM();
    // Metres per pixel times 1000 times pixels per mm gives the scale denominator: 10 m at 4
    // pixels per mm is 40000.
    box->scale = FurnitureState.viewMetresPerPixel * 1000 * box->pixelsPerMM;
    m_boxes.push_back(std::move(box));
}

// A pointer that is not in the stack, null included, leaves both file and boxes untouched.
void TfurnitureStack::DeleteBox(Tfurniture* doomed) {
    const auto at = std::find_if(m_boxes.begin(), m_boxes.end(),
                                 [doomed](const std::unique_ptr<Tfurniture>& box) { return box.get() == doomed; });
    if (at == m_boxes.end())
        return;
    // The list functions work on the count key and file set beforehand, so both calls must precede
    // the delete.
    IniListSetCountKey("boxes");
    IniListSetFile("Map", "box", m_file);
    IniListDelete(doomed->number);
    // Closes the gap in the numbering: after box 2 of 4 goes, boxes 3 and 4 become 2 and 3.
    for (auto later = at + 1; later != m_boxes.end(); ++later)
        (*later)->number -= 1;
    // The box may be running its own mouse handler: it goes once that has returned.
    std::unique_ptr<Tfurniture> taken = std::move(*at);
    m_boxes.erase(at);
    taken->hide();
    // Ownership passes to Qt's event loop here; a plain delete by the `unique_ptr` would destroy
    // the box at once.
    taken.release()->deleteLater();
    if (panel)
        panel->update();
}
