// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker actions: points of the tracker file updated and deleted from a script, and the
// tracker display asked to catch up.
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "app/nTracker.h"

namespace {

int UpdateTrackerPoint(TactionStep& step) {
    const std::string id = step.Text("id");
    if (id.empty() || id == "none") {
        step.failure = "Update tracker point: no id was given";
        return kActionFailed;
    }
    std::string data = step.Text("data");
    if (data == "none")
        data.clear();
    // The point's position and style are the action's own keys; the data items come beside them.
    const TtrackPosition position{step.Integer("style"), step.Real("x"), step.Real("y"), step.Real("z")};
    if (!UpdateTrackPoint(id, data, position)) {
        step.failure = "Update tracker point: the point " + id + " could not be written to " + TrackIniPath();
        return kActionFailed;
    }
    return kActionDone;
}

int DeleteTrackerPoint(TactionStep& step) {
    const std::string id = step.Text("id");
    if (!id.empty() && id != "none")
        DeleteTrackPoint(id);
    return kActionDone;
}

int RequestTrackerUpdate(TactionStep& step) {
    // Any answer but "no" (also none) refits the view to the points.
    PollTracker(step.Text("update extent") != "no");
    return kActionDone;
}

constexpr TactionEntry kRows[] = {
    {.code = 5411,
     .title = "Update tracker point",
     .updated = "7/3/2001",
     .parameterLines = "id=  !required\nx=  !required\ny=  !required\nz=  !optional\nstyle=  !required\n"
                       "data=  !optional",
     .run = UpdateTrackerPoint},
    {.code = 5412,
     .title = "Delete tracker point",
     .updated = "7/3/2001",
     .parameterLines = "id=  !required",
     .run = DeleteTrackerPoint},
    {.code = 5413,
     .title = "Request update of tracker display",
     .updated = "7/3/2001",
     .run = RequestTrackerUpdate},
};

} // namespace

std::span<const TactionEntry> TrackerActions() {
    return kRows;
}
