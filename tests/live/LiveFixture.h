// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "tests/support/DialogFixture.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace livetest {

// The world of a live-layer test: the dialog world (program and configuration folders with an
// empty main configuration file) plus temporary and temporary-data folders of its own, and an
// empty undo journal before and after.
class LiveTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_savedTemp = TempFolder();
        m_savedTempData = TempDataFolder;
        CreateFolderPath(m_folder.file("data/scratch/"));
        TempDataFolder = m_folder.file("data/");
        SetTempFolder(m_folder.file("data/scratch/"));
        UndoClear();
    }
    void TearDown() override {
        UndoClear();
        SetTempFolder(m_savedTemp);
        TempDataFolder = m_savedTempData;
        DialogTest::TearDown();
    }

    std::string Config() const { return PathOfConfigFile(); }
    // The text of a key of an ini file, empty when it is missing.
    static std::string Stored(const std::string& file, const std::string& section, const std::string& key) {
        std::string value;
        IniText(file, section, key, value);
        return value;
    }

private:
    std::string m_savedTemp, m_savedTempData;
};

inline gobRecPtr MakeObject(uint8_t kind, const std::string& id, const std::string& coordinates,
                            int style = 0) {
    gobRecPtr object = ObjectFromText(kind, coordinates);
    SetObjectString(object->id, id);
    SetObjectString(object->name, id);
    object->styleNumber = style;
    RecalcObjectExtents(object.get());
    return object;
}

// The whole content of a file, empty when it cannot be read.
inline std::string Bytes(const std::string& path) {
    return platform::ReadWholeFile(path).value_or(std::string());
}

// The 16-bit object count of a drawing's header.
inline int HeaderCount(const std::string& bytes) {
    if (bytes.size() < 24)
        return -1;
    return static_cast<uint8_t>(bytes[22]) | (static_cast<uint8_t>(bytes[23]) << 8);
}

} // namespace livetest
