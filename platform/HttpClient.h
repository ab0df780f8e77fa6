// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A small synchronous HTTP client for requests the program makes in its user-interface thread
// (the remote map server). The request runs an event loop of its own until the reply is complete,
// the time limit passes or the body grows beyond its limit. HTTPS certificates and host names are
// checked by the system's trust store; redirects are not followed, so a reply never leads the
// program to a host it was not given.
namespace platform {

struct HttpLimits {
    int timeoutMs = 30000;
    int64_t maxBodyBytes = int64_t(32) << 20;
};

struct HttpReply {
    // 0 when no reply came (no connection, refused certificate, time or size limit).
    int status = 0;
    // Header names in lower case.
    std::map<std::string, std::string> headers;
    std::vector<uint8_t> body;
    // Why the request failed, for messages and logs; empty for a complete reply.
    std::string error;

    bool Answered() const { return status > 0; }
    // The header's value, or nothing (an empty optional-like flag through `found`).
    std::string Header(const std::string& name, bool& found) const;
};

// Request headers the caller adds (name, value), such as the agent name or credentials.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Sends the body as the request's content (application/x-www-form-urlencoded).
HttpReply HttpPost(const std::string& url, const std::string& body, const HttpLimits& limits = {},
                   const HttpHeaders& headers = {});
HttpReply HttpGet(const std::string& url, const HttpLimits& limits = {}, const HttpHeaders& headers = {});

} // namespace platform
