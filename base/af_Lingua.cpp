// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/af_Lingua.h"

#include "base/NumberFormat.h"
#include "platform/Locale.h"

#include <cmath>

namespace {

// Translates words through an attached ini cache and fills caption placeholders from the context
// fields. A lookup asks the cache first; an unknown word is written back to it and saved at once
// when writing is allowed. Placeholders are replaced one kind after another on a copy of the text,
// so the caller sets the context before expanding.
std::string LocaleReal(double x, int decimals) {
    std::string text = FormatFixed(x, decimals);
    const char separator = platform::LocaleDecimalSeparator();
    for (char& c : text) {
        if (c == '.')
            c = separator;
    }
    return text;
}

// Replaces one occurrence: a second "{m2}" in the same text stays as it is.
void ReplaceFirst(std::string& text, const std::string& placeholder, const std::string& value) {
    const size_t at = text.find(placeholder);
    if (at != std::string::npos)
        text = text.substr(0, at) + value + text.substr(at + placeholder.size());
}

} // namespace

Tlingua::~Tlingua() {
    if (m_dictionary && !m_readOnly)
        m_dictionary->Flush();
}

void Tlingua::AttachDictionary(std::unique_ptr<TiniCache> dictionary, bool readOnly) {
    m_dictionary = std::move(dictionary);
    m_readOnly = readOnly;
}

void Tlingua::Translate(const std::string& section, const std::string& word, std::string& text) {
    text = word;
    if (!m_dictionary)
        return;
    const std::string where = section.empty() ? "words" : section;
    std::string found;
    // "xxx" marks a word that was not found, so an entry whose stored value is "xxx" counts as
    // unknown too.
    m_dictionary->ReadText(where, word, found, "xxx");
    if (found != "xxx") {
        text = found;
        return;
    }
    if (!m_readOnly) {
        // WriteText refuses a word with a line break or "=", so such a word is not added and
        // simply comes back unchanged.
        m_dictionary->WriteText(where, word, word);
        m_dictionary->Flush();
    }
}

void Tlingua::TranslateWord(const std::string& word, std::string& text) {
    Translate("words", word, text);
}

void Tlingua::ExpandPlaceholders(const std::string& text, std::string& result) const {
    result = text;
    // An area of 25000 gives 2.50, written with the locale's decimal separator.
    ReplaceFirst(result, "{hectares}", LocaleReal(area / 10000.0, 2));
    ReplaceFirst(result, "{m2}", LocaleReal(area, 2));
    ReplaceFirst(result, "{acres}", LocaleReal(area / 4046.8564224, 2));
    ReplaceFirst(result, "{metres}", LocaleReal(length, 2));
    // Later steps search the inserted text too: a feature holding "{sid}" has that expanded by the
    // next step.
    ReplaceFirst(result, "{feature}", feature);
    ReplaceFirst(result, "{sid}", sid);
    ReplaceFirst(result, "{uid}", std::to_string(uid));
    const std::string opener = "{data:";
    size_t at = 0;
    while ((at = result.find(opener, at)) != std::string::npos) {
        const size_t close = result.find('}', at + opener.size());
        if (close == std::string::npos) {
            // Without a closing brace just the opener goes: "{data:name" becomes "name".
            result.erase(at, opener.size());
            continue;
        }
        const std::string name = result.substr(at + opener.size(), close - at - opener.size());
        std::string value;
        // The first line whose whole name matches, case included, supplies the value; with no
        // match the placeholder is replaced by nothing.
        for (const auto& line : data) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos && line.compare(0, equals, name) == 0) {
                value = line.substr(equals + 1);
                break;
            }
        }
        result.replace(at, close - at + 1, value);
        // Continues behind the inserted value, so a value that itself contains "{data:" is not
        // expanded again and cannot keep the loop running.
        at += value.size();
    }
}

void Tlingua::ResetCaptionContext() {
    area = 0;
    length = 0;
    sid.clear();
    feature.clear();
    data.clear();
}

Tlingua& Lingua() {
    static Tlingua lingua;
    return lingua;
}
