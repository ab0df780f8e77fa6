// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/ShortTextField.h"
#include "styles/TStyleRec.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Style set files made by the tests: `count` default styles named "style i" (each record's fill
// colour i, so records can be told apart), as 180-byte slots or as 240-byte slots whose name
// block holds `slotName(i)`.
namespace stylesettest {

inline TStyleRec NumberedStyle(int i) {
    TStyleRec style;
    DefaultStyle(i % 17, style);
    style.SetName("style " + std::to_string(i));
    style.SetFillColour(static_cast<uint32_t>(i));
    return style;
}

inline std::string SlotName(int i) {
    return "a long slot name of style number " + std::to_string(i);
}

inline void WriteStyleSet(const std::string& path, int count, int recordSize) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < count; ++i) {
        TStyleRec style = NumberedStyle(i);
        style.SetRecordSize(recordSize);
        out.write(reinterpret_cast<const char*>(style.bytes.data()), kStyleRecordOnly);
        if (recordSize > kStyleRecordOnly) {
            std::vector<uint8_t> block(static_cast<size_t>(recordSize - kStyleRecordOnly), 0);
            WriteShortTextField(block.data(), std::min<size_t>(block.size(), kStyleSlotNameBytes),
                                SlotName(i));
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(block.size()));
        }
    }
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace stylesettest
