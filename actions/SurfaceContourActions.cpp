// SPDX-License-Identifier: GPL-3.0-or-later
// The surface actions of the "Contours" category that this build carries out.
#include "actions/SurfaceActionEntry.h"
#include "surface/SurfaceToolEntry.h"
#include "surface/npTer.h"

namespace {

// 7203: the contour lines of the source at every interval between "min z" and "max z", heights
// in feet when "height unit" is "feet"; "no" when nothing was written (the target as it was).
std::string SaveTerrainAsContoursAction(TsurfaceCall& call) {
    const bool inFeet = call.Lower("height unit", "metres") == "feet";
    const int done = npTer::SaveTerrainAsContours(call.source, call.target, call.Integer("resolution", 5),
                                                  inFeet, call.Real("max z", 1e8), call.Real("min z", -1e8),
                                                  call.Real("contour interval", 10));
    return done == 1 ? "yes" : "no";
}

// 7205: the contour at "z" as "over" and "under" polygons.
std::string MakeSingleContourAction(TsurfaceCall& call) {
    return MakeSingleContourPolygons(call.source, call.target, call.Real("z", 0)) ? "yes" : "no";
}

constexpr TsurfaceAction kRows[] = {
    {.code = 7203,
     .title = "Save terrain as contours",
     .updated = "22/3/2001",
     .parameterLines = "source=  !required\ntarget=  !required\ncontour interval=  !required\n"
                       "resolution=  !optional, default=5\nmin z=  !optional\nmax z=  !optional\n"
                       "height unit=feet  !optional, default=metres",
     .run = SaveTerrainAsContoursAction},
    {.code = 7205,
     .title = "Make single contour from surface",
     .updated = "16/10/2002",
     .parameterLines = "source=  !required\ntarget=  !required\nz=  !required",
     .run = MakeSingleContourAction},
};

} // namespace

std::span<const TsurfaceAction> SurfaceContourActions() {
    return kRows;
}
