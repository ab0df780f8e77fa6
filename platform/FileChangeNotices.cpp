// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileChangeNotices.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

// A change in a watched folder: a name added, removed or renamed, or a file in it written or
// given new attributes; the folder itself removed or moved.
constexpr uint32_t kFolderEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;
// The folders above only matter when they are removed or moved: their other names are not on the
// path. Watching every name in them would make a busy folder (the temporary one) ring all along.
constexpr uint32_t kAboveEvents = IN_DELETE_SELF | IN_MOVE_SELF;
// The file itself: a write through another name of it (a hard link in another folder) reaches no
// watch of this folder.
constexpr uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

std::atomic<uint64_t> g_notices{0};
// Raised in the child of a fork: the thread-local answers worked out before no longer hold.
std::atomic<uint64_t> g_forks{0};
struct sigaction g_previous {};

void OnNotice(int signal, siginfo_t* info, void* context) {
    g_notices.fetch_add(1, std::memory_order_relaxed);
    // A part of the program with a descriptor of its own on the same signal keeps its handler.
    if ((g_previous.sa_flags & SA_SIGINFO) != 0) {
        if (g_previous.sa_sigaction != nullptr)
            g_previous.sa_sigaction(signal, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
    }
}

// Local file systems only: a change made on another machine reaches no watch here.
bool ReportsEveryChange(const struct statfs& system) {
    switch (static_cast<unsigned long>(system.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

class Watcher {
public:
    static Watcher& Instance() {
        static Watcher watcher;
        return watcher;
    }

    bool Arm(const std::string& path) {
        std::lock_guard lock(m_mutex);
        if (IsBusy(FolderOf(path)) || !Started())
            return false;
        std::vector<int>& folders = m_folderWatches[path];
        if (folders.empty() && !WatchFolders(path, folders)) {
            m_folderWatches.erase(path);
            return false;
        }
        if (::inotify_add_watch(m_handle, path.c_str(), kFileEvents | IN_MASK_ADD) < 0)
            return false;
        if (!Drain())
            return false;
        // A notice just read away may have ended a watch of this path.
        const auto found = m_folderWatches.find(path);
        return found != m_folderWatches.end() && !found->second.empty();
    }

private:
    Watcher() {
        ::pthread_atfork([] { Instance().m_mutex.lock(); }, [] { Instance().m_mutex.unlock(); },
                         [] { Instance().AfterForkInChild(); });
    }

    // The child shares the parent's watch descriptor, whose notices go to the parent: it starts
    // a watch of its own when it needs one, and trusts nothing the parent armed.
    void AfterForkInChild() {
        g_forks.fetch_add(1, std::memory_order_relaxed);
        g_notices.fetch_add(1, std::memory_order_relaxed);
        if (m_handle >= 0)
            ::close(m_handle);
        m_handle = -1;
        m_failed = false;
        m_folderWatches.clear();
        m_folderOfWatch.clear();
        m_mutex.unlock();
    }

    bool Started() {
        if (m_handle >= 0) {
            // Someone else taking the signal over would silence the notices.
            struct sigaction current {};
            if (::sigaction(SIGIO, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
                current.sa_sigaction == OnNotice)
                return true;
            Stop();
            return false;
        }
        if (m_failed)
            return false;
        m_failed = true;
        sigset_t blocked;
        if (::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0 || sigismember(&blocked, SIGIO) != 0)
            return false;
        const int handle = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (handle < 0)
            return false;
        struct sigaction action {};
        action.sa_sigaction = OnNotice;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        // A child of a fork has the handler already; installing it again would make it its own
        // predecessor.
        struct sigaction current {};
        const bool installed = ::sigaction(SIGIO, nullptr, &current) == 0 &&
                               (current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == OnNotice;
        const int flags = ::fcntl(handle, F_GETFL);
        if (flags < 0 || (!installed && ::sigaction(SIGIO, &action, &g_previous) != 0)) {
            ::close(handle);
            return false;
        }
        if (::fcntl(handle, F_SETOWN, ::getpid()) != 0 || ::fcntl(handle, F_SETFL, flags | O_ASYNC) != 0) {
            ::close(handle);
            return false;
        }
        m_handle = handle;
        m_failed = false;
        return true;
    }

    void Stop() {
        ::close(m_handle);
        m_handle = -1;
        m_failed = true;
        m_folderWatches.clear();
        m_folderOfWatch.clear();
    }

    // The folder of the file with every change, the folders above it when they go.
    bool WatchFolders(const std::string& path, std::vector<int>& watches) {
        if (path.empty() || path[0] != '/')
            return false;
        // Through a symbolic link (or with "." or ".." in it) the path would depend on names
        // that no watch here covers.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr || path != resolved)
            return false;
        std::string folder = FolderOf(path);
        struct statfs system {};
        if (::statfs(folder.c_str(), &system) != 0 || !ReportsEveryChange(system))
            return false;
        uint32_t events = kFolderEvents;
        for (;;) {
            const int watch =
                ::inotify_add_watch(m_handle, folder.c_str(), events | IN_MASK_ADD | IN_ONLYDIR);
            if (watch < 0)
                return false;
            watches.push_back(watch);
            if (events == kFolderEvents)
                m_folderOfWatch[watch].folder = folder;
            if (folder == "/")
                return true;
            folder = FolderOf(folder);
            events = kAboveEvents;
        }
    }

    // Reads away the notices held: the kernel merges a change into a like notice still unread
    // without signalling again. Watches that ended are forgotten, with them the paths they served.
    // False when notices were lost (the queue overflowed) or cannot be read.
    bool Drain() {
        alignas(inotify_event) char buffer[16384];
        bool whole = true;
        for (;;) {
            const ssize_t count = ::read(m_handle, buffer, sizeof buffer);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                return whole && errno == EAGAIN;
            }
            if (count == 0)
                return whole;
            for (ssize_t at = 0; at < count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if ((event->mask & IN_Q_OVERFLOW) != 0) {
                    // Ended watches may have been among the lost notices.
                    m_folderWatches.clear();
                    m_folderOfWatch.clear();
                    whole = false;
                } else if ((event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) != 0) {
                    Forget(event->wd);
                } else {
                    CountChange(event->wd);
                }
            }
        }
    }

    // A folder that changes all the time (a busy temporary folder) would send a notice for each
    // change and make every trusted file be checked again: its watch is dropped for a while, and
    // the files in it are checked on every read as without the notices.
    void CountChange(int watch) {
        const auto found = m_folderOfWatch.find(watch);
        if (found == m_folderOfWatch.end())
            return;
        const auto now = std::chrono::steady_clock::now();
        WatchedFolder& folder = found->second;
        if (now - folder.countedSince > kBusyWindow) {
            folder.countedSince = now;
            folder.changes = 0;
        }
        if (++folder.changes <= kBusyChanges)
            return;
        m_busyUntil[folder.folder] = now + kBusyPause;
        // Its end is noticed as IN_IGNORED, which forgets the paths that relied on it.
        ::inotify_rm_watch(m_handle, watch);
        m_folderOfWatch.erase(found);
    }

    bool IsBusy(const std::string& folder) {
        const auto found = m_busyUntil.find(folder);
        if (found == m_busyUntil.end())
            return false;
        if (std::chrono::steady_clock::now() < found->second)
            return true;
        m_busyUntil.erase(found);
        return false;
    }

    void Forget(int watch) {
        m_folderOfWatch.erase(watch);
        for (auto it = m_folderWatches.begin(); it != m_folderWatches.end();) {
            if (std::find(it->second.begin(), it->second.end(), watch) != it->second.end())
                it = m_folderWatches.erase(it);
            else
                ++it;
        }
    }

    std::mutex m_mutex;
    int m_handle = -1;
    bool m_failed = false;
    // The folder watches each armed path relies on.
    std::unordered_map<std::string, std::vector<int>> m_folderWatches;

    struct WatchedFolder {
        std::string folder;
        std::chrono::steady_clock::time_point countedSince{};
        uint32_t changes = 0;
    };
    static constexpr auto kBusyWindow = std::chrono::seconds(1);
    static constexpr uint32_t kBusyChanges = 200;
    static constexpr auto kBusyPause = std::chrono::seconds(10);
    // The folders watched for every change, by watch, and those too busy to be watched for now.
    std::unordered_map<int, WatchedFolder> m_folderOfWatch;
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> m_busyUntil;
};

} // namespace

uint64_t NoticedFileChanges() {
    return g_notices.load(std::memory_order_acquire);
}

bool FileChangeNoticesReachThisThread() {
    thread_local uint64_t checkedAtForks = UINT64_MAX;
    thread_local bool mainThread = false;
    const uint64_t forks = g_forks.load(std::memory_order_relaxed);
    if (checkedAtForks != forks) {
        mainThread = ::syscall(SYS_gettid) == ::getpid();
        checkedAtForks = forks;
    }
    return mainThread;
}

bool ArmFileWatch(const std::string& path) {
    return FileChangeNoticesReachThisThread() && Watcher::Instance().Arm(path);
}

} // namespace platform
