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

// The axis a line is stepped along, rows (y) or columns (x), and the other one across it.
template <bool AlongRows> struct Axis {
    static int Of(const Pixel& pixel) { return AlongRows ? pixel.y : pixel.x; }
    static int& Across(Pixel& pixel) { return AlongRows ? pixel.x : pixel.y; }
    static Pixel PixelAt(int along, int across) {
        return AlongRows ? Pixel{across, along} : Pixel{along, across};
    }
    static constexpr int kForwards = AlongRows ? Downwards : Rightwards;
    static constexpr int kBackwards = AlongRows ? Upwards : Leftwards;
    static constexpr int kBothWays = AlongRows ? VerticalDirections : HorizontalDirections;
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
    // `EndOf` of the line in 64ths, stepped along rows or along columns.
    template <bool AlongRows> void EndAlong(int along1, int across1, int along2, int across2);
    // Draws the line; false when it was shorter than a pixel and drew nothing.
    bool Line(double x1, double y1, double x2, double y2, int caps);
    // Draws the line in 64ths, stepped along rows or along columns.
    template <bool AlongRows>
    bool Stepped(int along1, int across1, int along2, int across2, int caps, Pixel last, bool& drew);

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
    const int x1 = InSixtyFourths(rx1), y1 = InSixtyFourths(ry1);
    const int x2 = InSixtyFourths(rx2), y2 = InSixtyFourths(ry2);
    if (std::abs(x2 - x1) < std::abs(y2 - y1))
        EndAlong<true>(y1, x1, y2, x2);
    else
        EndAlong<false>(x1, y1, x2, y2);
}

template <bool AlongRows> void HairlineStroker::EndAlong(int along1, int across1, int along2, int across2) {
    using Along = Axis<AlongRows>;
    if (along1 == along2)
        return;
    const bool reversed = along1 > along2;
    if (reversed) {
        std::swap(along1, along2);
        std::swap(across1, across2);
    }
    const Fine step = StepOf(across2 - across1, along2 - along1);
    Fine across = Fine(across1) * (1 << 10);
    const int at = (along1 + 32) >> 6;
    const int stop = (along2 + 32) >> 6;
    const int round = step > 0 ? 32 : 0;
    if (at != stop) {
        across += ((at * (1 << 6)) + round - along1) * step >> 6;
        if (reversed) {
            m_lastPixel = Along::PixelAt(at, static_cast<int>(across >> 16));
            m_lastDirection = Along::kBackwards;
        } else {
            m_lastPixel = Along::PixelAt(stop - 1, static_cast<int>((across + (stop - at - 1) * step) >> 16));
            m_lastDirection = Along::kForwards;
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
    // Lines that go further down (or up) than across are stepped row by row, the others column
    // by column.
    if (std::abs(x2 - x1) < std::abs(y2 - y1))
        return Stepped<true>(y1, x1, y2, x2, caps, last, drew);
    return Stepped<false>(x1, y1, x2, y2, caps, last, drew);
}

template <bool AlongRows>
bool HairlineStroker::Stepped(int along1, int across1, int along2, int across2, int caps, Pixel last,
                              bool& drew) {
    using Along = Axis<AlongRows>;
    if (along2 == along1)
        return true;
    int direction = Along::kForwards;
    const bool reversed = along1 > along2;
    if (reversed) {
        std::swap(along1, along2);
        std::swap(across1, across2);
        caps = SwappedCaps(caps);
        direction = Along::kBackwards;
    }
    const Fine step = StepOf(across2 - across1, along2 - along1);
    Fine across = Fine(across1) * (1 << 10);
    // Turning back the way the last line came caps the start.
    if ((m_lastDirection ^ Along::kBothWays) == direction)
        caps |= reversed ? CapAtEnd : CapAtStart;
    // A cap reaches half a pixel further.
    if (caps & CapAtStart) {
        along1 -= 32;
        across -= step >> 1;
    }
    if (caps & CapAtEnd)
        along2 += 32;
    int at = (along1 + 32) >> 6;
    int stop = (along2 + 32) >> 6;
    const int round = step > 0 ? 32 : 0;
    // A cap must not round away from the pixel the last line ended on.
    if ((caps & CapAtStart) && Along::Of(m_lastPixel) == at + 1)
        ++at;
    if (at != stop) {
        across += ((at * (1 << 6)) + round - along1) * step >> 6;
        Pixel first = Along::PixelAt(at, static_cast<int>(across >> 16));
        last = Along::PixelAt(stop - 1, static_cast<int>((across + (stop - at - 1) * step) >> 16));
        if (reversed)
            std::swap(first, last);
        const bool alongAxis = std::abs(step) < (1 << 14);
        if (m_lastPixel.x > INT_MIN) {
            if (first.x == m_lastPixel.x && first.y == m_lastPixel.y) {
                // The pixel the last line ended on is not drawn again.
                if (reversed) {
                    --stop;
                } else {
                    ++at;
                    across += step;
                }
            } else if (m_lastDirection != direction &&
                       (((alongAxis && m_lastAlongAxis) && m_lastPixel.x != first.x &&
                         m_lastPixel.y != first.y) ||
                        (std::abs(m_lastPixel.x - first.x) > 1 || std::abs(m_lastPixel.y - first.y) > 1))) {
                // The corner pixel between the two lines is drawn.
                if (reversed) {
                    ++stop;
                } else {
                    --at;
                    across -= step;
                }
            } else if (m_lastDirection == direction &&
                       (std::abs(m_lastPixel.x - first.x) <= 1 && std::abs(m_lastPixel.y - first.y) > 1)) {
                // The painter asks this of columns and rows as they are, whichever way the line
                // is stepped.
                across += step >> 1;
                Along::Across(last) =
                    static_cast<int>((reversed ? across : across + (stop - at - 1) * step) >> 16);
            }
        }
        m_lastDirection = direction;
        m_lastAlongAxis = alongAxis;
        do {
            const Pixel pixel = Along::PixelAt(at, static_cast<int>(across >> 16));
            Set(pixel.x, pixel.y);
            across += step;
        } while (++at < stop);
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
