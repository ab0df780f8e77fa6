// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bbase_drawing.h"

#include "platform/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

// Draws lines, circles, outlined text and a flashing marker on a device context, and holds the
// interface colours and the sum that keeps a window on the desktop. A static initialiser fills the
// colours for 24 bits per pixel before the program runs; a later call can fit them to the real
// screen. The pen, brush and mix helpers change the state of the context they are given, so what
// they select stays for the caller's next drawing. FlashCircle builds on DrawSafeEllipse and Pause
// and puts the mix mode back itself.
uint8_t TextEffect = 0;
bool LowColourScreen = false;

TColorRef BaseRed, BaseBlue, BaseBlack, BaseWhite, BaseMidGrey, BaseLightGrey, BasePanelGrey, BaseNavy,
    BaseCyan, BasePaleCyan, BaseGreen, BaseYellow, BasePaleYellow, BaseHighlight, BaseSelectedPale;

// Only the panel grey and the highlight depend on the depth. With a positive depth the screen is
// not asked, which lets the static initialiser below run before there is an application object.
void InitBaseColours(int bitsPerPixel) {
    if (bitsPerPixel <= 0)
        bitsPerPixel = platform::ScreenBitsPerPixel();
    LowColourScreen = bitsPerPixel <= 8;
    BaseRed = ColourOf(255, 0, 0);
    BaseBlue = ColourOf(0, 0, 255);
    BaseBlack = ColourOf(0, 0, 0);
    BaseWhite = ColourOf(255, 255, 255);
    BaseMidGrey = ColourOf(128, 128, 128);
    BaseLightGrey = ColourOf(192, 192, 192);
    BasePanelGrey = LowColourScreen ? ColourOf(192, 192, 192) : ColourOf(220, 220, 220);
    BaseNavy = ColourOf(0, 0, 128);
    BaseCyan = ColourOf(0, 255, 255);
    BasePaleCyan = ColourOf(220, 255, 255);
    BaseGreen = ColourOf(0, 255, 0);
    BaseYellow = ColourOf(255, 255, 0);
    BasePaleYellow = ColourOf(255, 255, 220);
    BaseHighlight = LowColourScreen ? ColourOf(166, 202, 240) : ColourOf(172, 200, 234);
    BaseSelectedPale = ColourOf(220, 255, 255);
}

namespace {
// The colours hold their values from the start, before any screen is asked.
const bool g_coloursSet = (InitBaseColours(24), true);
} // namespace

void SelectNewPen(TDC& dc, TColorRef colour) {
    dc.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, colour});
}

void RestoreBlackPen(TDC& dc) {
    dc.SelectPen(TDC::BlackPen());
}

void SelectNewBrush(TDC& dc, TColorRef colour) {
    dc.SelectBrush(
        platform::BrushSpec{platform::BrushStyle::Solid, colour, platform::HatchStyle::Horizontal});
}

void RestoreWhiteBrush(TDC& dc) {
    dc.SelectBrush(TDC::WhiteBrush());
}

TColorRef ColourOf(int red, int green, int blue) {
    return platform::RgbColour(red, green, blue);
}

void MoveTo(TDC& dc, int x, int y) {
    dc.MoveTo(x, y);
}

void SetWindowOrigin(TDC& dc, int x, int y) {
    dc.SetWindowOrigin(x, y);
}

void SetWindowExtent(TDC& dc, int x, int y) {
    dc.SetWindowExtent(x, y);
}

void SetViewportOrigin(TDC& dc, int x, int y) {
    dc.SetViewportOrigin(x, y);
}

void SetViewportExtent(TDC& dc, int x, int y) {
    dc.SetViewportExtent(x, y);
}

// With 1200 points the runs start at 0, 499 and 998 and hold 500, 500 and 202 points. The last
// step sets start to 1199, which is count - 1, and the loop ends; a run of a single point cannot
// occur.
void DrawPolylineInRuns(TDC& dc, const platform::CanvasPoint* points, int count) {
    constexpr int kRun = 500;
    if (count <= kRun) {
        dc.Polyline(points, count);
        return;
    }
    // Each run starts on the last point of the one before, so the runs join without gaps.
    int start = 0;
    while (start < count - 1) {
        const int length = std::min(kRun, count - start);
        dc.Polyline(points + start, length);
        start += length - 1;
    }
}

void DrawSafeEllipse(TDC& dc, int x1, int y1, int x2, int y2) {
    const long long spread = std::llabs(x1) + std::llabs(y1) + std::llabs(x2) + std::llabs(y2);
    if (spread < 25000) {
        dc.Ellipse(x1, y1, x2, y2);
        return;
    }
    // One segment covers about 1.5 units of radius, with at least 8 in all. A box from (9900,
    // 9900) to (10100, 10100) sums to 40000 and has radius 100, so n is 67; the ring holds 68
    // points because the last repeats the first.
    const double radius = (x2 - x1) / 2.0;
    const int n = std::max(8, static_cast<int>(std::lround(radius / 1.5)));
    const double centreX = (x1 + x2) / 2.0;
    const double centreY = (y1 + y2) / 2.0;
    std::vector<platform::CanvasPoint> ring(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double angle = 2 * M_PI * i / n;
        ring[i] = {static_cast<int>(std::lround(centreX + radius * std::sin(angle))),
                   static_cast<int>(std::lround(centreY + radius * std::cos(angle)))};
    }
    dc.Polygon(ring.data(), n + 1);
}

void DrawTextOutline(TDC& dc, int x, int y, const std::string& text) {
    const std::string shown = text.substr(0, 255);
    if (TextEffect < 1 || TextEffect > 3) {
        dc.TextOut(x, y, shown);
        return;
    }
    // The text between BeginPath and EndPath becomes a path, which is then stroked, filled or both
    // with the pen and brush the caller selected.
    dc.BeginPath();
    dc.TextOut(x, y, shown);
    dc.EndPath();
    if (TextEffect == 1) {
        dc.StrokePath();
        return;
    }
    dc.SetMixMode(platform::MixMaskPen); // left so for the caller's next drawing
    if (TextEffect == 2)
        dc.FillPath();
    else
        dc.StrokeAndFillPath();
}

void Pause(int milliseconds) {
    milliseconds = std::clamp(milliseconds, 0, 65535);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The loop handles no events, so the interface stands still for the whole wait.
    while (std::chrono::steady_clock::now() < end) {
    }
}

void FlashCircle(TDC& dc, int x, int y) {
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    // Inverting the same pixels twice brings them back, so the four equal drawings give two
    // flashes and leave the picture as it was. An odd number of them would leave the circle
    // behind.
    const int previous = dc.SetMixMode(platform::MixNot);
    DrawSafeEllipse(dc, x - 6, y - 6, x + 6, y + 6);
    Pause(70);
    DrawSafeEllipse(dc, x - 6, y - 6, x + 6, y + 6);
    Pause(100);
    DrawSafeEllipse(dc, x - 6, y - 6, x + 6, y + 6);
    Pause(70);
    DrawSafeEllipse(dc, x - 6, y - 6, x + 6, y + 6);
    dc.SetMixMode(previous);
    if (gui)
        QGuiApplication::restoreOverrideCursor();
}

// With a desktop of 1920 by 1080, a right edge at 1930 gives left = 20 and a bottom edge at 1060
// gives up = 20. A right edge at 1915 gives 0, as the 10 pixels count only once the edge is
// passed.
void WindowOverhang(int right, int bottom, int desktopRight, int desktopBottom, int& left, int& up) {
    left = right > desktopRight ? right - desktopRight + 10 : 0;
    up = bottom > desktopBottom - 40 ? bottom - (desktopBottom - 40) : 0;
}

void KeepWindowOnScreen(QWidget* window) {
    if (!window)
        return;
    const platform::ScreenArea desktop = platform::DesktopArea();
    const QRect frame = window->frameGeometry();
    int left = 0;
    int up = 0;
    WindowOverhang(frame.x() + frame.width(), frame.y() + frame.height(), desktop.right, desktop.bottom, left,
                   up);
    // Both the measured frame and the position given to move include the window frame, so the
    // overhang can be subtracted directly.
    if (left > 0 || up > 0)
        window->move(window->x() - left, window->y() - up);
}

// When the two are equal, or either is not a number, the comparison is false and a is returned;
// SmallerOf does the same.
long double LargerOf(long double a, long double b) {
    return b > a ? b : a;
}

long double SmallerOf(long double a, long double b) {
    return b < a ? b : a;
}
