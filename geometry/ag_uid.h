// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Running id numbers: 1, 2, 3 ... for the whole run, so that ids made by different builders
// never repeat.
class Tuid {
public:
    int32_t NewId() { return ++m_counter; }
    int32_t NodeId() const { return 0; }

private:
    int32_t m_counter = 0;
};

// The shared instance, made on first use and kept for the run.
Tuid& SharedUid();
