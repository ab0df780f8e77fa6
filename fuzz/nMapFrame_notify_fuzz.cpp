// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the notify file, where other programs leave a point to track, a centre and a
// scale for the map frame: the input is "notify.ini" of the configuration folder, and the
// command that reads it runs with each of its arguments. Whatever the file holds, the frame must
// neither crash nor overflow.
#include "app/nMapFrame.h"
#include "base/bbase.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Folder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "ktx-fuzz-notify";
        std::filesystem::create_directories(path);
        return path.string() + "/";
    }();
    return folder;
}

constexpr int32_t kViewFromNotifyFile = 1148;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed, as in the map frame's own fuzz entry.
    static QApplication* application = new QApplication(*argc, *argv);
    (void)application;
    SetTempFolder(Folder());
    ConfigFolder = Folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(Folder() + "notify.ini", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string workingCopy = Folder() + "KT1.geo";
    std::ofstream(workingCopy, std::ios::trunc) << "[Map]\nlayers=0\n";
    TMapFrame frame(nullptr);
    frame.resize(216, 166);
    frame.SetWorkingCopy(workingCopy, 1);
    frame.BuildControls();
    frame.MapPanel()->projectFile.clear();
    for (int32_t argument = -1; argument <= 4; ++argument)
        frame.DoCommand(kViewFromNotifyFile, argument);
    return 0;
}
