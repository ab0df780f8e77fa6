// SPDX-License-Identifier: GPL-3.0-or-later
// The flood-fill tools on a 1920 x 1080 map picture holding two large white areas: the preview
// as the pointer moves from one area into the other (the old tint taken away, the new area
// tinted, the paint drip drawn) and the click's boundary trace of one area. The peer is the least
// a frame needs done with Qt alone: the picture copied and the same area filled as a rectangle
// with QPainter.
#include "BestTime.h"

#include "base/nDefault.h"
#include "live/nFlood.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kMoves = 50;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    PreferenceSwitches.showPaintDrip = true;
    PreferenceSwitches.previewFloodFill = true;
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const QRect left(10, 10, kWidth / 2 - 20, kHeight - 20);
    const QRect right(kWidth / 2 + 10, 10, kWidth / 2 - 20, kHeight - 20);
    {
        QPainter painter(&picture);
        painter.fillRect(left, Qt::white);
        painter.fillRect(right, Qt::white);
    }

    const double preview = benchtiming::BestSeconds(3, [&] {
        for (int move = 0; move < kMoves; ++move) {
            const QRect& area = move % 2 == 0 ? left : right;
            ShowFloodPreview(picture, area.center().x(), area.center().y(), kHeight);
        }
        EraseFloodPreview(picture);
    });
    gobRecPtr polygon;
    const double trace = benchtiming::BestSeconds(3, [&] {
        for (int click = 0; click < 10; ++click)
            TraceFloodPixels(picture, left.center().x(), left.center().y(), polygon, 1, 0, 0);
    });
    QImage target;
    const double peer = benchtiming::BestSeconds(3, [&] {
        for (int move = 0; move < kMoves; ++move) {
            target = picture.copy();
            QPainter painter(&target);
            painter.fillRect(move % 2 == 0 ? left : right, QColor(192, 192, 192));
        }
    });
    const double previewMs = preview / kMoves * 1000, traceMs = trace / 10 * 1000,
                 peerMs = peer / kMoves * 1000;
    std::printf(
        "flood fill at %dx%d, areas of %dx%d: preview move %.2f ms (%.0f frames/s), boundary trace %.2f ms "
        "(%d vertices); QImage copy + QPainter fill %.2f ms (%.0f frames/s)\n",
        kWidth, kHeight, left.width(), left.height(), previewMs, 1000 / previewMs, traceMs,
        polygon ? polygon->count : 0, peerMs, 1000 / peerMs);
    std::printf("ours / peer: preview %.2f, trace %.2f\n", previewMs / peerMs, traceMs / peerMs);
    std::printf("ratio flood %.2f\n", previewMs / peerMs);
    return 0;
}
