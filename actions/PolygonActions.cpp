// SPDX-License-Identifier: GPL-3.0-or-later
// The polygon manipulation actions (category 3800) whose rows stand here: buffer zones.
#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bbase.h"
#include "vectortools/TpolyBuf.h"

#include <algorithm>

namespace {

// Lays buffer zones beside the objects of a source and writes them to the target, as polygons or
// as lines. The run function reads the keys, queues a zone per distance and side on one builder,
// gives it the source, builds and only then writes. A false from the build or the write fails the
// step. The table ties this function and its dialogue to the action code.
constexpr int32_t kBufferRight = 0;
constexpr int32_t kBufferLeft = 1;
constexpr int32_t kBufferBothSides = 2;
constexpr int32_t kCellsByDepth = 3;

// A switch that is on unless its value is "no" in any letter case.
bool NotNoIgnoringCase(const TactionStep& step, const std::string& key) {
    return LowerText(step.Text(key)) != "no";
}

int BufferZones(TactionStep& step) {
    // A missing count reads as -1 and is lifted to 1, as is 0, so the loop below runs at least
    // once.
    const int32_t buffers = std::max<int32_t>(1, step.Integer("buffers"));
    const double width = step.Real("width");
    // A missing key reads as -1: the default, right.
    const int32_t orientation = std::max(kBufferRight, step.Integer("orientation"));
    TpolyBuf builder;
    builder.keepOriginals = NotNoIgnoringCase(step, "keep originals");
    builder.dropResidual = !NotNoIgnoringCase(step, "keep residual");
    builder.endMode = orientation == kBufferBothSides ? BufferRoundEnds : BufferFlatEnds;
    for (int32_t k = 1; k <= buffers; ++k) {
        // Distances are whole multiples of the width: width 50 with 3 buffers gives 50, 100 and
        // 150.
        const double distance = k * width;
        if (orientation == kBufferRight)
            builder.AddZone(0, distance);
        else if (orientation == kBufferLeft)
            builder.AddZone(1, distance);
        else if (orientation == kBufferBothSides) {
            builder.AddZone(1, distance);
            builder.AddZone(0, distance);
        }
    }
    builder.SetSource(step.source);
    builder.actionMode = true;
    bool done = builder.BuildZones();
    if (done)
        done = NotNoIgnoringCase(step, "as polygons")
                   ? builder.WritePolygons(step.target, kCellsByDepth, orientation == kBufferLeft)
                   : builder.WriteLines(step.target);
    if (!done) {
        step.failure = "Generate buffer zones: " + step.target + " not written";
        return kActionFailed;
    }
    return kActionDone;
}

void BufferDialogue() {
    WriteDialogueSpecLine("Number of buffers,buffers,I,1");
    WriteDialogueSpecLine("Width of buffer,width,R,0");
    // The choices stand in the order of the orientation constants: right 0, left 1, both sides 2.
    // Reordering them would change which side a choice means.
    WriteDialogueSpecLine("Orientation of buffer zone,orientation,L,0,right,left,both sides");
}

constexpr TactionEntry kPolygonActions[] = {
    {.code = 3812,
     .title = "Generate buffer zones",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines =
         "source=  !required\ntarget=  !required\nbuffers=  !optional default 1\nwidth=  !required\n"
         "orientation=0  !optional default right\nkeep residual=yes  !optional default yes\n"
         "as polygons=yes  !optional default yes\nkeep originals=yes  !optional default yes",
     .run = BufferZones,
     .dialogue = BufferDialogue},
};

} // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const TactionEntry> PolygonActions() {
    return kPolygonActions;
}
