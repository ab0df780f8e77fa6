// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The built-in interface texts: every fixed word of the interface is fetched by a numeric id,
// with a default text from the caller.
//
// The language code, read once per run from [defaults] "language" of "ktd.ini" in the
// configuration folder, picks British English (1, also when the key is missing), US English (2:
// the British texts with "olour" spelled "olor") or no built-in texts at all (any other value:
// the caller's default, empty when none is passed). Texts are UTF-8; "&" marks the accelerator
// letter of a button caption.

// The language code of the configuration file (not cached: read at each call).
int LanguageCode();
// Makes the next text lookup read the language code again, as at the start of a run. For the
// preferences screens and tests that change the setting.
void ForgetLanguageChoice();

// The text of the id in the main table, or the default. Ids 8200 to 8399 give the name of point
// symbol id - 8200 (empty for a symbol without a name; the default is not used then).
void TextOfId(const std::string& defaultText, int32_t id, std::string& text);
// The same, as a result: for callers that compose texts.
std::string TextOfId(int32_t id, const std::string& defaultText = {});
// The page-layout word of the id; "unknown" for an id the table lacks and for every id when the
// language has no built-in texts.
std::string TextOfLayoutId(int32_t id);

// Replaces the first "olour" by "olor" (case-sensitive).
void AmericanSpelling(std::string& text);

// Names of style codes, through the same ids; empty when a code has no name.
void PointSymbolName(int symbolNumber, std::string& text);
void ArrowTypeName(int code, std::string& text);
void FillTypeName(int code, std::string& text);
// The top two bits of a style's fill byte: opaque, semi-translucent or translucent.
void FillOpacityName(int code, std::string& text);
// Leaves the text as it was for a code without a name.
void BackgroundStyleName(int code, std::string& text);
void EdgeEffectName(int code, std::string& text);
// Hundreds pick the fill type, the rest the line pattern: "Right diagonal: dotted".
void HatchName(int code, std::string& text);
void LineTypeName(int code, std::string& text);

// The tables themselves (British English), sorted by id.
struct TidText {
    int32_t id;
    const char* text;
};
std::span<const TidText> BuiltInTexts();
std::span<const TidText> BuiltInLayoutTexts();
std::span<const TidText> BuiltInPointSymbolNames();
