// SPDX-License-Identifier: GPL-3.0-or-later
// Rubber sheeting at full size. A 5000 x 5000 RGB bitmap hangs under a 10 x 10 grid of 100 m
// cells whose nodes are moved by a smooth wave of up to 12 m; every source pixel is sent through
// `TrubberData::WarpPoint`, as the save of the bent image does (the best of two runs). The peer
// is `gdal_translate` with the 121 nodes as control points (pixel at rest -> moved position)
// followed by `gdalwarp -tps`. The ratio (our time over the peer's: below 1, ours is faster) is
// printed.
//
// Then `TrubberData::WarpDrawing` rewrites a live drawing of 100,000 five-vertex lines through
// the same grid; its time per object is printed beside the figure to compare it with, the time
// per edit that TliveLay_bench prints.
//   TRubSave_bench
#include "base/bbase.h"
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "raster/TrubberData.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"
#include "vector/btypes.h"

#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 5000;
constexpr int kObjects = 100000;

bool RunPeer(const std::string& tool, const std::vector<std::string>& arguments) {
    const std::string path = platform::ResolveProgram(tool);
    if (path.empty())
        return false;
    const auto status = platform::RunToEnd(path, arguments, 30 * 60 * 1000);
    return status && *status == 0;
}

// The grid over the image, every node moved by the wave.
void BuildSheet(TrubberData& sheet, const std::string& image) {
    sheet.cell = 100;
    sheet.centreX = 500000 + 500;
    sheet.centreY = 200000 - 500;
    sheet.SetView(1, sheet.centreX, sheet.centreY);
    sheet.BuildGrid(true);
    sheet.SetBitmap(image);
    sheet.bitmapFile.clear();
    for (int r = 0; r <= sheet.rows; ++r)
        for (int c = 0; c <= sheet.columns; ++c) {
            double x = 0, y = 0;
            sheet.BasePosition(sheet.FineNodes()[sheet.FineIndex(c, r)], true, x, y);
            sheet.selected = sheet.FineIndex(c, r);
            sheet.coarseSelected = false;
            sheet.DragTo(x + 12 * std::sin(c * 0.7 + r * 0.3), y + 9 * std::cos(c * 0.4 - r * 0.5));
        }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::string folder = platform::WithTrailingSlash(platform::SystemTempFolder()) + "kt-peers/rubber/";
    std::filesystem::create_directories(folder);
    SetTempFolder(folder);
    const std::string image = folder + "source.bmp";
    {
        QImage source(kSide, kSide, QImage::Format_RGB888);
        for (int y = 0; y < kSide; ++y) {
            uchar* line = source.scanLine(y);
            for (int x = 0; x < kSide; ++x) {
                line[3 * x] = static_cast<uchar>(x);
                line[3 * x + 1] = static_cast<uchar>(y);
                line[3 * x + 2] = static_cast<uchar>(x ^ y);
            }
        }
        if (!source.save(QString::fromStdString(image), "BMP")) {
            std::printf("%s cannot be written\n", image.c_str());
            return 1;
        }
    }
    TrubberData sheet;
    BuildSheet(sheet, image);
    if (!sheet.HasLiveBitmap()) {
        std::printf("%s cannot be read back\n", image.c_str());
        return 1;
    }

    double checksum = 0;
    const double ours = benchtiming::BestSeconds(2, [&] {
        double sum = 0;
        for (int row = 0; row < kSide; ++row)
            for (int column = 0; column < kSide; ++column) {
                double x = 0, y = 0;
                sheet.PixelToWorld(column, row, x, y);
                sheet.WarpPoint(x, y);
                sum += x - y;
            }
        checksum = sum;
    });
    std::printf("WarpPoint of %d x %d pixels: %.2f s (%.1f ns a pixel; checksum %.6g)\n", kSide, kSide, ours,
                ours * 1e9 / (double(kSide) * kSide), checksum);

    double peer = 0;
    if (RunPeer("gdal_translate", {"--version"}) && RunPeer("gdalwarp", {"--version"})) {
        std::vector<std::string> translate = {"-q", "-of", "GTiff"};
        for (int r = 0; r <= sheet.rows; ++r)
            for (int c = 0; c <= sheet.columns; ++c) {
                double restX = sheet.OriginX() + c * sheet.cell, restY = sheet.OriginY() + r * sheet.cell;
                double x = restX, y = restY;
                sheet.WarpPoint(x, y);
                const double column = (restX - sheet.OriginX()) / sheet.livePixelSize;
                const double row = (sheet.OriginY() + sheet.rows * sheet.cell - restY) / sheet.livePixelSize;
                translate.push_back("-gcp");
                for (double value : {column, row, x, y})
                    translate.push_back(std::to_string(value));
            }
        const std::string withPoints = folder + "gcps.tif", peerTarget = folder + "peer.tif";
        translate.push_back(image);
        translate.push_back(withPoints);
        bool saved = true;
        peer = benchtiming::BestSeconds(2, [&] {
            std::filesystem::remove(peerTarget);
            saved = saved && RunPeer("gdal_translate", translate) &&
                    RunPeer("gdalwarp", {"-q", "-tps", "-r", "near", withPoints, peerTarget});
        });
        std::printf("gdal_translate -gcp + gdalwarp -tps: %.2f s%s\n", peer, saved ? "" : " (failed)");
        if (!saved)
            peer = 0;
        std::filesystem::remove(withPoints);
        std::filesystem::remove(peerTarget);
    } else {
        std::printf("gdal_translate and gdalwarp are needed for the peer (scripts/install-deps)\n");
    }

    const std::string drawing = folder + "live.dra", warped = folder + "warped.dra";
    {
        draFileRecPtr out;
        if (!CreateDrawingFile(out, drawing))
            return 1;
        gobRecPtr line = NewObjectRecord();
        for (int i = 0; i < kObjects; ++i) {
            ClearObjectNodes(line.get());
            line->kind = ObjectLine;
            const double x = sheet.OriginX() + (i % 997) * 1.0, y = sheet.OriginY() + (i / 997) * 9.0;
            for (int v = 0; v < 5; ++v)
                AddObjectNode(line.get(), Real48(x + v * 3.0), Real48(y + v * 2.0));
            RecalcObjectExtents(line.get());
            WriteDrawingObject(out.get(), line.get());
        }
        CloseDrawingFile(out);
    }
    const auto start = std::chrono::steady_clock::now();
    const bool rewritten = sheet.WarpDrawing(drawing, warped);
    const double drawingSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "WarpDrawing of %d lines: %.2f s, %.4f ms an object%s (compare: TliveLay_bench's ms per edit)\n",
        kObjects, drawingSeconds, drawingSeconds * 1000 / kObjects, rewritten ? "" : " (failed)");
    std::filesystem::remove(drawing);
    std::filesystem::remove(warped);
    std::filesystem::remove(image);
    benchtiming::PrintRatio("rubber-warp-point", ours, peer);
    return 0;
}
