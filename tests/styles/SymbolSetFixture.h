// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MessageService.h"
#include "platform/Screen.h"
#include "styles/nSymbSet.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct SymbolSetSymbol {
    int32_t code;
    std::string metafile; // empty: an entry without a symbol
    bool mirrored = false;
    uint16_t hotX = 5000, hotY = 5000;
};

// A set file of the symbols, written through the one layout writer; the metafiles follow the
// entries in order.
inline std::string SymbolSetFile(int32_t setCode, const std::vector<SymbolSetSymbol>& symbols,
                                 int32_t countInHeader = -1) {
    TsymbHeader header;
    header.code = setCode;
    header.name = "Test symbols";
    header.entries = countInHeader >= 0 ? countInHeader : int32_t(symbols.size());
    header.date = 45123.25;
    header.creator = std::string(60, 'c');
    std::vector<uint8_t> bytes;
    WriteSymbolSetHeader(bytes, header);
    int32_t next = int32_t(kSymbolSetHeaderBytes + kSymbolEntryBytes * symbols.size());
    for (const SymbolSetSymbol& symbol : symbols) {
        TsymbEntry entry;
        entry.length = int32_t(symbol.metafile.size());
        entry.offset = symbol.mirrored ? -next : next;
        entry.hotX = symbol.hotX;
        entry.hotY = symbol.hotY;
        entry.code = symbol.code;
        entry.name = "symbol " + std::to_string(symbol.code);
        WriteSymbolEntry(bytes, entry);
        next += entry.length;
    }
    std::string file(bytes.begin(), bytes.end());
    for (const SymbolSetSymbol& symbol : symbols)
        file += symbol.metafile;
    return file;
}

// Symbol set tests work in a fresh program folder and configuration folder (with its own main
// configuration file), with the message sink emptied.
class SymbolSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedBase = BaseFolder;
        m_savedConfig = ConfigFolder;
        BaseFolder = folder.file("program/");
        ConfigFolder = folder.file("config/");
        CreateFolderPath(BaseFolder);
        CreateFolderPath(ConfigFolder);
        ConfigFileOverride.clear();
        platform::ClearRecordedMessages();
    }
    void TearDown() override {
        BaseFolder = m_savedBase;
        ConfigFolder = m_savedConfig;
        platform::ClearRecordedMessages();
    }

    // The bytes of an enhanced metafile of the page size (hundredths of a millimetre).
    static std::string Metafile(int width, int height) {
        const std::vector<uint8_t> bytes =
            platform::BlankRecording(width, height, platform::DeviceCapabilities{});
        return std::string(bytes.begin(), bytes.end());
    }
    static std::string LastMessage() {
        const auto& messages = platform::RecordedMessages();
        return messages.empty() ? std::string() : messages.back().request.text;
    }

    testsupport::TempFolder folder;

private:
    std::string m_savedBase;
    std::string m_savedConfig;
};
