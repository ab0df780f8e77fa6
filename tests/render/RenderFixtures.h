// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "tests/vector/ObjectText.h"
#include "vector/btypes.h"

#include <QImage>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace rendertest {

// Rings as text: "x y, x y, ..." with "|" between rings.
struct Rings {
    std::vector<platform::CanvasPoint> points;
    std::vector<int32_t> sizes;
};

inline Rings RingsOf(const std::string& text) {
    Rings rings;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, '|')) {
        std::stringstream pairs(part);
        std::string pair;
        int count = 0;
        while (std::getline(pairs, pair, ',')) {
            std::stringstream xy(pair);
            int x = 0, y = 0;
            xy >> x >> y;
            rings.points.push_back({x, y});
            ++count;
        }
        rings.sizes.push_back(count);
    }
    return rings;
}

// A drawing object of the kind from the same text in ground units; the last vertex of every ring
// but the last ends its ring (flag bit 7).
inline gobRecPtr ObjectOf(uint8_t kind, std::string text) {
    std::replace(text.begin(), text.end(), '|', ';');
    return ObjectFromText(kind, text);
}

inline QImage FilledImage(int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline QColor ColourOf(platform::ColourRef colour) {
    return QColor(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour));
}

} // namespace rendertest
