// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapBut.h"

#include "app/dSpot.h"
#include "base/nCursors.h"
#include "base/nLanguage.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "platform/TextCodec.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <vector>

namespace {

// Draws and runs a button that carries a command number. SetCommand looks up the bitmap, and
// Picture composes face, bitmap, caption and bevel into an image that paintEvent copies to the
// screen. pressedOffset, 0 or 1, is the state shared by mouse handling and drawing: it shifts the
// contents by a pixel and selects the pressed colours. In mode 1 a button fires on the press and
// stays down until a sibling releases it; in mode 0 it fires when the mouse button comes up.
const QColor kSilver(192, 192, 192);
const QColor kLightGrey(220, 220, 220);
const QColor kGrey(128, 128, 128);
const QColor kGreen(0, 255, 0);
constexpr int kMaxCaptionCharacters = 15;

struct CommandBitmap {
    int32_t command;
    const char* name;
};

// Commands 1110 and 1111 need no entry, since Picture draws a spot mark for them. Another command
// missing here gets an empty bitmap name.
constexpr CommandBitmap kCommandBitmaps[] = {
    {1, "zoomtool"},      {2, "pantool"},    {3, "datatool"},   {5, "tapetool"},    {6, "areatool"},
    {7, "angletool"},     {10, "calibtool"}, {20, "linetool"},  {21, "polytool"},   {22, "symbtool"},
    {23, "texttool"},     {25, "arrtool"},   {26, "floodtool"}, {31, "notetool"},   {60, "edittool"},
    {61, "cuttool"},      {62, "jointool"},  {64, "snaptool"},  {66, "selecttool"}, {1001, "exit"},
    {1109, "INSPECTBM2"}, {1112, "left80"},  {1113, "left20"},  {1114, "right20"},  {1115, "right80"},
    {1116, "up80"},       {1117, "up20"},    {1118, "down20"},  {1119, "down80"},   {1127, "rat"},
    {1136, "showall"},    {1138, "extract"}, {1166, "natural"}, {8624, "minimize"},
};

// Fills the 4-connected area of the seed's colour with the new colour.
void FloodFill(QImage& image, QPoint seed, QColor colour) {
    if (!image.rect().contains(seed))
        return;
    const QRgb old = image.pixel(seed);
    const QRgb fill = colour.rgb();
    // Without this return a filled pixel would still match the old colour and the loop would never
    // end.
    if (old == fill)
        return;
    // An explicit stack keeps a large area from using up the call stack. Neighbours are pushed
    // unchecked; those outside the image or of another colour are dropped when popped.
    std::vector<QPoint> stack{seed};
    while (!stack.empty()) {
        const QPoint point = stack.back();
        stack.pop_back();
        if (!image.rect().contains(point) || image.pixel(point) != old)
            continue;
        image.setPixel(point, fill);
        stack.push_back({point.x() + 1, point.y()});
        stack.push_back({point.x() - 1, point.y()});
        stack.push_back({point.x(), point.y() + 1});
        stack.push_back({point.x(), point.y() - 1});
    }
}

} // namespace

std::string BitmapNameOfCommand(int32_t command) {
    for (const CommandBitmap& entry : kCommandBitmaps) {
        if (entry.command == command)
            return entry.name;
    }
    return {};
}

TmapBut::TmapBut(QWidget* parent) : QWidget(parent) {
    // Picture covers the whole widget, so Qt need not erase the background before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TmapBut::SetCommand(int32_t number) {
    command = number;
    setToolTip(QString::fromStdString(TextOfId(number)));
    setCursor(ScreenCursor(kStockHandPoint));
    // The caption is cleared here, so SetCaption has to follow SetCommand.
    caption.clear();
    bitmap = ButtonBitmap(BitmapNameOfCommand(number));
    update();
}

void TmapBut::SetMode(int newMode) {
    mode = newMode;
    // The tag puts the button in the group whose members ReleaseOthers raises.
    if (mode == 1)
        tag = ToolTag;
}

void TmapBut::SetCaption(const std::string& text) {
    // The limit counts characters while substr counts bytes, hence the conversion, which keeps a
    // multi-byte character whole.
    caption = text.substr(0, platform::Utf8PrefixLength(text, kMaxCaptionCharacters));
    update();
}

void TmapBut::Press() {
    pressedOffset = 1;
    update();
    if (mode == 1) {
        Fire();
        ReleaseOthers();
    }
}

// Shows the button as pressed and raises its group without running the command, for a state that
// is set from code.
void TmapBut::PressQuietly() {
    pressedOffset = 1;
    update();
    if (mode == 1)
        ReleaseOthers();
}

void TmapBut::Release() {
    pressedOffset = 0;
    update();
}

void TmapBut::Fire() {
    if (onClick)
        onClick(*this);
    else
        PostCommand(command, 0);
}

void TmapBut::ReleaseOthers() {
    if (!parentWidget())
        return;
    // The class has no meta-object of its own, so a Qt cast would take any sibling widget for a
    // button: the siblings are told apart by their C++ type.
    for (QObject* child : parentWidget()->children()) {
        auto* other = dynamic_cast<TmapBut*>(child);
        if (other && other != this && other->tag == ToolTag)
            other->Release();
    }
}

QImage TmapBut::Picture() const {
    // A zero-sized QImage would be null and could not be painted on, so each side is at least 1.
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    const int offset = pressedOffset;
    QImage face(w, h, QImage::Format_RGB32);
    QPainter painter(&face);
    if (command == 1110 || command == 1111) {
        face.fill(kGreen);
        painter.setPen(Qt::black);
        painter.setBrush(kGreen);
        // Centres a 14-pixel mark: for w = 24 the centre is 5 + 7 = 12, or 13 when pressed.
        const int centre = (w - 14) / 2 + 7 + offset;
        DrawSpotMark(painter, centre, (h - 14) / 2 + 7 + offset, command == 1110 ? 2 : 1, 0);
    } else {
        face.fill(kSilver);
        if (!bitmap.isNull()) {
            const double factor = ScreenScalingFactor;
            const int side = bitmap.height();
            // With a caption the bitmap is scaled into the top right corner, leaving the bottom to
            // the text: w = 60, side 20 and factor 1.5 give 30 pixels from x = 29 to 58, just
            // inside the bevel.
            if (factor != 1 && !caption.empty()) {
                const int stretched = static_cast<int>(std::lround(side * factor));
                painter.drawImage(QRect(w + offset - stretched - 1, offset + 1, stretched, stretched),
                                  bitmap);
            } else if (factor > 1) {
                // An enlarged screen without a caption keeps the bitmap at its own size and
                // centres it.
                painter.drawImage(QPoint((w - bitmap.width()) / 2 + offset, (h - side) / 2 + offset), bitmap);
            } else {
                painter.drawImage(QPoint(w + offset - side - 1, offset + 1), bitmap);
            }
        }
        if (offset != 0) {
            // FloodFill writes to the image directly, so the painter has to let go of it first.
            // The seed lies just inside the top right bevel; a pressed bitmap in that corner
            // starts at row 2, which leaves row 1 to the silver face. Silver areas enclosed by the
            // bitmap's drawing are not reached and stay silver.
            painter.end();
            FloodFill(face, QPoint(w - 2, 1), kLightGrey);
            painter.begin(&face);
        }
    }
    if (!caption.empty()) {
        const int base = ScaledBaseFontHeight();
        QFont font(QString::fromStdString(InterfaceFaceName));
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(0.8 * base))));
        painter.setFont(font);
        painter.setPen(offset != 0 ? QColor(0, 0, 255) : QColor(0, 0, 0));
        // The caption takes a strip of 1.3 base heights at the bottom: base 20 and h = 60 give a
        // 16-pixel font with its top at 34.
        const int top = h + offset - static_cast<int>(std::lround(1.3 * base));
        painter.drawText(QRect(offset + 2, top, w, h - top), Qt::AlignLeft | Qt::AlignTop,
                         QString::fromStdString(caption));
    }
    // The panel's bevel: raised, or the sunken edge of a pressed button.
    const QColor topLeft = offset != 0 ? QColor(0, 0, 0) : QColor(255, 255, 255);
    const QColor bottomRight = offset != 0 ? QColor(255, 255, 255) : kGrey;
    painter.setPen(topLeft);
    painter.drawLine(0, 0, w - 1, 0);
    painter.drawLine(0, 0, 0, h - 1);
    // Drawn second, these edges take the two corners they share with the top and left lines.
    painter.setPen(bottomRight);
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    return face;
}

void TmapBut::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}

void TmapBut::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Press();
}

void TmapBut::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || mode != 0)
        return;
    // The button is raised before the command runs, so it does not stay marked as pressed while a
    // handler is at work.
    Release();
    Fire();
}
