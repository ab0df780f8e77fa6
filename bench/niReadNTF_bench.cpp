// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a Land-Line NTF sheet: the seeded lines of the benchmark data (lines.shp of
// $TMPDIR/kt-peers/data, or the file given first) are written as the line records of a
// Land-Line-like NTF file (repeated to the given number of copies), which is then
//   - read through the vector front `Tvector` (the NTF converter) into a drawing file,
//   - read through the newer front `TvectorFile` (its Land-Line reader), object by object,
//   - converted by GDAL (`ogr2ogr -f "ESRI Shapefile"`), the peer,
// each three times, the best run counting. Objects per second and the ratios are printed.
//   niReadNTF_bench [lines.shp] [copies]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "bench/ShapePolylines.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "vector/av_file.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Pads with zeros to `width` and puts the sign in the first column: Digits(8, 5) gives "00008" and
// Digits(-45, 5) gives "-0045". A negative value so needs a leading zero to give up, and a value
// longer than `width` is not cut, which would shift the fields after it.
std::string Digits(int64_t value, size_t width) {
    std::string text = std::to_string(value < 0 ? -value : value);
    text.insert(0, text.size() < width ? width - text.size() : 0, '0');
    if (value < 0)
        text[0] = '-';
    return text;
}

// One record as 80-column lines: 76 characters of data a line, continuation lines "00".
void PutRecord(std::ofstream& out, int type, const std::string& data) {
    std::string descriptor = Digits(type, 2);
    size_t at = 0;
    // The body runs at least once, so empty data still makes a line. `at` moves on before the end
    // mark is chosen: 182 characters give lines of 76, 76 and 30 marked 1, 1 and 0, while exactly
    // 76 give one line marked 0.
    do {
        const std::string part = data.substr(at, 76);
        at += 76;
        out << descriptor << part << (at < data.size() ? "1%\r\n" : "0%\r\n");
        descriptor = "00";
    } while (at < data.size());
}

// Totals of what was written, over all copies; main takes the peer's objects per second from them,
// as ogr2ogr reports no count here.
struct Sheet {
    int64_t objects = 0;
    int64_t vertices = 0;
};

// Coordinates in centimetres from the origin, eight characters each.
Sheet WriteSheet(const std::string& path, const TpolyXyValues& lines, int copies) {
    double minX = 1e300, minY = 1e300;
    for (const Txyvalues& line : lines)
        for (const TxyRec& point : line) {
            minX = std::min(minX, point.x);
            minY = std::min(minY, point.y);
        }
    // Rounding the minimum down keeps each offset from the origin at zero or above. Eight digits
    // of centimetres then reach 999,999.99 units from the origin. `lines` must hold a point, or
    // the minimum stays at 1e300 and does not fit the integer.
    const int64_t originX = static_cast<int64_t>(std::floor(minX));
    const int64_t originY = static_cast<int64_t>(std::floor(minY));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    PutRecord(out, 1, std::string(54, ' ') + "2" + "0200");
    PutRecord(out, 2, "LAND-LINE.93        " + std::string(56, ' ') + "LL 1.0              " + "1999");
    PutRecord(out, 5, "0001" + std::string(30, ' ') + "Building outline\\");
    // The origin written here is the one subtracted from each point below, so both must change
    // together. The fields so far take 64 characters; the resize fills up to 180 with zeros, so
    // that the last nine-digit field starts right behind them.
    std::string section = "SU12NE    12" + Digits(8, 5) + "1" + Digits(10, 10) + Digits(8, 5) + "1" +
                          Digits(10, 10) + Digits(originX, 10) + Digits(originY, 10);
    section.resize(180, '0');
    PutRecord(out, 7, section + Digits(1250, 9));
    Sheet sheet;
    int id = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (const Txyvalues& line : lines) {
            ++id;
            // The 21 record of the same line starts with the same six digits, which ties the two
            // together. The id runs on through the copies and wraps to stay six wide: 1,000,001 is
            // written as 000001.
            PutRecord(out, 23, Digits(id % 1000000, 6) + Digits(id % 1000000, 6) + "00" + "0001");
            // The vertex count has four digits, so a line of more than 9999 vertices would push
            // its coordinates out of their columns.
            std::string geometry =
                Digits(id % 1000000, 6) + "2" + Digits(static_cast<int64_t>(line.size()), 4);
            for (const TxyRec& point : line) {
                // Rounded to the nearest centimetre, not cut: with origin 412000, x = 412003.257
                // gives 325.7 and is written as 00000326. With y and the closing "0" each vertex
                // takes 17 characters.
                geometry += Digits(std::llround((point.x - originX) * 100), 8);
                geometry += Digits(std::llround((point.y - originY) * 100), 8);
                geometry += "0";
            }
            PutRecord(out, 21, geometry + "0");
            ++sheet.objects;
            sheet.vertices += static_cast<int64_t>(line.size());
        }
    }
    PutRecord(out, 99, "END OF VOLUME");
    return sheet;
}

// Counts the objects read, not those written, and returns 0 when either file cannot be opened. One
// object record is reused for the whole loop.
int64_t ThroughTvector(const std::string& ntf, const std::string& drawing) {
    Tvector in;
    Tvector out;
    if (!in.Open(ntf) || !out.CreateFile(drawing))
        return 0;
    auto obj = NewObjectRecord();
    int64_t read = 0;
    while (in.ReadObject(obj.get())) {
        out.WriteObject(obj.get());
        ++read;
    }
    // Closing belongs to the timed work, so whatever the drawing file still writes at its end
    // counts in our time.
    out.Close();
    in.Close();
    return read;
}

// A file that does not open gives 0, and Close is called in that case too.
int64_t ThroughTvectorFile(const std::string& ntf) {
    av_file::TvectorFile front;
    int64_t read = 0;
    if (front.Open(ntf))
        while (front.NextObjectInBox(0, 0, 0, 0))
            ++read;
    front.Close();
    return read;
}

} // namespace

int main(int argc, char** argv) {
    const std::string source =
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data/lines.shp";
    // Text that is not a number reads as 0 and is raised to one copy.
    const int copies = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const auto lines = benchdata::ReadPolylines(source);
    if (!lines || lines->empty()) {
        std::printf("cannot read the lines of %s (make the benchmark data first)\n", source.c_str());
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-ntf-bench";
    // The folder name is fixed, so leftovers of an earlier run are cleared first; two runs at the
    // same time would delete each other's files.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string ntf = (folder / "SU12NE.ntf").string();
    const Sheet sheet = WriteSheet(ntf, *lines, copies);
    // The size is complete here because the stream in WriteSheet was closed when that function
    // returned.
    const double megabytes = static_cast<double>(std::filesystem::file_size(ntf)) / 1e6;
    std::printf("%s: %lld lines, %lld vertices, %.1f MB (%d copies of %zu lines)\n", ntf.c_str(),
                static_cast<long long>(sheet.objects), static_cast<long long>(sheet.vertices), megabytes,
                copies, lines->size());

    int64_t read = 0;
    const double front =
        benchtiming::BestSeconds(3, [&] { read = ThroughTvector(ntf, (folder / "out.dra").string()); });
    std::printf("  Tvector NTF -> drawing file: %7.3f s, %9.0f objects/s, %6.1f MB/s (%lld objects)\n", front,
                read / front, megabytes / front, static_cast<long long>(read));
    const double newer = benchtiming::BestSeconds(3, [&] { read = ThroughTvectorFile(ntf); });
    std::printf("  TvectorFile, all objects:    %7.3f s, %9.0f objects/s, %6.1f MB/s (%lld objects)\n", newer,
                read / newer, megabytes / newer, static_cast<long long>(read));

    if (platform::ResolveProgram("ogr2ogr").empty()) {
        std::printf("  ogr2ogr: not installed\n");
        return 0;
    }
    bool converted = true;
    const double peer = benchtiming::BestSeconds(3, [&] {
        const std::string target = (folder / "ogr").string();
        // Each round converts into a folder that does not exist yet, since ogr2ogr would stop at
        // the output of the round before.
        std::filesystem::remove_all(target);
        converted =
            platform::RunAndRead("ogr2ogr", {"-f", "ESRI Shapefile", target, ntf, "LANDLINE_LINE"}, 600000)
                .has_value();
    });
    if (!converted) {
        std::printf("  ogr2ogr failed\n");
        return 0;
    }
    std::printf("  ogr2ogr NTF -> shapefile:    %7.3f s, %9.0f objects/s, %6.1f MB/s\n", peer,
                sheet.objects / peer, megabytes / peer);
    // Peer time over our time, the inverse of the MIF benchmark's ratio: 6 s against our 2 s
    // prints 3.00.
    std::printf("    ratio ogr2ogr / Tvector:   %5.2f (above 1: ours is faster)\n", peer / front);
    std::printf("    ratio ogr2ogr / TvectorFile: %5.2f\n", peer / newer);
    benchtiming::PrintRatio("import-ntf", front, peer);
    benchtiming::PrintRatio("newer-read-ntf", newer, peer);
    std::filesystem::remove_all(folder);
    return 0;
}
