// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/HttpClient.h"

#include <memory>
#include <string>

// The program's HTTP client: the external link opens one of its own, the numbered actions share
// one. Requests are synchronous and run on the one HTTP layer of the platform (system trust
// store for https, no redirects followed, time and size limits).

struct ThttpAddress {
    // Host name, optionally with ":port" (80 when none); "https://" in front asks for https.
    std::string Server;
    // A folder on the server, carried for the callers; the client's own requests don't use it.
    std::string Directory;
    std::string UserId;
    std::string Password;
};

class Thttp {
public:
    ThttpAddress address;

    bool ConnectServer(const std::string& server);
    // Takes the address for the following requests; false when its server names no host.
    bool Connect(const ThttpAddress& newAddress);
    bool Connected() const { return !m_base.empty(); }
    // Posts "?" and the query (nothing for an empty query) to the path; true only for status 200.
    // The reply stays readable until the next post. Credentials are sent only when the server
    // asks for them (a 401 naming Basic) and a user id other than "anonymous" is set.
    bool Post(const std::string& path, const std::string& query);
    // 1 when the last post was answered 200, 0 for any other status, -1 when no reply came.
    int StatusCode() const;
    // The value of a reply header of the last post; empty when it is missing.
    std::string QueryHeader(const std::string& name) const;
    // Writes the body of the last post's reply to the file; false (old file kept) when there was
    // no reply or the file cannot be written.
    bool SaveReply(const std::string& file) const;
    // Fetches the path ("/" put in front when missing) from the server without credentials and
    // puts the body in the file; false, with the file as it was, unless the server answered 200
    // and the file was written whole.
    bool GetFile(const std::string& path, const std::string& file) const;
    // Writes the reply's body to the file through a temporary file and a rename.
    static bool ReadToFile(const platform::HttpReply& reply, const std::string& file);

    // The address a path of the server stands for.
    std::string Url(const std::string& path) const;
    const platform::HttpReply& LastReply() const { return m_reply; }

private:
    platform::HttpHeaders Headers() const;

    std::string m_base;
    bool m_posted = false;
    platform::HttpReply m_reply;
};

// The client the numbered actions share; null until opened.
Thttp* SharedHttp();
// Opens the shared client from the keys "site", "directory", "user id", "password" and "server"
// of the section ("none" for a missing key; "anonymous" for a user id or password of "none");
// "server" names the host connected to. On failure the shared client is freed.
bool OpenSharedHttp(const std::string& iniFile, const std::string& section);
void CloseSharedHttp();
