// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the metafile reader and player: the input is taken as an ".emf" file, loaded,
// and when it is taken, played onto a small image plainly, through both filters of the clipped
// playback, and into a recording canvas. A bad file must be refused with a message, never crash,
// hang or allocate hugely.
#include "base/nDefault.h"
#include "layout/nMeta98.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/MetafilePlayer.h"

#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::EnhancedMetafile metafile;
    std::string message;
    if (!metafile.LoadFromBytes(data, size, "fuzz.emf", message)) {
        if (message.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        platform::PainterCanvas canvas(&image);
        platform::PlayMetafile(canvas, metafile, platform::CanvasRect{0, 0, 64, 48});
        for (const bool full : {false, true}) {
            PreferenceSwitches.win95DottedLines = full;
            PlayMetafileClipped(canvas, metafile, platform::CanvasRect{4, 4, 60, 44}, true);
        }
        PreferenceSwitches.win95DottedLines = false;
    }
    platform::EnhancedMetafile copy;
    copy.SetHundredthMmWidth(1000);
    copy.SetHundredthMmHeight(1000);
    {
        platform::MetafileCanvas recorder(copy, platform::ScreenCapabilities());
        platform::PlayMetafile(recorder, metafile, platform::CanvasRect{0, 0, 100, 100});
    }
    // What the recorder wrote must load again.
    const std::vector<uint8_t> bytes = copy.FileBytes();
    platform::EnhancedMetafile again;
    if (!again.LoadFromBytes(bytes.data(), bytes.size(), "copy.emf", message))
        std::abort();
    return 0;
}
