// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The operating-system version code of the older units: 95, 96 (NT 4), 98, 99 (ME),
// 2000, 2001 (XP), 2002 (Vista), 2009 (Windows 7), 90 for any other system. Worked out once.
int WindowsVersionCode();
// The report name of the code ("Windows XP", ..., "Unknown version of Windows").
std::string WindowsVersionName();

// The code of a reported version in these older routines, and its report name.
int VersionCodeOf(int major, int minor, bool ntFamily);
std::string VersionNameOf(int code);

// The one table of Windows versions, for the three environments that each give them codes of
// their own: the environment object `nOS::Tos` (95, 96, 98, 99, then 100 for 2000 up to 104 for
// Windows 8), these older routines (2000, 2001, 2002, 2009 from 2000 to Windows 7) and the small
// environment `af_OS::Tos` (as these routines, up to XP). Any other version gives 90.
enum class VersionCodes { Environment, OlderRoutines, SmallEnvironment };
int VersionCodeIn(VersionCodes codes, int major, int minor, bool ntFamily);
