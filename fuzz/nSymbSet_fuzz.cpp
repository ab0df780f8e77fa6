// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the symbol set readers: the input is taken as a ".syb" file, loaded as a set,
// its symbols loaded by position and by code, and unpacked into a symbol folder. A bad file
// must give no symbol, never a crash, a hang or a huge allocation.
#include "base/bbase.h"
#include "platform/MessageService.h"
#include "styles/nSymbFolder.h"
#include "styles/nSymbSet.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "ktx-fuzz-symbols";
        std::filesystem::create_directories(path);
        // A fresh set code is looked up in the main configuration file of this folder.
        ConfigFolder = path.string() + "/";
        return path.string() + "/";
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = ScratchFolder() + "input.syb";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    SymbolSetCode(path);
    SymbolSetName(path);
    TsymbSet set;
    set.Load(path);
    for (int32_t code = -1; code >= -4; --code)
        LoadSetSymbol(path, code);
    for (size_t i = 0; i < set.Entries.size() && i < 4; ++i)
        LoadSetSymbol(path, set.Entries[i].code);
    std::filesystem::remove_all(ScratchFolder() + "unpacked");
    UnpackSymbolSet(path, ScratchFolder() + "unpacked/");
    platform::ClearRecordedMessages();
    return 0;
}
