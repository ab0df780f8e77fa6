// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for formula texts: the input is parsed as a formula with two declared variables and,
// when it parses, evaluated with numbers, texts and dates in them. A bad formula must be refused
// with a message or raise the evaluator's own error, never crash, hang or allocate without bound.
#include "base/nEquate.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string formula(reinterpret_cast<const char*>(data), size);
    TEquate equate;
    const int a = equate.AddVariable("A", EquateTypeReal);
    const int b = equate.AddVariable("NAME", EquateTypeEmpty);
    equate.Parse(formula);
    if (!equate.Valid)
        return 0;
    const TEquateValue values[][2] = {{2.5, "road"}, {0, ""}, {-1, "12"}, {TEquateValue::Date(45000), 7}};
    for (const auto& pair : values) {
        equate.SetVariableByIndex(a, pair[0]);
        equate.SetVariableByIndex(b, pair[1]);
        try {
            equate.Evaluate();
            equate.EvaluateBoolean();
        } catch (const EEquateError&) {
        }
    }
    return 0;
}
