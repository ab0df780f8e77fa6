// SPDX-License-Identifier: GPL-3.0-or-later
// Click latency of the data query: a click (a circle of 4 pixels) and a dragged box of a hundredth
// of the layer's extent, searched by the hit manager in a layer of the seeded polygons.shp of the
// benchmark data ($TMPDIR/kt-peers/data, or the folder given) and in the same polygons converted
// to a drawing file, beside `ogrinfo -spat` selecting the same boxes from the shapefile. Ours is
// timed in process, the peer as the program it is; both the best of several rounds.
//   ThitManager_bench [data folder]
#include "BestTime.h"
#include "base/bPolyIni.h"
#include "links/ThitManager.h"
#include "platform/Process.h"
#include "vector/nVector.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int Rounds = 5;
constexpr double MetresPerPixel = 2;

std::string DataFolder(int argc, char** argv) {
    if (argc > 1)
        return std::string(argv[1]) + "/";
    const char* temporary = std::getenv("TMPDIR");
    return std::string(temporary ? temporary : "/tmp") + "/kt-peers/data/";
}

bool ToDrawing(const std::string& input, const std::string& output) {
    Tvector reader;
    Tvector writer;
    if (!reader.Open(input) || !writer.CreateFile(output))
        return false;
    gobRecPtr object = NewObjectRecord();
    while (reader.ReadObject(object.get()))
        writer.WriteObject(object.get());
    reader.Close();
    return writer.Close();
}

std::string ProjectOf(const std::string& folder, const std::string& name, const std::string& file,
                      const std::string& type) {
    const std::string project = folder + name;
    IniWriteText(project, "Map", "layers", "1");
    IniWriteText(project, "Map-layer 1", "file type", type);
    IniWriteText(project, "Map-layer 1", "files", "1");
    IniWriteText(project, "Map-layer 1", "file 1", file);
    IniWriteText(project, "Map-layer 1", "hit-able", "yes");
    return project;
}

struct Box {
    double x1, y1, x2, y2;
};

double Ours(const std::string& project, const Box& box, size_t& found) {
    ThitManager hits;
    hits.projectFile = project;
    return benchtiming::BestSeconds(Rounds, [&] {
        hits.Find(false, true, box.x1, box.y1, box.x2, box.y2, MetresPerPixel, nullptr, 0, hits.hits, false);
        found = hits.hits.size();
    });
}

double Peer(const std::string& ogrinfo, const std::string& shapefile, const Box& box) {
    const std::vector<std::string> arguments = {
        "-ro", "-q", "-spat", std::to_string(box.x1), std::to_string(box.y1), std::to_string(box.x2),
        std::to_string(box.y2), shapefile, std::filesystem::path(shapefile).stem().string()};
    bool ran = true;
    const double seconds = benchtiming::BestSeconds(Rounds, [&] {
        ran = platform::RunAndRead(ogrinfo, arguments, 600 * 1000).has_value() && ran;
    });
    return ran ? seconds : -1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string data = DataFolder(argc, argv);
    const std::string shapefile = data + "polygons.shp";
    if (!std::filesystem::exists(shapefile)) {
        std::printf("no %s: make the benchmark data first (make-data.sh)\n", shapefile.c_str());
        return 1;
    }
    const std::string work = std::filesystem::temp_directory_path() / "ktx-hit-bench/";
    std::filesystem::create_directories(work);
    const std::string drawing = work + "polygons.dra";
    if (!ToDrawing(shapefile, drawing)) {
        std::printf("polygons.shp could not be converted to a drawing file\n");
        return 1;
    }
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    VectorFileExtents(drawing, minX, minY, maxX, maxY);
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const double w = (maxX - minX) / 20, h = (maxY - minY) / 20;
    // The click's circle of 4 pixels, as the peer's box round it; the box a hundredth of the area.
    const double r = 4 * MetresPerPixel;
    const Box click{cx, cy, cx, cy};
    const Box clickBox{cx - r, cy - r, cx + r, cy + r};
    const Box box{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};

    const std::string ogrinfo = platform::ResolveProgram("ogrinfo");
    struct Row {
        const char* name;
        const char* what;
        std::string project;
        Box ours;
        Box peer;
    } rows[] = {
        {"hit-click-dra", "click, drawing file", ProjectOf(work, "dra.geo", drawing, "dra"), click, clickBox},
        {"hit-box-dra", "box, drawing file", ProjectOf(work, "dra.geo", drawing, "dra"), box, box},
        {"hit-click-shp", "click, shapefile", ProjectOf(work, "shp.geo", shapefile, "shp"), click, clickBox},
        {"hit-box-shp", "box, shapefile", ProjectOf(work, "shp.geo", shapefile, "shp"), box, box},
    };
    std::vector<std::pair<const char*, double>> ratios;
    for (const Row& row : rows) {
        size_t found = 0;
        const double ours = Ours(row.project, row.ours, found);
        const double peer = ogrinfo.empty() ? -1 : Peer(ogrinfo, shapefile, row.peer);
        std::printf("  %-22s ours %8.4f s (%zu found)", row.what, ours, found);
        if (peer > 0) {
            std::printf("   ogrinfo -spat %8.4f s\n", peer);
            ratios.emplace_back(row.name, ours / peer);
        } else {
            std::printf("   ogrinfo (gdal-bin) is not installed: no ratio\n");
        }
    }
    for (const auto& [name, ratio] : ratios)
        std::printf("ratio %s %.2f\n", name, ratio);
    std::filesystem::remove_all(work);
    return 0;
}
