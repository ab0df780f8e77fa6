// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The closing lines every benchmark prints, in the one form `scripts/bench all` reads:
//   ratio <row> <our time / peer time> ours <our time> peer <peer time>
//   peak <row> <our MiB> <peer MiB>
// A ratio below 1 means ours is faster. The row names are those of bench/goals.txt; both times
// are in the same unit (seconds unless the benchmark's readable lines say otherwise). A figure
// that is missing or not positive (a peer that failed) prints no line.
#include <cstdio>
#include <string>
#include <vector>

namespace benchtiming {

inline void PrintRatio(const std::string& row, double ours, double peer) {
    if (ours > 0 && peer > 0)
        std::printf("ratio %s %.3f ours %.6g peer %.6g\n", row.c_str(), ours / peer, ours, peer);
}

inline void PrintPeak(const std::string& row, double ourMegabytes, double peerMegabytes) {
    if (ourMegabytes > 0 && peerMegabytes > 0)
        std::printf("peak %s %.1f %.1f\n", row.c_str(), ourMegabytes, peerMegabytes);
}

// Figures gathered while a benchmark runs, printed together after its readable lines.
class ClosingLines {
public:
    void Ratio(const std::string& row, double ours, double peer) {
        m_lines.push_back({false, row, ours, peer});
    }
    void Peak(const std::string& row, double ourMegabytes, double peerMegabytes) {
        m_lines.push_back({true, row, ourMegabytes, peerMegabytes});
    }
    void Print() const {
        for (const Line& line : m_lines) {
            if (line.peak)
                PrintPeak(line.row, line.ours, line.peer);
            else
                PrintRatio(line.row, line.ours, line.peer);
        }
    }

private:
    struct Line {
        bool peak;
        std::string row;
        double ours;
        double peer;
    };
    std::vector<Line> m_lines;
};

} // namespace benchtiming
