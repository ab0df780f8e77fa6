// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EnhancedMetafile.h"

// The clipboard's metafile: the file bytes under "image/x-emf", and a picture of the metafile
// at its pixel size for programs that take pictures only.
namespace platform {

constexpr const char* kMetafileMimeType = "image/x-emf";

// False when there is no clipboard (no graphical application is running).
bool CopyMetafileToClipboard(const EnhancedMetafile& metafile);

} // namespace platform
