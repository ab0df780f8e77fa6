// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DdeConversation.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

// Acknowledgement of an executed macro; anything else means refused.
constexpr MessageLong kMacroAccepted = 1;

// The lambda takes unsigned char because std::tolower is undefined for the negative values a plain
// char can hold.
std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Service and topic names are matched without regard to case; the "|" keeps "ab"+"c" apart
// from "a"+"bc" (neither name may hold one).
std::string ConversationClass(const std::string& service, const std::string& topic) {
    return "DDE server:" + LowerAscii(service) + "|" + LowerAscii(topic);
}

// Server and client both apply this before building a class name, so the bar that
// ConversationClass inserts is the only one in it.
bool UsableName(const std::string& name) {
    return !name.empty() && name.find('|') == std::string::npos;
}

} // namespace

std::string DdeServiceName() {
    std::string name = ProgramFilePath();
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // Only the last extension goes, so "a.b.exe" gives "a.b"; a name whose only dot is in front,
    // such as ".tool", stays whole.
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::vector<std::string> DdeMacroLines(const std::string& macro) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < macro.size(); ++i) {
        const char c = macro[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // Steps over the LF of a CR LF pair, which would otherwise add an empty line. Two
            // separate breaks still count: "a\n\nb" gives "a", "" and "b".
            if (c == '\r' && i + 1 < macro.size() && macro[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

DdeServerConversation::DdeServerConversation(const std::string& service, const std::string& topic,
                                             DdeMacroHandler handler)
    : m_topic(topic), m_handler(std::move(handler)) {
    // With an unusable name the object exists without a window, so no client can find it.
    if (!UsableName(service) || !UsableName(topic))
        return;
    // The callback captures this, which holds because the class cannot be copied. The window is
    // the last member and so is destroyed first, while the handler is still there.
    m_window = std::make_unique<MessageWindow>(
        ConversationClass(service, topic),
        [this](uint32_t message, MessageParam, MessageLong lParam) -> MessageLong {
            if (message != kCopyDataMessage || lParam == 0)
                return 0;
            const auto* block = reinterpret_cast<const CopyDataBlock*>(lParam);
            // The size is checked before the text is split, so the handler never sees an oversized
            // macro.
            if (block->bytes.size() > kMaxDdeMacroBytes)
                return 0;
            if (!m_handler || !m_handler(DdeMacroLines(block->bytes)))
                return 0;
            return kMacroAccepted;
        });
}

DdeServerConversation::~DdeServerConversation() = default;

bool DdeExecuteMacro(const std::string& service, const std::string& topic, const std::string& macro) {
    if (!UsableName(service) || !UsableName(topic) || macro.size() > kMaxDdeMacroBytes)
        return false;
    // Looks the server up anew on each call, whereas DdeClientConversation keeps the window it
    // found in Link.
    const WindowId server = FindWindowByClass(ConversationClass(service, topic));
    if (server == 0)
        return false;
    return SendCopyData(server, 0, 0, macro) == kMacroAccepted;
}

bool DdeClientConversation::Link(const std::string& service, const std::string& topic) {
    // A failed attempt also overwrites the previous server with 0, so an earlier link does not
    // survive it.
    m_server = UsableName(service) && UsableName(topic) ? FindWindowByClass(ConversationClass(service, topic)) : 0;
    return m_server != 0;
}

bool DdeClientConversation::ExecuteMacro(const std::string& macro) {
    // The server may have closed since Link, hence the window check on each call. A failure leaves
    // m_server set, so Linked() stays true until Close or another Link.
    if (m_server == 0 || macro.size() > kMaxDdeMacroBytes || !IsWindow(m_server))
        return false;
    return SendCopyData(m_server, 0, 0, macro) == kMacroAccepted;
}

} // namespace platform
