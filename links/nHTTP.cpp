// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nHTTP.h"

#include "base/bPolyIni.h"
#include "platform/FileSystem.h"

#include <QByteArray>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr char kAgentName[] = "KT";
constexpr int kBlockBytes = 512;

// The function-local static is made at first use and is the one holder that opening, reading and
// closing the shared client go through.
std::unique_ptr<Thttp>& SharedClient() {
    static std::unique_ptr<Thttp> client;
    return client;
}

// Only `text` is lowered, so `start` must be given in lower case.
bool StartsWithNoCase(const std::string& text, const std::string& start) {
    if (text.size() < start.size())
        return false;
    for (size_t k = 0; k < start.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[k])) != start[k])
            return false;
    return true;
}

// One write may take fewer bytes than asked, so the loop goes on from where it stopped until
// nothing is left.
bool WriteAll(int handle, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(handle, data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

// Only the server changes; directory, user id and password stay as set before.
bool Thttp::ConnectServer(const std::string& server) {
    address.Server = server;
    return Connect(address);
}

bool Thttp::Connect(const ThttpAddress& newAddress) {
    // The old state goes first, so after a failed call Connected() is false and no earlier reply
    // can be read.
    m_base.clear();
    m_posted = false;
    m_reply = {};
    address = newAddress;
    std::string base = address.Server;
    if (base.empty() || base == "none")
        return false;
    if (!StartsWithNoCase(base, "http://") && !StartsWithNoCase(base, "https://"))
        base = "http://" + base;
    const size_t hostStart = base.find("://") + 3;
    while (base.size() > hostStart && base.back() == '/')
        base.pop_back();
    const QUrl url(QString::fromStdString(base), QUrl::StrictMode);
    // The base may hold scheme, host and port. A path, a query or a user name in it is refused;
    // credentials belong in the address fields.
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery() ||
        !url.userInfo().isEmpty())
        return false;
    m_base = url.toString(QUrl::FullyEncoded).toStdString();
    return true;
}

// Exactly one slash is supplied when the path has none in front: "a.htm" and "/a.htm" give the
// same address, and an empty path gives the root.
std::string Thttp::Url(const std::string& path) const {
    return m_base + (path.empty() || path.front() != '/' ? "/" : "") + path;
}

platform::HttpHeaders Thttp::Headers() const {
    return {{"User-Agent", kAgentName}, {"Cache-Control", "no-cache"}};
}

bool Thttp::Post(const std::string& path, const std::string& query) {
    m_posted = false;
    m_reply = {};
    if (!Connected())
        return false;
    const std::string body = query.empty() ? std::string() : "?" + query;
    m_reply = platform::HttpPost(Url(path), body, {}, Headers());
    bool found = false;
    const std::string challenge = m_reply.Header("www-authenticate", found);
    // The first request goes out without credentials. Only a Basic challenge brings a second one,
    // whose reply replaces the 401, so the status and headers read later are those of the second.
    if (m_reply.status == 401 && found && StartsWithNoCase(challenge, "basic") && !address.UserId.empty() &&
        address.UserId != "anonymous") {
        platform::HttpHeaders headers = Headers();
        const QByteArray credentials = QByteArray::fromStdString(address.UserId + ":" + address.Password);
        headers.emplace_back("Authorization", "Basic " + credentials.toBase64().toStdString());
        m_reply = platform::HttpPost(Url(path), body, {}, headers);
    }
    // This must be set before StatusCode is asked, which gives -1 without it. It is set even when
    // no reply came; Answered() tells that case apart.
    m_posted = true;
    return StatusCode() == 1;
}

int Thttp::StatusCode() const {
    if (!m_posted || !m_reply.Answered())
        return -1;
    return m_reply.status == 200 ? 1 : 0;
}

std::string Thttp::QueryHeader(const std::string& name) const {
    bool found = false;
    return m_posted ? m_reply.Header(name, found) : std::string();
}

// The status is not looked at, so the body of an error reply is saved too.
bool Thttp::SaveReply(const std::string& file) const {
    return m_posted && m_reply.Answered() && ReadToFile(m_reply, file);
}

bool Thttp::GetFile(const std::string& path, const std::string& file) const {
    if (!Connected())
        return false;
    // The reply is kept local, so the last post's reply stays readable after a fetch.
    const platform::HttpReply reply = platform::HttpGet(Url(path), {}, Headers());
    return reply.status == 200 && ReadToFile(reply, file);
}

bool Thttp::ReadToFile(const platform::HttpReply& reply, const std::string& file) {
    platform::StagedFile staged;
    if (!staged.Open(file))
        return false;
    // A body of 1300 bytes goes out as 512, 512 and 276. An empty body skips the loop and commits
    // an empty file.
    for (size_t at = 0; at < reply.body.size(); at += kBlockBytes) {
        const size_t size = std::min<size_t>(kBlockBytes, reply.body.size() - at);
        // Leaving before Commit means the target is not replaced.
        if (!WriteAll(staged.Handle(), reply.body.data() + at, size))
            return false;
    }
    return staged.Commit();
}

// The pointer is owned here and ends with CloseSharedHttp or a failed OpenSharedHttp, so callers
// should ask again rather than keep it.
Thttp* SharedHttp() {
    return SharedClient().get();
}

bool OpenSharedHttp(const std::string& iniFile, const std::string& section) {
    std::unique_ptr<Thttp>& client = SharedClient();
    // A client already open is reused and its address overwritten, so pointers to it stay valid if
    // the connection succeeds.
    if (!client)
        client = std::make_unique<Thttp>();
    IniText(iniFile, section, "site", client->address.Server);
    IniText(iniFile, section, "directory", client->address.Directory);
    std::string user, password, server;
    IniText(iniFile, section, "user id", user);
    IniText(iniFile, section, "password", password);
    // Post treats "anonymous" as no user and does not answer a challenge with it.
    client->address.UserId = user == "none" ? "anonymous" : user;
    client->address.Password = password == "none" ? "anonymous" : password;
    IniText(iniFile, section, "server", server);
    const bool connected = client->ConnectServer(server);
    if (!connected)
        CloseSharedHttp();
    return connected;
}

void CloseSharedHttp() {
    SharedClient().reset();
}
