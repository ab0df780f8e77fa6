// SPDX-License-Identifier: GPL-3.0-or-later
// The actions that treat a drawing file as a road network (shortest route and circuit) or as
// obstacles to lines of sight from an observer.
#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "vectortools/LinesOfSight.h"
#include "vectortools/tNetwork.h"

namespace {

// A file the step names besides its source and target: resolved against the source folder and
// held to the same folders. Empty for none; false (with the step's failure set) when refused.
bool StepFile(TactionStep& step, const std::string& key, std::string& path) {
    const std::string named = step.Text(key);
    path = named == "none" || named.empty() ? std::string() : ResolveStepPath(SourceDir, named);
    if (!path.empty() && !ActionPathAllowed(path)) {
        step.failure = path + " lies outside the folders this request may use";
        return false;
    }
    return true;
}

int FindShortestRoute(TactionStep& step) {
    std::string attributes;
    if (!StepFile(step, "attributes", attributes))
        return kActionFailed;
    if (!ShortestRoute(step.source, step.target, attributes, step.Real("start x"), step.Real("start y"),
                       step.Real("end x"), step.Real("end y"))) {
        step.failure = "Find shortest route: no route written to " + step.target;
        return kActionFailed;
    }
    return kActionDone;
}

int FindShortestCircuit(TactionStep& step) {
    std::string attributes, destinations;
    if (!StepFile(step, "attributes", attributes) || !StepFile(step, "destinations", destinations))
        return kActionFailed;
    if (!ShortestCircuit(step.source, step.target, destinations, step.Yes("return home"), attributes)) {
        step.failure = "Find shortest circuit: no circuit written to " + step.target;
        return kActionFailed;
    }
    return kActionDone;
}

int CastLinesOfSight(TactionStep& step) {
    // The keys are read straight from the step; the switch ignores letter case.
    const auto real = [&](const char* key) { return IniReal(step.scriptFile, step.section, key); };
    const int32_t samples = IniColourOr(step.scriptFile, step.section, "samples", 360);
    const bool asPolygon = LowerText(step.Straight("as polygon")) == "yes";
    if (!LinesOfSight(step.source, step.target, samples, real("x"), real("y"), real("range"), asPolygon)) {
        step.failure = "Lines of sight: " + step.target + " not written";
        return kActionFailed;
    }
    return kActionDone;
}

void LinesOfSightDialogue() {
    WriteDialogueSpecLine("X ordinate of observer,x,R,0");
    WriteDialogueSpecLine("Y ordinate of observer,y,R,0");
    WriteDialogueSpecLine("Number of samples in 360 degrees,samples,I,360");
    WriteDialogueSpecLine("Range in metres,range,R,0");
    WriteDialogueSpecLine("Produce result as a polygon,as polygon,B,no");
}

constexpr TactionEntry kNetworkActions[] = {
    {.code = 3620,
     .title = "Lines of sight",
     .updated = "21/3/2001",
     .appliesTo = "v",
     .parameterLines =
         "source=  !required\ntarget=  !required\nx=  !required\ny=  !required\n"
         "range=  !optional\nsamples=  !optional default=360\nas polygon=  !optional default=no",
     .run = CastLinesOfSight,
     .dialogue = LinesOfSightDialogue},
    {.code = 6101,
     .title = "Find shortest route between two points",
     .updated = "5/2/2001",
     .parameterLines = "source=  !required\ntarget=  !required\nattributes=  !required\nstart x=  !required\n"
                       "start y=  !required\nend x=  !required\nend y=  !required",
     .run = FindShortestRoute},
    {.code = 6102,
     .title = "Find shortest circuit",
     .updated = "5/2/2001",
     .parameterLines = "source=  !required\ntarget=  !required\nattributes=  !required\n"
                       "destinations=  !required\nreturn home=yes  !optional default=no",
     .run = FindShortestCircuit},
};

} // namespace

std::span<const TactionEntry> NetworkActions() {
    return kNetworkActions;
}
