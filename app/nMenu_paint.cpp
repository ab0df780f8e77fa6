// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring and painting of the owner-drawn menu items.
#include "app/nMenu.h"
#include "app/nMenu_parts.h"

#include "base/nUnits.h"
#include "base/nUtils.h"
#include "layout/nPrintBase2.h"
#include "platform/Canvas.h"
#include "platform/CanvasFont.h"
#include "platform/Screen.h"
#include "render/nSetPoly.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QKeySequence>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace nmenu {

TMenuFont MenuFontOf(const QAction* item) {
    TMenuFont result;
    if (MenuGroupIndex(item) == kMenuFileGroup) {
        QFont system = QApplication::font("QMenu");
        const int height = std::abs(QFontInfo(system).pixelSize());
        system.setPixelSize(std::max(height, 1));
        result.font = system;
        result.itemHeight = static_cast<int>(std::lround(1.35 * height));
        return result;
    }
    platform::FontSpec logical;
    logical.face = "Arial";
    if (LargeMenuText) {
        logical.height = 16; // a cell height
        result.itemHeight = 20;
    } else {
        const int characterHeight = ScaledBaseFontHeight();
        logical.height = -characterHeight;
        result.itemHeight = static_cast<int>(std::lround(1.4 * characterHeight));
    }
    result.font = platform::QtFontOf(logical);
    return result;
}

QString CaptionOf(const QAction* item) {
    if (item->isSeparator())
        return QStringLiteral("-");
    QString caption = item->text();
    // Tag -26 items name the current printer's paper size, in brackets in front of the "|".
    const Tprint* printer = PrintManager();
    if (MenuTag(item) == -26 && printer != nullptr) {
        const QString size = QString::fromStdString("[" + PaperSizeText(printer->PageWidth) + " x " +
                                                    PaperSizeTextWithUnit(printer->PageHeight) + "]");
        const int bar = caption.indexOf(QLatin1Char('|'));
        caption.insert(bar < 0 ? caption.size() : bar, size);
    }
    return caption;
}

std::string LowerHint(const QAction* item) {
    std::string hint = MenuHint(item);
    for (char& each : hint)
        if (each >= 'A' && each <= 'Z')
            each = static_cast<char>(each - 'A' + 'a');
    return hint;
}

} // namespace nmenu

using nmenu::CaptionOf;
using nmenu::LowerHint;

namespace {

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

bool LowColour() {
    return platform::ScreenBitsPerPixel() <= 8;
}

const QColor kMidGrey(128, 128, 128);
const QColor kBlue(0, 0, 255);
const QColor kDarkRed(128, 0, 0);

QColor LightColour() {
    return LowColour() ? QColor(255, 255, 255) : QColor(220, 220, 220);
}
// The light copy under grey text is 192 grey in low colour, not white.
QColor LightCopyColour() {
    return LowColour() ? QColor(192, 192, 192) : QColor(220, 220, 220);
}
QColor ButtonFace() {
    return platform::QColorOf(platform::ButtonFaceColour());
}

bool HasSubItems(const QAction* item) {
    return item->menu() != nullptr && !item->menu()->actions().isEmpty();
}

bool IsCheckBoxItem(const QAction* item) {
    return MenuRadioItem(item) || MenuGroupIndex(item) == kCheckBoxGroup || MenuHint(item) == "box";
}

bool IsQuickStyleTag(int32_t tag) {
    return tag >= -403 && tag <= -400;
}

int LowWord(int32_t tag) {
    return static_cast<int>(static_cast<uint32_t>(tag) & 0xFFFFu);
}

QString WithoutAmpersands(QString text) {
    return text.remove(QLatin1Char('&'));
}

// The first custom menu of the bar: a Tag 999 bar item whose visible neighbour to the left is
// not one.
bool IsFirstCustomMenu(const QAction* item) {
    if (MenuTag(item) != kCustomMenuTag)
        return false;
    for (QObject* object : item->associatedObjects()) {
        auto* bar = qobject_cast<QMenuBar*>(object);
        if (bar == nullptr)
            continue;
        const QAction* previous = nullptr;
        for (const QAction* each : bar->actions()) {
            if (each == item)
                return previous == nullptr || MenuTag(previous) != kCustomMenuTag;
            if (each->isVisible())
                previous = each;
        }
    }
    return false;
}

void Line(QPainter& canvas, const QColor& colour, int x1, int y1, int x2, int y2) {
    canvas.setPen(QPen(colour, 1));
    canvas.drawLine(x1, y1, x2, y2);
}

// Separators by Tag; `right` and `bottom` are the first pixels outside the rectangle.
void DrawSeparator(QPainter& canvas, int32_t tag, int left, int top, int right, int bottom) {
    const int c = (bottom - top) / 2 - 1;
    const QColor light = LightColour();
    switch (tag) {
    case 0:
        Line(canvas, kMidGrey, right - 1, top + c, left, top + c);
        Line(canvas, light, left, top + c + 1, right - 1, top + c + 1);
        break;
    case 1:
        Line(canvas, kMidGrey, right - 1, top + c, left, top + c);
        Line(canvas, kMidGrey, left, top + c, left, bottom - 1);
        Line(canvas, light, right - 1, top + c, right - 1, bottom - 1);
        break;
    case 2:
        Line(canvas, light, left, top + c + 1, right - 1, top + c + 1);
        Line(canvas, light, right - 1, top, right - 1, top + c + 1);
        Line(canvas, kMidGrey, left, top, left, top + c + 1);
        break;
    default:
        break;
    }
}

// Writes the caption character by character with its markup from (x, top); the text top is at
// `top`. Returns nothing: the caption is all that is drawn.
void DrawCaption(QPainter& canvas, const QString& caption, int x, int top, const QColor& colour, bool grayed,
                 int lineStep) {
    const QFont plain = canvas.font();
    QFont underlined = plain;
    underlined.setUnderline(true);
    const QFontMetrics metrics(plain);
    const int startX = x;
    int baseline = top + metrics.ascent();
    QColor current = colour;
    bool accelerator = false;
    for (const QChar character : caption) {
        if (character == QLatin1Char('&')) {
            accelerator = true;
            continue;
        }
        if (character == QLatin1Char('[') || character == QLatin1Char(']')) {
            if (character == QLatin1Char('[') && !grayed)
                current = kBlue;
            continue;
        }
        if (character == QLatin1Char('|')) {
            x = startX + 5;
            baseline += lineStep;
            if (!grayed)
                current = kBlue;
            continue;
        }
        const QString text(character);
        if (accelerator && !grayed) {
            // The underline shows in the lighter colour, the character itself in the caption's.
            canvas.setFont(underlined);
            canvas.setPen(LowColour() ? kMidGrey : QColor(220, 220, 220));
            canvas.drawText(x, baseline, text);
            canvas.setFont(plain);
        }
        accelerator = false;
        canvas.setPen(current);
        canvas.drawText(x, baseline, text);
        x += metrics.horizontalAdvance(text);
    }
    canvas.setFont(plain);
}

void DrawShortcut(QPainter& canvas, const QAction* item, const QRect& rectangle, int top) {
    if (item->shortcut().isEmpty())
        return;
    const QString text = item->shortcut().toString(QKeySequence::NativeText);
    const QFontMetrics metrics(canvas.font());
    const int right = rectangle.left() + rectangle.width() - 2;
    canvas.setPen(kMidGrey);
    canvas.drawText(right - metrics.horizontalAdvance(text), top + metrics.ascent(), text);
}

// Whether the hint asks for an icon in front of the caption (the text then moves right).
bool HintAsksForIcon(const std::string& hint) {
    for (const char* marker : {".exe", ".pdf", ".doc", ".lfn", ".lfm", "http://", ".htm", ".asp"})
        if (Contains(hint, marker))
            return true;
    return false;
}

// Draws the icons the hint asks for.
void DrawHintIcons(QPainter& canvas, const QAction* item, int left, int top) {
    const std::string hint = LowerHint(item);
    const QRect small(left + 3, top + 1, 14, 14);
    const auto paintIcon = [&](const QIcon& icon) {
        if (!icon.isNull())
            icon.paint(&canvas, small);
    };
    if (Contains(hint, ".exe"))
        paintIcon(nmenu::ProgramFileIcon(MenuHint(item)));
    if (Contains(hint, ".pdf"))
        paintIcon(nmenu::ProgramIconForExtension("pdf"));
    if (Contains(hint, ".doc"))
        paintIcon(nmenu::ProgramIconForExtension("doc"));
    if (Contains(hint, ".lfn") || Contains(hint, ".lfm"))
        canvas.drawPixmap(left + 2, top, nmenu::SmallProgramIcon());
    if (Contains(hint, "http://") || Contains(hint, ".htm") || Contains(hint, ".asp"))
        paintIcon(nmenu::ProgramIconForExtension("htm"));
}

// An item takes the sub-menu way when it is neither a "box" nor a group-253 item and either
// has sub-items or has a negative Tag without being a radio item.
bool TakesSubMenuWay(const QAction* item) {
    return !(MenuHint(item) == "box" || MenuGroupIndex(item) == kCheckBoxGroup) &&
           (HasSubItems(item) || (MenuTag(item) < 0 && !MenuRadioItem(item)));
}

// How far right of the item's left edge the caption starts; h is the item height.
int CaptionStart(const QAction* item, int mode, int h) {
    const int32_t tag = MenuTag(item);
    int x = 12;
    if (TakesSubMenuWay(item)) {
        if (mode == MenuModeLayerMenu)
            x = LowWord(tag) == 0 ? 28 : 12;
        else if (IsMenuBarItem(item) && ((tag >= 0 && tag <= 9) || tag == kCustomMenuTag))
            x = 6;
    } else if (IsCheckBoxItem(item)) {
        x = h;
    } else if (tag == kCustomMenuTag) {
        x = 6;
    } else if (mode == MenuModeLayerPopup) {
        x = 28;
    }
    return x + (HintAsksForIcon(LowerHint(item)) ? 12 : 0);
}

// The width the caption takes as `DrawCaption` writes it: character by character, without its
// markup, a second line starting 5 pixels in.
int PaintedCaptionWidth(const QString& caption, const QFontMetrics& metrics) {
    int x = 0;
    int widest = 0;
    for (const QChar character : caption) {
        if (character == QLatin1Char('&') || character == QLatin1Char('[') || character == QLatin1Char(']'))
            continue;
        if (character == QLatin1Char('|')) {
            widest = std::max(widest, x);
            x = 5;
            continue;
        }
        x += metrics.horizontalAdvance(QString(character));
    }
    return std::max(widest, x);
}

} // namespace

bool LargeMenuText = false;

void MeasureMenuItem(QAction* item, QPainter& canvas, int& width, int mode, int& height) {
    const nmenu::TMenuFont font = nmenu::MenuFontOf(item);
    canvas.setFont(font.font);
    const QFontMetrics metrics(font.font);
    const int h = font.itemHeight;
    const int a = static_cast<int>(std::lround(0.75 * h));
    const int32_t tag = MenuTag(item);

    QString text = CaptionOf(item);
    if (tag == -26) {
        const int bar = text.indexOf(QLatin1Char('|'));
        const QString first = bar < 0 ? text : text.left(bar);
        const QString rest = bar < 0 ? QString() : text.mid(bar);
        text = metrics.horizontalAdvance(WithoutAmpersands(first)) <
                       metrics.horizontalAdvance(WithoutAmpersands(rest))
                   ? rest
                   : first;
        text += QStringLiteral("XXXX");
    }
    QString shortcut;
    if (!item->shortcut().isEmpty())
        shortcut = QStringLiteral("  ") + item->shortcut().toString(QKeySequence::NativeText);
    text += shortcut;
    const bool separator = text == QLatin1String("-");
    height = separator ? 4 : h;
    // The text is measured in the font that paints it, and no narrower than the painter writes
    // it; the room before the caption (check box, icon, indent) comes on top of the widths
    // below, so that the caption and the room after it fit the item.
    width = std::max(metrics.horizontalAdvance(WithoutAmpersands(text)),
                     PaintedCaptionWidth(CaptionOf(item), metrics) + metrics.horizontalAdvance(shortcut));
    const int start = separator ? 0 : CaptionStart(item, mode, h);
    width += start;
    // Group 98 (the menus of the menu bar) counts the caption alone; the bar leaves as much room
    // after it as before it.
    if (MenuGroupIndex(item) == kMenuFileGroup) {
        width += start;
        return;
    }
    width += a;
    if (IsCheckBoxItem(item))
        width += 4;
    if (HasSubItems(item))
        width += a;
    if (mode == MenuModeLayerPopup || (mode == MenuModeLayerMenu && LowWord(tag) == 0))
        width += h;
    if (IsQuickStyleTag(tag)) {
        height += 24;
        width += 64;
    }
    const std::string hint = LowerHint(item);
    for (const char* marker : {".pdf", ".lfn", ".doc", ".exe"})
        if (Contains(hint, marker))
            width += a;
    if (Contains(hint, "http://") || Contains(hint, ".htm"))
        width += a;
}

namespace {

// The style kind of a quick-style item: -400 symbols, -401 lines, -402 polygons, -403 arrows.
int QuickStyleKindOfTag(int32_t tag) {
    static constexpr int kKinds[] = {3, 1, 2, 5};
    return kKinds[-400 - tag];
}

// The sample square is painted on a picture of its own, since the menu's painter holds the
// screen: a square of the item's height ending 24 pixels inside the item's right edge.
void DrawQuickStyleItemSample(QPainter& canvas, int32_t tag, const QRect& rectangle) {
    constexpr int kInset = 24;
    const int size = rectangle.height();
    if (size <= 0 || rectangle.width() < size + kInset)
        return;
    QImage picture(size + kInset, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        platform::PainterCanvas sampleCanvas(&picture);
        DrawQuickStyleSample(sampleCanvas, QuickStyleKindOfTag(tag), TRect{0, 0, size + kInset, size});
    }
    canvas.drawImage(QPoint(rectangle.left() + rectangle.width() - kInset - size, rectangle.top()), picture,
                     QRect(0, 0, size, size));
}

} // namespace

void DrawMenuItem(QAction* item, QPainter& canvas, const QRect& rectangle, int mode, uint32_t state) {
    const nmenu::TMenuFont font = nmenu::MenuFontOf(item);
    canvas.setFont(font.font);
    const int h = font.itemHeight;
    const int32_t tag = MenuTag(item);
    const bool grayed = (state & (OwnerDrawGrayed | OwnerDrawDisabled)) != 0;
    if (grayed)
        state &= ~static_cast<uint32_t>(OwnerDrawSelected);
    const bool selected = (state & OwnerDrawSelected) != 0;
    const bool hot = (state & OwnerDrawHot) != 0;
    const int left = rectangle.left();
    const int top = rectangle.top();
    const int right = rectangle.left() + rectangle.width();
    const int bottom = rectangle.top() + rectangle.height();

    QColor background = ButtonFace();
    if (!grayed && tag == kRecentItemTag)
        background = LowColour() ? QColor(192, 192, 192) : QColor(220, 220, 220);
    if (selected)
        background = LowColour() ? QColor(166, 202, 240) : QColor(172, 200, 234);
    canvas.fillRect(rectangle, background);

    DrawHintIcons(canvas, item, left, top);

    const QColor light = LightColour();
    if (selected || hot) {
        Line(canvas, light, left, bottom - 1, right - 1, bottom - 1);
        Line(canvas, light, right - 1, top, right - 1, bottom - 1);
        Line(canvas, kMidGrey, left, top, right - 1, top);
        Line(canvas, kMidGrey, left, top, left, bottom - 1);
    } else if (tag == -26 || tag == -25 || tag == -13 || tag == -12) {
        Line(canvas, kMidGrey, left, top, left, bottom - 1);
        Line(canvas, light, right - 1, top, right - 1, bottom - 1);
    }
    if (IsFirstCustomMenu(item))
        Line(canvas, kDarkRed, left, top, left, bottom - 1);

    const QString caption = CaptionOf(item);
    if (caption == QLatin1String("-")) {
        DrawSeparator(canvas, tag, left, top, right, bottom);
        return;
    }

    const bool checkBox = IsCheckBoxItem(item);
    if (checkBox) {
        const int d = static_cast<int>(std::lround(0.75 * h));
        const int x1 = left + 1, y1 = top + 1;
        Line(canvas, kMidGrey, x1, y1, x1, y1 + d - 1);
        Line(canvas, kMidGrey, x1, y1, x1 + d - 1, y1);
        Line(canvas, light, x1 + d - 1, y1, x1 + d - 1, y1 + d - 1);
        Line(canvas, light, x1, y1 + d - 1, x1 + d - 1, y1 + d - 1);
    }
    if ((state & OwnerDrawChecked) && MenuGroupIndex(item) != kMenuFileGroup) {
        canvas.setPen(QPen(grayed ? kMidGrey : QColor(Qt::black), 1));
        for (int lift = 0; lift <= 1; ++lift) {
            const QPoint tick[] = {
                {left + 4, top + 9 - lift}, {left + 6, top + 11 - lift}, {left + 10, top + 4 - lift}};
            canvas.drawPolyline(tick, 3);
        }
    }

    QColor colour = tag == kCustomMenuTag ? kDarkRed : QColor(Qt::black);
    if (hot)
        colour = kBlue;
    const int textTop = top + 1;
    const int lineStep = ScaledPixels(16);
    const bool subMenuWay = TakesSubMenuWay(item);
    if (subMenuWay && tag == -1)
        return;
    const int x = left + CaptionStart(item, mode, h);
    if (grayed) {
        DrawCaption(canvas, caption, x + 1, textTop + 1, LightCopyColour(), true, lineStep);
        DrawCaption(canvas, caption, x, textTop, kMidGrey, true, lineStep);
    } else {
        DrawCaption(canvas, caption, x, textTop, colour, false, lineStep);
    }
    if (!subMenuWay)
        DrawShortcut(canvas, item, rectangle, textTop);
    if (IsQuickStyleTag(tag))
        DrawQuickStyleItemSample(canvas, tag, rectangle);
}
