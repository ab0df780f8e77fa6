// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"
#include "geometry/ag_Trig.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QMenu;
class Tlingua;
class TchainFactory;
class TDialogue;

// The base object of the newer library, its custom-drawn button `TQv4Button`, the dialogue form
// `TDialogue` and `SetUpDC`.
//
// `Tbase` is made on first use (`SharedBase`) and kept for the run. Making it makes the newer
// library's shared objects (the plane geometry, chain factory and list utility of geometry/, the
// word dictionary, the unit settings, the coordinate view and the dialogue form) and loads its seven map
// cursors into slots 1 to 7 of the screen-cursor table (nCursors.h).

// Size settings of the newer dialogs.
struct TsizeDlg {
    std::string faceName = "Arial";
    int32_t number = 0;
    double factor = 1.0;
};

// Unit settings of the newer library; filled by the constructor, read by nothing yet.
struct TunitPreferencesRec {
    std::array<int32_t, 14> values{};
};
struct Tunits : TunitPreferencesRec {
    Tunits() : TunitPreferencesRec{{2, 3, 4, 2, 4, 2, 102, 2, 200, 2, 200, 6, 2, 3}} {}
};

// The view that painters of the newer library draw into: the painter sets the centre (ground
// units) and the size (pixels) before it draws and hands them to the world-to-pixel routines.
// The three settings after the screen measure start as the painters expect them; nothing here
// reads them.
struct TcoordBase {
    TcoordBase();

    double centreX = 0;
    double centreY = 0;
    int width = 100;
    int height = 100;
    double pixelsPerMM = 96 / 25.4; // logical pixels per inch / 25.4, read when made
    int32_t wholeSetting = 100;
    double realSetting = 1.0;
    bool switchSetting = true;
};

// The one coordinate view, made on first use: by the base object, or by a painter that runs
// without one.
TcoordBase& SharedCoordBase();

// What `Tbase::DrawOwnerItem` needs of the control and the item.
enum class TOwnerControlKind { ListBox, ComboBox, TabControl, PageControl };
struct TOwnerItem {
    TOwnerControlKind kind = TOwnerControlKind::ListBox;
    std::string text;
    bool enabled = true;      // the control's
    bool multiSelect = false; // list boxes only
};

class Tbase {
public:
    Tbase();
    ~Tbase();
    Tbase(const Tbase&) = delete;
    Tbase& operator=(const Tbase&) = delete;

    std::vector<QImage> bitmaps;
    bool dropSmallChains = true;
    TsizeDlg sizeDlg;
    int pixelsPerInch = 96;
    double pixelsPerMM = 96 / 25.4;
    std::string defaultExtension = "dbf";
    int offsetX = 0;
    int offsetY = 0;

    Ttrig& trig;
    TchainFactory& chainFactory;
    Tutil& util;
    Tlingua& lingua;
    Tunits units;
    TcoordBase& coordBase;
    // The dialogue form; made when first asked for (it needs the application object).
    TDialogue& Dialogue();

    int MillimetresToPixels(double millimetres) const;
    static TColorRef BlendColours(TColorRef first, TColorRef second, double percent);
    static int AddTagged(QListWidget* list, const std::string& text, int tag);
    static int TagAt(const QListWidget* list, int index);
    static int IndexOfTag(const QListWidget* list, int tag);
    void SetDottedPen(TDC& dc, TColorRef colour) const;
    void ResetCanvas(TDC& dc) const;
    static platform::FontSpec MakeFont(int height, int escapement, const std::string& face, bool italic,
                                       bool bold);
    static void RotateFont(platform::FontSpec& font, double angle);
    static void DrawBitmapFitted(TDC& dc, const QImage& bitmap, const TRect& rectangle, TRect& drawn);

    // World to pixels. The view is width x height pixels of `unitsPerPixel` ground units round
    // (centreX, centreY); `rotation` (radians) turns the points round the centre first. Rows
    // grow with y unless `flip` is set. Repeated pixel points are stored once. True when the
    // points' pixel box lies wholly inside the view; `box` is that box, widened for the caller.
    bool WorldToScreenChain(const Txyvalues& points, int width, int height, Tpoints& pixels, bool flip,
                            double rotation, double unitsPerPixel, double centreY, double centreX,
                            TRect* box = nullptr) const;
    // All chains into one point array with a count per chain; with `dropSmallChains` a chain of
    // fewer than 4 pixel points is left out.
    bool WorldToScreenChains(const TpolyXyValues& chains, int width, int height, Tpoints& pixels,
                             TiList& counts, bool flip, double rotation, double unitsPerPixel, double centreY,
                             double centreX, TRect* box = nullptr) const;
    TPoint WorldToScreenPoint(double x, double y, int width, int height, bool flip, double rotation,
                              double unitsPerPixel, double centreY, double centreX) const;

    // Paints one item of an owner-drawn list (style 0 is the only style).
    void DrawOwnerItem(TDC& dc, const TOwnerItem& control, const TRect& rectangle, int state,
                       int style) const;

private:
    std::unique_ptr<TDialogue> m_dialogue;
};

// The one base object, made on first use.
Tbase& SharedBase();

// Keeps the shared base object's drop of short chains off for its lifetime, then as it was: for
// painters whose lines and rings keep parts by rules of their own.
class TshortChainsKept {
public:
    TshortChainsKept() : m_was(SharedBase().dropSmallChains) { SharedBase().dropSmallChains = false; }
    ~TshortChainsKept() { SharedBase().dropSmallChains = m_was; }
    TshortChainsKept(const TshortChainsKept&) = delete;
    TshortChainsKept& operator=(const TshortChainsKept&) = delete;

private:
    bool m_was;
};

// ---- the newer dialogs' button

class TQv4Button : public QWidget {
public:
    enum State : int { Normal = 0, MouseOver = 512, Pressed = 513, Released = 514 };
    enum Alignment { Left, Right, Centre };

    explicit TQv4Button(QWidget* parent = nullptr, const std::string& name = "Qv4Button");
    ~TQv4Button() override;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    bool StayDown() const { return m_stayDown; }
    void SetStayDown(bool stayDown);
    TColorRef Colour() const { return m_colour; }
    void SetColour(int colour);

    int modalResult = 0;
    std::function<void(TQv4Button&)> onClick;
    std::function<void(TQv4Button&)> onDraw;
    std::function<void(TQv4Button&, int tag)> onMenu;
    // Drawing and measuring of the menu's items; without `OnDrawItem` the button paints them.
    std::function<void(TDC& dc, const std::string& caption, const TRect& rectangle, bool selected)>
        OnDrawItem;
    std::function<void(const std::string& caption, int& width, int& height)> OnMeasureItem;
    std::string command;
    Alignment alignment = Left;
    bool flat = false;
    bool down = false;
    bool isColour = false;
    TColorRef downcolour = 0;
    TColorRef currentcolour = 0;
    TColorRef fontcolour = 0;

    int ButtonState() const { return m_state; }
    bool HasMenu() const { return m_menu != nullptr; }
    bool OverDropArea() const { return m_overDrop; }
    // The colours derived from `colour`.
    TColorRef mouseOverColour = 0, pressedColour = 0, highlightColour = 0, shadowColour = 0, lightColour = 0,
              innerShadowColour = 0;

    void addmenuitem(const std::string& caption, const std::string& hint, int tag);
    void clearMenu();
    // Paints one item of the button's menu (through `OnDrawItem` when set).
    void DrawMenuItem(TDC& dc, const std::string& caption, const TRect& rectangle, bool selected);
    // The built-in item painter: a whole-number caption shows as a swatch of that colour.
    void PaintMenuItem(TDC& dc, const std::string& caption, const TRect& rectangle, bool selected);
    void redraw();
    // Paints the button as it looks now.
    void PaintOn(TDC& dc);

    // The mouse, in the control's coordinates (the widget's mouse events call these).
    void MouseMoveAt(int x, int y);
    void MouseLeft();
    void LeftButtonDown(int x, int y);
    void LeftButtonUp(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool InDropArea(int x) const;
    void DrawSymbol(TDC& dc, TColorRef outline);

    bool m_enabled = true;
    std::string m_caption;
    bool m_stayDown = false;
    TColorRef m_colour = 0;
    int m_state = Normal;
    bool m_overDrop = false;
    int m_lastX = 0;
    int m_lastY = 0;
    std::unique_ptr<QMenu> m_menu;
};

// Set when a button's menu was shown.
extern bool ButtonMenuShown;

// ---- the dialogue form

class TDialogue : public QDialog {
public:
    TDialogue();
    ~TDialogue() override;

    TQv4Button* OKBut = nullptr;
    TQv4Button* CancelBut = nullptr;
    TQv4Button* LeftBut = nullptr;

    // Hosts the control (taken off the form again before the form goes).
    void Host(QWidget* control);
    QWidget* HostedControl() const { return m_hosted; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OKButClick(TQv4Button& sender);
    QWidget* m_hosted = nullptr;
};

// Sets the mapping of the device context for work in the rectangle's own coordinates (modes 0,
// 1, 2, 3 and 5; other modes change nothing).
void SetUpDC(TDC& dc, const TRect& rectangle, int mode);
