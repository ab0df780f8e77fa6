// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for what other programs hand the main window: the input is taken as a project
// file whose permitted-user list is checked, as the macro text of a "ddeMapRequest" execute
// request, and as the atom text of an outside command whose row the first byte picks (the rows
// that close, open or save are left out, so that every run finds the window as it was). The
// user-list scrambling must undo itself on any valid text. Nothing may crash or overflow.
#include "app/basicwin.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "platform/DdeConversation.h"
#include "platform/TextCodec.h"
#include "platform/WindowMessages.h"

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
        const auto path = std::filesystem::temp_directory_path() / "ktx-fuzz-main-window";
        std::filesystem::create_directories(path);
        return path.string() + "/";
    }();
    return folder;
}

TKartolo* MainWindow() {
    // Never destroyed, as the application object (see below).
    static TKartolo* window = [] {
        auto* made = new TKartolo();
        RegisterCommandMessages();
        return made;
    }();
    return window;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", Folder().c_str(), 1);
    std::filesystem::permissions(Folder(), std::filesystem::perms::owner_all);
    // Never destroyed: the message layer's windows outlive the input runs.
    static QApplication* application = new QApplication(*argc, *argv);
    (void)application;
    SetTempFolder(Folder());
    ConfigFolder = Folder();
    MainWindow();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string project = Folder() + "protected.geo";
    {
        std::ofstream out(project, std::ios::binary | std::ios::trunc);
        out << text;
    }
    CheckProjectUserNamed(project, "bob");
    if (platform::IsValidUtf8(text) && ScrambleUserList(ScrambleUserList(text, 287), 287) != text)
        std::abort();

    platform::DdeExecuteMacro(platform::DdeServiceName(), "ddeMapRequest", text);

    static const int rows[] = {2, 3, 4, 5, 6, 7, 9, 10, 12};
    const int row = size > 0 ? rows[data[0] % std::size(rows)] : 6;
    const uint16_t atom = platform::GlobalAddAtom(text.substr(0, platform::kMaxAtomText));
    platform::SendMessage(MainWindow()->MessageHandle(), OutsideCommandMessage,
                          static_cast<platform::MessageParam>(row), atom);
    platform::GlobalDeleteAtom(atom);
    return 0;
}
