// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG 2000 images drawn and converted: the top-left size x size pixels of rgb.tif of
// $TMPDIR/kt-peers/data (the seeded benchmark data; 4,000 unless given) are written once by
// gdal_translate as a lossless JPEG 2000 file in tiles of 1024 (kept in $TMPDIR/kt-peers/jp2 for
// later runs). Then, the best of three runs counting,
//   - a view of 1920 x 1080 pixels centred on the image at the zooms 1, 1/4 and 1/16 (screen
//     pixels per image pixel) is drawn by `TLargeBitmap::DrawView`, opening the image each time
//     as a map redraw does, and by the peer, `gdal_translate -srcwin <the window> -outsize <its
//     size on the view>` into an uncompressed file;
//   - the whole image is converted into a BMP file by `ConvertEcwImage` and by
//     `gdal_translate -of BMP` (one run each).
// The times and the ratio (peer time over ours: above 1, ours is faster) are printed.
//   Jpeg2000_bench [size] [rgb.tif]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "raster/LargeBitmap.h"
#include "raster/eECW.h"

#include <QApplication>
#include <QImage>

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

bool RunPeer(const std::vector<std::string>& arguments) {
    return platform::RunAndRead("gdal_translate", arguments, 3600000).has_value();
}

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

std::vector<std::string> PeerView(int size, double zoom, const std::string& file, const std::string& out) {
    const double spanX = std::min<double>(size, kViewWidth / zoom);
    const double spanY = std::min<double>(size, kViewHeight / zoom);
    const auto left = static_cast<long>(std::floor(size / 2.0 - spanX / 2));
    const auto top = static_cast<long>(std::floor(size / 2.0 - spanY / 2));
    const auto width = static_cast<long>(std::lround(spanX)), height = static_cast<long>(std::lround(spanY));
    const long outWidth = std::max(1L, std::lround(width * zoom)),
               outHeight = std::max(1L, std::lround(height * zoom));
    return {"-q",
            "-of",
            "ENVI",
            "-srcwin",
            std::to_string(left),
            std::to_string(top),
            std::to_string(width),
            std::to_string(height),
            "-outsize",
            std::to_string(outWidth),
            std::to_string(outHeight),
            file,
            out};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int size = argc > 1 ? std::atoi(argv[1]) : 4000;
    const std::string temp = platform::WithTrailingSlash(platform::SystemTempFolder());
    const std::string source = argc > 2 ? argv[2] : temp + "kt-peers/data/rgb.tif";
    if (size < 1000 || size > 10000 || !std::filesystem::exists(source)) {
        std::printf("usage: Jpeg2000_bench [size 1000 to 10000] [rgb.tif]; %s is missing\n", source.c_str());
        return 1;
    }
    if (!RunPeer({"--version"})) {
        std::printf("gdal_translate is needed (scripts/install-deps)\n");
        return 1;
    }
    const std::string folder = temp + "kt-peers/jp2/";
    std::filesystem::create_directories(folder);
    const std::string sizeText = std::to_string(size);
    const std::string jp2 = folder + "image" + sizeText + ".jp2";
    if (!std::filesystem::exists(jp2) &&
        !RunPeer({"-q", "-of", "JP2OpenJPEG", "-srcwin", "0", "0", sizeText, sizeText, "-co",
                  "REVERSIBLE=YES", "-co", "QUALITY=100", "-co", "BLOCKXSIZE=1024", "-co", "BLOCKYSIZE=1024",
                  source, jp2})) {
        std::printf("%s cannot be made\n", jp2.c_str());
        return 1;
    }
    std::printf("%d x %d pixels, lossless JPEG 2000 in tiles of 1024 (%.1f MB), view %d x %d\n", size, size,
                std::filesystem::file_size(jp2) / 1e6, kViewWidth, kViewHeight);
    const std::string out = folder + "peer-view.raw";
    QImage view(kViewWidth, kViewHeight, QImage::Format_RGB32);
    benchtiming::ClosingLines closing;
    for (const double zoom : {1.0, 1.0 / 4, 1.0 / 16}) {
        bool drawn = true, ran = true;
        const double ours = benchtiming::BestSeconds(3, [&] { drawn = DrawOurs(jp2, zoom, view) && drawn; });
        const double peer =
            benchtiming::BestSeconds(3, [&] { ran = RunPeer(PeerView(size, zoom, jp2, out)) && ran; });
        std::printf("  view at zoom 1/%-3.0f ours %7.3f s%s   gdal_translate %7.3f s%s   ratio %5.2f\n",
                    1 / zoom, ours, drawn ? "" : " (failed)", peer, ran ? "" : " (failed)", peer / ours);
        if (drawn && ran)
            closing.Ratio("jp2-view-" + std::to_string(static_cast<int>(1 / zoom)), ours, peer);
    }
    const std::string ourBmp = folder + "ours.bmp";
    const std::string peerBmp = folder + "peer.bmp";
    bool converted = true, ran = true;
    const double ours = benchtiming::BestSeconds(1, [&] { converted = ConvertEcwImage(jp2, ourBmp, 0); });
    const double peer = benchtiming::BestSeconds(1, [&] {
        ran = RunPeer({"-q", "-of", "BMP", jp2, peerBmp});
    });
    std::printf("  whole image to BMP  ours %7.3f s%s   gdal_translate %7.3f s%s   ratio %5.2f\n", ours,
                converted ? "" : " (failed)", peer, ran ? "" : " (failed)", peer / ours);
    if (converted && ran)
        closing.Ratio("jp2-to-bmp", ours, peer);
    for (const std::string& file : {out, folder + "peer-view.hdr", ourBmp, peerBmp, peerBmp + ".aux.xml"})
        std::filesystem::remove(file);
    closing.Print();
    return 0;
}
