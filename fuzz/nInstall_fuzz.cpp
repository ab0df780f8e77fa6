// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the installation check: the input, cut at each byte 0x01, gives the start-up
// parameter and the program folder's "tempdir.txt", "ktd.ini", "ktd.in_", "install.ini" and
// "update.ini", and the user's "ktd.ini". The check runs twice (a first start and the next
// one) and must end without a crash, a hang or an unbounded allocation, whatever the files say.
//
// Paths in the input are kept inside the scratch folder: separators, drive colons and folder
// tokens become "_", so no name can reach beyond the folder above the program folder.
#include "app/nInstall.h"

#include "base/af_OS.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/MessageService.h"
#include "platform/Registry.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Parts(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == '\x01') {
            parts.emplace_back();
            continue;
        }
        if (c == '/' || c == '\\' || c == ':' || c == '<')
            c = '_';
        parts.back() += c;
    }
    parts.resize(7);
    return parts;
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path scratch = fuzzscratch::Folder("install");
    const std::vector<std::string> parts = Parts(data, size);

    std::error_code ignored;
    const fs::path sandbox = scratch / "run";
    fs::remove_all(sandbox, ignored);
    const fs::path program = sandbox / "installation" / "program";
    fs::create_directories(program);
    ::setenv("HOME", sandbox.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (sandbox / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (sandbox / "data").c_str(), 1);
    // File types count as registered, so the check does not start the desktop's tools.
    platform::WriteUserRegistryText("\\SOFTWARE\\Classes\\.dra\\options", "associated", "1");

    BaseFolder = program.string() + "/";
    TempDataFolder = BaseFolder;
    ConfigFolder = BaseFolder;
    ConfigFileOverride.clear();
    af_OS::FreeOS();
    const char* names[] = {"tempdir.txt", "ktd.ini", "ktd.in_", "install.ini", "update.ini"};
    for (size_t n = 0; n < 5; ++n)
        if (!parts[n + 1].empty())
            Write(program / names[n], parts[n + 1]);
    if (!parts[6].empty())
        Write(sandbox / "data" / "Kartolo" / "Configuration" / "ktd.ini", parts[6]);

    for (int run = 0; run < 2; ++run) {
        std::string mainIni = BaseFolder + "ktd.ini";
        std::string parameter = parts[0];
        try {
            CheckInstallation(mainIni, parameter, BaseFolder + "ktx", false);
        } catch (const std::exception&) {
            // A folder that cannot be made is the check's one failure; start-up reports it.
        }
    }
    platform::ClearRecordedMessages();
    return 0;
}
