// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nDimension.h"

#include "base/af_OS.h"
#include "base/dates.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace {

std::string TokenSection() {
    const std::string& key = af_OS::OS().RegistryKey();
    return key.empty() ? "Token" : key + "\\Token";
}

} // namespace

TEST(ExpandTokens, TokenTable) {
    testsupport::FakeDesktop desktop;
    desktop.root().write("etc/Kartolo/machine-registry.ini",
                         "[" + TokenSection() + "]\nOWNER=County [C] Council\nLOOP=again [LOOP]\nPING=[PONG]\n"
                         "PONG=[PING]\n");
    int year = 0, month = 0, day = 0;
    TodayParts(year, month, day);
    struct Row {
        std::string text, expanded;
    };
    const Row rows[] = {
        {"Printed [DATE]", "Printed " + DateStamp(day, month, year)},
        {"[c]", "\xC2\xA9"},
        {"Map [owner]", "Map County \xC2\xA9 Council"},
        {"[nosuch] map", " map"},
        {"a [b", "a [b"},
        {"plain", "plain"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ExpandTokens(row.text), row.expanded) << row.text;
    EXPECT_EQ(ExpandTokens("[TIME]").size(), 8u);

    // Values that hold their own token end after a bounded number of replacements.
    const std::string looped = ExpandTokens("[LOOP]");
    EXPECT_EQ(looped.rfind("again ", 0), 0u);
    EXPECT_LE(looped.size(), 64u * 1024u);
    EXPECT_NE(looped.find("[LOOP]"), std::string::npos);
    EXPECT_NE(ExpandTokens("x [PING]").find('['), std::string::npos);
}
