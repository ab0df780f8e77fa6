// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DdeConversation.h"

#include <cstdint>
#include <string>

// Conversations with other programs for the actions, and calls of functions of action
// libraries.
//
// A conversation links to a server by service and topic. The program of a service that does
// not answer is never started by its name (that would take whatever program of the name comes
// first on the search path): such a conversation simply fails to link.
//
// User-interface thread only.

// Links the program-wide open conversation to the service and topic; false (and no open
// conversation) when no server answers. An open conversation is closed first. `application` is
// the program that would serve the service (the service when empty); it is not started.
bool OpenDdeConversation(const std::string& service, const std::string& topic,
                         const std::string& application);
// The text as an execute request on the open conversation, waiting for the server; false without
// an open conversation or when the server refused it.
bool DdeRequest(const std::string& text);
void CloseDdeConversation();
// The program the open conversation would have started; empty when none is open.
std::string OpenConversationApplication();

// The conversation with this program's own service, topic "ddeMapRequest": whichever running
// main window of the user answers it carries out the commands.
class Tktxdde {
public:
    // Links at once; a failed link shows "DDE link failed" and leaves the object unlinked.
    Tktxdde();
    // Writes "dde.ini" in the temporary folder (section [command], one field of the commands
    // a line, cut at commas outside double quotes, the quotes of a field taken off) and asks
    // the server to run it; false when the file could not be written (`error` says so) or the
    // request failed.
    bool SendCommands(const std::string& commands, std::string* error = nullptr);

private:
    platform::DdeClientConversation m_conversation;
};

// Sends the commands to the running main window through "dde.ini"; the outcome is not passed
// on, but a file that could not be written is shown.
void SendCommandsByDde(const std::string& commands);

// Calls the export of an action library with (window, command) and answers its result; 0 when
// it could not be called. Libraries are taken only by bare name from the installation's own
// plugin folder ("plugins" in the program folder: root's or the installation owner's files that
// nobody else can write, platform/PluginLibrary.h), and only when the name is listed in the
// preference "Miscellaneous:Action libraries" (names separated by ";"); a name with a folder is
// refused. A library that this call loaded is unloaded afterwards unless `leaveOpen` is set; one
// left open stays loaded and later calls use it.
int32_t CallLibraryFunction(intptr_t window, const std::string& library, const std::string& exportName,
                            int32_t command, bool leaveOpen);
// Unloads the libraries left open (at close-down and between tests).
void UnloadActionLibraries();
// The plugin folder action libraries are taken from.
std::string ActionLibraryFolder();
