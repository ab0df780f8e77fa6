// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MessageService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Window messages between the windows of this program and the programs of the same user.
//
// A `MessageWindow` is a receiver with a class name and a handler. Messages posted to it are
// queued on the Qt event loop and handled in order; a message sent to it runs the handler at
// once (in-process) or waits for the receiving process to run it (across processes) and gives
// its result. Nested event loops (modal dialogs) keep dispatching both.
//
// Across processes every window with a class name listens on a Unix domain socket in the
// user's runtime folder (XDG_RUNTIME_DIR, else a folder of its own under the system temporary
// folder; mode 0700, owned by the user). Every connection's peer user id is checked and only
// the user's own processes are served; a frame longer than `kMaxMessageBytes` is refused, and a
// connection that has not brought its whole frame within five seconds of connecting is closed,
// whether or not more bytes are on their way.
//
// Registered message numbers and global atoms are kept in the runtime folder too, so the same
// name gives the same number in every process of the user, and an atom added by one process can
// be read and deleted by another.
//
// Message 0 is the null message: it can be posted and sent, but no handler ever sees it.
namespace platform {

using MessageParam = uintptr_t; // wParam
using MessageLong = intptr_t;   // lParam and results

constexpr uint32_t kNullMessage = 0;
constexpr uint32_t kCopyDataMessage = 0x004A; // WM_COPYDATA
constexpr uint32_t kCommandMessage = 0x0111;  // WM_COMMAND
// The registered-message range.
constexpr uint32_t kFirstRegisteredMessage = 0xC000;
constexpr uint32_t kLastRegisteredMessage = 0xFFFF;
// The longest frame (and so the longest copied data) one connection may carry.
constexpr size_t kMaxMessageBytes = 1 << 20;
// The longest text a global atom holds.
constexpr size_t kMaxAtomText = 255;

// What a WM_COPYDATA message carries; lParam of the handler points at it for the time of the
// call.
struct CopyDataBlock {
    uintptr_t data = 0; // dwData: the sender's own number
    std::string bytes;  // lpData and cbData
};

using MessageHandler = std::function<MessageLong(uint32_t message, MessageParam wParam, MessageLong lParam)>;

// A window that receives messages. The handle stays valid until the object goes.
class MessageWindow {
public:
    // An empty class name makes a window that only this process can reach.
    MessageWindow(const std::string& className, MessageHandler handler);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    WindowId Handle() const;
    const std::string& ClassName() const;
    // Whether other processes of the user can reach the window (its socket is listening).
    bool ReachableFromOtherProcesses() const;
    // Called when another program asks to bring the window to the top.
    void SetActivateHandler(std::function<void()> activate);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// The number of a message name (names are matched without regard to case); 0 when the name is
// empty or the number cannot be given.
uint32_t RegisterWindowMessage(const std::string& name);

// The first window of the class: this process's windows first (oldest first), then those of the
// user's other processes; 0 when there is none.
WindowId FindWindowByClass(const std::string& className);
// Whether the handle names a window that exists now.
bool IsWindow(WindowId window);

// Queues the message for the window; true when it was accepted (the window exists and the
// message reached its queue).
bool PostMessage(WindowId window, uint32_t message, MessageParam wParam, MessageLong lParam);
// Runs the window's handler and answers its result; 0 when the window cannot be reached.
MessageLong SendMessage(WindowId window, uint32_t message, MessageParam wParam, MessageLong lParam);
// Sends WM_COPYDATA with the bytes; wParam is the sender's window (0 for none).
MessageLong SendCopyData(WindowId window, WindowId sender, uintptr_t data, const std::string& bytes);
// Whether the message whose handler runs now came from another process (posted, sent or copied
// over the socket); false for the messages of this process and outside any handler. Commands
// that only this program's own windows may give check it.
bool MessageFromOtherProcess();

// Asks the window to come to the top (its activate handler runs); true when it was reached.
bool BringWindowToTop(WindowId window);

// Global atoms: a text of at most `kMaxAtomText` characters under a number (0xC000 to 0xFFFF).
// Adding answers 0 when the text is empty or too long or no number is free.
uint16_t GlobalAddAtom(const std::string& text);
// The atom's text; nothing when the atom does not exist.
std::optional<std::string> GlobalGetAtomName(uint16_t atom);
// Deletes the atom; false when it did not exist.
bool GlobalDeleteAtom(uint16_t atom);

// The window the application's messages go to when no main window exists yet. It exists while
// the Qt application object exists and ignores every message.
WindowId ApplicationWindow();
// Whether a Qt application object exists.
bool ApplicationExists();

// The user's runtime folder of the message layer (ending with a slash); empty when it cannot be
// made safe (owned by someone else, or open to other users).
std::string MessageRuntimeFolder();

// Whether a connection from the peer's user id may be served: only the user's own id is.
bool PeerUserAccepted(uint32_t peerUid);

} // namespace platform
