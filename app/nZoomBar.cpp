// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nZoomBar.h"

#include "app/MapCommands.h"
#include "app/PanelPixels.h"
#include "app/ScaleQuestion.h"
#include "app/nMapPanel.h"
#include "base/nDefault.h"
#include "base/nUnits.h"
#include "base/nUtils.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Draws a vertical zoom bar and turns clicks, drags and typed scales into a new map scale in
// metres per pixel. A click off the knob steps by a power of two, a drag scales by a continuous
// factor previewed on the map panel and applied on release, and a right click asks for a scale.
// All three end in SetValue, which limits the value, publishes it in ZoomBarValue and posts the
// command. A smaller value is a closer view, so the part above the knob zooms in.
long double ZoomBarValue = 0;

namespace {

constexpr int kTipHeight = 16;

} // namespace

// Leaves 2 pixels free on each side: a bar 24 wide has a knob of half size 10.
int ZoomKnobHalf(int clientWidth) {
    return (clientWidth - 4) / 2;
}

// The sign gives the direction and the size is a power of two. With width 24, height 224 and
// centre 112, row 52 gives share 0.5, 1 / 0.625 = 1.6, rounded to 2, so -4; row 2 gives -16. Below
// the knob, row 155 gives share 0.33, 1.99 rounded to 2, so 4. Above, the larger steps crowd
// towards the end of the bar. A bar with no room beside the knob uses share 1.
int ZoomStepAt(int clientWidth, int clientHeight, int centre, int row) {
    const int half = ZoomKnobHalf(clientWidth);
    if (row < centre) {
        const double travel = centre - half - 2;
        const double share = travel > 0 ? (centre - half - row) / travel : 1;
        const int n = RoundToPixel(1 / (1 - 0.75 * share));
        return -(1 << std::clamp(n, 0, 30));
    }
    const double travel = clientHeight - 2 - centre - half;
    const double share = travel > 0 ? (row - centre - half) / travel : 1;
    const int n = RoundToPixel(3 * share + 1);
    return 1 << std::clamp(n, 0, 30);
}

double ZoomDragFactor(int offset, int topLimit, int bottomLimit) {
    if (bottomLimit <= topLimit)
        return 1;
    double factor = offset * 12.0 / (bottomLimit - topLimit) + 1;
    // Makes equal drags up and down reciprocal. With limits 100 apart, an offset of 50 gives 7,
    // while -50 gives -5 and so 1 / 7.
    if (factor < 1)
        factor = std::fabs(1 / (factor - 2));
    return factor;
}

double EnteredScaleMetresPerPixel(double scale, double pixelsPerMM, double magnification) {
    // The factor 100000 joins 1000 millimetres per metre with 100 per cent. At 4 pixels per
    // millimetre, 1:50000 gives 12.5 metres per pixel at 100 % and 25 at 200 %.
    return scale / (pixelsPerMM * 100000 / magnification);
}

TzoomBar::TzoomBar(QWidget* owner) : QFrame(owner) {
    // The tip sits beside the bar, so it belongs to the bar's owner.
    m_tip = new QLabel(owner ? owner : this);
    m_tip->setAutoFillBackground(true);
    QPalette palette = m_tip->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
    m_tip->setPalette(palette);
    m_tip->hide();
    // Without tracking, moves arrive only while a button is down, and the hover tip would not
    // appear.
    setMouseTracking(true);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
}

void TzoomBar::SetValue(long double metresPerPixel) {
    m_value = std::clamp(metresPerPixel, m_lowest, m_highest);
    // Set before posting, since the command carries only 0 and not the scale.
    ZoomBarValue = m_value;
    PostCommand(kSetScale, 0);
}

// Neither limits the value nor posts a command, so showing a scale does not start another scale
// change.
void TzoomBar::ShowValue(long double metresPerPixel) {
    m_value = metresPerPixel;
    update();
}

void TzoomBar::SetRange(long double highest, long double lowest) {
    m_highest = highest;
    m_lowest = lowest;
}

// Drops everything up to the first blank; a text of one word leaves no unit words.
void TzoomBar::SetUnitWords(const std::string& text) {
    const auto blank = text.find(' ');
    m_unitWords = blank == std::string::npos ? std::string() : text.substr(blank + 1);
}

void TzoomBar::SetZoomWords(const std::string& zoomIn, const std::string& zoomOut) {
    m_zoomInWord = zoomIn;
    m_zoomOutWord = zoomOut;
}

std::string TzoomBar::ValueText(long double metresPerPixel) const {
    char text[64];
    std::snprintf(text, sizeof text, "%.3Lf", metresPerPixel);
    return std::string(text) + " " + m_unitWords;
}

int TzoomBar::KnobCentre() const {
    const int centre = height() / 2;
    if (!m_dragging)
        return centre;
    // The upper bound is raised to the lower one when the bar is too short for the knob, because
    // std::clamp needs its bounds in order.
    return std::clamp(centre + m_dragOffset, m_topLimit, std::max(m_topLimit, m_bottomLimit));
}

int TzoomBar::StepAt(int row) const {
    return ZoomStepAt(width(), height(), KnobCentre(), row);
}

void TzoomBar::UpdateLimits() {
    const int half = ZoomKnobHalf(width());
    m_topLimit = half + 2;
    m_bottomLimit = height() - half - 2;
}

void TzoomBar::ShowTip(int row, const std::string& text) {
    const QString caption = QString::fromStdString(text);
    m_tip->setText(caption);
    const int textWidth = fontMetrics().horizontalAdvance(caption);
    // The tip ends 2 pixels left of the bar: x - textWidth - 8 plus a width of textWidth + 6. The
    // row is in the parent's coordinates, as x() is.
    m_tip->setGeometry(x() - textWidth - 8, row, textWidth + 6, kTipHeight);
    m_tip->show();
    m_tip->raise();
}

void TzoomBar::HideTip() {
    m_tip->hide();
}

void TzoomBar::ApplyEnteredScale(double scale) {
    double magnification = 100;
    const std::string stored = ReadPreference("Screen:Percentage magnification of text and furniture");
    char* end = nullptr;
    const double parsed = std::strtod(stored.c_str(), &end);
    // The stored text counts only if all of it is a number other than 0: "150" is used, while
    // "150%" or an empty text leaves 100.
    if (!stored.empty() && end && *end == '\0' && parsed != 0)
        magnification = parsed;
    SetValue(EnteredScaleMetresPerPixel(scale, PixelsPerMM(), magnification));
    SetValue(m_value);
}

void TzoomBar::mousePressEvent(QMouseEvent* event) {
    const int row = event->position().toPoint().y();
    if (event->button() == Qt::RightButton) {
        int64_t scale = 0;
        if (AskNewScale(static_cast<double>(m_value), scale))
            ApplyEnteredScale(static_cast<double>(scale));
        HideTip();
        return;
    }
    const int half = ZoomKnobHalf(width());
    const int centre = height() / 2;
    const QPoint at = event->position().toPoint();
    const bool onKnob = at.x() >= 2 && at.x() < width() - 2 && row >= centre - half && row < centre + half;
    if (onKnob) {
        m_dragging = true;
        m_dragStart = row;
        m_dragOffset = 0;
        UpdateLimits();
        m_dragLow = m_value / 12;
        m_dragHigh = m_value * 12;
        setToolTip(QString());
        // Called with offset 0, this sets the drag factor to 1, so a press and release without
        // movement keeps the scale.
        MoveTo(at.x(), row);
        return;
    }
    const int step = StepAt(row);
    if (step >= 0)
        SetValue(m_value * step);
    else
        SetValue(m_value * std::fabs(1.0L / step));
    SetValue(m_value);
}

void TzoomBar::MoveTo(int column, int row) {
    UpdateLimits();
    const int kept = std::clamp(row, m_topLimit, std::max(m_topLimit, m_bottomLimit));
    // Raising the row by 8 centres the 16-pixel tip on it.
    const int tipRow = mapToParent(QPoint(0, kept - 8)).y();
    if (m_dragging) {
        m_dragOffset = row - m_dragStart;
        // m_value stays unchanged during the drag, so each move is reckoned from the starting
        // scale and factors do not pile up.
        m_dragFactor = ZoomDragFactor(m_dragOffset, m_topLimit, m_bottomLimit);
        ShowTip(tipRow, ValueText(m_value * m_dragFactor));
        if (m_panel)
            m_panel->PreviewZoom(1 / m_dragFactor);
        update();
        return;
    }
    const int half = ZoomKnobHalf(width());
    const int centre = height() / 2;
    std::string text;
    if (kept >= centre - half && kept < centre + half) {
        text = "Screen scale 1: " + ScaleText(static_cast<double>(m_value));
    } else {
        const int step = StepAt(kept);
        text = (step < 0 ? m_zoomInWord : m_zoomOutWord) + ": " + std::to_string(std::abs(step)) + " x";
    }
    // While a button is held, Qt also sends moves from outside the bar; the tip is hidden for
    // those.
    if (rect().contains(column, row))
        ShowTip(tipRow, text);
    else
        HideTip();
}

void TzoomBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    MoveTo(at.x(), at.y());
}

void TzoomBar::mouseReleaseEvent(QMouseEvent*) {
    if (m_dragging) {
        // Cleared before the repaint, so KnobCentre returns the middle again and the knob springs
        // back.
        m_dragging = false;
        HideTip();
        SetValue(m_value * m_dragFactor);
        update();
        SetValue(m_value);
    }
    m_dragging = false;
}

void TzoomBar::leaveEvent(QEvent*) {
    // The tip goes when the mouse leaves the bar (the bar does not hold the mouse captured).
    if (!m_dragging)
        HideTip();
}

void TzoomBar::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int half = ZoomKnobHalf(w);
    painter.setPen(QColor(0, 0, 128));
    // Dotted rows that shorten evenly from top to bottom: with w = 24 and half = 10 the first
    // spans columns 3 to 21, the last 11 to 13.
    for (int a = 1; a <= half - 1; ++a) {
        const int row = RoundToPixel(a * (h - 4.0) / half + 2);
        for (int column = w / 2 + a - half; column <= half + w / 2 - a; column += 2)
            painter.drawPoint(column, row);
    }
    const int centre = KnobCentre();
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(LowColourScreen ? QColor(192, 192, 192) : QColor(220, 220, 220));
    // The knob's rectangle, right and bottom edges just outside it.
    painter.drawRect(2, centre - half, w - 2 - 2 - 1, 2 * half - 1);
    painter.setPen(Qt::white);
    painter.drawLine(2, centre + half - 1, 2, centre - half);
    painter.drawLine(2, centre - half, w - 2, centre - half);
}

// Without a panel a drag has no preview, but its release still sets the scale.
void TzoomBar::SetMapPanel(TMapPanel* panel) {
    m_panel = panel;
}
