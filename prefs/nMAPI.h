// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <utility>
#include <vector>

// One e-mail message handed to the user's mail program. On this system the mail service is
// `xdg-email`, which opens the user's composer with the message filled in: the user sees it,
// may change it and sends it from there. Every field goes to the tool as an argument of its own,
// never through a shell or one joined command line.
class TsimpleMapi {
public:
    TsimpleMapi();
    ~TsimpleMapi();
    TsimpleMapi(const TsimpleMapi&) = delete;
    TsimpleMapi& operator=(const TsimpleMapi&) = delete;

    // Whether mail can be sent: the mail tool is on the search path (looked up once per run).
    static bool Available();
    // Tests change the search path: the next `Available` looks again.
    static void ForgetAvailability();

    void AddRecipient(const std::string& address, const std::string& name);
    // The lines, one per line, appended to the body (through "message.bin" of the temporary
    // folder, removed again); nothing for an empty list.
    void SetBodyLines(const std::vector<std::string>& lines);
    // The file's bytes appended to the body; false when it cannot be read.
    bool AddBodyFile(const std::string& path);

    // Hands the message over. Without the dialog it needs a recipient. True when the mail tool
    // took the message (ended with code 0).
    bool Send(bool withDialog);
    bool SendWithDialog() { return Send(true); }

    // The argument vector `Send` gives the mail tool.
    std::vector<std::string> Arguments() const;

    std::string Subject;    // at most 255 characters are sent
    std::string SenderName; // the mail program sends from the user's own account: not passed on
    std::string SenderAddress;
    std::vector<std::pair<std::string, std::string>> Recipients; // (name, address)
    std::vector<std::string> Attachments;
    std::string Body;
    std::string MessageType = "Quoted Printable";
    bool LastResult = false;
};
