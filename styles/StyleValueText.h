// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/NumberFormat.h"

#include <optional>
#include <string>

// How the values of key=value styles and colour files read. Texts use a point as decimal
// separator whatever the locale, as the files are written that way; integers read their leading
// digits (`LeadingInteger`: "12.7" gives 12, no digits 0).

// The whole text (blanks around it allowed) as a 32-bit integer; nothing when it is not one.
std::optional<long long> WholeInteger(const std::string& text);
// The value of the text's leading number (digits, a point, an exponent): "0.5mm" gives 0.5;
// 0 when it starts with none.
double LeadingReal(const std::string& text);
// The switches of styles: on for exactly "yes" or "1".
bool SwitchIsOn(const std::string& text);
