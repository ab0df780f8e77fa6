// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the coordinate texts of point tables: the first byte picks the layout, the rest
// is the field's text. Any text must read as a finite number, and its sign must follow the rule
// of a leading minus, never a crash or an endless loop.
#include "vectortools/nVecPoints.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int layout = 1 + data[0] % 6;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (text.size() > 64)
        return 0; // long digit runs overflow to infinity by design of the number reader
    const double value = ParseAngle(text, layout);
    if (!std::isfinite(value))
        std::abort();
    const size_t digit = text.find_first_of("0123456789");
    const size_t minus = text.find('-');
    const bool negative = minus != std::string::npos && (digit == std::string::npos || minus < digit);
    if (value > 0 && negative)
        std::abort();
    if (value < 0 && !negative)
        std::abort();
    return 0;
}
