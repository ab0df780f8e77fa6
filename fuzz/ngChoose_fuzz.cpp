// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the projection and datum choosers: the input is taken as the projection
// settings file; the entries of every kind of chooser are listed, and a projection, a datum and
// an ellipsoid are deleted with the entries behind them moved down. Wild counts, gaps and odd
// names must list and renumber what the file holds, never crash, hang or grow without bound.
#include "base/bbase.h"
#include "geodesy/ngChoose.h"
#include "geodesy/ngLL.h"
#include "platform/Profile.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = fuzzscratch::Folder("choose").string() + "/";
    const std::string path = folder + kProjectionsFile;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::ClearProfileCache();
    ConfigFolder = folder;
    for (int kind : {kChooseProjection, kChooseDatum, kChooseProjectionOrRaw, kChooseGlobeProjection}) {
        for (const TsettingsEntry& entry : SettingsEntries(path, kind))
            ChooserResultText(kind, EntryWordOfKind(kind), entry.text, entry.tag);
    }
    DeleteNumberedEntry(path, "projection", 1);
    DeleteNumberedEntry(path, "datum", 2);
    DeleteNumberedEntry(path, "ellipsoid", 1);
    SettingsEntries(path, kChooseDatum);
    return 0;
}
