// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the SDTS DEM reader of the surface object: the input holds the modules "iden",
// "xref", "iref", "rsdf", "ddsh", "ddom" and "cel0" of one transfer in this order, separated by
// lines "--MID--", written side by side as "1234<module>.DDF"; the transfer is opened through its
// "iden" module and asked whether it is a DEM.
#include "SurfaceGridFuzz.h"
#include "formats/nSDTS.h"

#include <fstream>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const modules[] = {"IDEN", "XREF", "IREF", "RSDF", "DDSH", "DDOM", "CEL0"};
    constexpr std::string_view marker = "\n--MID--\n";
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string iden = fuzzinput::WriteFile("1234IDEN.DDF", {});
    const std::string folder = iden.substr(0, iden.size() - std::string_view("1234IDEN.DDF").size());
    for (const char* module : modules) {
        const size_t at = rest.find(marker);
        const std::string_view part = rest.substr(0, at);
        std::ofstream out(folder + "1234" + module + ".DDF", std::ios::binary | std::ios::trunc);
        out.write(part.data(), static_cast<std::streamsize>(part.size()));
        rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + marker.size());
    }
    TerIsSDTSDem(iden);
    surfacefuzz::OpenAndRead(iden, Tsurface::kTypeSdts);
    return 0;
}
