// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Hairlines.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

// Ends of lines in 64ths of a pixel (cut towards zero, as the painter takes them), positions
// along a line in 65,536ths.
using Fine = int64_t;

inline int InSixtyFourths(double value) {
    return static_cast<int>(value * 64.);
}

// The step across for one pixel along, in 65,536ths.
inline Fine StepOf(int across, int along) {
    return Fine(across) * (1 << 16) / along;
}

enum Caps : int { NoCaps = 0, CapAtStart = 1, CapAtEnd = 2 };

enum Direction : int {
    NoDirection = 0,
    Downwards = 1,
    Upwards = 2,
    Rightwards = 4,
    Leftwards = 8,
    VerticalDirections = 3,
    HorizontalDirections = 12
};

inline int SwappedCaps(int caps) {
    return ((caps & CapAtStart) << 1) | ((caps & CapAtEnd) >> 1);
}

struct Pixel {
    int x;
    int y;
};

// One polyline's drawing: what the last line drew decides how the next one starts.
class HairlineStroker {
public:
    explicit HairlineStroker(const HairlineTarget& target)
        : m_target(target), m_left(target.device.left() - 1), m_right(target.device.right() + 2),
          m_top(target.device.top() - 1), m_bottom(target.device.bottom() + 2) {}

    void Polyline(const QPointF* points, int count, const QTransform& toDevice);

private:
    void Set(int x, int y) const {
        const QRect& clip = m_target.clip;
        if (x < clip.left() || x > clip.right() || y < clip.top() || y > clip.bottom())
            return;
        m_target.pixels[x + m_target.pixelsPerLine * y] = m_target.colour;
    }
    // Cuts the line to the area a pixel beyond the device; true when nothing of it is left.
    bool Cut(double& x1, double& y1, double& x2, double& y2);
    // The direction and last pixel of the line, as drawing it would leave them, without drawing.
    void EndOf(double x1, double y1, double x2, double y2);
    // Draws the line; false when it was shorter than a pixel and drew nothing.
    bool Line(double x1, double y1, double x2, double y2, int caps);
    bool Steep(int x1, int y1, int x2, int y2, int caps, Pixel last, bool& drew);
    bool Flat(int x1, int y1, int x2, int y2, int caps, Pixel last, bool& drew);

    const HairlineTarget& m_target;
    const double m_left, m_right, m_top, m_bottom;
    int m_lastDirection = NoDirection;
    Pixel m_lastPixel{INT_MIN, INT_MIN};
    bool m_lastAlongAxis = false;
};

bool HairlineStroker::Cut(double& x1, double& y1, double& x2, double& y2) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return true;
    // Rough cutting in floating point, so that no fixed-point value overflows.
    const auto gone = [this]() {
        m_lastPixel.x = INT_MIN;
        return true;
    };
    if (x1 < m_left) {
        if (x2 <= m_left)
            return gone();
        y1 += (y2 - y1) / (x2 - x1) * (m_left - x1);
        x1 = m_left;
    } else if (x1 > m_right) {
        if (x2 >= m_right)
            return gone();
        y1 += (y2 - y1) / (x2 - x1) * (m_right - x1);
        x1 = m_right;
    }
    if (x2 < m_left) {
        m_lastPixel.x = INT_MIN;
        y2 += (y2 - y1) / (x2 - x1) * (m_left - x2);
        x2 = m_left;
    } else if (x2 > m_right) {
        m_lastPixel.x = INT_MIN;
        y2 += (y2 - y1) / (x2 - x1) * (m_right - x2);
        x2 = m_right;
    }
    if (y1 < m_top) {
        if (y2 <= m_top)
            return gone();
        x1 += (x2 - x1) / (y2 - y1) * (m_top - y1);
        y1 = m_top;
    } else if (y1 > m_bottom) {
        if (y2 >= m_bottom)
            return gone();
        x1 += (x2 - x1) / (y2 - y1) * (m_bottom - y1);
        y1 = m_bottom;
    }
    if (y2 < m_top) {
        m_lastPixel.x = INT_MIN;
        x2 += (x2 - x1) / (y2 - y1) * (m_top - y2);
        y2 = m_top;
    } else if (y2 > m_bottom) {
        m_lastPixel.x = INT_MIN;
        x2 += (x2 - x1) / (y2 - y1) * (m_bottom - y2);
        y2 = m_bottom;
    }
    return false;
}

void HairlineStroker::EndOf(double rx1, double ry1, double rx2, double ry2) {
    m_lastPixel = Pixel{INT_MIN, INT_MIN};
    if (Cut(rx1, ry1, rx2, ry2))
        return;
    int x1 = InSixtyFourths(rx1), y1 = InSixtyFourths(ry1);
    int x2 = InSixtyFourths(rx2), y2 = InSixtyFourths(ry2);
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx < dy) {
        const bool reversed = y1 > y2;
        if (reversed) {
            std::swap(y1, y2);
            std::swap(x1, x2);
        }
        const Fine step = StepOf(x2 - x1, y2 - y1);
        Fine x = Fine(x1) * (1 << 10);
        const int y = (y1 + 32) >> 6;
        const int stop = (y2 + 32) >> 6;
        const int round = step > 0 ? 32 : 0;
        if (y != stop) {
            x += ((y * (1 << 6)) + round - y1) * step >> 6;
            if (reversed) {
                m_lastPixel = Pixel{static_cast<int>(x >> 16), y};
                m_lastDirection = Upwards;
            } else {
                m_lastPixel = Pixel{static_cast<int>((x + (stop - y - 1) * step) >> 16), stop - 1};
                m_lastDirection = Downwards;
            }
            m_lastAlongAxis = std::abs(step) < (1 << 14);
        }
        return;
    }
    if (dx == 0)
        return;
    const bool reversed = x1 > x2;
    if (reversed) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const Fine step = StepOf(y2 - y1, x2 - x1);
    Fine y = Fine(y1) * (1 << 10);
    const int x = (x1 + 32) >> 6;
    const int stop = (x2 + 32) >> 6;
    const int round = step > 0 ? 32 : 0;
    if (x != stop) {
        y += ((x * (1 << 6)) + round - x1) * step >> 6;
        if (reversed) {
            m_lastPixel = Pixel{x, static_cast<int>(y >> 16)};
            m_lastDirection = Leftwards;
        } else {
            m_lastPixel = Pixel{stop - 1, static_cast<int>((y + (stop - x - 1) * step) >> 16)};
            m_lastDirection = Rightwards;
        }
        m_lastAlongAxis = std::abs(step) < (1 << 14);
    }
}

bool HairlineStroker::Line(double rx1, double ry1, double rx2, double ry2, int caps) {
    bool drew = std::fabs(rx2 - rx1) + std::fabs(ry2 - ry1) >= 1.0;
    if (Cut(rx1, ry1, rx2, ry2))
        return true;
    const int x1 = InSixtyFourths(rx1), y1 = InSixtyFourths(ry1);
    const int x2 = InSixtyFourths(rx2), y2 = InSixtyFourths(ry2);
    const Pixel last = m_lastPixel;
    if (std::abs(x2 - x1) < std::abs(y2 - y1))
        return Steep(x1, y1, x2, y2, caps, last, drew);
    return Flat(x1, y1, x2, y2, caps, last, drew);
}

// Lines that go further down (or up) than across, stepped row by row.
bool HairlineStroker::Steep(int x1, int y1, int x2, int y2, int caps, Pixel last, bool& drew) {
    int direction = Downwards;
    const bool reversed = y1 > y2;
    if (reversed) {
        std::swap(y1, y2);
        std::swap(x1, x2);
        caps = SwappedCaps(caps);
        direction = Upwards;
    }
    const Fine step = StepOf(x2 - x1, y2 - y1);
    Fine x = Fine(x1) * (1 << 10);
    // Turning back the way the last line came caps the start.
    if ((m_lastDirection ^ VerticalDirections) == direction)
        caps |= reversed ? CapAtEnd : CapAtStart;
    // A cap reaches half a pixel further.
    if (caps & CapAtStart) {
        y1 -= 32;
        x -= step >> 1;
    }
    if (caps & CapAtEnd)
        y2 += 32;
    int y = (y1 + 32) >> 6;
    int stop = (y2 + 32) >> 6;
    const int round = step > 0 ? 32 : 0;
    // A cap must not round away from the pixel the last line ended on.
    if ((caps & CapAtStart) && m_lastPixel.y == y + 1)
        ++y;
    if (y != stop) {
        x += ((y * (1 << 6)) + round - y1) * step >> 6;
        Pixel first{static_cast<int>(x >> 16), y};
        last = Pixel{static_cast<int>((x + (stop - y - 1) * step) >> 16), stop - 1};
        if (reversed)
            std::swap(first, last);
        const bool alongAxis = std::abs(step) < (1 << 14);
        if (m_lastPixel.x > INT_MIN) {
            if (first.x == m_lastPixel.x && first.y == m_lastPixel.y) {
                // The pixel the last line ended on is not drawn again.
                if (reversed) {
                    --stop;
                } else {
                    ++y;
                    x += step;
                }
            } else if (m_lastDirection != direction &&
                       (((alongAxis && m_lastAlongAxis) && m_lastPixel.x != first.x && m_lastPixel.y != first.y) ||
                        (std::abs(m_lastPixel.x - first.x) > 1 || std::abs(m_lastPixel.y - first.y) > 1))) {
                // The corner pixel between the two lines is drawn.
                if (reversed) {
                    ++stop;
                } else {
                    --y;
                    x -= step;
                }
            } else if (m_lastDirection == direction &&
                       (std::abs(m_lastPixel.x - first.x) <= 1 && std::abs(m_lastPixel.y - first.y) > 1)) {
                x += step >> 1;
                if (reversed)
                    last.x = static_cast<int>(x >> 16);
                else
                    last.x = static_cast<int>((x + (stop - y - 1) * step) >> 16);
            }
        }
        m_lastDirection = direction;
        m_lastAlongAxis = alongAxis;
        do {
            Set(static_cast<int>(x >> 16), y);
            x += step;
        } while (++y < stop);
        drew = true;
    }
    m_lastPixel = last;
    return drew;
}

// Lines that go further across than down, stepped column by column.
bool HairlineStroker::Flat(int x1, int y1, int x2, int y2, int caps, Pixel last, bool& drew) {
    if (x2 == x1)
        return true;
    int direction = Rightwards;
    const bool reversed = x1 > x2;
    if (reversed) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        caps = SwappedCaps(caps);
        direction = Leftwards;
    }
    const Fine step = StepOf(y2 - y1, x2 - x1);
    Fine y = Fine(y1) * (1 << 10);
    if ((m_lastDirection ^ HorizontalDirections) == direction)
        caps |= reversed ? CapAtEnd : CapAtStart;
    if (caps & CapAtStart) {
        x1 -= 32;
        y -= step >> 1;
    }
    if (caps & CapAtEnd)
        x2 += 32;
    int x = (x1 + 32) >> 6;
    int stop = (x2 + 32) >> 6;
    const int round = step > 0 ? 32 : 0;
    if ((caps & CapAtStart) && m_lastPixel.x == x + 1)
        ++x;
    if (x != stop) {
        y += ((x * (1 << 6)) + round - x1) * step >> 6;
        Pixel first{x, static_cast<int>(y >> 16)};
        last = Pixel{stop - 1, static_cast<int>((y + (stop - x - 1) * step) >> 16)};
        if (reversed)
            std::swap(first, last);
        const bool alongAxis = std::abs(step) < (1 << 14);
        if (m_lastPixel.x > INT_MIN) {
            if (first.x == m_lastPixel.x && first.y == m_lastPixel.y) {
                if (reversed) {
                    --stop;
                } else {
                    ++x;
                    y += step;
                }
            } else if (m_lastDirection != direction &&
                       (((alongAxis && m_lastAlongAxis) && m_lastPixel.x != first.x && m_lastPixel.y != first.y) ||
                        (std::abs(m_lastPixel.x - first.x) > 1 || std::abs(m_lastPixel.y - first.y) > 1))) {
                if (reversed) {
                    ++stop;
                } else {
                    --x;
                    y -= step;
                }
            } else if (m_lastDirection == direction &&
                       (std::abs(m_lastPixel.x - first.x) <= 1 && std::abs(m_lastPixel.y - first.y) > 1)) {
                y += step >> 1;
                if (reversed)
                    last.y = static_cast<int>(y >> 16);
                else
                    last.y = static_cast<int>((y + (stop - x - 1) * step) >> 16);
            }
        }
        m_lastDirection = direction;
        m_lastAlongAxis = alongAxis;
        do {
            Set(x, static_cast<int>(y >> 16));
            y += step;
        } while (++x < stop);
        drew = true;
    }
    m_lastPixel = last;
    return drew;
}

void HairlineStroker::Polyline(const QPointF* points, int count, const QTransform& toDevice) {
    QPointF from = points[0] * toDevice;
    m_lastPixel = Pixel{INT_MIN, INT_MIN};
    // A polyline that ends where it starts is closed: its first line starts as if its last line
    // had just been drawn, and it has no caps.
    const bool closed = points[0].x() == points[count - 1].x() && points[0].y() == points[count - 1].y();
    int caps = !closed && m_target.caps ? CapAtStart : NoCaps;
    if (closed) {
        const QPointF before = (count > 2 ? points[count - 2] : points[count - 1]) * toDevice;
        EndOf(before.x(), before.y(), from.x(), from.y());
    }
    for (int i = 1; i < count; ++i) {
        const QPointF to = points[i] * toDevice;
        if (!closed && m_target.caps && i == count - 1)
            caps |= CapAtEnd;
        const bool drew = Line(from.x(), from.y(), to.x(), to.y(), caps);
        // A line that drew nothing leaves the next one to start where it started, so that many
        // short lines do not leave gaps; the second point and the last are always taken.
        if (drew || i == 1 || i == count - 1)
            from = to;
        caps = NoCaps;
    }
}

} // namespace

void DrawHairlinePolyline(const HairlineTarget& target, const QPointF* points, int count,
                          const QTransform& toDevice) {
    if (count < 2 || target.pixels == nullptr)
        return;
    HairlineStroker(target).Polyline(points, count, toDevice);
}

} // namespace platform
