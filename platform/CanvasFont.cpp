// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CanvasFont.h"

#include "platform/FontLayoutRules.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace platform {

namespace {

// Beyond this em size text is not laid out at all: no device shows it, and the font system
// would be asked for glyphs of absurd size.
constexpr double kLargestEm = 1.0e6;

QFont BaseFont(const FontSpec& logical) {
    QFont font(QString::fromStdString(logical.face.empty() ? std::string("Arial") : logical.face));
    font.setWeight(logical.weight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(logical.italic);
    font.setUnderline(logical.underline);
    font.setStrikeOut(logical.strikeOut);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont MakeQtFont(const FontSpec& logical) {
    QFont font = BaseFont(logical);
    double em = 12;
    if (logical.height < 0) {
        em = std::min(kLargestEm, std::fabs(static_cast<double>(logical.height)));
    } else if (logical.height > 0) {
        // The cell is ascent plus descent; measure the ratio once at a size that hints little.
        QFont probe = font;
        probe.setPixelSize(1000);
        const QFontMetricsF metrics(probe);
        const double cell = metrics.ascent() + metrics.descent();
        em = std::min(kLargestEm, cell > 0 ? logical.height * 1000.0 / cell : logical.height);
    }
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(em))));
    return font;
}

std::string_view TableOf(const QByteArray& table) {
    return std::string_view(table.constData(), static_cast<size_t>(table.size()));
}

// Fonts kept per thread; the one used last comes first.
constexpr size_t kKeptFonts = 16;

} // namespace

LoadedFont::LoadedFont(const FontSpec& logical)
    : m_logical(logical), m_font(MakeQtFont(logical)), m_metrics(m_font), m_ascent(m_metrics.ascent()),
      m_descent(m_metrics.descent()) {
    // Advances of single units are measured when first asked for: measuring a control
    // character makes the font system look for a face that has it.
    m_unitAdvances.fill(std::numeric_limits<double>::quiet_NaN());
    // Printable ASCII is plain where the first face has its glyph and no layout rule of the
    // face can act on it.
    m_raw = QRawFont::fromFont(m_font);
    if (!m_raw.isValid())
        return;
    const std::optional<FontLayoutRules> rules = FontLayoutRules::Read(
        TableOf(m_raw.fontTable("GSUB")), TableOf(m_raw.fontTable("GPOS")), TableOf(m_raw.fontTable("GDEF")));
    // Layout tables of another kind than these are not followed here.
    const bool otherRules = !m_raw.fontTable("morx").isEmpty() || !m_raw.fontTable("mort").isEmpty() ||
                            !m_raw.fontTable("kerx").isEmpty() || !m_raw.fontTable("trak").isEmpty();
    if (!rules || otherRules)
        return;
    QString printable;
    for (int unit = ' '; unit < 0x7F; ++unit)
        printable.append(QChar(unit));
    const QList<quint32> glyphs = m_raw.glyphIndexesForString(printable);
    if (glyphs.size() != printable.size())
        return;
    const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs);
    QString plainText;
    for (qsizetype i = 0; i < printable.size(); ++i) {
        const int unit = printable[i].unicode();
        m_glyphs[unit] = glyphs[i];
        m_glyphAdvances[unit] = advances[i].x();
        m_plain[unit] = glyphs[i] != 0 && !rules->MayActOn(glyphs[i]);
        if (m_plain[unit])
            plainText.append(printable[i]);
    }
    double advance = 0;
    if (!PlainAdvance(plainText, advance) || advance != m_metrics.horizontalAdvance(plainText))
        m_plain.fill(false);
}

bool LoadedFont::PlainAdvance(const QString& text, double& advance) const {
    double sum = 0;
    for (const QChar unit : text) {
        const char16_t code = unit.unicode();
        if (code >= kAscii || !m_plain[code])
            return false;
        sum += m_glyphAdvances[code];
    }
    advance = sum;
    return true;
}

double LoadedFont::Advance(const QString& text) const {
    double advance = 0;
    if (PlainAdvance(text, advance))
        return advance;
    return m_metrics.horizontalAdvance(text);
}

double LoadedFont::UnitAdvance(QChar unit) const {
    if (unit.unicode() >= kAscii)
        return m_metrics.horizontalAdvance(unit);
    double& advance = m_unitAdvances[unit.unicode()];
    if (std::isnan(advance))
        advance = m_metrics.horizontalAdvance(unit);
    return advance;
}

LoadedFont::~LoadedFont() = default;

GlyphMasks& LoadedFont::Masks() const {
    if (!m_masks)
        m_masks = std::make_unique<GlyphMasks>(m_raw);
    return *m_masks;
}

bool LoadedFont::PlainGlyphs(const QString& text, std::vector<uint32_t>& glyphs,
                             std::vector<QPointF>& positions, double& advance) const {
    double width = 0;
    if (!PlainAdvance(text, width))
        return false;
    glyphs.clear();
    positions.clear();
    double pen = 0;
    for (const QChar unit : text) {
        glyphs.push_back(m_glyphs[unit.unicode()]);
        positions.emplace_back(pen, 0);
        pen += m_glyphAdvances[unit.unicode()];
    }
    advance = width;
    return true;
}

QRectF LoadedFont::InkBox(const QString& text) const {
    double advance = 0;
    if (!PlainAdvance(text, advance))
        return m_metrics.boundingRect(text);
    // The toolkit's own box starts at the origin and places the glyphs by whole-pixel advances,
    // which may drift from the glyphs' advances by half a pixel each: the box is widened by that.
    double left = 0, top = 0, right = 0, bottom = 0;
    double pen = 0;
    for (const QChar unit : text) {
        std::optional<QRectF>& ink = m_inkBoxes[unit.unicode()];
        if (!ink)
            ink = m_metrics.boundingRect(unit);
        left = std::min(left, pen + ink->left());
        top = std::min(top, ink->top());
        right = std::max(right, pen + ink->right());
        bottom = std::max(bottom, ink->bottom());
        pen += m_glyphAdvances[unit.unicode()];
    }
    const double drift = 1 + 0.5 * static_cast<double>(text.size());
    return QRectF(QPointF(left - drift, top - 1), QPointF(right + drift, bottom + 1));
}

std::shared_ptr<const LoadedFont> LoadFont(const FontSpec& logical) {
    thread_local std::vector<std::shared_ptr<const LoadedFont>> kept;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i]->Logical() == logical) {
            if (i != 0)
                std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                            kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return kept.front();
        }
    }
    if (kept.size() == kKeptFonts)
        kept.pop_back();
    kept.insert(kept.begin(), std::make_shared<const LoadedFont>(logical));
    return kept.front();
}

QFont QtFontOf(const FontSpec& logical) {
    return LoadFont(logical)->Font();
}

CanvasSize MeasureText(const FontSpec& logical, const std::string& text) {
    const std::shared_ptr<const LoadedFont> font = LoadFont(logical);
    const double width = font->Advance(QString::fromStdString(text));
    return CanvasSize{static_cast<int>(std::lround(width)),
                      static_cast<int>(std::lround(font->Ascent() + font->Descent()))};
}

FontMeasures MeasureFont(const FontSpec& logical) {
    const std::shared_ptr<const LoadedFont> font = LoadFont(logical);
    return FontMeasures{font->Ascent(), font->Descent(), font->Ascent() + font->Descent()};
}

std::vector<CharacterWidths> MeasureCharacters(const FontSpec& logical, const std::string& text) {
    const std::shared_ptr<const LoadedFont> font = LoadFont(logical);
    const QFontMetricsF& metrics = font->Metrics();
    std::vector<CharacterWidths> widths;
    const QString characters = QString::fromStdString(text);
    for (qsizetype i = 0; i < characters.size(); ++i) {
        // A character beyond the basic plane is one advance of its two halves.
        const bool pair = characters[i].isHighSurrogate() && i + 1 < characters.size() &&
                          characters[i + 1].isLowSurrogate();
        const QString character = characters.mid(i, pair ? 2 : 1);
        const double advance = metrics.horizontalAdvance(character);
        CharacterWidths entry;
        if (!pair) {
            entry.a = metrics.leftBearing(characters[i]);
            entry.c = metrics.rightBearing(characters[i]);
        }
        entry.b = advance - entry.a - entry.c;
        widths.push_back(entry);
        if (pair)
            ++i;
    }
    return widths;
}

const std::vector<std::string>& InstalledFontFamilies() {
    // Read on the first call made with a Gui application; before one exists the list is empty.
    static std::vector<std::string> families;
    static bool read = false;
    if (!read && QGuiApplication::instance()) {
        for (const QString& family : QFontDatabase::families())
            families.push_back(family.toStdString());
        read = true;
    }
    return families;
}

} // namespace platform
