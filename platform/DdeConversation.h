// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowMessages.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Conversations by service and topic between programs of the same user. A server conversation
// answers execute requests only: the client hands it a macro text, the server splits it into its
// lines (CR, LF or CR LF) and hands them, in order, to its macro handler on the user-interface
// thread; the handler's answer is the acknowledgement (false: the macro was not carried out).
// The conversation is a message window of its own over the per-user transport of the
// window-message layer, so every peer's user id is checked there; a macro longer than
// `kMaxDdeMacroBytes` is refused unread.
namespace platform {

constexpr size_t kMaxDdeMacroBytes = 64 * 1024;

// The service name of this program: its file name without extension.
std::string DdeServiceName();

using DdeMacroHandler = std::function<bool(const std::vector<std::string>& lines)>;

class DdeServerConversation {
public:
    DdeServerConversation(const std::string& service, const std::string& topic, DdeMacroHandler handler);
    ~DdeServerConversation();
    DdeServerConversation(const DdeServerConversation&) = delete;
    DdeServerConversation& operator=(const DdeServerConversation&) = delete;

    const std::string& Topic() const { return m_topic; }

private:
    std::string m_topic;
    DdeMacroHandler m_handler;
    std::unique_ptr<MessageWindow> m_window;
};

// The macro text split into lines; a last empty line (after a final line break) is dropped.
std::vector<std::string> DdeMacroLines(const std::string& macro);

// The client side of one conversation: linked to the server that answered its service and topic
// when it was linked, until it is closed or freed.
class DdeClientConversation {
public:
    // False (and unlinked) when no server of the service and topic answers.
    bool Link(const std::string& service, const std::string& topic);
    bool Linked() const { return m_server != 0; }
    // Hands the macro to the linked server and waits until it has been handled; false when not
    // linked, the server has gone, the macro is too long or the server did not carry it out.
    bool ExecuteMacro(const std::string& macro);
    void Close() { m_server = 0; }

private:
    WindowId m_server = 0;
};

// Hands the macro to the server of the service and topic and waits for its acknowledgement;
// false when no such server exists, the macro is too long or the server did not carry it out.
bool DdeExecuteMacro(const std::string& service, const std::string& topic, const std::string& macro);

} // namespace platform
