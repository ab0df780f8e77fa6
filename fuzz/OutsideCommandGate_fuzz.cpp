// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the gate in front of the main window: each input becomes one frame of the
// window-message layer's wire format, written to the main window's socket as another program
// would (so the message arrives as one from another process), with the preference "Accept
// commands from other programs" off. The first bytes pick the frame's kind, its message (the
// two registered messages, copied data, the null message or any number), wParam and lParam (a
// number, or an atom holding the rest of the input); the rest is the frame's data. Whatever
// arrives, nothing of the window may change: the open project and its working copy, the live
// layer, the queue of command texts, the files of the folder, the last command result; and the
// window stays open. A change aborts.
#include "app/basicwin.h"
#include "app/nMapFrame.h"
#include "app/nTracker.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "live/TliveLay.h"
#include "platform/FileSystem.h"
#include "platform/WindowMessages.h"
#include "vector/btypes.h"

#include <QApplication>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace {

// The layer's frame: "KTXM", version 1, kind, message, wParam, lParam, data word, byte count.
constexpr uint32_t kFrameMagic = 0x4D58544B;
constexpr uint16_t kFrameVersion = 1;

std::string Folder() {
    static const std::string folder = [] {
        // Fresh for each run: what an earlier run left would not be the state this one starts from.
        const auto path = std::filesystem::temp_directory_path() / "ktx-fuzz-outside-gate";
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path / "run");
        std::filesystem::permissions(path / "run", std::filesystem::perms::owner_all);
        return path.string() + "/";
    }();
    return folder;
}

void Put(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint64_t Take(const uint8_t*& data, size_t& size, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes && size > 0; ++i, ++data, --size)
        value |= static_cast<uint64_t>(*data) << (8 * i);
    return value;
}

std::string HexOf(uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

TKartolo* MainWindow() {
    // Never destroyed, as the application object.
    static TKartolo* window = [] {
        auto* made = new TKartolo();
        made->resize(320, 240);
        made->CreateMapFrame(0);
        RegisterCommandMessages();
        const std::string project = Folder() + "maps/roads.geo";
        std::filesystem::create_directories(Folder() + "maps");
        platform::ReplaceFileContent(project, "[Project]\ntype=map\ntitle=Roads\n[Map]\nlayers=0\n"
                                              "metres per pixel=2.5\ncentre x=500\ncentre y=500\n");
        made->OpenProject(project, true);
        if (made->MapFrame() && made->MapFrame()->LiveLayer()) {
            gobRecPtr point = NewObjectRecord();
            point->kind = ObjectPoint;
            AddObjectNode(point.get(), 500, 500);
            made->MapFrame()->LiveLayer()->AddObject(point.get());
        }
        return made;
    }();
    return window;
}

struct State {
    std::map<std::string, std::string> files;
    std::string project;
    double metresPerPixel = 0;
    bool liveContent = false;
    intptr_t lastResult = 0;
    bool operator==(const State&) const = default;
};

State StateNow() {
    State state;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder()))
        if (entry.is_regular_file() && entry.path().string().find("/run/") == std::string::npos)
            state.files[entry.path().string()] = platform::ReadWholeFile(entry.path().string()).value_or("");
    TMapFrame* frame = MainWindow()->MapFrame();
    if (frame) {
        state.project = frame->projectFile;
        state.metresPerPixel = frame->MetresPerPixel();
        state.liveContent = frame->LiveLayer() && frame->LiveLayer()->HasContent();
    }
    state.lastResult = TKartolo::LastCommandResult;
    return state;
}

// Writes the frame to the window's socket and lets the window handle it.
void Deliver(const std::string& frame, bool wantsReply) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = platform::MessageRuntimeFolder() + "w" + HexOf(MainWindow()->MessageHandle());
    if (path.size() >= sizeof(address.sun_path))
        std::abort();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        std::abort(); // the window's socket must be there
    size_t written = 0;
    for (int round = 0; round < 200 && written < frame.size(); ++round) {
        const ssize_t done = ::send(fd, frame.data() + written, frame.size() - written, MSG_NOSIGNAL);
        if (done > 0)
            written += static_cast<size_t>(done);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    // The window answers a send, copied data and an activation; a post is queued and handled
    // by the next events; a bad frame is dropped.
    for (int round = 0; round < (wantsReply ? 50 : 5); ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        pollfd waiting{fd, POLLIN, 0};
        if (wantsReply && ::poll(&waiting, 1, 0) > 0)
            break;
    }
    ::close(fd);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", (Folder() + "run").c_str(), 1);
    // Never destroyed: the message layer's windows outlive the input runs.
    static QApplication* application = new QApplication(*argc, *argv);
    (void)application;
    SetTempFolder(Folder());
    ConfigFolder = Folder();
    platform::ReplaceFileContent(
        Folder() + "ktd.ini",
        "[preferences]\nMiscellaneous:Accept commands from other programs=boolean,no\n");
    MainWindow();
    // The open's deferred redraw and the quiet after the first sizing write the working copy:
    // the inputs start once nothing has changed for a whole second of wall time, which a slow
    // machine reaches later than a fast one.
    using Clock = std::chrono::steady_clock;
    State previous = StateNow();
    auto quietSince = Clock::now();
    const auto giveUp = quietSince + std::chrono::seconds(60);
    while (Clock::now() - quietSince < std::chrono::seconds(1) && Clock::now() < giveUp) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ::usleep(20000);
        State now = StateNow();
        if (!(now == previous)) {
            previous = std::move(now);
            quietSince = Clock::now();
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TKartolo* window = MainWindow();
    const State before = StateNow();

    const auto kind = static_cast<uint16_t>(1 + Take(data, size, 1) % 4);
    uint32_t message = 0;
    switch (Take(data, size, 1) % 5) {
    case 0:
        message = platform::kCopyDataMessage;
        break;
    case 1:
        message = OutsideCommandMessage;
        break;
    case 2:
        message = InternalCommandMessage;
        break;
    case 3:
        message = platform::kNullMessage;
        break;
    default:
        message = static_cast<uint32_t>(Take(data, size, 4));
        break;
    }
    // Small numbers, near the rows of the table, come more often than wide ones.
    const auto wParam =
        static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(Take(data, size, 2))));
    const bool atomArgument = (Take(data, size, 1) & 1) != 0;
    int64_t lParam = static_cast<int64_t>(Take(data, size, 2));
    const std::string rest(reinterpret_cast<const char*>(data), size);
    uint16_t atom = 0;
    if (atomArgument) {
        atom = platform::GlobalAddAtom(rest.substr(0, platform::kMaxAtomText));
        lParam = atom;
    }

    std::string frame;
    Put(frame, kFrameMagic, 4);
    Put(frame, kFrameVersion, 2);
    Put(frame, kind, 2);
    Put(frame, message, 4);
    Put(frame, wParam, 8);
    Put(frame, static_cast<uint64_t>(lParam), 8);
    Put(frame, 0, 8);
    Put(frame, rest.size(), 4);
    frame += rest;
    Deliver(frame, kind != 1);
    if (atom != 0)
        platform::GlobalDeleteAtom(atom);

    const State after = StateNow();
    if (!(after == before)) {
        for (const auto& [file, bytes] : after.files)
            if (before.files.count(file) == 0 || before.files.at(file) != bytes)
                std::fprintf(stderr, "changed: %s\n", file.c_str());
        for (const auto& [file, bytes] : before.files)
            if (after.files.count(file) == 0)
                std::fprintf(stderr, "gone: %s\n", file.c_str());
        std::fprintf(stderr, "project %s / %s, scale %g / %g, live %d / %d, result %ld / %ld\n",
                     before.project.c_str(), after.project.c_str(), before.metresPerPixel,
                     after.metresPerPixel, before.liveContent, after.liveContent,
                     static_cast<long>(before.lastResult), static_cast<long>(after.lastResult));
        std::abort();
    }
    if (window->Closed() || !window->PendingCommandTexts().empty() || window->Fleet() != nullptr ||
        Tracker().tracking)
        std::abort();
    return 0;
}
