// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the old symbols' metafile player: the input is taken as a placeable Windows
// metafile and played onto a small image, upright and turned, upside down and recoloured, and
// into a recording canvas. Sizes, counts and objects that lie must stop the playing, never
// crash, hang or allocate hugely, and what was recorded must load again.
#include "platform/EnhancedMetafile.h"
#include "platform/MetafileCanvas.h"
#include "styles/nWmfPlay.h"

#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        platform::PainterCanvas canvas(&image);
        PlayOldMetafile(canvas, data, size, TwmfPlaying{platform::CanvasRect{0, 0, 48, 32}});
        PlayOldMetafile(canvas, data, size,
                        TwmfPlaying{platform::CanvasRect{4, 30, 40, 2}, 135, 0x00FF00, true});
    }
    platform::EnhancedMetafile recording;
    recording.SetHundredthMmWidth(1000);
    recording.SetHundredthMmHeight(1000);
    {
        platform::MetafileCanvas canvas(recording, platform::ScreenCapabilities());
        PlayOldMetafile(canvas, data, size, TwmfPlaying{platform::CanvasRect{0, 0, 100, 100}, -30});
    }
    const std::vector<uint8_t> bytes = recording.FileBytes();
    platform::EnhancedMetafile again;
    std::string message;
    if (!again.LoadFromBytes(bytes.data(), bytes.size(), "copy.emf", message))
        std::abort();
    return 0;
}
