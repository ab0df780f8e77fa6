// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nFTP.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/npWait.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/NetworkState.h"

#include <QGuiApplication>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <memory>

namespace {

// The progress bar is moved at most this often: the blocks arrive far faster than a screen shows.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Seconds since 1970 of the file's last write; nothing when it does not exist.
std::optional<int64_t> LastWrite(const std::string& path) {
    struct stat status {};
    // Folders and other things that are not regular files count as missing, so Upload passes over
    // them.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return static_cast<int64_t>(status.st_mtime);
}

// Asks the progress window before each block, moving its bar at most every 50 ms; false once the
// user stopped the transfer.
platform::FtpProgress ThrottledProgress() {
    // The returned function may be copied, so the time of the last update sits behind a shared
    // pointer that all copies use.
    auto last = std::make_shared<std::chrono::steady_clock::time_point>();
    return [last](int64_t done, int64_t total) {
        const auto now = std::chrono::steady_clock::now();
        // Between two updates only the stop flag is looked at, so a stop takes effect at the next
        // block rather than at the next bar move. Without a progress window the transfer simply
        // goes on.
        if (now - *last < kProgressInterval)
            return !(ProgressWindow() && ProgressWindow()->aborted);
        *last = now;
        // A total of 0, as for an empty file, is passed on as 1 so that the fraction has a usable
        // divisor.
        return ProgressFraction(static_cast<double>(done), static_cast<double>(total > 0 ? total : 1));
    };
}

// The wait cursor while the connection is made (only with a screen).
class WaitCursor {
public:
    // The cast gives null for a plain QCoreApplication and when there is no application object,
    // and then the cursor is left alone.
    WaitCursor() : m_set(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_set)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Qt stacks override cursors, so one restore must match one set; that is also why copying is
    // ruled out below.
    ~WaitCursor() {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_set;
};

void Tell(const std::string& text) {
    platform::MessageBoxRequest request;
    request.caption = "Message";
    request.text = text;
    request.modality = platform::MessageModality::Task;
    platform::ShowMessageBox(request);
}

std::string NoneMeansAnonymous(const std::string& value) {
    return value == "none" ? "anonymous" : value;
}

} // namespace

bool Tftp::Connect(const std::string& site, const std::string& directory, const std::string& user,
                   const std::string& password, bool passiveMode, bool tellUser) {
    passive = passiveMode;
    // Cleared first so that a failed connection does not leave the entries of an earlier one
    // behind.
    listing.clear();
    bool connected = false;
    {
        // The block ends before the message is shown, so the user does not answer it under a wait
        // cursor.
        WaitCursor wait;
        connected = m_client.Connect(site, user, password, passive);
    }
    if (tellUser)
        Tell(connected ? "*yes" : "*no");
    if (connected)
        ChangeFolder(directory);
    return connected;
}

bool Tftp::ChangeFolder(const std::string& folder) {
    if (!m_client.Connected())
        return false;
    // An empty folder name or "none" means staying where the server put us and only listing that
    // folder.
    if (!folder.empty() && folder != "none" && !m_client.ChangeFolder(folder))
        return false;
    return ListFolder();
}

bool Tftp::ListFolder() {
    listing.clear();
    const auto entries = m_client.List();
    if (!entries)
        return false;
    for (const platform::FtpEntry& entry : *entries) {
        Tfilerec record;
        record.name = entry.name;
        // An entry without a time gets 0. Download then keeps any local copy that exists, and
        // Upload takes the server's file as older than a local one written after 1970.
        record.time = entry.modified.value_or(0);
        record.size = entry.size;
        // 'R' needs a permission text without any "w"; an entry that comes with no permission text
        // counts as 'N'.
        record.attribute = entry.folder ? 'D'
                           : !entry.permissions.empty() && entry.permissions.find('w') == std::string::npos
                               ? 'R'
                               : 'N';
        listing.push_back(std::move(record));
    }
    // An empty folder gives false just as a failed listing does, and ChangeFolder passes that on.
    return !listing.empty();
}

int Tftp::FindFile(const std::string& name) const {
    // Case is ignored on both sides, so "MAP.DAT" finds "map.dat"; of several matches the first
    // listed one counts.
    const std::string wanted = Lower(name);
    for (size_t k = 0; k < listing.size(); ++k)
        if (Lower(listing[k].name) == wanted)
            return static_cast<int>(k);
    return -1;
}

bool Tftp::Fetch(const Tfilerec& entry, const std::string& localPath) {
    platform::StagedFile staged;
    if (!staged.Open(localPath))
        return false;
    int64_t received = 0;
    const platform::FtpResult result =
        m_client.Download(entry.name, staged.Handle(), entry.size, ThrottledProgress(), received);
    if (result == platform::FtpResult::Stopped) {
        status = Stopped;
        return false;
    }
    // Commit is reached only after a finished transfer whose byte count equals the listed size, so
    // a short download is not committed.
    if (result != platform::FtpResult::Done || received != entry.size || !staged.Commit())
        return false;
    status = Finished;
    return true;
}

bool Tftp::Download(const std::vector<TftpEntry>& list) {
    if (list.empty())
        return false;
    TprogressScope progress("Downloading", static_cast<int>(list.size()));
    bool result = true;
    // The first failed fetch ends the loop. Skipped entries are not failures, so a list in which
    // all files are current answers true.
    for (size_t k = 0; k < list.size() && result; ++k) {
        if (k > 0)
            ProgressTitle("Downloading");
        const int index = FindFile(list[k].from);
        // Names the server does not list, and folders, are passed over.
        if (index < 0 || listing[index].attribute == 'D')
            continue;
        const Tfilerec& entry = listing[index];
        const std::optional<int64_t> local = LastWrite(list[k].to);
        // Equal times count as current: a local file of 900 stays for a server time of 900, while
        // one of 800 is fetched. A fetched file carries a fresh local time, so the next run
        // normally skips it.
        if (local && *local >= entry.time)
            continue;
        result = Fetch(entry, list[k].to);
    }
    return result;
}

bool Tftp::Send(const std::string& localPath, const std::string& serverName) {
    const int handle = ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return false;
    struct stat info {};
    ::fstat(handle, &info);
    int64_t sent = 0;
    // The handle is closed right after the transfer and before the result is judged, so the
    // returns below cannot leak it.
    const platform::FtpResult result =
        m_client.Upload(serverName, handle, static_cast<int64_t>(info.st_size), ThrottledProgress(), sent);
    ::close(handle);
    if (result == platform::FtpResult::Stopped) {
        status = Stopped;
        return false;
    }
    if (result != platform::FtpResult::Done) {
        // Only a failure before the first byte is reported as NotOpened; a break after that leaves
        // the status as it was.
        if (sent == 0)
            status = NotOpened;
        return false;
    }
    status = Finished;
    return true;
}

bool Tftp::Upload(const std::vector<TftpEntry>& list) {
    if (list.empty())
        return false;
    TprogressScope progress("Uploading", static_cast<int>(list.size()));
    bool result = true;
    for (size_t k = 0; k < list.size() && result; ++k) {
        if (k > 0)
            ProgressTitle("Uploading");
        const std::optional<int64_t> local = LastWrite(list[k].from);
        if (!local)
            continue;
        const int index = FindFile(list[k].to);
        // A server copy of the same age or newer stays: 900 against a local 900 is skipped,
        // against 901 it is replaced. The times come from the last listing, which is not refreshed
        // between the files of this loop.
        if (index >= 0 && listing[index].time >= *local)
            continue;
        result = Send(list[k].from, list[k].to);
    }
    return result;
}

void Tftp::Close() {
    listing.clear();
    m_client.Close();
}

bool IsOnline() {
    // Each state other than Offline counts as online.
    return platform::CurrentNetworkState() != platform::NetworkState::Offline;
}

int ConnectionKind() {
    return IsOnline() ? 2 : 0;
}

bool EnsureInternetConnection() {
    return IsOnline();
}

bool HangUpInternet() {
    // Nothing is disconnected here; the answer is true only when there is no connection anyway.
    return !IsOnline();
}

bool FtpTransfer(const std::string& iniFile, const std::string& section, bool upload) {
    std::string target, count;
    IniText(iniFile, section, "target", target);
    // Downloads go only into a folder the step names, never into whatever the working folder is.
    if (!upload && (target == "none" || target.empty()))
        return false;
    // The slash lets the file names be appended directly, "/data" becoming "/data/". An empty
    // target gets this far only for an upload, which does not use it.
    if (target.empty() || target.back() != '/')
        target += '/';
    IniText(iniFile, section, "files", count);
    int files = 0;
    // stoi throws for text without a leading number and for one out of range. Either leaves the
    // count at 0 and the list empty, which Upload and Download answer with false.
    try {
        files = std::stoi(count);
    } catch (...) {
        files = 0;
    }
    std::vector<TftpEntry> list;
    // The keys run from "file 1" up to the count, and gaps in the numbering are skipped.
    for (int k = 1; k <= files; ++k) {
        std::string name;
        IniText(iniFile, section, "file " + std::to_string(k), name);
        if (name == "none" || name.empty())
            continue;
        // For an upload the entry is a local path, and the server gets only the file name. For a
        // download it has to be a plain name: one with a slash, or "..", is dropped instead of
        // being joined to the target folder.
        if (upload)
            list.push_back({name, FileNameOf(name)});
        else if (name.find('/') == std::string::npos && name != "..")
            list.push_back({name, target + name});
    }
    std::string site, directory, user, password;
    IniText(iniFile, section, "site", site);
    IniText(iniFile, section, "directory", directory);
    IniText(iniFile, section, "user id", user);
    IniText(iniFile, section, "password", password);
    if (!EnsureInternetConnection())
        return false;
    Tftp client;
    // The two false arguments ask for a connection that is not passive and for no "*yes" or "*no"
    // message, so the step does not wait for the user.
    if (!client.Connect(site, directory, NoneMeansAnonymous(user), NoneMeansAnonymous(password), false,
                        false))
        return false;
    return upload ? client.Upload(list) : client.Download(list);
}
