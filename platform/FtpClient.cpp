// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FtpClient.h"

#include <curl/curl.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>

namespace platform {

namespace {

// Carries out FTP logins, folder changes, listings and file transfers through one libcurl easy
// handle, and turns listing text into entries. `Connect` makes the handle and sets the lasting
// options; the later operations build a URL from the site and the folder parts, set their own
// callbacks and run `Perform`, which blocks until libcurl is done and keeps the reason of a
// failure. Options stay on the handle between operations, so those that point at local variables
// are taken back afterwards. A transfer and its callback share a `TransferState`, which tells a
// stop asked for by the progress function from a failure.
CURL* Easy(void* handle) {
    return static_cast<CURL*>(handle);
}

// The static local makes libcurl's global setup run once per process, however many clients are
// made.
void InitialiseOnce() {
    static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)done;
}

std::string Lower(std::string text) {
    // The cast matters: `tolower` is undefined for negative values, which a plain char above 127
    // may have.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Percent-escapes one name so that characters such as "?", "#" or a blank stay part of it in a
// URL. libcurl allocates the text, so it is copied and released with `curl_free`; a failed escape
// gives an empty text.
std::string Escaped(CURL* curl, const std::string& text) {
    char* escaped = curl_easy_escape(curl, text.c_str(), static_cast<int>(text.size()));
    std::string result = escaped ? escaped : "";
    curl_free(escaped);
    return result;
}

// A line break or zero byte in a text sent to the server could start a second command.
bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos || text.find('\0') != std::string::npos;
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* text = static_cast<std::string*>(user);
    // Caps a listing at 16 MiB. Returning fewer bytes than were offered makes libcurl end the
    // transfer with an error.
    if (text->size() + size * count > (size_t(16) << 20))
        return 0;
    text->append(data, size * count);
    return size * count;
}

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// Shared by a transfer and its callback. The file handle belongs to the caller and is not closed
// here; `total` is the size for an upload and the limit for a download.
struct TransferState {
    int handle = -1;
    int64_t done = 0;
    int64_t total = 0;
    const FtpProgress* progress = nullptr;
    bool stopped = false;
    bool failed = false;
};

// Writes what arrived in blocks of 512 bytes, the progress function asked before each.
size_t WriteBlocks(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    for (size_t at = 0; at < bytes;) {
        // 1200 bytes from libcurl become blocks of 512, 512 and 176.
        const size_t block = std::min<size_t>(FtpClient::kBlockBytes, bytes - at);
        // An empty progress function lets the transfer run unasked.
        if (*state->progress && !(*state->progress)(state->done, state->total)) {
            state->stopped = true;
            return 0;
        }
        // A block that would pass the limit is not written even in part: with a limit of 1000, a
        // second full block would reach 1024, so `done` stays at 512.
        if (state->done + static_cast<int64_t>(block) > state->total) {
            state->failed = true;
            return 0;
        }
        // A write may take fewer bytes than given, so the rest is offered again; `done` grows once
        // the whole block is written.
        for (size_t written = 0; written < block;) {
            const ssize_t n = ::write(state->handle, data + at + written, block - written);
            if (n <= 0) {
                state->failed = true;
                return 0;
            }
            written += static_cast<size_t>(n);
        }
        at += block;
        state->done += static_cast<int64_t>(block);
    }
    return bytes;
}

// Fills libcurl's buffer from the file in blocks of 512 bytes, the progress function asked
// before each.
size_t ReadBlocks(char* buffer, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t room = size * count;
    size_t filled = 0;
    // Once `total` is reached this returns 0, which libcurl takes as the end of the data.
    while (filled < room && state->done < state->total) {
        if (*state->progress && !(*state->progress)(state->done, state->total)) {
            state->stopped = true;
            return CURL_READFUNC_ABORT;
        }
        // The block is the smallest of 512, what is left of the file and the room left in the
        // buffer, so neither is overrun.
        const size_t block = static_cast<size_t>(std::min<int64_t>(
            std::min<int64_t>(FtpClient::kBlockBytes, state->total - state->done), int64_t(room - filled)));
        const ssize_t n = ::read(state->handle, buffer + filled, block);
        // Reading 0 bytes means the file ended before the announced size, which is a failure here.
        if (n <= 0) {
            state->failed = true;
            return CURL_READFUNC_ABORT;
        }
        filled += static_cast<size_t>(n);
        state->done += n;
    }
    return filled;
}

// Days from 1970-01-01 in the Gregorian calendar. Years are counted from March so that the leap
// day comes last, in eras of 400 years or 146097 days. For 1970-01-01 the year becomes 1969, era
// 4, year of era 369, day of year 306 and day of era 135080; 584388 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

} // namespace

std::optional<int64_t> ParseFtpTime(const std::string& text) {
    if (text.size() < 14)
        return std::nullopt;
    for (size_t k = 0; k < 14; ++k)
        if (!std::isdigit(static_cast<unsigned char>(text[k])))
            return std::nullopt;
    if (text.size() > 14 && text[14] != '.')
        return std::nullopt;
    // Cannot throw, since the fourteen characters are known to be digits and each piece is at most
    // four long.
    const auto number = [&](size_t from, size_t length) { return std::stoi(text.substr(from, length)); };
    const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
    const int hour = number(8, 2), minute = number(10, 2), second = number(12, 2);
    // Second 60 is let through for leap seconds and counts as the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    // "19700102000001" gives 1 * 86400 + 1 = 86401.
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           hour * 3600 + minute * 60 + second;
}

std::vector<FtpEntry> ParseFtpListing(const std::string& text) {
    std::vector<FtpEntry> entries;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Lines end in CR LF; a CR left on would become part of the name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The first blank ends the facts, so later blanks belong to the name: "type=file;size=120;
        // a b.txt" gives "a b.txt" with size 120.
        const size_t blank = line.find(' ');
        if (blank == std::string::npos || blank + 1 >= line.size())
            continue;
        FtpEntry entry;
        entry.name = line.substr(blank + 1);
        bool sizeGiven = false;
        std::string type;
        const std::string facts = line.substr(0, blank);
        for (size_t at = 0; at < facts.size();) {
            size_t semicolon = facts.find(';', at);
            if (semicolon == std::string::npos)
                semicolon = facts.size();
            const std::string fact = facts.substr(at, semicolon - at);
            at = semicolon + 1;
            const size_t equals = fact.find('=');
            if (equals == std::string::npos)
                continue;
            // Fact names are matched without regard to case, and unknown facts are passed over.
            const std::string name = Lower(fact.substr(0, equals));
            const std::string value = fact.substr(equals + 1);
            if (name == "type") {
                type = Lower(value);
            } else if (name == "modify") {
                // A time that cannot be parsed leaves the entry without one but does not drop it.
                entry.modified = ParseFtpTime(value);
            } else if (name == "size" && !value.empty() && value.size() < 19 &&
                       std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                entry.size = std::stoll(value);
                sizeGiven = true;
            } else if (name == "perm") {
                entry.permissions = value;
            }
        }
        if (type == "cdir" || type == "pdir" || entry.name == "." || entry.name == "..")
            continue;
        // Whatever is not "dir" counts as a file, also when the type is missing.
        entry.folder = type == "dir";
        if (!entry.folder && !sizeGiven)
            entry.size = 0;
        entries.push_back(std::move(entry));
    }
    return entries;
}

FtpClient::FtpClient() {
    InitialiseOnce();
}

FtpClient::~FtpClient() {
    Close();
}

// May be called repeatedly. The error text is kept, so the reason is still there when `Connect`
// closes after a failed login.
void FtpClient::Close() {
    if (m_handle)
        curl_easy_cleanup(Easy(m_handle));
    m_handle = nullptr;
    m_folder.clear();
}

std::string FtpClient::FolderUrl() const {
    std::string url = m_site + "/";
    for (const std::string& part : m_folder)
        url += Escaped(Easy(m_handle), part) + "/";
    return url;
}

bool FtpClient::Perform(const std::string& what) {
    const CURLcode code = curl_easy_perform(Easy(m_handle));
    if (code == CURLE_OK)
        return true;
    m_error = what + ": " + curl_easy_strerror(code);
    return false;
}

bool FtpClient::Connect(const std::string& site, const std::string& user, const std::string& password,
                        bool passive) {
    // An earlier connection is dropped first, along with its folder, even if the new site is then
    // refused.
    Close();
    m_error.clear();
    std::string address = site;
    const std::string lower = Lower(address);
    const bool implicitTls = lower.rfind("ftps://", 0) == 0;
    if (lower.rfind("ftp://", 0) != 0 && !implicitTls)
        address = "ftp://" + address;
    // `FolderUrl` adds its own slash after the site.
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    const size_t hostStart = address.find("://") + 3;
    // A path, user name, query or fragment within the site is refused: the site must be a bare
    // prefix for folder URLs, and the login comes from its own parameters.
    if (hostStart >= address.size() || address.find_first_of("/@?# \t", hostStart) != std::string::npos ||
        HasLineBreak(address) || HasLineBreak(user) || HasLineBreak(password)) {
        m_error = "not an FTP site: " + site;
        return false;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        m_error = "no FTP connection could be made";
        return false;
    }
    // Stored before the login because `Perform` works on the member; a failed login closes it
    // again.
    m_handle = curl;
    m_site = address;
    // libcurl copies these texts, so they need not outlive the call.
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "KT");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    // With `CURLUSESSL_TRY` a server without TLS is still used, in plain text; `CURLUSESSL_ALL`
    // fails instead.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, implicitTls ? CURLUSESSL_ALL : CURLUSESSL_TRY);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // Ends a transfer that stays below 1 byte per second for 60 seconds, which would otherwise
    // hold up the calling thread.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Setting a port address switches libcurl to active mode; "-" lets it use the machine's
    // default address.
    if (!passive)
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(curl, CURLOPT_URL, (m_site + "/").c_str());
    // Without a body, libcurl logs in and enters the folder but fetches no listing.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    if (!Perform("connect to " + site)) {
        Close();
        return false;
    }
    return true;
}

bool FtpClient::ChangeFolder(const std::string& folder) {
    if (!Connected() || HasLineBreak(folder))
        return false;
    // A leading slash starts from no parts, otherwise from the current folder. From "a", "b" the
    // text "../c" gives "a", "c"; ".." at the top is ignored, as are empty parts and ".".
    std::vector<std::string> parts = folder.rfind('/', 0) == 0 ? std::vector<std::string>() : m_folder;
    size_t at = 0;
    while (at <= folder.size()) {
        size_t slash = folder.find('/', at);
        if (slash == std::string::npos)
            slash = folder.size();
        const std::string part = folder.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    const std::vector<std::string> before = m_folder;
    // Set before the request because `FolderUrl` reads it; the old folder is put back if the
    // server refuses.
    m_folder = parts;
    CURL* curl = Easy(m_handle);
    curl_easy_setopt(curl, CURLOPT_URL, FolderUrl().c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    if (!Perform("change to " + folder)) {
        m_folder = before;
        return false;
    }
    return true;
}

std::optional<std::vector<FtpEntry>> FtpClient::List() {
    if (!Connected())
        return std::nullopt;
    CURL* curl = Easy(m_handle);
    std::string text;
    curl_easy_setopt(curl, CURLOPT_URL, FolderUrl().c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    // Asks for the machine-readable listing that `ParseFtpListing` expects in place of libcurl's
    // usual listing command.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &text);
    const bool listed = Perform("list " + FolderUrl());
    // Left set, the command would also be used by later requests, and the write pointer would
    // refer to a local text that is gone.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    if (!listed)
        return std::nullopt;
    return ParseFtpListing(text);
}

FtpResult FtpClient::Download(const std::string& name, int handle, int64_t limit, const FtpProgress& progress,
                              int64_t& received) {
    received = 0;
    if (!Connected() || name.empty() || name.find('/') != std::string::npos || HasLineBreak(name))
        return FtpResult::Failed;
    CURL* curl = Easy(m_handle);
    // The limit takes the place of the total, so the progress function is given the limit and not
    // the file's real size.
    TransferState state{handle, 0, limit, &progress};
    curl_easy_setopt(curl, CURLOPT_URL, (FolderUrl() + Escaped(curl, name)).c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBlocks);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    const bool done = Perform("fetch " + name);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    // Set on failure too: these bytes are already in the caller's file and are not removed here.
    received = state.done;
    // Asked first, because a stop also makes `Perform` fail and would otherwise be reported as a
    // failure.
    if (state.stopped)
        return FtpResult::Stopped;
    return done && !state.failed ? FtpResult::Done : FtpResult::Failed;
}

FtpResult FtpClient::Upload(const std::string& name, int handle, int64_t size, const FtpProgress& progress,
                            int64_t& sent) {
    sent = 0;
    if (!Connected() || name.empty() || name.find('/') != std::string::npos || HasLineBreak(name))
        return FtpResult::Failed;
    CURL* curl = Easy(m_handle);
    TransferState state{handle, 0, size, &progress};
    curl_easy_setopt(curl, CURLOPT_URL, (FolderUrl() + Escaped(curl, name)).c_str());
    // Upload mode also undoes the no-body setting that `Connect` and `ChangeFolder` leave on the
    // handle.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBlocks);
    curl_easy_setopt(curl, CURLOPT_READDATA, &state);
    const bool done = Perform("send " + name);
    // Left on, the next listing or download on this handle would be run as an upload.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    sent = state.done;
    if (state.stopped)
        return FtpResult::Stopped;
    // The count is compared as well, so a transfer that ended early is not reported as done.
    return done && !state.failed && sent == size ? FtpResult::Done : FtpResult::Failed;
}

} // namespace platform
