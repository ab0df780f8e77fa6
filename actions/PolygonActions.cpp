// SPDX-License-Identifier: GPL-3.0-or-later
// The polygon manipulation actions (category 3800) whose rows stand here. The buffer zone
// builder is not part of this build: the row answers the catalogue, and a run is refused naming
// the routine it waits for.
#include "actions/ActionCatalogue.h"
#include "actions/ActionTable.h"

namespace {

void BufferDialogue() {
    WriteDialogueSpecLine("Number of buffers,buffers,I,1");
    WriteDialogueSpecLine("Width of buffer,width,R,0");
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
     .dialogue = BufferDialogue,
     .waitsFor = "BufferZones"},
};

} // namespace

std::span<const TactionEntry> PolygonActions() {
    return kPolygonActions;
}
