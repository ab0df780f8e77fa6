// SPDX-License-Identifier: GPL-3.0-or-later
// Cleaning calibrated bitmaps (dots and small patches) and turning them into black and white by
// an expression over their colours.
#include "raster/nbBitmap.h"

#include "base/bbase.h"
#include "base/nEquate.h"
#include "base/npWait.h"
#include "raster/BitmapPixels.h"

#include <algorithm>
#include <array>

namespace {

// Cleans a bitmap in place, or replaces it with a black and white one. The two cleaning methods
// first reduce the colours to a mask of one byte a pixel and search that mask for isolated ink.
// Pixels are written back only once the search is over, so the search does not depend on what it
// has changed in the image. Patch cleaning hands the mask to a flood fill, which consumes it and
// leaves its result in m_patch for the caller to judge. The expression method works on colours
// instead and swaps in a new image only after the last row succeeded.
constexpr QRgb kWhite = 0xFFFFFF;

// CellWhite means "failed the test", not necessarily a white pixel: in the mask made with IsBlack,
// grey and coloured pixels are CellWhite too.
enum Cell : uint8_t { CellWhite = 0, CellInk = 1 };

// One byte a pixel: whether its colour passes the test.
std::vector<uint8_t> CellsOf(const QImage& image, bool (*test)(QRgb)) {
    // Rows follow one another without padding, so pixel (x, y) is at y * width + x whatever the
    // line length of the image.
    std::vector<uint8_t> cells(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
    std::vector<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        bitmappixels::ColourRow(image, y, colours);
        uint8_t* row = cells.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width());
        for (int x = 0; x < image.width(); ++x)
            row[x] = test(colours[static_cast<size_t>(x)] & 0xFFFFFF) ? CellInk : CellWhite;
    }
    return cells;
}

// Whatever differs from pure white is ink, even 0xFFFFFE. The comparison works because CellsOf has
// already masked off the alpha byte.
bool IsInk(QRgb colour) {
    return colour != kWhite;
}

// Just the exact colour 0 counts; a dark grey such as 0x010101 does not, and CleanSmallPatches
// therefore turns it white.
bool IsBlack(QRgb colour) {
    return colour == 0;
}

} // namespace

// A cancelled run returns false, but the dots found up to then are still cleared in the image.
bool Tmapbits::CleanDots(bool blocks) {
    if (!ProgressPoll() || isNull())
        return false;
    const int w = width(), h = height();
    std::vector<uint8_t> cells = CellsOf(*this, IsInk);
    // Returns a reference, so the same helper reads and clears cells. It does not check its range:
    // callers pass positions inside the image.
    const auto at = [&](int x, int y) -> uint8_t& { return cells[static_cast<size_t>(y) * w + x]; };
    // Outside the image a pixel is neither white nor ink.
    const auto white = [&](int x, int y) {
        // The bounds are tested first, as `at` may not be called outside. Since a pixel beyond the
        // edge is not white, a dot touching the border has a neighbour that fails the test and is
        // kept.
        return x >= 0 && y >= 0 && x < w && y < h && at(x, y) == CellWhite;
    };
    const auto ink = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && at(x, y) == CellInk; };
    std::vector<std::array<int, 2>> cleared;
    bool whole = true;
    for (int y = 0; y < h && whole; ++y) {
        if (!ProgressPercent(static_cast<double>(y) / h * 100)) {
            whole = false;
            break;
        }
        for (int x = 0; x < w; ++x) {
            if (at(x, y) != CellInk)
                continue;
            // The right neighbour decides the case: white allows a single dot, ink allows the top
            // left pixel of a 2 by 2 block. In the last column neither holds.
            if (white(x + 1, y)) {
                bool alone = true;
                for (int dy = -1; dy <= 1 && alone; ++dy)
                    for (int dx = -1; dx <= 1 && alone; ++dx)
                        alone = (dx == 0 && dy == 0) || white(x + dx, y + dy);
                if (alone) {
                    // Clearing the mask during the scan starts no chain: the surrounding pixels
                    // are white already, so no other ink pixel loses a neighbour by it.
                    at(x, y) = CellWhite;
                    cleared.push_back({x, y});
                }
            } else if (blocks && ink(x + 1, y) && ink(x, y + 1) && ink(x + 1, y + 1)) {
                // A block at (5, 5) looks at columns 4 to 7 and rows 4 to 7; the twelve pixels
                // around the inner four must be white.
                bool alone = true;
                for (int dy = -1; dy <= 2 && alone; ++dy)
                    for (int dx = -1; dx <= 2 && alone; ++dx) {
                        const bool inBlock = dx >= 0 && dx <= 1 && dy >= 0 && dy <= 1;
                        alone = inBlock || white(x + dx, y + dy);
                    }
                if (alone)
                    for (int dy = 0; dy <= 1; ++dy)
                        for (int dx = 0; dx <= 1; ++dx) {
                            at(x + dx, y + dy) = CellWhite;
                            cleared.push_back({x + dx, y + dy});
                        }
            }
        }
    }
    // Looked up once for the whole list. A palette need not contain pure white, so the nearest
    // entry is taken.
    const int whiteIndex =
        bitmappixels::IsIndexed(*this) ? bitmappixels::NearestIndexOf(*this, qRgb(255, 255, 255)) : 0;
    for (const auto& [x, y] : cleared)
        bitmappixels::SetPixelValue(*this, x, y, qRgb(255, 255, 255), whiteIndex);
    return whole;
}

// The start pixel must be ink and inside the image. The patch is erased from the mask as it is
// collected, so the caller's scan does not meet the same patch again. With `corners` diagonal
// neighbours belong to it, otherwise just the four that share a side.
void Tmapbits::FloodPatch(std::vector<uint8_t>& ink, int column, int row, bool corners) {
    const int w = width(), h = height();
    m_patch = Patch{column, column, row, row, 0, {}};
    // An explicit stack: a patch as large as the image is filled without deep recursion.
    std::vector<int64_t> pending{int64_t{row} * w + column};
    // Pixels are erased when pushed, not when popped; otherwise several neighbours could push the
    // same pixel and it would be counted more than once.
    ink[static_cast<size_t>(pending.back())] = CellWhite;
    while (!pending.empty()) {
        const int64_t pixel = pending.back();
        pending.pop_back();
        m_patch.pixels.push_back(pixel);
        // With a width of 100, pixel 305 is column 5 of row 3.
        const int x = static_cast<int>(pixel % w), y = static_cast<int>(pixel / w);
        m_patch.minColumn = std::min(m_patch.minColumn, x);
        m_patch.maxColumn = std::max(m_patch.maxColumn, x);
        m_patch.minRow = std::min(m_patch.minRow, y);
        m_patch.maxRow = std::max(m_patch.maxRow, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || (!corners && dx != 0 && dy != 0))
                    continue;
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                const int64_t next = int64_t{ny} * w + nx;
                if (ink[static_cast<size_t>(next)] == CellInk) {
                    ink[static_cast<size_t>(next)] = CellWhite;
                    pending.push_back(next);
                }
            }
    }
    // The longer side of the enclosing box in pixels, both ends included: columns 10 to 14 give 5.
    m_patch.extent = std::max(m_patch.maxColumn - m_patch.minColumn, m_patch.maxRow - m_patch.minRow) + 1;
}

// Leaves the image untouched when cancelled, because writing starts only after the whole scan. A
// completed run leaves just black and white, so other colours are lost.
bool Tmapbits::CleanSmallPatches(int minimumPixels, bool corners, int minimumExtent) {
    if (!ProgressPoll() || isNull())
        return false;
    const int w = width(), h = height();
    std::vector<uint8_t> black = CellsOf(*this, IsBlack);
    // A second mask is needed because FloodPatch wipes the first one while it works.
    std::vector<uint8_t> kept(black.size(), CellWhite);
    for (int y = 0; y < h; ++y) {
        if (!ProgressPercent(static_cast<double>(y) / h * 100))
            return false;
        for (int x = 0; x < w; ++x) {
            if (black[static_cast<size_t>(y) * w + x] != CellInk)
                continue;
            FloodPatch(black, x, y, corners);
            const auto size = static_cast<int64_t>(m_patch.pixels.size());
            // Passing either test is enough, and a minimumExtent of 0 or less switches the second
            // off. With limits of 10 pixels and extent 8, a line of 8 pixels stays while a 3 by 3
            // patch goes.
            if (size >= minimumPixels || (minimumExtent > 0 && m_patch.extent >= minimumExtent))
                for (const int64_t pixel : m_patch.pixels)
                    kept[static_cast<size_t>(pixel)] = CellInk;
        }
    }
    // Only the kept patches remain, black on white.
    const bool indexed = bitmappixels::IsIndexed(*this);
    const int whiteIndex = indexed ? bitmappixels::NearestIndexOf(*this, qRgb(255, 255, 255)) : 0;
    const int blackIndex = indexed ? bitmappixels::NearestIndexOf(*this, qRgb(0, 0, 0)) : 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool keep = kept[static_cast<size_t>(y) * w + x] == CellInk;
            bitmappixels::SetPixelValue(*this, x, y, keep ? qRgb(0, 0, 0) : qRgb(255, 255, 255),
                                        keep ? blackIndex : whiteIndex);
        }
    return true;
}

// Pixels for which the expression is true become black, the others white. On failure the bitmap
// keeps its content; a false result with an empty m_error means that no fault of the expression
// was met, as after cancelling.
bool Tmapbits::BandMaths(const std::string& expression) {
    m_error.clear();
    if (!ProgressPoll() || isNull())
        return false;
    TEquate equate;
    equate.Parse(UpperText(expression));
    if (!equate.Valid) {
        m_error = "\"" + expression + "\": " + equate.ErrorText;
        return false;
    }
    // Positions are found once before the loops, so that the pixels need no search by name. A name
    // the expression does not list gives -1.
    const auto indexOf = [&equate](const char* name) {
        for (size_t i = 0; i < equate.Variables.size(); ++i)
            if (equate.Variables[i].Name == name)
                return static_cast<int>(i);
        return -1;
    };
    const int red = indexOf("RED"), green = indexOf("GREEN"), blue = indexOf("BLUE");

    // The expression depends on the colour alone, so each colour is evaluated once: 0 not yet,
    // 1 false, 2 true.
    std::vector<uint8_t> known(size_t{1} << 24, 0);
    const int w = width(), h = height();
    QImage mono = bitmappixels::WhiteMonochrome(w, h);
    if (mono.isNull())
        return false;
    std::vector<QRgb> colours;
    try {
        for (int y = 0; y < h; ++y) {
            if (!ProgressPercent(static_cast<double>(y) / h * 100))
                return false;
            bitmappixels::ColourRow(*this, y, colours);
            // Eight pixels share a byte, the leftmost in the highest bit: x = 10 is bit 0x20 of
            // byte 1.
            uchar* line = mono.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const QRgb colour = colours[static_cast<size_t>(x)] & 0xFFFFFF;
                // A reference, so the assignment below stores the answer for later pixels of this
                // colour.
                uint8_t& answer = known[colour];
                if (answer == 0) {
                    equate.SetVariableByIndex(red, TEquateValue(qRed(colour)));
                    equate.SetVariableByIndex(green, TEquateValue(qGreen(colour)));
                    equate.SetVariableByIndex(blue, TEquateValue(qBlue(colour)));
                    answer = equate.EvaluateBoolean() ? 2 : 1;
                }
                // Index 0 is black: true clears the pixel's white bit.
                if (answer == 2)
                    line[x / 8] = static_cast<uchar>(line[x / 8] & ~(0x80 >> (x % 8)));
            }
        }
    } catch (const EEquateError& error) {
        m_error = "\"" + expression + "\": " + error.what();
        return false;
    }
    // The depth must be set together with the new pixels, which are now one bit each.
    Replace(std::move(mono));
    m_bitsPerPixel = 1;
    return true;
}
