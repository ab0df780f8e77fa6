// SPDX-License-Identifier: GPL-3.0-or-later
// Load time of a text-form attribute document (about 50 MB: layers of objects with settings,
// attributes and coordinate lists, written by our own writer from a seeded generator) beside
// pugixml loading the same file, and the binary form of the same document for scale. The last
// line is `ratio xml-load <our time / pugixml's time>`.
//   af_Att_bench [megabytes]
#include "platform/FileSystem.h"
#include "vector/af_Att.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

namespace {

double Seconds(const std::function<void()>& work) {
    // The best of three runs: the file is in the page cache after the first.
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Objects as the project vector file keeps them, until the text form holds about `bytes`.
void BuildDocument(TattFile& file, int64_t bytes) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> coordinate(400000, 500000);
    Tatt& layer = file.document.Child(file.document.AddNamed("layer 1"));
    Tatt& objects = layer.Child(layer.AddNamed("vector"));
    int64_t estimate = 0;
    for (int n = 0; estimate < bytes; ++n) {
        Tatt& ob = objects.Child(objects.AddNamed("ob"));
        ob.WriteText("private.id", "F" + std::to_string(n));
        ob.WriteText("private.caption", "Field " + std::to_string(n % 977) + " north");
        ob.WriteInteger("private.kind", 6);
        ob.WriteDouble("private.textheight", 2.5 + n % 7);
        ob.WriteBoolean("private.curved", n % 5 == 0);
        ob.WriteText("public.objectdata.owner", "Estate " + std::to_string(n % 31));
        ob.WriteDouble("public.objectdata.area", coordinate(random) / 7);
        Txyvalues ring(5 + random() % 60);
        for (TxyRec& point : ring)
            point = {coordinate(random), coordinate(random)};
        TattFile::WriteXyList(ob, "xy", ring);
        estimate += 420 + static_cast<int64_t>(ring.size()) * 27;
    }
}

} // namespace

int main(int argc, char** argv) {
    const int64_t megabytes = argc > 1 ? std::max(1L, std::atol(argv[1])) : 50;
    const std::string folder = platform::SystemTempFolder() + "ktx-att-bench/";
    platform::MakeFolder(folder);
    const std::string text = folder + "document.ktxml";
    const std::string binary = folder + "document.vector";
    {
        TattFile file;
        BuildDocument(file, megabytes << 20);
        if (!file.SaveXml(text) || !file.SaveBinary(binary)) {
            std::printf("cannot write the documents: %s\n", file.lastError.c_str());
            return 1;
        }
    }
    const double size = static_cast<double>(platform::StatPath(text).size) / (1 << 20);
    std::printf("text-form document: %.1f MB\n", size);

    size_t nodes = 0;
    const double ours = Seconds([&] {
        TattFile file;
        file.LoadXml(text);
        nodes = static_cast<size_t>(file.document.Child(0).Child(0).Count());
    });
    size_t elements = 0;
    const double peer = Seconds([&] {
        pugi::xml_document xml;
        xml.load_file(text.c_str());
        elements =
            static_cast<size_t>(std::distance(xml.document_element().first_child().first_child().begin(),
                                              xml.document_element().first_child().first_child().end()));
    });
    const double binaryLoad = Seconds([&] {
        TattFile file;
        file.LoadBinary(binary);
    });
    std::printf("objects: ours %zu, pugixml %zu\n", nodes, elements);
    std::printf("TattFile.LoadXml    %8.3f s  %7.1f MB/s\n", ours, size / ours);
    std::printf("pugixml load_file   %8.3f s  %7.1f MB/s\n", peer, size / peer);
    std::printf("TattFile.LoadBinary %8.3f s  (%.1f MB file)\n", binaryLoad,
                static_cast<double>(platform::StatPath(binary).size) / (1 << 20));
    std::printf("ratio xml-load %.2f\n", ours / peer);
    platform::RemoveFile(text);
    platform::RemoveFile(binary);
    return 0;
}
