// SPDX-License-Identifier: GPL-3.0-or-later
// The query actions on attribute data (category 8400): a data file made for the objects of a
// drawing, the records of a table that belong to a drawing's objects, and the areas and lengths of its objects written into a table.
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bbase.h"
#include "data/ndData.h"

namespace {

// An optional key's text, empty when the step leaves it out.
std::string Optional(const TactionStep& step, const char* key) {
    // A missing key arrives as the word "none", which is turned into an empty text. The match is
    // exact, and a table or column really called "none" would count as left out.
    const std::string value = step.Straight(key);
    return value == "none" ? std::string() : value;
}

// Lower case comes first, so "None" also falls back to "metres" and "Metres" becomes "metres".
// Other words go on unchecked.
std::string UnitsWord(const TactionStep& step) {
    const std::string units = LowerText(step.Straight("units"));
    return units == "none" ? std::string("metres") : units;
}

// Passes the script file and section along, so the optional "table" key is not read here. The work
// is done on `source`, while the message quotes `namedSource`.
int GenerateData(TactionStep& step) {
    if (!GenerateDataFile(step.source, step.target, step.scriptFile, step.section)) {
        step.failure = "Generate data file: " + step.target + " could not be made from " + step.namedSource;
        return kActionFailed;
    }
    return kActionDone;
}

// The three optional keys arrive as empty texts when left out. The reason for a failure comes back
// through `failure`, and the action's title is put before it.
int ExtractData(TactionStep& step) {
    std::string failure;
    if (!ExtractDataForDrawing(step.source, step.target, Optional(step, "database"), Optional(step, "table"),
                               Optional(step, "link column"), failure)) {
        step.failure = "Make data extract: " + failure;
        return kActionFailed;
    }
    return kActionDone;
}

// Common body of 8403 and 8404: `lengths` picks both the key that names the column and the routine
// that fills it, and the two choices must agree.
int UpdateMeasures(TactionStep& step, bool lengths) {
    const std::string link = step.Straight("link column");
    const std::string column = step.Straight(lengths ? "length column" : "area column");
    const bool updated =
        lengths
            ? UpdateLengthColumn(step.source, step.target, Optional(step, "table"), UnitsWord(step), column, link)
            : UpdateAreaColumn(step.source, step.target, Optional(step, "table"), UnitsWord(step), column, link);
    if (!updated) {
        // The update reports only true or false, so the message quotes both column names, either
        // of which may be the cause.
        step.failure =
            step.target + ": the columns \"" + link + "\" and \"" + column + "\" cannot be updated";
        return kActionFailed;
    }
    return kActionDone;
}

int UpdateAreas(TactionStep& step) {
    return UpdateMeasures(step, false);
}

int UpdateLengths(TactionStep& step) {
    return UpdateMeasures(step, true);
}

// The keys marked optional here are the ones that routines read through Optional or UnitsWord, or
// leave to the called routine. If a mark changes, the way the key is read has to change with it.
constexpr TactionEntry kDataQueryActions[] = {
    {.code = 8401,
     .title = "Generate data file",
     .updated = "25/5/2001",
     .parameterLines = "source=  !required\ntarget=  !required\ntable=  !optional",
     .run = GenerateData},
    {.code = 8402,
     .title = "Make data extract for vector file",
     .updated = "25/5/2001",
     .parameterLines = "source=  !required\ntarget=  !required\nlink column=  !optional\ndatabase=  !optional\n"
                       "table=  !optional",
     .run = ExtractData},
    {.code = 8403,
     .title = "Update database areas from vector file",
     .updated = "6/6/2001",
     .parameterLines =
         "source=  !required\ntarget=  !required\nlink column=  !required\narea column=  !required\n"
         "table=  !optional\nunits= !optional",
     .run = UpdateAreas},
    {.code = 8404,
     .title = "Update database lengths from vector file",
     .updated = "6/6/2001",
     .parameterLines =
         "source=  !required\ntarget=  !required\nlink column=  !required\nlength column=  !required\n"
         "table=  !optional\nunits= !optional",
     .run = UpdateLengths},
};

} // namespace

// The span refers to a static table and needs no copy.
std::span<const TactionEntry> DataQueryActions() {
    return kDataQueryActions;
}
