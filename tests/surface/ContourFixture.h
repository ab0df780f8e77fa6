// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase.h"
#include "geometry/ag_Trig.h"
#include "tests/render/SurfaceGrids.h"
#include "tests/support/OgrTool.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

// Grids, traced lines read back and the GDAL contour tool as the peer, for the tests of the
// contour tracers.
namespace contourtest {

// One line object of a drawing file: its name, id, vertices and vertex flags.
struct TracedLine {
    std::string name;
    std::string id;
    Txyvalues points;
    std::vector<int> flags;
};

inline std::vector<TracedLine> ReadLines(const std::string& path) {
    std::vector<TracedLine> lines;
    Tvector file;
    if (!file.Open(path))
        return lines;
    gobRecPtr obj = NewObjectRecord();
    while (file.ReadObject(obj.get())) {
        TracedLine line{GetObjectString(obj->name), GetObjectString(obj->id), {}, {}};
        for (const gobNodeRec* node = obj->first.get(); node; node = node->next.get()) {
            line.points.push_back({node->x.ToDouble(), node->y.ToDouble()});
            line.flags.push_back(node->flag);
        }
        lines.push_back(std::move(line));
    }
    file.Close();
    return lines;
}

inline std::set<std::string> Names(const std::vector<TracedLine>& lines) {
    std::set<std::string> names;
    for (const TracedLine& line : lines)
        names.insert(line.name);
    return names;
}

inline double ChainLength(const Txyvalues& chain) {
    double length = 0;
    for (size_t k = 1; k < chain.size(); ++k)
        length += std::hypot(chain[k].x - chain[k - 1].x, chain[k].y - chain[k - 1].y);
    return length;
}

inline double DistanceToChains(const TxyRec& p, const TpolyXyValues& chains) {
    double best = std::numeric_limits<double>::max();
    for (const Txyvalues& chain : chains)
        for (size_t k = 0; k < chain.size(); ++k) {
            const TxyRec& a = chain[k];
            const TxyRec& b = k + 1 < chain.size() ? chain[k + 1] : chain[k];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double length2 = dx * dx + dy * dy;
            const double t =
                length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
        }
    return best;
}

// The lines of each level (by name).
inline std::map<std::string, TpolyXyValues> ByLevel(const std::vector<TracedLine>& lines) {
    std::map<std::string, TpolyXyValues> levels;
    for (const TracedLine& line : lines)
        levels[line.name].push_back(line.points);
    return levels;
}

// A smooth hill over a slope, with no height on a multiple of 10 at a lattice point of the
// 10-unit grid the tests use.
inline double Hills(double x, double y) {
    return 47.3 + 31 * std::sin(x / 73) * std::cos(y / 91) + 0.083 * y;
}

// The parts of the chains inside the box.
inline TpolyXyValues ClipToBox(const TpolyXyValues& chains, double xmax, double ymax) {
    TpolyXyValues clipped;
    for (const Txyvalues& chain : chains) {
        Txyvalues part;
        for (size_t k = 0; k + 1 < chain.size(); ++k) {
            const TxyRec a = chain[k], b = chain[k + 1];
            double t0 = 0, t1 = 1;
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double p[4] = {-dx, dx, -dy, dy};
            const double q[4] = {a.x, xmax - a.x, a.y, ymax - a.y};
            bool outside = false;
            for (int side = 0; side < 4 && !outside; ++side) {
                if (p[side] == 0) {
                    outside = q[side] < 0;
                    continue;
                }
                const double t = q[side] / p[side];
                if (p[side] < 0)
                    t0 = std::max(t0, t);
                else
                    t1 = std::min(t1, t);
                outside = t0 > t1;
            }
            if (outside) {
                if (part.size() > 1)
                    clipped.push_back(part);
                part.clear();
                continue;
            }
            const TxyRec from{a.x + t0 * dx, a.y + t0 * dy}, to{a.x + t1 * dx, a.y + t1 * dy};
            if (part.empty() || t0 > 0) {
                if (part.size() > 1)
                    clipped.push_back(part);
                part = {from};
            }
            part.push_back(to);
            if (t1 < 1) {
                clipped.push_back(part);
                part.clear();
            }
        }
        if (part.size() > 1)
            clipped.push_back(part);
    }
    return clipped;
}

// gdal_contour on an ESRI ASCII grid of the same lattice (its corner-registered origin half a
// cell south-west of our first lattice point, so its cell centres are our lattice points), the
// lines of each level named as our level texts.
inline std::map<std::string, TpolyXyValues>
GdalContours(const testsupport::TempFolder& folder, int columns, int rows, double cell,
             const std::function<double(double, double)>& height, double interval,
             const std::function<std::string(double)>& levelText) {
    const std::string grid = folder.file("peer.asc");
    {
        std::ofstream out(grid);
        out.precision(17);
        out << "ncols " << columns << "\nnrows " << rows << "\nxllcorner " << -cell / 2 << "\nyllcorner "
            << -cell / 2 << "\ncellsize " << cell << "\n";
        for (int r = rows - 1; r >= 0; --r)
            for (int c = 0; c < columns; ++c)
                out << height(c * cell, r * cell) << (c + 1 < columns ? " " : "\n");
    }
    std::string output;
    const std::string lines = folder.file("peer.shp");
    EXPECT_TRUE(testsupport::RunOgrTool("gdal_contour",
                                        {"-i", std::to_string(interval), "-a", "elev", grid, lines}, output))
        << output;
    std::map<std::string, TpolyXyValues> levels;
    for (const testsupport::OgrFeature& feature : testsupport::OgrFeatures(lines)) {
        const auto found = feature.fields.find("elev");
        if (found == feature.fields.end())
            continue;
        for (Txyvalues& chain : testsupport::WktChains(feature.wkt))
            levels[levelText(std::stod(found->second))].push_back(std::move(chain));
    }
    // The peer carries its lines on to the outer edges of the border cells, half a cell beyond
    // the lattice: compare within the lattice.
    for (auto& [level, chains] : levels)
        chains = ClipToBox(chains, (columns - 1) * cell, (rows - 1) * cell);
    return levels;
}

// Same levels; per level total length within 0.5 % and every vertex of either within the
// tolerance of the other's lines.
inline void ExpectSameContours(const std::map<std::string, TpolyXyValues>& ours,
                               const std::map<std::string, TpolyXyValues>& peer, double tolerance) {
    std::set<std::string> ourLevels, peerLevels;
    for (const auto& [level, chains] : ours)
        ourLevels.insert(level);
    for (const auto& [level, chains] : peer)
        peerLevels.insert(level);
    ASSERT_EQ(ourLevels, peerLevels);
    for (const auto& [level, chains] : ours) {
        const TpolyXyValues& theirs = peer.at(level);
        double ourLength = 0, peerLength = 0;
        double worst = 0;
        for (const Txyvalues& chain : chains) {
            ourLength += ChainLength(chain);
            for (const TxyRec& p : chain)
                worst = std::max(worst, DistanceToChains(p, theirs));
        }
        for (const Txyvalues& chain : theirs) {
            peerLength += ChainLength(chain);
            for (const TxyRec& p : chain)
                worst = std::max(worst, DistanceToChains(p, chains));
        }
        EXPECT_NEAR(ourLength, peerLength, 0.005 * peerLength) << "level " << level;
        EXPECT_LE(worst, tolerance) << "level " << level;
    }
}

// A work folder that is also the program's temporary folder for the test.
class ContourTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_savedTemp = TempFolder();
        std::filesystem::create_directories(m_folder.file("tmp"));
        SetTempFolder(m_folder.file("tmp/"));
    }
    void TearDown() override { SetTempFolder(m_savedTemp); }
    std::string Grid(const std::string& name, int columns, int rows,
                     const std::function<double(double, double)>& height, double cell = 10,
                     float nullValue = -9999) {
        return rendertest::WriteSurfaceGrid(m_folder, name, columns, rows, height, 0, 0, cell, nullValue);
    }
    // A grid of the given rows of heights, southern row first, 10 units apart.
    std::string GridOf(const std::string& name, const std::vector<std::vector<double>>& heights,
                       float nullValue = -9999) {
        const int rows = static_cast<int>(heights.size());
        const int columns = static_cast<int>(heights.front().size());
        return Grid(
            name, columns, rows,
            [&](double x, double y) {
                return heights[static_cast<size_t>(std::lround(y / 10))]
                              [static_cast<size_t>(std::lround(x / 10))];
            },
            10, nullValue);
    }

    testsupport::TempFolder m_folder;
    std::string m_savedTemp;
};

} // namespace contourtest
