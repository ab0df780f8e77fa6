// SPDX-License-Identifier: GPL-3.0-or-later
// The 3D renderer beside two ray-tracing and plotting peers:
// - d3dView_povray: the shared dem_quarter.asc (or $TMPDIR/kt-peers/data/dem_quarter.asc, or a
//   seeded grid made here), thinned to at most `cells` cells a side, drawn by `Tbuf3D` as two
//   triangles a cell into a 1920 x 1080 image with sun shading and haze, seen from the south-west
//   above; beside `povray` rendering a height_field of the same thinned grid at that size.
// - d3dView_gmt: the same drawing beside `gmt grdview -Qi` of the same grid.
// The best of two runs counts; the closing lines are the ratios.
//   d3dView_bench [dem_quarter.asc] [cells]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/Process.h"
#include "surface/nSurface.h"
#include "view3d/nsBuf3D.h"
#include "view3d/nsObserve.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Reads one height grid, thins it, and times three renderers on the result. The thinned grid is
// the shared state: our renderer draws it from memory, while the peers read it from files in the
// scratch folder, so those must be written before either peer runs. One viewpoint function serves
// both our renderer and povray, which keeps their pictures comparable. File preparation stays
// outside the timed work.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

bool Run(const std::string& tool, const std::vector<std::string>& arguments) {
    return platform::RunAndRead(tool, arguments, 3600000).has_value();
}

// Heights are stored row by row at the cell corners, so n columns span n - 1 cells. `cell` is the
// spacing after thinning, used in both directions. `At` checks no bounds: with 5 columns, column 3
// of row 2 is element 2 * 5 + 3 = 13.
struct Grid {
    int columns = 0, rows = 0;
    double cell = 10;
    std::vector<float> heights; // southern row first
    float low = 0, high = 0;
    float At(int column, int row) const { return heights[static_cast<size_t>(row) * columns + column]; }
};

// The cast drops the fraction, so heights are whole numbers from 120 to 280.
void WriteSeededGrid(const std::string& file, int size) {
    std::ofstream out(file, std::ios::trunc);
    out << "ncols " << size << "\nnrows " << size << "\nxllcorner 0\nyllcorner 0\ncellsize 10\n"
        << "NODATA_value -9999\n";
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column)
            out << static_cast<int>(200 + 80 * std::sin(column * 0.01) * std::cos(row * 0.013)) << ' ';
        out << '\n';
    }
}

bool ReadThinned(const std::string& file, int cells, Grid& grid) {
    Tsurface surface;
    surface.forcedType = Tsurface::kTypeArcAsc;
    if (!surface.Open(file) || surface.Kind() != Tsurface::kGrid)
        return false;
    // The longer side sets the step for both directions: 3000 columns at 1000 cells give step 3. A
    // grid smaller than `cells` would divide to 0, so it is held at 1 and read whole.
    const int step = std::max(1, std::max(surface.Columns(), surface.Rows()) / cells);
    // Counts the samples 0, step, 2 * step and so on that fit: 2000 columns at step 2 give 1999 /
    // 2 + 1 = 1000, the last being column 1998, still inside the source.
    grid.columns = (surface.Columns() - 1) / step + 1;
    grid.rows = (surface.Rows() - 1) / step + 1;
    grid.cell = surface.CellWidth() * step;
    grid.heights.resize(static_cast<size_t>(grid.columns) * grid.rows);
    grid.low = 1e30f;
    grid.high = -1e30f;
    for (int row = 0; row < grid.rows; ++row)
        for (int column = 0; column < grid.columns; ++column) {
            float value = static_cast<float>(surface.CellValue(column * step, row * step));
            // Cells without data become ground at height 0. This happens before the range is
            // updated, so a single one in a grid of 120 to 280 brings `low` down to 0.
            if (value == surface.NullValue())
                value = 0;
            grid.heights[static_cast<size_t>(row) * grid.columns + column] = value;
            grid.low = std::min(grid.low, value);
            grid.high = std::max(grid.high, value);
        }
    return true;
}

// The grid as an ESRI ASCII file (for gmt) and a 16-bit PGM, northern row first (for povray).
bool WritePeerGrids(const Grid& grid, const std::string& asc, const std::string& pgm) {
    std::ofstream text(asc, std::ios::trunc);
    text << "ncols " << grid.columns << "\nnrows " << grid.rows << "\nxllcorner 0\nyllcorner 0\ncellsize "
         << grid.cell << "\n";
    std::ofstream image(pgm, std::ios::binary | std::ios::trunc);
    image << "P5\n" << grid.columns << ' ' << grid.rows << "\n65535\n";
    // The floor keeps a flat grid from dividing by zero; all its levels then come out as 0.
    const double span = std::max(1e-6, static_cast<double>(grid.high - grid.low));
    // Both file formats start with the northern row, while the grid starts with the southern one,
    // hence the walk backwards.
    for (int row = grid.rows - 1; row >= 0; --row) {
        for (int column = 0; column < grid.columns; ++column) {
            const float value = grid.At(column, row);
            text << value << ' ';
            // Stretches the height range over 16 bits: with heights from 120 to 280, 200 gives 0.5
            // * 65535, rounded to 32768. PGM wants the high byte first, so that is written as
            // 0x80, 0x00.
            const auto level = static_cast<uint16_t>(std::lround((value - grid.low) / span * 65535));
            const char bytes[2] = {static_cast<char>(level >> 8), static_cast<char>(level & 0xFF)};
            image.write(bytes, 2);
        }
        text << '\n';
    }
    return text.good() && image.good();
}

// Places the eye outside the south-west corner and aims at the middle of the ground, halfway up
// the height range. For 101 x 101 nodes 10 apart the ground is 1000 x 1000, the eye stands at
// (-200, -200) and 400 above the highest point, and it looks at (500, 500).
TsObserve Viewpoint(const Grid& grid) {
    const double width = (grid.columns - 1) * grid.cell, depth = (grid.rows - 1) * grid.cell;
    TsObserve observer;
    observer.SetFieldOfView(50);
    observer.SetFromTo(-0.2 * width, -0.2 * depth, grid.high + 0.4 * std::max(width, depth), width / 2,
                       depth / 2, (grid.low + grid.high) / 2);
    return observer;
}

// Buffer, view set-up and drawing all sit inside the timed work, so each run starts from a fresh
// buffer.
double RenderOurs(const Grid& grid) {
    return benchtiming::BestSeconds(2, [&] {
        Tbuf3D buffer;
        buffer.SetImageSize(kWidth, kHeight);
        buffer.shadowChoice = 2;
        buffer.SetSun(230, 30);
        // Close to the fog distance in the povray scene: 101 x 101 nodes 10 apart give 4040 here
        // and 4000 there.
        buffer.hazeDistance = 2 * (grid.columns + grid.rows) * grid.cell;
        buffer.cullBackFaces = false;
        const TsObserve observer = Viewpoint(grid);
        Tpersp& projection = buffer.Projection();
        projection.viewer = {observer.fromX, observer.fromY, observer.fromZ};
        projection.target = {observer.toX, observer.toY, observer.toZ};
        // `up` is given as a point, one unit straight above the viewer, not as a direction.
        projection.up = {observer.fromX, observer.fromY, observer.fromZ + 1};
        // Takes half the field of view, in radians: 50 degrees go in as 25, about 0.436.
        projection.SetViewAngle(observer.fieldOfView / 2 * std::numbers::pi / 180);
        projection.UpdateView();
        buffer.ClearFrame();
        Face3DRec face;
        // The bytes 96, 160 and 80 over 255 come to 0.38, 0.63 and 0.31, the figures of the povray
        // pigment.
        face.colour = 0x60A050;
        face.material = -1;
        // Reuses one face for the whole grid: colour and material stay as set above, and each call
        // overwrites just the corners and normals.
        const auto draw = [&](double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                              double y3, double z3) {
            face.x1 = x1, face.y1 = y1, face.z1 = z1;
            face.x2 = x2, face.y2 = y2, face.z2 = z2;
            face.x3 = x3, face.y3 = y3, face.z3 = z3;
            const Tnormal n = FacetNormalUp(x1, y1, z1, x2, y2, z2, x3, y3, z3);
            // All three corners get the facet's own normal, so each triangle is shaded flat.
            face.n1x = face.n2x = face.n3x = n.x;
            face.n1y = face.n2y = face.n3y = n.y;
            face.n1z = face.n2z = face.n3z = n.z;
            buffer.DrawTriangle(face);
        };
        // Stops one short of the last row and column, since each cell needs its northern and
        // eastern neighbours; 1000 x 1000 nodes give 999 * 999 * 2 = 1,996,002 triangles.
        for (int row = 0; row + 1 < grid.rows; ++row)
            for (int column = 0; column + 1 < grid.columns; ++column) {
                const double x = column * grid.cell, y = row * grid.cell, c = grid.cell;
                // Both triangles share the diagonal from the south-west to the north-east corner,
                // so no gap opens between them, and both run anticlockwise seen from above.
                draw(x, y, grid.At(column, row), x + c, y, grid.At(column + 1, row), x + c, y + c,
                     grid.At(column + 1, row + 1));
                draw(x, y, grid.At(column, row), x + c, y + c, grid.At(column + 1, row + 1), x, y + c,
                     grid.At(column, row + 1));
            }
    });
}

double RenderPovray(const Grid& grid, const std::string& folder) {
    const TsObserve observer = Viewpoint(grid);
    const double width = (grid.columns - 1) * grid.cell, depth = (grid.rows - 1) * grid.cell;
    const std::string scene = folder + "/scene.pov";
    {
        // The enclosing block ends the stream's life, which flushes and closes the scene before
        // povray opens it. The height field is one unit a side, so it is scaled to the ground size
        // and height range, then lifted by the lowest height.
        std::ofstream out(scene, std::ios::trunc);
        // povray is y-up: ground x east, z north.
        out << "camera { location <" << observer.fromX << ", " << observer.fromZ << ", " << observer.fromY
            << "> look_at <" << observer.toX << ", " << observer.toZ << ", " << observer.toY
            << "> angle 50 }\n"
            << "light_source { <" << -width << ", " << 2 * width << ", " << -depth << "> color rgb 1 }\n"
            << "fog { distance " << 2 * (width + depth) << " color rgb 1 }\n"
            << "height_field { pgm \"" << folder << "/grid.pgm\" smooth scale <" << width << ", "
            << std::max(1e-3, static_cast<double>(grid.high - grid.low)) << ", " << depth
            << "> translate <0, " << grid.low << ", 0> pigment { color rgb <0.38, 0.63, 0.31> } }\n";
    }
    return benchtiming::BestSeconds(2, [&] {
        // `-D` turns the preview window off and `+WT1` holds povray to one thread.
        Run("povray", {"-D", "+W" + std::to_string(kWidth), "+H" + std::to_string(kHeight), "+I" + scene,
                       "+O" + folder + "/povray.png", "-V", "+WT1"});
    });
}

double RenderGmt(const Grid& grid, const std::string& folder) {
    const std::string nc = folder + "/grid.nc";
    // Converts the text grid to netCDF once, outside the timing, so the runs below measure drawing
    // and not text parsing. If that fails, 0 comes back without a run.
    if (!Run("gmt", {"grdconvert", folder + "/grid.asc=ef", "-G" + nc}))
        return 0;
    const double width = (grid.columns - 1) * grid.cell, depth = (grid.rows - 1) * grid.cell;
    const std::string region = "-R0/" + std::to_string(width) + "/0/" + std::to_string(depth);
    return benchtiming::BestSeconds(2, [&] {
        // The 19.2 by 10.8 cm map frame has the proportions of our image, and `-p225/35` looks
        // from the south-west, 35 degrees above the horizon.
        Run("gmt", {"grdview", nc, region, "-JX19.2c/10.8c", "-JZ3c", "-p225/35", "-Qi100", "-I+a230+nt1",
                    "-Cgeo", "-png", folder + "/gmt"});
    });
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin when constructed;
    // offscreen lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    std::string asc = argc > 1 ? argv[1] : base + "/kt-peers/data/dem_quarter.asc";
    // Text that is not a number reads as 0 and is raised to 2.
    const int cells = argc > 2 ? std::max(2, std::atoi(argv[2])) : 1000;
    const std::string folder = base + "/d3dView_bench";
    std::filesystem::create_directories(folder);
    if (!std::filesystem::exists(asc)) {
        asc = folder + "/seeded.asc";
        WriteSeededGrid(asc, 2000);
    }
    Grid grid;
    // The order matters: reading fills the grid before its size is tested, and the peer files are
    // written only for at least 2 x 2 nodes, the least that makes a cell.
    if (!ReadThinned(asc, cells, grid) || grid.columns < 2 || grid.rows < 2 ||
        !WritePeerGrids(grid, folder + "/grid.asc", folder + "/grid.pgm")) {
        std::fprintf(stderr, "d3dView_bench: %s does not read as a grid\n", asc.c_str());
        return 1;
    }
    const double ours = RenderOurs(grid);
    const double povray = RenderPovray(grid, folder);
    const double gmt = RenderGmt(grid, folder);
    std::printf("grid %d x %d (%.0f m cells) into %d x %d\n", grid.columns, grid.rows, grid.cell, kWidth,
                kHeight);
    std::printf("ours: Tbuf3D, sun shading and haze %8.3f s\n", ours);
    std::printf("peer: povray height_field          %8.3f s\n", povray);
    std::printf("peer: gmt grdview -Qi              %8.3f s\n", gmt);
    // Both ratios use the same time of ours and are printed together after the other figures.
    benchtiming::ClosingLines closing;
    closing.Ratio("d3dView_povray", ours, povray);
    closing.Ratio("d3dView_gmt", ours, gmt);
    closing.Print();
    return 0;
}
