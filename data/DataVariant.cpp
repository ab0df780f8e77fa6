// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DataVariant.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"

#include <cmath>
#include <cstdio>

// Builds tagged values and converts between their kinds. Each factory sets the kind and the one
// field that belongs to it, so the kind must be read before a field; a date shares the real field.
// The integer, flag and date conversions deal with their own cases first and hand the rest to
// VarToReal, whose TVariantError passes on to the caller.
TVariant TVariant::Text(std::string value) {
    TVariant v;
    v.kind = Kind::Text;
    v.text = std::move(value);
    return v;
}

TVariant TVariant::Integer(int64_t value) {
    TVariant v;
    v.kind = Kind::Integer;
    v.integer = value;
    return v;
}

TVariant TVariant::Boolean(bool value) {
    TVariant v;
    v.kind = Kind::Boolean;
    v.flag = value;
    return v;
}

TVariant TVariant::Real(double value) {
    TVariant v;
    v.kind = Kind::Real;
    v.real = value;
    return v;
}

TVariant TVariant::Date(TDateTime value) {
    TVariant v;
    v.kind = Kind::Date;
    v.real = value;
    return v;
}

// Kinds are compared first, with no conversion: Integer(1) differs from Real(1), and a Date from a
// Real of the same number.
bool TVariant::operator==(const TVariant& other) const {
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::Null:
        return true;
    case Kind::Text:
        return text == other.text;
    case Kind::Integer:
        return integer == other.integer;
    case Kind::Boolean:
        return flag == other.flag;
    case Kind::Real:
    case Kind::Date:
        return real == other.real;
    }
    return false;
}

namespace {

// Adds decimals until the text parses back to exactly x: 2.5 fails with none and stops at "2.5".
std::string ShortestReal(double x) {
    for (int decimals = 0; decimals <= 17; ++decimals) {
        const std::string text = FormatFixed(x, decimals);
        double back = 0;
        if (ParseReal(text, back) && back == x)
            return text;
    }
    return FormatFixed(x, 17);
}

} // namespace

std::string VarToText(const TVariant& value) {
    switch (value.kind) {
    case TVariant::Kind::Null:
        return {};
    case TVariant::Kind::Text:
        return value.text;
    case TVariant::Kind::Integer:
        return std::to_string(value.integer);
    case TVariant::Kind::Boolean:
        return value.flag ? "True" : "False";
    case TVariant::Kind::Real:
        return ShortestReal(value.real);
    case TVariant::Kind::Date: {
        std::string text = DateToText(value.real);
        // A whole number of days prints without a time: 2 is 1 January 1900 alone, 2.5 adds noon.
        if (value.real != std::floor(value.real))
            text += " " + TimeToText(value.real);
        return text;
    }
    }
    return {};
}

double VarToReal(const TVariant& value) {
    switch (value.kind) {
    case TVariant::Kind::Null:
        throw TVariantError("a null value is no number");
    case TVariant::Kind::Text: {
        double x = 0;
        if (!ParseReal(value.text, x))
            throw TVariantError("\"" + value.text + "\" is no number");
        return x;
    }
    case TVariant::Kind::Integer:
        return static_cast<double>(value.integer);
    case TVariant::Kind::Boolean:
        // True counts as -1, so VarToInteger gives -1 for it too.
        return value.flag ? -1.0 : 0.0;
    case TVariant::Kind::Real:
    case TVariant::Kind::Date:
        return value.real;
    }
    return 0;
}

int64_t VarToInteger(const TVariant& value) {
    // Taken directly, because a double holds every whole number exactly only up to 2^53.
    if (value.kind == TVariant::Kind::Integer)
        return value.integer;
    const double x = VarToReal(value);
    // The negated test refuses NaN as well; the limit lies just below 2^63, beyond which the cast
    // is undefined.
    if (!(std::fabs(x) < 9.2e18))
        throw TVariantError("the number is too large for an integer");
    return static_cast<int64_t>(std::nearbyint(x));
}

bool VarToBoolean(const TVariant& value) {
    if (value.kind == TVariant::Kind::Boolean)
        return value.flag;
    if (value.kind == TVariant::Kind::Text) {
        const std::string lower = LowerText(value.text);
        if (lower == "true")
            return true;
        if (lower == "false")
            return false;
    }
    return VarToReal(value) != 0;
}

TDateTime VarToDate(const TVariant& value) {
    if (value.kind == TVariant::Kind::Text) {
        double days = 0;
        if (ParseReal(value.text, days))
            return days;
        TDateTime date = 0;
        if (TextToDate(value.text, date))
            return date;
        throw TVariantError("\"" + value.text + "\" is no date");
    }
    // Refused here because VarToReal would turn true into -1, the day 29 December 1899.
    if (value.kind == TVariant::Kind::Boolean)
        throw TVariantError("a flag is no date");
    return VarToReal(value);
}
