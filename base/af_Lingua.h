// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/af_IniCache.h"

#include <memory>
#include <string>
#include <vector>

// The word dictionary of the newer library and the caption placeholder expander.
//
// Without a dictionary every word translates to itself. With one, an unknown word is added as
// its own translation (unless the dictionary is read-only) so translators find it in the file.
class Tlingua {
public:
    Tlingua() = default;
    ~Tlingua();
    Tlingua(const Tlingua&) = delete;
    Tlingua& operator=(const Tlingua&) = delete;

    // Takes the dictionary; it is flushed (unless read-only) and freed with this object.
    void AttachDictionary(std::unique_ptr<TiniCache> dictionary, bool readOnly);
    TiniCache* Dictionary() const { return m_dictionary.get(); }

    void Translate(const std::string& section, const std::string& word, std::string& text);
    void TranslateWord(const std::string& word, std::string& text);
    void ExpandPlaceholders(const std::string& text, std::string& result) const;
    // Clears the caption context: area and length 0, texts empty, data list empty.
    void ResetCaptionContext();

    std::string language = "English";
    // The caption context: area in square metres, length in metres.
    double area = 0;
    double length = 0;
    long long uid = 0;
    std::string sid;
    std::string feature;
    std::vector<std::string> data; // "name=value" lines

private:
    std::unique_ptr<TiniCache> m_dictionary;
    bool m_readOnly = false;
};

// The one dictionary of the program.
Tlingua& Lingua();
