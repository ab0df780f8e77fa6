// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nLanguage.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"

#include <algorithm>
#include <optional>

namespace {

// Turns numeric ids and style codes into interface words by searching tables sorted by id. The
// style name functions mostly work out an id from the code and pass it to TextOfId, which picks
// the table, falls back to the caller's default and applies the American spelling. The language is
// read at the first lookup and kept in g_languageCode until ForgetLanguageChoice empties it.
// PointSymbolName searches its own table directly, without looking at the language.
constexpr int kBritishEnglish = 1;
constexpr int kAmericanEnglish = 2;
constexpr int32_t kFirstPointSymbolId = 8200;
constexpr int32_t kLastPointSymbolId = 8399;

// Empty means not read yet, which keeps that state apart from any code the file may hold.
std::optional<int> g_languageCode;

int ChosenLanguage() {
    if (!g_languageCode)
        g_languageCode = LanguageCode();
    return *g_languageCode;
}

bool HasBuiltInTexts(int language) {
    return language == kBritishEnglish || language == kAmericanEnglish;
}

// A binary search, so a table out of id order would lose entries. lower_bound stops at the first
// id not below the wanted one, hence the equality test before the text is used; null means the id
// is absent.
const char* Find(std::span<const TidText> table, int32_t id) {
    const auto it = std::lower_bound(table.begin(), table.end(), id,
                                     [](const TidText& entry, int32_t wanted) { return entry.id < wanted; });
    if (it == table.end() || it->id != id)
        return nullptr;
    return it->text;
}

} // namespace

int LanguageCode() {
    // Read from the configuration folder itself: a start-up override of the main configuration
    // file does not move the language setting.
    const int32_t code = IniColour(ConfigFolder + "ktd.ini", "defaults", "language");
    return code == -1 ? kBritishEnglish : code;
}

void ForgetLanguageChoice() {
    g_languageCode.reset();
}

void TextOfId(const std::string& defaultText, int32_t id, std::string& text) {
    const int language = ChosenLanguage();
    if (!HasBuiltInTexts(language)) {
        text = defaultText;
        return;
    }
    // Id 8205 asks for symbol 5. This branch replaces text even when the symbol has no name.
    if (id >= kFirstPointSymbolId && id <= kLastPointSymbolId) {
        PointSymbolName(id - kFirstPointSymbolId, text);
    } else {
        const char* found = Find(BuiltInTexts(), id);
        text = found ? std::string(found) : defaultText;
    }
    // Also applied to the caller's default and to symbol names, which may hold the British
    // spelling too.
    if (language == kAmericanEnglish)
        AmericanSpelling(text);
}

std::string TextOfId(int32_t id, const std::string& defaultText) {
    std::string text;
    TextOfId(defaultText, id, text);
    return text;
}

std::string TextOfLayoutId(int32_t id) {
    const int language = ChosenLanguage();
    const char* found = HasBuiltInTexts(language) ? Find(BuiltInLayoutTexts(), id) : nullptr;
    std::string text = found ? found : "unknown";
    if (language == kAmericanEnglish)
        AmericanSpelling(text);
    return text;
}

void AmericanSpelling(std::string& text) {
    // Searching without the first letter finds both "Colour" and "colour".
    const size_t at = text.find("olour");
    if (at != std::string::npos)
        text.replace(at, 5, "olor");
}

void PointSymbolName(int symbolNumber, std::string& text) {
    const char* found = Find(BuiltInPointSymbolNames(), symbolNumber);
    text = found ? found : "";
}

void ArrowTypeName(int code, std::string& text) {
    // The low six bits pick the name and higher bits are ignored: code 70 gives 6, so id 9888.
    TextOfId("", 9882 + (code & 63), text);
}

void FillTypeName(int code, std::string& text) {
    // The ids do not follow the order of the codes, hence the switch. A code not listed, such as
    // 10, keeps 9322.
    int32_t id = 9322;
    switch (code) {
    case 0: id = 9325; break;
    case 1: id = 9324; break;
    case 2: id = 9326; break;
    case 3: id = 9327; break;
    case 4: id = 9328; break;
    case 5: id = 9329; break;
    case 6: id = 9320; break;
    case 7: id = 9321; break;
    case 8: id = 9323; break;
    case 9: id = 9392; break;
    case 201: id = 9390; break;
    default: break;
    }
    TextOfId("", id, text);
}

void FillOpacityName(int code, std::string& text) {
    // Codes other than 0 and 1 share the last id.
    TextOfId("", code == 0 ? 9320 : code == 1 ? 9392 : 9321, text);
}

void BackgroundStyleName(int code, std::string& text) {
    constexpr int32_t kIds[] = {9474, 9475, 9476, 9396, 9392, 9394, 9321, 9395};
    if (code >= 0 && code < 8)
        TextOfId("", kIds[code], text);
}

void EdgeEffectName(int code, std::string& text) {
    TextOfId("", 9700 + code, text);
}

void HatchName(int code, std::string& text) {
    // Division and remainder truncate towards zero, as the stored codes were made.
    std::string pattern;
    // Code 305 splits into pattern id 8705 and fill type 3, which FillTypeName maps to 9327.
    TextOfId("", 8700 + code % 100, pattern);
    // Without a pattern name the result is empty, not a fill name with a dangling colon.
    if (pattern.empty()) {
        text.clear();
        return;
    }
    FillTypeName(code / 100, text);
    text += ": " + pattern;
}

void LineTypeName(int code, std::string& text) {
    if (code == 0) {
        TextOfId("solid", 9400, text);
    } else if (code >= 1 && code <= 8) {
        TextOfId("", 9400 + code, text);
    } else if (code >= 9 && code <= 30) {
        // These codes share one word and are numbered from 0: code 12 gives the text of 9409
        // followed by " 3".
        TextOfId("", 9409, text);
        text += " " + std::to_string(code - 9);
    } else if ((code >= 31 && code <= 35) || (code >= 38 && code <= 40) || (code >= 42 && code <= 45) ||
               (code >= 61 && code <= 70) || code == 80 || code == 99) {
        TextOfId("", 9400 + code, text);
    } else if (code == 200) {
        TextOfId("no line", 9399, text);
    } else if (code >= 210 && code <= 212) {
        TextOfId("", 9487 + (code - 210), text);
    } else {
        // Codes in the gaps, such as 36 or 41, have no name.
        text.clear();
    }
}
