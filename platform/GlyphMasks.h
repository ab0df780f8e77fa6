// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPainter>
#include <QRawFont>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// The coverage of a font's glyphs as the painter draws them on images of 32-bit pixels, taken
// from the painter itself, so that a text of the glyphs can be blended into an image pixel for
// pixel as the painter would blend it, without the painter's work for every glyph.
//
// The painter draws a glyph from a coverage mask that depends on the glyph, on the scale of its
// transform and on where its pen position falls within a pixel along the baseline, in 64ths of a
// pixel, and places the mask at the pen's whole pixel across and at the baseline rounded to a
// whole pixel down: each mask is taken once by drawing the glyph alone at such a step onto a
// clear image and keeping what it covered (`Find`). A glyph the painter gives coverage of more than one colour (a mask for
// screens of coloured subpixels) has no mask here.
//
// Whether the painter blends a mask as `BlendCoverage` does (it may correct the gamma of its
// text for some fonts) is checked once for each set of render hints, by drawing a text both ways
// onto an image of many colours (`Usable`): the masks are used only when both give the same
// bytes.
//
// An object belongs to the thread that uses it (fonts are loaded by each thread for itself).
namespace platform {

class GlyphMasks {
public:
    struct Mask {
        // The mask's top-left pixel from the pen's whole pixel and the baseline's rounded row.
        int left = 0;
        int top = 0;
        int width = 0; // 0 for a glyph that covers nothing
        int height = 0;
        // Its coverage rows in `Coverage`: where they start and the bytes of each, a multiple of
        // eight, the bytes after its width covering nothing.
        size_t offset = 0;
        int stride = 0;
    };

    explicit GlyphMasks(const QRawFont& font);

    ~GlyphMasks();
    GlyphMasks(const GlyphMasks&) = delete;
    GlyphMasks& operator=(const GlyphMasks&) = delete;

    // Texts of a font are left to the painter until this many have been asked about: a font
    // drawn only now and then (one of many a map keeps loading anew) is not worth its masks.
    static constexpr int kTextsBeforeMasks = 16;

    // Whether texts of the font may be blended from masks where the painter has these render
    // hints and scales glyph space by these factors across and down (each above 0), which `Find`
    // then takes its masks under; the first call for them (after `kTextsBeforeMasks` calls) draws
    // the glyphs given both ways to find out.
    bool Usable(QPainter::RenderHints hints, double scaleX, double scaleY, const uint32_t* glyphs, size_t count);
    // The mask of the glyph with its pen at the step (0 to 63) of a pixel, taken on first use
    // under the render hints and scale of the last `Usable`; null when it cannot be taken. A mask
    // stays where it is until eight other sets of hints and scales have been used since.
    const Mask* Find(uint32_t glyph, int step);
    // The coverage rows of a mask `Find` gave under the same hints.
    const uint8_t* Coverage(const Mask& mask) const;
    // How many masks are kept, under every set of hints and scales.
    size_t MaskCount() const;

private:
    struct Taken;
    bool Capture(uint32_t glyph, int step, Mask& mask);
    bool BlendsAsThePainter(const uint32_t* glyphs, size_t count);

    QRawFont m_font;
    int m_texts = 0;
    // The masks taken under each set of render hints met, and the set in use.
    std::vector<std::unique_ptr<Taken>> m_taken;
    Taken* m_current = nullptr;
};

// Blends the colour (opaque, 0xAARRGGBB) through coverage rows of `stride` bytes into the first
// `width` pixels of rows of 32-bit pixels as the painter blends a glyph on an image: each channel
// becomes colour x coverage / 255 plus pixel x (255 - coverage) / 255, each product rounded as
// the painter rounds it; a pixel of no coverage is left as it is, and one of full coverage
// becomes the colour. `pixels` is the top-left pixel, `bytesPerLine` the image's row length.
void BlendCoverage(uint8_t* pixels, ptrdiff_t bytesPerLine, const uint8_t* coverage, int stride, int width,
                   int height, uint32_t colour);

} // namespace platform
