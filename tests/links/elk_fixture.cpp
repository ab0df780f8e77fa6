// SPDX-License-Identifier: GPL-3.0-or-later
// A link library for the external link's tests: "kt" appends "<length>|<message>" and a line
// break to the file named by KTX_ELK_RECORD and answers the length.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int32_t kt(intptr_t, int32_t length, const char* message) {
    const char* record = std::getenv("KTX_ELK_RECORD");
    if (!record)
        return -1;
    if (std::FILE* out = std::fopen(record, "a")) {
        std::fprintf(out, "%d|%s\n", static_cast<int>(length), message);
        std::fclose(out);
    }
    return length;
}
