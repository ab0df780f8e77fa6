// SPDX-License-Identifier: GPL-3.0-or-later
// The surface actions of the "Edit surface" category that this build carries out.
#include "actions/SurfaceActionEntry.h"
#include "surface/SurfaceToolEntry.h"
#include "surface/nsData.h"
#include "surface/nsManage.h"
#include "surface/nsTransform.h"

#include <vector>

namespace {

// "files" (1) and "file 1", "file 2" ...; with one file and an empty "file 1" the list holds the
// step's target, which is thus rewritten in place; a count of 0 or less gives an empty list.
std::vector<std::string> FileList(const TsurfaceCall& call) {
    const int32_t count = call.Integer("files", 1);
    std::vector<std::string> files;
    if (count == 1 && call.Text("file 1", "").empty()) {
        files.push_back(call.target);
        return files;
    }
    for (int32_t i = 1; i <= count; ++i)
        files.push_back(call.File("file " + std::to_string(i)));
    return files;
}

const char* Answer(bool done) {
    return done ? "yes" : "no";
}

// 7501: the listed surfaces merged into the target over the window, first listed first.
std::string MergeAndTrim(TsurfaceCall& call) {
    return Answer(MergeSurfaces(FileList(call), call.target, call.Integer("cols", 50), call.Integer("rows", 50),
                                call.Real("null value", -999), call.Real("step", 50), call.Real("min y", 0),
                                call.Real("min x", 0)));
}

// 7502: the target (the source when the step names none) cut to the window in place, at its
// own cell width and null value.
std::string TrimInPlace(TsurfaceCall& call) {
    const std::string& grid = call.target.empty() ? call.source : call.target;
    return Answer(MergeSurfaces({grid}, grid, call.Integer("cols", 50), call.Integer("rows", 50),
                                kMergeFirstNull, 0, call.Real("min y", 0), call.Real("min x", 0)));
}

// 7503: a formula over the listed surfaces; "no", the target untouched, when it is not valid.
std::string Combine(TsurfaceCall& call) {
    return Answer(CombineSurfaces(call.target, FileList(call), call.Integer("cols", 50), call.Text("equation", ""),
                                  call.Integer("rows", 50), call.Real("cell size", 50), call.Real("min y", 0),
                                  call.Real("min x", 0)));
}

// 7510: the source moved and scaled into the target.
std::string ShiftAndMultiply(TsurfaceCall& call) {
    return Answer(ShiftAndMultiplySurface(call.source, call.target, call.Real("vertical multiply", 1),
                                          call.Real("horizontal multiply", 1), call.Real("shift z", 0),
                                          call.Real("shift y", 0), call.Real("shift x", 0)));
}

// 7520: the merge dialogue; "false" when it ends without saving a grid.
std::string MergeDialog(TsurfaceCall&) {
    return OpenMergeDialog() ? "yes" : "false";
}

// 7521: the combine dialogue; "false" when it ends without writing a grid.
std::string CombineDialog(TsurfaceCall&) {
    return OpenCombineDialog() ? "yes" : "false";
}

// 7528: the shift and multiply dialogue on the source; "false" when it writes nothing.
std::string ShiftAndMultiplyDialog(TsurfaceCall& call) {
    return OpenTransformDialog(call.source) ? "yes" : "false";
}

// 7524: the source with every height multiplied by "factor"; "no", nothing written, when the
// source is no grid or does not open.
std::string MultiplyAltitudesAction(TsurfaceCall& call) {
    return Answer(MultiplyAltitudes(call.source, call.target, call.Real("factor", 1)));
}

// 7531: the source cut to the extent of a vector file.
std::string TrimToVector(TsurfaceCall& call) {
    return Answer(TrimSurfaceToVector(call.source, call.File("vector file"), call.target));
}

constexpr TsurfaceAction kRows[] = {
    {.code = 7501,
     .title = "Merge and trim surfaces",
     .updated = "29/7/2002",
     .parameterLines = "target=  !required\nfiles=  !required\nfile 1=  !required\nfile 2=  !optional\n"
                       "min x=  !optional\nmin y=  !optional\nstep=  !optional\nnull value=  !optional\n"
                       "cols=  !optional\nrows=  !optional",
     .run = MergeAndTrim},
    {.code = 7502,
     .title = "Trim surface",
     .updated = "29/7/2002",
     .parameterLines = "source=  !required\ntarget=  !required\nmin x=  !optional\nmin y=  !optional\n"
                       "cols=  !optional\nrows=  !optional",
     .run = TrimInPlace},
    {.code = 7503,
     .title = "Combine data surfaces",
     .updated = "29/7/2002",
     .parameterLines = "target=  !required\nequation=  !required\nfiles=  !required\nfile 1=  !required\n"
                       "file 2=  !optional\nmin x=  !optional\nmin y=  !optional\ncell size=  !optional\n"
                       "cols=  !optional\nrows=  !optional",
     .run = Combine},
    {.code = 7510,
     .title = "Shift and/or multiply surface",
     .updated = "16/10/2002",
     .parameterLines = "source=  !required\ntarget=  !required\nshift x=  !optional\nshift y=  !optional\n"
                       "shift z=  !optional\nhorizontal multiply=  !optional\nvertical multiply=  !optional",
     .run = ShiftAndMultiply},
    {.code = 7520, .title = "Merge and trim surfaces", .updated = "29/7/2002", .run = MergeDialog},
    {.code = 7521, .title = "Combine surfaces dialogue", .updated = "29/7/2002", .run = CombineDialog},
    {.code = 7524,
     .title = "Multiply altitudes",
     .updated = "29/7/2002",
     .parameterLines = "source=  !required\ntarget=  !required\nfactor=  !required",
     .run = MultiplyAltitudesAction},
    {.code = 7528,
     .title = "Shift and/or multiply surface",
     .updated = "16/10/2002",
     .parameterLines = "source=  !required",
     .run = ShiftAndMultiplyDialog},
    {.code = 7531,
     .title = "Trim surface",
     .updated = "16/5/2003",
     .parameterLines = "source=  !required\ntarget=  !required\nvector file=  !required",
     .run = TrimToVector},
};

} // namespace

std::span<const TsurfaceAction> SurfaceEditActions() {
    return kRows;
}
