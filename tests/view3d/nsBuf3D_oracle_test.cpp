// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's outline of a terrain against povray's picture of the same height field from the
// same viewpoint: silhouettes must agree (each edge pixel of one within a pixel of an edge pixel
// of the other, for more than 95 % of them), not pixels.
#include "platform/Process.h"
#include "tests/support/TempFolder.h"
#include "tests/view3d/RenderFixture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <fstream>
#include <vector>

namespace {

// One analytic hill is sampled on a square grid and drawn twice, as triangles through Tbuf3D and
// by povray from files in a temporary folder. Each picture becomes a Mask of covered pixels, taken
// from depth for the renderer and from brightness for povray. Edges reduces a mask to its outline,
// and Matched compares outlines in one direction, so the test calls it both ways. Camera, grid and
// peak must stay equal in both descriptions.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kNodes = 41;
constexpr double kCell = 10;
constexpr double kPeak = 80;

// A bell curve centred on node (20, 20), where it gives 80; at corner (0, 0) it gives 80
// exp(-6.25), about 0.15. It is never negative, so it fits the unsigned levels written for povray.
double HillHeight(int column, int row) {
    const double dx = column * kCell - 200, dy = row * kCell - 200;
    return kPeak * std::exp(-(dx * dx + dy * dy) / (2 * 80.0 * 80.0));
}

using Mask = std::vector<std::vector<bool>>;

std::vector<std::pair<int, int>> Edges(const Mask& mask) {
    std::vector<std::pair<int, int>> edges;
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column) {
            if (!mask[row][column])
                continue;
            // The tests for the image border come first, so the neighbour lookups after them are
            // not reached where they would leave the mask.
            const bool border = row == 0 || column == 0 || row == kHeight - 1 || column == kWidth - 1 ||
                                !mask[row - 1][column] || !mask[row + 1][column] || !mask[row][column - 1] ||
                                !mask[row][column + 1];
            if (border)
                edges.push_back({column, row});
        }
    return edges;
}

// The share of the edge pixels of `from` that have an edge pixel of `to` within one pixel.
double Matched(const std::vector<std::pair<int, int>>& from, const Mask& toMask) {
    const auto edges = Edges(toMask);
    // Thickens the outline of toMask to 3 x 3 blocks, so that each pixel of `from` needs only one
    // lookup.
    Mask near(kHeight, std::vector<bool>(kWidth, false));
    for (const auto& [column, row] : edges)
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int r = row + dr, c = column + dc;
                if (r >= 0 && c >= 0 && r < kHeight && c < kWidth)
                    near[r][c] = true;
            }
    int matched = 0;
    for (const auto& [column, row] : from)
        matched += near[row][column];
    // An empty outline scores 0, not a perfect match, and also avoids dividing by zero.
    return from.empty() ? 0 : static_cast<double>(matched) / from.size();
}

TEST(PovrayOracle, AHillHasTheSameSilhouetteAsPovraysHeightField) {
    TsObserve observer;
    observer.SetFieldOfView(50);
    observer.SetFromTo(200, -250, 150, 200, 200, 20);

    Tbuf3D buffer;
    buffer.SetImageSize(kWidth, kHeight);
    buffer.cullBackFaces = false;
    view3dtest::LookFrom(buffer, observer);
    buffer.ClearFrame();
    for (int row = 0; row + 1 < kNodes; ++row)
        for (int column = 0; column + 1 < kNodes; ++column) {
            const double x = column * kCell, y = row * kCell;
            Face3DRec a =
                view3dtest::Face(x, y, HillHeight(column, row), x + kCell, y, HillHeight(column + 1, row),
                                 x + kCell, y + kCell, HillHeight(column + 1, row + 1));
            Face3DRec b =
                view3dtest::Face(x, y, HillHeight(column, row), x + kCell, y + kCell,
                                 HillHeight(column + 1, row + 1), x, y + kCell, HillHeight(column, row + 1));
            buffer.DrawTriangle(a);
            buffer.DrawTriangle(b);
        }
    Mask ours(kHeight, std::vector<bool>(kWidth, false));
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column)
            ours[row][column] = buffer.DepthAt(column, row) != Tbuf3D::kSkyDepth;

    // The same grid as a 16-bit height image for povray, which is y-up: ground x east, z north.
    testsupport::TempFolder folder;
    {
        // The enclosing block closes both streams, so the files are complete on disk before povray
        // starts.
        std::ofstream image(folder.file("hill.pgm"), std::ios::binary);
        image << "P5\n" << kNodes << ' ' << kNodes << "\n65535\n";
        // Image rows run from the top down, so the northernmost row of nodes goes first.
        for (int row = kNodes - 1; row >= 0; --row)
            for (int column = 0; column < kNodes; ++column) {
                // The peak maps to 65535 and the scene scales it back by kPeak. A height of 40
                // gives 32768, written high byte first as 128, 0.
                const auto level =
                    static_cast<uint16_t>(std::lround(HillHeight(column, row) / kPeak * 65535));
                image.put(static_cast<char>(level >> 8)).put(static_cast<char>(level & 0xFF));
            }
        std::ofstream scene(folder.file("hill.pov"));
        // Height is the second coordinate here, so the observer's (200, -250, 150) becomes <200,
        // 150, -250>. Full ambient and no diffuse light make the hill evenly white on black, so a
        // threshold on red separates it from the background.
        scene << "camera { location <200, 150, -250> look_at <200, 20, 200> angle 50 }\n"
              << "background { rgb 0 }\n"
              << "height_field { pgm \"" << folder.file("hill.pgm") << "\" scale <400, " << kPeak
              << ", 400> pigment { rgb 1 } finish { ambient 1 diffuse 0 } }\n";
    }
    const std::string output = folder.file("hill.png");
    ASSERT_TRUE(platform::RunAndRead("povray",
                                     {"-D", "-V", "-GA", "+W" + std::to_string(kWidth),
                                      "+H" + std::to_string(kHeight), "+FN", "-A",
                                      "+I" + folder.file("hill.pov"), "+O" + output},
                                     60000)
                    .has_value())
        << "povray (scripts/install-deps) did not run";
    const QImage peer(QString::fromStdString(output));
    ASSERT_EQ(peer.size(), QSize(kWidth, kHeight));
    Mask theirs(kHeight, std::vector<bool>(kWidth, false));
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column)
            theirs[row][column] = peer.pixelColor(column, row).red() > 128;

    const auto ourEdges = Edges(ours);
    const auto theirEdges = Edges(theirs);
    ASSERT_GT(ourEdges.size(), 100u);
    // Both directions are needed: an outline that covers only part of the other would still match
    // fully one way.
    EXPECT_GT(Matched(ourEdges, theirs), 0.95);
    EXPECT_GT(Matched(theirEdges, ours), 0.95);
}

} // namespace
