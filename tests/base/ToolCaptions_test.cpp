// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ToolCaptions.h"

#include <gtest/gtest.h>

namespace {

// Checks the table of tool captions in both directions, from code to caption and back. Codes
// without a tool give an empty caption, and texts that match no caption give 13, the code of
// "None".
TEST(ToolCaptions, NameEveryToolAndNothingElse) {
    EXPECT_EQ(ToolCaption(1), "Zoom to box");
    EXPECT_EQ(ToolCaption(13), "None");
    EXPECT_EQ(ToolCaption(26), "Flood-fill polygon");
    EXPECT_EQ(ToolCaption(80), "3D viewpoint");
    for (int32_t code : {0, 14, 19, 32, 65, 99, 1001})
        EXPECT_EQ(ToolCaption(code), "") << code;
}

// Also shows that no two codes below 100 share a caption, since the second could not come back.
TEST(ToolCaptions, EveryCaptionGivesItsCodeBack) {
    for (int32_t code = 0; code < 100; ++code) {
        const std::string caption = ToolCaption(code);
        if (!caption.empty()) {
            EXPECT_EQ(ToolModeOfCaption(caption), code) << caption;
        }
    }
}

// The whole caption has to match: "Edit object" is found, "edit" is not.
TEST(ToolCaptions, CaptionsAreComparedWithoutRegardToCase) {
    const struct {
        const char* caption;
        int32_t code;
    } rows[] = {{"area measurer", 6},
                {"COLOUR VALUE MEASURER", 8},
                {"color value measurer", 8},
                {"3d viewpoint", 80},
                {"none", 13},
                {"aree measurer", 13},
                {"", 13},
                {"Edit object", 60},
                {"edit", 13}};
    for (const auto& row : rows)
        EXPECT_EQ(ToolModeOfCaption(row.caption), row.code) << row.caption;
}

} // namespace
