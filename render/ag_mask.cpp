// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ag_mask.h"

#include "raster/ab_Draw.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Masks larger than this many pixels a side are not made: no screen or page shows them.
constexpr int kLargestSide = 16384;

// The canvas draws the target's logical coordinates onto the image, whose pixel (0, 0) is the
// target's device pixel `corner`.
void FollowTarget(platform::PainterCanvas& canvas, const platform::DeviceContext& target,
                  const platform::CanvasPoint& corner) {
    double originX = 0, originY = 0, alongX = 0, alongY = 0, downX = 0, downY = 0;
    target.LogicalToDevice(0, 0, originX, originY);
    target.LogicalToDevice(1, 0, alongX, alongY);
    target.LogicalToDevice(0, 1, downX, downY);
    const platform::WorldTransform transform{
        static_cast<float>(alongX - originX),   static_cast<float>(alongY - originY),
        static_cast<float>(downX - originX),    static_cast<float>(downY - originY),
        static_cast<float>(originX - corner.x), static_cast<float>(originY - corner.y)};
    canvas.SetGraphicsMode(platform::GraphicsMode::Advanced);
    canvas.SetWorldTransform(transform);
}

} // namespace

Tmask::Tmask() = default;
Tmask::~Tmask() = default;

platform::DeviceContext* Tmask::BeginEx(platform::DeviceContext& canvas, const platform::CanvasRect& rect,
                                        bool blackMask) {
    End();
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return nullptr;
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (const auto& [x, y] : {std::pair{rect.left, rect.top}, std::pair{rect.right, rect.top},
                               std::pair{rect.right, rect.bottom}, std::pair{rect.left, rect.bottom}}) {
        double deviceX = 0, deviceY = 0;
        canvas.LogicalToDevice(x, y, deviceX, deviceY);
        left = std::min(left, deviceX);
        top = std::min(top, deviceY);
        right = std::max(right, deviceX);
        bottom = std::max(bottom, deviceY);
    }
    if (!(right - left >= 1 && bottom - top >= 1) || right - left > kLargestSide ||
        bottom - top > kLargestSide)
        return nullptr;
    m_device = {static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
                static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom))};
    const QSize size(m_device.Width(), m_device.Height());
    m_workCanvas.reset();
    m_maskCanvas.reset();
    m_original = QImage(size, QImage::Format_RGB32);
    if (!canvas.CopyDeviceArea(m_device, m_original))
        return nullptr;
    m_work = m_original.copy();
    m_mask = QImage(size, QImage::Format_RGB32);
    m_mask.fill(blackMask ? Qt::black : Qt::white);
    m_workCanvas = std::make_unique<platform::PainterCanvas>(&m_work);
    m_maskCanvas = std::make_unique<platform::PainterCanvas>(&m_mask);
    const platform::CanvasPoint corner{m_device.left, m_device.top};
    FollowTarget(*m_workCanvas, canvas, corner);
    FollowTarget(*m_maskCanvas, canvas, corner);
    m_maskCanvas->SetMixMode(platform::MixNot);
    m_target = &canvas;
    m_active = true;
    return m_workCanvas.get();
}

void Tmask::Tint(platform::ColourRef colour, double percent) {
    if (!m_active)
        return;
    // The work canvas's painter is the one painting the work image.
    QPainter& painter = m_workCanvas->Painter();
    painter.save();
    painter.resetTransform();
    painter.setClipping(false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QColor tint = platform::QColorOf(colour);
    tint.setAlpha(TbDraw::OpacityOf(percent));
    painter.fillRect(m_work.rect(), tint);
    painter.restore();
}

void Tmask::End() {
    if (!m_active)
        return;
    m_active = false;
    // The painters let go of their images before the pixels are read.
    m_workCanvas.reset();
    m_maskCanvas.reset();
    // Black in the mask takes the work, white keeps what was there; greys mix the two.
    for (int y = 0; y < m_work.height(); ++y) {
        QRgb* work = reinterpret_cast<QRgb*>(m_work.scanLine(y));
        const QRgb* original = reinterpret_cast<const QRgb*>(m_original.constScanLine(y));
        const QRgb* mask = reinterpret_cast<const QRgb*>(m_mask.constScanLine(y));
        for (int x = 0; x < m_work.width(); ++x) {
            const int keep = qGray(mask[x]);
            const auto mix = [keep](int from, int to) {
                return (to * (255 - keep) + from * keep + 127) / 255;
            };
            work[x] = qRgb(mix(qRed(original[x]), qRed(work[x])), mix(qGreen(original[x]), qGreen(work[x])),
                           mix(qBlue(original[x]), qBlue(work[x])));
        }
    }
    platform::DeviceContext& target = *m_target;
    target.SaveState();
    target.SetMapMode(platform::MapMode::Text);
    target.SetWindowOrigin(0, 0);
    target.SetViewportOrigin(0, 0);
    target.SetWorldTransform(platform::WorldTransform{});
    target.StretchImage(m_device.left, m_device.top, m_device.right, m_device.bottom, m_work);
    target.RestoreState(-1);
    m_target = nullptr;
}
