// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the VPF table readers: the first part of the input is read as an edge, a face
// and an entity node table of one folder, the second as the feature table and the index of every
// join those tables name. A bad table must end the reading, never crash, hang or allocate by a
// count or offset it holds.
#include "FuzzInput.h"
#include "formats/Tvpf.h"
#include "vector/nVector.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzinput::Pair input = fuzzinput::SplitPair(data, size);
    const std::string table = fuzzinput::WriteFile("ktx-fuzz-vpf", input.first);
    const std::string folder = std::filesystem::path(table).parent_path().string() + "/";
    // The join names the fuzzer is most likely to form from short column names.
    for (const char* name : {"a.t", "a.x", "ab.t", "ab.x", "abc.t", "abc.x"}) {
        std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
        out.write(input.second.data(), static_cast<std::streamsize>(input.second.size()));
    }
    gobRecPtr object = NewObjectRecord();
    TvEdge edges;
    edges.coverageFolder = folder;
    if (edges.OpenFile(table)) {
        edges.OpenJoinTables();
        while (edges.ReadObject(object.get())) {
        }
    }
    TvPoints nodes;
    nodes.coverageFolder = folder;
    if (nodes.OpenFile(table)) {
        nodes.OpenJoinTables();
        while (nodes.ReadObject(object.get())) {
        }
    }
    TvFace faces;
    faces.coverageFolder = folder;
    if (faces.OpenFile(table)) {
        faces.LoadFaceMap();
        for (size_t face = 0; face < faces.faceMap.size() && face < 64; ++face)
            faces.ReadFeatureName(static_cast<size_t>(faces.faceMap[face].joinIndex), object.get(),
                                  faces.faceMap[face].featureId);
    }
    ClearVectorLogLines();
    return 0;
}
