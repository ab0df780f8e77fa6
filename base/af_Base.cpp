// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/af_Base.h"

#include "base/af_Lingua.h"
#include "base/nCursors.h"
#include "base/nOS.h"
#include "geometry/ag_Chain.h"
#include "platform/Screen.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace {

// Holds shared drawing and coordinate helpers and two Qt widgets built on them. Tbase carries the
// screen resolution, turns world coordinates into pixels, for single points or whole chains with
// their bounding box, and prepares pens, fonts and owner-drawn items on a TDC. TQv4Button keeps a
// press and hover state that its mouse handlers change and PaintOn reads, and it may own a
// drop-down menu whose items paint through the button. TDialogue lays out three such buttons below
// a hosted control and closes with the clicked button's modalResult.
constexpr TColorRef kBlack = platform::RgbColour(0, 0, 0);
constexpr TColorRef kWhite = platform::RgbColour(255, 255, 255);
constexpr TColorRef kBlue = platform::RgbColour(0, 0, 255);
constexpr TColorRef kRed = platform::RgbColour(255, 0, 0);
constexpr TColorRef kGrey = platform::RgbColour(128, 128, 128);
constexpr TColorRef kSilver = platform::RgbColour(192, 192, 192);
constexpr TColorRef kPale = platform::RgbColour(220, 220, 220);
constexpr TColorRef kDarkGrey = platform::RgbColour(64, 64, 64);
constexpr TColorRef kSelected = platform::RgbColour(172, 200, 234);

void SolidPen(TDC& dc, TColorRef colour) {
    dc.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, colour});
}

void SolidBrush(TDC& dc, TColorRef colour) {
    dc.SelectBrush(
        platform::BrushSpec{platform::BrushStyle::Solid, colour, platform::HatchStyle::Horizontal});
}

void Line(TDC& dc, int x1, int y1, int x2, int y2) {
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// Pixel box of converted points.
struct PixelBox {
    // Starting with the minimum above the maximum marks the box as empty and lets the first Add
    // set all four sides.
    int minX = INT_MAX;
    int minY = INT_MAX;
    int maxX = INT_MIN;
    int maxY = INT_MIN;
    void Add(const TPoint& point) {
        minX = std::min(minX, point.x);
        minY = std::min(minY, point.y);
        maxX = std::max(maxX, point.x);
        maxY = std::max(maxY, point.y);
    }
    bool Empty() const { return minX > maxX; }
    // maxX may equal width and maxY may equal height, one past the last pixel, and still count as
    // inside; an empty box never does.
    bool Inside(int width, int height) const {
        return !Empty() && minX >= 0 && minY >= 0 && maxX <= width && maxY <= height;
    }
};

} // namespace

// ---- TcoordBase

TcoordBase::TcoordBase() : pixelsPerMM(platform::ScreenLogicalDpiY() / 25.4) {}

TcoordBase& SharedCoordBase() {
    static TcoordBase view;
    return view;
}

// ---- Tbase

Tbase::Tbase()
    : trig(SharedTrig()), chainFactory(SharedChainFactory()), util(SharedUtil()), lingua(Lingua()),
      coordBase(SharedCoordBase()) {
    // Slots count from 1 and the names from 0, so slot 1 gets ARROWCROSS and slot 7 ZOOMOUT.
    static const char* const names[] = {"ARROWCROSS", "HAND", "DRAG", "DRAG2", "PANDRAG", "ZOOM", "ZOOMOUT"};
    for (int slot = 1; slot <= 7; ++slot)
        SetScreenCursor(slot, names[slot - 1]);
    pixelsPerInch = platform::ScreenLogicalDpiY();
    pixelsPerMM = pixelsPerInch / 25.4;
    defaultExtension = "dbf";
}

Tbase::~Tbase() = default;

// Built on the first call, when its constructor also fetches the other shared objects, so no
// start-up order between them has to be arranged.
Tbase& SharedBase() {
    static Tbase base;
    return base;
}

// The dialogue is made on first demand, then kept and reused, so a caller meets whatever state the
// last use left in it. Qt needs a QApplication before any widget is built, so the first call must
// not come earlier than that.
TDialogue& Tbase::Dialogue() {
    if (!m_dialogue)
        m_dialogue = std::make_unique<TDialogue>();
    return *m_dialogue;
}

// A positive length never vanishes: at 96 pixels per inch 0.1 mm is about 0.38 pixels, which
// rounds to 0 and is raised to 1. Zero stays 0, and negative lengths are simply rounded.
int Tbase::MillimetresToPixels(double millimetres) const {
    const int pixels = static_cast<int>(std::lround(pixelsPerMM * millimetres));
    return millimetres > 0 ? std::max(pixels, 1) : pixels;
}

TColorRef Tbase::BlendColours(TColorRef first, TColorRef second, double percent) {
    // The leading :: picks the free function; without it the member would call itself without end.
    return ::BlendColours(first, second, percent);
}

int Tbase::AddTagged(QListWidget* list, const std::string& text, int tag) {
    return ::AddTagged(list, text, tag);
}

int Tbase::TagAt(const QListWidget* list, int index) {
    return ::TagAt(list, index);
}

int Tbase::IndexOfTag(const QListWidget* list, int tag) {
    return ::IndexOfTag(list, tag);
}

// Besides the dotted pen the brush takes the colour too, so a caller that fills afterwards must
// select its own brush. With version codes 95, 98 and 99 the pen is solid and the brush stays as
// it was.
void Tbase::SetDottedPen(TDC& dc, TColorRef colour) const {
    const int version = nOS::EnsureOS().VersionCode;
    if (version == 95 || version == 98 || version == 99) {
        SolidPen(dc, colour);
        return;
    }
    dc.SelectPen(platform::PenSpec{platform::PenStyle::Dot, 1, colour});
    SolidBrush(dc, colour);
}

void Tbase::ResetCanvas(TDC& dc) const {
    // The point size falls as the screen resolution rises, which keeps the pixel height steady:
    // 864 / 96 gives 9 points and 864 / 144 gives 6, and on a canvas of the same resolution both
    // come to 12 pixels.
    const int points = static_cast<int>(std::lround(864.0 / pixelsPerInch));
    platform::FontSpec font;
    font.face = "Arial";
    font.height = -static_cast<int>(std::lround(points * dc.LogicalPixelsPerInchY() / 72.0));
    dc.SelectFont(font);
    dc.SetTextColour(kBlack);
    SolidBrush(dc, kWhite);
    SolidPen(dc, kBlack);
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
}

platform::FontSpec Tbase::MakeFont(int height, int escapement, const std::string& face, bool italic,
                                   bool bold) {
    platform::FontSpec font;
    font.face = face;
    const size_t bracket = face.find('[');
    // The name is cut one character before the bracket, which takes the separating space with it:
    // "Arial [x]" gives "Arial". A bracket at the very start leaves an empty face.
    if (bracket != std::string::npos)
        font.face = bracket >= 1 ? face.substr(0, bracket - 1) : std::string();
    font.height = -height;
    font.escapement = escapement;
    font.orientation = escapement;
    font.weight = bold ? 700 : 400;
    font.italic = italic;
    font.outPrecision = 0;
    font.clipPrecision = platform::kClipLhAngles;
    font.quality = 4; // antialiased
    font.pitchAndFamily = 4;
    return font;
}

void Tbase::RotateFont(platform::FontSpec& font, double angle) {
    // The font is rebuilt from its own fields, so just face, height, italics and boldness carry
    // over, and a weight of 600 comes back as 400. abs undoes the negation that MakeFont applies
    // again. An angle of 90 becomes an escapement of 900.
    font = MakeFont(std::abs(font.height), static_cast<int>(std::lround(angle * 10)), font.face, font.italic,
                    font.weight >= 700);
}

void Tbase::DrawBitmapFitted(TDC& dc, const QImage& bitmap, const TRect& rectangle, TRect& drawn) {
    ::DrawBitmapFitted(bitmap, dc, rectangle, false, drawn);
}

TPoint Tbase::WorldToScreenPoint(double x, double y, int width, int height, bool flip, double rotation,
                                 double unitsPerPixel, double centreY, double centreX) const {
    // World coordinates of the window's left and bottom edges. With centreX 1000, 2 units per
    // pixel and a width of 800, left is 200, so x = 1000 lands on pixel 400 before offsetX is
    // added. unitsPerPixel must not be zero, as it divides below.
    const double left = centreX - unitsPerPixel * width / 2;
    const double bottom = centreY - unitsPerPixel * height / 2;
    if (rotation != 0) {
        // Turns the point about the window's centre by way of its distance and bearing. Sine goes
        // with x and cosine with y, so the bearing counts from the positive y axis.
        const double distance = trig.Distance(centreX, centreY, x, y);
        const double bearing = trig.Angle(x - centreX, y - centreY);
        double sine = 0;
        double cosine = 0;
        trig.SinCos(bearing + rotation, sine, cosine);
        x = centreX + distance * sine;
        y = centreY + distance * cosine;
    }
    TPoint pixel;
    pixel.x = static_cast<int32_t>(std::lround((x - left) / unitsPerPixel)) + offsetX;
    pixel.y = static_cast<int32_t>(std::lround((y - bottom) / unitsPerPixel)) + offsetY;
    // Until here y counts upwards from the bottom edge. The flip comes after offsetY is added, so
    // a positive offset then moves the point up: with height 600, a y of 100 and an offset of 10
    // give 490.
    if (flip)
        pixel.y = height - pixel.y;
    return pixel;
}

namespace {

// Converts one chain onto the end of `pixels`, skipping repeats; answers how many it stored.
int ConvertChain(const Tbase& base, const Txyvalues& points, int width, int height, Tpoints& pixels,
                 bool flip, double rotation, double unitsPerPixel, double centreY, double centreX) {
    int stored = 0;
    for (const TxyRec& point : points) {
        const TPoint pixel = base.WorldToScreenPoint(point.x, point.y, width, height, flip, rotation,
                                                     unitsPerPixel, centreY, centreX);
        // The test is on stored, not on whether pixels is empty, because pixels may already hold
        // earlier chains: a chain's first point must be kept even when it equals the last pixel of
        // the chain before.
        if (stored > 0 && pixels.back().x == pixel.x && pixels.back().y == pixel.y)
            continue;
        pixels.push_back(pixel);
        ++stored;
    }
    return stored;
}

} // namespace

bool Tbase::WorldToScreenChain(const Txyvalues& points, int width, int height, Tpoints& pixels, bool flip,
                               double rotation, double unitsPerPixel, double centreY, double centreX,
                               TRect* box) const {
    pixels.clear();
    ConvertChain(*this, points, width, height, pixels, flip, rotation, unitsPerPixel, centreY, centreX);
    PixelBox bounds;
    for (const TPoint& pixel : pixels)
        bounds.Add(pixel);
    // Taken from the true pixels, before the box is widened for the caller; a chain without points
    // gives false.
    const bool inside = bounds.Inside(width, height);
    // With no pixels the box is left untouched, so a caller that reads it regardless must preset
    // it. The far sides are widened: pixels from (10, 20) to (30, 40) give 10, 20, 31, 42.
    if (box && !bounds.Empty())
        *box = TRect{bounds.minX, bounds.minY, bounds.maxX + 1, bounds.maxY + 2};
    return inside;
}

bool Tbase::WorldToScreenChains(const TpolyXyValues& chains, int width, int height, Tpoints& pixels,
                                TiList& counts, bool flip, double rotation, double unitsPerPixel,
                                double centreY, double centreX, TRect* box) const {
    pixels.clear();
    counts.clear();
    for (const Txyvalues& chain : chains) {
        const size_t start = pixels.size();
        const int stored = ConvertChain(*this, chain, width, height, pixels, flip, rotation, unitsPerPixel,
                                        centreY, centreX);
        // The count is taken after repeats are removed, so a long chain that shrinks to three
        // pixels at this scale is dropped as well. Cutting pixels back to start and pushing no
        // count keeps each entry of counts matched to its run of pixels.
        if (dropSmallChains && stored < 4) {
            pixels.resize(start);
            continue;
        }
        counts.push_back(stored);
    }
    PixelBox bounds;
    for (const TPoint& pixel : pixels)
        bounds.Add(pixel);
    const bool inside = bounds.Inside(width, height);
    // Here the box grows by one on all four sides, unlike the single-chain version: (10, 20) to
    // (30, 40) gives 9, 19, 31, 41.
    if (box && !bounds.Empty())
        *box = TRect{bounds.minX - 1, bounds.minY - 1, bounds.maxX + 1, bounds.maxY + 1};
    return inside;
}

void Tbase::DrawOwnerItem(TDC& dc, const TOwnerItem& control, const TRect& rectangle, int state,
                          int style) const {
    // Any style but 0 leaves the canvas untouched.
    if (style != 0)
        return;
    const bool selected = (state & kItemSelected) != 0;
    TColorRef fill = kWhite;
    TColorRef textColour = kBlack;
    if (selected) {
        fill = control.enabled ? kSelected : kSilver;
        textColour = control.enabled ? kBlue : kGrey;
        dc.SelectPen(platform::PenSpec{platform::PenStyle::Null, 1, textColour});
    } else {
        SolidPen(dc, kSilver);
    }
    // Comes after the selection colours and overrides them, so a disabled control has a pale fill
    // whether or not the item is selected.
    if (!control.enabled) {
        textColour = kGrey;
        fill = kPale;
    }
    SolidBrush(dc, fill);
    FillRect(dc, rectangle);
    int left = rectangle.left;
    int top = rectangle.top;
    if (control.kind == TOwnerControlKind::TabControl) {
        left += 2;
        top += 3;
    }
    std::string text = control.text;
    // A leading exclamation mark is a marker and not part of the text: it is removed before
    // drawing and turns the item red, even in a disabled control, unless the item is selected.
    if (!text.empty() && text[0] == '!') {
        text.erase(0, 1);
        if (!selected)
            textColour = kRed;
    }
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    dc.SetTextColour(textColour);
    // Items of a multi-select list get a drawn check box, with the text moved right to clear it.
    // The return skips the grayed and plain drawing below.
    if (control.kind == TOwnerControlKind::ListBox && control.multiSelect) {
        dc.TextOut(left + 18, top + 1, text);
        SolidPen(dc, textColour);
        dc.SelectBrush(platform::BrushSpec{platform::BrushStyle::Null, 0, platform::HatchStyle::Horizontal});
        dc.Rectangle(left + 1, top + 1, left + 15, top + 15);
        if (selected) {
            // The tick is drawn twice, the second time one pixel lower, to thicken it.
            for (int shift = 0; shift <= 1; ++shift) {
                const platform::CanvasPoint tick[] = {
                    {left + 4, top + 10 + shift}, {left + 6, top + 12 + shift}, {left + 11, top + 4 + shift}};
                dc.Polyline(tick, 3);
            }
        }
        return;
    }
    // Grayed text looks embossed: a white copy goes one pixel right and down, and the final
    // TextOut then draws the grey or silver text over it.
    if ((state & kItemGrayed) != 0) {
        dc.SetTextColour(kWhite);
        dc.TextOut(left + 4, top + 2, text);
        dc.SetTextColour(selected ? kGrey : kSilver);
    }
    dc.TextOut(left + 3, top + 1, text);
}

// ---- SetUpDC

void SetUpDC(TDC& dc, const TRect& r, int mode) {
    const int w = r.Width();
    const int h = r.Height();
    switch (mode) {
    case 0:
        dc.SetMapMode(platform::MapMode::Anisotropic);
        dc.SetWindowOrigin(r.left, r.top);
        dc.SetWindowExtent(w, h);
        dc.SetViewportOrigin(r.left, r.top);
        dc.SetViewportExtent(w, h);
        break;
    // The negative viewport height makes y grow upwards. With top 10 and bottom 110, mode 1 puts
    // logical y 10 at device y 110 and logical 110 at 10; mode 2 counts from zero instead, so
    // logical 0 lies at 110 and 100 at 10.
    case 1:
        dc.SetMapMode(platform::MapMode::Anisotropic);
        dc.SetWindowOrigin(r.left, r.top);
        dc.SetWindowExtent(w, h);
        dc.SetViewportOrigin(r.left, r.bottom);
        dc.SetViewportExtent(w, -h);
        break;
    case 2:
        dc.SetMapMode(platform::MapMode::Anisotropic);
        dc.SetWindowOrigin(0, 0);
        dc.SetWindowExtent(w, h);
        dc.SetViewportOrigin(r.left, r.bottom);
        dc.SetViewportExtent(w, -h);
        break;
    case 3:
        dc.SetMapMode(platform::MapMode::LoMetric);
        dc.SetWindowOrigin(r.left, h);
        dc.SetWindowExtent(1, 1);
        break;
    // Sets the window side alone; the viewport origin and extent keep what they held before.
    case 5:
        dc.SetMapMode(platform::MapMode::Anisotropic);
        dc.SetWindowOrigin(0, r.bottom);
        dc.SetWindowExtent(r.right, r.bottom);
        break;
    default:
        break;
    }
}

// ---- TQv4Button

bool ButtonMenuShown = false;

namespace {
// Width in pixels of the strip at the right edge that opens the menu; hit test, painting and menu
// position must agree on it.
constexpr int kDropArea = 20;
} // namespace

TQv4Button::TQv4Button(QWidget* parent, const std::string& name) : QWidget(parent), m_caption(name) {
    setObjectName(QString::fromStdString(name));
    resize(120, 24);
    setCursor(Qt::PointingHandCursor);
    // Without tracking, Qt sends move events just while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    SetColour(static_cast<int>(::BlendColours(kSelected, kWhite, 30)));
}

TQv4Button::~TQv4Button() = default;

void TQv4Button::SetEnabled(bool enabled) {
    m_enabled = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    redraw();
}

void TQv4Button::SetCaption(const std::string& caption) {
    m_caption = caption;
    update();
}

// `down` is not reset here, so a button that is already down takes on the pressed look when
// stayDown is switched on.
void TQv4Button::SetStayDown(bool stayDown) {
    m_stayDown = stayDown;
    m_state = Released;
    redraw();
}

void TQv4Button::SetColour(int colour) {
    // -1 selects a built-in blue scheme and also turns the caption white. An ordinary colour does
    // not touch fontcolour, so a caller that leaves the scheme has to set it again.
    if (colour == -1) {
        m_colour = ::BlendColours(platform::RgbColour(0, 0, 128), kWhite, 40);
        fontcolour = kWhite;
    } else {
        m_colour = static_cast<TColorRef>(colour);
    }
    // The shades follow from m_colour and are recomputed with it, which overwrites any value they
    // were given before.
    mouseOverColour = ::BlendColours(m_colour, kWhite, 10);
    pressedColour = ::BlendColours(m_colour, kBlack, 5);
    highlightColour = ::BlendColours(m_colour, kWhite, 40);
    shadowColour = ::BlendColours(m_colour, kBlack, 30);
    lightColour = ::BlendColours(m_colour, kWhite, 15);
    innerShadowColour = ::BlendColours(m_colour, kBlack, 10);
    update();
}

namespace {

// One owner-drawn item of a button's menu.
class MenuItemWidget : public QWidget {
public:
    MenuItemWidget(TQv4Button& button, QWidgetAction& action, std::string caption)
        : m_button(button), m_action(action), m_caption(std::move(caption)) {
        setMouseTracking(true);
        int width = 120;
        int height = 20;
        // The callback may change the default size through its reference arguments. It is asked
        // once, here, so it must be set before addmenuitem is called to have an effect.
        if (m_button.OnMeasureItem)
            m_button.OnMeasureItem(m_caption, width, height);
        setMinimumSize(width, height);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        platform::PainterCanvas canvas(this);
        m_button.DrawMenuItem(canvas, m_caption, TRect{0, 0, width(), height()}, underMouse());
    }
    // underMouse is read just while painting, so entering and leaving must ask for a repaint to
    // move the highlight.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent*) override { m_action.trigger(); }

private:
    TQv4Button& m_button;
    QWidgetAction& m_action;
    std::string m_caption;
};

// Accepts an optional minus sign and 1 to 10 digits, so "-5" passes while "-" and the empty text
// do not. The limit on digits keeps std::stoll in PaintMenuItem within its range.
bool IsWholeNumber(const std::string& text) {
    if (text.empty())
        return false;
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size())
        return false;
    for (size_t i = start; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return text.size() - start <= 10;
}

} // namespace

void TQv4Button::addmenuitem(const std::string& caption, const std::string& hint, int tag) {
    if (!m_menu)
        m_menu = std::make_unique<QMenu>();
    // The action is a child of the menu and takes ownership of its default widget, so deleting the
    // menu in clearMenu frees both.
    auto* action = new QWidgetAction(m_menu.get());
    action->setText(QString::fromStdString(caption));
    action->setToolTip(QString::fromStdString(hint));
    action->setData(tag);
    action->setDefaultWidget(new MenuItemWidget(*this, *action, caption));
    m_menu->addAction(action);
    // The menu is hidden before onMenu runs, so it does not cover a window that the handler opens.
    // Passing this as context ends the connection with the button.
    QObject::connect(action, &QAction::triggered, this, [this, tag] {
        if (m_menu)
            m_menu->hide();
        if (onMenu)
            onMenu(*this, tag);
    });
}

void TQv4Button::DrawMenuItem(TDC& dc, const std::string& caption, const TRect& rectangle, bool selected) {
    if (OnDrawItem)
        OnDrawItem(dc, caption, rectangle, selected);
    else
        PaintMenuItem(dc, caption, rectangle, selected);
}

void TQv4Button::PaintMenuItem(TDC& dc, const std::string& caption, const TRect& r, bool selected) {
    SolidBrush(dc, selected ? pressedColour : m_colour);
    FillRect(dc, r);
    // A caption that is a whole number stands for a colour: "255" is drawn as a bar filled with
    // colour value 255, not as text.
    if (IsWholeNumber(caption)) {
        SolidPen(dc, kBlack);
        SolidBrush(dc, static_cast<TColorRef>(std::stoll(caption)));
        dc.Rectangle(r.left + 8, r.top + 2, r.right - 8, r.bottom - 1);
        return;
    }
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    dc.SetTextColour(selected ? ::BlendColours(kBlue, kWhite, 80) : fontcolour);
    dc.TextOut(r.left + 2, r.top + 2, caption);
}

// Deleting the menu also removes the drop strip, since InDropArea and PaintOn both test m_menu.
void TQv4Button::clearMenu() {
    m_menu.reset();
    redraw();
}

void TQv4Button::redraw() {
    update();
}

// A true result implies that a menu exists, which LeftButtonUp relies on when it uses m_menu. On a
// button 120 wide the strip starts at x = 100.
bool TQv4Button::InDropArea(int x) const {
    return m_menu && x >= width() - kDropArea;
}

void TQv4Button::MouseMoveAt(int x, int y) {
    if (!m_enabled)
        return;
    const bool inside = x >= 0 && y >= 0 && x < width() && y < height();
    m_lastX = x;
    m_lastY = y;
    if (inside) {
        const bool overDrop = InDropArea(x);
        const bool dropChanged = overDrop != m_overDrop;
        m_overDrop = overDrop;
        // The mouse is grabbed on entry so that moves outside the button still arrive here; the
        // first of them goes to MouseLeft, which lets go. Testing the state keeps the grab from
        // being repeated with every move.
        if (m_state != MouseOver) {
            m_state = MouseOver;
            grabMouse();
            redraw();
        } else if (dropChanged) {
            redraw();
        }
    } else if (m_state == MouseOver) {
        MouseLeft();
    }
}

// Reached both from moves outside the button and from Qt's leave event, so whichever comes second
// finds the state changed and returns.
void TQv4Button::MouseLeft() {
    if (m_state != MouseOver)
        return;
    m_state = Normal;
    m_overDrop = false;
    releaseMouse();
    redraw();
}

void TQv4Button::LeftButtonDown(int, int) {
    if (!m_enabled)
        return;
    m_state = Pressed;
    // Pressing a stay-down button that is already down lifts it, and LeftButtonUp then finds
    // `down` false and settles on Normal. In the other case the button goes down here, and the
    // release raises it again unless it is a stay-down button.
    if (m_stayDown && down) {
        down = false;
        m_state = Normal;
    } else {
        down = true;
    }
    redraw();
}

void TQv4Button::LeftButtonUp(int x, int) {
    if (!m_enabled)
        return;
    m_state = Released;
    // The grab must end before a menu or click handler runs, or the mouse would stay tied to this
    // button meanwhile.
    releaseMouse();
    if (m_stayDown && down) {
        m_state = Pressed;
    } else {
        m_state = Normal;
        down = false;
    }
    redraw();
    // A release on the drop strip opens the menu in place of a click, so onClick is not called.
    // popup returns at once; the choice arrives later through onMenu.
    if (InDropArea(x)) {
        ButtonMenuShown = true;
        m_menu->popup(mapToGlobal(QPoint(width() - kDropArea, height())));
        return;
    }
    // The handler runs last, so it sees the final value of `down`.
    if (onClick)
        onClick(*this);
}

void TQv4Button::mouseMoveEvent(QMouseEvent* event) {
    MouseMoveAt(event->position().toPoint().x(), event->position().toPoint().y());
}

void TQv4Button::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        LeftButtonDown(event->position().toPoint().x(), event->position().toPoint().y());
}

void TQv4Button::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        LeftButtonUp(event->position().toPoint().x(), event->position().toPoint().y());
}

void TQv4Button::leaveEvent(QEvent*) {
    MouseLeft();
}

void TQv4Button::paintEvent(QPaintEvent*) {
    platform::PainterCanvas canvas(this);
    PaintOn(canvas);
}

void TQv4Button::DrawSymbol(TDC& dc, TColorRef outline) {
    const int middle = width() / 2;
    const int centreY = height() / 2;
    SolidPen(dc, outline);
    if (m_enabled)
        SolidBrush(dc, kWhite);
    else
        dc.SelectBrush(platform::BrushSpec{platform::BrushStyle::Null, 0, platform::HatchStyle::Horizontal});
    std::vector<platform::CanvasPoint> shape;
    // Sideways arrows shrink on narrow buttons: a width of 16 gives 4, while 20 and more give 6.
    const int half = (m_caption == "^left" || m_caption == "^right") && width() < 20 ? width() / 4 : 6;
    if (m_caption == "^up")
        shape = {{middle - 6, centreY + 6}, {middle + 6, centreY + 6}, {middle, centreY - 6}};
    else if (m_caption == "^down")
        shape = {{middle - 6, centreY - 6}, {middle + 6, centreY - 6}, {middle, centreY + 6}};
    else if (m_caption == "^left")
        shape = {{middle + half, centreY - 6}, {middle + half, centreY + 6}, {middle - half, centreY}};
    else if (m_caption == "^right")
        shape = {{middle - half, centreY - 6}, {middle - half, centreY + 6}, {middle + half, centreY}};
    else if (m_caption == "^-")
        shape = {{middle - 6, centreY - 2},
                 {middle + 6, centreY - 2},
                 {middle + 6, centreY + 2},
                 {middle - 6, centreY + 2}};
    else if (m_caption == "^+")
        shape = {{middle - 2, centreY - 6}, {middle + 2, centreY - 6}, {middle + 2, centreY - 2},
                 {middle + 6, centreY - 2}, {middle + 6, centreY + 2}, {middle + 2, centreY + 2},
                 {middle + 2, centreY + 6}, {middle - 2, centreY + 6}, {middle - 2, centreY + 2},
                 {middle - 6, centreY + 2}, {middle - 6, centreY - 2}, {middle - 2, centreY - 2}};
    // A caption that starts with ^ but names no known symbol leaves the shape empty, and nothing
    // is drawn.
    if (!shape.empty())
        dc.Polygon(shape.data(), static_cast<int>(shape.size()));
}

void TQv4Button::PaintOn(TDC& dc) {
    const int w = width();
    const int h = height();
    const bool pressedLook = m_state == Pressed || (m_stayDown && down);
    TColorRef fill = m_colour;
    if (!m_enabled)
        fill = ::BlendColours(m_colour, kPale, 60);
    else if (m_state == MouseOver)
        fill = mouseOverColour;
    else if (m_state == Pressed)
        fill = pressedColour;
    // A downcolour of 0 counts as not set. Coming after the state colours, it also wins over the
    // hover and disabled fills.
    if (pressedLook && downcolour != 0)
        fill = downcolour;
    currentcolour = fill;
    SolidBrush(dc, fill);
    FillRect(dc, TRect{0, 0, w, h});

    if (pressedLook) {
        SolidPen(dc, kDarkGrey);
        Line(dc, 0, h - 1, 0, 0);
        Line(dc, 0, 0, w - 1, 0);
    }
    SolidPen(dc, shadowColour);
    Line(dc, 0, h - 1, w - 1, h - 1);
    Line(dc, w - 1, h - 1, w - 1, 0);
    if (!flat) {
        // The pressed look moves the light bevel one pixel right and down, in step with the
        // caption below.
        const int shift = pressedLook ? 1 : 0;
        SolidPen(dc, innerShadowColour);
        Line(dc, 1 + shift, h - 2, w - 2, h - 2);
        Line(dc, w - 2, h - 2, w - 2, 1 + shift);
        SolidPen(dc, highlightColour);
        Line(dc, 1 + shift, h - 3, 1 + shift, 1 + shift);
        Line(dc, 1 + shift, 1 + shift, w - 3, 1 + shift);
    }
    if (isColour && m_enabled) {
        static const TColorRef bands[] = {kRed, platform::RgbColour(255, 200, 0),
                                          platform::RgbColour(0, 200, 0), kBlue};
        // Bands 3 pixels wide stand side by side from x = 2 to 14 in the lower left corner.
        for (int band = 0; band < 4; ++band) {
            SolidBrush(dc, bands[band]);
            FillRect(dc, TRect{2 + band * 3, h - 14, 5 + band * 3, h - 2});
        }
    }
    TColorRef textColour = fontcolour;
    if ((m_state == MouseOver || pressedLook) && fontcolour != kWhite)
        textColour = kBlue;
    if (!m_enabled)
        textColour = kSilver;
    const int dropWidth = m_menu ? kDropArea : 0;
    if (m_menu) {
        SolidPen(dc, shadowColour);
        Line(dc, w - kDropArea, 3, w - kDropArea, h - 3);
        SolidPen(dc, textColour);
        SolidBrush(dc, textColour);
        const int x = w - kDropArea / 2;
        const platform::CanvasPoint triangle[] = {{x - 4, h / 2 - 2}, {x + 4, h / 2 - 2}, {x, h / 2 + 2}};
        dc.Polygon(triangle, 3);
    }
    if (!m_caption.empty() && m_caption[0] == '^') {
        DrawSymbol(dc, textColour);
    } else {
        const int textWidth = dc.TextWidth(m_caption);
        // The font height may be negative, hence abs; a height of 0 falls back to the widget's own
        // font metrics.
        const int textHeight =
            std::abs(dc.Font().height) > 0 ? std::abs(dc.Font().height) : fontMetrics().height();
        // Alignment uses the room left of the drop strip. With a width of 120, a menu and a text
        // 40 wide, centred text starts at (120 - 20 - 40) / 2 = 30 and right-aligned text at 52.
        int x = 8;
        if (alignment == Right)
            x = w - dropWidth - textWidth - 8;
        else if (alignment == Centre)
            x = (w - dropWidth - textWidth) / 2;
        if (pressedLook)
            ++x;
        // Sets the text a little above the middle: with h = 24 and a text height of 12 this is 7.2
        // - 2.4 = 4.8, rounded to 5.
        const int y = static_cast<int>(std::lround((h - 0.8 * textHeight) / 2 - 0.2 * textHeight));
        dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
        // The pale copy, one pixel right and down, goes first so that the darker caption lies on
        // top.
        if (!m_enabled) {
            dc.SetTextColour(::BlendColours(m_colour, kPale, 75));
            dc.TextOut(x + 1, y + 1, m_caption);
            dc.SetTextColour(::BlendColours(m_colour, kDarkGrey, 20));
        } else {
            dc.SetTextColour(textColour);
        }
        dc.TextOut(x, y, m_caption);
    }
    // Runs last, when the button is fully painted and currentcolour holds the fill just used.
    if (onDraw)
        onDraw(*this);
}

// ---- TDialogue

TDialogue::TDialogue() {
    setWindowTitle(QStringLiteral("Dialogue"));
    resize(320, 240);
    OKBut = new TQv4Button(this, "OKBut");
    OKBut->SetCaption("OK");
    OKBut->modalResult = 1;
    CancelBut = new TQv4Button(this, "CancelBut");
    CancelBut->SetCaption("Cancel");
    // Cancel ends the dialogue with 2 and not with QDialog::Rejected, which is 0, so a test
    // against Rejected does not catch it.
    CancelBut->modalResult = 2;
    LeftBut = new TQv4Button(this, "LeftBut");
    LeftBut->SetCaption("LeftBut");
    LeftBut->hide();
    for (TQv4Button* button : {OKBut, CancelBut, LeftBut})
        button->onClick = [this](TQv4Button& sender) { OKButClick(sender); };
}

// Qt deletes child widgets together with their parent, which would destroy the hosted control if
// it were still attached.
TDialogue::~TDialogue() {
    // The hosted control belongs to whoever gave it; it leaves before the form goes.
    if (m_hosted)
        m_hosted->setParent(nullptr);
    m_hosted = nullptr;
}

void TDialogue::Host(QWidget* control) {
    m_hosted = control;
    if (control) {
        control->setParent(this);
        control->show();
    }
    // The null event asks for the layout alone; resizeEvent passes just a real event on to
    // QDialog.
    resizeEvent(nullptr);
}

void TDialogue::OKButClick(TQv4Button& sender) {
    setResult(sender.modalResult);
    // A button whose modalResult is 0 leaves the dialogue open.
    if (sender.modalResult != 0)
        done(sender.modalResult);
}

void TDialogue::resizeEvent(QResizeEvent* event) {
    if (event)
        QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    // OKBut moves first because the other two take their positions from it.
    OKBut->move(w - OKBut->width() - 4, h - OKBut->height() - 2);
    CancelBut->move(OKBut->x() - CancelBut->width() - 4, OKBut->y());
    LeftBut->move(4, OKBut->y());
    // The hosted control keeps its own position and fills the height above the buttons: with h =
    // 240, a button height of 24 and y = 0 it gets 212.
    if (m_hosted)
        m_hosted->setGeometry(m_hosted->x(), m_hosted->y(), w, h - OKBut->height() - m_hosted->y() - 4);
}
