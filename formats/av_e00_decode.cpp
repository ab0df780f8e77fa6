// SPDX-License-Identifier: GPL-3.0-or-later
// The compressed-line decoding of the export format and the shared pass progress.
#include "formats/av_e00.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace av_e00 {

TpassProgress* readerProgress = nullptr;

void ReportPassProgress(TpassProgress* progress, double percent) {
    if (progress == nullptr)
        return;
    if (progress->disabled) {
        progress->passCount = 1;
        progress->currentPass = 1;
        return;
    }
    if (progress->currentPass < 1)
        progress->currentPass = 1;
    if (percent < 0)
        ++progress->currentPass;
    if (progress->currentPass > progress->passCount) {
        progress->passCount = 1;
        progress->currentPass = 1;
    }
    if (progress->passCount == 1) {
        progress->position = static_cast<int32_t>(std::nearbyint(percent));
    } else {
        const double share = ((progress->currentPass - 1) + percent / 100.0) / progress->passCount;
        progress->position = static_cast<int32_t>(std::nearbyint(share * 100.0));
    }
    if (progress->onChange)
        progress->onChange(*progress);
}

namespace {

// One packed number: a header character, then one character per two decimal digits. The
// header's value h says: h mod 15 the digits before the point, (h div 15) mod 3 the exponent form
// (1 "E+", 2 "E-" before the last two digits), h div 45 an odd number of digits, whose last pair
// was padded with a 0 that is dropped. A pair of 92 or more is "}" and its excess over 92, as
// exporters write them (90 and 91 have characters of their own).
std::string E00DecodeNumber(const std::string& packed) {
    if (packed.empty())
        return {};
    const int header = static_cast<unsigned char>(packed[0]) - 33;
    if (header < 0)
        return {};
    const int form = header % 45;
    const bool oddDigits = header / 45 == 1;
    std::string digits;
    for (size_t i = 1; i < packed.size(); ++i) {
        int pair = 0;
        if (packed[i] == '}') {
            if (i + 1 >= packed.size())
                break;
            pair = 92 + (static_cast<unsigned char>(packed[++i]) - 33);
        } else {
            pair = static_cast<unsigned char>(packed[i]) - 33;
        }
        if (pair < 0)
            pair = 0;
        if (pair < 10)
            digits += '0';
        digits += std::to_string(pair);
    }
    if (oddDigits && !digits.empty())
        digits.pop_back();
    const size_t point = static_cast<size_t>(form % 15);
    if (point > 0 && point <= digits.size())
        digits.insert(point, ".");
    const int exponent = form / 15;
    if (exponent > 0 && digits.size() >= 2)
        digits.insert(digits.size() - 2, exponent == 1 ? "E+" : "E-");
    return digits;
}

} // namespace

std::string E00DecodeLine(const std::string& packed) {
    TE00LineDecoder decoder(std::string::npos);
    for (const char c : packed)
        decoder.Take(c);
    std::string line;
    decoder.Finish(line);
    return line;
}

void TE00LineDecoder::Put(size_t count, char c) {
    if (m_tooLong || count > m_maxLength - m_line.size()) {
        m_tooLong = true;
        return;
    }
    m_line.append(count, c);
}

void TE00LineDecoder::PutNumber() {
    if (!m_tooLong) {
        const std::string digits = E00DecodeNumber(m_number);
        if (digits.size() > m_maxLength - m_line.size())
            m_tooLong = true;
        else
            m_line += digits;
    }
    m_number.clear();
}

// A character after a "~": "}" ends the line, " " starts a run of blanks, "~" stands for itself
// and any other character starts a packed number.
void TE00LineDecoder::TakeAfterTilde(char c) {
    if (c == '}') {
        m_state = State::Ended;
    } else if (c == ' ') {
        m_state = State::BlankCount;
    } else if (c == '~') {
        Put('~');
        m_state = State::Text;
    } else {
        m_number.assign(1, c);
        m_state = State::Number;
    }
}

bool TE00LineDecoder::Take(char c) {
    // The packed text, not the decoding, tells where a line ends.
    const bool closes = m_previous == '~' && c == '}';
    m_previous = c;
    switch (m_state) {
    case State::Text:
        if (c == '~')
            m_state = State::Tilde;
        else
            Put(c);
        break;
    case State::Tilde:
        TakeAfterTilde(c);
        break;
    case State::BlankCount: {
        const int blanks = static_cast<unsigned char>(c) - 32;
        if (blanks > 0)
            Put(static_cast<size_t>(blanks), ' ');
        m_state = State::Text;
        break;
    }
    case State::Number:
        if (c == ' ') {
            PutNumber();
            Put(' ');
            m_state = State::Text;
        } else if (c == '~') {
            PutNumber();
            m_state = State::AfterNumber;
        } else if (m_number.size() > m_maxLength) {
            m_tooLong = true;
        } else {
            m_number += c;
        }
        break;
    case State::AfterNumber:
        // The "~" that ends a number makes the character after it stand for itself (a sign, a
        // letter), as it would otherwise read as one more digit pair; "~}", "~ " and "~~" keep
        // their own meaning.
        if (c == '}' || c == ' ' || c == '~') {
            TakeAfterTilde(c);
        } else {
            Put(c);
            m_state = State::Text;
        }
        break;
    case State::Ended:
        break;
    }
    return closes;
}

bool TE00LineDecoder::Finish(std::string& line) {
    if (m_state == State::Number)
        PutNumber();
    const bool whole = !m_tooLong;
    line.swap(m_line);
    m_line.clear();
    m_state = State::Text;
    m_number.clear();
    m_previous = 0;
    m_tooLong = false;
    return whole;
}

} // namespace av_e00
