// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for what a remote map server sends back besides its pictures: the input is read as
// an extent reply, and each of its lines is checked as a "result" path the server names. An
// extent must come out finite whatever the reply holds, and a path let through must stay a
// plain relative path below the server's directory.
#include "app/nRemote.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TremoteExtent extent = RemoteExtentOfText(text);
    for (const double value : {extent.x1, extent.y1, extent.x2, extent.y2})
        if (!std::isfinite(value))
            std::abort();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (Tremote::SafeServerPath(line) &&
            (line.front() == '/' || line.find("..") != std::string::npos || line.find('\\') != std::string::npos))
            std::abort();
    }
    return 0;
}
