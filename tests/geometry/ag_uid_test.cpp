// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_uid.h"

#include <gtest/gtest.h>

namespace {

// A fresh counter gives 1 and then 2, while the shared one is checked by its step, since earlier
// calls may have advanced it.
TEST(Tuid, CountsFromOneAndSharedInstanceKeepsCounting) {
    Tuid uid;
    EXPECT_EQ(uid.NewId(), 1);
    EXPECT_EQ(uid.NewId(), 2);
    EXPECT_EQ(uid.NodeId(), 0);
    Tuid& shared = SharedUid();
    EXPECT_EQ(&shared, &SharedUid());
    const int32_t first = shared.NewId();
    EXPECT_EQ(SharedUid().NewId(), first + 1);
}

} // namespace
