// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PluginLibrary.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {
namespace {

// Turns a plugin's Windows name into a file of the plugin folder, and gives out its path or the
// loaded library once the checks have passed. TrustedPluginPath and Load start alike: PluginPlace
// checks the two names, then OpenTrusted walks down from / one open descriptor at a time while
// TrustedStatus judges each. Load goes on to open the library through the descriptor that was
// checked, and the object it returns owns the handle.
bool EndsWithNoCase(const std::string& text, const std::string& end) {
    if (text.size() < end.size())
        return false;
    for (size_t i = 0; i < end.size(); ++i) {
        char c = text[text.size() - end.size() + i];
        // Only the text's letters A to Z are lowered, so `end` must be given in lower case.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != end[i])
            return false;
    }
    return true;
}

// Owns one file descriptor and closes it at the end of its life; -1 stands for none. It can be
// moved but not copied, and a move leaves -1 behind, so that no descriptor is closed twice.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            // The descriptor held so far is closed here, so the walk in OpenTrusted lets go of
            // each parent folder once it has stepped into the child.
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Gives false in every case, so that a check can note its reason and fail in one statement.
bool Refuse(std::string* reason, const std::string& text) {
    if (reason)
        *reason = text;
    return false;
}

// Whether what the descriptor stands for may hold or be a plugin: owned by root, and writable
// by nobody else unless it is a folder with the sticky bit.
bool TrustedStatus(int fd, const std::string& shown, bool folder, std::string* reason) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return Refuse(reason, shown + ": its status cannot be read");
    if (folder ? !S_ISDIR(status.st_mode) : !S_ISREG(status.st_mode))
        return Refuse(reason, shown + (folder ? " is not a folder" : " is not a regular file"));
    if (status.st_uid != 0)
        return Refuse(reason, shown + " is not owned by root");
    const bool othersMayWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // A folder of mode 1777 passes by its sticky bit, one of mode 0775 is refused; a file with
    // either write bit is refused whatever its other bits.
    if (othersMayWrite && !(folder && (status.st_mode & S_ISVTX) != 0))
        return Refuse(reason, shown + " may be written by others than root");
    return true;
}

// Opens the plugin file below the folder, checking every folder from / down and the file on
// their descriptors; an invalid descriptor when a check fails.
Descriptor OpenTrusted(const std::string& folder, const std::string& file, std::string* reason) {
    std::vector<std::string> parts;
    // Starts behind the leading slash. Empty parts are dropped, so "/opt//app" gives "opt" and
    // "app", and "/" gives no part at all.
    size_t start = 1;
    while (start <= folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos)
            end = folder.size();
        if (end > start)
            parts.push_back(folder.substr(start, end - start));
        start = end + 1;
    }
    Descriptor current(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string shown = "/";
    if (!current.valid() || !TrustedStatus(current.get(), shown, true, reason))
        return Descriptor();
    for (const std::string& part : parts) {
        // These are not symbolic links, so O_NOFOLLOW would let them through, and ".." would turn
        // the walk back up.
        if (part == "." || part == "..") {
            Refuse(reason, folder + ": the plugin folder must be named without \".\" or \"..\"");
            return Descriptor();
        }
        shown += part + "/";
        // Only one name is looked up, below the folder already checked and open, so no earlier
        // step of the path is resolved again.
        Descriptor next(
            ::openat(current.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            Refuse(reason, shown + " cannot be opened as a folder (missing, or a symbolic link)");
            return Descriptor();
        }
        if (!TrustedStatus(next.get(), shown, true, reason))
            return Descriptor();
        current = std::move(next);
    }
    shown += file;
    Descriptor opened(::openat(current.get(), file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.valid()) {
        Refuse(reason, shown + " is missing or a symbolic link");
        return Descriptor();
    }
    if (!TrustedStatus(opened.get(), shown, false, reason))
        return Descriptor();
    // The caller gets the descriptor still open and may use the checked file for as long as it
    // keeps it.
    return opened;
}

// The folder without trailing slashes and the plugin's file name; false when either cannot name
// a plugin of the folder.
bool PluginPlace(const std::string& folder, const std::string& name, std::string& base, std::string& file,
                 std::string* reason) {
    if (folder.empty() || folder[0] != '/')
        return Refuse(reason, "plugins are taken only from a folder given from the root");
    if (name.empty() || name.find('/') != std::string::npos)
        return Refuse(reason, "a plugin is named without a folder");
    base = folder;
    // The size test keeps a folder of "/" from being stripped to nothing.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    file = PluginFileName(name);
    return true;
}

} // namespace

std::string PluginFileName(const std::string& name) {
    // The ending matches in any case and the rest keeps its own: "Reader.DLL" gives
    // "libReader.so". A name with neither ending stays as it is.
    if (EndsWithNoCase(name, ".dll"))
        return "lib" + name.substr(0, name.size() - 4) + ".so";
    if (EndsWithNoCase(name, ".exe"))
        return name.substr(0, name.size() - 4);
    return name;
}

std::string TrustedPluginPath(const std::string& folder, const std::string& name, std::string* reason) {
    std::string base;
    std::string file;
    if (!PluginPlace(folder, name, base, file, reason))
        return {};
    // Closed again on return: the caller gets a name, not an open file.
    const Descriptor opened = OpenTrusted(base, file, reason);
    if (!opened.valid())
        return {};
    // The root already ends in a slash, so none is added to it.
    const std::string path = (base == "/" ? base : base + "/") + file;
    if (EndsWithNoCase(name, ".exe") && ::access(path.c_str(), X_OK) != 0) {
        Refuse(reason, path + " is not executable");
        return {};
    }
    return path;
}

PluginLibrary::~PluginLibrary() {
    if (m_handle != nullptr)
        ::dlclose(m_handle);
}

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& folder, const std::string& name,
                                                   std::string* reason) {
    std::string base;
    std::string file;
    if (!PluginPlace(folder, name, base, file, reason))
        return nullptr;
    const Descriptor opened = OpenTrusted(base, file, reason);
    if (!opened.valid())
        return nullptr;
    // The library is loaded from the file that was checked, through its descriptor, not by its
    // name again.
    const std::string viaDescriptor = "/proc/self/fd/" + std::to_string(opened.get());
    // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
    // the library's symbols out of the lookups of libraries loaded later. `opened` must stay open
    // until this returns, since the path goes by its number.
    void* handle = ::dlopen(viaDescriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
    const std::string path = (base == "/" ? base : base + "/") + file;
    if (handle == nullptr) {
        // dlerror clears its message as it gives it, so it is called once and the result kept.
        const char* error = ::dlerror();
        Refuse(reason, path + " cannot be loaded" + (error ? std::string(": ") + error : std::string()));
        return nullptr;
    }
    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(handle, path));
}

// What this returns points into the library, so it must not be used once the object is gone.
void* PluginLibrary::Entry(const char* name) const {
    return ::dlsym(m_handle, name);
}

} // namespace platform
