// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nPing.h"

#include "platform/Canvas.h"

#include <QImage>
#include <QWidget>

namespace {

// The smallest circle drawn. A radius of 2 is only the state left after circle 3 has been erased,
// and the tick that finds it ends the marker.
constexpr int kLastRadius = 3;

} // namespace

Tping::Tping(QWidget* owner, QImage* picture, int column, int row)
    : QObject(owner), m_owner(owner), m_picture(picture), m_column(column), m_row(row) {
    m_timer.setInterval(kInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
    m_timer.start();
}

void Tping::Invert(int radius) {
    if (m_picture == nullptr || m_picture->isNull())
        return;
    platform::PainterCanvas canvas(m_picture);
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, platform::RgbColour(0, 0, 0)});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Null});
    canvas.SetMixMode(platform::MixNot);
    canvas.Ellipse(m_column - radius, m_row - radius, m_column + radius, m_row + radius);
}

bool Tping::Tick() {
    // Forty-eight ticks count the radius down from 50 to 2, and the forty-ninth ends here, about
    // 392 ms after the start at 8 ms a tick.
    if (m_radius < kLastRadius) {
        m_timer.stop();
        deleteLater();
        return false;
    }
    // Drawn by inversion, a circle drawn a second time is taken away again.
    if (m_radius != kStartRadius)
        Invert(m_radius);
    --m_radius;
    // After circle 3 is erased nothing new is drawn, but the tick still repaints, so that the
    // erasure shows before the marker frees itself.
    if (m_radius > kLastRadius - 1)
        Invert(m_radius);
    if (m_owner)
        m_owner->update();
    return true;
}

void StartPing(QWidget* owner, QImage* picture, int column, int row) {
    if (owner == nullptr || picture == nullptr)
        return;
    new Tping(owner, picture, column, row);
}
