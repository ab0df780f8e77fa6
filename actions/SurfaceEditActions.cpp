// SPDX-License-Identifier: GPL-3.0-or-later
// The surface actions of the "Edit surface" category that this build carries out.
#include "actions/SurfaceActionEntry.h"
#include "surface/SurfaceToolEntry.h"

namespace {

// 7524: the source with every height multiplied by "factor"; "no", nothing written, when the
// source is no grid or does not open.
std::string MultiplyAltitudesAction(TsurfaceCall& call) {
    return MultiplyAltitudes(call.source, call.target, call.Real("factor", 1)) ? "yes" : "no";
}

constexpr TsurfaceAction kRows[] = {
    {.code = 7524,
     .title = "Multiply altitudes",
     .updated = "29/7/2002",
     .parameterLines = "source=  !required\ntarget=  !required\nfactor=  !required",
     .run = MultiplyAltitudesAction},
};

} // namespace

std::span<const TsurfaceAction> SurfaceEditActions() {
    return kRows;
}
