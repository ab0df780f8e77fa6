// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace platform {

// The machine's physical memory in bytes; 0 when the system does not say.
uint64_t TotalPhysicalMemory();
// The physical memory free at the moment, in bytes; 0 when the system does not say.
uint64_t AvailablePhysicalMemory();

} // namespace platform
