// SPDX-License-Identifier: GPL-3.0-or-later
// The surface actions of the "Views" category that this build carries out.
#include "actions/SurfaceActionEntry.h"
#include "view3d/nsMaterials.h"

namespace {

// 7402: the "3D materials" editor on the source, which it writes back when it closes.
std::string EditMaterialsFile(TsurfaceCall& call) {
    MaterialsEditor(call.source);
    return "yes";
}

constexpr TsurfaceAction kRows[] = {
    {.code = 7402,
     .title = "Edit materials file",
     .updated = "17/10/2002",
     .parameterLines = "source=  !required",
     .run = EditMaterialsFile},
};

} // namespace

std::span<const TsurfaceAction> SurfaceViewActions() {
    return kRows;
}
