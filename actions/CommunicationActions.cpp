// SPDX-License-Identifier: GPL-3.0-or-later
// The communication actions that talk to this program's own main window, to other programs
// through conversations, and to action libraries.
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "actions/nDdeClient.h"
#include "base/nUtils.h"
#include "links/nFTP.h"
#include "links/nHTTP.h"

namespace {

// The export name passed for every library CallLibrary is given. A step picks the library and the
// command number, but has no way to name another function.
constexpr char kLibraryExport[] = "ktcall";
// Shared by actions 1112 and 1113, so an edit here changes what both declare. The two literals are
// joined into one text with a key on each line; the "\n" that ends each key keeps it from running
// into the next.
constexpr char kFtpParameters[] = "site=   !required\ndirectory=   !required\nuser id=   !required\n"
                                  "password=   !required\ntarget=\nfiles=\nfile 1=";

// The prefix makes the step's value the first item of a command text: "zoom" goes out as
// "command=zoom", and commas in the value begin further items. The result says that the text was
// handed over, not that the command succeeded.
int SendCommand(TactionStep& step) {
    SendCommandsByDde("command=" + step.Text("command"));
    return kActionDone;
}

// Takes the same road as SendCommand with a fixed text, so the step is left unnamed and none of
// its keys are read.
int RedrawScreen(TactionStep&) {
    SendCommandsByDde("command=redraw");
    return kActionDone;
}

// Opens the conversation that later Request and CloseConversation steps work on. Those two pass no
// handle, so a script has to run this step before them.
int OpenConversation(TactionStep& step) {
    std::string application = step.Text("app");
    // The word "none" stands for no application and is passed on as an empty text. The comparison
    // is exact, so "None" would be handed over as an application's name.
    if (application == "none")
        application.clear();
    if (OpenDdeConversation(step.Text("service"), step.Text("topic"), application))
        return kActionDone;
    // Names the service and the topic, the two values that identify the conversation; the
    // application is not mentioned.
    step.failure =
        "Open DDE conversation: " + step.Text("service") + " does not answer on " + step.Text("topic");
    return kActionFailed;
}

// Reads nothing from the step: which conversation ends depends only on what OpenConversation left
// open.
int CloseConversation(TactionStep&) {
    CloseDdeConversation();
    return kActionDone;
}

// Needs a conversation opened by an earlier step. DdeRequest gives one false for every cause,
// which is why the failure text offers both a refusal and a missing conversation.
int Request(TactionStep& step) {
    if (DdeRequest(step.Text("request")))
        return kActionDone;
    step.failure = "DDE request: the request was refused or no conversation is open";
    return kActionFailed;
}

// The library's answer is the action's result. Without a window of its own the call gets this
// program's main window.
int CallLibrary(TactionStep& step) {
    // Only a negative number counts as no window given. Zero is not replaced and reaches the
    // library as it stands.
    intptr_t window = step.Integer("window");
    if (window < 0)
        window = static_cast<intptr_t>(MainFormWindow());
    // The number returned is passed straight through and step.failure is not set here, so the
    // library itself decides how the step ends. Only the exact word "yes" leaves it open; any
    // other text gives false.
    return CallLibraryFunction(window, step.Text("dll"), kLibraryExport, step.Integer("command"),
                               step.Text("leave open") == "yes");
}

// The step has no keys to read; it is named only so that the failure text can be stored in it.
int ConnectToInternet(TactionStep& step) {
    if (EnsureInternetConnection())
        return kActionDone;
    step.failure = "Connect to internet: the machine is off line";
    return kActionFailed;
}

// A false from HangUpInternet is reported as a network connection, which this action does not end,
// so a script on such a machine sees the step fail.
int DisconnectFromInternet(TactionStep& step) {
    if (HangUpInternet())
        return kActionDone;
    step.failure = "Disconnect from internet: the machine is on line through a network, which is not hung up";
    return kActionFailed;
}

// Common body of both directions. It hands over the script file and section rather than values, so
// the keys of kFtpParameters are looked up by the transfer routine and not here.
int TransferByFtp(TactionStep& step, bool upload) {
    if (FtpTransfer(step.scriptFile, step.section, upload))
        return kActionDone;
    // The std::string around the choice is needed: both branches are plain character pointers,
    // which cannot be added to a literal. With `upload` true the text starts "Upload file by FTP:
    // the transfer".
    step.failure = std::string(upload ? "Upload file by FTP" : "Download file by FTP") +
                   ": the transfer from the step's \"site\" failed or was stopped";
    return kActionFailed;
}

// Table entries need a routine that takes the step alone, so this one and UploadByFtp each fix the
// direction.
int DownloadByFtp(TactionStep& step) {
    return TransferByFtp(step, false);
}

int UploadByFtp(TactionStep& step) {
    return TransferByFtp(step, true);
}

// Opens the client that SendHttpRequest and DownloadByHttp fetch through SharedHttp, so it must
// come before them in a script. The connection keys are read from the section by OpenSharedHttp.
int OpenHttpServer(TactionStep& step) {
    if (OpenSharedHttp(step.scriptFile, step.section))
        return kActionDone;
    step.failure = "Open HTTP server: no server could be opened from the step's \"server\"";
    return kActionFailed;
}

// Nothing is checked, so this step cannot report a failure.
int CloseHttpServer(TactionStep&) {
    CloseSharedHttp();
    return kActionDone;
}

// Works in three stages, each with its own failure text: find the shared client, post the request,
// write the reply to the target.
int SendHttpRequest(TactionStep& step) {
    // The pointer is borrowed. It is fetched anew by each step and must not be deleted or kept
    // here, since a close step may run in between.
    Thttp* client = SharedHttp();
    if (!client) {
        step.failure = "Send HTTP request: no HTTP server is open";
        return kActionFailed;
    }
    if (!client->Post(step.Text("service"), step.Text("request"))) {
        // A status above zero means that an answer came, so a 404 gives "the server answered 404";
        // zero or less is reported as silence.
        const int status = client->LastReply().status;
        step.failure = status > 0 ? "Send HTTP request: the server answered " + std::to_string(status)
                                  : "Send HTTP request: the server did not answer";
        return kActionFailed;
    }
    // The client holds the reply between Post and SaveReply, so no other request may come between
    // them. After a failed Post this line is not reached and the target is not written.
    if (client->SaveReply(step.target))
        return kActionDone;
    step.failure = "Send HTTP request: the reply could not be written to " + step.target;
    return kActionFailed;
}

// The source is a path on the server, taken as the step wrote it.
int DownloadByHttp(TactionStep& step) {
    Thttp* client = SharedHttp();
    if (!client) {
        step.failure = "HTTP download: no HTTP server is open";
        return kActionFailed;
    }
    // One call both fetches and stores the file, unlike the Post and SaveReply pair above, so the
    // failure text cannot tell which half went wrong.
    if (client->GetFile(step.Straight("source"), step.target))
        return kActionDone;
    step.failure = "HTTP download: " + step.Straight("source") + " could not be fetched";
    return kActionFailed;
}

// Binds each action code to its title, its key list and the routine that carries it out.
// Designated initialisers must follow the order of the members in TactionEntry. Entries without
// parameterLines belong to actions that read no keys. A key added to a routine has to be added to
// its text here by hand.
constexpr TactionEntry kCommunicationActions[] = {
    {.code = 1101,
     .title = "Send command to Kartolo",
     .updated = "5/2/2001",
     .parameterLines = "command=  !required",
     .run = SendCommand},
    {.code = 1102, .title = "Redraw Kartolo screen", .updated = "5/2/2001", .run = RedrawScreen},
    {.code = 1110, .title = "Connect to internet", .updated = "5/2/2001", .run = ConnectToInternet},
    {.code = 1111, .title = "Disconnect from internet", .updated = "5/2/2001", .run = DisconnectFromInternet},
    {.code = 1112,
     .title = "Download file by FTP",
     .updated = "5/2/2001",
     .parameterLines = kFtpParameters,
     .run = DownloadByFtp},
    {.code = 1113,
     .title = "Upload file by FTP",
     .updated = "5/2/2001",
     .parameterLines = kFtpParameters,
     .run = UploadByFtp},
    {.code = 1120,
     .title = "Open HTTP server",
     .updated = "5/2/2001",
     .parameterLines =
         "site=   !required\ndirectory=   !required\nuser id=   !required\npassword=   !required\n"
         "server=   !required",
     .run = OpenHttpServer},
    {.code = 1121, .title = "Close HTTP server", .updated = "5/2/2001", .run = CloseHttpServer},
    {.code = 1122,
     .title = "Send HTTP request",
     .updated = "5/2/2001",
     .parameterLines = "target=   !required\nservice=   !required\nrequest=   !required",
     .run = SendHttpRequest},
    {.code = 1123,
     .title = "HTTP download",
     .updated = "5/2/2001",
     .parameterLines = "source=   !required\ntarget=   !required",
     .run = DownloadByHttp},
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

// The table has static storage, so the span stays valid for the whole run. This function is its
// only way out of the unnamed namespace.
std::span<const TactionEntry> CommunicationActions() {
    return kCommunicationActions;
}
