// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/au_TextW.h"

#include "platform/CanvasFont.h"
#include "platform/TextCodec.h"

#include <QString>

#include <cmath>

namespace {

// Codes longer than this many digits are beyond every character anyway; the rest is skipped.
constexpr size_t kMostCodeDigits = 7;
constexpr uint32_t kReplacement = 0xFFFD;

std::string Utf8Of(uint32_t code) {
    if (code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = kReplacement;
    const QString character(QChar(static_cast<char16_t>(code)));
    return character.toStdString();
}

} // namespace

void TtextW::StartLine() {
    lines.emplace_back();
    characterPositions.emplace_back();
    lineWidths.push_back(0);
}

void TtextW::Append(const std::string& character) {
    wholeText += character;
    lines.back() += character;
}

// Each character's place is the line's advance up to and with it: the sum of the characters'
// advances, which is what measuring the line so far gives, found in one pass over the line.
void TtextW::MeasureLines() {
    if (!measuringCanvas)
        return;
    const platform::FontSpec& font = measuringCanvas->Font();
    for (size_t row = 0; row < lines.size(); ++row) {
        if (lines[row].empty())
            continue;
        double advance = 0;
        for (const platform::CharacterWidths& widths : platform::MeasureCharacters(font, lines[row])) {
            advance += widths.a + widths.b + widths.c;
            characterPositions[row].push_back(static_cast<int>(std::lround(advance)));
        }
        lineWidths[row] = characterPositions[row].empty() ? 0 : characterPositions[row].back();
        widest = std::max(widest, lineWidths[row]);
        if (lineHeight == 0)
            lineHeight = platform::MeasureText(font, lines[row]).height;
    }
}

void TtextW::SetText(const std::string& text) {
    lineWidths.clear();
    characterPositions.clear();
    lines.clear();
    wholeText.clear();
    widest = 0;
    lineHeight = 0;
    singleLine = false;
    if (text.empty())
        return;
    StartLine();
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '#') {
            const size_t close = text.find(';', i + 2);
            if (close == std::string::npos)
                break; // a code left open: the rest is not text
            std::string digits;
            for (size_t k = i + 2; k < close; ++k)
                if (text[k] >= '0' && text[k] <= '9' && digits.size() < kMostCodeDigits)
                    digits += text[k];
            Append(Utf8Of(digits.empty() ? 0 : static_cast<uint32_t>(std::stoul(digits))));
            i = close + 1;
            continue;
        }
        if (text[i] == '\r') {
            wholeText += '\r';
            StartLine();
            ++i;
            continue;
        }
        if (text[i] == '\n') {
            wholeText += '\n';
            ++i;
            continue;
        }
        const size_t length =
            std::max<size_t>(1, platform::Utf8PrefixLength(std::string_view(text).substr(i), 1));
        Append(text.substr(i, length));
        i += length;
    }
    singleLine = lines.size() == 1;
    MeasureLines();
}

std::string TtextW::AnsiText() const {
    return platform::Utf8ToWindows1252(wholeText);
}

void TtextW::Draw(int x, int y) {
    platform::DeviceContext* canvas = drawingCanvas ? drawingCanvas : measuringCanvas;
    if (!measuringCanvas || !canvas)
        return;
    for (size_t i = 0; i < lines.size(); ++i)
        canvas->TextOut(x, y + static_cast<int>(i) * lineHeight, lines[i]);
}

void TtextW::SetTextAndDraw(int x, int y, const std::string& text) {
    SetText(text);
    Draw(x, y);
}

platform::CanvasSize TtextW::Extent() const {
    return platform::CanvasSize{widest, LineCount() * lineHeight};
}

platform::CanvasSize TtextW::SetTextAndExtent(const std::string& text) {
    SetText(text);
    return Extent();
}

platform::CanvasRect TtextW::CharBox(int column, int row) const {
    platform::CanvasRect box{0, row * lineHeight, 0, (row + 1) * lineHeight};
    if (row < 0 || row >= static_cast<int>(characterPositions.size()))
        return box;
    const std::vector<int>& positions = characterPositions[row];
    if (column > 0 && column - 1 < static_cast<int>(positions.size()))
        box.left = positions[column - 1];
    if (column >= 0 && column < static_cast<int>(positions.size()))
        box.right = positions[column];
    return box;
}
