// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work measured in a process of its own: its seconds and the peak of its resident memory, which
// no earlier work of the benchmark can have raised.
#include <chrono>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace benchtiming {

// The seconds and the peak resident memory in bytes of a child process that runs the work.
template <typename Work> std::pair<double, double> InChild(const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds, static_cast<double>(usage.ru_maxrss) * 1024.0};
}

} // namespace benchtiming
