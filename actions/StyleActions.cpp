// SPDX-License-Identifier: GPL-3.0-or-later
// The style actions (category 1500): new style set files, and attributes, copies and graded fill
// colours over a range of styles of a set.
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bbase.h"
#include "styles/nStyleWrite.h"

namespace {

constexpr int32_t kDefaultStyleCount = 10;

// A count key: values below 1 give the fallback.
int32_t CountOr(const TactionStep& step, const std::string& key, int32_t fallback) {
    const int32_t count = step.Integer(key);
    return count < 1 ? fallback : count;
}

// The set file the range operations change in place: the file the step named as its source
// (when the target was not given, the dispatcher hands the action a copy of it as the source).
const std::string& SetFile(const TactionStep& step) {
    return step.namedSource;
}

// The range operations need their set; a missing one is a failure, not a change of nothing.
bool SetIsThere(TactionStep& step) {
    if (FileIsThere(SetFile(step)))
        return true;
    step.failure = SetFile(step) + " is not a style file that can be changed";
    return false;
}

int CreateStyleFile(TactionStep& step) {
    if (step.target == "none") {
        step.failure = "Create style file: no target was given";
        return kActionFailed;
    }
    if (!WriteDefaultStyleSet(step.target, CountOr(step, "number of styles", kDefaultStyleCount))) {
        step.failure = step.target + " cannot be written";
        return kActionFailed;
    }
    return kActionDone;
}

int SetStyleAttributes(TactionStep& step) {
    if (!SetIsThere(step))
        return kActionFailed;
    const int32_t start = step.Integer("start");
    SetStylesFromIni(SetFile(step), start, start + CountOr(step, "styles", 1) - 1, step.scriptFile,
                     step.section);
    return kActionDone;
}

int BaseRangeOn(TactionStep& step) {
    if (!SetIsThere(step))
        return kActionFailed;
    const int32_t start = step.Integer("start");
    CopyStyleOverRange(SetFile(step), step.Integer("index"), start, start + CountOr(step, "styles", 1) - 1);
    return kActionDone;
}

int GradeFills(TactionStep& step) {
    if (!SetIsThere(step))
        return kActionFailed;
    GradeFillColours(SetFile(step), step.Integer("start"), step.Integer("finish"));
    return kActionDone;
}

int CreateStyleFileFromText(TactionStep& step) {
    // Without a target the list itself would be overwritten by the set.
    if (!step.targetGiven) {
        step.failure = "Create style file from text: no target style file was given";
        return kActionFailed;
    }
    if (!ImportStyleList(step.source, step.target)) {
        step.failure = step.namedSource + ": no style could be made from the list";
        return kActionFailed;
    }
    return kActionDone;
}

constexpr TactionEntry kStyleActions[] = {
    {.code = 1501,
     .title = "Create style file",
     .updated = "5/2/2001",
     .parameterLines = "number of styles=    !optional default=10\ntarget=   !required",
     .run = CreateStyleFile},
    {.code = 1502,
     .title = "Set style attributes",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\nstyles=   !required\nstart=    !required",
     .run = SetStyleAttributes},
    {.code = 1503,
     .title = "Base range on..",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\nindex=   !required\nstyles=   !required\nstart=    !required",
     .run = BaseRangeOn},
    {.code = 1504,
     .title = "Grade fill colours",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\nstart=   !required\nfinish=   !required",
     .run = GradeFills},
    {.code = 1505,
     .title = "Create style file from text",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required",
     .run = CreateStyleFileFromText},
};

} // namespace

std::span<const TactionEntry> StyleActions() {
    return kStyleActions;
}
