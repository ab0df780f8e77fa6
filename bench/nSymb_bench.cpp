// SPDX-License-Identifier: GPL-3.0-or-later
// 100,000 point symbols drawn with the point symbol painter on a 2000 x 2000 image, beside the
// plain baseline: a QPainter ellipse of the same size at each point. Symbols are built-in codes
// 0 to 35 and 100 to 103 in turn, 3 mm at 4 pixels per millimetre (a box of 34 pixels), half of
// them turned; points come from the program's pseudo-random sequence. Prints symbols per second
// for both and the ratio of the painter's time to the baseline's.
//   nSymb_bench [symbols]     (default 100000)
#include "BestTime.h"

#include "base/nDefault.h"
#include "platform/Canvas.h"
#include "styles/TStyleRec.h"
#include "styles/nSymb.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSide = 2000;
constexpr double kPixelsPerMm = 4;
constexpr double kSymbolMm = 3;

struct Placed {
    double x;
    double y;
    double angle;
    uint8_t code;
};

std::vector<Placed> Points(int count) {
    uint32_t seed = 1;
    auto next = [&](uint32_t below) {
        seed = seed * 134775813u + 1;
        return static_cast<uint32_t>((static_cast<uint64_t>(seed) * below) >> 32);
    };
    std::vector<uint8_t> codes;
    for (int code = 0; code <= 35; ++code)
        codes.push_back(static_cast<uint8_t>(code));
    for (int code = 100; code <= 103; ++code)
        codes.push_back(static_cast<uint8_t>(code));
    std::vector<Placed> points(count);
    for (int i = 0; i < count; ++i)
        points[i] = {static_cast<double>(next(kSide)), static_cast<double>(next(kSide)),
                     i % 2 ? static_cast<double>(next(360)) : 0.0, codes[i % codes.size()]};
    return points;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const std::vector<Placed> points = Points(count);
    PreferenceSwitches.ditherSymbolsOnScreen = false;

    TStyleRec style;
    DefaultStyle(0, style);
    style.SetSymbolSize(kSymbolMm);
    style.SetSymbolColour(platform::RgbColour(20, 60, 160));
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);

    const double ours = benchtiming::BestSeconds(3, [&] {
        image.fill(Qt::white);
        platform::PainterCanvas canvas(&image);
        for (const Placed& point : points) {
            style.SetByte(StyleOffset::SymbolCode, point.code);
            DrawStyleSymbol(canvas, style, false, false, kPixelsPerMm, 1, 0, 0, point.angle, point.y,
                            point.x);
        }
    });
    const double diameter = kSymbolMm * kPixelsPerMm * 1.4 * 2 * 0.4;
    const double baseline = benchtiming::BestSeconds(3, [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QPen(QColor(20, 60, 160), 1));
        painter.setBrush(QColor(20, 60, 160));
        for (const Placed& point : points)
            painter.drawEllipse(QPointF(point.x, point.y), diameter / 2, diameter / 2);
    });
    std::printf("point symbols: %d on %d x %d pixels\n", count, kSide, kSide);
    std::printf("  point symbol painter : %10.0f symbols/s (%.3f s)\n", count / ours, ours);
    std::printf("  QPainter ellipse     : %10.0f symbols/s (%.3f s)\n", count / baseline, baseline);
    std::printf("  painter / ellipse time: %.2f\n", ours / baseline);
    std::printf("ratio symbols %.2f\n", ours / baseline);
    return 0;
}
