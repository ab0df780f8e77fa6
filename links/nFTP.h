// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FtpClient.h"

#include <cstdint>
#include <string>
#include <vector>

// FTP transfers of the numbered actions, and whether the machine is on line.

// One entry of a server folder listing.
struct Tfilerec {
    std::string name;
    // Last write, seconds since 1970 in UTC (the listing's time); 0 when the server gave none.
    int64_t time = 0;
    // "D" folder, "R" read-only file, "N" other files.
    char attribute = 'N';
    int64_t size = 0;
};

// One file to move: from the server name to a local path (download) or from a local path to a
// server name (upload).
struct TftpEntry {
    std::string from;
    std::string to;
};

class Tftp {
public:
    enum Status { NothingDone = 0, Finished = 1, Stopped = 2, NotOpened = 3 };

    // Logs in at the site, changes to the directory and lists it. `tellUser` shows the outcome
    // in a "Message" box ("*yes" or "*no"); unattended runs (scripts) leave it out.
    bool Connect(const std::string& site, const std::string& directory, const std::string& user,
                 const std::string& password, bool passive, bool tellUser = true);
    bool ChangeFolder(const std::string& folder);
    bool ListFolder();
    // The listing index of the name, compared without regard to case; -1 when absent.
    int FindFile(const std::string& name) const;
    // Each entry is fetched when its local copy is missing or older than the listed time; the
    // file is written beside its target and put in place only when it arrived whole, so a failed
    // or stopped fetch leaves the older copy as it was. Stops at the first failure.
    bool Download(const std::vector<TftpEntry>& list);
    // Each local file is sent when the server does not list it or lists it older.
    bool Upload(const std::vector<TftpEntry>& list);
    void Close();

    bool passive = false;
    std::vector<Tfilerec> listing;
    int status = NothingDone;
    const std::string& Error() const { return m_client.Error(); }

private:
    bool Fetch(const Tfilerec& entry, const std::string& localPath);
    bool Send(const std::string& localPath, const std::string& serverName);

    platform::FtpClient m_client;
};

bool IsOnline();
// 1 modem, 2 network, 0 off line. This system never dials, so 1 does not occur.
int ConnectionKind();
// True when on line; a machine off line is not dialled (there is no modem connection to make).
bool EnsureInternetConnection();
// True when off line; false on a network connection, which is not hung up.
bool HangUpInternet();

// The transfer of the ini section's "site", "directory", "user id", "password", "target",
// "files" and "file 1" .. "file N"; downloads (into "target", which must be given), or uploads
// when `upload` is set.
bool FtpTransfer(const std::string& iniFile, const std::string& section, bool upload);
