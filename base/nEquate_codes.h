// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The operator and function codes of parsed formulas and the arithmetic rules shared by the
// evaluator's general path and its flat path on reals, so that both give the same bits.

#include <cmath>

#include "base/nEquate.h"

namespace equate {

// Operator codes, as the parsed items write them ("#n"). A step with no operator (the rightmost
// operand of a group) takes its operand as it is.
enum Operator : int {
    OperatorNone = 0,
    OperatorAdd = 1,
    OperatorSubtract = 2,
    OperatorAtLeast = 3,
    OperatorAtMost = 4,
    OperatorEqual = 5,
    OperatorMultiply = 6,
    OperatorDivide = 7,
    OperatorGreater = 8,
    OperatorLess = 9,
    OperatorAnd = 11,
    OperatorOr = 12,
    OperatorXor = 13,
    OperatorAndNot = 14,
    OperatorUnequal = 15,
    OperatorLeast = 16,
    OperatorGreatest = 17,
};

enum Function : int {
    FunctionNone = 0,
    FunctionSqr,
    FunctionSqrt,
    FunctionSin,
    FunctionCos,
    FunctionTan,
    FunctionArccos,
    FunctionArcsin,
    FunctionArctan,
    FunctionAbs,
    FunctionLog,
    FunctionAntilog,
    FunctionTrunc,
    FunctionFrac,
    FunctionRound,
};

// A real result that is no longer finite though its inputs were: the overflow the operation
// would have raised on a floating-point unit with its exceptions on. Values that come in
// infinite or not a number pass through unchanged.
[[noreturn]] __attribute__((noinline, cold)) inline void RaiseOverflow() {
    throw EEquateError("Floating point overflow");
}

inline double Checked(double result, double x, double y = 0) {
    if (!std::isfinite(result) && std::isfinite(x) && std::isfinite(y)) [[unlikely]]
        RaiseOverflow();
    return result;
}

// Whether a comparison of the given code holds for an order of negative, zero or positive.
inline bool Comparison(int code, int order) {
    switch (code) {
    case OperatorAtLeast:
        return order >= 0;
    case OperatorAtMost:
        return order <= 0;
    case OperatorEqual:
        return order == 0;
    case OperatorGreater:
        return order > 0;
    case OperatorLess:
        return order < 0;
    default: // OperatorUnequal
        return order != 0;
    }
}

// The function of the given code applied to x.
inline double ApplyFunction(int function, double x) {
    switch (function) {
    case FunctionSqr:
        return std::fabs(x) < 0.0001 ? 0 : Checked(x * x, x);
    case FunctionSqrt:
        return x < 0.0000001 ? 0 : std::sqrt(x);
    case FunctionSin:
        return std::sin(x);
    case FunctionCos:
        return std::cos(x);
    case FunctionTan:
        return std::tan(x);
    case FunctionArccos:
    case FunctionArcsin: {
        // The angle from its sine and cosine keeps both signs; at or beyond 1 the root is 0,
        // giving 0 or pi (arc cosine) and plus or minus pi/2 (arc sine).
        const double root = std::fabs(x) >= 1 ? 0 : std::sqrt(1 - x * x);
        return function == FunctionArccos ? std::atan2(root, x) : std::atan2(x, root);
    }
    case FunctionArctan:
        return std::atan(x);
    case FunctionAbs:
        return std::fabs(x);
    case FunctionLog:
        if (x == 0)
            throw EEquateError("Logarithm of zero");
        if (x < 0)
            throw EEquateError("Logarithm of a negative number");
        return std::log(x);
    case FunctionAntilog:
        return Checked(std::exp(x), x);
    case FunctionTrunc:
        return std::trunc(x);
    case FunctionFrac:
        return x - std::trunc(x);
    case FunctionRound:
        return std::nearbyint(x);
    default:
        return x;
    }
}

} // namespace equate
