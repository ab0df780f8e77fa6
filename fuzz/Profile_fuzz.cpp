// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the ini engine: the input is taken as an ini file; its sections and keys are
// listed and read through the profile calls and the typed reads (numbers, colours, dates, binary
// blocks), then keys, blocks and a section are written back and read again. A bad file must
// read as text with defaults, never crash, hang or allocate without bound, and read alike from
// the compact form a file only read is held in and from the editable form a write gives it.
#include "base/bPolyIni.h"
#include "platform/Profile.h"

#include "FuzzScratch.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// What the reads say of the sections and of the keys their lines name.
std::vector<std::string> Answers(const std::string& path, const std::vector<std::string>& sections) {
    std::vector<std::string> answers;
    for (const std::string& section : sections) {
        answers.push_back(platform::ProfileSectionExists(path, section) ? "section" : "no section");
        std::vector<std::string> lines = platform::GetPrivateProfileSection(section, path);
        lines.resize(std::min<size_t>(lines.size(), 16));
        for (const std::string& line : lines) {
            answers.push_back(line);
            answers.push_back(
                platform::GetPrivateProfileString(section, line.substr(0, line.find('=')), "-", path));
        }
    }
    return answers;
}

// A file only read is held compactly, a written one in its editable form: a write into a section of
// its own gives the file the editable form without changing any other answer.
void CheckBothFormsAnswerAlike(const std::string& path, const std::vector<std::string>& sections) {
    const std::string own = "fuzz own section";
    for (const std::string& name : platform::GetPrivateProfileSectionNames(path)) {
        if (name.size() == own.size() &&
            std::equal(name.begin(), name.end(), own.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
            return;
    }
    const std::vector<std::string> compact = Answers(path, sections);
    std::vector<std::string> names = platform::GetPrivateProfileSectionNames(path);
    if (!platform::WritePrivateProfileString(own, "k", "1", path))
        return;
    names.push_back(own);
    if (Answers(path, sections) != compact || platform::GetPrivateProfileSectionNames(path) != names)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (fuzzscratch::Folder("profile") / "settings.ini").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The file changes between inputs within the same second and size: parse it afresh.
    platform::ClearProfileCache();
    std::vector<std::string> sections = platform::GetPrivateProfileSectionNames(path);
    sections.resize(std::min<size_t>(sections.size(), 8));
    CheckBothFormsAnswerAlike(path, sections);
    uint8_t block[16];
    for (const std::string& section : sections) {
        std::vector<std::string> lines = platform::GetPrivateProfileSection(section, path);
        lines.resize(std::min<size_t>(lines.size(), 16));
        for (const std::string& line : lines) {
            const std::string key = line.substr(0, line.find('='));
            platform::GetPrivateProfileString(section, key, "none", path, 255);
            IniColour(path, section, key);
            IniYesNo(path, section, key, false);
            IniExtended(path, section, key);
            IniDate(path, section, key, "1/1/2000");
            IniTime(path, section, key, "12:00");
            for (size_t bytes : {size_t(1), size_t(4), sizeof block})
                platform::GetPrivateProfileStruct(section, key, block, bytes, path);
        }
        platform::WritePrivateProfileString(section, "fuzz key", "written", path);
        platform::WritePrivateProfileStruct(section, "fuzz block", "\x01\x02\xFF", 3, path);
        platform::GetPrivateProfileStruct(section, "fuzz block", block, 3, path);
        platform::DeleteProfileKey(path, section,
                                   lines.empty() ? "x" : lines.front().substr(0, lines.front().find('=')));
    }
    platform::WritePrivateProfileSection("fuzz", {"a=1", "b=2"}, path);
    platform::GetPrivateProfileSection("fuzz", path);
    if (!sections.empty())
        platform::DeleteProfileSection(path, sections.back());
    return 0;
}
