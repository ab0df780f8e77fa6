// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/TliveBox.h"

#include "app/nMapBut.h"
#include "app/nMapPanel.h"
#include "base/nCursors.h"
#include "base/nLanguage.h"
#include "live/TliveLay.h"
#include "platform/Canvas.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>

#include <cmath>
#include <numbers>

namespace {

// Draws the handles round the object in edit and tells which one lies under a panel pixel. Draw
// converts the ground extents to pixels and leaves the handle points in the object's fields;
// HitTest compares the cursor with those fields, so it answers for the last drawing. The mode it
// finds goes to SetMode, which picks the cursor and the hint text. Label angle, size and
// justification are read from the live layer's current record, and the label menu and
// SetJustificationAt write back into it. Init must run first for the hint and the button to exist;
// without them the methods skip those widgets.
constexpr int kEditCursor = 60;
constexpr int kHandleCursor = 80;
constexpr int kCornerReach = 4;
constexpr int kLabelHandleReach = 2;
constexpr int kHandleMargin = 8;

// Half-open squares: the right and bottom edges lie outside.
bool Within(int x, int y, int px, int py, int s) {
    // With s = 4 and a handle at 100, x from 96 to 103 hits and 104 does not: 8 pixels, the width
    // of the squares Draw paints.
    return px - s <= x && x < px + s && py - s <= y && y < py + s;
}

bool InsideBox(int x, int y, int left, int top, int right, int bottom) {
    return left <= x && x < right && top <= y && y < bottom;
}

int Round(double value) {
    return static_cast<int>(std::lround(value));
}

void Disc(platform::DeviceContext& canvas, int x, int y, int r) {
    canvas.Ellipse(x - r, y - r, x + r, y + r);
}

} // namespace

TliveBox::TliveBox() = default;

TliveBox::~TliveBox() {
    // The panel is the parent of both widgets and may have destroyed them already. The QPointers
    // are null then, and deleting null does nothing. The button has to go with the box, since its
    // click handler holds this.
    delete m_hint.data();
    delete m_button.data();
}

// A null owner leaves the box without hint and button; the other methods test for both before use.
void TliveBox::Init(TMapPanel* owner) {
    panel = owner;
    labelRadius = 12;
    if (!owner)
        return;
    auto* hint = new QLabel(owner);
    hint->setGeometry(10, 10, 100, 18);
    hint->setAutoFillBackground(true);
    QPalette palette = hint->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 220));
    hint->setPalette(palette);
    hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hint->setFrameShape(QFrame::Box);
    hint->hide();
    m_hint = hint;
    auto* button = new QToolButton(owner);
    button->resize(50, 18);
    button->setIcon(QIcon(QPixmap::fromImage(ButtonBitmap("INSPECTBM"))));
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(QString::fromStdString(TextOfId(BoxInformation, "Information, edit and actions")));
    // The handler is looked up at the click, so onInformation may be set or changed after Init.
    QObject::connect(button, &QToolButton::clicked, [this] {
        if (onInformation)
            onInformation();
    });
    button->hide();
    m_button = button;
}

void TliveBox::ShowHintAt(int x, int y) {
    if (!m_hint)
        return;
    m_hint->move(x, y + 10);
    m_hint->show();
    m_hint->raise();
}

// An unchanged mode returns at once, so the cursor and the hint text are not set again on each
// mouse move. A mode below 1 brings back the edit cursor and leaves the hint's text alone; hiding
// the hint is up to HitTest and ShowLabelMenu.
void TliveBox::SetMode(int mode) {
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (mode < 1) {
        if (panel)
            panel->setCursor(ScreenCursor(kEditCursor));
        return;
    }
    if (m_hint) {
        // The mode number doubles as the text number, so a new mode needs an interface text under
        // the same number.
        const QString text = QString::fromStdString(TextOfId(mode) + " ");
        m_hint->setText(text);
        // The width follows the text in the hint's own font, plus 15 pixels for frame and margin;
        // the height from Init stays.
        m_hint->resize(m_hint->fontMetrics().horizontalAdvance(text) + 15, m_hint->height());
    }
    if (!panel)
        return;
    const bool labelHandle = mode == BoxLabelPoint || mode == BoxRevolveLabel || mode == BoxLabelSize ||
                             mode == BoxLabelJustification;
    panel->setCursor(labelHandle ? QCursor(Qt::ArrowCursor) : ScreenCursor(kHandleCursor));
}

// The object's own handles are tried first and win over the label handles where they overlap. The
// result also sets cursor and hint, so a call is not a mere query.
bool TliveBox::HitTest(int x, int y) {
    int mode = BoxNone;
    const bool lineOrPolygon = kind == 1 || kind == 2;
    if (lineOrPolygon) {
        // The four corners of the box are built from two stored points: bottom left and top right
        // are taken as they are, top left and bottom right mix their coordinates.
        if (Within(x, y, bottomLeftX, bottomLeftY, kCornerReach))
            mode = BoxStretchBottomLeft;
        else if (Within(x, y, topRightX, topRightY, kCornerReach))
            mode = BoxStretchTopRight;
        else if (Within(x, y, bottomLeftX, topRightY, kCornerReach))
            mode = BoxRevolveObject;
        else if (Within(x, y, topRightX, bottomLeftY, kCornerReach))
            mode = BoxDragObject;
    } else if (kind == 3 && Within(x, y, symbolX, symbolY, kCornerReach)) {
        mode = BoxRotateSymbol;
    }
    if ((lineOrPolygon || kind == 3) && labelLocators) {
        const int r = labelRadius;
        if (mode == BoxNone && std::hypot(x - labelX, y - labelY) < r)
            mode = BoxLabelPoint;
        // The small handles lie on or inside the label disc, so a hit on the disc must stay
        // replaceable. Once one of them has matched, the later ones no longer apply: rotation goes
        // before justification, and justification before size.
        auto open = [&] { return mode == BoxNone || mode == BoxLabelPoint; };
        if (open() && Within(x, y, rotationX, rotationY, kLabelHandleReach))
            mode = BoxRevolveLabel;
        // These rectangles repeat the shapes DrawLabelHandles paints; a change to one needs the
        // same change in the other.
        if (open() && InsideBox(x, y, labelX - 6, labelY + 2, labelX + 6, labelY + 7))
            mode = BoxLabelJustification;
        if (open() && InsideBox(x, y, labelX - 3, labelY - r + 1, labelX + 3, labelY - r + 7))
            mode = BoxLabelSize;
    }
    SetMode(mode);
    if (mode != BoxNone)
        ShowHintAt(x, y);
    else if (m_hint)
        m_hint->hide();
    return mode != BoxNone;
}

// Besides painting, this stores kind, view and handle points for HitTest. The two panel size
// arguments are not used.
void TliveBox::Draw(platform::DeviceContext& canvas, int, int, int objectKind, double left, double top,
                    double m, double minX, double minY, double maxX, double maxY, double angleDegrees,
                    double labelGroundX, double labelGroundY) {
    kind = objectKind;
    viewLeft = left;
    viewTop = top;
    // A scale of zero or less becomes 1, which keeps the divisions below defined.
    metresPerPixel = m > 0 ? m : 1;
    // Ground y grows upwards and pixel y downwards, hence the reversed difference in py. With
    // viewLeft 1000, viewTop 500 and 2 metres per pixel, the point (1030, 480) becomes pixel (15,
    // 10).
    auto px = [&](double x) { return Round((x - viewLeft) / metresPerPixel); };
    auto py = [&](double y) { return Round((viewTop - y) / metresPerPixel); };
    labelX = px(labelGroundX);
    labelY = py(labelGroundY);
    // The caller's pen and brush are put back before the label handles are drawn, which save and
    // restore them once more.
    const platform::PenSpec oldPen = canvas.Pen();
    const platform::BrushSpec oldBrush = canvas.Brush();
    platform::PenSpec black;
    black.colour = platform::RgbColour(0, 0, 0);
    const platform::BrushSpec cyan{platform::BrushStyle::Solid, platform::RgbColour(0, 255, 255)};
    if (kind == 1 || kind == 2) {
        bottomLeftX = px(minX);
        bottomLeftY = py(minY);
        topRightX = px(maxX);
        topRightY = py(maxY);
        platform::PenSpec dotted;
        dotted.style = platform::PenStyle::Dot;
        dotted.colour = platform::RgbColour(255, 0, 0);
        canvas.SelectPen(dotted);
        canvas.SelectBrush({platform::BrushStyle::Null});
        // The dotted box shows the true extents, so it is drawn before the corner fields are moved
        // outwards.
        canvas.Rectangle(bottomLeftX, topRightY, topRightX, bottomLeftY);
        // From here the fields hold the handle centres, 8 pixels outside the box. Extents from x =
        // 100 to 200 give handles at 92 and 208, which keeps them apart even on a tiny object.
        bottomLeftX -= kHandleMargin;
        bottomLeftY += kHandleMargin;
        topRightX += kHandleMargin;
        topRightY -= kHandleMargin;
        canvas.SelectPen(black);
        canvas.SelectBrush(cyan);
        canvas.Rectangle(bottomLeftX - 4, bottomLeftY - 4, bottomLeftX + 4, bottomLeftY + 4);
        canvas.Rectangle(topRightX - 4, topRightY - 4, topRightX + 4, topRightY + 4);
        const platform::CanvasPoint diamond[4] = {{topRightX, bottomLeftY - 4},
                                                  {topRightX + 4, bottomLeftY},
                                                  {topRightX, bottomLeftY + 4},
                                                  {topRightX - 4, bottomLeftY}};
        canvas.Polygon(diamond, 4);
        Disc(canvas, bottomLeftX, topRightY, 5);
        if (m_button)
            m_button->setGeometry(topRightX + 12, bottomLeftY - 9, 18, 18);
    } else if (kind == 3) {
        // For a symbol the minimum corner of the box is taken as its point.
        const int sx = px(minX);
        const int sy = py(minY);
        if (angleDegrees != 0) {
            // The handle turns on a circle of 15 pixels. As pixel y grows downwards, 90 degrees
            // puts it 15 pixels below the point.
            const double a = angleDegrees * std::numbers::pi / 180;
            symbolX = sx + Round(15 * std::cos(a));
            symbolY = sy + Round(15 * std::sin(a));
        } else {
            symbolX = sx + 15;
            symbolY = sy;
        }
        platform::PenSpec blue;
        blue.colour = platform::RgbColour(0, 0, 255);
        canvas.SelectPen(blue);
        canvas.MoveTo(sx, sy);
        canvas.LineTo(symbolX, symbolY);
        canvas.SelectPen(black);
        canvas.SelectBrush(cyan);
        Disc(canvas, symbolX, symbolY, 3);
        if (m_button)
            m_button->setGeometry(sx - 43, sy + 25, 18, 18);
    }
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
    DrawLabelHandles(canvas);
    // The button offers what its handler does; without one it would answer nothing.
    if (m_button && onInformation && (kind == 1 || kind == 2 || kind == 3)) {
        m_button->show();
        m_button->raise();
    }
}

int16_t TliveBox::LabelAngleOfObject() const {
    return live && live->current ? live->current->angle : 0;
}

// Without an object in edit the answer is 1, centred, as the menu's tags have it.
int TliveBox::JustificationOfObject() const {
    return live && live->current ? live->current->placement : 1;
}

void TliveBox::DrawLabelHandles(platform::DeviceContext& canvas) {
    // The label point and the rotation handle are where a hit test looks, drawn or not.
    const int r = labelRadius;
    // The label angle counts tenths of a degree, so 1800 makes half a turn. An angle of 900 with
    // radius 12 puts the handle 12 pixels below the label point.
    const double a = LabelAngleOfObject() * std::numbers::pi / 1800;
    rotationX = labelX + Round(r * std::cos(a));
    rotationY = labelY + Round(r * std::sin(a));
    if (!labelLocators)
        return;
    const platform::PenSpec oldPen = canvas.Pen();
    const platform::BrushSpec oldBrush = canvas.Brush();
    platform::PenSpec black;
    black.colour = platform::RgbColour(0, 0, 0);
    canvas.SelectPen(black);
    canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(0, 255, 255)});
    Disc(canvas, labelX, labelY, r);
    canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
    canvas.Rectangle(labelX - 6, labelY + 2, labelX + 6, labelY + 7);
    canvas.MoveTo(rotationX, rotationY);
    canvas.LineTo(labelX - Round(r * std::cos(a)), labelY - Round(r * std::sin(a)));
    Disc(canvas, rotationX, rotationY, 2);
    const int justification = JustificationOfObject();
    // The red mark slides inside the white bar: it starts 2 pixels right of the label point for 0,
    // 5 left of it for 2, and 1 left for the rest, arrow labels included.
    const int w = justification == 0 ? 2 : justification == 2 ? -5 : -1;
    canvas.SelectPen({platform::PenStyle::Null});
    canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(255, 0, 0)});
    canvas.Rectangle(labelX + w, labelY + 3, labelX + w + 3, labelY + 6);
    canvas.SelectPen(black);
    canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
    canvas.Ellipse(labelX - 3, labelY - r + 1, labelX + 3, labelY - r + 7);
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
}

// The inverse of the handle placement in DrawLabelHandles, in the same tenths of a degree with y
// down. A cursor straight below the label point gives 900, one straight above gives -900; the
// range of -1800 to 1800 fits the 16 bits.
int16_t TliveBox::LabelAngleAt(int x, int y) const {
    return static_cast<int16_t>(std::lround(std::atan2(y - labelY, x - labelX) * 1800 / std::numbers::pi));
}

int TliveBox::SetJustificationAt(int x) {
    // With the label point at 100, x = 103 gives 0, x = 97 gives 2, and 98 to 102 give 1. The
    // value is answered even when there is no object to write it to.
    const int justification = x > labelX + 2 ? 0 : x < labelX - 2 ? 2 : 1;
    if (live && live->current)
        live->current->placement = static_cast<uint8_t>(justification);
    return justification;
}

QMenu* TliveBox::BuildLabelMenu() {
    auto* menu = new QMenu(panel);
    // Sizes are percentages, so 140 shows as "x 1.4". The largest tag, 250, still fits the byte
    // the record keeps; a new entry must not pass 255.
    const int size = live && live->current ? live->current->size : 100;
    for (const int tag : {250, 180, 140, 100, 70, 50}) {
        QAction* item = menu->addAction(QString("x %1").arg(tag / 100.0, 0, 'f', 1));
        item->setCheckable(true);
        item->setChecked(tag == size);
        item->setData(tag);
        QObject::connect(item, &QAction::triggered, [this, tag] {
            // The object is looked up when the item is chosen, not when the menu is built, as the
            // layer may have replaced its current record in between.
            if (live && live->current)
                live->current->size = static_cast<uint8_t>(tag);
        });
    }
    menu->addSeparator();
    std::vector<std::pair<const char*, int>> items = {
        {"Left justify", 0}, {"Centre justify", 1}, {"Right justify", 2}};
    // A symbol gets two arrow placements, 3 in pixels and 4 in metres; the other kinds offer 3
    // alone.
    if (kind == 3) {
        items.push_back({"Arrow label (pixels)", 3});
        items.push_back({"Arrow label (metres)", 4});
    } else {
        items.push_back({"Arrow label", 3});
    }
    const int justification = JustificationOfObject();
    for (const auto& entry : items) {
        const int tag = entry.second;
        QAction* item = menu->addAction(QString::fromUtf8(entry.first));
        item->setCheckable(true);
        item->setChecked(tag == justification);
        item->setData(tag);
        QObject::connect(item, &QAction::triggered, [this, tag] {
            if (live && live->current)
                live->current->placement = static_cast<uint8_t>(tag);
            // Pending events are handled before the panel is painted with the new placement.
            QApplication::processEvents();
            if (panel)
                panel->Paint();
        });
    }
    return menu;
}

void TliveBox::ShowLabelMenu() {
    if (!panel)
        return;
    if (m_hint)
        m_hint->hide();
    QMenu* menu = BuildLabelMenu();
    // The menu deletes itself when it closes; otherwise each call would leave one more child on
    // the panel.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(panel->mapToGlobal(QPoint(labelX, labelY)));
}

void TliveBox::Hide() {
    if (m_hint)
        m_hint->hide();
    if (m_button)
        m_button->hide();
}
