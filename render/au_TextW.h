// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <string>
#include <vector>

// Wide text laid out line by line: the text is split into lines at carriage returns (line feeds
// are dropped from the lines), "&#" + decimal digits + ";" becomes that one UTF-16 code unit, and
// every line is measured as it grows, so that each character's right edge along its line is
// known. The measuring canvas must be set before text is laid out; `Draw` writes on the drawing
// canvas, else on the measuring one. Neither canvas is owned; the owner keeps their fonts right.
//
// A "&#" that no ";" closes is ordinary text: the characters after it are kept as they stand.
class TtextW {
public:
    void SetText(const std::u16string& text);
    void SetText(const std::string& utf8) { SetText(WideOf(utf8)); }
    // The whole text in the 8-bit character set of the drawing files.
    std::string AnsiText() const;
    void Draw(int x, int y) const;
    void SetTextAndDraw(int x, int y, const std::u16string& text);
    // Draws the text as `SetTextAndDraw` does, measuring only what placing its lines needs: the
    // lines and the whole text are kept, the line height only when there are several lines, and
    // no widths or character positions.
    void DrawLines(int x, int y, const std::u16string& text);
    int Width() const { return widest; }
    int LineCount() const { return static_cast<int>(lines.size()); }
    platform::CanvasSize Extent() const;
    platform::CanvasSize SetTextAndExtent(const std::u16string& text);
    // The box of the character in the column of the row: from the line's width before it to its
    // width with it, one line height high.
    platform::CanvasRect CharBox(int column, int row) const;

    static std::u16string WideOf(const std::string& utf8);
    static std::string Utf8Of(const std::u16string& wide);

    std::vector<int> lineWidths;
    int widest = 0;
    int lineHeight = 0;
    bool singleLine = false;
    std::vector<std::vector<int>> characterPositions;
    std::u16string wholeText;
    std::vector<std::u16string> lines;
    platform::DeviceContext* measuringCanvas = nullptr;
    platform::DeviceContext* drawingCanvas = nullptr;

private:
    void StartLine();
    void MeasureLine();
    // Splits the text into its lines, measuring each line as it grows when asked to.
    void Lay(const std::u16string& text, bool measure);
};
