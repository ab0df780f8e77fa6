// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpus of the database target: the databases of the tests, with and without a
// password, built by the tests' own writer.
#include "tests/support/MdbFixture.h"

#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    using testsupport::MdbCell;
    const testsupport::MdbTableSpec places{
        "Places",
        {{"Name", 10, 20}, {"Count", 4}, {"Area", 7}, {"When", 8}, {"Ok", 1}, {"Small", 3}, {"Note", 12}},
        {{std::string("Ash Lane"), int64_t{12}, 3.25, 45351.5, true, int64_t{-7}, std::string("memo")},
         {std::string("Beech"), {}, -0.5, {}, false, int64_t{300}, {}}}};
    const testsupport::MdbTableSpec small{"Small", {{"A", 10, 4}}, {{std::string("x")}}};
    const struct {
        const char* name;
        std::string bytes;
    } seeds[] = {{"places.mdb", testsupport::BuildMdb({places})},
                 {"locked.mdb", testsupport::BuildMdb({small}, "key")},
                 {"empty.mdb", testsupport::BuildMdb({})}};
    for (const auto& seed : seeds)
        std::ofstream(std::string(argv[1]) + "/" + seed.name, std::ios::binary) << seed.bytes;
    return 0;
}
