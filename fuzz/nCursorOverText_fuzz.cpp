// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the cursor-over texts: the input is taken as a layer's hit records and indexed.
// Any bytes must index without a crash or a read past a record, and never give more ids than
// whole records.
#include "links/nCursorOverText.h"

#include "render/dPaint.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TCursorOverTexts texts;
    texts.Index(std::string_view(reinterpret_cast<const char*>(data), size));
    if (texts.Count() > size / kHitRecordBytes)
        __builtin_trap();
    return 0;
}
