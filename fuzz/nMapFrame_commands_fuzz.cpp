// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the map frame's commands that read outside text: the input's first line is
// the atom text of "go to a point" (8511), the rest the navigation file "ktnav.ini" whose box
// 8606 shows. Every four bytes of the first line then also make one view command's argument,
// so that scales, percentages and centres of any size go through the dispatcher. The panel has
// no project to draw and only previews. Whatever the input holds, the frame must neither crash
// nor overflow.
#include "app/nMapFrame.h"
#include "base/bbase.h"
#include "platform/WindowMessages.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Folder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "ktx-fuzz-map-commands";
        std::filesystem::create_directories(path);
        return path.string() + "/";
    }();
    return folder;
}

// The view commands whose argument is a plain number.
constexpr int32_t kViewCommands[] = {1112, 1115, 1116, 1119, 1120, 1141, 1144,
                                     1159, 1160, 1161, 9681, 9682, 1,    2};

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
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    const std::string point = input.substr(0, lineEnd);
    const std::string navigation = lineEnd == std::string::npos ? std::string() : input.substr(lineEnd + 1);
    {
        std::ofstream out(Folder() + "ktnav.ini", std::ios::binary | std::ios::trunc);
        out.write(navigation.data(), static_cast<std::streamsize>(navigation.size()));
    }
    const std::string workingCopy = Folder() + "KT1.geo";
    std::ofstream(workingCopy, std::ios::trunc) << "[Map]\nlayers=0\n";
    TMapFrame frame(nullptr);
    frame.resize(216, 166);
    frame.SetWorkingCopy(workingCopy, 1);
    frame.BuildControls();
    frame.MapPanel()->projectFile.clear();
    frame.DoCommand(8606, 0);
    const uint16_t atom = platform::GlobalAddAtom(point.substr(0, platform::kMaxAtomText));
    if (atom != 0) {
        frame.DoCommand(8511, atom);
        platform::GlobalDeleteAtom(atom);
    }
    for (size_t i = 0; i + 4 <= point.size() && i / 4 < std::size(kViewCommands); i += 4) {
        int32_t argument = 0;
        std::memcpy(&argument, point.data() + i, sizeof argument);
        frame.DoCommand(kViewCommands[i / 4], argument);
    }
    frame.ShowBox(frame.viewLeft - 1, frame.viewBottom, frame.viewRight, frame.viewTop);
    return 0;
}
