// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the commands files other programs have the main window carry out: the input is
// a commands file, each of whose sections goes to the command executor on a map frame with its
// controls, as commands of another program (so every file a word writes stays in the scratch
// folder). The words that open a dialogue and wait for the user are passed over. Whatever the
// file holds, the executor must neither crash nor overflow.
#include "actions/CommandEntry.h"
#include "actions/nExecute.h"
#include "app/nMapFrame.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "fuzz/FuzzScratch.h"
#include "platform/MessageService.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string Folder() {
    static const std::string folder = fuzzscratch::Folder("execute").string() + "/";
    return folder;
}

bool WaitsForTheUser(const std::string& word) {
    for (const char* dialogue : {"edit styles", "edit database", "layer set up", "action script", "print"})
        if (word == dialogue)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed, as in the map frame's own fuzz entry.
    static QApplication* application = new QApplication(*argc, *argv);
    (void)application;
    SetTempFolder(Folder());
    ConfigFolder = Folder();
    TempDataFolder = Folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = Folder() + "commands.ini";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string workingCopy = Folder() + "KT1.geo";
    std::ofstream(workingCopy, std::ios::trunc) << "[Map]\nlayers=0\n";
    FlushIniCache();
    TMapFrame frame(nullptr);
    frame.resize(216, 166);
    frame.SetWorkingCopy(workingCopy, 1);
    frame.BuildControls();
    const TotherProgramCommands confined(frame);
    for (const std::string& section : CommandSectionNames(file)) {
        std::string word;
        IniLower(file, section, "command", word);
        if (WaitsForTheUser(word))
            continue;
        std::string error;
        if (!ExecuteCommandSection(frame, file, section, &error))
            break;
    }
    platform::ClearRecordedMessages();
    return 0;
}
