// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

// A palette of colour triples (red, green, blue) taken from a bitmap file, or filled by the
// caller, and given to a bitmap held in memory.
namespace ab_Palette {

class Tbmpalette {
public:
    // Fills the triples from the palette of a 1-, 4- or 8-bit bitmap file (6, 48 or 768
    // bytes). A file of another bit count, a file that is not a bitmap file and one whose
    // palette runs past its end leave the triples as they were and answer false.
    bool ReadBmpPalette(const std::string& fileName);

    // Gives the bitmap the palette: 6 bytes make it a two-colour bitmap with those two
    // colours, 48 and 768 bytes replace the colour table of an indexed bitmap (16 or 256
    // entries). Empty triples, any other length and bitmaps of colours rather than palette
    // indices are left alone.
    void ApplyTo(QImage& bitmap) const;

    // Red, green, blue of each entry, in order.
    std::vector<uint8_t> Triples;
};

} // namespace ab_Palette
