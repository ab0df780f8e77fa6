// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/PaperSize.h"

#include "base/bbase.h"

#include <utility>

namespace {

// Looks a paper name up in a millimetre table and an inch table and returns the size in
// millimetres, starting from A4 so that an unmatched name still leaves usable values.
constexpr double kMillimetresPerInch = 25.4;

struct TpaperRow {
    const char* name;
    double width;
    double height;
};

// ISO sheets in millimetres; the North American sheets are given in inches.
constexpr TpaperRow kMetricSheets[] = {
    {"a0", 841, 1189}, {"a1", 594, 841}, {"a2", 420, 594}, {"a3", 297, 420},
    {"a4", 210, 297},  {"a5", 148, 210}, {"b4", 250, 353}, {"b5", 176, 250},
};
// The names must be lower case, since PaperSize lowers the given name before comparing.
constexpr TpaperRow kInchSheets[] = {
    {"letter", 8.5, 11}, {"legal", 8.5, 14}, {"executive", 7.25, 10.5}, {"11x17", 11, 17}, {"17x22", 17, 22},
    {"22x34", 22, 34},   {"34x44", 34, 44},  {"9x12", 9, 12},           {"12x18", 12, 18}, {"18x24", 18, 24},
    {"24x36", 24, 36},   {"30x42", 30, 42},  {"36x48", 36, 48},
};

} // namespace

bool PaperSize(const std::string& paperName, bool landscape, double& width, double& height) {
    const std::string name = LowerText(paperName);
    bool known = false;
    width = 210;
    height = 297;
    for (const TpaperRow& row : kMetricSheets)
        if (name == row.name) {
            width = row.width;
            height = row.height;
            known = true;
        }
    for (const TpaperRow& row : kInchSheets)
        if (name == row.name) {
            // Letter, 8.5 by 11 inches, comes out as 215.9 by 279.4 mm.
            width = row.width * kMillimetresPerInch;
            height = row.height * kMillimetresPerInch;
            known = true;
        }
    // Swapped last, so the A4 fallback is turned as well.
    if (landscape)
        std::swap(width, height);
    return known;
}
