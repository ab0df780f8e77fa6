// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CanvasTable.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace platform;

// Covers both ways into the table: RegisteredCanvas, which drops its entry when it is destroyed,
// and the RegisterCanvas and UnregisterCanvas pair, where the caller has to do so.
TEST(CanvasTable, HandlesNameOnlyLiveCanvases) {
    QImage image(8, 8, QImage::Format_RGB32);
    PainterCanvas first(&image);
    PainterCanvas second(&image);
    CanvasHandle firstHandle = 0;
    {
        RegisteredCanvas entry(&first);
        firstHandle = entry.Handle();
        const CanvasHandle secondHandle = RegisterCanvas(&second);
        EXPECT_NE(firstHandle, 0u);
        EXPECT_NE(secondHandle, firstHandle);
        EXPECT_EQ(CanvasOfHandle(firstHandle), &first);
        EXPECT_EQ(CanvasOfHandle(secondHandle), &second);
        UnregisterCanvas(secondHandle);
        EXPECT_EQ(CanvasOfHandle(secondHandle), nullptr);
    }
    EXPECT_EQ(CanvasOfHandle(firstHandle), nullptr) << "the entry goes with its object";
    // 0 is also what registering a null canvas gives, so it can stand for no canvas.
    EXPECT_EQ(CanvasOfHandle(0), nullptr);
    EXPECT_EQ(CanvasOfHandle(1), nullptr);
    EXPECT_EQ(RegisterCanvas(nullptr), 0u);
    // The same canvas gets a new number, so a handle kept too long finds nothing.
    const CanvasHandle again = RegisterCanvas(&first);
    EXPECT_NE(again, firstHandle) << "handles are not reused";
    UnregisterCanvas(again);
}
