// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CanvasTable.h"

#include <map>

namespace platform {
namespace {

struct Table {
    std::map<CanvasHandle, DeviceContext*> canvases;
    // Handles start away from 0 and small numbers, so that a stray count read from a file
    // names no canvas.
    CanvasHandle next = 0x10000;
};

Table& TheTable() {
    static Table table;
    return table;
}

} // namespace

CanvasHandle RegisterCanvas(DeviceContext* canvas) {
    if (canvas == nullptr)
        return 0;
    Table& table = TheTable();
    const CanvasHandle handle = table.next++;
    table.canvases[handle] = canvas;
    return handle;
}

void UnregisterCanvas(CanvasHandle handle) {
    TheTable().canvases.erase(handle);
}

DeviceContext* CanvasOfHandle(CanvasHandle handle) {
    const auto& canvases = TheTable().canvases;
    const auto found = canvases.find(handle);
    return found == canvases.end() ? nullptr : found->second;
}

} // namespace platform
