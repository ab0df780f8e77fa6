// SPDX-License-Identifier: GPL-3.0-or-later
// The mosaic on the seeded colour image (rgb.tif of $TMPDIR/kt-peers/data unless another is
// given): four 5000 x 5000 tiles cut from it, each with a world file, joined into one GeoTIFF by
// `TbmpMerge.Save`, beside `gdalbuildvrt` + `gdal_translate` on the same tiles.
//   TbmpMerge_bench [rgb.tif]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "raster/ImageCalibration.h"
#include "raster/TbmpMerge.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 5000;

} // namespace

int main(int argc, char** argv) {
    // Has to precede the application object, which chooses its platform on construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string source = argc > 1 ? argv[1] : platform::SystemTempFolder() + "kt-peers/data/rgb.tif";
    if (!std::filesystem::exists(source)) {
        std::printf("no source image at %s\n", source.c_str());
        return 1;
    }
    // Checked ahead of the cutting, so that a missing tool does not show up only after four large
    // tiles have been written.
    for (const char* tool : {"gdal_translate", "gdalbuildvrt"}) {
        if (platform::ResolveProgram(tool).empty()) {
            std::printf("%s is not installed\n", tool);
            return 1;
        }
    }
    // Holds the tiles and both mosaics. It is emptied first because a run that stops early leaves
    // its files here.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-mosaic-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string side = std::to_string(kSide);
    std::vector<std::string> tiles;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            // Row, then column: tile01.tif is the upper right tile.
            const std::string tile =
                (folder / ("tile" + std::to_string(row) + std::to_string(column) + ".tif")).string();
            // The window's offset is column first, then row, counted from the top left: row 1,
            // column 0 starts at pixel (0, 5000). Together the tiles cover the first 10000 x 10000
            // pixels of the source.
            if (!platform::RunAndRead("gdal_translate",
                                      {"-q", "-srcwin", std::to_string(column * kSide), std::to_string(row * kSide), side,
                                       side, source, tile},
                                      3600000)) {
                std::printf("the cut of %s failed\n", source.c_str());
                return 1;
            }
            // 1 metre pixels: the tiles side by side from (0, 0) at the bottom left.
            const double left = column * kSide, bottom = (1 - row) * kSide;
            // Image rows run down while ground y runs up, hence the 1 - row above. Tile (0, 1)
            // gets left 5000 and bottom 5000, and reaches to (10000, 10000); tile (1, 0) goes from
            // (0, 0) to (5000, 5000). With a wrong sign the two rows would change places in the
            // mosaic.
            if (!WriteWorldFile(tile, left, bottom, left + kSide, bottom + kSide, 1)) {
                std::printf("the world file of %s failed\n", tile.c_str());
                return 1;
            }
            // Both sides are given this one list, so they join the same files in the same order.
            tiles.push_back(tile);
        }
    }

    benchtiming::ClosingLines closing;
    bool saved = true;
    const double ours = benchtiming::BestSeconds(1, [&] {
        TbmpMerge merge;
        merge.calibrationMode = 3;
        // The call stands before the && so that every tile is added even after one has failed,
        // while a single failure still leaves saved false to the end. The Save below follows the
        // same pattern.
        for (const std::string& tile : tiles)
            saved = merge.AddFile(tile, "") && saved;
        saved = merge.Save((folder / "ours.tif").string()) && saved;
    });
    if (!saved) {
        std::printf("the mosaic failed\n");
        return 1;
    }
    bool ran = true;
    const double peer = benchtiming::BestSeconds(1, [&] {
        // gdalbuildvrt expects its output file first and the tiles after it.
        std::vector<std::string> arguments = {"-q", (folder / "peer.vrt").string()};
        arguments.insert(arguments.end(), tiles.begin(), tiles.end());
        // The VRT only describes how the tiles lie; the pixels are read and written by
        // gdal_translate. Only the two steps together do the work of one Save, so both are timed,
        // and the second runs only if the first succeeded.
        ran = platform::RunAndRead("gdalbuildvrt", arguments, 3600000).has_value() &&
              platform::RunAndRead("gdal_translate",
                                   {"-q", (folder / "peer.vrt").string(), (folder / "peer.tif").string()}, 3600000)
                  .has_value();
    });
    std::printf("  mosaic of 4 tiles of %d x %d: ours %.3f s, gdalbuildvrt + gdal_translate %.3f s\n", kSide, kSide,
                ours, peer);
    // The times are printed either way, but the ratio is kept back when a peer step failed.
    if (ran)
        closing.Ratio("mosaic-four-tiles", ours, peer);
    // Everything to be measured is finished by now, so tiles and results can go; the closing lines
    // need no files.
    std::filesystem::remove_all(folder);
    closing.Print();
    return 0;
}
