// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bIniEdit.h"

#include "base/nIniList.h"
#include "platform/Profile.h"

// Drops the cached profile of ListFile; without a list file nothing happens.
void FlushListFileCache() {
    if (!ListFile.empty())
        platform::ForgetProfileFile(ListFile);
}
