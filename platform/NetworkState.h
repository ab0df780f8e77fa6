// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

// Whether the machine is on line, as the system's network information reports it. This system
// never dials: a machine is either on a network or off line.
namespace platform {

enum class NetworkState {
    // The system gives no information (no backend): taken as on line.
    Unknown,
    Offline,
    Online,
};

NetworkState CurrentNetworkState();

// A fixed answer in place of the system's (a run without network information, or tests);
// nothing goes back to the system's.
void OverrideNetworkState(std::optional<NetworkState> state);

} // namespace platform
