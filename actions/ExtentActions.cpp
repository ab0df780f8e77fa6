// SPDX-License-Identifier: GPL-3.0-or-later
// The extent action: the box a vector file's objects cover, reported for later steps.
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "vector/nVector.h"

namespace {

// Reads the extents into four locals and files them under the step's own section name, so a later
// step finds them by that section and the keys "min x" to "max y".
int GetBoundingBox(TactionStep& step) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The test for "none" comes first, so a step without a source fails before the file routine
    // runs. Either failure leaves the report untouched.
    if (step.source == "none" || !VectorFileExtents(step.source, minX, minY, maxX, maxY)) {
        step.failure = "Get bounding box: " + step.namedSource + " cannot be read as a vector file";
        return kActionFailed;
    }
    const std::pair<const char*, double> keys[] = {
        {"min x", minX}, {"min y", minY}, {"max x", maxX}, {"max y", maxY}};
    for (const auto& [key, value] : keys)
        IniWriteText(ReportFile, step.section, key, FormatFixed(value, 6));
    return kActionDone;
}

constexpr TactionEntry kRows[] = {
    {.code = 3310,
     .title = "Get bounding box",
     .updated = "24/3/2001",
     .parameterLines = "source=  !required",
     .run = GetBoundingBox},
};

} // namespace

std::span<const TactionEntry> ExtentActions() {
    return kRows;
}
