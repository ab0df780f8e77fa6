// SPDX-License-Identifier: GPL-3.0-or-later
// An A0 page (841 x 1189 mm) of ten furniture boxes (a title, two map boxes over the seeded
// polygons, a legend of 30 items, a framed map, a north point, a scale bar, a bitmap-free
// picture, a rich-text panel and a bulls eye) rendered at 10 pixels per millimetre: the page
// metafile of the render command played onto a picture, beside rsvg-convert of the same page
// as SVG at the same pixel size (the SVG made from the page metafile by emf2svg-conv). Then ten map boxes
// with their map images cached are drawn again onto a 1600 x 1000 panel, which must take under 10 ms,
// and the furniture stack of a map view paints its ten boxes from their bitmaps.
//   PageFurniture_bench [polygons.shp]   (else $KTX_BENCH_DATA/polygons.shp, else the data folder)
#include "BestTime.h"
#include "RatioLine.h"
#include "app/nMenuCommand.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "layout/nFurniture.h"
#include "layout/nFurnitureStack.h"
#include "platform/FileSystem.h"
#include "platform/MetafilePlayer.h"
#include "platform/Process.h"
#include "platform/WindowMessages.h"
#include "styles/nEmf.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The bounding box of a shapefile from its header (x min, y min, x max, y max at byte 36).
bool ShapeExtent(const std::string& path, double extent[4]) {
    std::ifstream in(path, std::ios::binary);
    char header[100];
    if (!in.read(header, sizeof header))
        return false;
    for (int k = 0; k < 4; ++k)
        std::memcpy(&extent[k], header + 36 + 8 * k, 8);
    return extent[2] > extent[0] && extent[3] > extent[1];
}

std::string Box(int n, const std::string& keys, double left, double top, double width, double height) {
    return "[Map-box " + std::to_string(n) + "]\nanchor=top left\nleft mm=" + std::to_string(left) +
           "\ntop mm=" + std::to_string(top) + "\nwidth mm=" + std::to_string(width) +
           "\nheight mm=" + std::to_string(height) + "\nborder style=narrow line\n" + keys;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    std::string shapes = argc > 1 ? argv[1] : "";
    if (shapes.empty()) {
        const char* folder = std::getenv("KTX_BENCH_DATA");
        const char* temp = std::getenv("TMPDIR");
        shapes = folder ? std::string(folder) + "/polygons.shp"
                        : std::string(temp ? temp : "/tmp") + "/kt-peers/data/polygons.shp";
    }
    double extent[4];
    if (!ShapeExtent(shapes, extent)) {
        std::fprintf(stderr, "PageFurniture_bench: %s cannot be read (make the benchmark data first)\n",
                     shapes.c_str());
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-page-furniture-bench";
    std::filesystem::create_directories(folder);
    const std::string scratch = folder.string() + "/";

    // The map project of the map boxes, and the page.
    const std::string map = scratch + "polygons.geo";
    std::ofstream(map) << "[project]\ntitle=Polygons\n[Map]\nlayers=1\nx min limit=" << extent[0]
                       << "\ny min limit=" << extent[1] << "\nx max limit=" << extent[2]
                       << "\ny max limit=" << extent[3] << "\n[Map-layer 1]\nname=Polygons\nfile type=SHP\n"
                       << "files=1\nfile 1=" << FileNamePart(shapes) << "\ndirectory=" << FolderPart(shapes)
                       << "\n";
    std::string legend = "[legend]\nitems=30\nwidth=120\n";
    for (int i = 1; i <= 30; ++i)
        legend += "item " + std::to_string(i) + "=" +
                  (i % 3 == 0   ? "line"
                   : i % 3 == 1 ? "polygon"
                                : "point") +
                  "," + std::to_string(i % 5) + ",Legend item number " + std::to_string(i) + "\n";
    const std::string page = scratch + "a0.geo";
    std::ofstream(page) << "[project]\ntype=page\npaper width=841\npaper height=1189\n[Map]\nboxes=10\n"
                        << "centre x=0\ncentre y=0\n"
                        << Box(1, "type=title\ntitle=The seeded polygons\ntext effect=6\n", 20, 20, 800, 80)
                        << Box(2, "type=geo\nfilename=" + map + "\n", 20, 120, 560, 560)
                        << Box(3, "type=location map\nfilename=" + map + "\n", 600, 120, 220, 220)
                        << Box(4, "type=legend\n", 600, 360, 220, 700)
                        << Box(5, "type=geo\nfilename=" + map + "\nframe-type=1\n", 20, 700, 560, 360)
                        << Box(6, "type=north\nnorth choice=2\n", 20, 1080, 80, 80)
                        << Box(7, "type=scale bar\nscale choice=2\n", 120, 1080, 300, 40)
                        << Box(8, "type=bulls eye\neye choice=1\n", 440, 1080, 80, 80)
                        << Box(9, "type=title\ntitle=Made with the seeded data\nbackground=translucent\n",
                               540, 1080, 280, 40)
                        << Box(10, "type=zoom\nfilename=" + map + "\nzoom=4\n", 540, 1130, 280, 50) << legend;
    FlushIniCache();

    // The main window's part: map boxes ask for their maps through command 1139.
    RegisterCommandMessages();
    platform::MessageWindow mainForm(
        "", [](uint32_t message, platform::MessageParam wParam, platform::MessageLong lParam) {
            if (message == InternalCommandMessage && static_cast<intptr_t>(wParam) == 1139)
                DrawForOutsideProcess(static_cast<int32_t>(lParam));
            return platform::MessageLong(0);
        });
    SetMainFormWindow(mainForm.Handle());

    const int width = 8410, height = 11890;
    const std::string emf = scratch + "a0.emf";
    const std::string process = TempFolder() + "process.ini";
    QImage picture;
    const double ours = benchtiming::BestSeconds(2, [&] {
        IniWriteText(process, "process", "source", page);
        IniWriteText(process, "process", "target", emf);
        IniWriteInteger(process, "process", "width", width);
        IniWriteInteger(process, "process", "height", height);
        IniWriteText(process, "process", "with labels", "no");
        IniWriteReal(process, "process", "res", 10);
        DrawForOutsideProcess(0);
        platform::EnhancedMetafile metafile;
        std::string message;
        if (metafile.LoadFromFile(emf, message))
            picture = platform::RenderMetafile(metafile, width, height);
    });
    std::printf("page:     %.3f s for the A0 page of ten boxes at 10 pixels per mm (%d x %d)\n", ours, width,
                height);

    // The same page as SVG for the peer: the page metafile turned into SVG by emf2svg-conv (not
    // timed), then rasterised by rsvg-convert at the same pixel size (timed).
    double peer = 0;
    const std::string converter = platform::ResolveProgram("emf2svg-conv");
    const std::string rasteriser = platform::ResolveProgram("rsvg-convert");
    const std::string svg = scratch + "a0.svg";
    if (!converter.empty() && !rasteriser.empty() &&
        platform::RunAndRead(converter, {"-i", emf, "-o", svg}, 600000)) {
        peer = benchtiming::BestSeconds(2, [&] {
            platform::RunAndRead(rasteriser,
                                 {"-w", std::to_string(width), "-h", std::to_string(height), "-b", "white",
                                  svg, "-o", scratch + "a0.png"},
                                 600000);
        });
        std::printf("peer:     %.3f s rsvg-convert of the page as SVG at the same size\n", peer);
    } else {
        std::printf("peer:     emf2svg-conv or rsvg-convert is not installed, no comparison\n");
    }

    // Ten map boxes on a panel, their map images cached by a first drawing.
    std::vector<std::unique_ptr<Tfurniture>> boxes;
    FurnitureState.currentFile = page;
    for (int n = 0; n < 10; ++n) {
        auto box = std::make_unique<Tfurniture>();
        box->number = 3;
        box->LoadFromSection(page, QRect(0, 0, 1600, 1000), 4);
        box->setGeometry(20 + (n % 5) * 310, 20 + (n / 5) * 480, 300, 460);
        box->ready = true;
        boxes.push_back(std::move(box));
    }
    QImage panel(1600, 1000, QImage::Format_RGB32);
    panel.fill(Qt::white);
    platform::PainterCanvas canvas(&panel);
    for (auto& box : boxes)
        box->Draw(canvas, true, 4);
    const double repaint = benchtiming::BestSeconds(5, [&] {
        for (auto& box : boxes)
            box->Draw(canvas, true, 4);
    });
    std::printf("panel:    %.2f ms to repaint ten cached map boxes (%s 10 ms)\n", repaint * 1000,
                repaint < 0.010 ? "under" : "NOT under");
    for (auto& box : boxes)
        box->DropMapImage();

    // The map panel's repaint of the furniture of a map view: ten boxes of the stack painted
    // from their bitmaps over the map picture (the first paint builds the bitmaps).
    const std::string view = scratch + "view.geo";
    {
        std::ofstream out(view);
        out << "[project]\ntype=map\n[Map]\nboxes=10\nmetres per pixel=2\ncentre x=0\ncentre y=0\n";
        for (int n = 1; n <= 10; ++n)
            out << Box(n, n % 2 ? "type=title\ntitle=Box " + std::to_string(n) + "\nbackground=opaque\n"
                                : "type=scale bar\nscale choice=1\nbackground=opaque\n",
                       5 + (n % 5) * 80, 5 + (n / 5) * 60, 70, 40);
    }
    FlushIniCache();
    QWidget mapPanel;
    mapPanel.resize(1600, 1000);
    TfurnitureStack stack;
    stack.panel = &mapPanel;
    stack.Load(view);
    stack.SetHidden(false);
    QImage mapPicture(1600, 1000, QImage::Format_RGB32);
    mapPicture.fill(Qt::white);
    QImage shown = mapPicture.copy();
    platform::PainterCanvas panelCanvas(&shown);
    stack.Paint(panelCanvas, &mapPicture);
    const double stackPaint = benchtiming::BestSeconds(5, [&] { stack.Paint(panelCanvas, &mapPicture); });
    std::printf("stack:    %.2f ms to paint the ten boxes of a map view from their bitmaps\n", stackPaint * 1000);
    SetMainFormWindow(0);
    benchtiming::PrintRatio("page-furniture", ours, peer);
    return 0;
}
