// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramIcon.h"

#include <algorithm>

namespace {

// Paints the program's icon from a picture held as text: a pixel's position divided by the cell
// size picks a character, and CellColour turns that into a colour.
constexpr int kCells = 16;

// One character a cell: " " clear, "k" dark outline, "w" paper, "g" green land, "b" blue water,
// "r" marker.
constexpr const char* kRows[kCells] = {
    "                ", "  kkkkkkkkkkkk  ", "  kwwwwgggwwwk  ", "  kwwgggggwwwk  ",
    "  kwgggggrrwwk  ", "  kwggggrrrrwk  ", "  kwwgggrrrrwk  ", "  kwwwbbbrrwbk  ",
    "  kwwbbbbbrwbk  ", "  kwbbbbbbbbbk  ", "  kwwbbbbggbbk  ", "  kwwwbbgggwwk  ",
    "  kwwwwwggwwwk  ", "  kwwwwwwwwwwk  ", "  kkkkkkkkkkkk  ", "                ",
};

QRgb CellColour(char code) {
    switch (code) {
    case 'k':
        return qRgba(40, 40, 40, 255);
    case 'w':
        return qRgba(255, 255, 240, 255);
    case 'g':
        return qRgba(60, 160, 60, 255);
    case 'b':
        return qRgba(70, 120, 220, 255);
    case 'r':
        return qRgba(220, 30, 30, 255);
    default:
        return qRgba(0, 0, 0, 0);
    }
}

} // namespace

QImage ProgramIconImage(int size) {
    // Integer division rounds down: 48 and 50 both give cells of 3 pixels and an image 48 wide.
    // The lower bound of 1 keeps sizes under 16, zero and negative ones included, at 16 pixels and
    // avoids a division by zero below.
    const int cell = std::max(1, size / kCells);
    QImage image(kCells * cell, kCells * cell, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, CellColour(kRows[y / cell][x / cell]));
    return image;
}
