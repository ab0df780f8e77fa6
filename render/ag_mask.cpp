// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ag_mask.h"

#include "raster/ab_Draw.h"

#include <QPainter>

#include <algorithm>

using platform::CanvasRect;
using platform::DeviceContext;
using platform::PainterCanvas;

Tmask::Tmask() = default;
Tmask::~Tmask() = default;

DeviceContext& Tmask::Begin(DeviceContext& canvas, const CanvasRect& rect) {
    return BeginEx(canvas, rect, false);
}

DeviceContext& Tmask::BeginEx(DeviceContext& canvas, const CanvasRect& rect, bool blackMask) {
    m_workCanvas.reset();
    m_maskCanvas.reset();
    m_target = &canvas;
    m_rect = rect;
    m_width = std::max(0, rect.Width());
    m_height = std::max(0, rect.Height());
    canvas.SelectBrush(DeviceContext::WhiteBrush());

    // Images of no size cannot be painted on: keep at least one pixel.
    const int width = std::max(1, m_width), height = std::max(1, m_height);
    if (m_work.width() < width || m_work.height() < height)
        m_work =
            QImage(std::max(width, m_work.width()), std::max(height, m_work.height()), QImage::Format_RGB32);
    m_work.fill(Qt::white);
    if (m_width > 0 && m_height > 0) {
        QImage shown(m_width, m_height, QImage::Format_RGB32);
        if (canvas.CopyDeviceArea(rect, shown)) {
            QPainter copier(&m_work);
            copier.setCompositionMode(QPainter::CompositionMode_Source);
            copier.drawImage(0, 0, shown);
        }
    }
    // One byte per pixel is enough for black and white, and the painter can draw on it.
    m_mask = QImage(width, height, QImage::Format_RGB32);
    m_mask.fill(blackMask ? Qt::black : Qt::white);

    m_workCanvas = std::make_unique<PainterCanvas>(&m_work);
    m_maskCanvas = std::make_unique<PainterCanvas>(&m_mask);
    m_maskCanvas->SetMixMode(platform::MixNot);
    m_workCanvas->SetWindowOrigin(rect.left, rect.top);
    m_maskCanvas->SetWindowOrigin(rect.left, rect.top);
    return *m_workCanvas;
}

DeviceContext& Tmask::MaskCanvas() {
    return *m_maskCanvas;
}

void Tmask::Tint(platform::ColourRef colour, int percent) {
    if (!m_workCanvas || m_width == 0 || m_height == 0)
        return;
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(platform::QColorOf(colour));
    const int mix = m_workCanvas->SetMixMode(platform::MixCopyPen);
    m_workCanvas->AlphaBlendImage(m_rect.left, m_rect.top, m_rect.left + m_width, m_rect.top + m_height,
                                  pixel, TbDraw::OpacityOf(std::min(100, std::abs(percent))));
    m_workCanvas->SetMixMode(mix);
}

void Tmask::End() {
    if (!m_target)
        return;
    // The painters must let go of the images before they are read.
    m_workCanvas.reset();
    m_maskCanvas.reset();
    DeviceContext& target = *m_target;
    m_target = nullptr;
    target.SelectBrush(DeviceContext::WhiteBrush());
    target.SelectPen(DeviceContext::BlackPen());
    if (m_width == 0 || m_height == 0)
        return;

    // target AND mask, OR work AND NOT mask: the work pixel under black, the target's own under
    // white. Pixels the target keeps are left transparent, so only the covered ones are laid on.
    QImage composite(m_width, m_height, QImage::Format_ARGB32);
    bool covered = false;
    for (int y = 0; y < m_height; ++y) {
        const QRgb* mask = reinterpret_cast<const QRgb*>(m_mask.constScanLine(y));
        const QRgb* work = reinterpret_cast<const QRgb*>(m_work.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(composite.scanLine(y));
        for (int x = 0; x < m_width; ++x) {
            const bool black = qGray(mask[x]) < 128;
            out[x] = black ? (work[x] | 0xFF000000u) : 0u;
            covered = covered || black;
        }
    }
    if (!covered)
        return;
    const int mix = target.SetMixMode(platform::MixCopyPen);
    target.StretchImage(m_rect.left, m_rect.top, m_rect.left + m_width, m_rect.top + m_height, composite);
    target.SetMixMode(mix);
}
