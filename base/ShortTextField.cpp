// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ShortTextField.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <cstring>

namespace {

// Converts text between UTF-8 and length-prefixed Windows-1252 fields; reading, writing and
// cutting share one capacity rule, so a cut text equals what a written field gives back.
size_t CharactersThatFit(size_t fieldBytes) {
    // A size of zero is caught first because fieldBytes - 1 would wrap to a huge size_t; 20 bytes
    // hold 19 characters, 300 hold 255.
    return fieldBytes == 0 ? 0 : std::min<size_t>(fieldBytes - 1, 255);
}

} // namespace

std::string ReadShortTextField(const uint8_t* field, size_t fieldBytes) {
    if (fieldBytes == 0)
        return {};
    const size_t length = std::min<size_t>(field[0], CharactersThatFit(fieldBytes));
    return platform::Windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(field + 1), length));
}

void WriteShortTextField(uint8_t* field, size_t fieldBytes, const std::string& text) {
    if (fieldBytes == 0)
        return;
    std::string disk = platform::Utf8ToWindows1252(text);
    // Cutting after the conversion counts one byte per character, so no UTF-8 sequence is split.
    disk.resize(std::min(disk.size(), CharactersThatFit(fieldBytes)));
    std::memset(field, 0, fieldBytes);
    field[0] = static_cast<uint8_t>(disk.size());
    std::memcpy(field + 1, disk.data(), disk.size());
}

std::string CutToShortTextField(const std::string& text, size_t fieldBytes) {
    std::string disk = platform::Utf8ToWindows1252(text);
    disk.resize(std::min(disk.size(), CharactersThatFit(fieldBytes)));
    return platform::Windows1252ToUtf8(disk);
}
