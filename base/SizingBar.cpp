// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/SizingBar.h"

#include <QMouseEvent>

// Turns a left-button drag into callbacks: a press arms m_pressed, moves report their x through
// OnDrag while it is armed, and the release disarms it before calling OnRelease.
TSizingBar::TSizingBar(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::SplitHCursor);
}

void TSizingBar::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TSizingBar::mouseMoveEvent(QMouseEvent* event) {
    // The held buttons are tested too, so a move without the left button reports nothing.
    if (m_pressed && (event->buttons() & Qt::LeftButton) && OnDrag)
        OnDrag(static_cast<int>(event->position().x()));
    event->accept();
}

void TSizingBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (OnRelease)
        OnRelease();
    event->accept();
}
