// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The one token service: texts that users write into projects, pages, configurations and web
// pages hold tokens in angle brackets ("<date>", "<scale>", "<project title>") that expand to
// their current values when the text is drawn or used.
//
// The file is the caller's ini file (a project, a page or the main configuration file) and may
// be empty; the section is the caller's token section, whose keys are token names without their
// brackets. User tokens live in section [user] of "token.txt" in the program folder.

// The token context, kept up to date by the map furniture and the page composition: the N of
// the map scale 1:N and the map centre in project coordinates (metres).
extern double TokenMapScale;
extern double TokenCentreX;
extern double TokenCentreY;

// The value of one token, brackets included in the token text. A token that is not built in,
// or a built-in one whose value is empty, is read as a key of the file's section and otherwise
// expands to its bare name; with no file it expands to nothing.
std::string ExpandToken(const std::string& file, const std::string& section, const std::string& token);

// The value of a user token named without brackets: "token.txt" first, then the caller's file
// and section; empty when neither has it.
std::string UserTokenValue(const std::string& file, const std::string& section, const std::string& name);

// The text with each token replaced through `ExpandToken`, values that hold tokens expanded in
// turn; "token.txt" is not consulted. Always ends: a "<" without a closing ">" stays as it is,
// and a value that keeps producing tokens is left as it stands after a fixed number of rounds.
std::string ExpandTokens(const std::string& file, const std::string& section, const std::string& text);

// The text with each token replaced in one pass from left to right, user tokens first; a token
// still open at the end of the text is kept unchanged.
std::string ExpandTokenText(const std::string& file, const std::string& section, const std::string& text);

// The folder "<appdata>" names, with a trailing separator.
std::string AppDataFolder();

// A token value as text: 1000 or more the nearest integer with the locale's thousands separator,
// 20 or more without decimals, below 20 with the decimals it needs (at most 10).
std::string TokenNumberText(double x);
