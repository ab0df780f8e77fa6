// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing views of a large image window by window: rgb.tif of $TMPDIR/kt-peers/data (the seeded
// benchmark data) is enlarged by gdal_translate to size x size pixels (20,000 unless given) as
// an uncompressed TIFF in tiles of 256 and as a BMP, kept in $TMPDIR/kt-peers/large-images for
// later runs. A view of 1920 x 1080 pixels centred on the image is then drawn at the zooms 1,
// 1/2, 1/8, 1/16 and 1/64 (screen pixels per image pixel)
//   - by `TLargeBitmap::DrawView` onto a 1920 x 1080 bitmap, opening the image each time, as a
//     map redraw does: once as it draws by default (a shrunk view averages every pixel under
//     each canvas pixel) and once with the marker file that makes blocks stretch straight in
//     colour-on-colour mode (a shrunk view reads only the rows under the canvas rows' centres);
//   - by the peer, `gdal_translate -srcwin <the window in the image> -outsize <its size on the
//     view>` into an uncompressed file, the work GDAL does for the same view: once as it comes
//     (nearest pixels: a shrunk view reads only the rows it samples) and once with `-r average`,
//     which averages every pixel under the view as our half-tone shrink does,
// the best of three runs counting. The times, the ratios (peer time over ours: above 1, ours is
// faster; averaged beside `-r average`, sampled beside the plain run, and averaged beside the
// plain run) and the peak memory of this process and of the largest peer run are printed: ours
// stays far below the image's size, as only the rows under the view are read, a block at a time.
//   LargeBitmap_bench [size] [rgb.tif]
#include "base/nOS.h"
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "raster/LargeBitmap.h"

#include <QGuiApplication>
#include <QImage>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;

bool RunPeer(const std::string& program, const std::vector<std::string>& arguments) {
    return platform::RunAndRead(program, arguments, 3600000).has_value();
}

double PeakMegabytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Draws the view; false when the image does not open or draw.
bool DrawOurs(const std::string& file, double zoom, QImage& view) {
    TLargeBitmap image;
    image.Open(file);
    if (!image.IsOpen())
        return false;
    image.OpaqueCopy = true;
    image.Zoom = zoom;
    view.fill(Qt::white);
    platform::PainterCanvas canvas(&view);
    return image.DrawView(canvas, kViewWidth, kViewHeight);
}

// The window of image pixels the view shows and the size it is drawn at, for the peer.
std::vector<std::string> PeerArguments(int size, double zoom, const std::string& file, const std::string& out,
                                       bool averaged) {
    const double spanX = std::min<double>(size, kViewWidth / zoom);
    const double spanY = std::min<double>(size, kViewHeight / zoom);
    const auto left = static_cast<long>(std::floor(size / 2.0 - spanX / 2));
    const auto top = static_cast<long>(std::floor(size / 2.0 - spanY / 2));
    const auto width = static_cast<long>(std::lround(spanX)), height = static_cast<long>(std::lround(spanY));
    const long outWidth = std::max(1L, std::lround(width * zoom)),
               outHeight = std::max(1L, std::lround(height * zoom));
    std::vector<std::string> arguments{"-q", "-of", "ENVI"};
    if (averaged)
        arguments.insert(arguments.end(), {"-r", "average"});
    arguments.insert(arguments.end(), {"-srcwin", std::to_string(left), std::to_string(top),
                                       std::to_string(width), std::to_string(height), "-outsize",
                                       std::to_string(outWidth), std::to_string(outHeight), file, out});
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int size = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::string temp = platform::WithTrailingSlash(platform::SystemTempFolder());
    const std::string source = argc > 2 ? argv[2] : temp + "kt-peers/data/rgb.tif";
    if (size < 2000 || !std::filesystem::exists(source)) {
        std::printf("usage: LargeBitmap_bench [size of at least 2000] [rgb.tif]; %s is missing\n",
                    source.c_str());
        return 1;
    }
    if (!RunPeer("gdal_translate", {"--version"})) {
        std::printf("gdal_translate is needed (scripts/install-deps)\n");
        return 1;
    }
    const std::string folder = temp + "kt-peers/large-images/";
    std::filesystem::create_directories(folder);
    const std::string tiled = folder + "tiled" + std::to_string(size) + ".tif";
    const std::string bitmap = folder + "image" + std::to_string(size) + ".bmp";
    const std::string out = folder + "peer-view.raw";
    const std::string sizeText = std::to_string(size);
    if (!std::filesystem::exists(tiled) &&
        !RunPeer("gdal_translate",
                 {"-q", "-outsize", sizeText, sizeText, "-co", "TILED=YES", "-co", "BLOCKXSIZE=256", "-co",
                  "BLOCKYSIZE=256", "-co", "COMPRESS=NONE", source, tiled})) {
        std::printf("%s cannot be made\n", tiled.c_str());
        return 1;
    }
    if (!std::filesystem::exists(bitmap) && !RunPeer("gdal_translate", {"-q", "-of", "BMP", tiled, bitmap})) {
        std::printf("%s cannot be made\n", bitmap.c_str());
        return 1;
    }
    std::printf("%d x %d pixels, 24-bit (%.0f MB a file), view %d x %d\n", size, size,
                3.0 * size * size / 1e6, kViewWidth, kViewHeight);

    // The program folder holding the marker file, for the sampled runs.
    const std::string markerFolder = folder + "straight-stretch/";
    std::filesystem::create_directories(markerFolder);
    platform::ReplaceFileContent(markerFolder + TLargeBitmap::kStraightStretchMarker, "");
    nOS::Tos& os = nOS::EnsureOS();
    const std::string programFolder = os.ProgramFolder;

    QImage view(kViewWidth, kViewHeight, QImage::Format_RGB32);
    const double zooms[] = {1, 1.0 / 2, 1.0 / 8, 1.0 / 16, 1.0 / 64};
    benchtiming::ClosingLines closing;
    for (const auto& [label, image] : {std::pair{"tiled TIFF", tiled}, std::pair{"BMP", bitmap}}) {
        std::printf("%s\n", label);
        const std::string& file = image; // (lambdas do not capture structured bindings everywhere)
        for (const double zoom : zooms) {
            bool drawn = true;
            os.ProgramFolder = programFolder;
            const double ours =
                benchtiming::BestSeconds(3, [&] { drawn = DrawOurs(file, zoom, view) && drawn; });
            os.ProgramFolder = markerFolder;
            const double sampled =
                zoom < 1 ? benchtiming::BestSeconds(3, [&] { drawn = DrawOurs(file, zoom, view) && drawn; })
                         : ours;
            os.ProgramFolder = programFolder;
            bool ran = true;
            const double peer = benchtiming::BestSeconds(3, [&] {
                ran = RunPeer("gdal_translate", PeerArguments(size, zoom, file, out, false)) && ran;
            });
            const double averaged =
                zoom < 1
                    ? benchtiming::BestSeconds(
                          3,
                          [&] {
                              ran = RunPeer("gdal_translate", PeerArguments(size, zoom, file, out, true)) &&
                                    ran;
                          })
                    : peer;
            std::printf(
                "  zoom 1/%-3.0f averaged %6.3f s, gdal_translate -r average %6.3f s (ratio %5.2f); sampled "
                "%6.3f s, gdal_translate %6.3f s (ratio %5.2f); averaged beside plain: ratio %5.2f%s%s\n",
                1 / zoom, ours, averaged, averaged / ours, sampled, peer, peer / sampled, peer / ours,
                drawn ? "" : " (a drawing failed)", ran ? "" : " (a peer run failed)");
            if (drawn && ran) {
                const std::string row = std::string(file == tiled ? "large-tiff-" : "large-bmp-") +
                                        std::to_string(static_cast<int>(1 / zoom));
                closing.Ratio(row, ours, averaged);
                if (zoom < 1)
                    closing.Ratio(row + "-sampled", sampled, peer);
            }
        }
    }
    std::printf("peak memory: ours %.0f MB, largest gdal_translate run %.0f MB\n", PeakMegabytes(RUSAGE_SELF),
                PeakMegabytes(RUSAGE_CHILDREN));
    std::filesystem::remove_all(markerFolder);
    std::filesystem::remove(out);
    std::filesystem::remove(folder + "peer-view.hdr");
    closing.Print();
    return 0;
}
