// SPDX-License-Identifier: GPL-3.0-or-later
// Hatch and dot fills recorded into a metafile at 10 pixels per millimetre, where every hatch
// line and every dot becomes records of its own: hexagons (default 10,000, radius 3 to 15 mm)
// on a 200 x 200 mm page, first with custom hatching of kind 508 (both diagonals, wavy) at 1 mm,
// then with a dot screen of 0.2 mm dots at 0.5 mm. There is no outside program that draws these
// fills, so the figures are held against budgets of our own: the time per polygon and the records
// per polygon, which grow with the square of the fill's fineness. Prints both and whether each
// fill keeps within them.
//   nHatch_bench [hexagons]
#include "BestTime.h"
#include "RatioLine.h"

#include "platform/EnhancedMetafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/Screen.h"
#include "render/npoly.h"
#include "styles/TStyleRec.h"
#include "vector/btypes.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kPage = 2000; // pixels: 200 mm at 10 pixels per millimetre
constexpr double kPixelsPerMM = 10;

// Budgets: a fill that needs more than this per polygon of these sizes has become slower or
// wordier than it was when it was measured in a release build (some 40 to 50 % of each budget).
struct Budget {
    double microsecondsPerPolygon;
    double recordsPerPolygon;
};

struct Figures {
    double seconds = 0;
    uint32_t records = 0;
    size_t bytes = 0;
};

Figures Record(const std::vector<gobRecPtr>& objects, const TStyleRec& style) {
    Figures figures;
    figures.seconds = benchtiming::BestSeconds(3, [&]() {
        platform::EnhancedMetafile metafile;
        platform::MetafileCanvas canvas(metafile, platform::ScreenCapabilities());
        canvas.SetMapMode(platform::MapMode::Anisotropic);
        canvas.SetWindowExtent(kPage, kPage);
        const platform::DeviceCapabilities device = canvas.Reference();
        canvas.SetViewportExtent(static_cast<int>(std::lround(200.0 * device.pixelWidth / device.mmWidth)),
                                 static_cast<int>(std::lround(200.0 * device.pixelHeight / device.mmHeight)));
        for (const gobRecPtr& object : objects)
            DrawMapObject(canvas, *object, style, 0, 0, 1, kPixelsPerMM,
                          platform::CanvasRect{0, 0, kPage, kPage}, 1, false);
        figures.records = canvas.RecordCount();
        canvas.Close();
        figures.bytes = metafile.FileBytes().size();
    });
    return figures;
}

bool Report(const char* name, const Figures& figures, size_t polygons, const Budget& budget) {
    const double microseconds = figures.seconds * 1e6 / polygons;
    const double records = static_cast<double>(figures.records) / polygons;
    const bool within = microseconds <= budget.microsecondsPerPolygon && records <= budget.recordsPerPolygon;
    std::printf("%-28s %8.1f ms  %9u records  %6.1f MB  %7.1f us and %6.1f records per polygon"
                " (budget %.0f us, %.0f records): %s\n",
                name, figures.seconds * 1000, figures.records, figures.bytes / 1e6, microseconds, records,
                budget.microsecondsPerPolygon, budget.recordsPerPolygon, within ? "within" : "OVER BUDGET");
    return within;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    uint32_t seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) / double(1 << 24);
    };
    std::vector<gobRecPtr> objects;
    for (int i = 0; i < count; ++i) {
        const double x = next() * kPage, y = next() * kPage, radius = (3 + next() * 12) * kPixelsPerMM;
        gobRecPtr object = NewObjectRecord();
        object->kind = ObjectPolygon;
        for (int corner = 0; corner <= 6; ++corner)
            AddObjectNode(object.get(), Real48(x + radius * std::cos(corner * M_PI / 3)),
                          Real48(y + radius * std::sin(corner * M_PI / 3)));
        objects.push_back(std::move(object));
    }

    TStyleRec hatched;
    hatched.SetFillType(FillCustomHatch);
    hatched.SetFillColour(platform::RgbColour(30, 120, 200));
    hatched.SetWord(StyleOffset::CustomHatchCode, 508);
    hatched.SetWord(StyleOffset::HatchSpacing, 100); // 1 mm
    hatched.SetWord(StyleOffset::HatchLineWidth, 10);
    hatched.SetLineType(LineSolid);
    hatched.SetLineWidth(0.1L);
    hatched.SetLineColour(0);

    TStyleRec dotted = hatched;
    dotted.SetFillType(FillPattern);
    dotted.SetByte(StyleOffset::FillFlags, FillDotPattern);
    dotted.SetWord(StyleOffset::HatchSpacing, 50); // 0.5 mm
    dotted.SetWord(StyleOffset::DotLength, 20);

    std::printf("hexagons: %d, radius 3 to 15 mm, on a 200 x 200 mm page at 10 pixels per mm\n", count);
    const Budget hatchBudget{500, 120};
    const Budget dotBudget{700, 2600};
    const Figures hatchFigures = Record(objects, hatched);
    const Figures dotFigures = Record(objects, dotted);
    const bool hatchWithin = Report("kind 508 hatch at 1 mm", hatchFigures, objects.size(), hatchBudget);
    const bool dotsWithin = Report("dot screen at 0.5 mm", dotFigures, objects.size(), dotBudget);
    // No outside program draws these fills: the time per polygon beside its budget.
    benchtiming::PrintRatio("hatch-fill", hatchFigures.seconds * 1e6 / objects.size(),
                            hatchBudget.microsecondsPerPolygon);
    benchtiming::PrintRatio("dot-fill", dotFigures.seconds * 1e6 / objects.size(),
                            dotBudget.microsecondsPerPolygon);
    return hatchWithin && dotsWithin ? 0 : 1;
}
