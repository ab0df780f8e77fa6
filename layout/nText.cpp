// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nText.h"

#include "base/bbase_drawing.h"
#include "styles/SpacedText.h"

#include <cmath>
#include <vector>

// Text is spaced by scaling the width of everything before a letter, not by adding a gap to each.
// The last letter keeps its natural width: a head of 40 and a last letter of 10 at 150 % give 70.
// Splitting by UTF-8 characters keeps multi-byte letters whole, and DrawSpacedText measures with
// the same rule, so its letters fill exactly this width.
int SpacedTextWidthPercent(platform::DeviceContext& canvas, const std::string& text, int spacingPercent) {
    const std::vector<std::string> characters = Utf8Characters(text);
    if (characters.empty())
        return 0;
    const std::string& last = characters.back();
    const std::string head = text.substr(0, text.size() - last.size());
    return static_cast<int>(
        std::lround(canvas.TextWidth(head) * spacingPercent / 100.0 + canvas.TextWidth(last)));
}

void DrawSpacedText(platform::DeviceContext& canvas, int x, int y, int spacingPercent,
                    const std::string& text) {
    std::string shown;
    for (const char c : text) {
        shown += c;
        if (c == ' ' && spacingPercent > 120)
            shown += ' ';
    }
    const int width = SpacedTextWidthPercent(canvas, shown, spacingPercent);
    canvas.SetTextAlign(platform::AlignLeft);
    canvas.MoveTo(x - width / 2, y);
    std::string before;
    for (const std::string& character : Utf8Characters(shown)) {
        // Measured from the whole prefix each time, so rounding errors do not add up.
        const int advance =
            before.empty() ? 0
                           : static_cast<int>(std::lround(canvas.TextWidth(before) * spacingPercent / 100.0));
        DrawTextOutline(canvas, x + advance - width / 2, y, character);
        before += character;
    }
}
