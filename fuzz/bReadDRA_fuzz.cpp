// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the drawing-file readers: the input is taken as a drawing file of either
// variant, read by the fast reader, opened (which may repair its header), read object by
// object with and without a box, and its whole-file services run. A bad file must give false, never a crash,
// a hang or a huge allocation.
#include "base/bbase.h"
#include "vector/bReadDRA.h"
#include "vector/nfDRA.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "ktx-fuzz-drawing";
        std::filesystem::create_directories(path);
        // Relative paths stored in the objects resolve here, not in the program folder.
        BaseFolder = path.string() + "/";
        return path.string() + "/";
    }();
    return folder;
}

void ReadThrough(const std::string& path, bool inBox) {
    draFileRecPtr rec;
    if (!OpenDrawingFile(rec, path)) {
        return;
    }
    auto obj = NewObjectRecord();
    for (int i = 0; i < 100000; ++i) {
        const bool read = inBox ? ReadDrawingObjectInBox(rec.get(), obj.get(), -50, -50, 50, 50)
                                : ReadDrawingObject(rec.get(), obj.get());
        if (!read) {
            break;
        }
    }
    DraReaderPercent(rec.get());
    CloseDrawingFile(rec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = ScratchFolder() + "input.dra";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        nfDRA::Tdra fast;
        if (fast.LoadOld(path)) {
            fast.keepRealPoints = true;
            for (int i = 0; i < 100000 && fast.ReadNext(); ++i) {
            }
            fast.Rewind();
            for (int i = 0; i < 100000 && fast.ReadInBox(-50, -50, 50, 50); ++i) {
            }
        }
    }
    ReadThrough(path, false);
    ReadThrough(path, true);
    double minX, minY, maxX, maxY;
    DrawingFileExtents(path, minX, minY, maxX, maxY);
    ExtractEmbeddedStyles(path, ScratchFolder() + "styles.stl");
    RecountDrawingObjects(path);
    // Rewriting reads every object back and writes it anew: the writer meets what the reader made.
    RewriteDrawingFile(path);
    ReadThrough(path, false);
    return 0;
}
