// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/formats/PeerTools.h"

#include <clocale>
#include <string>

// The DXF fixtures made by ezdxf (tests/data/formats/make_dxf_fixtures.py) and small DXF texts
// written by hand, shared by the tests of both DXF readers.
namespace dxffixtures {

// Runs the fixture script into the folder; false when no Python with ezdxf is installed.
inline bool MakeEzdxfFixtures(const std::string& folder) {
    const std::string python = peers::PythonWithEzdxf();
    return !python.empty() &&
           peers::Run(python, {std::string(KTX_FORMATS_TEST_DATA) + "/make_dxf_fixtures.py", folder})
               .has_value();
}

// Groups as a DXF text: each pair code, value on two lines.
inline std::string Groups(std::initializer_list<std::pair<int, std::string>> groups) {
    std::string text;
    for (const auto& [code, value] : groups) {
        text += std::to_string(code) + "\n" + value + "\n";
    }
    return text;
}

// A block named `name` holding a line and an insert of `inner` (none when empty).
inline std::string BlockText(const std::string& name, const std::string& inner) {
    std::string text = Groups({{0, "BLOCK"}, {8, "0"}, {2, name}, {10, "0"}, {20, "0"}});
    text += Groups({{0, "LINE"}, {8, "L"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}});
    if (!inner.empty()) {
        text += Groups({{0, "INSERT"}, {8, "L"}, {2, inner}, {10, "1"}, {20, "0"}});
    }
    return text + Groups({{0, "ENDBLK"}});
}

// A drawing: its blocks, then the entities.
inline std::string Drawing(const std::string& blocks, const std::string& entities) {
    return Groups({{0, "SECTION"}, {2, "BLOCKS"}}) + blocks +
           Groups({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}}) + entities +
           Groups({{0, "ENDSEC"}, {0, "EOF"}});
}

// Switches the number format of the C library to a comma locale for the scope, when one is
// installed.
class CommaLocale {
public:
    CommaLocale() {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        m_previous = previous != nullptr ? previous : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                m_active = true;
                break;
            }
        }
    }
    ~CommaLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool Active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

} // namespace dxffixtures
