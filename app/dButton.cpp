// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dButton.h"

#include "app/dSpot.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// Draws and runs one push button of a strip, keeping the pressed look in step across its group. A
// left press marks the button, updates its group through SetGroupPressed and tells onChange; the
// release runs onClick or posts the command, raises the group and tells onChange again. State
// changes only call update, and paintEvent later asks Picture for a fresh face built from command,
// pressed and glyph. The group logic finds the buttons through one list shared by the instances,
// which the constructor fills.
const QColor kSilver(192, 192, 192);
const QColor kLightGrey(224, 224, 224);
const QColor kGrey(128, 128, 128);
const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);

std::vector<TmyButton*>& Buttons() {
    static std::vector<TmyButton*> buttons;
    return buttons;
}

// The bottom and right lines are drawn last, so the bottom left and top right corners take the
// second colour.
void Frame(QPainter& painter, const QRect& box, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(box.left(), box.top(), box.right(), box.top());
    painter.drawLine(box.left(), box.top(), box.left(), box.bottom());
    painter.setPen(bottomRight);
    painter.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
    painter.drawLine(box.right(), box.top(), box.right(), box.bottom());
}

} // namespace

TmyButton::TmyButton(QWidget* parent) : QWidget(parent) {
    Buttons().push_back(this);
}

TmyButton::~TmyButton() {
    Buttons().clear();
}

void TmyButton::SetCommand(int32_t number) {
    command = number;
    tag = number;
    update();
}

void TmyButton::SetGroupPressed(int group, int32_t command, const QWidget* owner) {
    for (TmyButton* button : Buttons()) {
        if (button->group != group || button->parentWidget() != owner)
            continue;
        // Buttons that share the command within the group and owner go down together.
        const bool match = command != 0 && button->command == command;
        if (button->pressed != match) {
            button->pressed = match;
            button->update();
        }
    }
}

QImage TmyButton::Picture() const {
    // A size of 0 would give a null image, which cannot be painted on.
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    QImage face(w, h, QImage::Format_RGB32);
    face.fill(kSilver);
    QPainter painter(&face);
    const QRect outer(0, 0, w, h);
    // QRect::right is left + width - 1 and the Frame boxes are cut by one more: at a width of 20
    // the outer lines span columns 0 to 18, the inner ones 1 to 17, and column 19 stays silver.
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    if (pressed) {
        Frame(painter, outer.adjusted(0, 0, -1, -1), Qt::black, Qt::white);
        Frame(painter, inner.adjusted(0, 0, -1, -1), kGrey, kLightGrey);
    } else {
        Frame(painter, outer.adjusted(0, 0, -1, -1), Qt::white, Qt::black);
        Frame(painter, inner.adjusted(0, 0, -1, -1), kLightGrey, kGrey);
    }
    const int d = pressed ? 1 : 0;
    // A pressed face moves its drawing one pixel right and down: a width of 20 gives cx 9 raised
    // and 10 pressed.
    const int cx = w / 2 - 1 + d;
    const int cy = h / 2 - 1 + d;
    painter.setPen(Qt::black);
    switch (command) {
    case 1001:
        painter.drawLine(cx - 3, cy - 2, cx + 4, cy + 5);
        painter.drawLine(cx - 2, cy - 2, cx + 5, cy + 5);
        painter.drawLine(cx - 3, cy + 4, cx + 4, cy - 3);
        painter.drawLine(cx - 2, cy + 4, cx + 5, cy - 3);
        break;
    case 1109:
    case 1110:
    case 1111:
        // The spot marks stay put when pressed.
        painter.setBrush(kGreen);
        DrawSpotMark(painter, w / 2 - 1, h / 2 - 1, command == 1109 ? 0 : (command == 1110 ? 2 : 1), 0);
        break;
    case 1133:
        painter.setBrush(Qt::black);
        painter.drawPolygon(QPolygon({QPoint(cx - 2, cy), QPoint(cx + 3, cy - 3), QPoint(cx + 3, cy + 3)}));
        break;
    case 8624:
        painter.drawLine(cx - 3, cy + 3, cx + 5, cy + 3);
        painter.drawLine(cx - 3, cy + 4, cx + 5, cy + 4);
        break;
    case 9150:
        painter.setPen(kNavy);
        painter.drawText(QRect(0, 0, w, h), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("menu"));
        break;
    default:
        break;
    }
    if (!glyph.isNull())
        painter.drawImage(QPoint(d, d), glyph);
    return face;
}

void TmyButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}

void TmyButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressed = true;
    SetGroupPressed(group, command, parentWidget());
    update();
    if (onChange)
        onChange(*this);
}

void TmyButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (!sticky)
        pressed = false;
    update();
    // The handler goes before the window; with neither, the click has no receiver.
    if (onClick)
        onClick(*this);
    else if (window != 0)
        platform::PostMessage(window, platform::kCommandMessage, static_cast<platform::MessageParam>(command),
                              0);
    // Command 0 matches no button, so this also raises a sticky one, which stayed down while the
    // handler ran.
    SetGroupPressed(group, 0, parentWidget());
    if (onChange)
        onChange(*this);
}
