// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CanvasFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

} // namespace

QFont QtFontOf(const FontSpec& logical) {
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

CanvasSize MeasureText(const FontSpec& logical, const std::string& text) {
    const QFontMetricsF metrics(QtFontOf(logical));
    const double width = metrics.horizontalAdvance(QString::fromStdString(text));
    return CanvasSize{static_cast<int>(std::lround(width)),
                      static_cast<int>(std::lround(metrics.ascent() + metrics.descent()))};
}

FontMeasures MeasureFont(const FontSpec& logical) {
    const QFontMetricsF metrics(QtFontOf(logical));
    return FontMeasures{metrics.ascent(), metrics.descent(), metrics.ascent() + metrics.descent()};
}

std::vector<CharacterWidths> MeasureCharacters(const FontSpec& logical, const std::string& text) {
    const QFontMetricsF metrics(QtFontOf(logical));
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
