// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for packaged projects and project archives: the input is taken as a package and
// unpacked into its viewing project (settings block, [PMF] "project" path, page boxes, layer
// count), as a project archive unpacked into a folder, and as a project file whose components
// are listed (counts, boxes naming projects, "link-" lines). A hostile file must be refused or
// stay below its folder, never crash, hang or recurse without end.
#include "base/bbase.h"
#include "project/nDlgFlist.h"
#include "project/nPackage.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = fuzzscratch::Folder("package");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "temp");
    SetTempFolder((folder / "temp").string() + "/");
    const std::string package = (folder / "in.pmf").string();
    {
        std::ofstream out(package, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    UnpackPackage(package, PackageTargetFile());
    PackageTitle(package);

    std::string project;
    const std::string archive = (folder / "in.zip").string();
    std::filesystem::copy_file(package, archive);
    UnpackArchive(archive, (folder / "unpacked").string(), project);

    const std::string projectFile = (folder / "in.geo").string();
    std::filesystem::copy_file(package, projectFile);
    ProjectComponents(projectFile);
    return 0;
}
