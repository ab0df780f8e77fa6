// SPDX-License-Identifier: GPL-3.0-or-later
// The surface actions of the "Bitmaps" category that this build carries out.
#include "actions/SurfaceActionEntry.h"
#include "raster/TBlendDlg.h"

namespace {

// 7602: the blend dialogue with the step's target as its output; "false" when it ends without
// writing one.
std::string BlendBitmapsDialog(TsurfaceCall& call) {
    return BlendBitmaps(call.target) ? "yes" : "false";
}

constexpr TsurfaceAction kRows[] = {
    {.code = 7602,
     .title = "Blend bitmaps dialogue",
     .updated = "25/4/2002",
     .parameterLines = "target=  !required",
     .run = BlendBitmapsDialog},
};

} // namespace

std::span<const TsurfaceAction> SurfaceBitmapActions() {
    return kRows;
}
