// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StagedFileSet.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// The list of renames: a first line that says what it is, one line per member ("<temporary
// name> TAB <target name>", both names in the list's folder) and a last line that says it is
// whole.
constexpr char ListEnding[] = ".set.part";
constexpr char ListFirstLine[] = "file set";
constexpr char ListLastLine[] = "end";

struct Rename {
    std::string temporary;
    std::string target;
};

std::string FolderOf(const std::string& native) {
    const size_t slash = native.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
}

std::string NameOf(const std::string& native) {
    const size_t slash = native.rfind('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

std::string StemOf(const std::string& name) {
    const size_t point = name.rfind('.');
    return point == std::string::npos || point == 0 ? name : name.substr(0, point);
}

std::string ListPathOf(const std::string& native) {
    return FolderOf(native) + "/." + StemOf(NameOf(native)) + ListEnding;
}

// A name of a file in the list's own folder, nothing that leads out of it.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\t\r\n") == std::string::npos;
}

std::optional<std::vector<Rename>> ReadList(const std::string& listPath) {
    const int handle = ::open(listPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(handle, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        // A list names a handful of files: anything longer is not one of ours.
        if (text.size() > 65536)
            break;
    }
    ::close(handle);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return std::nullopt;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 2 || lines.front() != ListFirstLine || lines.back() != ListLastLine)
        return std::nullopt;
    std::vector<Rename> renames;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const size_t tab = lines[i].find('\t');
        if (tab == std::string::npos)
            return std::nullopt;
        Rename rename{lines[i].substr(0, tab), lines[i].substr(tab + 1)};
        // Only hidden files, as the writers name their temporary files, are ever renamed.
        if (!PlainName(rename.temporary) || !PlainName(rename.target) || rename.temporary[0] != '.' ||
            rename.temporary == rename.target)
            return std::nullopt;
        renames.push_back(std::move(rename));
    }
    return renames;
}

// Renames every listed temporary file that is still there over its target (one that is gone was
// renamed already), then removes the list. True when every member is in place.
bool CarryOut(const std::string& folder, const std::string& listPath, const std::vector<Rename>& renames) {
    bool whole = true;
    for (const Rename& rename : renames) {
        const std::string from = folder + "/" + rename.temporary;
        const std::string to = folder + "/" + rename.target;
        if (::rename(from.c_str(), to.c_str()) != 0) {
            struct stat st {};
            if (errno != ENOENT || ::lstat(to.c_str(), &st) != 0)
                whole = false;
        }
    }
    FlushFolderOf(listPath);
    if (whole)
        ::unlink(listPath.c_str());
    return whole;
}

std::string ListText(const std::vector<Rename>& renames) {
    std::string list = std::string(ListFirstLine) + "\n";
    for (const Rename& rename : renames)
        list += rename.temporary + "\t" + rename.target + "\n";
    return list + ListLastLine + "\n";
}

} // namespace

bool ReplaceTogether(const std::vector<std::pair<std::string, std::string>>& renames) {
    if (renames.empty())
        return false;
    const std::string folder = FolderOf(NativePath(renames.front().second));
    std::vector<Rename> names;
    for (const auto& [from, to] : renames) {
        const std::string source = NativePath(from);
        const std::string target = NativePathForCreate(to);
        const std::string name = NameOf(source);
        if (FolderOf(source) != folder || FolderOf(target) != folder || name.empty() || name[0] != '.')
            return false;
        const int handle = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool flushed = FlushToDisk(handle);
        if (handle >= 0)
            ::close(handle);
        if (!flushed)
            return false;
        names.push_back({name, NameOf(target)});
    }
    const std::string listPath = ListPathOf(folder + "/" + names.front().target);
    return ReplaceFileContent(listPath, ListText(names)) && CarryOut(folder, listPath, names);
}

void CompleteFileSetOf(const std::string& path) {
    if (path.empty())
        return;
    const std::string listPath = ListPathOf(NativePathAsWritten(path));
    struct stat st {};
    if (::lstat(listPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    // A list that is not whole or not ours is left alone: a list is written whole or not at all.
    if (const auto renames = ReadList(listPath))
        CarryOut(FolderOf(listPath), listPath, *renames);
}

int StagedFileSet::Add(const std::string& target) {
    auto member = std::make_unique<StagedFile>();
    if (!member->Open(target))
        return -1;
    if (!m_members.empty() && FolderOf(member->TargetPath()) != FolderOf(m_members.front()->TargetPath()))
        return -1;
    m_members.push_back(std::move(member));
    return Count() - 1;
}

int StagedFileSet::Handle(int member) const {
    return member >= 0 && member < Count() ? m_members[static_cast<size_t>(member)]->Handle() : -1;
}

std::string StagedFileSet::TemporaryPath(int member) const {
    return member >= 0 && member < Count() ? m_members[static_cast<size_t>(member)]->TemporaryPath() : std::string();
}

std::string StagedFileSet::TargetPath(int member) const {
    return member >= 0 && member < Count() ? m_members[static_cast<size_t>(member)]->TargetPath() : std::string();
}

bool StagedFileSet::Commit() {
    if (m_members.empty())
        return false;
    for (auto& member : m_members) {
        // A writer by name may have put another file under the temporary name: that one is
        // flushed, and locked in place of the first.
        const int current = ::open(member->m_temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat now {};
        struct stat first {};
        if (current < 0 || ::fstat(current, &now) != 0 || ::fstat(member->m_handle, &first) != 0 ||
            !S_ISREG(now.st_mode)) {
            if (current >= 0)
                ::close(current);
            Abandon();
            return false;
        }
        if (now.st_ino != first.st_ino || now.st_dev != first.st_dev) {
            ::flock(current, LOCK_EX | LOCK_NB);
            ::close(std::exchange(member->m_handle, current));
        } else {
            ::close(current);
        }
        if (!FlushToDisk(member->m_handle)) {
            Abandon();
            return false;
        }
    }
    std::vector<Rename> renames;
    for (const auto& member : m_members)
        renames.push_back({NameOf(member->m_temporary), NameOf(member->m_target)});
    const std::string folder = FolderOf(m_members.front()->m_target);
    const std::string listPath = ListPathOf(m_members.front()->m_target);
    // Until the list is on the disk no target has changed; from then on the new set is the one
    // that counts, and whoever comes next completes it.
    if (!ReplaceFileContent(listPath, ListText(renames))) {
        Abandon();
        return false;
    }
    const bool whole = CarryOut(folder, listPath, renames);
    for (auto& member : m_members) {
        ::close(std::exchange(member->m_handle, -1));
        member->m_temporary.clear();
    }
    m_members.clear();
    return whole;
}

void StagedFileSet::Abandon() {
    for (auto& member : m_members)
        member->Abandon();
    m_members.clear();
}

} // namespace platform
