// SPDX-License-Identifier: GPL-3.0-or-later
// Saving an image georeferenced by control points: rgb.tif of $TMPDIR/kt-peers/data (the seeded
// benchmark data, 10,000 x 10,000 RGB) gets four control points whose world positions turn it by
// 17 degrees, scale it by 2 and shift it. The save that the georeferencing form runs on OK (the
// similarity fit, the turn into its bounding box, the calibrated GeoTIFF) is timed beside the
// peer, `gdal_translate -gcp` with the same four points followed by `gdalwarp -order 1 -r near`,
// the best of two runs counting. The ratio (our time over the peer's: below 1, ours is faster)
// is printed.
//   RectifyByControlPoints_bench [rgb.tif]
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "raster/ImageFacts.h"
#include "raster/TDlgRMS.h"
#include "surface/nDlgCalib.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

bool RunPeer(const std::string& tool, const std::vector<std::string>& arguments) {
    const std::string path = platform::ResolveProgram(tool);
    if (path.empty())
        return false;
    const auto status = platform::RunToEnd(path, arguments, 30 * 60 * 1000);
    return status && *status == 0;
}

// The calibration choice answered with GeoTIFF tags whenever it shows.
void AnswerCalibrationWithGeoTiff(QTimer& timer) {
    QObject::connect(&timer, &QTimer::timeout, [] {
        auto* dialog = dynamic_cast<TKTdlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        if (auto* choice = dynamic_cast<TDlgCalib*>(dialog->HostedFrame)) {
            choice->GeoTiffButton->setChecked(true);
            dialog->OKBut->click();
        }
    });
    timer.start(5);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string temp = platform::WithTrailingSlash(platform::SystemTempFolder());
    const std::string source = argc > 1 ? argv[1] : temp + "kt-peers/data/rgb.tif";
    if (!std::filesystem::exists(source)) {
        std::printf("usage: RectifyByControlPoints_bench [rgb.tif]; %s is missing\n", source.c_str());
        return 1;
    }
    if (!RunPeer("gdalwarp", {"--version"}) || !RunPeer("gdal_translate", {"--version"})) {
        std::printf("gdal_translate and gdalwarp are needed (scripts/install-deps)\n");
        return 1;
    }
    const std::string folder = temp + "kt-peers/rectify/";
    std::filesystem::create_directories(folder);
    SetTempFolder(folder);
    int32_t width = 0, height = 0, bits = 0;
    ImageSizeAndKind(source, width, height, bits);
    if (width <= 0 || height <= 0) {
        std::printf("%s cannot be read\n", source.c_str());
        return 1;
    }

    const double turn = 17 * std::numbers::pi / 180, scale = 2, shiftX = 400000, shiftY = 100000;
    const double pixels[4][2] = {{0.1, 0.1}, {0.9, 0.15}, {0.85, 0.9}, {0.2, 0.8}};
    std::vector<refPt> points(4);
    std::vector<std::string> translate = {"-q", "-of", "GTiff"};
    for (int i = 0; i < 4; ++i) {
        refPt& point = points[i];
        point.name = std::string(1, static_cast<char>('A' + i));
        point.imageX = point.fitImageX = pixels[i][0] * width;
        point.imageY = point.fitImageY = pixels[i][1] * height;
        point.worldX = scale * (point.imageX * std::cos(turn) + point.imageY * std::sin(turn)) + shiftX;
        point.worldY = scale * (-point.imageX * std::sin(turn) + point.imageY * std::cos(turn)) + shiftY;
        translate.push_back("-gcp");
        for (double value : {point.imageX, height - point.imageY, point.worldX, point.worldY})
            translate.push_back(std::to_string(value));
    }
    const std::string withPoints = folder + "gcps.tif", peerTarget = folder + "peer.tif";
    translate.push_back(source);
    translate.push_back(withPoints);
    const std::string ourTarget = folder + "ours.tif";

    QTimer answer;
    AnswerCalibrationWithGeoTiff(answer);
    bool oursSaved = true;
    const double ours = benchtiming::BestSeconds(2, [&] {
        TsimilarityFit fit;
        std::string error;
        oursSaved = oursSaved && FitSimilarity(points, fit) == TfitOutcome::Fitted &&
                    SaveRectified(source, points, fit, ourTarget, error) == TrectifyOutcome::Saved;
        if (!error.empty())
            std::printf("ours: %s\n", error.c_str());
    });
    bool peerSaved = true;
    const double peer = benchtiming::BestSeconds(2, [&] {
        std::filesystem::remove(peerTarget);
        peerSaved = peerSaved && RunPeer("gdal_translate", translate) &&
                    RunPeer("gdalwarp", {"-q", "-order", "1", "-r", "near", withPoints, peerTarget});
    });
    std::printf("rectified %d x %d turned by 17 degrees: ours %.2f s, gdal_translate + gdalwarp %.2f s\n",
                width, height, ours, peer);
    if (oursSaved && peerSaved)
        benchtiming::PrintRatio("rectify-control-points", ours, peer);
    std::filesystem::remove(ourTarget);
    std::filesystem::remove(peerTarget);
    std::filesystem::remove(withPoints);
    return oursSaved && peerSaved ? 0 : 1;
}
