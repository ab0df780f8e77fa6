// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/DateTime.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// The value of one table field or column setting: null, a text, a whole number, a flag, a real
// number or a date (days since 30 December 1899). The conversions follow the rules of the
// table classes: a conversion that has no answer (a text that is no number, a null as a number)
// throws TVariantError, which the callers that must go on catch.
class TVariantError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TVariant {
    enum class Kind { Null, Text, Integer, Boolean, Real, Date };
    Kind kind = Kind::Null;
    std::string text;
    int64_t integer = 0;
    bool flag = false;
    double real = 0; // also the date

    static TVariant Text(std::string value);
    static TVariant Integer(int64_t value);
    static TVariant Boolean(bool value);
    static TVariant Real(double value);
    static TVariant Date(TDateTime value);

    bool IsNull() const { return kind == Kind::Null; }
    bool operator==(const TVariant& other) const;
};

// Text of a value: a null gives an empty text, flags "True" or "False", reals the shortest text
// that reads back to the same number, dates the process date form (with the time when it has
// one).
std::string VarToText(const TVariant& value);
// Whole number of a value; reals and number texts are rounded, halves to even.
int64_t VarToInteger(const TVariant& value);
double VarToReal(const TVariant& value);
// Numbers are true when not zero; the texts "true" and "false" (any case) are read too.
bool VarToBoolean(const TVariant& value);
// Dates and numbers as they are; a text as a number of days or a date of the process form.
TDateTime VarToDate(const TVariant& value);
