// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for what the vector layer painter reads of a project and a look-up file: the input
// is taken as an ini file and read as both: the typed project reads, the file list and label
// settings of a few layers, the label kind of each layer's "label" word, and the look-up style
// of a few ids. A bad file must give defaults, never a crash, a hang or a huge allocation.
#include "data/nIniFile.h"
#include "render/ProjectFile.h"
#include "render/dPaint.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / "ktx-fuzz-project.geo").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TmyIniFile project(path);
    ProjectLayerCount(project);
    ProjectPixelsPerMM(project, 3.5);
    ProjectFurnitureMode(project);
    ProjectColour(project, "map", "background colour");
    for (int layer = 1; layer <= 3; ++layer) {
        const std::string section = LayerSectionName(layer);
        LayerFileNames(project, section);
        ReadLabelStyle(project, section);
        TStyleRec style;
        ApplyLabelStyle(style);
        auto object = NewObjectRecord();
        object->kind = ObjectLine;
        ApplyLabelLayout(*object);
        LabelKindOf(path, ProjectText(project, section, "label"), section);
    }
    for (const char* id : {"A", "1", "undefined", "-1", ""}) {
        TStyleRec style;
        LookUpStyle(project, id, "missing.stl", style);
    }
    project.Changed = false;
    return 0;
}
