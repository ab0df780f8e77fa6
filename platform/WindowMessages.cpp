// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowMessages.h"
#include "platform/WindowPing.h"

#include "platform/PrivateFiles.h"

#include "platform/FileLocks.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>

namespace platform {
namespace {

// How long a sender waits for another process to handle a sent message.
constexpr int kSendTimeoutMilliseconds = 30000;
// How long a receiver holds a connection for its frame, from the moment it was accepted (and so
// from its first byte at the latest), whether or not more bytes arrive.
constexpr int kFrameTimeoutMilliseconds = 5000;
// How often the connections still without their whole frame are looked at.
constexpr int kFrameSweepMilliseconds = 250;

// A frame is a 40-byte header followed by its payload: magic at 0 (4 bytes), version at 4 (2),
// kind at 6 (2), message at 8 (4), wParam at 12 (8), lParam at 20 (8), data at 28 (8) and the
// payload length at 36 (4). EncodeFrame, FrameLength and DecodeFrame rely on these offsets
// separately, so a change of layout must touch all three, kHeaderBytes and the version.
constexpr uint32_t kFrameMagic = 0x4D58544B; // "KTXM"
constexpr uint16_t kFrameVersion = 1;
// FrameLength accepts only the range from FramePost to FrameActivate, so a new kind has to extend
// that check as well as the switch in Serve.
enum FrameKind : uint16_t { FramePost = 1, FrameSend = 2, FrameCopyData = 3, FrameActivate = 4 };
constexpr size_t kHeaderBytes = 40;

// ---- little-endian fields

void PutField(std::string& out, uint64_t value, int bytes) {
    // Lowest byte first, whatever the byte order of the machine: 0x0102 in two bytes goes out as
    // 02, 01. Bits above the given width are dropped.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads back what PutField wrote. The caller makes sure that the text holds at least offset +
// bytes bytes.
uint64_t GetField(const std::string& in, size_t offset, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(static_cast<unsigned char>(in[offset + i])) << (8 * i);
    return value;
}

// One message on its way between processes. A copy-data block travels by value in data and bytes,
// since a pointer in lParam would mean nothing to the receiver; the other kinds leave these two at
// zero and empty.
struct Frame {
    uint16_t kind = FramePost;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    uint64_t data = 0;
    std::string bytes;
};

std::string EncodeFrame(const Frame& frame) {
    std::string out;
    PutField(out, kFrameMagic, 4);
    PutField(out, kFrameVersion, 2);
    PutField(out, frame.kind, 2);
    PutField(out, frame.message, 4);
    PutField(out, frame.wParam, 8);
    PutField(out, static_cast<uint64_t>(frame.lParam), 8);
    PutField(out, frame.data, 8);
    PutField(out, frame.bytes.size(), 4);
    out += frame.bytes;
    return out;
}

// The whole length of the frame whose header is in the buffer; 0 when the header is bad.
size_t FrameLength(const std::string& buffer) {
    // Reads header fields up to byte 39, so it may be called only once kHeaderBytes bytes are
    // buffered.
    if (GetField(buffer, 0, 4) != kFrameMagic || GetField(buffer, 4, 2) != kFrameVersion)
        return 0;
    const uint16_t kind = static_cast<uint16_t>(GetField(buffer, 6, 2));
    if (kind < FramePost || kind > FrameActivate)
        return 0;
    const uint64_t length = GetField(buffer, 36, 4);
    // Compared while still 64 bits wide and before the header is added, so a frame that passes is
    // at most kMaxMessageBytes long in all.
    if (length > kMaxMessageBytes - kHeaderBytes)
        return 0;
    return kHeaderBytes + static_cast<size_t>(length);
}

// Expects exactly one whole frame that FrameLength has accepted: everything after the header is
// taken as payload, without a second look at the length field.
Frame DecodeFrame(const std::string& buffer) {
    Frame frame;
    frame.kind = static_cast<uint16_t>(GetField(buffer, 6, 2));
    frame.message = static_cast<uint32_t>(GetField(buffer, 8, 4));
    frame.wParam = GetField(buffer, 12, 8);
    frame.lParam = static_cast<int64_t>(GetField(buffer, 20, 8));
    frame.data = GetField(buffer, 28, 8);
    frame.bytes = buffer.substr(kHeaderBytes);
    return frame;
}

// ---- sockets and files

class FileDescriptor {
public:
    // Owns the descriptor from here on; a negative number means none. Declaring the move
    // operations rules out copies, so no two owners close the same number, which the kernel may
    // have given to another file in between.
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = other.release();
        }
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// SO_PEERCRED gives the user id that the kernel recorded for the other end, not one the peer
// states itself. Both sides ask: a sender before it writes its frame, a window before it reads
// one. A failed query counts as a refusal.
bool PeerOfSocketAccepted(int fd) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials))
        return false;
    return PeerUserAccepted(credentials.uid);
}

bool FillSocketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // The path and its closing zero must both fit: a path exactly as long as sun_path is refused,
    // because the zero would have no room. The copy below takes that zero along.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The kernel may take only part of the bytes, so each round goes on from done. MSG_NOSIGNAL makes
// a peer that hung up an error return instead of a SIGPIPE, which by default would end the
// process.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // Accepted connections are non-blocking, so a full socket buffer ends up here. The
            // wait starts afresh at each such stall; it is not a limit for the whole text.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd waiting{fd, POLLOUT, 0};
                if (::poll(&waiting, 1, kFrameTimeoutMilliseconds) <= 0)
                    return false;
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

// Reads exactly count bytes, waiting at most the time given for all of them.
bool ReadExactly(int fd, std::string& out, size_t count, int timeoutMilliseconds) {
    // One fixed deadline: each round waits only for what is left of it, so neither a peer that
    // trickles bytes nor an interrupted poll stretches the total. The steady clock ignores changes
    // of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    out.clear();
    char piece[4096];
    while (out.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0)
            return false;
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        // Asks for no more than is missing, so the text ends with exactly count bytes. A result of
        // 0 means that the peer closed before all of them came.
        const ssize_t got = ::recv(fd, piece, std::min(sizeof(piece), count - out.size()), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out.append(piece, static_cast<size_t>(got));
    }
    return true;
}

std::string HexOf(uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // The loop runs at least once, so zero gives "0" and not an empty text; 0x2A gives "2a". Lower
    // case without leading zeros is the form FindWindowByClass expects when it parses file names.
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

// Rewinds first, since the descriptor may have been used before. A read error ends the loop just
// as the end of the file does, and the caller gets what was read up to then.
std::string ReadFd(int fd) {
    std::string content;
    char piece[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof(piece));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        content.append(piece, static_cast<size_t>(got));
    }
    return content;
}

// ---- window handles: the process id in the high bits, a running number in the low 24 bits.

constexpr int kProcessShift = 24;

// For process 0x1234 and running number 1 the handle is 0x1234000001; the shift by 24 bits gives
// back 0x1234.
uint64_t ProcessOfWindow(WindowId window) {
    return static_cast<uint64_t>(window) >> kProcessShift;
}

bool ProcessAlive(uint64_t pid) {
    // Zero and negative numbers make kill address process groups, so only values that stay
    // positive as a pid_t go on.
    if (pid == 0 || pid > 0x7FFFFFFF)
        return false;
    // Signal 0 delivers nothing and only tests. EPERM means that the process exists but may not be
    // signalled, so it counts as alive.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Handle 0x1234000001 gets the socket "w1234000001", and ClassFileOf puts "w1234000001.class"
// beside it. The folder is joined as it is, so it has to bring its own closing slash.
std::string SocketPathOf(const std::string& folder, WindowId window) {
    return folder + "w" + HexOf(window);
}

std::string ClassFileOf(const std::string& folder, WindowId window) {
    return SocketPathOf(folder, window) + ".class";
}

int MessageEventType() {
    // Registered once and then reused, since event recognises posted messages by this number.
    static const int type = QEvent::registerEventType();
    return type;
}

class MessageEvent : public QEvent {
public:
    MessageEvent(uint32_t message, MessageParam wParam, MessageLong lParam, bool fromOtherProcess = false)
        : QEvent(static_cast<QEvent::Type>(MessageEventType())), message(message), wParam(wParam),
          lParam(lParam), fromOtherProcess(fromOtherProcess) {}
    uint32_t message;
    MessageParam wParam;
    MessageLong lParam;
    bool fromOtherProcess;
};

// Whether the message being handled came from another process; kept per delivery, so a
// handler that runs a nested event loop sees its own origin again afterwards.
bool g_handlingOutsideMessage = false;

// Sets the origin for one delivery and puts the previous one back when the handler is done. When
// an outside message's handler runs a nested loop that delivers a local message, the flag goes
// from true to false and back to true.
class OriginScope {
public:
    explicit OriginScope(bool fromOtherProcess) : m_saved(g_handlingOutsideMessage) {
        g_handlingOutsideMessage = fromOtherProcess;
    }
    ~OriginScope() { g_handlingOutsideMessage = m_saved; }
    OriginScope(const OriginScope&) = delete;
    OriginScope& operator=(const OriginScope&) = delete;

private:
    bool m_saved;
};

// The live windows of this process, with or without a socket; Impl enters and removes itself, and
// the pointers own nothing. A handle that carries this process's id is looked up here and never
// goes through a socket.
std::map<WindowId, MessageWindow::Impl*>& LocalWindows() {
    static std::map<WindowId, MessageWindow::Impl*> windows;
    return windows;
}

// Sends a frame to another process's window; the reply when one is wanted.
std::optional<int64_t> SendFrame(WindowId window, const Frame& frame, bool wantReply) {
    // One connection carries one frame and at most one reply. An empty result means that the frame
    // could not be handed over or no answer came in time, while 0 can be a genuine answer.
    const std::string folder = MessageRuntimeFolder();
    sockaddr_un address;
    if (folder.empty() || !FillSocketAddress(SocketPathOf(folder, window), address))
        return std::nullopt;
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid())
        return std::nullopt;
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return std::nullopt;
    if (!PeerOfSocketAccepted(socket.get()))
        return std::nullopt;
    if (!WriteAll(socket.get(), EncodeFrame(frame)))
        return std::nullopt;
    // Success without a reply means only that the bytes were written to the socket, not that the
    // window accepted or handled them.
    if (!wantReply)
        return 0;
    std::string reply;
    // The calling thread blocks here for up to kSendTimeoutMilliseconds and runs no event loop
    // meanwhile.
    if (!ReadExactly(socket.get(), reply, 8, kSendTimeoutMilliseconds))
        return std::nullopt;
    return static_cast<int64_t>(GetField(reply, 0, 8));
}

bool IsLocalHandle(WindowId window) {
    return ProcessOfWindow(window) == static_cast<uint64_t>(::getpid());
}

} // namespace

// ---- the window

class MessageWindow::Impl : public QObject {
public:
    Impl(const std::string& className, MessageHandler handler);
    ~Impl() override;

    bool event(QEvent* event) override;

    MessageLong Deliver(uint32_t message, MessageParam wParam, MessageLong lParam,
                        bool fromOtherProcess = false) {
        // A null message gets 0 without reaching the handler, which lets WindowAnswers probe a
        // window without side effects.
        if (message == kNullMessage || !m_handler)
            return 0;
        const OriginScope origin(fromOtherProcess);
        return m_handler(message, wParam, lParam);
    }
    void Activate() {
        if (m_activate)
            m_activate();
    }

    WindowId handle = 0;
    std::string className;
    MessageHandler m_handler;
    std::function<void()> m_activate;
    std::string folder;
    FileDescriptor listener;
    std::unique_ptr<QSocketNotifier> listenNotifier;

private:
    // Members are destroyed in reverse order, so the notifier goes before fd closes the descriptor
    // it watches. Keep notifier declared after fd.
    struct Connection {
        FileDescriptor fd;
        std::string buffer;
        std::unique_ptr<QSocketNotifier> notifier;
        std::chrono::steady_clock::time_point started;
    };

    void Listen();
    void AcceptConnections();
    void ReadConnection(int fd);
    // Closes the connections whose frame time ran out; a peer that sent part of a frame and
    // then nothing is not heard again, so its connection is not left waiting for it.
    void DropStaleConnections();
    void Serve(FileDescriptor fd, const Frame& frame);

    // Keyed by descriptor number, which is unique for as long as the connection keeps it open.
    std::map<int, std::unique_ptr<Connection>> m_connections;
    QTimer m_sweep;
};

MessageWindow::Impl::Impl(const std::string& name, MessageHandler handlerFunction)
    : className(name), m_handler(std::move(handlerFunction)) {
    static uint32_t counter = 0;
    // Keeps the number within its 24 bits and leaves out 0: after 0xFFFFFF comes 1.
    counter = (counter + 1) & 0xFFFFFF;
    if (counter == 0)
        counter = 1;
    handle = static_cast<WindowId>((static_cast<uint64_t>(::getpid()) << kProcessShift) | counter);
    LocalWindows()[handle] = this;
    m_sweep.setInterval(kFrameSweepMilliseconds);
    QObject::connect(&m_sweep, &QTimer::timeout, this, [this] { DropStaleConnections(); });
    // Without a class name or an application object the window gets no socket and serves this
    // process alone.
    if (!className.empty() && QCoreApplication::instance())
        Listen();
}

MessageWindow::Impl::~Impl() {
    // The order matters: the handle is forgotten first, so no lookup finds a half-destroyed
    // window, then the connections and the notifier go, and only then is the watched listener
    // closed. The two files are removed only when this window did listen.
    LocalWindows().erase(handle);
    m_connections.clear();
    listenNotifier.reset();
    if (listener.valid()) {
        listener.reset();
        ::unlink(SocketPathOf(folder, handle).c_str());
        ::unlink(ClassFileOf(folder, handle).c_str());
    }
}

// Each early return leaves listener invalid, which ReachableFromOtherProcesses reports as false.
// The window still works inside its process, and the local descriptor closes itself.
void MessageWindow::Impl::Listen() {
    folder = MessageRuntimeFolder();
    sockaddr_un address;
    if (folder.empty() || !FillSocketAddress(SocketPathOf(folder, handle), address))
        return;
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.valid())
        return;
    ::unlink(address.sun_path); // a leftover of an ended process with the same id
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return;
    ::chmod(address.sun_path, 0600);
    // The class file comes last because FindWindowByClass searches for it: a window can be found
    // only once its socket takes connections. Connections are refused until listen, so the file
    // mode set above is in force before the first client.
    if (::listen(socket.get(), 16) != 0 || !ReplaceFileContent(ClassFileOf(folder, handle), className)) {
        ::unlink(address.sun_path);
        return;
    }
    listener = std::move(socket);
    listenNotifier = std::make_unique<QSocketNotifier>(listener.get(), QSocketNotifier::Read);
    QObject::connect(listenNotifier.get(), &QSocketNotifier::activated, this,
                     [this] { AcceptConnections(); });
}

void MessageWindow::Impl::AcceptConnections() {
    for (;;) {
        // The listener is non-blocking, so the loop takes all waiting clients and ends when
        // accept4 finds no more or fails.
        FileDescriptor fd(::accept4(listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd.valid())
            return;
        if (!PeerOfSocketAccepted(fd.get()))
            continue; // closed at once: only the user's own processes are served
        auto connection = std::make_unique<Connection>();
        // Read before the descriptor moves into the connection. The lambda captures this number
        // and not a pointer, so ReadConnection can find out that the connection is already gone.
        const int number = fd.get();
        connection->fd = std::move(fd);
        connection->started = std::chrono::steady_clock::now();
        connection->notifier = std::make_unique<QSocketNotifier>(number, QSocketNotifier::Read);
        QObject::connect(connection->notifier.get(), &QSocketNotifier::activated, this,
                         [this, number] { ReadConnection(number); });
        m_connections[number] = std::move(connection);
        // The timer runs only while connections are open; DropStaleConnections stops it after the
        // last.
        if (!m_sweep.isActive())
            m_sweep.start();
    }
}

void MessageWindow::Impl::DropStaleConnections() {
    const auto now = std::chrono::steady_clock::now();
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        // The erase returns the next entry, so the loop never touches the removed one. With a
        // limit of 5000 ms and a sweep every 250 ms, a silent connection lasts about 5.25 seconds
        // while the event loop runs freely.
        if (now - it->second->started > std::chrono::milliseconds(kFrameTimeoutMilliseconds))
            it = m_connections.erase(it);
        else
            ++it;
    }
    if (m_connections.empty())
        m_sweep.stop();
}

// Adds what has arrived to the buffer and then decides: a whole frame is served, a bad, closed or
// late connection is dropped, and otherwise the buffer is kept for the next activation.
void MessageWindow::Impl::ReadConnection(int number) {
    auto found = m_connections.find(number);
    if (found == m_connections.end())
        return;
    Connection& connection = *found->second;
    char piece[4096];
    bool closed = false;
    for (;;) {
        const ssize_t got = ::recv(number, piece, sizeof(piece), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
            closed = true;
        if (got <= 0)
            break;
        connection.buffer.append(piece, static_cast<size_t>(got));
        // No valid frame is longer, so reading stops here; the buffer exceeds the limit by at most
        // one piece.
        if (connection.buffer.size() > kMaxMessageBytes)
            break;
    }
    size_t length = 0;
    bool bad = connection.buffer.size() > kMaxMessageBytes;
    if (!bad && connection.buffer.size() >= kHeaderBytes) {
        length = FrameLength(connection.buffer);
        // A connection carries a single frame, so bytes past its end make it bad. With a payload
        // of 10 bytes the frame has 50: at 49 the connection waits, at 50 it is complete, at 51 it
        // is refused.
        bad = length == 0 || connection.buffer.size() > length;
    }
    const bool complete = !bad && length != 0 && connection.buffer.size() == length;
    const bool stale = std::chrono::steady_clock::now() - connection.started >
                       std::chrono::milliseconds(kFrameTimeoutMilliseconds);
    // Tested before closed, because the sender of a post hangs up right after writing: its whole
    // frame and the end of the stream can show up in the same pass.
    if (complete) {
        // Descriptor and frame are taken out first, since the erase destroys the connection with
        // its buffer. The notifier thus goes while the descriptor is still open.
        FileDescriptor fd = std::move(connection.fd);
        const Frame frame = DecodeFrame(connection.buffer);
        m_connections.erase(found); // the handler may run a nested event loop
        Serve(std::move(fd), frame);
        return;
    }
    if (bad || closed || stale)
        m_connections.erase(found);
}

// Owns fd, so the connection closes on every return. A post returns without an answer because its
// sender reads none; the other known kinds write the 8-byte result that SendFrame waits for.
void MessageWindow::Impl::Serve(FileDescriptor fd, const Frame& frame) {
    int64_t result = 0;
    switch (frame.kind) {
    case FramePost:
        // As for a send: copy-data blocks hold pointers into the sender's memory.
        if (frame.message == kCopyDataMessage)
            return;
        QCoreApplication::postEvent(this,
                                    new MessageEvent(frame.message, static_cast<MessageParam>(frame.wParam),
                                                     static_cast<MessageLong>(frame.lParam), true));
        return;
    // A refused copy-data message leaves the switch instead of the method, so the waiting sender
    // still gets its reply, a 0.
    case FrameSend:
        // Copy-data blocks hold pointers into the sender's memory; they only come as FrameCopyData.
        if (frame.message == kCopyDataMessage)
            break;
        result = Deliver(frame.message, static_cast<MessageParam>(frame.wParam),
                         static_cast<MessageLong>(frame.lParam), true);
        break;
    case FrameCopyData: {
        // The block lives only for this call: the handler gets its address as lParam and must copy
        // what it wants to keep.
        CopyDataBlock block;
        block.data = static_cast<uintptr_t>(frame.data);
        block.bytes = frame.bytes;
        result = Deliver(kCopyDataMessage, static_cast<MessageParam>(frame.wParam),
                         reinterpret_cast<MessageLong>(&block), true);
        break;
    }
    case FrameActivate:
        Activate();
        result = 1;
        break;
    default:
        return;
    }
    std::string reply;
    PutField(reply, static_cast<uint64_t>(result), 8);
    // The sender may have given up by now; a failed write leaves nobody to tell, so the result is
    // not looked at.
    WriteAll(fd.get(), reply);
}

// Posted messages arrive here through the event queue, while sends call Deliver directly and can
// overtake them. Events of other types must go on to QObject, which needs them for its own work.
bool MessageWindow::Impl::event(QEvent* event) {
    if (event->type() != MessageEventType())
        return QObject::event(event);
    const auto* message = static_cast<MessageEvent*>(event);
    Deliver(message->message, message->wParam, message->lParam, message->fromOtherProcess);
    return true;
}

MessageWindow::MessageWindow(const std::string& className, MessageHandler handler)
    : m_impl(std::make_unique<Impl>(className, std::move(handler))) {}

MessageWindow::~MessageWindow() = default;

WindowId MessageWindow::Handle() const {
    return m_impl->handle;
}

const std::string& MessageWindow::ClassName() const {
    return m_impl->className;
}

bool MessageWindow::ReachableFromOtherProcesses() const {
    return m_impl->listener.valid();
}

void MessageWindow::SetActivateHandler(std::function<void()> activate) {
    m_impl->m_activate = std::move(activate);
}

// ---- free routines

std::string MessageRuntimeFolder() {
    return PrivateRuntimeFolder();
}

bool PeerUserAccepted(uint32_t peerUid) {
    return peerUid == static_cast<uint32_t>(::geteuid());
}

uint32_t RegisterWindowMessage(const std::string& name) {
    if (name.empty())
        return 0;
    // Names match without regard to the case of A to Z, while the file keeps the spelling of
    // whoever registered first.
    const std::string key = LowerAscii(name);
    static std::map<std::string, std::pair<std::string, uint32_t>> known; // folder + name -> number
    const std::string folder = MessageRuntimeFolder();
    if (folder.empty())
        return 0;
    const auto cached = known.find(key);
    // A cached number holds only for the folder it came from; after a change of the runtime folder
    // the file there is read.
    if (cached != known.end() && cached->second.first == folder)
        return cached->second.second;
    // One name a line; a name's number is its place in the file, so every process reads the
    // same number for it while the file lasts.
    FileLock lock(folder + "messages");
    if (!lock.held())
        return 0;
    const std::string content = ReadFd(lock.handle());
    uint32_t number = kFirstRegisteredMessage;
    size_t start = 0;
    // With the lines alpha and beta in the file, "Beta" passes one line and gets
    // kFirstRegisteredMessage + 1, while a new "gamma" is appended and gets
    // kFirstRegisteredMessage + 2. The lock is held from the read to the append, so two processes
    // cannot give one number to different names.
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        if (LowerAscii(content.substr(start, end - start)) == key) {
            known[key] = {folder, number};
            return number;
        }
        ++number;
        start = end + 1;
    }
    // A line feed inside a name would make two lines of it and shift the numbers of the names
    // after it. The other test catches a range that is used up.
    if (number > kLastRegisteredMessage || name.find('\n') != std::string::npos)
        return 0;
    std::string line = name + "\n";
    if (!content.empty() && content.back() != '\n')
        line.insert(line.begin(), '\n'); // a line cut short by a crash does not swallow ours
    if (::lseek(lock.handle(), 0, SEEK_END) < 0 ||
        ::write(lock.handle(), line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return 0;
    if (!content.empty() && content.back() != '\n')
        ++number;
    known[key] = {folder, number};
    return number;
}

WindowId FindWindowByClass(const std::string& className) {
    const std::string wanted = LowerAscii(className);
    // Windows of this process come first. The map is ordered by handle, so the lowest match wins,
    // and min_element below applies the same rule to other processes, whatever order the folder is
    // listed in.
    for (const auto& [handle, window] : LocalWindows()) {
        if (!window->className.empty() && LowerAscii(window->className) == wanted)
            return handle;
    }
    const std::string folder = MessageRuntimeFolder();
    if (folder.empty() || className.empty())
        return 0;
    std::vector<WindowId> found;
    for (const auto& entry : FolderEntries(folder)) {
        // Eight characters are the least possible: "w", one digit and the six of ".class".
        if (entry.size() < 8 || entry[0] != 'w' || entry.substr(entry.size() - 6) != ".class")
            continue;
        // Drops the "w" and the ending: the 17 characters of "w1234000001.class" leave 10 digits.
        const std::string digits = entry.substr(1, entry.size() - 7);
        // Sixteen hex digits are the most that fit into 64 bits, so stoull below cannot throw.
        if (digits.empty() || digits.size() > 16 ||
            digits.find_first_not_of("0123456789abcdef") != std::string::npos)
            continue;
        const WindowId handle = static_cast<WindowId>(std::stoull(digits, nullptr, 16));
        if (IsLocalHandle(handle))
            continue;
        // A process that ended without destroying its windows leaves their files behind; the
        // search clears them away as it meets them.
        if (!ProcessAlive(ProcessOfWindow(handle))) {
            ::unlink(ClassFileOf(folder, handle).c_str());
            ::unlink(SocketPathOf(folder, handle).c_str());
            continue;
        }
        const auto text = ReadWholeFile(folder + entry);
        if (text && LowerAscii(*text) == wanted)
            found.push_back(handle);
    }
    if (found.empty())
        return 0;
    return *std::min_element(found.begin(), found.end());
}

bool IsWindow(WindowId window) {
    if (window == 0)
        return false;
    if (IsLocalHandle(window))
        return LocalWindows().count(window) != 0;
    const std::string folder = MessageRuntimeFolder();
    // For another process only a living owner and an existing socket file are checked, without
    // connecting. WindowAnswers finds out whether the window responds.
    return !folder.empty() && ProcessAlive(ProcessOfWindow(window)) &&
           StatPath(SocketPathOf(folder, window), false).exists;
}

bool PostMessage(WindowId window, uint32_t message, MessageParam wParam, MessageLong lParam) {
    if (window == 0)
        return false;
    if (IsLocalHandle(window)) {
        const auto found = LocalWindows().find(window);
        if (found == LocalWindows().end() || !QCoreApplication::instance())
            return false;
        // Qt owns the event from here on and discards it when the window is destroyed before
        // delivery.
        QCoreApplication::postEvent(found->second, new MessageEvent(message, wParam, lParam));
        return true;
    }
    Frame frame;
    frame.kind = FramePost;
    frame.message = message;
    frame.wParam = wParam;
    frame.lParam = lParam;
    return SendFrame(window, frame, false).has_value();
}

// Within the process the handler runs at once on the caller's stack. A result of 0 does not tell a
// missing window or a failed transfer from a handler that answered 0.
MessageLong SendMessage(WindowId window, uint32_t message, MessageParam wParam, MessageLong lParam) {
    if (window == 0)
        return 0;
    if (IsLocalHandle(window)) {
        const auto found = LocalWindows().find(window);
        return found == LocalWindows().end() ? 0 : found->second->Deliver(message, wParam, lParam);
    }
    if (message == kCopyDataMessage)
        return 0; // the block would point into this process; use SendCopyData
    Frame frame;
    frame.kind = FrameSend;
    frame.message = message;
    frame.wParam = wParam;
    frame.lParam = lParam;
    return static_cast<MessageLong>(SendFrame(window, frame, true).value_or(0));
}

MessageLong SendCopyData(WindowId window, WindowId sender, uintptr_t data, const std::string& bytes) {
    // Leaves room for the header, so FrameLength on the other side does not refuse the frame for
    // its size. The limit holds for local windows too, which keeps both routes alike.
    if (window == 0 || bytes.size() > kMaxMessageBytes - kHeaderBytes)
        return 0;
    if (IsLocalHandle(window)) {
        const auto found = LocalWindows().find(window);
        if (found == LocalWindows().end())
            return 0;
        CopyDataBlock block{data, bytes};
        return found->second->Deliver(kCopyDataMessage, sender, reinterpret_cast<MessageLong>(&block));
    }
    Frame frame;
    frame.kind = FrameCopyData;
    frame.message = kCopyDataMessage;
    frame.wParam = sender;
    frame.data = data;
    frame.bytes = bytes;
    return static_cast<MessageLong>(SendFrame(window, frame, true).value_or(0));
}

// The reply to a null message comes from the other process's event loop and not from the window's
// handler, so it shows that the loop is running. A hung process can keep the caller for the whole
// send timeout. For a local window, being in the list is enough.
bool WindowAnswers(WindowId window) {
    if (window == 0)
        return false;
    if (IsLocalHandle(window))
        return LocalWindows().count(window) != 0;
    Frame frame;
    frame.kind = FrameSend;
    frame.message = kNullMessage;
    return SendFrame(window, frame, true).has_value();
}

bool MessageFromOtherProcess() {
    return g_handlingOutsideMessage;
}

bool BringWindowToTop(WindowId window) {
    if (window == 0)
        return false;
    if (IsLocalHandle(window)) {
        const auto found = LocalWindows().find(window);
        if (found == LocalWindows().end())
            return false;
        found->second->Activate();
        return true;
    }
    Frame frame;
    frame.kind = FrameActivate;
    // The receiver replies whether or not it has an activate handler, so true says that the
    // request was served, not that anything came to the front.
    return SendFrame(window, frame, true).has_value();
}

// ---- global atoms: one file per atom, "atom-<number in hex>", holding the text.

namespace {

std::string AtomPath(const std::string& folder, uint16_t atom) {
    return folder + "atom-" + HexOf(atom);
}

} // namespace

// Each successful call claims a number of its own, even for a text that was added before, so each
// needs its own GlobalDeleteAtom. A result of 0 means that no atom was made.
uint16_t GlobalAddAtom(const std::string& text) {
    if (text.empty() || text.size() > kMaxAtomText)
        return 0;
    const std::string folder = MessageRuntimeFolder();
    if (folder.empty())
        return 0;
    FileLock lock(folder + "atoms.lock");
    if (!lock.held())
        return 0;
    constexpr uint32_t kAtomCount = kLastRegisteredMessage - kFirstRegisteredMessage + 1;
    // The hash only picks where the search begins, which spreads different texts over the range.
    // The search then wraps round: from a start of kAtomCount - 1, step 1 leads to
    // kFirstRegisteredMessage.
    const uint32_t start = static_cast<uint32_t>(std::hash<std::string>{}(text) % kAtomCount);
    for (uint32_t step = 0; step < kAtomCount; ++step) {
        const auto atom = static_cast<uint16_t>(kFirstRegisteredMessage + (start + step) % kAtomCount);
        // O_EXCL makes the test for a taken number and the claim of a free one a single step. A
        // taken number moves the search on; another error ends it.
        FileDescriptor fd(
            ::open(AtomPath(folder, atom).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd.valid()) {
            if (errno == EEXIST)
                continue;
            return 0;
        }
        // Without the removal the number would stay taken and stand for a cut text.
        if (::write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            ::unlink(AtomPath(folder, atom).c_str());
            return 0;
        }
        return atom;
    }
    return 0;
}

std::optional<std::string> GlobalGetAtomName(uint16_t atom) {
    if (atom < kFirstRegisteredMessage)
        return std::nullopt;
    const std::string folder = MessageRuntimeFolder();
    if (folder.empty())
        return std::nullopt;
    // O_NOFOLLOW makes the open fail when a symbolic link stands in the place of the atom file.
    FileDescriptor fd(::open(AtomPath(folder, atom).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid())
        return std::nullopt;
    std::string text = ReadFd(fd.get());
    if (text.size() > kMaxAtomText)
        text.resize(kMaxAtomText);
    return text;
}

bool GlobalDeleteAtom(uint16_t atom) {
    if (atom < kFirstRegisteredMessage)
        return false;
    const std::string folder = MessageRuntimeFolder();
    if (folder.empty())
        return false;
    FileLock lock(folder + "atoms.lock");
    // False when there is no such file, as on a second delete of a number that was not given out
    // again.
    return ::unlink(AtomPath(folder, atom).c_str()) == 0;
}

// ---- the application's own window

namespace {

// Lives as a child of the application object, so the window goes with it.
class ApplicationWindowHolder : public QObject {
public:
    // The empty class name leaves the window without a socket and keeps FindWindowByClass from
    // returning it; its handler answers 0 to every message.
    explicit ApplicationWindowHolder(QObject* parent)
        : QObject(parent),
          window(std::string(), [](uint32_t, MessageParam, MessageLong) { return MessageLong(0); }) {}
    MessageWindow window;
};

} // namespace

WindowId ApplicationWindow() {
    // The pointer turns null when the application object deletes its children, so a later
    // application object gets a new window and handle instead of a dangling one.
    static QPointer<ApplicationWindowHolder> holder;
    if (!QCoreApplication::instance())
        return 0;
    if (!holder)
        holder = new ApplicationWindowHolder(QCoreApplication::instance());
    return holder->window.Handle();
}

bool ApplicationExists() {
    return QCoreApplication::instance() != nullptr;
}

} // namespace platform
