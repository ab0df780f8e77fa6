// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The operating-system version code of the older units: 95, 96 (NT 4), 98, 99 (ME),
// 2000, 2001 (XP), 2002 (Vista), 2009 (Windows 7), 90 for any other system. Worked out once.
int WindowsVersionCode();
// The report name of the code ("Windows XP", ..., "Unknown version of Windows").
std::string WindowsVersionName();

// The code of a reported version; the same table serves every caller.
int VersionCodeOf(int major, int minor, bool ntFamily);
std::string VersionNameOf(int code);
