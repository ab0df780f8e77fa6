// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qZoom.h"

#include "app/nMapBut.h"
#include "base/nScale.h"
#include "base/nUtils.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Turns mouse rows on a vertical track into zoom factors, shows the factor in a label beside the
// control and reports it through callbacks. Hovering maps a row to a whole factor or its inverse;
// a press where that factor is 1 starts a drag, which maps the row to a thumb position and that to
// a factor with two decimals. Releases and both buttons end in Click, so the factor must be set
// before it is called.
const QColor kLightGrey(220, 220, 220);
const QColor kSilver(192, 192, 192);
const QColor kGrey(128, 128, 128);
const QColor kNavy(0, 0, 128);
const QColor kLightYellow(255, 255, 220);

int Round(double value) {
    return static_cast<int>(std::lround(value));
}

constexpr const char* kZoomIn = "Zoom in";
constexpr const char* kZoomOut = "Zoom out";

} // namespace

Tzoom::Tzoom(QWidget* owner) : QWidget(owner) {
    const int row = ScaledItemHeight();
    resize(row, 100);
    setCursor(Qt::PointingHandCursor);
    // Without tracking Qt sends moves only while a button is held, and the hover readout would not
    // appear.
    setMouseTracking(true);
    const auto button = [this, row](const char* glyph, const char* hint) {
        auto* made = new QToolButton(this);
        made->setIcon(QPixmap::fromImage(ButtonBitmap(glyph)));
        made->setToolTip(QString::fromLatin1(hint));
        made->resize(row, row);
        made->setFocusPolicy(Qt::NoFocus);
        return made;
    };
    // "PLUSBUT" and "MINUSBUT" draw as the map frame's plus and minus glyphs.
    upbut = button("PLUS", "Zoom in 2x");
    upbut->setObjectName(QStringLiteral("upbut"));
    downbut = button("MINUS", "Zoom out 2x");
    downbut->setObjectName(QStringLiteral("downbut"));
    connect(upbut, &QToolButton::clicked, this, [this] {
        m_factor = 2;
        Click();
    });
    connect(downbut, &QToolButton::clicked, this, [this] {
        m_factor = 0.5;
        Click();
    });
    if (owner != nullptr) {
        // A child of the owner rather than of this control, because Qt clips a child to its parent
        // and the label lies outside the control.
        m_readout = new QLabel(owner);
        m_readout->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_readout->setAutoFillBackground(true);
        QPalette palette = m_readout->palette();
        palette.setColor(QPalette::Window, kLightYellow);
        m_readout->setPalette(palette);
        QFont font(QString::fromStdString(InterfaceFaceName));
        font.setPointSize(std::max(1, ScaledPixels(8)));
        m_readout->setFont(font);
        m_readout->setAlignment(Qt::AlignCenter);
        m_readout->hide();
    }
}

Tzoom::~Tzoom() {
    // As the owner's child the label would outlive this control. Deleting it also takes it off the
    // owner's list of children.
    delete m_readout;
}

void Tzoom::SetRange(double largest) {
    // A largest factor of 8 gives 1, 15 gives 2, and 1 gives 0.
    m_range = (largest - 1) / 7;
}

double Tzoom::Factor() const {
    return std::clamp(m_factor, 0.1, 10.0);
}

int Tzoom::RestingThumbTop() const {
    const int row = ScaledItemHeight();
    // Half of the free travel below the upper button. With a height of 100, a row height of 18 and
    // 36 for the scaled 36, 23.5 rounds to 24 and the top is row 44.
    return row + 2 + Round((height() - ScaledPixels(36) - row + 1) * 50 / 100.0);
}

bool Tzoom::InTrack(int column, int row) const {
    const int rowHeight = ScaledItemHeight();
    return column > 0 && column < width() && row > rowHeight + 2 && row < height() - rowHeight - 2;
}

double Tzoom::HoverFactorAt(int row) const {
    const int b = ScaledItemHeight();
    const int c = RestingThumbTop();
    // With the thumb top at 44, a row height of 18 and range 1, row 38 gives 6 / 24 * 7 + 1 =
    // 2.75, so 3. Rows right beside the thumb round to 1 and therefore act like the thumb: row 43
    // gives 1.29.
    if (row < c)
        return Round(static_cast<double>(c - row) / (c - b - 2) * 7 * m_range + 1);
    if (row < c + b)
        return 1;
    const double below = static_cast<double>(row - (c + b)) / (height() - ScaledPixels(36) + 2 - c);
    // Rounding comes before the inversion, so zooming out is by one over a whole number, such as
    // 1/3.
    return 1.0 / Round(below * 7 * m_range + 1);
}

int Tzoom::DragPositionAt(int row) const {
    const int b = ScaledItemHeight();
    const double travel = height() - ScaledPixels(36) - b;
    // A control too low for any travel stays at the centre, which also avoids dividing by zero.
    if (travel <= 0)
        return 50;
    // The range stretches the distance from the centre, so positions can leave 0 to 100: with
    // range 2 the top of the track gives -50, which DragFactorOf turns into 15.
    return Round(((row - b - m_dragOffset - 2) * 100 / travel - 50) * m_range + 50);
}

double Tzoom::DragFactorOf(int position) {
    // Position 25 gives 25 / 50 * 7 + 1 = 4.5, and position 75 gives 1 / 4.5.
    const double magnitude = std::round((std::abs(position - 50) / 50.0 * 7 + 1) * 100) / 100;
    return position <= 50 ? magnitude : 1 / magnitude;
}

std::string Tzoom::ReadoutText(double factor, int decimals) {
    if (factor == 1)
        return {};
    // Zooming out is shown by its inverse: 0.25 reads "Zoom out 4 x".
    const double magnitude = factor > 1 ? factor : 1 / factor;
    char number[64];
    std::snprintf(number, sizeof number, "%.*f", decimals, magnitude);
    return std::string(factor > 1 ? kZoomIn : kZoomOut) + " " + number + " x";
}

std::string Tzoom::Readout() const {
    return ReadoutShown() ? m_readout->text().toStdString() : std::string();
}

bool Tzoom::ReadoutShown() const {
    return m_readout != nullptr && !m_readout->isHidden();
}

void Tzoom::ShowReadout(int decimals, int row) {
    if (m_readout == nullptr)
        return;
    const std::string text = ReadoutText(m_factor, decimals);
    if (text.empty()) {
        HideReadout();
        return;
    }
    m_readout->setText(QString::fromStdString(text));
    // The label is placed in the owner's coordinates, so the row is mapped there first.
    const QPoint place = mapTo(parentWidget(), QPoint(0, row));
    m_readout->setGeometry(place.x() - ScaledPixels(85), place.y() - ScaledPixels(9), ScaledPixels(80),
                           2 * ScaledPixels(9));
    m_readout->raise();
    m_readout->show();
}

void Tzoom::HideReadout() {
    if (m_readout != nullptr)
        m_readout->hide();
}

void Tzoom::Click() {
    m_dragging = false;
    // Called before the thumb is centred, so the handler can still read the position; Dragging
    // already answers false.
    if (OnZoom)
        OnZoom(*this);
    m_position = 50;
    HideReadout();
    update();
    if (parentWidget() != nullptr)
        parentWidget()->setFocus();
}

void Tzoom::resizeEvent(QResizeEvent*) {
    const int row = ScaledItemHeight();
    upbut->setGeometry(0, 0, width(), row);
    downbut->setGeometry(0, height() - row, width(), row);
}

void Tzoom::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int b = ScaledItemHeight();
    const int track = height() - 2 * b;
    painter.fillRect(0, b, width(), track, kLightGrey);
    painter.setPen(kNavy);
    for (int i = 1; i <= 5; ++i) {
        const int y = Round(b + 2 + i * track / 6.0);
        for (int x = i + 2; x < width() - i - 2; x += 2)
            painter.drawPoint(x, y);
    }
    // A range of 0 (a largest factor of 1) leaves the thumb at the centre.
    const double along = m_range > 0 ? (m_position - 50) / m_range + 50 : 50;
    // Dividing by the range above undoes the stretch of DragPositionAt: position -50 with range 2
    // comes back as 0, the top of the travel.
    const int top = ScaledPixels(18) + Round(along / 100 * (track - 15));
    const int right = width() - 2;
    painter.fillRect(0, top, right + 1, b, kSilver);
    painter.setPen(Qt::white);
    painter.drawLine(0, top, right, top);
    painter.drawLine(0, top, 0, top + b - 1);
    painter.setPen(kGrey);
    painter.drawLine(0, top + b - 1, right, top + b - 1);
    painter.drawLine(right, top, right, top + b - 1);
}

void Tzoom::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_dragging) {
        // The pointer is held to the track less the thumb.
        const int b = ScaledItemHeight();
        // Both limits include the grip offset because DragPositionAt takes it off again.
        const int row = std::clamp(at.y(), b + 2 + m_dragOffset, height() - 2 * b - 2 + m_dragOffset);
        m_position = DragPositionAt(row);
        m_factor = DragFactorOf(m_position);
        ShowReadout(2, row);
        update();
        if (OnDrag)
            OnDrag(*this);
        return;
    }
    if (!InTrack(at.x(), at.y())) {
        HideReadout();
        return;
    }
    m_factor = HoverFactorAt(at.y());
    if (m_factor == 1)
        m_dragOffset = at.y() - RestingThumbTop();
    ShowReadout(0, at.y());
}

void Tzoom::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !InTrack(at.x(), at.y()))
        return;
    m_factor = HoverFactorAt(at.y());
    // Elsewhere on the track nothing happens until the release.
    if (m_factor == 1) {
        m_dragOffset = at.y() - RestingThumbTop();
        m_dragging = true;
    }
}

void Tzoom::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (!m_dragging) {
        // Without a drag the row of the release decides, not that of the press, and a release off
        // the track zooms nothing.
        if (!InTrack(at.x(), at.y()))
            return;
        m_factor = HoverFactorAt(at.y());
    }
    // After a drag the factor of the last move stands. A thumb pressed and released without moving
    // still calls `OnZoom`, with factor 1.
    Click();
}

void Tzoom::leaveEvent(QEvent*) {
    // During a drag Qt keeps sending moves from outside the control, so the readout stays.
    if (!m_dragging)
        HideReadout();
}
