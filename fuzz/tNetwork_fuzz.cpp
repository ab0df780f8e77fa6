// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the link attributes file of the route network: the input is taken as the
// file's text, each line split into id, direction, cost and fixed-cost switch and applied to a
// small network. Odd lines must give odd rules, never a crash or a hang.
#include "vectortools/tNetwork.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tNetwork network;
    network.lineIds = {"a", "b", "a"};
    network.linkRules.resize(network.lineIds.size());
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        const TlinkAttributes rule = ParseLinkAttributes(text.substr(begin, end - begin));
        network.SetLinkAttributes(rule.id, rule.direction, rule.fixed, rule.cost);
        begin = end + 1;
    }
    return 0;
}
