// SPDX-License-Identifier: GPL-3.0-or-later
// A small action library: "ktcall" answers window * 1000 + command, "ktcount" how often it ran
// since the library was loaded.
#include <cstdint>

namespace {
int32_t calls = 0;
}

extern "C" __attribute__((visibility("default"))) int32_t ktcall(int32_t window, int32_t command) {
    ++calls;
    return window * 1000 + command;
}

extern "C" __attribute__((visibility("default"))) int32_t ktcount(int32_t, int32_t) {
    return calls;
}
