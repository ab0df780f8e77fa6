// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nBrowser.h"

#include "base/bbase.h"
#include "platform/Process.h"

#include <cctype>

namespace {

// The scheme of an address: the letters, digits, "+", "-" and "." before its first ":",
// starting with a letter; empty when the address has none.
std::string SchemeOf(const std::string& address) {
    const size_t colon = address.find(':');
    // A missing colon, a colon in front or a first character that is no letter all mean no scheme,
    // so "page.htm" and ":80" give an empty result.
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(address[0])))
        return {};
    std::string scheme;
    for (size_t index = 0; index < colon; ++index) {
        // The cast is needed because the ctype calls are undefined for negative values, which a
        // plain char above 0x7F can be.
        const unsigned char character = static_cast<unsigned char>(address[index]);
        if (!std::isalnum(character) && character != '+' && character != '-' && character != '.')
            return {};
        // Lower-casing here lets the caller compare with "http" and "https" alone, so "HTTP:"
        // passes as well.
        scheme += static_cast<char>(std::tolower(character));
    }
    return scheme;
}

bool HasControlCharacters(const std::string& text) {
    // Tabs and line breaks lie below 0x20 and count; bytes from 0x80 up, as in UTF-8 text, do not,
    // because the cast keeps them positive.
    for (const char each : text)
        if (static_cast<unsigned char>(each) < 0x20 || each == 0x7F)
            return true;
    return false;
}

} // namespace

std::string WebAddressRefusal(const std::string& address) {
    const std::string scheme = SchemeOf(address);
    if (scheme.empty())
        return "\"" + address +
               "\" is not a web address: only http and https addresses open in the web browser.";
    if (scheme != "http" && scheme != "https")
        return "Addresses of the scheme \"" + scheme +
               "\" are not opened: only http and https addresses open in "
               "the web browser.";
    // SchemeOf has looked only at the part before the colon, so the rest of the address is still
    // unchecked at this point.
    if (HasControlCharacters(address))
        return "The web address holds control characters and is not opened.";
    return {};
}

bool OpenInBrowser(const std::string& address) {
    if (const std::string refusal = WebAddressRefusal(address); !refusal.empty()) {
        TellUser(refusal);
        return false;
    }
    const std::string program = ProgramForExtension("htm");
    // A desktop without a program for "htm" and a program that fails to start end in the same
    // message.
    if (program.empty() || !platform::StartDetached(program, {address})) {
        TellUser("internet connection not found");
        return false;
    }
    return true;
}
