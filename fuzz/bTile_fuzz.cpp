// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the grid reference texts of sheet and tile names: the input is taken as a name
// and as a file name, its square and its rectangle are asked, and its first two characters are
// read as grid letters. A name that is a sheet must give a rectangle of a sheet's size; anything
// else gives false, never a crash or undefined behaviour.
#include "formats/bTile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    double x = 0, y = 0, squareSize = 0;
    SquareOfSheetName(name, x, y, squareSize);
    Real48 minX, minY, maxX, maxY;
    if (SheetExtents(name, minX, minY, maxX, maxY)) {
        const double width = static_cast<double>(maxX) - static_cast<double>(minX);
        const double height = static_cast<double>(maxY) - static_cast<double>(minY);
        // Every sheet is a square.
        if (!(width > 0) || width != height)
            std::abort();
    }
    double fileMinX = 0, fileMinY = 0, fileMaxX = 0, fileMaxY = 0;
    SheetExtentsOfFile(name, fileMinX, fileMinY, fileMaxX, fileMaxY);
    if (size >= 2) {
        double letterX = 0, letterY = 0;
        if (AddFirstGridLetter(name[0], letterX, letterY))
            AddSecondGridLetter(name[1], letterX, letterY);
    }
    return 0;
}
