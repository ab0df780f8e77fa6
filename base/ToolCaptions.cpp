// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ToolCaptions.h"

#include "base/nTypes.h"
#include "platform/TextCodec.h"

namespace {

constexpr int32_t kNoTool = 13;

} // namespace

// The captions are the tool names of the file-type registry's tool table.
std::string ToolCaption(int32_t toolCode) { return ToolName(toolCode); }

int32_t ToolModeOfCaption(const std::string& caption) {
    const std::string lowered = platform::LowerAscii(caption);
    if (lowered == "color value measurer")
        return 8;
    // Only a caption spelt as the table spells it counts: the registry's own look-up also takes
    // old misspellings, which a caption never had.
    const int32_t code = ToolCodeOf(caption);
    return platform::LowerAscii(ToolName(code)) == lowered ? code : kNoTool;
}
