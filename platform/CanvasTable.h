// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <cstdint>

// The table of live canvases by handle. A canvas that another part of the program (or a
// drawing request naming it by number) may draw on is entered here by its owner and taken out
// before it goes; a handle read from a file or a message is only ever looked up in this table,
// never taken as an address. Handles are not reused within a run. User-interface thread only.
namespace platform {

using CanvasHandle = uint64_t;

// Enters the canvas (not owned) and answers its handle; 0 for no canvas.
CanvasHandle RegisterCanvas(DeviceContext* canvas);
// Takes the handle out of the table; unknown handles are ignored.
void UnregisterCanvas(CanvasHandle handle);
// The live canvas of the handle; nullptr when the handle names none.
DeviceContext* CanvasOfHandle(CanvasHandle handle);

// Enters a canvas for the lifetime of the object.
class RegisteredCanvas {
public:
    explicit RegisteredCanvas(DeviceContext* canvas) : m_handle(RegisterCanvas(canvas)) {}
    ~RegisteredCanvas() { UnregisterCanvas(m_handle); }
    RegisteredCanvas(const RegisteredCanvas&) = delete;
    RegisteredCanvas& operator=(const RegisteredCanvas&) = delete;
    CanvasHandle Handle() const { return m_handle; }

private:
    CanvasHandle m_handle;
};

} // namespace platform
