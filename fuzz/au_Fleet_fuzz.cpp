// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the fleet command lines an outside program sends over the DDE topic "fleet":
// each line of the input is one command, then the pins are drawn onto a small picture at a view
// the input's first bytes pick. The trail must stay within its bounds; nothing may crash.
#include "actions/au_Fleet.h"
#include "platform/Canvas.h"
#include "platform/PlainText.h"

#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication* application = new QGuiApplication(*argc, *argv);
    (void)application;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Tfleet fleet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::ForEachLine(text, platform::LineEnds::AnyBreak,
                          [](std::string_view line) { fleet.Command(std::string(line)); });
    if (fleet.Trail().size() > Tfleet::kTrailTotal)
        std::abort();

    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::white);
    platform::PainterCanvas canvas(&picture);
    double view[3] = {0, 0, 1};
    if (size >= sizeof view)
        std::memcpy(view, data, sizeof view);
    fleet.leftX = view[0];
    fleet.topY = view[1];
    fleet.metresPerPixel = view[2];
    fleet.canvas = &canvas;
    fleet.DrawPins();
    fleet.canvas = nullptr;
    return 0;
}
