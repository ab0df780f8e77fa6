// SPDX-License-Identifier: GPL-3.0-or-later
// The live overlay on a 1920 x 1080 panel with 5,000 digitised points: the full paint (map
// picture copied, path and vertex marks drawn, picture shown) and the rubber band drawn on every
// mouse move over a copy of it. The peer is the least a frame needs done with Qt alone: the map
// picture copied and the same points drawn as one polyline with QPainter, per frame.
#include "BestTime.h"

#include "app/nMapPanel.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPoints = 5000;
constexpr int kFrames = 100;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TMapPanel panel(nullptr);
    panel.resize(kWidth, kHeight);
    panel.Picture() = QImage(kWidth, kHeight, QImage::Format_RGB32);
    panel.Picture().fill(Qt::white);
    panel.tool = LiveToolLine;
    Tlive state;
    state.panel = &panel;
    state.viewLeft = 0;
    state.viewTop = kHeight;
    state.metresPerPixel = 1;
    state.vertexMarkStyle = 1;
    QPolygon polygon;
    for (int i = 0; i < kPoints; ++i) {
        const double x = 20 + (kWidth - 40) * (i / static_cast<double>(kPoints));
        const double y = kHeight / 2.0 + 400 * std::sin(i / 50.0);
        state.points.push_back({x, y, static_cast<uint16_t>(i == 0 ? 0x10 : 0)});
        polygon << QPoint(static_cast<int>(x), static_cast<int>(kHeight - y));
    }

    const double paint = benchtiming::BestSeconds(3, [&] {
        for (int frame = 0; frame < kFrames; ++frame)
            state.Paint();
    });
    const double band = benchtiming::BestSeconds(3, [&] {
        for (int frame = 0; frame < kFrames; ++frame)
            state.DrawRubberBand(frame * 10.0, 300);
    });
    QImage target(kWidth, kHeight, QImage::Format_RGB32);
    const double peer = benchtiming::BestSeconds(3, [&] {
        for (int frame = 0; frame < kFrames; ++frame) {
            target = panel.Picture().copy();
            QPainter painter(&target);
            painter.setPen(QPen(Qt::blue, 1));
            painter.drawPolyline(polygon);
        }
    });
    const double paintMs = paint / kFrames * 1000, bandMs = band / kFrames * 1000,
                 peerMs = peer / kFrames * 1000;
    std::printf("overlay at %dx%d with %d points: paint %.2f ms (%.0f frames/s), rubber band %.2f ms (%.0f "
                "frames/s); QPainter copy + polyline %.2f ms (%.0f frames/s)\n",
                kWidth, kHeight, kPoints, paintMs, 1000 / paintMs, bandMs, 1000 / bandMs, peerMs,
                1000 / peerMs);
    std::printf("ours / peer: paint %.2f, rubber band %.2f\n", paintMs / peerMs, bandMs / peerMs);
    std::printf("ratio live-overlay %.2f\n", paintMs / peerMs);
    return 0;
}
