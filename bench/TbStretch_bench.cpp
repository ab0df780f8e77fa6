// SPDX-License-Identifier: GPL-3.0-or-later
// The four-corner stretch of a 5000 x 5000 cut of the seeded colour image (rgb.tif of
// $TMPDIR/kt-peers/data unless another is given) to a slightly turned quadrilateral at 1 metre
// per pixel, beside `gdal_translate -gcp` (the four corners) + `gdalwarp -order 1`.
//   TbStretch_bench [rgb.tif]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "raster/TbStretch.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 5000;

// Writes a coordinate as a whole number, 5300 rather than 5300.000000. Any fraction would be
// dropped, which costs nothing as long as the corners below are whole metres.
std::string Text(double value) {
    return std::to_string(static_cast<long long>(value));
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when the application object is built, so this has to be set first; no
    // display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string source = argc > 1 ? argv[1] : platform::SystemTempFolder() + "kt-peers/data/rgb.tif";
    if (!std::filesystem::exists(source)) {
        std::printf("no source image at %s\n", source.c_str());
        return 1;
    }
    // Both tools are looked for before any work is done, so a missing one ends the run with the
    // scratch folder untouched.
    for (const char* tool : {"gdal_translate", "gdalwarp"}) {
        if (platform::ResolveProgram(tool).empty()) {
            std::printf("%s is not installed\n", tool);
            return 1;
        }
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-stretch-bench";
    // The early returns below leave their files behind; they are cleared here at the next start.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string side = std::to_string(kSide);
    const std::string cut = (folder / "cut.tif").string();
    // The window is given as column offset, row offset, width and height. The cut is made once,
    // outside both timings, and both sides read the same file.
    if (!platform::RunAndRead("gdal_translate", {"-q", "-srcwin", "0", "0", side, side, source, cut}, 3600000)) {
        std::printf("the cut of %s failed\n", source.c_str());
        return 1;
    }
    // Ground corners: top left, top right, bottom right, bottom left.
    const double corners[4][2] = {{0, 5000}, {5300, 5400}, {5600, 300}, {200, 0}};

    benchtiming::ClosingLines closing;
    bool saved = true;
    const double ours = benchtiming::BestSeconds(1, [&] {
        TbStretch stretch;
        saved = stretch.Open(cut);
        for (int i = 0; i < 4; ++i)
            stretch.corners[static_cast<size_t>(i)] = QPointF(corners[i][0], corners[i][1]);
        // The extent is computed only after all four corners are set. The chain that follows stops
        // at the first step that fails, and a failed Open skips all of it.
        stretch.ComputeExtent();
        saved = saved && stretch.PrepareBitmap() && stretch.Stretch([](int, int) { return true; }) &&
                stretch.SaveResult((folder / "ours.tif").string());
    });
    if (!saved) {
        std::printf("the stretch failed\n");
        return 1;
    }
    bool ran = true;
    const double peer = benchtiming::BestSeconds(1, [&] {
        const std::string placed = (folder / "gcps.tif").string();
        // Listed in the same order as the ground corners, with rows counted downwards: pixel
        // (5000, 0), the top right, goes with ground (5300, 5400). Changing the order of one list
        // without the other would twist the image.
        const std::vector<std::string> pixels[4] = {{"0", "0"}, {side, "0"}, {side, side}, {"0", side}};
        std::vector<std::string> arguments = {"-q"};
        // Each control point is passed as column, row, ground x and ground y.
        for (int i = 0; i < 4; ++i) {
            arguments.insert(arguments.end(), {"-gcp", pixels[i][0], pixels[i][1], Text(corners[i][0]),
                                               Text(corners[i][1])});
        }
        arguments.insert(arguments.end(), {cut, placed});
        // gdalwarp reads the file that gdal_translate has just placed, so it runs only if that
        // step succeeded. Order 1 fits one affine transformation to the four points, and -tr sets
        // pixels of 1 metre. The peer's time covers both programs, their start included.
        ran = platform::RunAndRead("gdal_translate", arguments, 3600000).has_value() &&
              platform::RunAndRead("gdalwarp", {"-q", "-order", "1", "-tr", "1", "1", "-dstnodata", "255", placed,
                                                (folder / "peer.tif").string()},
                                   3600000)
                  .has_value();
    });
    std::printf("  four-corner stretch of %d x %d: ours %.3f s, gdal_translate -gcp + gdalwarp %.3f s\n", kSide,
                kSide, ours, peer);
    // A failed peer gives no ratio, since the time of a broken run says nothing.
    if (ran)
        closing.Ratio("four-corner-stretch", ours, peer);
    std::filesystem::remove_all(folder);
    closing.Print();
    return 0;
}
