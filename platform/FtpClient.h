// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// An FTP client for file transfers the program makes in its user-interface thread. One control
// connection is kept from `Connect` to `Close`. Plain "ftp" sites are asked for TLS and use it
// when the server offers it; "ftps://" sites must speak TLS; certificates and host names are
// checked by the system's trust store. Passwords go to the server only, never into messages.
namespace platform {

// One entry of a server folder listing (the machine-readable listing the server gives).
struct FtpEntry {
    std::string name;
    // Last write, seconds since 1970 in UTC; nothing when the server gave none.
    std::optional<int64_t> modified;
    bool folder = false;
    int64_t size = 0;
    // The server's permission letters ("perm" fact), empty when not given.
    std::string permissions;
};

// The entries of machine-readable listing lines ("fact=value;fact=value; name"); lines without
// a name, and the folder itself and its parent, are left out.
std::vector<FtpEntry> ParseFtpListing(const std::string& text);

// Seconds since 1970 (UTC) of a listing time "YYYYMMDDHHMMSS" (a fraction after it ignored);
// nothing when the text is no such time.
std::optional<int64_t> ParseFtpTime(const std::string& text);

// Called before each block of a transfer with the bytes done and the total; false stops it.
using FtpProgress = std::function<bool(int64_t done, int64_t total)>;

enum class FtpResult { Done, Stopped, Failed };

class FtpClient {
public:
    // Bytes handed to the progress function at a time.
    static constexpr int kBlockBytes = 512;

    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Logs in at the site (a host name with an optional ":port", or an "ftp://" or "ftps://"
    // address); passive or active data connections. False with a reason in `Error`.
    bool Connect(const std::string& site, const std::string& user, const std::string& password, bool passive);
    bool Connected() const { return m_handle != nullptr; }
    // Changes the server folder the following calls work in (relative to the current one, or
    // from the top with a leading "/"); false when the server has no such folder.
    bool ChangeFolder(const std::string& folder);
    // The current server folder's entries; nothing when it cannot be listed.
    std::optional<std::vector<FtpEntry>> List();
    // Fetches the file of the current folder and writes it to the open file handle; stops with
    // Failed when the server sends more than `limit` bytes.
    FtpResult Download(const std::string& name, int handle, int64_t limit, const FtpProgress& progress,
                       int64_t& received);
    // Sends `size` bytes read from the open file handle as the file of the current folder.
    FtpResult Upload(const std::string& name, int handle, int64_t size, const FtpProgress& progress,
                     int64_t& sent);
    void Close();
    const std::string& Error() const { return m_error; }

private:
    std::string FolderUrl() const;
    bool Perform(const std::string& what);

    void* m_handle = nullptr;
    std::string m_site;
    std::vector<std::string> m_folder;
    std::string m_error;
};

} // namespace platform
