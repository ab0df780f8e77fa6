// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nToken.h"

#include "base/bShell.h"
#include "base/bbase.h"
#include "base/nUnits.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/LoginName.h"
#include "platform/Profile.h"
#include "platform/SpecialFolders.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <cstdio>

// Replaces "<name>" tokens in texts with folders, dates, map values, project entries or
// user-defined values. ExpandTokens puts a value in and searches the result again from the start,
// so values may hold further tokens; ExpandTokenText goes through the text once, asks
// UserTokenValue first and does not search what it inserted. Both use ExpandToken, which tries
// BuiltInToken and then the section of the given file. The scale and centre variables are shared
// state read at the moment of expansion, so they must be set beforehand.
double TokenMapScale = 0;
double TokenCentreX = 0;
double TokenCentreY = 0;

namespace {

// Bounds that make `ExpandTokens` end on values that keep producing tokens.
constexpr int kMaxExpansions = 256;
// Tested before each replacement, so the last value put in may still carry the text beyond it.
constexpr size_t kMaxExpandedLength = 65536;
constexpr size_t kUserNameLength = 254;

// The empty test must come first, as back() on an empty string is undefined. An empty folder
// becomes "/".
std::string WithTrailingSeparator(std::string folder) {
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';
    return folder;
}

// The separator is kept: "a/b.txt" gives "a/", and a bare file name gives an empty string.
std::string FolderOfFile(const std::string& file) {
    const size_t last = file.find_last_of("/\\");
    return last == std::string::npos ? std::string() : file.substr(0, last + 1);
}

std::string ProjectKey(const std::string& file, const std::string& key) {
    if (file.empty())
        return {};
    return platform::GetPrivateProfileString("project", key, "", file);
}

std::string ProjectNotes(const std::string& file) {
    if (file.empty())
        return {};
    const int lines = std::atoi(ProjectKey(file, "lines").c_str());
    std::string notes;
    for (int n = 1; n <= lines; ++n) {
        if (n > 1)
            notes += '|';
        notes += ProjectKey(file, "line " + std::to_string(n));
    }
    return notes;
}

std::string DateText() {
    const QDate today = QDate::currentDate();
    return std::to_string(today.day()) + " " +
           QLocale().monthName(today.month(), QLocale::LongFormat).toStdString() + " " +
           std::to_string(today.year());
}

std::string TimeText() {
    return QTime::currentTime().toString("hh:mm").toStdString();
}

// Names are compared exactly, brackets and lower case included. An empty result means either an
// unknown token or one without a value; ExpandToken treats both alike and looks further.
std::string BuiltInToken(const std::string& file, const std::string& token) {
    if (token == "<self>")
        return FolderOfFile(file);
    if (token == "<base>")
        return WithTrailingSeparator(BaseFolder);
    if (token == "<configdir>")
        return ConfigFolder;
    if (token == "<windisk>") {
        // The Windows folder's drive stands here for the root of the file system it lies on.
        const std::string windows = platform::WindowsFolder();
        // "C:/Windows" gives "C:/". Without a slash, npos + 1 wraps to 0 and the result is empty.
        return windows.substr(0, windows.find('/') + 1);
    }
    if (token == "<appdata>")
        return AppDataFolder();
    if (token == "<tempdir>")
        return WithTrailingSeparator(platform::SystemTempFolder());
    if (token == "<scale>")
        return "1:" + TokenNumberText(TokenMapScale);
    if (token == "<x>")
        return TokenNumberText(TokenCentreX);
    if (token == "<y>")
        return TokenNumberText(TokenCentreY);
    if (token == "<coord>")
        return CoordinateTextIn(201, TokenCentreX, TokenCentreY);
    for (int figures : {10, 8, 6, 4}) {
        if (token == "<os" + std::to_string(figures) + ">")
            return GridRefText(figures, TokenCentreX, TokenCentreY);
    }
    if (token == "<date>")
        return DateText();
    if (token == "<time>")
        return TimeText();
    if (token == "<windows user>")
        return platform::LoginName().substr(0, kUserNameLength);
    for (const char* key : {"title", "author", "date", "organization"}) {
        if (token == std::string("<project ") + key + ">")
            return ProjectKey(file, key);
    }
    if (token == "<project notes>")
        return ProjectNotes(file);
    return {};
}

} // namespace

std::string AppDataFolder() {
    std::string folder;
    ::AppDataFolder(folder);
    return WithTrailingSeparator(folder);
}

std::string TokenNumberText(double x) {
    if (!std::isfinite(x))
        return {};
    // From 1000 up the number is rounded and grouped from the right: 12345.6 becomes "12346", and
    // a separator goes in before the "3", where three digits remain.
    if (x >= 1000) {
        const std::string digits = std::to_string(static_cast<long long>(std::llround(x)));
        const char separator = platform::LocaleThousandsSeparator();
        std::string grouped;
        for (size_t i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0)
                grouped += separator;
            grouped += digits[i];
        }
        return grouped;
    }
    char buffer[64];
    if (x >= 20) {
        std::snprintf(buffer, sizeof buffer, "%.0f", x);
        return buffer;
    }
    // Values below 20, all negative ones included, keep up to ten decimals without trailing zeros:
    // 2.5 is printed as "2.5000000000" and cut to "2.5", with the locale's decimal separator.
    std::snprintf(buffer, sizeof buffer, "%.10f", x);
    std::string text = buffer;
    const size_t point = text.find('.');
    if (point != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
        else
            text[point] = platform::LocaleDecimalSeparator();
    }
    // A tiny negative value such as -0.00000000001 is rounded to "-0" by the steps above.
    return text == "-0" ? "0" : text;
}

std::string ExpandToken(const std::string& file, const std::string& section, const std::string& token) {
    std::string value = BuiltInToken(file, token);
    if (value.empty() && token != "<none>" && !file.empty() && token.size() >= 2) {
        const std::string name = token.substr(1, token.size() - 2);
        value = platform::ReadProfileValue(file, section, name).value_or(name);
    }
    return value;
}

std::string UserTokenValue(const std::string& file, const std::string& section, const std::string& name) {
    std::string value =
        platform::ReadProfileValue(WithTrailingSeparator(BaseFolder) + "token.txt", "user", name)
            .value_or("");
    // The program-wide "token.txt" wins; the given file is asked only when that has no value or an
    // empty one.
    if (value.empty() && !file.empty())
        value = platform::ReadProfileValue(file, section, name).value_or("");
    return value;
}

std::string ExpandTokens(const std::string& file, const std::string& section, const std::string& text) {
    std::string result = text;
    for (int round = 0; round < kMaxExpansions && result.size() <= kMaxExpandedLength; ++round) {
        const size_t open = result.find('<');
        if (open == std::string::npos)
            break;
        const size_t close = result.find('>', open);
        if (close == std::string::npos)
            break;
        const std::string value = ExpandToken(file, section, result.substr(open, close - open + 1));
        // The search restarts at the front, so tokens inside `value` are expanded too. A key "k"
        // with the value "<k>" would repeat forever without the round limit.
        result = result.substr(0, open) + value + result.substr(close + 1);
    }
    return result;
}

std::string ExpandTokenText(const std::string& file, const std::string& section, const std::string& text) {
    std::string result;
    std::string token;
    bool collecting = false;
    for (const char c : text) {
        if (!collecting) {
            if (c == '<') {
                collecting = true;
                token = "<";
            } else {
                result += c;
            }
            continue;
        }
        token += c;
        if (c != '>')
            continue;
        const std::string name = token.substr(1, token.size() - 2);
        // User values come before built-in ones, so an entry "date" in "token.txt" replaces the
        // current date here, though not in ExpandTokens.
        std::string value = UserTokenValue(file, section, name);
        if (value.empty())
            value = ExpandToken(file, section, "<" + name + ">");
        result += value;
        collecting = false;
    }
    // A "<" that is never closed is ordinary text: "depth <5 m" comes out unchanged.
    if (collecting)
        result += token;
    return result;
}
