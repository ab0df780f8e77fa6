// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/au_TextW.h"

#include "platform/TextCodec.h"

#include <QString>

#include <algorithm>

namespace {

// Splits wide text into lines and draws them on a canvas, keeping each character's right edge when
// the lines are measured. `Lay` fills the lines and the whole text afresh on every call: `SetText`
// runs it with measuring, `DrawLines` without. `Draw`, `Extent` and `CharBox` only read what the
// last layout left, so text has to be laid out before them, and the measuring canvas set before
// that.
constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kLineFeed = 10;

} // namespace

std::u16string TtextW::WideOf(const std::string& utf8) {
    // ASCII widens unit by unit, as the conversion would.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::u16string(utf8.begin(), utf8.end());
    // A character outside the basic plane becomes two code units here, and `Lay` gives each unit a
    // column of its own.
    return QString::fromStdString(utf8).toStdU16String();
}

std::string TtextW::Utf8Of(const std::u16string& wide) {
    if (std::all_of(wide.begin(), wide.end(), [](char16_t unit) { return unit < 0x80; }))
        return std::string(wide.begin(), wide.end());
    return QString::fromStdU16String(wide).toStdString();
}

void TtextW::StartLine() {
    lines.emplace_back();
    characterPositions.emplace_back();
    lineWidths.push_back(0);
}

void TtextW::MeasureLine() {
    if (measuringCanvas == nullptr)
        return;
    // The whole line is measured again for each unit added, so a line of n units takes n
    // measurings; the width found is the right edge of the unit just added.
    const platform::CanvasSize size = measuringCanvas->TextExtent(Utf8Of(lines.back()));
    characterPositions.back().push_back(size.width);
    lineWidths.back() = size.width;
    if (size.width > widest)
        widest = size.width;
    // The first measuring that has a height sets it for all lines, as `Draw` and `CharBox` place
    // rows by one common height.
    if (lineHeight == 0)
        lineHeight = size.height;
}

void TtextW::SetText(const std::u16string& text) {
    Lay(text, true);
}

void TtextW::Lay(const std::u16string& text, bool measure) {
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
    for (size_t at = 0; at < text.size(); ++at) {
        const char16_t character = text[at];
        // "&#65;" adds "A". The decoded unit skips the line-end tests below, so "&#13;" puts a
        // carriage return into the line without starting a new one.
        if (character == u'&' && at + 1 < text.size() && text[at + 1] == u'#') {
            const size_t end = text.find(u';', at + 2);
            if (end != std::u16string::npos) {
                // Only the digits count; a value past one code unit keeps its low 16 bits.
                uint32_t code = 0;
                // Keeping 20 bits at each step stops a long number from overflowing and leaves the
                // low 16 bits right: 65601 ends as 65.
                for (size_t digit = at + 2; digit < end; ++digit)
                    if (text[digit] >= u'0' && text[digit] <= u'9')
                        code = (code * 10 + static_cast<uint32_t>(text[digit] - u'0')) & 0xFFFFFu;
                const char16_t unit = static_cast<char16_t>(code & 0xFFFF);
                wholeText.push_back(unit);
                lines.back().push_back(unit);
                if (measure)
                    MeasureLine();
                // The loop's own step then moves past the ";".
                at = end;
                continue;
            }
        }
        wholeText.push_back(character);
        if (character != kCarriageReturn && character != kLineFeed) {
            lines.back().push_back(character);
            if (measure)
                MeasureLine();
        }
        // A carriage return at the end of the text leaves an empty last line, which counts in
        // `LineCount`.
        if (character == kCarriageReturn)
            StartLine();
    }
    singleLine = lines.size() == 1;
}

std::string TtextW::AnsiText() const {
    return platform::Utf8ToWindows1252(Utf8Of(wholeText));
}

void TtextW::Draw(int x, int y) const {
    platform::DeviceContext* canvas = drawingCanvas != nullptr ? drawingCanvas : measuringCanvas;
    if (lines.empty() || measuringCanvas == nullptr)
        return;
    for (size_t i = 0; i < lines.size(); ++i)
        canvas->TextOut(x, y + static_cast<int>(i) * lineHeight, Utf8Of(lines[i]));
}

void TtextW::SetTextAndDraw(int x, int y, const std::u16string& text) {
    SetText(text);
    Draw(x, y);
}

void TtextW::DrawLines(int x, int y, const std::u16string& text) {
    Lay(text, false);
    if (lines.size() > 1 && measuringCanvas != nullptr) {
        // The height the measuring of `SetText` would have found: that of the first part of a
        // line measured that has one.
        for (const std::u16string& line : lines) {
            // One line is drawn at offset 0 and needs no height; with several, growing prefixes
            // are tried only until one has a height.
            for (size_t length = 1; length <= line.size() && lineHeight == 0; ++length)
                lineHeight = measuringCanvas->TextExtent(Utf8Of(line.substr(0, length))).height;
            if (lineHeight != 0)
                break;
        }
    }
    Draw(x, y);
}

platform::CanvasSize TtextW::Extent() const {
    return {widest, LineCount() * lineHeight};
}

platform::CanvasSize TtextW::SetTextAndExtent(const std::u16string& text) {
    SetText(text);
    return Extent();
}

platform::CanvasRect TtextW::CharBox(int column, int row) const {
    platform::CanvasRect box{0, row * lineHeight, 0, (row + 1) * lineHeight};
    if (row < 0 || row >= static_cast<int>(characterPositions.size()))
        return box;
    const std::vector<int>& positions = characterPositions[static_cast<size_t>(row)];
    if (column < 0 || column >= static_cast<int>(positions.size()))
        return box;
    // With right edges 6, 11 and 17, column 1 spans 6 to 11. A row or column out of range gives a
    // box of no width, as does any column after `DrawLines`.
    box.left = column == 0 ? 0 : positions[static_cast<size_t>(column - 1)];
    box.right = positions[static_cast<size_t>(column)];
    return box;
}
