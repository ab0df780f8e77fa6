// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/af_Att.h"

#include <gtest/gtest.h>

#include <string>

namespace attsample {

// Names, types, value bytes and child order, node by node.
inline void ExpectSameTree(const Tatt& expected, const Tatt& actual, const std::string& where = "root") {
    SCOPED_TRACE(where);
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.type, expected.type);
    EXPECT_EQ(actual.Value().Bytes(), expected.Value().Bytes());
    ASSERT_EQ(actual.Count(), expected.Count());
    for (int i = 0; i < expected.Count(); ++i)
        ExpectSameTree(expected.Child(i), actual.Child(i), where + "/" + expected.Child(i).name);
}

} // namespace attsample
