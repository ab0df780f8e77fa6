// SPDX-License-Identifier: GPL-3.0-or-later
// Polygons read per second from an export-format (E00) grid coverage made from the seeded
// polygons (each ring one arc, each polygon its arcs in the polygon-arc list), read through the
// newer vector file front, beside ogr2ogr converting the same coverage's polygons to CSV. The
// ratio is the peer's time over ours: above 1 we are faster.
//   av_e00_bench [polygons.shp]
// Without an argument it uses the seeded polygons.shp of the benchmark data ($TMPDIR/kt-peers/data).
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "bench/SeededPolygons.h"
#include "platform/FileSystem.h"
#include "vector/av_file.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Writes the polygons as an E00 text of fixed-width fields, then times our reader and ogr2ogr on
// that one file. The text has two linked sections: the first gives each ring's vertices under a
// running arc number, the second lists for each polygon the numbers of its arcs. Nothing but that
// number ties them together, so both passes must walk polygons and rings in the same order. The
// file is complete before any timing starts.
void PutReal(std::string& text, double value) {
    char field[32];
    // Pads to 14 characters, the sign's place included: 1234.5 becomes " 1.2345000E+03". Fields
    // follow each other with no separator, so the width is what keeps them apart.
    std::snprintf(field, sizeof field, "%14.7E", value);
    text += field;
}

// Right-aligns in ten columns, again with no separator. Ten is a minimum: a longer number would
// widen its line and shift the fields after it.
void PutInt(std::string& text, long value) {
    // Room for any long, sign and all.
    char field[24];
    std::snprintf(field, sizeof field, "%10ld", value);
    text += field;
}

bool WriteCoverage(const std::string& path, const std::vector<TpolyXyValues>& polygons) {
    std::string text = "EXP  0 /BENCH/GRID.E00\nARC  2\n";
    long arc = 0;
    for (const TpolyXyValues& rings : polygons) {
        for (const Txyvalues& ring : rings) {
            // The arc number also serves as from and to node, so each closed ring starts and ends
            // at a node of its own. The 1 and 2 are the same for every arc; which polygon a ring
            // belongs to is told by the PAL section alone.
            ++arc;
            PutInt(text, arc);
            PutInt(text, arc);
            PutInt(text, arc);
            PutInt(text, arc);
            PutInt(text, 1);
            PutInt(text, 2);
            PutInt(text, static_cast<long>(ring.size()));
            text += '\n';
            for (size_t i = 0; i < ring.size(); ++i) {
                PutReal(text, ring[i].x);
                PutReal(text, ring[i].y);
                // Two vertices to a line, and the last line is closed even when half full: five
                // vertices give lines of 2, 2 and 1.
                if (i % 2 == 1 || i + 1 == ring.size())
                    text += '\n';
            }
        }
    }
    text += "        -1         0         0         0         0         0         0\nPAL  2\n";
    // Numbering starts again so that the second pass gives each ring the number it had in the
    // first.
    arc = 0;
    for (const TpolyXyValues& rings : polygons) {
        // One entry for each ring plus a zero entry between neighbours: three rings give 3 + 2 =
        // 5. The polygon must have a ring, as the unsigned sum would wrap at zero.
        const size_t entries = 2 * rings.size() - 1;
        PutInt(text, static_cast<long>(entries));
        for (int i = 0; i < 4; ++i)
            PutReal(text, 0);
        text += '\n';
        size_t written = 0;
        for (size_t r = 0; r < rings.size(); ++r) {
            // The zero entry marks where one ring ends and the next, a hole, begins. It counts
            // towards the two entries a line holds, like an arc entry.
            if (r > 0) {
                text += "         0         0         0";
                if (++written % 2 == 0)
                    text += '\n';
            }
            ++arc;
            PutInt(text, arc);
            PutInt(text, arc);
            PutInt(text, 1);
            if (++written % 2 == 0)
                text += '\n';
        }
        // The total 2n - 1 is odd, so the last line always holds a single entry and is ended here.
        if (written % 2 == 1)
            text += '\n';
    }
    text += "        -1         0         0         0         0 0.0000000E+00 0.0000000E+00\nEOS\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    const std::string shapefile =
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data/polygons.shp";
    const std::string scratch = platform::SystemTempFolder() + "kt-e00-bench/";
    platform::MakeFolder(scratch);
    const auto polygons = seededpolygons::Load(shapefile, scratch);
    if (!polygons || polygons->empty()) {
        std::printf("%s: missing, unreadable or ogr2ogr absent (make the benchmark data first)\n",
                    shapefile.c_str());
        return 1;
    }
    const std::string coverage = scratch + "grid.e00";
    if (!WriteCoverage(coverage, *polygons))
        return 1;
    const size_t vertices = seededpolygons::VertexCount(*polygons);
    size_t read = 0;
    const double ours = benchtiming::BestSeconds(3, [&] {
        av_file::TvectorFile front;
        front.Open(coverage);
        read = 0;
        while (front.NextObjectInBox(0, 0, 0, 0))
            ++read;
    });
    double peer = 1e300;
    for (int round = 0; round < 3; ++round) {
        // Only the PAL layer is converted, so the peer delivers assembled polygons, as our reader
        // does, and not bare arcs.
        const double seconds = seededpolygons::OgrConvertSeconds(coverage, "PAL", scratch + "grid_pal.csv");
        if (seconds >= 0)
            peer = std::min(peer, seconds);
    }
    std::printf("E00 grid coverage of %zu polygons, %zu vertices (best of 3)\n", polygons->size(), vertices);
    std::printf("  ours (extents + every polygon)  %9.3f s  %10.0f polygons/s  (%zu read)\n", ours,
                read / ours, read);
    if (peer < 1e300) {
        std::printf("  ogr2ogr PAL -> CSV              %9.3f s  %10.0f polygons/s\n", peer,
                    polygons->size() / peer);
        std::printf("  ratio ogr2ogr / ours (time)     %9.2f\n", peer / ours);
        benchtiming::PrintRatio("e00-read", ours, peer);
    } else {
        std::printf("  ogr2ogr failed on the coverage\n");
    }
    return 0;
}
