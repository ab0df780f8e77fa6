// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MessageService.h"
#include "platform/Screen.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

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
