// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>

// Connection texts of the data components: "key=value" items separated by ";", keys compared
// without regard to case. A value in double quotes may hold ";" and "=", a doubled quote standing
// for one quote; that is how a file name is put into a text so that it cannot add or change other
// items. The provider names which service answers: the desktop-database service
// (platform/AccessDatabase.h) or, with extended properties naming a spreadsheet format, the
// spreadsheet service (platform/Workbook.h).
namespace platform {

// The items, keys lower-cased and trimmed, values unquoted. A later item of the same key wins.
std::map<std::string, std::string> ConnectionProperties(const std::string& text);
// The value in double quotes, quotes inside doubled.
std::string QuotedConnectionValue(const std::string& value);

enum class DataProvider { None, Database, Workbook };
// None, with the reason, for a provider that is not one of the two known ones.
DataProvider ProviderOf(const std::map<std::string, std::string>& properties, std::string& error);

} // namespace platform
