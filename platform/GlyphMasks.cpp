// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/GlyphMasks.h"

#include <QGlyphRun>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

// Room around the pen on the image a glyph is taken from, in pixels beyond the font's size.
constexpr int kCaptureRoom = 8;
// Coverage rows are kept in whole steps of this many bytes, the rest none.
constexpr int kStrideStep = 8;

// A pixel of many colours, different from its neighbours, for the image the blending is checked
// on: opaque, as a picture of 32-bit pixels without alpha holds them.
uint32_t CheckPixel(int x, int y) {
    const auto channel = [](int value) { return static_cast<uint32_t>(value & 0xFF); };
    return 0xFF000000u | channel(x * 37 + y * 11) << 16 | channel(x * 5 + y * 29) << 8 | channel(x * y + 97);
}

// Each channel of the pixel times the coverage over 255, rounded, as the painter works it out.
inline uint32_t ScaledChannels(uint32_t pixel, uint32_t coverage) {
    uint32_t scaled = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t product = ((pixel >> shift) & 0xFF) * coverage;
        scaled |= ((product + (product >> 8) + 0x80) >> 8) << shift;
    }
    return scaled;
}

inline void BlendPixel(uint32_t& pixel, uint32_t colour, uint32_t coverage) {
    pixel = ScaledChannels(colour, coverage) + ScaledChannels(pixel, 255 - coverage);
}

#if defined(__SSE2__)
__attribute__((always_inline)) inline __m128i ScaledPair(__m128i channels, __m128i by, __m128i half) {
    const __m128i product = _mm_mullo_epi16(channels, by);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(product, _mm_srli_epi16(product, 8)), half), 8);
}
#endif

// The pixels from `from` to `to` of a row, two at a time where the processor has vector
// registers, each channel in 16 bits (the products stay below 65,536).
__attribute__((always_inline)) inline void BlendPairs(uint32_t* pixels, const uint8_t* coverage, int from, int to,
                                                     uint32_t colour) {
    int x = from;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i colours = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    for (; x + 2 <= to; x += 2) {
        uint16_t pair = 0;
        std::memcpy(&pair, coverage + x, 2);
        if (pair == 0)
            continue;
        __m128i by = _mm_unpacklo_epi8(_mm_cvtsi32_si128(pair), zero);
        by = _mm_unpacklo_epi16(by, by);
        by = _mm_unpacklo_epi32(by, by);
        const __m128i below = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + x)), zero);
        const __m128i blended =
            _mm_add_epi16(ScaledPair(colours, by, half), ScaledPair(below, _mm_sub_epi16(full, by), half));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + x), _mm_packus_epi16(blended, blended));
    }
#endif
    for (; x < to; ++x) {
        if (coverage[x] != 0)
            BlendPixel(pixels[x], colour, coverage[x]);
    }
}

void BlendMaskNarrow(uint8_t* pixels, ptrdiff_t bytesPerLine, const uint8_t* coverage, int stride, int width,
                     int height, uint32_t colour) {
    for (int row = 0; row < height; ++row, pixels += bytesPerLine, coverage += stride)
        BlendPairs(reinterpret_cast<uint32_t*>(pixels), coverage, 0, width, colour);
}

#if defined(__x86_64__) || defined(__i386__)
#define KTX_BLEND_AVX2 1
__attribute__((target("avx2"))) inline __m256i ScaledAvx2(__m256i channels, __m256i by) {
    const __m256i product = _mm256_mullo_epi16(channels, by);
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(product, _mm256_srli_epi16(product, 8)), _mm256_set1_epi16(0x80)), 8);
}

// Eight pixels at a time where the processor has the wider registers, the rest of a row two at a
// time.
__attribute__((target("avx2"))) void BlendMaskWide(uint8_t* pixels, ptrdiff_t bytesPerLine, const uint8_t* coverage,
                                                   int stride, int width, int height, uint32_t colour) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i colours = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero);
    // Unpacking works within each half of the register: the low unpack holds pixels 0, 1, 4 and
    // 5, the high one 2, 3, 6 and 7, and each takes the coverage of its pixels in every channel.
    const __m256i lowPixels = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1, 4, -1, 4, -1,
                                               4, -1, 4, -1, 5, -1, 5, -1, 5, -1, 5, -1);
    const __m256i highPixels = _mm256_setr_epi8(2, -1, 2, -1, 2, -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1, 6, -1, 6,
                                                -1, 6, -1, 6, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const int whole = width & ~7;
    for (int row = 0; row < height; ++row, pixels += bytesPerLine, coverage += stride) {
        auto* const line = reinterpret_cast<uint32_t*>(pixels);
        for (int x = 0; x < whole; x += 8) {
            int64_t eight = 0;
            std::memcpy(&eight, coverage + x, 8);
            if (eight == 0)
                continue;
            const __m256i both = _mm256_set1_epi64x(eight);
            const __m256i byLow = _mm256_shuffle_epi8(both, lowPixels);
            const __m256i byHigh = _mm256_shuffle_epi8(both, highPixels);
            const __m256i below = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + x));
            const __m256i low = _mm256_add_epi16(ScaledAvx2(colours, byLow),
                                                 ScaledAvx2(_mm256_unpacklo_epi8(below, zero), _mm256_sub_epi16(full, byLow)));
            const __m256i high = _mm256_add_epi16(
                ScaledAvx2(colours, byHigh), ScaledAvx2(_mm256_unpackhi_epi8(below, zero), _mm256_sub_epi16(full, byHigh)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + x), _mm256_packus_epi16(low, high));
        }
        if (whole < width)
            BlendPairs(line, coverage, whole, width, colour);
    }
}
#endif

using BlendMaskWay = void (*)(uint8_t*, ptrdiff_t, const uint8_t*, int, int, int, uint32_t);

BlendMaskWay MaskBlender() {
#if defined(KTX_BLEND_AVX2)
    if (__builtin_cpu_supports("avx2"))
        return BlendMaskWide;
#endif
    return BlendMaskNarrow;
}

} // namespace

void BlendCoverage(uint8_t* pixels, ptrdiff_t bytesPerLine, const uint8_t* coverage, int stride, int width,
                   int height, uint32_t colour) {
    static const BlendMaskWay blend = MaskBlender();
    blend(pixels, bytesPerLine, coverage, stride, width, height, colour);
}

// The masks taken under one set of render hints.
struct GlyphMasks::Taken {
    QPainter::RenderHints hints;
    // The painter's scale across and down.
    double scaleX = 1;
    double scaleY = 1;
    bool usable = false;
    // Open addressing: key glyph * 64 + step + 1 (0 marks a free slot), and the mask's index
    // (-1: none can be taken).
    std::vector<uint32_t> keys;
    std::vector<int32_t> places;
    size_t used = 0;
    std::deque<Mask> masks;
    std::vector<uint8_t> coverage;
};

namespace {

// Sets of render hints and scales met by a font before the oldest set of masks is dropped.
constexpr size_t kMostSets = 8;

size_t FirstSlot(uint32_t key, size_t places) {
    return (key * 2654435761u) & (places - 1);
}

} // namespace

GlyphMasks::GlyphMasks(const QRawFont& font) : m_font(font) {}

GlyphMasks::~GlyphMasks() = default;

const uint8_t* GlyphMasks::Coverage(const Mask& mask) const {
    return m_current->coverage.data() + mask.offset;
}

size_t GlyphMasks::MaskCount() const {
    size_t count = 0;
    for (const std::unique_ptr<Taken>& taken : m_taken)
        count += taken->masks.size();
    return count;
}

bool GlyphMasks::Usable(QPainter::RenderHints hints, double scaleX, double scaleY, const uint32_t* glyphs,
                        size_t count) {
    if (m_texts < kTextsBeforeMasks) {
        ++m_texts;
        return false;
    }
    const auto same = [&](const Taken& taken) {
        return taken.hints == hints && taken.scaleX == scaleX && taken.scaleY == scaleY;
    };
    if (m_current != nullptr && same(*m_current))
        return m_current->usable;
    for (const std::unique_ptr<Taken>& taken : m_taken) {
        if (same(*taken)) {
            m_current = taken.get();
            return m_current->usable;
        }
    }
    if (m_taken.size() == kMostSets)
        m_taken.erase(m_taken.begin());
    m_taken.push_back(std::make_unique<Taken>());
    m_current = m_taken.back().get();
    m_current->hints = hints;
    m_current->scaleX = scaleX;
    m_current->scaleY = scaleY;
    m_current->usable = m_font.isValid() && count > 0 && scaleX > 0 && scaleY > 0 &&
                        BlendsAsThePainter(glyphs, count);
    return m_current->usable;
}

const GlyphMasks::Mask* GlyphMasks::Find(uint32_t glyph, int step) {
    if (m_current == nullptr || glyph >= (1u << 25) || step < 0 || step > 63)
        return nullptr;
    Taken& taken = *m_current;
    const uint32_t key = glyph * 64 + static_cast<uint32_t>(step) + 1;
    if (taken.keys.empty()) {
        taken.keys.assign(256, 0);
        taken.places.assign(256, -1);
    }
    size_t at = FirstSlot(key, taken.keys.size());
    while (taken.keys[at] != 0) {
        if (taken.keys[at] == key)
            return taken.places[at] < 0 ? nullptr : &taken.masks[static_cast<size_t>(taken.places[at])];
        at = (at + 1) & (taken.keys.size() - 1);
    }
    Mask mask;
    const bool captured = Capture(glyph, step, mask);
    if (captured)
        taken.masks.push_back(mask);
    if ((taken.used + 1) * 2 > taken.keys.size()) {
        // Twice the places, every key placed again.
        std::vector<uint32_t> keys(taken.keys.size() * 2, 0);
        std::vector<int32_t> places(keys.size(), -1);
        for (size_t i = 0; i < taken.keys.size(); ++i) {
            if (taken.keys[i] == 0)
                continue;
            size_t place = FirstSlot(taken.keys[i], keys.size());
            while (keys[place] != 0)
                place = (place + 1) & (keys.size() - 1);
            keys[place] = taken.keys[i];
            places[place] = taken.places[i];
        }
        taken.keys.swap(keys);
        taken.places.swap(places);
        at = FirstSlot(key, taken.keys.size());
        while (taken.keys[at] != 0)
            at = (at + 1) & (taken.keys.size() - 1);
    }
    taken.keys[at] = key;
    taken.places[at] = captured ? static_cast<int32_t>(taken.masks.size() - 1) : -1;
    ++taken.used;
    return captured ? &taken.masks.back() : nullptr;
}

bool GlyphMasks::Capture(uint32_t glyph, int step, Mask& mask) {
    const double size = m_font.pixelSize() * std::max(m_current->scaleX, m_current->scaleY);
    if (!(size > 0 && size < 1000))
        return false;
    const int room = static_cast<int>(std::ceil(size)) + kCaptureRoom;
    const int side = 4 * room;
    const int originX = room, originY = 2 * room;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setRenderHints(~m_current->hints, false);
        painter.setRenderHints(m_current->hints, true);
        painter.setPen(QColor(255, 255, 255));
        // The glyph at the glyph space's origin, which the transform places at the step.
        painter.setTransform(
            QTransform(m_current->scaleX, 0, 0, m_current->scaleY, originX + step / 64.0, originY));
        const quint32 index = glyph;
        const QPointF position(0, 0);
        QGlyphRun run;
        run.setRawFont(m_font);
        run.setRawData(&index, &position, 1);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    int left = side, top = side, right = -1, bottom = -1;
    for (int y = 0; y < side; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < side; ++x) {
            const uint32_t pixel = row[x];
            if (pixel == 0)
                continue;
            // Drawn in white on nothing, a mask of one coverage leaves it in every channel.
            const uint32_t coverage = pixel >> 24;
            if (pixel != coverage * 0x01010101u)
                return false;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) {
        mask = Mask{};
        return true;
    }
    // A glyph that reaches the image's edge may have been cut by it.
    if (left == 0 || top == 0 || right == side - 1 || bottom == side - 1)
        return false;
    mask.left = left - originX;
    mask.top = top - originY;
    mask.width = right - left + 1;
    mask.height = bottom - top + 1;
    mask.stride = (mask.width + kStrideStep - 1) / kStrideStep * kStrideStep;
    std::vector<uint8_t>& coverage = m_current->coverage;
    mask.offset = coverage.size();
    coverage.resize(coverage.size() + static_cast<size_t>(mask.stride) * static_cast<size_t>(mask.height), 0);
    uint8_t* rows = coverage.data() + mask.offset;
    for (int y = top; y <= bottom; ++y, rows += mask.stride) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = left; x <= right; ++x)
            rows[x - left] = static_cast<uint8_t>(row[x] >> 24);
    }
    return true;
}

bool GlyphMasks::BlendsAsThePainter(const uint32_t* glyphs, size_t count) {
    // Four rows of the glyphs, each row's pen at other steps of the pixel, drawn by the painter
    // and blended from the masks onto the same picture of many colours.
    const QTransform scale(m_current->scaleX, 0, 0, m_current->scaleY, 0, 0);
    const double size = m_font.pixelSize() * std::max(m_current->scaleX, m_current->scaleY);
    if (!(size > 0 && size < 1000))
        return false;
    const size_t shown = std::min<size_t>(count, 16);
    const int room = static_cast<int>(std::ceil(size)) + kCaptureRoom;
    const double advance = size * 1.25 + 0.3;
    constexpr int kRows = 4;
    const int width = 2 * room + static_cast<int>(std::ceil(advance * static_cast<double>(shown)));
    const int height = 2 * room + kRows * 2 * room;
    QImage expected(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(expected.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = CheckPixel(x, y);
    }
    QImage blended = expected.copy();
    std::vector<quint32> indexes;
    std::vector<QPointF> positions;
    // Positions in glyph space, which the painter's scale takes to the device.
    for (int line = 0; line < kRows; ++line) {
        for (size_t i = 0; i < shown; ++i) {
            indexes.push_back(glyphs[i]);
            positions.emplace_back((room + line * 13 / 64.0 + static_cast<double>(i) * advance) / m_current->scaleX,
                                   (2 * room + line * 2 * room + line * 7 / 64.0) / m_current->scaleY);
        }
    }
    const QRgb colour = qRgb(31, 160, 233);
    {
        QPainter painter(&expected);
        painter.setRenderHints(~m_current->hints, false);
        painter.setRenderHints(m_current->hints, true);
        painter.setPen(QColor(colour));
        painter.setTransform(scale);
        QGlyphRun run;
        run.setRawFont(m_font);
        run.setRawData(indexes.data(), positions.data(), static_cast<int>(indexes.size()));
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    uint8_t* const pixels = blended.bits();
    const ptrdiff_t bytesPerLine = blended.bytesPerLine();
    for (size_t i = 0; i < indexes.size(); ++i) {
        const QPointF device = scale.map(positions[i]);
        const int x = static_cast<int>(device.x() * 64), y = static_cast<int>(device.y() * 64);
        const Mask* mask = Find(indexes[i], x & 63);
        if (mask == nullptr)
            return false;
        if (mask->width == 0)
            continue;
        const int left = (x >> 6) + mask->left, top = ((y + 32) >> 6) + mask->top;
        if (left < 0 || top < 0 || left + mask->width > width || top + mask->height > height)
            return false;
        BlendCoverage(pixels + top * bytesPerLine + left * 4, bytesPerLine, Coverage(*mask), mask->stride,
                      mask->width, mask->height, colour);
    }
    for (int y = 0; y < height; ++y) {
        if (std::memcmp(expected.constScanLine(y), blended.constScanLine(y), static_cast<size_t>(width) * 4) != 0)
            return false;
    }
    return true;
}

} // namespace platform
