// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for what the layer manager and the add-layer routines read of a project: the input
// is taken as the project file; the menu rows, icons, information lines and title of its first
// layers are worked out, and the input is also read as a key list and as a list file added as a
// layer. A bad file must give defaults, never a crash, a hang or a huge allocation.
#include "base/bbase.h"
#include "fuzz/FuzzInput.h"
#include "project/nAddLayer.h"
#include "project/nManage.h"
#include "project/nProjectLayers.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string project = fuzzinput::WriteFile("ktx-fuzz-manage.geo", bytes);
    const int count = std::min(ReadLayerCount(project), 4);
    for (int layer = 1; layer <= std::max(count, 1); ++layer) {
        LayerMenuItems(project, layer, count);
        LayerInfoLines(project, layer);
        LayerButtonFileType(project, layer);
    }
    ManagerTitle(project, false, false);
    ManagerTitle(project, true, false);
    KeyListItems(std::string(bytes.substr(0, 4096)));

    // The input as a list file, added to a fresh scratch project.
    const std::string listFile = fuzzinput::WriteFile("ktx-fuzz-manage-list.txt", bytes.substr(0, 4096));
    const std::string scratch = fuzzinput::WriteFile("ktx-fuzz-manage-scratch.geo", "[Map]\nlayers=0\n");
    AddLayerListToProject(scratch, listFile, false, {});
    return 0;
}
