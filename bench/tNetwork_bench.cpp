// SPDX-License-Identifier: GPL-3.0-or-later
// Time to find the shortest route across a square grid of roads (one line between each pair
// of neighbouring nodes, lengths varied by a seeded wiggle so that few paths tie), from one
// corner to the other, beside python3-networkx `dijkstra_path` on the same graph. The network's
// depth-first relaxation may visit a node many times: the visit count is printed too. Both
// times leave out building the graph.
//   tNetwork_bench [side]   (50 unless given: the relaxation grows much faster than the grid, so
//   a 100 x 100 grid takes about a minute and 300 x 300 is out of reach)
#include "base/bbase.h"
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"
#include "vectortools/tNetwork.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// The grid's nodes are (column * 10 + wiggle, row * 10 + wiggle).
struct Grid {
    int side;
    std::vector<double> x, y;
    double X(int column, int row) const { return x[static_cast<size_t>(row * side + column)]; }
    double Y(int column, int row) const { return y[static_cast<size_t>(row * side + column)]; }
};

Grid MakeGrid(int side) {
    Grid grid{side, {}, {}};
    std::mt19937 random(11);
    std::uniform_real_distribution<double> wiggle(-3, 3);
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            grid.x.push_back(column * 10 + wiggle(random));
            grid.y.push_back(row * 10 + wiggle(random));
        }
    return grid;
}

bool WriteRoads(const Grid& grid, const std::string& path, const std::string& edges) {
    Tvector output;
    if (!output.CreateFile(path))
        return false;
    std::ofstream list(edges);
    gobRecPtr line = NewObjectRecord();
    const auto road = [&](int c1, int r1, int c2, int r2) {
        ClearObjectNodes(line.get());
        line->kind = ObjectLine;
        AddObjectNodeFlagged(line.get(), NodeKeep, Real48(grid.X(c1, r1)), Real48(grid.Y(c1, r1)));
        AddObjectNodeFlagged(line.get(), NodeKeep, Real48(grid.X(c2, r2)), Real48(grid.Y(c2, r2)));
        RecalcObjectExtents(line.get());
        output.WriteObject(line.get());
        char text[128];
        std::snprintf(text, sizeof text, "%d %d %.17g %.17g %.17g %.17g\n", r1 * grid.side + c1,
                      r2 * grid.side + c2, grid.X(c1, r1), grid.Y(c1, r1), grid.X(c2, r2), grid.Y(c2, r2));
        list << text;
    };
    for (int row = 0; row < grid.side; ++row)
        for (int column = 0; column < grid.side; ++column) {
            if (column + 1 < grid.side)
                road(column, row, column + 1, row);
            if (row + 1 < grid.side)
                road(column, row, column, row + 1);
        }
    return output.Close();
}

} // namespace

int main(int argc, char** argv) {
    const int side = argc > 1 ? std::atoi(argv[1]) : 50;
    const std::string folder = platform::SystemTempFolder() + "tNetwork_bench/";
    std::filesystem::create_directories(folder);
    SetTempFolder(folder);
    const Grid grid = MakeGrid(side);
    const std::string roads = folder + "roads.dra", edges = folder + "edges.txt";
    if (!WriteRoads(grid, roads, edges)) {
        std::printf("%s: cannot be written\n", roads.c_str());
        return 1;
    }
    tNetwork network;
    if (!network.Load(roads)) {
        std::printf("%s: cannot be loaded\n", roads.c_str());
        return 1;
    }
    const int32_t from = network.NearestNode(grid.X(0, 0), grid.Y(0, 0));
    const int32_t to = network.NearestNode(grid.X(side - 1, side - 1), grid.Y(side - 1, side - 1));
    const double ours = benchtiming::BestSeconds(1, [&] {
        network.startNode = -1;
        network.relaxations = 0;
        network.SetStart(from);
        network.RouteBetween(to, folder + "route.dra");
    });
    const double cost = network.routing[static_cast<size_t>(to)].distance;

    // The peer builds the same graph (lengths from the same coordinates), then times the search.
    const std::string script = folder + "peer.py";
    std::ofstream(script)
        << "import math, sys, time\n"
           "import networkx as nx\n"
           "g = nx.Graph()\n"
           "for line in open(sys.argv[1]):\n"
           "    a, b, x1, y1, x2, y2 = line.split()\n"
           "    g.add_edge(int(a), int(b), weight=math.hypot(float(x2) - float(x1), float(y2) - float(y1)))\n"
           "start = time.perf_counter()\n"
           "path = nx.dijkstra_path(g, 0, int(sys.argv[2]))\n"
           "seconds = time.perf_counter() - start\n"
           "print(seconds, nx.path_weight(g, path, 'weight'))\n";
    const std::string output = folder + "peer.txt";
    const std::string command = "/usr/bin/python3 '" + script + "' '" + edges + "' " +
                                std::to_string(side * side - 1) + " > '" + output + "'";
    double peer = 0, peerCost = 0;
    if (std::system(command.c_str()) == 0)
        std::ifstream(output) >> peer >> peerCost;
    else
        std::printf("python3-networkx did not run (scripts/install-deps installs it)\n");
    std::printf("route over %d x %d grid: ours %.3f s (cost %.6f, %lld node visits for %zu nodes), "
                "networkx %.3f s (cost %.6f)\n",
                side, side, ours, cost, static_cast<long long>(network.relaxations), network.nodes.size(),
                peer, peerCost);
    benchtiming::PrintRatio("shortest-route", ours, peer);
    network.Release();
    std::filesystem::remove_all(folder);
    return 0;
}
