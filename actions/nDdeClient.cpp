// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/nDdeClient.h"

#include "actions/CommandEntry.h"
#include "actions/nLaunch.h"
#include "base/aError.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/PluginLibrary.h"

#include <map>
#include <memory>
#include <vector>

namespace {

// Talks to other programs over DDE and calls functions in action libraries. One client
// conversation is shared by the whole process: OpenDdeConversation replaces it, and DdeRequest and
// CloseDdeConversation work on whichever is open. Tktxdde holds a conversation of its own and
// passes commands through a file whose name it sends. CallLibraryFunction loads a listed library,
// calls one export and either drops the library or keeps it until UnloadActionLibraries.
constexpr char kMapRequestTopic[] = "ddeMapRequest";
constexpr char kLibraryList[] = "Miscellaneous:Action libraries";

struct TopenConversation {
    platform::DdeClientConversation conversation;
    std::string application;
};

std::unique_ptr<TopenConversation>& OpenConversation() {
    static std::unique_ptr<TopenConversation> open;
    return open;
}

// Keyed by the path from TrustedPluginPath; the map owns the libraries.
std::map<std::string, std::unique_ptr<platform::PluginLibrary>>& LibrariesLeftOpen() {
    static std::map<std::string, std::unique_ptr<platform::PluginLibrary>> libraries;
    return libraries;
}

bool LibraryListed(const std::string& library) {
    // Upper and lower case count as equal here.
    for (const std::string& entry : SemicolonList(ReadPreference(kLibraryList)))
        if (LowerText(entry) == LowerText(library))
            return true;
    return false;
}

using TactionEntry = int32_t (*)(int32_t window, int32_t command);

// Nothing checks the export's signature, so it must match TactionEntry. A missing export gives 0,
// the same as an export that returns 0.
int32_t CallEntry(const platform::PluginLibrary& library, const std::string& exportName, intptr_t window,
                  int32_t command) {
    void* address = library.Entry(exportName.c_str());
    if (!address)
        return 0;
    const auto entry = reinterpret_cast<TactionEntry>(address);
    return entry(static_cast<int32_t>(window), command);
}

} // namespace

bool OpenDdeConversation(const std::string& service, const std::string& topic,
                         const std::string& application) {
    // The old conversation ends before the new link is tried, so a failed link leaves none open.
    CloseDdeConversation();
    auto open = std::make_unique<TopenConversation>();
    // The service name stands in when no application is given.
    open->application = application.empty() ? service : application;
    if (!open->conversation.Link(service, topic))
        return false;
    OpenConversation() = std::move(open);
    return true;
}

bool DdeRequest(const std::string& text) {
    const auto& open = OpenConversation();
    return open && open->conversation.ExecuteMacro(text);
}

void CloseDdeConversation() {
    OpenConversation().reset();
}

std::string OpenConversationApplication() {
    const auto& open = OpenConversation();
    return open ? open->application : std::string();
}

Tktxdde::Tktxdde() {
    // A failed link only shows the message; the object is still constructed.
    if (m_conversation.Link(platform::DdeServiceName(), kMapRequestTopic))
        return;
    platform::MessageBoxRequest request;
    request.caption = "REZizoz";
    request.text = "DDE link failed";
    request.buttons = platform::MessageButtons::Ok;
    platform::ShowMessageBox(request);
}

bool Tktxdde::SendCommands(const std::string& commands, std::string* error) {
    std::string content = "[command]\r\n";
    std::string rest = commands;
    // Each field taken from the front becomes one line below the heading.
    while (!rest.empty())
        content += TakeFirstField(rest) + "\r\n";
    const std::string file = DdeCommandsFile();
    if (!platform::ReplaceFileContent(file, content)) {
        if (error)
            *error = file + ": the commands could not be written";
        return false;
    }
    return m_conversation.ExecuteMacro(file);
}

void SendCommandsByDde(const std::string& commands) {
    Tktxdde conversation;
    std::string error;
    // Only a failed write fills `error`; a failed request after it passes without a message.
    if (!conversation.SendCommands(commands, &error) && !error.empty())
        ShowError(error);
}

std::string ActionLibraryFolder() {
    return BaseFolder + "plugins/";
}

int32_t CallLibraryFunction(intptr_t window, const std::string& library, const std::string& exportName,
                            int32_t command, bool leaveOpen) {
    // Scripts and commands name libraries; a path could bring in any code at all.
    if (library.empty() || library.find_first_of("/\\:") != std::string::npos || !LibraryListed(library))
        return 0;
    const std::string path = platform::TrustedPluginPath(ActionLibraryFolder(), library);
    if (path.empty())
        return 0;
    auto& leftOpen = LibrariesLeftOpen();
    // A library kept open is used again, and stays open even when this call passes false for
    // `leaveOpen`.
    const auto open = leftOpen.find(path);
    if (open != leftOpen.end())
        return CallEntry(*open->second, exportName, window, command);
    std::unique_ptr<platform::PluginLibrary> loaded =
        platform::PluginLibrary::Load(ActionLibraryFolder(), library);
    if (!loaded)
        return 0;
    // The call comes before the library is moved into the map or destroyed on return, as its code
    // must still be loaded while it runs.
    const int32_t result = CallEntry(*loaded, exportName, window, command);
    if (leaveOpen)
        leftOpen[path] = std::move(loaded);
    return result;
}

void UnloadActionLibraries() {
    // Later calls load their libraries afresh.
    LibrariesLeftOpen().clear();
}
