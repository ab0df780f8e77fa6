// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <string>
#include <vector>

// The text layout of captions and labels: a text cut into lines at its carriage returns, each
// line measured in the font of a canvas, so that the width of every line up to each of its
// characters is known.
//
// Texts are UTF-8. "&#" followed by decimal digits and ";" stands for the character of that code
// (a code beyond 65535 or of a surrogate half gives the replacement character); other
// characters than digits inside it are skipped, and one left open at the end of the text is
// dropped. A line feed is kept in the whole text but in no line.
//
// Sizes are logical units of the measuring canvas, in the font it has selected. The owner sets
// the canvases (not owned) and keeps their fonts right; without a measuring canvas nothing is
// measured (every width and the line height stay 0) and nothing is drawn.
class TtextW {
public:
    // Clears the layout and lays the text out; an empty text leaves everything empty.
    void SetText(const std::string& text);
    // The whole text in the 8-bit character set of files (Windows-1252).
    std::string AnsiText() const;
    // Writes line i at (x, y + i x the line height) on the drawing canvas, or on the measuring
    // canvas when none is set.
    void Draw(int x, int y);
    void SetTextAndDraw(int x, int y, const std::string& text);
    int Width() const { return widest; }
    int LineCount() const { return static_cast<int>(lines.size()); }
    // The widest line by the line count times the line height.
    platform::CanvasSize Extent() const;
    platform::CanvasSize SetTextAndExtent(const std::string& text);
    // The box of a character: from the line's width before it to its width with it, from
    // `row` line heights down to one more.
    platform::CanvasRect CharBox(int column, int row) const;

    std::vector<int> lineWidths;
    int widest = 0;
    int lineHeight = 0;
    bool singleLine = false;
    // Per line, the line's width up to and including each of its characters.
    std::vector<std::vector<int>> characterPositions;
    std::string wholeText;
    std::vector<std::string> lines;
    platform::DeviceContext* measuringCanvas = nullptr;
    platform::DeviceContext* drawingCanvas = nullptr;

private:
    void Append(const std::string& character);
    void StartLine();
    void MeasureLines();
};
