// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "base/DateTime.h"

// A dynamically typed value: empty, integer, real, date (days since 30 December 1899), boolean
// or text. An empty value counts as 0 with numbers and as an empty text with texts; a boolean
// counts as 1 (true) or 0 (false) with numbers. Texts are read as numbers with a point as the
// decimal separator when they meet a number; `AsReal` raises `EEquateError` for one that is not.
class TEquateValue {
public:
    enum class Kind : uint8_t { Empty, Integer, Real, Date, Boolean, Text };

    TEquateValue() = default;
    TEquateValue(int value) : m_kind(Kind::Integer), m_integer(value) {}
    TEquateValue(long value) : m_kind(Kind::Integer), m_integer(value) {}
    TEquateValue(long long value) : m_kind(Kind::Integer), m_integer(value) {}
    TEquateValue(double value) : m_kind(Kind::Real), m_real(value) {}
    TEquateValue(bool value) : m_kind(Kind::Boolean), m_boolean(value) {}
    TEquateValue(std::string value) : m_kind(Kind::Text), m_text(std::move(value)) {}
    TEquateValue(const char* value) : m_kind(Kind::Text), m_text(value) {}
    static TEquateValue Date(TDateTime date);
    // Copies carry a text only for a text value, so that numbers copy without touching it.
    TEquateValue(const TEquateValue& other) { Assign(other); }
    TEquateValue(TEquateValue&&) = default;
    TEquateValue& operator=(const TEquateValue& other) {
        Assign(other);
        return *this;
    }
    TEquateValue& operator=(TEquateValue&&) = default;

    Kind ValueKind() const { return m_kind; }
    bool IsEmpty() const { return m_kind == Kind::Empty; }
    bool IsText() const { return m_kind == Kind::Text; }
    // The type code of the value (EquateTypeCode).
    int32_t TypeCode() const;

    // The value as a real: empty 0, boolean 1 or 0, a text read as a number (raises when it is
    // none).
    double AsReal() const {
        return m_kind == Kind::Real      ? m_real
               : m_kind == Kind::Integer ? static_cast<double>(m_integer)
                                         : OtherAsReal();
    }
    // The value as an integer: reals and dates rounded to the nearest, halves to even.
    int64_t AsInteger() const;
    // The text of a text value; empty for every other kind.
    const std::string& Text() const;

    // Same kind and same content.
    bool operator==(const TEquateValue& other) const;

    // Raw setters for the evaluator's inner loop: no allocation unless a text is copied.
    void SetInteger(int64_t value) {
        m_kind = Kind::Integer;
        m_integer = value;
    }
    void SetReal(double value) {
        m_kind = Kind::Real;
        m_real = value;
    }
    void SetDate(double value) {
        m_kind = Kind::Date;
        m_real = value;
    }
    void SetBoolean(bool value) {
        m_kind = Kind::Boolean;
        m_boolean = value;
    }
    void Assign(const TEquateValue& other) {
        m_kind = other.m_kind;
        if (m_kind == Kind::Text)
            m_text = other.m_text;
        else if (m_kind == Kind::Real || m_kind == Kind::Date)
            m_real = other.m_real; // as a real, since the evaluator's program reads it as one
        else
            m_integer = other.m_integer; // copies an integer or a truth value
    }

private:
    friend struct EquateOperations;
    friend class EquateFlatProgram;

    double OtherAsReal() const;

    Kind m_kind = Kind::Empty;
    union {
        int64_t m_integer = 0;
        double m_real;
        bool m_boolean;
    };
    std::string m_text;
};
