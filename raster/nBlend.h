// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "raster/nbBitmap.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Translucent drawing of images: the alpha blend of one device context onto another with a
// constant opacity, and `Tblend` (of the older raster units; the newer units have their own class
// of this name, ab_blend.h), which stacks calibrated images on the pixel grid of the first and
// composes them into one bitmap, each further image with its own opacity and, when asked, one
// colour that lets the images below show through.
namespace nBlend {

// The blend parameters in the order they are packed: operation (0 puts the source over the
// destination), flags (0), the constant alpha (0 .. 255) and the alpha format (0: no alpha of
// the source's own).
struct TblendParameters {
    uint8_t operation = 0;
    uint8_t flags = 0;
    uint8_t constantAlpha = 255;
    uint8_t alphaFormat = 0;
    // One 32-bit value, the constant alpha in bits 16 .. 23.
    uint32_t Packed() const;
    static TblendParameters FromPacked(uint32_t packed);
};

// Copies the source rectangle onto the target rectangle, stretched, over what lies below, as the
// parameters say. 1 when drawn; 0, nothing drawn, for sizes not above 0, parameters that ask for
// anything but a constant opacity over the target, or a source that cannot be read back.
int CallAlphaBlend(platform::DeviceContext& target, int x, int y, int width, int height,
                   const platform::DeviceContext& source, int sourceX, int sourceY, int sourceWidth,
                   int sourceHeight, const TblendParameters& parameters);
// The same at the opacity of the percent: constant alpha round(|percent| x 255 / 100), at most 255.
int AlphaBlendPercent(platform::DeviceContext& target, int x, int y, int width, int height,
                      const platform::DeviceContext& source, int sourceX, int sourceY, int sourceWidth,
                      int sourceHeight, double percent);

inline constexpr int32_t kNoTransparentColour = -1;

// A calibrated image as one layer of a blend: its opacity, the colour that stays transparent and
// where it lies on the pixel grid of the blend's first layer.
class Tlayer : public Tmapbits {
public:
    // Clamped to 0 .. 100; the constant alpha becomes round(percent x 2.55), halves to even.
    void SetOpacity(double percent);
    // The constant alpha x 100 / 255.
    double GetOpacity() const;
    // -1 drops the transparent colour. Another colour (a colour reference) makes the mask, a
    // monochrome bitmap of the layer's size that is white where the layer has exactly that
    // colour and black elsewhere.
    void SetTransparentColour(int32_t colour);
    int32_t TransparentColour() const { return m_transparent; }
    const QImage& Mask() const { return m_mask; }

    TblendParameters Parameters{0, 0, 128, 0};
    platform::CanvasRect Destination; // pixels of the first layer

private:
    int32_t m_transparent = kNoTransparentColour;
    QImage m_mask;
};

class Tblend {
public:
    Tblend();
    ~Tblend();
    Tblend(const Tblend&) = delete;
    Tblend& operator=(const Tblend&) = delete;

    // Loads the image with its calibration as a new layer. The first layer sets the blend's
    // extent and covers its own pixels; a further one must overlap that extent (strictly) and is
    // placed on the first layer's pixel grid (edges rounded to whole pixels) at 30 percent. False,
    // and no layer added, for an image that does not load or does not overlap.
    bool AddLayer(const std::string& file);
    // Nothing for an index outside the list. The layers left are placed again on the grid of
    // the first (which may now be another image).
    void RemoveLayer(int index);
    // Exchanges the two layers (nothing for an index outside the list) and places the layers
    // again on the grid of the first.
    void SwapLayers(int a, int b);
    // The first layer's pixels with each further layer drawn over them in order, stretched onto
    // its rectangle: at its opacity, or with a transparent colour so that the composite keeps its
    // pixels, unchanged, wherever the layer has that colour. Opaque 32-bit colour; a null image
    // without layers. The blend keeps the composite.
    const QImage& Compose();

    int LayerCount() const { return static_cast<int>(m_layers.size()); }
    Tlayer& Layer(int index) { return *m_layers[static_cast<size_t>(index)]; }
    double Left() const { return m_left; }
    double Bottom() const { return m_bottom; }
    double Right() const { return m_right; }
    double Top() const { return m_top; }

private:
    // The extent of the first layer, and each further layer's rectangle on its pixel grid.
    void PlaceLayers();
    std::vector<std::unique_ptr<Tlayer>> m_layers;
    double m_left = 0, m_bottom = 0, m_right = 0, m_top = 0;
    QImage m_composite;
};

} // namespace nBlend
