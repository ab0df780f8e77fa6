// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bOS.h"

namespace {
int g_versionCode = -1;
}

namespace {

constexpr int OtherVersion = 90;

// One row per version of Windows: its major and minor number (for 4.0, the NT family or not),
// the code of each environment (in the order of `VersionCodes`) and the report name of the
// older routines. A code of 90 means the environment does not know the version.
enum NtFamily { AnyFamily, NotNt, Nt };
struct VersionRow {
    int major, minor;
    NtFamily family;
    int codes[3];
    const char* name;
};
constexpr VersionRow Versions[] = {
    {4, 0, NotNt, {95, 95, 95}, "Windows 95"},
    {4, 0, Nt, {96, 96, 96}, "Windows NT4"},
    {4, 10, AnyFamily, {98, 98, 98}, "Windows 98"},
    {4, 90, AnyFamily, {99, 99, 99}, "Windows ME"},
    {5, 0, AnyFamily, {100, 2000, 2000}, "Windows 2000"},
    {5, 1, AnyFamily, {101, 2001, 2001}, "Windows XP"},
    {6, 0, AnyFamily, {102, 2002, OtherVersion}, "Windows Vista"},
    {6, 1, AnyFamily, {103, 2009, OtherVersion}, "Windows 7"},
    {6, 2, AnyFamily, {104, OtherVersion, OtherVersion}, "Windows 8"},
};

} // namespace

int VersionCodeIn(VersionCodes codes, int major, int minor, bool ntFamily) {
    for (const VersionRow& row : Versions) {
        if (row.major == major && row.minor == minor &&
            (row.family == AnyFamily || (row.family == Nt) == ntFamily))
            return row.codes[static_cast<int>(codes)];
    }
    return OtherVersion;
}

int VersionCodeOf(int major, int minor, bool ntFamily) {
    return VersionCodeIn(VersionCodes::OlderRoutines, major, minor, ntFamily);
}

std::string VersionNameOf(int code) {
    for (const VersionRow& row : Versions) {
        const int rowCode = row.codes[static_cast<int>(VersionCodes::OlderRoutines)];
        if (rowCode != OtherVersion && rowCode == code)
            return row.name;
    }
    return "Unknown version of Windows";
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
