// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/TCursorOver.h"

#include "base/nScale.h"
#include "links/TInformant.h"
#include "platform/Screen.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Room above and below the rows, and the frame's margin inside the window.
constexpr int kRowsMargin = 6;
constexpr int kFrameMargin = 1;
constexpr int kRightGap = 20;
constexpr int kTop = 5;
constexpr int kDefaultWidth = 300;
const QColor kBorder(255, 255, 0);

} // namespace

TCursorOver::TCursorOver(ThitManager& hitManager)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("CursorOver");
    setWindowTitle("CursorOver");
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The width must be set before the move, which uses it to find the left edge: on a screen 1920
    // wide, 1920 - 300 - 20 puts it at 1600.
    resize(kDefaultWidth, kRowsMargin);
    move(platform::ScreenWidth() - width() - kRightGap, kTop);
    // The informant is a child of this window, so Qt deletes it along with the window.
    m_informant = new TInformant(hitManager, this, this);
}

TCursorOver::~TCursorOver() = default;

// Three rows of 20 pixels give a height of 66, and the informant gets 64 of them because the frame
// takes one pixel on each side.
void TCursorOver::FitRows(int rows) {
    resize(width(), rows * ScaledItemHeight() + kRowsMargin);
    m_informant->setGeometry(kFrameMargin, kFrameMargin, width() - 2 * kFrameMargin,
                             height() - 2 * kFrameMargin);
    setVisible(rows > 0);
}

void TCursorOver::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    painter.setPen(kBorder);
    // Qt draws a rectangle's right and bottom lines one pixel outside its size, so it is shrunk to
    // keep them visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TCursorOver::mousePressEvent(QMouseEvent* event) {
    m_dragging = true;
    // Screen coordinates are used because the window itself moves during the drag, which would
    // shift positions measured inside it.
    m_dragFrom = event->globalPosition().toPoint();
}

void TCursorOver::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    const QPoint now = event->globalPosition().toPoint();
    move(pos() + (now - m_dragFrom));
    // The start point moves along, so the next step adds only the distance since this one.
    m_dragFrom = now;
}

void TCursorOver::mouseReleaseEvent(QMouseEvent*) {
    m_dragging = false;
}
