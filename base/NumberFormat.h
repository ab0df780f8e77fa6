// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Number texts that never depend on the process locale: files always hold a point as the
// decimal separator, whatever the desktop's language.

// x in fixed notation with the given decimals (0: no point).
std::string FormatFixed(double x, int decimals);
std::string FormatFixedLong(long double x, int decimals);
// x in scientific notation: mantissa with the given decimals, "E", sign and exponent digits.
std::string FormatScientific(long double x, int decimals, int exponentDigits);

// A whole text that is a real: optional leading blanks, optional sign, digits with an optional
// point and fraction, optional exponent. False for anything else (also "inf" and "nan").
bool ParseReal(const std::string& text, double& value);
bool ParseRealLong(const std::string& text, long double& value);
// The text, blanks round it ignored, as a real; 0 when it is no number (or empty).
long double NumberOrZero(const std::string& text);

// A whole text that is a 32-bit integer: optional leading blanks, optional sign, decimal digits,
// or hexadecimal digits after "$", "x", "X", "0x" or "0X" (up to 8 digits, taken as the 32-bit
// pattern).
bool ParseInteger(const std::string& text, int32_t& value);

// The integer at the start of the text, after blanks and an optional sign; text after the
// digits is ignored and no digits give 0.
int32_t LeadingInteger(const std::string& text);
