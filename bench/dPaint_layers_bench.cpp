// SPDX-License-Identifier: GPL-3.0-or-later
// Projects of many layers whose files are not there (1,000, 10,000 and 100,000 layers unless
// told), drawn with `DrawProjectLayers` on a small image: the time of each, the time per layer,
// which stays the same as the layer count grows when drawing costs no more than the layers, and
// the work files left in the temporary folder. The projects are written first and drawn once
// their folder has not changed for a few seconds, as a project's folder usually has not when it
// is opened. No other tool draws these projects, so the
// figure stands beside the goal of 100,000 layers in 2 s, and the ratio is the goal's time over
// ours (above 1 the goal is met).
//   dPaint_layers_bench [layers...]
#include "BestTime.h"
#include "RatioLine.h"

#include "base/bbase.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "render/dPaint.h"
#include "styles/nStyleWrite.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;
constexpr double kGoalSeconds = 2.0;
constexpr int kGoalLayers = 100000;

// A project of `layers` layers, each naming one drawing file of its own that does not exist.
std::string WriteProject(const std::string& folder, int layers, const std::string& styles) {
    const std::string path = folder + "layers" + std::to_string(layers) + ".geo";
    std::ofstream text(path);
    text << "[Project]\ntype=map\n[Map]\nlayers=" << layers
         << "\nmetres per pixel=1\ncentre x=100\ncentre y=75\npixels per mm=4\nstyle set=" << styles << "\n";
    for (int layer = 1; layer <= layers; ++layer) {
        text << "[Map-layer " << layer << "]\nfile type=dra\nfiles=1\nfile 1=missing" << layer
             << ".dra\nstyles=" << styles << "\nstyle choice=internal\n";
    }
    return path;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty())
        counts = {1000, 10000, kGoalLayers};

    QTemporaryDir projects;
    QTemporaryDir scratch;
    const std::string folder = projects.path().toStdString() + "/";
    const std::string temporary = scratch.path().toStdString() + "/";
    SetTempFolder(temporary);
    const std::string styles = folder + "layers.stl";
    if (!WriteDefaultStyleSet(styles, 4)) {
        std::fprintf(stderr, "cannot write the style set\n");
        return 1;
    }
    std::vector<std::string> paths;
    for (const int layers : counts)
        paths.push_back(WriteProject(folder, layers, styles));
    // A project's folder has not just changed when it is drawn: the look-up of missing names
    // lists a folder afresh while it changed in the last seconds.
    QThread::sleep(4);

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    double goalSeconds = 0;
    std::printf("%8s %10s %14s %12s\n", "layers", "seconds", "us per layer", "work files");
    for (size_t i = 0; i < counts.size(); ++i) {
        const int layers = counts[i];
        const std::string& project = paths[i];
        const double seconds = benchtiming::BestSeconds(layers >= kGoalLayers ? 1 : 3, [&]() {
            image.fill(Qt::white);
            platform::PainterCanvas canvas(&image);
            DrawProjectLayers(canvas, project, {0, 0, kWidth, kHeight}, 0, 0, kWidth, kHeight, 1, 4, 0, true,
                              "", nullptr);
        });
        const size_t left = platform::FolderEntries(temporary).size();
        std::printf("%8d %10.3f %14.2f %12zu\n", layers, seconds, seconds * 1e6 / layers, left);
        if (layers == kGoalLayers)
            goalSeconds = seconds;
    }
    if (goalSeconds > 0) {
        std::printf("goal: %d layers in %.1f s; ours %.3f s; ratio goal / ours %.2f\n", kGoalLayers,
                    kGoalSeconds, goalSeconds, kGoalSeconds / goalSeconds);
        // No other tool draws these projects: the time beside the goal's.
        benchtiming::PrintRatio("layers-drawn", goalSeconds, kGoalSeconds);
    }
    return 0;
}
