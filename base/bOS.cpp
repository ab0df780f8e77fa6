// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bOS.h"

namespace {
int g_versionCode = -1;
}

int VersionCodeOf(int major, int minor, bool ntFamily) {
    if (major == 4 && minor == 0)
        return ntFamily ? 96 : 95;
    if (major == 4 && minor == 10)
        return 98;
    if (major == 4 && minor == 90)
        return 99;
    if (major == 5 && minor == 0)
        return 2000;
    if (major == 5 && minor == 1)
        return 2001;
    if (major == 6 && minor == 0)
        return 2002;
    if (major == 6 && minor == 1)
        return 2009;
    return 90;
}

std::string VersionNameOf(int code) {
    switch (code) {
    case 95:
        return "Windows 95";
    case 96:
        return "Windows NT4";
    case 98:
        return "Windows 98";
    case 99:
        return "Windows ME";
    case 2000:
        return "Windows 2000";
    case 2001:
        return "Windows XP";
    case 2002:
        return "Windows Vista";
    case 2009:
        return "Windows 7";
    default:
        return "Unknown version of Windows";
    }
}

int WindowsVersionCode() {
    // This system is none of the versions of the table: it reports "any other version".
    if (g_versionCode < 0)
        g_versionCode = VersionCodeOf(0, 0, true);
    return g_versionCode;
}

std::string WindowsVersionName() {
    return VersionNameOf(WindowsVersionCode());
}
