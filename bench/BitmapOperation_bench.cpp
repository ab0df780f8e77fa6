// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap utilities on the seeded colour image (rgb.tif of $TMPDIR/kt-peers/data unless
// another is given):
//   - Convert multiple files: 20 copies of a 4000 x 4000 cut of the image converted to JPEG with
//     world files, one `BitmapOperation` each, beside `gdal_translate -of JPEG -co WORLDFILE=YES`
//     on the same files;
//   - the calibration view's redraw: one frame of a 1000 x 800 view of the whole image at zoom 1,
//     1/8 and 1/64 (the large-image drawing, to set beside LargeBitmap_bench's figures).
//   BitmapOperation_bench [rgb.tif]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "raster/BitmapUtilities.h"
#include "raster/LargeBitmap.h"

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kCopies = 20;
constexpr int kSide = 4000;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string source = argc > 1 ? argv[1] : platform::SystemTempFolder() + "kt-peers/data/rgb.tif";
    if (!std::filesystem::exists(source)) {
        std::printf("no source image at %s\n", source.c_str());
        return 1;
    }
    if (platform::ResolveProgram("gdal_translate").empty()) {
        std::printf("gdal_translate is not installed\n");
        return 1;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "ktx-bitmap-operation-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "ours");
    std::filesystem::create_directories(folder / "peer");
    const std::string cut = (folder / "cut.tif").string();
    const std::string side = std::to_string(kSide);
    if (!platform::RunAndRead("gdal_translate", {"-q", "-srcwin", "0", "0", side, side, source, cut},
                              3600000)) {
        std::printf("the cut of %s failed\n", source.c_str());
        return 1;
    }
    std::vector<std::string> copies;
    for (int i = 0; i < kCopies; ++i) {
        const std::string copy = (folder / ("copy" + std::to_string(i) + ".tif")).string();
        std::filesystem::copy_file(cut, copy);
        copies.push_back(copy);
    }
    const auto target = [&](const char* side, size_t i) {
        return (folder / side / ("copy" + std::to_string(i) + ".jpg")).string();
    };

    benchtiming::ClosingLines closing;
    bool done = true;
    const double ours = benchtiming::BestSeconds(1, [&] {
        for (size_t i = 0; i < copies.size(); ++i)
            done =
                BitmapOperation(copies[i], target("ours", i), 22, 2, "", false) == TbitmapResult::Written &&
                done;
    });
    if (!done) {
        std::printf("a conversion failed\n");
        return 1;
    }
    bool ran = true;
    const double peer = benchtiming::BestSeconds(1, [&] {
        for (size_t i = 0; i < copies.size(); ++i)
            ran = platform::RunAndRead(
                      "gdal_translate",
                      {"-q", "-of", "JPEG", "-co", "WORLDFILE=YES", copies[i], target("peer", i)}, 3600000)
                      .has_value() &&
                  ran;
    });
    std::printf("  %d TIFFs of %d x %d to JPEG with world files: ours %.3f s, gdal_translate %.3f s\n",
                kCopies, kSide, kSide, ours, peer);
    if (ran)
        closing.Ratio("bitmap-convert-multiple", ours, peer);

    TLargeBitmap large;
    large.Open(source);
    if (large.IsOpen()) {
        QImage picture(1000, 800, QImage::Format_RGB32);
        for (const double zoom : {1.0, 1.0 / 8, 1.0 / 64}) {
            large.Zoom = zoom;
            const double seconds = benchtiming::BestSeconds(3, [&] {
                picture.fill(Qt::white);
                platform::PainterCanvas canvas(&picture);
                large.DrawView(canvas, picture.width(), picture.height());
            });
            std::printf("  calibration view frame at zoom 1/%g: %.4f s\n", 1 / zoom, seconds);
        }
    }
    std::filesystem::remove_all(folder);
    closing.Print();
    return 0;
}
