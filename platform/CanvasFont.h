// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/GlyphMasks.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The toolkit font of a logical font, and text measured in it, shared by every canvas so that a
// recording and the painter it is played on measure text alike. Sizes are logical units: the
// font's pixel size is its em size in logical units of the canvas.
namespace platform {

// A face name that is not installed falls back to what the font system picks for it; an empty
// face is "Arial". A positive height (cell height) is turned into the em size that gives that
// cell; 0 is 12 units.
QFont QtFontOf(const FontSpec& logical);

// A logical font made into its toolkit font once, with what measuring and drawing its texts
// asks for again and again: its metrics, the advances of the ASCII characters, and for the
// characters that the font lays out plainly their glyphs, so that a text of them is measured
// and drawn without being laid out afresh.
//
// A character is plain when the font's first face has a glyph for it and none of the face's
// layout rules can act on that glyph (platform/FontLayoutRules.h): a text of printable ASCII
// characters that are all plain then lays out as one glyph per character, each with the advance
// it has on its own, whatever the text. The font checks that claim against the toolkit's own
// layout once, on a text of all its plain characters, and takes no character for plain when the
// two differ.
class LoadedFont {
public:
    explicit LoadedFont(const FontSpec& logical);
    ~LoadedFont();
    LoadedFont(const LoadedFont&) = delete;
    LoadedFont& operator=(const LoadedFont&) = delete;
    const FontSpec& Logical() const { return m_logical; }
    const QFont& Font() const { return m_font; }
    const QFontMetricsF& Metrics() const { return m_metrics; }
    double Ascent() const { return m_ascent; }
    double Descent() const { return m_descent; }
    // The advance of the text, as the toolkit's layout gives it.
    double Advance(const QString& text) const;
    // The advance of one UTF-16 unit measured on its own.
    double UnitAdvance(QChar unit) const;
    // A text of plain characters: its glyphs of `RawFont`, each glyph's pen position along the
    // baseline from the text's origin, and the advance of the whole text. False, and nothing
    // filled, for any other text.
    bool PlainGlyphs(const QString& text, std::vector<uint32_t>& glyphs, std::vector<QPointF>& positions,
                     double& advance) const;
    // The first face of the font, whose glyphs `PlainGlyphs` gives.
    const QRawFont& RawFont() const { return m_raw; }
    // The coverage masks of the glyphs of `RawFont` as the painter draws them, taken as they are
    // asked for (by the thread that loaded the font).
    GlyphMasks& Masks() const;
    // A box holding all the ink of the text and its origin, from its baseline's start, y down:
    // for a text of plain characters the characters' boxes at their pen positions, widened by a
    // pixel each way; for any other text the toolkit's box of the laid-out text.
    QRectF InkBox(const QString& text) const;

private:
    static constexpr int kAscii = 128;
    bool PlainAdvance(const QString& text, double& advance) const;

    FontSpec m_logical;
    QFont m_font;
    QFontMetricsF m_metrics;
    double m_ascent = 0;
    double m_descent = 0;
    QRawFont m_raw;
    mutable std::array<double, kAscii> m_unitAdvances{}; // not a number until measured
    mutable std::array<std::optional<QRectF>, kAscii> m_inkBoxes{};
    std::array<uint32_t, kAscii> m_glyphs{};
    std::array<double, kAscii> m_glyphAdvances{};
    std::array<bool, kAscii> m_plain{};
    mutable std::unique_ptr<GlyphMasks> m_masks;
};

// The loaded font of the logical font: made on its first use and kept among the fonts used last
// (by each thread for itself).
std::shared_ptr<const LoadedFont> LoadFont(const FontSpec& logical);

// Width (advance) and cell height (ascent plus descent) of the text, rounded.
CanvasSize MeasureText(const FontSpec& logical, const std::string& text);

// The vertical measures of a font, in logical units: the cell height is ascent plus descent.
struct FontMeasures {
    double ascent = 0;
    double descent = 0;
    double cellHeight = 0;
};
FontMeasures MeasureFont(const FontSpec& logical);

// How a character takes up its advance, in logical units: `a` before its ink (negative when the
// ink reaches back over the origin), `b` the ink's width, `c` after it; a + b + c is the advance.
struct CharacterWidths {
    double a = 0;
    double b = 0;
    double c = 0;
};
// The widths of each character of the text (UTF-8), one entry per character.
std::vector<CharacterWidths> MeasureCharacters(const FontSpec& logical, const std::string& text);

// The font families installed, in the order the font system lists them (sorted by name); read
// once per run. Empty without a Gui application.
const std::vector<std::string>& InstalledFontFamilies();

} // namespace platform
