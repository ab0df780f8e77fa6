// SPDX-License-Identifier: GPL-3.0-or-later
// The SVG page writer over a page of a million metafile records (polylines and polygons of the
// recording canvas, a pen or brush now and then, texts), beside emf2svg-conv on the same ".emf".
//   Svg_bench
#include "BestTime.h"
#include "RatioLine.h"
#include "base/bbase.h"
#include "layout/nSvg.h"
#include "platform/Process.h"
#include "styles/nEmf.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Records one synthetic page, saves it as a metafile and times our writer and then the peer on
// that same file. The exit code is 1 when the page cannot be saved or the peer is not found.
int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment. The variable must be
    // set before QApplication is constructed, which reads it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-svg-bench";
    std::filesystem::create_directories(folder);
    const std::string scratch = folder.string() + "/";
    SetTempFolder(scratch);
    const std::string page = scratch + "page.emf";
    {
        Temf emf;
        emf.SetWidthMm(841);
        emf.SetHeightMm(1189);
        TmyCanvas& canvas = emf.Canvas();
        for (int record = 0; record < 1000000; ++record) {
            // The strides scatter the records over the page and repeat on every run. Record 217,
            // for example, has x = 8029 % 8000 = 29.
            const int x = (record * 37) % 8000;
            const int y = (record * 91) % 11000;
            if (record % 50 == 0)
                canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid,
                                                       platform::RgbColour(record % 256, 128, 64)});
            // Multiples of 500 are even, so the 2,000 texts replace polygons only, leaving 498,000
            // polygons and 500,000 polylines.
            if (record % 500 == 0) {
                canvas.TextOut(x, y, "label " + std::to_string(record));
                continue;
            }
            // Four corners of a 40 by 30 box. The polyline gets the same four points without the
            // first repeated, so it has three sides.
            const platform::CanvasPoint points[] = {{x, y}, {x + 40, y}, {x + 40, y + 30}, {x, y + 30}};
            if (record % 2 == 0)
                canvas.Polygon(points, 4);
            else
                canvas.Polyline(points, 4);
        }
        emf.CloseCanvas();
        if (!emf.SaveToFile(page)) {
            std::fprintf(stderr, "Svg_bench: %s\n", emf.FileError().c_str());
            return 1;
        }
    }
    // A new writer is made in each round, and the time covers the way from the metafile to the
    // saved SVG, as the peer's run does.
    const double ours = benchtiming::BestSeconds(3, [&] {
        Tsvg writer;
        writer.Create(page);
        writer.Write();
        writer.SaveAs(scratch + "ours.svg");
    });
    std::printf("our SVG writer: %.3f s\n", ours);
    const std::string peer = platform::ResolveProgram("emf2svg-conv");
    // Our own figure is already printed here, so a missing peer costs only the ratio.
    if (peer.empty()) {
        std::fprintf(stderr, "Svg_bench: emf2svg-conv is not installed\n");
        return 1;
    }
    const double theirs = benchtiming::BestSeconds(3, [&] {
        platform::RunToEnd(peer, {"-i", page, "-o", scratch + "peer.svg"}, 600000);
    });
    std::printf("emf2svg-conv: %.3f s\n", theirs);
    benchtiming::PrintRatio("Svg_vs_emf2svg", ours, theirs);
    std::filesystem::remove_all(folder);
    return 0;
}
