// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Reports screen sizes, resolution, colours and window metrics, asking Qt afresh on each call.
// Qt's screen and palette need a GUI application, so this function checks the type of the running
// application and gives null without one; its callers then return fixed or default values. Caption
// and border sizes come from the widget style and need a QApplication, so they can fall back while
// the screen values are real.
QScreen* PrimaryScreen() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                        : nullptr;
}

} // namespace

int ScreenBitsPerPixel() {
    const QScreen* screen = PrimaryScreen();
    return screen ? screen->depth() : 24;
}

DeviceCapabilities ScreenCapabilities() {
    DeviceCapabilities caps;
    const QScreen* screen = PrimaryScreen();
    if (screen) {
        // Sizes and resolutions are held to at least 1, so that code dividing by them does not
        // meet zero.
        caps.pixelWidth = std::max(1, screen->geometry().width());
        caps.pixelHeight = std::max(1, screen->geometry().height());
        caps.logicalDpiX = std::max(1, static_cast<int>(std::lround(screen->logicalDotsPerInchX())));
        caps.logicalDpiY = std::max(1, static_cast<int>(std::lround(screen->logicalDotsPerInchY())));
        caps.bitsPerPixel = screen->depth();
    }
    const QSizeF physical = screen ? screen->physicalSize() : QSizeF();
    // Where no physical size is reported it is derived from the pixels at 96 per inch: 1920 pixels
    // give 508 mm.
    const double widthMm = physical.width() > 0 ? physical.width() : caps.pixelWidth * 25.4 / 96.0;
    const double heightMm = physical.height() > 0 ? physical.height() : caps.pixelHeight * 25.4 / 96.0;
    caps.mmWidth = std::max(1, static_cast<int>(std::lround(widthMm)));
    caps.mmHeight = std::max(1, static_cast<int>(std::lround(heightMm)));
    return caps;
}

int ScreenLogicalDpiY() {
    const QScreen* screen = PrimaryScreen();
    return screen ? static_cast<int>(screen->logicalDotsPerInchY() + 0.5) : 96;
}

int ScreenWidth() {
    const QScreen* screen = PrimaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

int ScreenHeight() {
    const QScreen* screen = PrimaryScreen();
    return screen ? screen->geometry().height() : 768;
}

ScreenArea DesktopArea() {
    const QScreen* screen = PrimaryScreen();
    if (!screen)
        return ScreenArea{};
    const QRect area = screen->availableGeometry();
    // Right and bottom are exclusive. QRect::right() would give 1919 for a width of 1920 starting
    // at 0, hence the sum.
    return ScreenArea{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

uint32_t ButtonFaceColour() {
    QColor colour(240, 240, 240);
    if (PrimaryScreen())
        colour = QGuiApplication::palette().color(QPalette::Button);
    // Red goes in the lowest byte, then green, then blue: (255, 128, 0) gives 0x0080FF.
    return static_cast<uint32_t>(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}

int CaptionHeight() {
    // A plain QGuiApplication has no widget style, so it takes the fixed height too.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return 23;
}

int BorderWidth() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    return 1;
}

} // namespace platform
