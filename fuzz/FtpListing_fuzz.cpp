// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the folder listings an FTP server sends: machine-readable lines of facts and a
// name. A bad listing must give fewer or odd entries, never a crash or a hang.
#include "platform/FtpClient.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const platform::FtpEntry& entry : platform::ParseFtpListing(text)) {
        // Every entry's name is a part of one line of the listing, and sizes are never negative.
        if (entry.name.empty() || entry.name.size() > size || entry.size < 0 ||
            entry.name.find('\n') != std::string::npos)
            std::abort();
    }
    platform::ParseFtpTime(text);
    return 0;
}
