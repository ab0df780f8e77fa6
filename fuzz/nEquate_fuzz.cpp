// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for formula texts: the input is parsed as a formula with two declared variables and,
// when it parses, evaluated with numbers, texts and dates in them. A bad formula must be refused
// with a message or raise the evaluator's own error, never crash, hang or allocate without bound.
// Each evaluation is made twice, by `Evaluate` and by the general path alone: the two must give
// the same value to the last bit, the same groups' values and the same error.
#include "base/nEquate.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool SameValue(const TEquateValue& x, const TEquateValue& y) {
    if (x.ValueKind() != y.ValueKind())
        return false;
    switch (x.ValueKind()) {
    case TEquateValue::Kind::Real:
    case TEquateValue::Kind::Date:
        return std::bit_cast<uint64_t>(x.AsReal()) == std::bit_cast<uint64_t>(y.AsReal());
    default:
        return x == y;
    }
}

// The result and the groups' values after an evaluation, or the error it raised.
struct Outcome {
    bool raised = false;
    std::string error;
    std::vector<TEquateValue> values;
};

Outcome EvaluateBy(TEquate& equate, bool general) {
    Outcome outcome;
    try {
        outcome.values.push_back(general ? equate.EvaluateGeneral() : equate.Evaluate());
        for (const expressionRec& group : equate.Groups)
            outcome.values.push_back(group.Value);
    } catch (const EEquateError& error) {
        outcome.raised = true;
        outcome.error = error.what();
    }
    return outcome;
}

bool SameOutcome(const Outcome& x, const Outcome& y) {
    if (x.raised != y.raised || x.error != y.error || x.values.size() != y.values.size())
        return false;
    for (size_t i = 0; i < x.values.size(); ++i)
        if (!SameValue(x.values[i], y.values[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string formula(reinterpret_cast<const char*>(data), size);
    TEquate equate;
    const int a = equate.AddVariable("A", EquateTypeReal);
    const int b = equate.AddVariable("NAME", EquateTypeEmpty);
    equate.Parse(formula);
    if (!equate.Valid)
        return 0;
    const TEquateValue values[][2] = {
        {2.5, "road"},        {0, ""}, {-1, "12"}, {TEquateValue::Date(45000), 7}, {1e308, 0.5},
        {-0.0, std::nan("")}, {3, -4},
    };
    for (const auto& pair : values) {
        equate.SetVariableByIndex(a, pair[0]);
        equate.SetVariableByIndex(b, pair[1]);
        const Outcome outcome = EvaluateBy(equate, false);
        if (!SameOutcome(outcome, EvaluateBy(equate, true)))
            __builtin_trap();
        try {
            equate.EvaluateBoolean();
        } catch (const EEquateError&) {
        }
    }
    return 0;
}
