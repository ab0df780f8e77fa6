// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The timing the benchmarks share: the best of several rounds of the same work, so that other
// load on the machine counts as little as it can.
#include <algorithm>
#include <chrono>

namespace benchtiming {

template <typename Work> double BestSeconds(int rounds, const Work& work) {
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        best = std::min(best, seconds.count());
    }
    return best;
}

} // namespace benchtiming
