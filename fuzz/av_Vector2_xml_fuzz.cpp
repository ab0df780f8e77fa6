// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for project vector files in the text form (see ProjectVectorFuzz.h).
#include "ProjectVectorFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzProjectVectorFile(data, size, true);
    return 0;
}
