// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ScaleQuestion.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nOS.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/InputQuery.h"

#include <cmath>
#include <limits>
#include <string>

// Reads a scale back from its displayed text, so that the number offered in the question for a new
// scale follows what ScaleText shows.
int64_t ScaleTextValue(double metresPerPixel) {
    std::string digits;
    const char separator = nOS::OS().ThousandsSeparator;
    for (char each : ScaleText(metresPerPixel))
        if (each != separator)
            digits += each;
    return std::llround(ParseReal(digits));
}

bool AskNewScale(double metresPerPixel, int64_t& scale) {
    std::string value = std::to_string(ScaleTextValue(metresPerPixel));
    if (!platform::InputQuery("Enter new scale", "scale 1:", value))
        return false;
    double entered = 0;
    if (!::ParseReal(BasicTrimBlanks(value), entered))
        return false;
    const double whole = std::nearbyint(entered);
    // Written as a negated comparison so that a not-a-number is refused too. The test follows the
    // rounding, so 0.4 has become 0 and is refused; numbers above 2147483647 are refused as well.
    if (!(whole > 0) || whole > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return false;
    scale = static_cast<int64_t>(whole);
    return true;
}
