// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/nBlend.h"

#include "platform/AlphaBlend.h"
#include "platform/StretchPixels.h"
#include "raster/ab_Draw.h"

#include <algorithm>
#include <cmath>

namespace nBlend {

namespace {

// Lays georeferenced pictures over one another and blends them into one image. The first layer of
// a Tblend is the base: it sets the frame and the scale, and each further layer gets a pixel
// rectangle worked out from its map edges. Changes to the list go through PlaceLayers, which keeps
// those rectangles in step with the base. Compose then draws the layers in list order, each with
// its own opacity and, where a transparent colour is set, through a mask.
constexpr double kFurtherLayerOpacity = 30;

int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

QImage OpaqueColours(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The operation sits in the lowest byte and the alpha format in the highest. Constant alpha 128
// and alpha format 1, with the rest 0, give 0x01800000. FromPacked takes the same bytes apart
// again.
uint32_t TblendParameters::Packed() const {
    return uint32_t{operation} | (uint32_t{flags} << 8) | (uint32_t{constantAlpha} << 16) |
           (uint32_t{alphaFormat} << 24);
}

TblendParameters TblendParameters::FromPacked(uint32_t packed) {
    return {static_cast<uint8_t>(packed & 0xFF), static_cast<uint8_t>((packed >> 8) & 0xFF),
            static_cast<uint8_t>((packed >> 16) & 0xFF), static_cast<uint8_t>(packed >> 24)};
}

int CallAlphaBlend(platform::DeviceContext& target, int x, int y, int width, int height,
                   const platform::DeviceContext& source, int sourceX, int sourceY, int sourceWidth,
                   int sourceHeight, const TblendParameters& parameters) {
    platform::BlendFunction function;
    function.operation = parameters.operation;
    function.flags = parameters.flags;
    function.constantAlpha = parameters.constantAlpha;
    function.alphaFormat = parameters.alphaFormat;
    return platform::AlphaBlend(target, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight,
                                function)
               ? 1
               : 0;
}

int AlphaBlendPercent(platform::DeviceContext& target, int x, int y, int width, int height,
                      const platform::DeviceContext& source, int sourceX, int sourceY, int sourceWidth,
                      int sourceHeight, double percent) {
    TblendParameters parameters;
    parameters.constantAlpha = TbDraw::OpacityOf(percent);
    return CallAlphaBlend(target, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight,
                          parameters);
}

void Tlayer::SetOpacity(double percent) {
    // NaN is caught first, because clamp would let it through and its conversion to a byte is
    // undefined.
    percent = std::isnan(percent) ? 0 : std::clamp(percent, 0.0, 100.0);
    // Worked as percent x 255 / 100, so that 50 percent is 127.5 exactly and rounds to 128 (2.55
    // has no exact binary form and would give 127).
    Parameters.constantAlpha = static_cast<uint8_t>(std::nearbyint(percent * 255 / 100));
}

double Tlayer::GetOpacity() const {
    // May differ slightly from the percentage set, because only the byte is kept: 30 percent is
    // 76.5, rounds to the even 76 and comes back as about 29.8.
    return Parameters.constantAlpha * 100.0 / 255;
}

void Tlayer::SetTransparentColour(int32_t colour) {
    // Negative values of any size mean no transparent colour, and the mask is then dropped.
    m_transparent = colour < 0 ? kNoTransparentColour : colour;
    if (m_transparent == kNoTransparentColour) {
        m_mask = QImage();
        return;
    }
    // Alpha is forced to full here and on each pixel below, so that only red, green and blue are
    // compared. The match is exact; a colour one step off stays opaque.
    const QRgb key = platform::QColorOf(static_cast<platform::ColourRef>(m_transparent)).rgb() | 0xFF000000u;
    const QImage colours = OpaqueColours(*this);
    m_mask = QImage(width(), height(), QImage::Format_Mono);
    // Bit 1, white, marks the transparent pixels. Compose relies on this when it uses the mask in
    // its AND steps.
    m_mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(colours.constScanLine(y));
        for (int x = 0; x < width(); ++x)
            m_mask.setPixel(x, y, (pixels[x] | 0xFF000000u) == key ? 1 : 0);
    }
}

Tblend::Tblend() = default;
Tblend::~Tblend() = default;

bool Tblend::AddLayer(const std::string& file) {
    auto layer = std::make_unique<Tlayer>();
    layer->LoadImage(file);
    if (layer->LoadFailed() || layer->isNull())
        return false;
    if (!m_layers.empty()) {
        // The edges are map coordinates with Y growing upwards. A layer that only touches the base
        // along an edge doesn't count as overlapping and is refused, with the list left as it was.
        const bool overlaps = layer->Left() < m_right && layer->Right() > m_left && layer->Bottom() < m_top &&
                              layer->Top() > m_bottom;
        if (!overlaps)
            return false;
        layer->SetOpacity(kFurtherLayerOpacity);
    }
    m_layers.push_back(std::move(layer));
    PlaceLayers();
    return true;
}

// Run after each change to the list, since removing or swapping the first layer makes another one
// the base, with its own frame and scale.
void Tblend::PlaceLayers() {
    if (m_layers.empty())
        return;
    const Tlayer& base = *m_layers.front();
    m_left = base.Left();
    m_bottom = base.Bottom();
    m_right = base.Right();
    m_top = base.Top();
    m_layers.front()->Destination = {0, 0, base.width(), base.height()};
    const double m = base.MetresPerPixel();
    for (size_t i = 1; i < m_layers.size(); ++i) {
        Tlayer& layer = *m_layers[i];
        // Map units become base pixels, with Y turned to count down from the top. With a base at
        // left 1000, top 5000 and 2 metres per pixel, a layer from 1100 to 1300 across and from
        // 4900 down to 4700 gets {50, 50, 150, 150}.
        layer.Destination = {Rounded((layer.Left() - m_left) / m), Rounded((m_top - layer.Top()) / m),
                             Rounded((layer.Right() - m_left) / m), Rounded((m_top - layer.Bottom()) / m)};
    }
}

void Tblend::RemoveLayer(int index) {
    if (index >= 0 && index < LayerCount()) {
        m_layers.erase(m_layers.begin() + index);
        PlaceLayers();
    }
}

void Tblend::SwapLayers(int a, int b) {
    if (a < 0 || b < 0 || a >= LayerCount() || b >= LayerCount() || a == b)
        return;
    std::swap(m_layers[static_cast<size_t>(a)], m_layers[static_cast<size_t>(b)]);
    PlaceLayers();
}

const QImage& Tblend::Compose() {
    m_composite = QImage();
    if (m_layers.empty())
        return m_composite;
    // A deep copy, so that drawing never changes the base layer's own pixels.
    m_composite = OpaqueColours(*m_layers.front()).copy();
    platform::PainterCanvas composite(&m_composite);
    composite.SetStretchMode(platform::StretchMode::ColourOnColour);
    for (size_t i = 1; i < m_layers.size(); ++i) {
        const Tlayer& layer = *m_layers[i];
        const platform::CanvasRect& rect = layer.Destination;
        const QImage colours = OpaqueColours(layer);
        // Without a mask one blend is enough; the detour below is only for layers with a
        // transparent colour.
        if (layer.TransparentColour() == kNoTransparentColour || layer.Mask().isNull()) {
            composite.AlphaBlendImage(rect.left, rect.top, rect.right, rect.bottom, colours,
                                      layer.Parameters.constantAlpha);
            continue;
        }
        // What lies under the layer, at the layer's size, with the layer blended over it.
        QImage work(layer.width(), layer.height(), QImage::Format_RGB32);
        work.fill(Qt::white);
        {
            // The inner block ends this canvas before `work` is itself drawn into the composite.
            platform::PainterCanvas canvas(&work);
            canvas.SetStretchMode(platform::StretchMode::ColourOnColour);
            canvas.StretchBits(0, 0, work.width(), work.height(),
                               m_composite.copy(rect.left, rect.top, rect.Width(), rect.Height()),
                               platform::RopSourceCopy);
            canvas.AlphaBlendImage(0, 0, work.width(), work.height(), colours, layer.Parameters.constantAlpha);
            // Black where the layer is transparent, so that the OR below leaves the composite.
            QImage inverted = layer.Mask();
            inverted.invertPixels();
            canvas.StretchBits(0, 0, work.width(), work.height(), inverted, platform::RopSourceAnd);
        }
        // The composite cleared where the layer is not transparent, then the work ORed in.
        composite.StretchBits(rect.left, rect.top, rect.right, rect.bottom, layer.Mask(), platform::RopSourceAnd);
        // Where the mask is white, the AND kept the composite and `work` is black, so the OR
        // changes nothing: 0x336699 stays 0x336699. Where it is black, the composite is 0 and
        // takes over the blended pixel.
        composite.StretchBits(rect.left, rect.top, rect.right, rect.bottom, work, platform::RopSourcePaint);
    }
    return m_composite;
}

} // namespace nBlend
