// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nMAPI.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

namespace {

// Builds one e-mail from its parts and passes it to the mail tool as a list of separate arguments.
// Callers fill in the subject, body, recipients and attachments first; `Send` then checks for the
// tool, turns the fields into arguments and waits for the exit code. Whether the tool exists is
// remembered in one flag shared by all messages until it is forgotten.
constexpr const char* kMailTool = "xdg-email";
// The composer may stay open while the user writes; the tool itself returns once it has handed
// the message over, so a long wait only guards against a tool that never returns.
constexpr int kMailToolTimeoutMs = 120000;

int MailAvailability = -1; // unknown, no (0), yes (1)

} // namespace

TsimpleMapi::TsimpleMapi() {
    Available();
}

TsimpleMapi::~TsimpleMapi() = default;

bool TsimpleMapi::Available() {
    if (MailAvailability < 0)
        MailAvailability = platform::ResolveProgram(kMailTool).empty() ? 0 : 1;
    return MailAvailability == 1;
}

void TsimpleMapi::ForgetAvailability() {
    MailAvailability = -1;
}

void TsimpleMapi::AddRecipient(const std::string& address, const std::string& name) {
    Recipients.emplace_back(name, address);
}

void TsimpleMapi::SetBodyLines(const std::vector<std::string>& lines) {
    if (lines.empty())
        return;
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    // The text takes the same path as a body file, so it is appended to what `Body` already holds.
    // The file is removed whether or not it could be written.
    const std::string file = TempFolder() + "message.bin";
    if (platform::ReplaceFileContent(file, text))
        AddBodyFile(file);
    platform::RemoveFile(file);
}

bool TsimpleMapi::AddBodyFile(const std::string& path) {
    const std::optional<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes)
        return false;
    Body += *bytes;
    return true;
}

std::vector<std::string> TsimpleMapi::Arguments() const {
    std::vector<std::string> arguments{"--utf8"};
    if (!Subject.empty())
        arguments.insert(arguments.end(), {"--subject", Subject.substr(0, 255)});
    if (!Body.empty())
        arguments.insert(arguments.end(), {"--body", Body});
    for (const std::string& file : Attachments)
        arguments.insert(arguments.end(), {"--attach", file});
    for (const auto& [name, address] : Recipients)
        if (!address.empty())
            arguments.push_back("mailto:" + address); // never read as an option
    return arguments;
}

bool TsimpleMapi::Send(bool withDialog) {
    LastResult = false;
    if (!Available() || (!withDialog && Recipients.empty()))
        return false;
    // The flag holds only yes or no, so the path is looked up again here; this also catches a tool
    // that has gone since the flag was set.
    const std::string tool = platform::ResolveProgram(kMailTool);
    if (tool.empty())
        return false;
    const std::optional<int> code = platform::RunToEnd(tool, Arguments(), kMailToolTimeoutMs);
    // A missing exit code counts as failure, just like a code other than 0.
    LastResult = code && *code == 0;
    return LastResult;
}
