// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the window-by-window drawing of images: the input is taken as a ".bmp" file
// that is opened, drawn onto a small bitmap at an enlargement, at zoom 1 and shrunk (translucent
// once, with colour changes once), and cut into an extract. A bad file must leave the image
// closed or draw what its rows hold, never crash, hang or allocate hugely.
#include "FuzzInput.h"
#include "platform/Canvas.h"
#include "raster/LargeBitmap.h"

#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzinput::WriteFile("ktx-fuzz-large.bmp",
                                                  std::string_view(reinterpret_cast<const char*>(data), size));
    TLargeBitmap image;
    image.Open(path);
    if (!image.IsOpen())
        return 0;
    // The block buffer is bounded whatever the header claims.
    if (image.BlockBufferBytes() > static_cast<size_t>(TLargeBitmap::kBlockBytes))
        std::abort();
    QImage view(48, 32, QImage::Format_RGB32);
    platform::PainterCanvas canvas(&view);
    const double zooms[] = {3.5, 1, 0.05};
    for (int i = 0; i < 3; ++i) {
        image.Zoom = zooms[i];
        image.Opacity = i == 1 ? 40 : 100;
        image.NaturalColours = i != 2;
        image.Intensity = 70;
        image.OneBitMode = i;
        image.DrawView(canvas, view.width(), view.height());
    }
    const std::string extract = std::filesystem::temp_directory_path() / "ktx-fuzz-large-extract.bmp";
    image.SaveExtract(extract, 1, 1, 40, 30);
    return 0;
}
