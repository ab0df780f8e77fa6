// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/DxfCommon.h"
#include "tests/formats/PeerTools.h"

#include <clocale>
#include <string>
#include <vector>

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

// Blocks D0 .. D<levels - 1>, each holding a line and, but for the last, two inserts of the next
// one: one insert of D0 expands to 2^levels - 1 lines, from a file that grows by the level. As a
// ring the last one inserts D0 twice, which the readers do not expand inside itself.
inline std::string DoublingBlocks(int levels, bool ring = false) {
    std::string text;
    for (int level = 0; level < levels; ++level) {
        const std::string next = "D" + std::to_string(level + 1 < levels ? level + 1 : 0);
        text += Groups({{0, "BLOCK"}, {8, "0"}, {2, "D" + std::to_string(level)}, {10, "0"}, {20, "0"}});
        text += Groups({{0, "LINE"}, {8, "L"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}});
        for (int copy = 0; copy < 2 && (ring || level + 1 < levels); ++copy) {
            text += Groups({{0, "INSERT"}, {8, "L"}, {2, next}, {10, "1"}, {20, "0"}});
        }
        text += Groups({{0, "ENDBLK"}});
    }
    return text;
}

// A drawing: its blocks, then the entities.
inline std::string Drawing(const std::string& blocks, const std::string& entities) {
    return Groups({{0, "SECTION"}, {2, "BLOCKS"}}) + blocks +
           Groups({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}}) + entities +
           Groups({{0, "ENDSEC"}, {0, "EOF"}});
}

// Drawings of doubling blocks (`DoublingBlocks`) inserted outside blocks, with the bound each
// is read under and what it gives, for the tests of both readers. Four levels make 15 lines (30
// vertices) and 15 inserts, the outer one included; as a ring the 8 copies of the last block
// read 16 inserts more.
struct ExpansionCase {
    const char* label;
    int levels;
    bool ring;
    int inserts; // of D0, outside blocks
    dxf::TexpansionCost limit;
    size_t linesRead;
    bool refused; // an insert was refused, with a log line naming the file and D0
};

inline std::vector<ExpansionCase> ExpansionCases() {
    const dxf::TexpansionCost four{30, 30};
    const dxf::TexpansionCost ring{46, 30};
    return {
        {"26 levels, 2^26 lines, under the shipped bound", 26, false, 1, dxf::ExpansionLimit, 0, true},
        {"a ring of 30 levels under the shipped bound", 30, true, 1, dxf::ExpansionLimit, 0, true},
        {"four levels just within the bound", 4, false, 1, four, 15, false},
        {"one object too many", 4, false, 1, {four.objects - 1, four.vertices}, 0, true},
        {"one vertex too many", 4, false, 1, {four.objects, four.vertices - 1}, 0, true},
        {"the second insert no longer fits", 4, false, 2, {four.objects * 3 / 2, 1000}, 15, true},
        {"both fit", 4, false, 2, {four.objects * 2, 1000}, 30, false},
        {"a ring just within the bound", 4, true, 1, ring, 15, false},
        {"a ring one object past it", 4, true, 1, {ring.objects - 1, ring.vertices}, 0, true},
    };
}

// The drawing of a case, with a point on layer "After" behind the inserts.
inline std::string ExpansionDrawing(const ExpansionCase& c) {
    std::string entities;
    for (int i = 0; i < c.inserts; ++i) {
        entities += Groups({{0, "INSERT"}, {8, "L"}, {2, "D0"}, {10, "0"}, {20, "0"}});
    }
    entities += Groups({{0, "POINT"}, {8, "After"}, {10, "5"}, {20, "5"}});
    return Drawing(DoublingBlocks(c.levels, c.ring), entities);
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
