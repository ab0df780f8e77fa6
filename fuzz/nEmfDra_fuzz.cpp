// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the conversion of metafiles to drawing files: the input is taken as an ".emf"
// file and converted when it loads; the same bytes are also handed over unchecked, as a
// recording, so that the walk meets records whose counts and sizes do not fit. A bad file must
// give a message or fewer objects, never a crash, a hang or a huge allocation.
#include "FuzzScratch.h"
#include "platform/EnhancedMetafile.h"
#include "styles/nEmfDra.h"

#include <QGuiApplication>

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
    static const std::string target = (fuzzscratch::Folder("emfdra") / "out.dra").string();
    std::string message;
    platform::EnhancedMetafile metafile;
    if (metafile.LoadFromBytes(data, size, "fuzz.emf", message))
        EmfToDrawingFile(metafile, target, 0, 0, 1000, message);
    platform::EnhancedMetafile raw;
    raw.SetHundredthMmWidth(2000);
    raw.SetHundredthMmHeight(1000);
    raw.TakeRecording(std::vector<uint8_t>(data, data + size));
    EmfToDrawingFile(raw, target, -5, 3, 7, message);
    return 0;
}
