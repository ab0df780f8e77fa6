// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/SegmentGrid.h"

#include "geometry/ag_Atom.h"
#include "geometry/ag_Interact.h"
#include "tests/geometry/ShapeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

using geometrytest::Chains;

namespace {

struct Box {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

std::vector<Box> BoxesOf(const TpolyXyValues& lines) {
    std::vector<Box> boxes(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        SharedTrig().ListBounds(boxes[i].minX, boxes[i].minY, boxes[i].maxX, boxes[i].maxY, lines[i]);
    return boxes;
}

bool BoxesMeet(const std::vector<Box>& boxes, int32_t i, int32_t j) {
    const Box& a = boxes[static_cast<size_t>(i)];
    const Box& b = boxes[static_cast<size_t>(j)];
    return SharedTrig().BoxesOverlap(a.minX, a.minY, a.maxX, a.maxY, b.minX, b.minY, b.maxX, b.maxY);
}

// The reference: every pair of lines whose boxes meet related in order as atoms, every crossing
// of their segments kept, as the topology builder noded its lines before it had the grid.
std::vector<TlineCrossing> ScanOfAllPairs(const TpolyXyValues& lines) {
    const std::vector<Box> boxes = BoxesOf(lines);
    std::vector<std::unique_ptr<Tatom>> atoms;
    for (const Txyvalues& line : lines) {
        atoms.push_back(std::make_unique<Tatom>());
        atoms.back()->LoadChain(line);
    }
    Tinteract interact;
    interact.AllCrossings = true;
    std::vector<TlineCrossing> crossings;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        for (size_t j = i + 1; j < lines.size(); ++j) {
            if (lines[j].empty() || !BoxesMeet(boxes, static_cast<int32_t>(i), static_cast<int32_t>(j)))
                continue;
            interact.SetB(nullptr);
            interact.SetA(atoms[i].get());
            interact.SetB(atoms[j].get());
            for (const TintersectRec& c : interact.Crossings)
                crossings.push_back({static_cast<int32_t>(i), static_cast<int32_t>(j), c.segmentA, c.segmentB,
                                     c.x, c.y, c.paramA, c.paramB});
        }
    }
    return crossings;
}

void ExpectSameAsScan(const TpolyXyValues& lines) {
    const std::vector<Box> boxes = BoxesOf(lines);
    const TsegmentGrid grid(lines);
    const std::vector<TlineCrossing> found =
        grid.Crossings([&](int32_t i, int32_t j) { return BoxesMeet(boxes, i, j); });
    const std::vector<TlineCrossing> expected = ScanOfAllPairs(lines);
    ASSERT_EQ(found.size(), expected.size());
    for (size_t k = 0; k < found.size(); ++k) {
        const TlineCrossing& f = found[k];
        const TlineCrossing& e = expected[k];
        ASSERT_TRUE(f.lineA == e.lineA && f.lineB == e.lineB && f.segmentA == e.segmentA &&
                    f.segmentB == e.segmentB)
            << "crossing " << k << ": lines " << f.lineA << " " << f.lineB << " segments " << f.segmentA
            << " " << f.segmentB << ", expected lines " << e.lineA << " " << e.lineB << " segments "
            << e.segmentA << " " << e.segmentB;
        ASSERT_TRUE(f.x == e.x && f.y == e.y && f.paramA == e.paramA && f.paramB == e.paramB)
            << "crossing " << k;
    }
}

TEST(TsegmentGrid, FindsTheCrossingsOfTheScanInItsOrder) {
    const char* const cases[] = {
        // A cross, a T whose stem ends on the bar, and a line along part of another.
        "0 0, 10 10; 0 10, 10 0; 5 -5, 5 0; -5 0, 20 0; 2 0, 8 0",
        // A crossing on a shared vertex of two segments of one line (found twice).
        "0 0, 5 5, 10 0; 5 0, 5 10",
        // A closed ring crossed by a line, and a repeated point.
        "0 0, 0 10, 10 10, 10 0, 0 0; -5 5, 5 5, 5 5, 15 5",
        // Lines of one point and an empty-length segment.
        "3 3; 0 3, 6 3; 3 0, 3 0, 3 6",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        ExpectSameAsScan(Chains(text));
    }
}

TEST(TsegmentGrid, FindsTheCrossingsOfAWigglyGrid) {
    // Horizontal and vertical lines of 20-unit steps that wiggle, overshooting their ends, as
    // surveyed field boundaries do.
    std::mt19937_64 random(2104);
    std::uniform_real_distribution<double> phase(0, 6.283185307179586);
    TpolyXyValues lines;
    for (int direction = 0; direction < 2; ++direction)
        for (int i = 0; i < 12; ++i) {
            const double shift = phase(random);
            Txyvalues line;
            for (double s = -50; s <= 1150; s += 20) {
                const double offset = i * 100 + 4 * std::sin(s / 300 + shift);
                line.push_back(direction == 0 ? TxyRec{200000 + s, 300000 + offset}
                                              : TxyRec{200000 + offset, 300000 + s});
            }
            lines.push_back(line);
        }
    ExpectSameAsScan(lines);
}

TEST(TsegmentGrid, FindsTheCrossingsOfSeededRandomWalks) {
    std::mt19937_64 random(2105);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 30; ++round) {
        TpolyXyValues lines;
        const int lineCount = 2 + static_cast<int>(unit(random) * 40);
        // Step lengths from a thousandth to thousands of units; some rounds on a coarse grid,
        // where touches, shared vertices and overlaps along one line are common.
        const double stepScale = std::pow(10.0, -3 + 6 * unit(random));
        const bool snapped = round % 3 == 0;
        for (int l = 0; l < lineCount; ++l) {
            Txyvalues line;
            TxyRec point{unit(random) * 10 * stepScale, unit(random) * 10 * stepScale};
            const int count = 1 + static_cast<int>(unit(random) * 25);
            for (int k = 0; k < count; ++k) {
                if (snapped)
                    line.push_back({std::round(point.x / stepScale) * stepScale,
                                    std::round(point.y / stepScale) * stepScale});
                else
                    line.push_back(point);
                point.x += (unit(random) - 0.5) * 4 * stepScale;
                point.y += (unit(random) - 0.5) * 4 * stepScale;
            }
            if (l % 7 == 3 && line.size() > 2)
                line.push_back(line.front());
            lines.push_back(line);
        }
        SCOPED_TRACE(round);
        ExpectSameAsScan(lines);
    }
}

TEST(TsegmentGrid, FindsCrossingsAtTheTolerancesEdge) {
    // Lines whose boxes are apart are not related at all: every line here turns back so that
    // its box takes in the others, and the segments that nearly meet decide.
    TpolyXyValues lines;
    // Stems ending just short of a bar: within the test's 1e-7 of their length, and beyond it.
    for (int k = 0; k < 12; ++k) {
        const double length = std::pow(10.0, k % 4);
        const double gap = (k < 6 ? 0.5e-7 : 1.5e-7) * length;
        const double x = k * 20.0;
        lines.push_back({{x, 0}, {x + 10, 0}, {x + 10, -3000}});
        lines.push_back({{x + 5, -gap}, {x + 5, -length}, {x + 9, -length}, {x + 9, 3000}});
    }
    // Nearly parallel long segments close together and their continuations, and segments far
    // apart along one line.
    for (int k = 0; k < 8; ++k) {
        const double length = 1000.0 * (k + 1);
        const double y = 10000 + k * 50;
        lines.push_back({{0, y}, {length, y + 1e-9 * k}, {length, y - 5000}});
        lines.push_back({{length * (1 + 1e-8 * k), y + 2e-9}, {2 * length, y + 1e-3}, {0, y - 100}});
        lines.push_back({{-length, y + 1e-6}, {length * 0.5, y - 1e-6}, {length * 0.5, y + 100}});
        lines.push_back(
            {{length + 1e-7 * length * (k % 3), y + 5e-10}, {length + 10, y + 5e-10 + 1e-9}, {0, y + 99}});
    }
    ExpectSameAsScan(lines);
}

TEST(TsegmentGrid, TestsLongAndNonFiniteSegmentsAgainstAll) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TpolyXyValues lines = {
        {{-50000, 1}, {50000, 2}},   {{0, -40000}, {1, 40000}},   {{-3, -3}, {3, 3}},
        {{nan, 0}, {5, 5}, {-5, 5}}, {{0, inf}, {0, 0}, {4, -4}}, {{-1e300, 0}, {1e300, 1}},
        {{2, -10}, {2, 10}},
    };
    const TsegmentGrid grid(lines);
    EXPECT_EQ(grid.WideSegmentCount(), 5);
    ExpectSameAsScan(lines);
    ExpectSameAsScan(TpolyXyValues{});
}

} // namespace
