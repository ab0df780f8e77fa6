// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SystemMemory.h"

#include <unistd.h>

namespace platform {

// Works out memory sizes as a page count times the page size, both from `sysconf`; a result of
// zero or less for either means unknown, and the factors are widened before multiplying.
uint64_t TotalPhysicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

uint64_t AvailablePhysicalMemory() {
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

} // namespace platform
