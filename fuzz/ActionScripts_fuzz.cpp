// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for action scripts: the input is run as an action script, then as the parameter text
// of a single action. Every file the built-in actions could touch is held to the scratch folder.
// A bad script must end with a result and a message, never crash, hang or recurse without end.
#include "actions/ActionCall.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionScripts.h"
#include "base/bbase.h"
#include "platform/Profile.h"

#include "FuzzScratch.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const std::string& Folder() {
    static const std::string folder = fuzzscratch::Folder("actions").string() + "/";
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed, as the progress window and the message layer outlive the runs.
    static QApplication* application = new QApplication(*argc, *argv);
    (void)application;
    BaseFolder = Folder();
    ConfigFolder = Folder();
    TempDataFolder = Folder();
    SetTempFolder(Folder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string script = Folder() + "fuzz.act";
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << text;
    }
    platform::ClearProfileCache();
    const TconfinedActionPaths confined({Folder()});
    ReportFile.clear();
    LastTarget.clear();
    RunActionScript(script);
    // The same text as the parameters of a single action: the parameter list, and a code no
    // action has (only "scriptx.ini" and the report are written).
    const std::string parameters = text.substr(0, 512);
    for (const int32_t code : {998, 3350})
        RunActionCode(code, parameters);
    return 0;
}
