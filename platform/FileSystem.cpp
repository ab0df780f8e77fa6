// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSystem.h"

#include "platform/StagedFileSet.h"
#include "platform/TextCodec.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace platform {
namespace {

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The entries of folders as the case look-up last listed them, so that looking up many missing
// files in one folder (the layers of a project whose files are not there) lists it once. A
// listing is used again while the folder keeps the change time it had when it was listed: any
// entry made, removed or renamed gives the folder a new one. A folder changed in the last few
// seconds is listed afresh, since two changes within one tick of a file system's clock (two
// seconds on some) leave one time.
class TfolderListings {
public:
    // The entry of the folder that is the name without regard to case; empty when none is, or
    // when the folder is not there (`isFolder` false).
    std::string EntryMatching(const std::string& folder, const std::string& name, bool* isFolder = nullptr) {
        struct stat st {};
        const bool there = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (isFolder != nullptr)
            *isFolder = there;
        if (!there)
            return {};
        const std::string key = LowerAscii(name);
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_listings.find(folder);
        if (found == m_listings.end() || !SameTime(found->second, st)) {
            if (m_listings.size() >= MaxFolders)
                m_listings.clear();
            Listing listing;
            listing.device = st.st_dev;
            listing.inode = st.st_ino;
            listing.changed = st.st_mtim;
            for (const std::string& entry : FolderEntries(folder))
                listing.entries.emplace(LowerAscii(entry), entry);
            if (!Settled(st.st_mtim)) {
                const auto entry = listing.entries.find(key);
                m_listings.erase(folder);
                return entry == listing.entries.end() ? std::string() : entry->second;
            }
            found = m_listings.insert_or_assign(folder, std::move(listing)).first;
        }
        const auto entry = found->second.entries.find(key);
        return entry == found->second.entries.end() ? std::string() : entry->second;
    }

private:
    struct Listing {
        dev_t device = 0;
        ino_t inode = 0;
        timespec changed{};
        std::unordered_map<std::string, std::string> entries; // lower-cased name -> the first entry
    };
    static constexpr size_t MaxFolders = 256;
    static constexpr time_t SettledSeconds = 3;

    static bool SameTime(const Listing& listing, const struct stat& st) {
        return listing.device == st.st_dev && listing.inode == st.st_ino &&
               listing.changed.tv_sec == st.st_mtim.tv_sec && listing.changed.tv_nsec == st.st_mtim.tv_nsec;
    }
    static bool Settled(const timespec& changed) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return now.tv_sec - changed.tv_sec > SettledSeconds;
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, Listing> m_listings;
};

TfolderListings& FolderListings() {
    static TfolderListings listings;
    return listings;
}

// Walks the path, which is not there as written, folder by folder; a component missing as
// written is looked up without case.
std::string MatchCaseOfMissing(const std::string& path) {
    if (path.empty())
        return path;
    // Most often only the file itself is missing as written: its folder is there, and only the
    // last name is looked up.
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && slash + 1 < path.size()) {
        const std::string folder = path.substr(0, slash);
        const std::string name = path.substr(slash + 1);
        if (name != "." && name != "..") {
            bool isFolder = false;
            const std::string entry = FolderListings().EntryMatching(folder, name, &isFolder);
            if (isFolder)
                return entry.empty() ? path : folder + "/" + entry;
        }
    }
    std::string resolved = path[0] == '/' ? "/" : "";
    size_t start = path[0] == '/' ? 1 : 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (!part.empty()) {
            std::string candidate = resolved + part;
            if (!Exists(candidate) && part != "." && part != "..") {
                const std::string entry =
                    FolderListings().EntryMatching(resolved.empty() ? "." : resolved, part);
                if (!entry.empty())
                    candidate = resolved + entry;
            }
            resolved = candidate;
        }
        if (end < path.size())
            resolved += '/';
        start = end + 1;
    }
    return resolved;
}

std::string MatchCase(const std::string& path) {
    if (path.empty() || Exists(path))
        return path;
    return MatchCaseOfMissing(path);
}

class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    int get() const { return m_fd; }
    int release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

namespace {

// The separators and drive of a stored path made native; `lookUpCase` says whether a missing
// path is to be matched without regard to case (not for the mapped temporary folder).
std::string SpelledNative(const std::string& path, bool& lookUpCase) {
    lookUpCase = true;
    std::string p = path;
    for (char& c : p) {
        if (c == '\\')
            c = '/';
    }
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        std::string rest = p.substr(2);
        if (rest.empty() || rest[0] != '/')
            rest = "/" + rest;
        // The fixed Windows scratch folder stands for the system temporary folder.
        if (rest.size() >= 5 && EqualNoCase(rest.substr(0, 5), "/temp") &&
            (rest.size() == 5 || rest[5] == '/')) {
            std::string tail = rest.size() > 6 ? rest.substr(6) : "";
            lookUpCase = false;
            return SystemTempFolder() + tail;
        }
        p = rest;
    }
    return p;
}

} // namespace

std::string NativePath(const std::string& path) {
    bool lookUpCase = true;
    std::string p = SpelledNative(path, lookUpCase);
    return lookUpCase ? MatchCase(p) : p;
}

std::string NativePathAsWritten(const std::string& path) {
    bool lookUpCase = true;
    return SpelledNative(path, lookUpCase);
}

std::string NativePathForCreate(const std::string& path) {
    bool lookUpCase = true;
    const std::string written = SpelledNative(path, lookUpCase);
    if (!lookUpCase || written.empty() || Exists(written))
        return written;
    const size_t slash = written.rfind('/');
    if (slash == std::string::npos)
        return written;
    // "/name" has the root as its folder, which needs no look-up.
    return slash == 0 ? written : MatchCase(written.substr(0, slash)) + written.substr(slash);
}

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string SystemTempFolder() {
    return WithTrailingSlash(EnvironmentValue("TMPDIR").value_or("/tmp"));
}

std::string ProgramFilePath() {
    std::string buffer(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return {};
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

std::string HomeFolder() {
    if (auto home = EnvironmentValue("HOME"))
        return *home;
    if (const passwd* pw = ::getpwuid(::getuid()))
        return pw->pw_dir;
    return {};
}

std::optional<std::string> EnvironmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

FileStatus StatPath(const std::string& path, bool followLinks) {
    FileStatus status;
    if (path.empty())
        return status;
    // The path as written is tried first: the case look-up costs a walk of its folders.
    bool lookUpCase = true;
    std::string native = SpelledNative(path, lookUpCase);
    struct stat st {};
    struct stat lst {};
    if (::lstat(native.c_str(), &lst) != 0) {
        if (!lookUpCase)
            return status;
        // A name the look-up gives back unchanged is missing in every spelling.
        std::string matched = MatchCaseOfMissing(native);
        if (matched == native || ::lstat(matched.c_str(), &lst) != 0)
            return status;
        native = std::move(matched);
    }
    status.isSymlink = S_ISLNK(lst.st_mode);
    if (followLinks && status.isSymlink) {
        if (::stat(native.c_str(), &st) != 0)
            return status;
    } else {
        st = lst;
    }
    status.exists = true;
    status.isFolder = S_ISDIR(st.st_mode);
    status.size = static_cast<uint64_t>(st.st_size);
    status.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    status.inode = st.st_ino;
    status.device = st.st_dev;
    status.mode = st.st_mode;
    return status;
}

namespace {
void RemoveStaleTemporariesWhenFolderChanged(const std::string& native);
} // namespace

int OpenFileHandle(const std::string& path, OpenMode mode) {
    if (path.empty())
        return -1;
    const std::string native =
        mode == OpenMode::CreateTruncate ? NativePathForCreate(path) : NativePath(path);
    CompleteFileSetOf(native);
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::Read:
        flags |= O_RDONLY;
        break;
    case OpenMode::ReadWrite:
        flags |= O_RDWR;
        break;
    case OpenMode::CreateTruncate:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    int fd = ::open(native.c_str(), flags, 0644);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    RemoveStaleTemporariesWhenFolderChanged(native);
    return fd;
}

void CloseHandle(int handle) {
    if (handle >= 0)
        ::close(handle);
}

int64_t ReadHandle(int handle, void* buffer, int64_t count) {
    if (handle < 0 || count <= 0)
        return 0;
    auto* out = static_cast<char*>(buffer);
    int64_t total = 0;
    while (total < count) {
        ssize_t n = ::read(handle, out + total, static_cast<size_t>(count - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

bool WriteHandle(int handle, const void* buffer, int64_t count) {
    if (handle < 0 || count < 0)
        return false;
    return WriteAll(handle, static_cast<const char*>(buffer), static_cast<size_t>(count));
}

bool SeekHandle(int handle, int64_t offset) {
    return handle >= 0 && offset >= 0 && ::lseek(handle, offset, SEEK_SET) == offset;
}

int64_t HandlePosition(int handle) {
    if (handle < 0)
        return -1;
    return ::lseek(handle, 0, SEEK_CUR);
}

int64_t HandleLength(int handle) {
    struct stat st {};
    if (handle < 0 || ::fstat(handle, &st) != 0)
        return -1;
    return st.st_size;
}

int64_t ReadHandleAt(int handle, void* buffer, int64_t count, int64_t offset) {
    if (handle < 0 || count <= 0 || offset < 0)
        return 0;
    auto* out = static_cast<char*>(buffer);
    int64_t total = 0;
    while (total < count) {
        const ssize_t n = ::pread(handle, out + total, static_cast<size_t>(count - total),
                                  static_cast<off_t>(offset + total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

bool WriteHandleAt(int handle, const void* buffer, int64_t count, int64_t offset) {
    if (handle < 0 || count < 0 || offset < 0)
        return false;
    const auto* in = static_cast<const char*>(buffer);
    int64_t total = 0;
    while (total < count) {
        const ssize_t n = ::pwrite(handle, in + total, static_cast<size_t>(count - total),
                                   static_cast<off_t>(offset + total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        total += n;
    }
    return true;
}

bool TruncateHandle(int handle, int64_t length) {
    return handle >= 0 && length >= 0 && ::ftruncate(handle, length) == 0;
}

bool IsReadOnlyFile(const std::string& path) {
    const FileStatus status = StatPath(path);
    return status.exists && !status.isFolder && (status.mode & S_IWUSR) == 0;
}

bool MakeFolder(const std::string& path) {
    return ::mkdir(NativePath(path).c_str(), 0777) == 0;
}

bool RemoveFile(const std::string& path) {
    return ::unlink(NativePath(path).c_str()) == 0;
}

bool RemoveFileAsWritten(const std::string& path) {
    return ::unlink(NativePathAsWritten(path).c_str()) == 0 || errno == ENOENT;
}

bool MakeWritable(const std::string& path) {
    const std::string native = NativePath(path);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0)
        return false;
    return ::chmod(native.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool CopyFileReplacing(const std::string& source, const std::string& target) {
    const std::string from = NativePath(source);
    FdCloser in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return false;
    struct stat st {};
    if (::fstat(in.get(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    std::string content;
    content.resize(static_cast<size_t>(st.st_size));
    if (ReadHandle(in.get(), content.data(), st.st_size) != st.st_size)
        return false;
    if (!ReplaceFileContent(target, content))
        return false;
    ::chmod(NativePath(target).c_str(), st.st_mode & 0777);
    return true;
}

namespace {

// ".<name>.XXXXXX.part": the random letters of mkostemps, and an ending no file of the user's
// is likely to share.
constexpr char TemporaryRandom[] = ".XXXXXX";
constexpr char TemporaryEnding[] = ".part";
constexpr size_t TemporaryTailLength = sizeof TemporaryRandom - 2 + sizeof TemporaryEnding - 1;
// A temporary file that is still empty may be one another writer has only just made and not yet
// locked; it is left alone for this long.
constexpr int64_t FreshEmptySeconds = 5;

std::string FolderOfNative(const std::string& native) {
    const size_t slash = native.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
}

// The name of the file whose temporary file the entry is, or empty when the entry is none.
std::string StagedNameOf(const std::string& entry) {
    constexpr size_t fixed = 1 + TemporaryTailLength + 1; // the leading and separating points
    if (entry.size() <= fixed || entry[0] != '.' || !entry.ends_with(TemporaryEnding) ||
        entry[entry.size() - TemporaryTailLength - 1] != '.')
        return {};
    return entry.substr(1, entry.size() - fixed);
}

// The file a temporary file is finally for: a writer whose target is itself a temporary file
// (a set of files staged inside a staged save) nests one name in another.
std::string InnermostStagedNameOf(const std::string& entry) {
    std::string name = StagedNameOf(entry);
    for (std::string inner = StagedNameOf(name); !inner.empty(); inner = StagedNameOf(name))
        name = std::move(inner);
    return name;
}

// Removes the temporary files that writers of the target killed while writing left beside it:
// those no living writer holds the lock of (a writer locks its temporary file for as long as it
// writes, and the lock goes with the process).
void RemoveAbandonedTemporaries(const std::string& folder, const std::string& name) {
    for (const std::string& entry : FolderEntries(folder)) {
        if (StagedNameOf(entry) != name && InnermostStagedNameOf(entry) != name)
            continue;
        const std::string path = folder + "/" + entry;
        FdCloser candidate(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (candidate.get() < 0 || ::fstat(candidate.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            ::flock(candidate.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (st.st_size == 0 && ::time(nullptr) - st.st_mtime < FreshEmptySeconds)
            continue;
        ::unlink(path.c_str());
    }
}

// What the last listing of a folder found: the names that had temporary files beside them, and
// the folder's change time then. A folder that has not changed since holds no new ones, so an
// open costs one status call of its folder, not a listing.
struct FolderLook {
    int64_t changed = -1;
    uint64_t inode = 0;
    std::unordered_set<std::string> stagedNames;
};

std::mutex& FolderLooksMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<std::string, FolderLook>& FolderLooks() {
    static std::unordered_map<std::string, FolderLook> looks;
    return looks;
}

// Folders looked at in one run are few; a run that opens files in very many is not kept from
// looking again.
constexpr size_t MaxFolderLooks = 4096;

void RemoveStaleTemporariesWhenFolderChanged(const std::string& native) {
    const std::string folder = FolderOfNative(native);
    const size_t slash = native.rfind('/');
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return;
    const int64_t changed = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    std::lock_guard lock(FolderLooksMutex());
    auto& looks = FolderLooks();
    if (looks.size() > MaxFolderLooks)
        looks.clear();
    FolderLook& look = looks[folder];
    if (look.changed != changed || look.inode != st.st_ino) {
        look.changed = changed;
        look.inode = st.st_ino;
        look.stagedNames.clear();
        for (const std::string& entry : FolderEntries(folder)) {
            std::string staged = StagedNameOf(entry);
            if (staged.empty())
                continue;
            look.stagedNames.insert(InnermostStagedNameOf(entry));
            look.stagedNames.insert(std::move(staged));
        }
    }
    if (look.stagedNames.erase(name) > 0)
        RemoveAbandonedTemporaries(folder, name);
}

} // namespace

bool FlushToDisk(int handle) {
    if (handle < 0)
        return false;
    while (::fsync(handle) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool FlushFolderOf(const std::string& path) {
    FdCloser folder(::open(FolderOfNative(NativePath(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return FlushToDisk(folder.get());
}

bool ReplaceByRename(const std::string& from, const std::string& to) {
    const std::string source = NativePath(from);
    {
        FdCloser file(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
        if (!FlushToDisk(file.get()))
            return false;
    }
    if (::rename(source.c_str(), NativePath(to).c_str()) != 0)
        return false;
    FlushFolderOf(to);
    return true;
}

int DuplicateHandle(int handle) {
    return handle < 0 ? -1 : ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
}

void RemoveStaleTemporariesOf(const std::string& path) {
    const std::string native = NativePath(path);
    const size_t slash = native.rfind('/');
    RemoveAbandonedTemporaries(FolderOfNative(native),
                               slash == std::string::npos ? native : native.substr(slash + 1));
}

bool StagedFile::Open(const std::string& target) {
    Abandon();
    std::string native = NativePathForCreate(target);
    // A set of files that a kill left half replaced is completed before one of them is written
    // anew: a later completion would put the older file over this one.
    CompleteFileSetOf(native);
    // Write through a symbolic link to the file it names, so the link itself stays.
    if (char* real = ::realpath(native.c_str(), nullptr)) {
        native = real;
        std::free(real);
    }
    const size_t slash = native.rfind('/');
    const std::string folder = FolderOfNative(native);
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    RemoveAbandonedTemporaries(folder, name);
    std::string temporary = folder + "/." + name + TemporaryRandom + TemporaryEnding;
    const int handle = ::mkostemps(temporary.data(), sizeof TemporaryEnding - 1, O_CLOEXEC);
    if (handle < 0)
        return false;
    ::flock(handle, LOCK_EX | LOCK_NB);
    struct stat st {};
    const bool existed = ::stat(native.c_str(), &st) == 0;
    ::fchmod(handle, existed ? (st.st_mode & 07777) : 0644);
    m_handle = handle;
    m_temporary = temporary;
    m_target = native;
    return true;
}

bool StagedFile::Commit() {
    if (m_handle < 0)
        return false;
    // The bytes reach the disk before the name does, and the folder after it, so that a power
    // cut too leaves the old file or the whole new one. The handle, and with it the lock that
    // keeps other writers from taking the file for an abandoned one, stays until the rename.
    const bool flushed = FlushToDisk(m_handle);
    if (!flushed || ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        ::close(std::exchange(m_handle, -1));
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
        return false;
    }
    // The bytes reached the disk with the flush: what the close could still report is moot.
    ::close(std::exchange(m_handle, -1));
    m_temporary.clear();
    FlushFolderOf(m_target);
    return true;
}

void StagedFile::Abandon() {
    if (m_handle < 0)
        return;
    ::close(std::exchange(m_handle, -1));
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

bool ReplaceFileContent(const std::string& path, const std::string& content) {
    StagedFile staged;
    if (!staged.Open(path) || !WriteAll(staged.Handle(), content.data(), content.size()))
        return false;
    return staged.Commit();
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    FdCloser in(OpenFileHandle(path, OpenMode::Read));
    if (in.get() < 0)
        return std::nullopt;
    std::string content;
    // Room for the whole file at once, so a large file is not copied on every growth.
    struct stat st {};
    if (::fstat(in.get(), &st) == 0 && st.st_size > 0)
        content.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<size_t>(n));
    }
    return content;
}

std::optional<uint64_t> FreeSpaceAt(const std::string& path) {
    std::string native = NativePath(path);
    // Walk up to the nearest existing folder: the target file need not exist yet.
    while (!native.empty() && !Exists(native)) {
        const size_t slash = native.find_last_of('/');
        native = slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
    }
    struct statvfs vfs {};
    if (native.empty() || ::statvfs(native.c_str(), &vfs) != 0)
        return std::nullopt;
    return static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!dir)
        return names;
    while (dirent* entry = ::readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    return names;
}

std::optional<FileTimes> FileTimesOf(const std::string& path) {
    struct stat st {};
    if (::stat(NativePath(path).c_str(), &st) != 0)
        return std::nullopt;
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
    };
    return FileTimes{nanoseconds(st.st_atim), nanoseconds(st.st_mtim), static_cast<int64_t>(st.st_size)};
}

bool MarkAccessed(const std::string& path) {
    const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
    return ::utimensat(AT_FDCWD, NativePath(path).c_str(), times, 0) == 0;
}

} // namespace platform
