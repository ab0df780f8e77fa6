// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/SpacedText.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <string_view>

// Splits UTF-8 text into characters, and measures and writes spaced text from that one split, so
// the width used for placing counts the same gaps as the drawing leaves.
std::vector<std::string> Utf8Characters(const std::string& text) {
    std::vector<std::string> characters;
    const std::string_view view(text);
    for (size_t i = 0; i < view.size();) {
        // At least one byte is taken, so the loop still moves on when the prefix length comes back
        // as 0.
        const size_t length = std::max<size_t>(1, platform::Utf8PrefixLength(view.substr(i), 1));
        characters.emplace_back(view.substr(i, length));
        i += length;
    }
    return characters;
}

int SpacedTextWidth(platform::DeviceContext& canvas, const std::string& text, int extra) {
    const int width = canvas.TextWidth(text);
    if (extra <= 0)
        return width;
    // The last character has its gap too: 5 characters in a width of 40 with 2 extra make 50.
    return width + extra * static_cast<int>(Utf8Characters(text).size());
}

void SpacedTextOut(platform::DeviceContext& canvas, int x, int y, const std::string& text, int extra) {
    if (extra <= 0) {
        canvas.TextOut(x, y, text);
        return;
    }
    const unsigned align = canvas.TextAlign();
    const int width = SpacedTextWidth(canvas, text, extra);
    int at = x;
    if ((align & platform::kHorizontalAlignMask) == platform::AlignRight)
        at = x - width;
    else if ((align & platform::kHorizontalAlignMask) == platform::AlignCentre)
        at = x - width / 2;
    // The start is already worked out, so every character is placed by its left edge, and without
    // the update-position flag `at` decides where it goes.
    canvas.SetTextAlign((align & ~platform::kHorizontalAlignMask & ~platform::AlignUpdatePosition) |
                        platform::AlignLeft);
    for (const std::string& character : Utf8Characters(text)) {
        canvas.TextOut(at, y, character);
        at += canvas.TextWidth(character) + extra;
    }
    canvas.SetTextAlign(align);
}
