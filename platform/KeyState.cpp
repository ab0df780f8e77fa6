// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KeyState.h"

#include <array>
#include <atomic>

namespace platform {
namespace {

std::array<std::atomic<bool>, 256>& Keys() {
    static std::array<std::atomic<bool>, 256> keys{};
    return keys;
}

} // namespace

bool IsKeyDown(int key) {
    return key >= 0 && key < 256 && Keys()[static_cast<size_t>(key)].load();
}

void SetKeyDown(int key, bool down) {
    if (key >= 0 && key < 256)
        Keys()[static_cast<size_t>(key)].store(down);
}

void ReleaseAllKeys() {
    for (auto& key : Keys())
        key.store(false);
}

} // namespace platform
