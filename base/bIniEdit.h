// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes the profile functions forget their cached copy of the current list's ini file (the file
// set with IniListSetFile), so that the next read after the numbered-section routines rewrote it
// sees the file as it is on disk.
void FlushListFileCache();
