// SPDX-License-Identifier: GPL-3.0-or-later
// A program for the external link's tests: appends its argument count and each argument, one a
// line, to the file named by KTX_ELK_RECORD, through a file of its own renamed into a folder so
// that a reader never sees half a record.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* record = std::getenv("KTX_ELK_RECORD");
    if (!record)
        return 1;
    const std::string part = std::string(record) + "." + std::to_string(::getpid()) + ".part";
    std::FILE* out = std::fopen(part.c_str(), "w");
    if (!out)
        return 1;
    std::fprintf(out, "%d\n", argc - 1);
    for (int k = 1; k < argc; ++k)
        std::fprintf(out, "%s\n", argv[k]);
    std::fclose(out);
    return std::rename(part.c_str(), (std::string(record) + "." + std::to_string(::getpid())).c_str()) == 0
               ? 0
               : 1;
}
