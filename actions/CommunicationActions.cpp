// SPDX-License-Identifier: GPL-3.0-or-later
// The communication actions that talk to this program's own main window, to other programs
// through conversations, and to action libraries.
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "actions/nDdeClient.h"
#include "base/nUtils.h"

namespace {

constexpr char kLibraryExport[] = "ktcall";

int SendCommand(TactionStep& step) {
    SendCommandsByDde("command=" + step.Text("command"));
    return kActionDone;
}

int RedrawScreen(TactionStep&) {
    SendCommandsByDde("command=redraw");
    return kActionDone;
}

int OpenConversation(TactionStep& step) {
    std::string application = step.Text("app");
    if (application == "none")
        application.clear();
    if (OpenDdeConversation(step.Text("service"), step.Text("topic"), application))
        return kActionDone;
    step.failure =
        "Open DDE conversation: " + step.Text("service") + " does not answer on " + step.Text("topic");
    return kActionFailed;
}

int CloseConversation(TactionStep&) {
    CloseDdeConversation();
    return kActionDone;
}

int Request(TactionStep& step) {
    if (DdeRequest(step.Text("request")))
        return kActionDone;
    step.failure = "DDE request: the request was refused or no conversation is open";
    return kActionFailed;
}

// The library's answer is the action's result. Without a window of its own the call gets this
// program's main window.
int CallLibrary(TactionStep& step) {
    intptr_t window = step.Integer("window");
    if (window < 0)
        window = static_cast<intptr_t>(MainFormWindow());
    return CallLibraryFunction(window, step.Text("dll"), kLibraryExport, step.Integer("command"),
                               step.Text("leave open") == "yes");
}

constexpr TactionEntry kCommunicationActions[] = {
    {.code = 1101,
     .title = "Send command to Kartolo",
     .updated = "5/2/2001",
     .parameterLines = "command=  !required",
     .run = SendCommand},
    {.code = 1102, .title = "Redraw Kartolo screen", .updated = "5/2/2001", .run = RedrawScreen},
    {.code = 1130,
     .title = "Open DDE conversation",
     .updated = "5/2/2001",
     .parameterLines = "service=   !required\ntopic=   !required\napp=    !required",
     .run = OpenConversation},
    {.code = 1131, .title = "Close DDE conversation", .updated = "5/2/2001", .run = CloseConversation},
    {.code = 1132,
     .title = "DDE request",
     .updated = "5/2/2001",
     .parameterLines = "request=   !required",
     .run = Request},
    {.code = 1140,
     .title = "call DDL",
     .updated = "5/2/2001",
     .parameterLines = "dll=   !required\ncommand=  !required\nleave open=yes  !optional",
     .run = CallLibrary},
};

} // namespace

std::span<const TactionEntry> CommunicationActions() {
    return kCommunicationActions;
}
