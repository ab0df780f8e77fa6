// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the printer settings the printer manager reads back: the input is the user's
// registry file (the paper cache, the default and composition choices and each printer's
// subkey with its device mode and stretch factors). The manager is made on two printers of a
// test print service, which makes it read everything; bad values must leave defaults, never
// crash, hang or allocate without bound.
#include "FuzzScratch.h"
#include "layout/nPrintBase2.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "tests/support/FakePrintService.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto folder = fuzzscratch::Folder("printers");
    ::setenv("XDG_CONFIG_HOME", folder.string().c_str(), 1);
    const std::string file = platform::UserRegistryFile();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::ClearProfileCache();
    testsupport::FakePrinter laser;
    laser.name = "laser";
    testsupport::FakePrinter roll;
    roll.name = "roll";
    roll.papers = {{9, 2100, 2970}, {256, 100, 100}};
    roll.extentWidth = 9140;
    testsupport::FakePrintService service({laser, roll});
    Tprint manager;
    manager.SelectPrinter("roll");
    (void)manager.ReferenceDC(true);
    return 0;
}
