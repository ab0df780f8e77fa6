// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the message transport between processes: the input is sent as it stands over a
// connection to a listening window's socket, the way another process of the user would, and the
// event loop runs until the window has served or dropped the connection. A bad frame (magic,
// version, kind, length, a frame cut short or followed by more) must be dropped, a good one
// delivered, never a crash, a hang or a huge allocation.
#include "platform/WindowMessages.h"

#include "FuzzScratch.h"

#include <QCoreApplication>

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Listening {
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<platform::MessageWindow> window;
    std::string socketPath;
};

Listening& Window() {
    static Listening listening = [] {
        Listening made;
        // A runtime folder of the fuzz process's own, so that no window of the user is reached.
        const auto runtime = fuzzscratch::Folder("messages");
        ::chmod(runtime.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        static int argc = 1;
        static char name[] = "ktx-fuzz";
        static char* argv[] = {name, nullptr};
        made.application = std::make_unique<QCoreApplication>(argc, argv);
        made.window = std::make_unique<platform::MessageWindow>(
            "KtxFuzzWindow", [](uint32_t message, platform::MessageParam, platform::MessageLong lParam) {
                if (message == platform::kCopyDataMessage && lParam != 0) // its bytes are read
                    return static_cast<platform::MessageLong>(
                        reinterpret_cast<const platform::CopyDataBlock*>(lParam)->bytes.size());
                return static_cast<platform::MessageLong>(message);
            });
        char hex[32];
        std::snprintf(hex, sizeof hex, "w%llx", static_cast<unsigned long long>(made.window->Handle()));
        made.socketPath = platform::MessageRuntimeFolder() + hex;
        return made;
    }();
    return listening;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Listening& listening = Window();
    if (!listening.window->ReachableFromOtherProcesses())
        return 0;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, listening.socketPath.c_str(), sizeof address.sun_path - 1);
    const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (peer < 0)
        return 0;
    if (::connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        for (size_t sent = 0; sent < size;) {
            const ssize_t n = ::send(peer, data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        ::shutdown(peer, SHUT_WR);
        // The window serves the frame or drops the connection; either closes it.
        char reply[64];
        for (int round = 0; round < 200; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            pollfd ready{peer, POLLIN, 0};
            if (::poll(&ready, 1, 1) > 0 && ::recv(peer, reply, sizeof reply, MSG_DONTWAIT) <= 0)
                break;
        }
    }
    ::close(peer);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return 0;
}
