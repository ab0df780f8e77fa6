// SPDX-License-Identifier: GPL-3.0-or-later
// The surface actions of the "Surface creation" category that this build carries out.
#include "actions/SurfaceActionEntry.h"
#include "base/bPolyIni.h"
#include "surface/nsBlank.h"
#include "surface/nSurface.h"

namespace {

// 7301: the extent, height range and lattice of the source surface, for later steps. A source
// that does not open as a grid or network answers "no" and writes nothing.
std::string GetSurfaceExtent(TsurfaceCall& call) {
    Tsurface surface;
    if (!surface.Open(call.source) || surface.Kind() == Tsurface::kNothing)
        return "no";
    const std::pair<const char*, double> reals[] = {
        {"min x", surface.XMin()}, {"min y", surface.YMin()}, {"max x", surface.XMax()},
        {"max y", surface.YMax()}, {"min z", surface.ZMin()}, {"max z", surface.ZMax()},
        {"cell size", surface.CellWidth()}};
    for (const auto& [key, value] : reals)
        IniWriteReal(call.reportFile, call.section, key, value);
    // The report counts the intervals between grid points, one fewer than the points.
    IniWriteInteger(call.reportFile, call.section, "cols", surface.Columns() - 1);
    IniWriteInteger(call.reportFile, call.section, "rows", surface.Rows() - 1);
    return "yes";
}

// 7304: a grid of the window with every height 0 and the given null value in its trailer.
std::string CreateBlankSurface(TsurfaceCall& call) {
    return MakeBlankSurface(call.target, call.Integer("cols", 100), call.Integer("rows", 100),
                            call.Real("null value", -999), call.Real("cell size", 50), call.Real("min y", 0),
                            call.Real("min x", 0))
               ? "yes"
               : "no";
}

// 7312: the blank surface dialogue for the source; "false" when it writes nothing.
std::string BlankSurfaceDialog(TsurfaceCall& call) {
    return OpenBlankDialog(call.source.empty() ? "none" : call.source) ? "yes" : "false";
}

constexpr TsurfaceAction kRows[] = {
    {.code = 7301,
     .title = "Get surface extent",
     .updated = "5/11/2002",
     .parameterLines = "source=  !required",
     .run = GetSurfaceExtent},
    {.code = 7304,
     .title = "Create blank surface",
     .updated = "5/11/2002",
     .parameterLines = "source=  !optional\ntarget=  !required\nmin x=  !required\nmin y=  !required\n"
                       "cell size=  !required\nnull value=  !required\ncols=  !required\nrows=  !required",
     .run = CreateBlankSurface},
    {.code = 7312,
     .title = "Create blank surface dialogue",
     .updated = "15/9/2002",
     .parameterLines = "source=  !optional",
     .run = BlankSurfaceDialog},
};

} // namespace

std::span<const TsurfaceAction> SurfaceCreationActions() {
    return kRows;
}
