// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <concepts>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/nEquate_flat.h"
#include "base/nEquate_value.h"

// The expression evaluator for users' formulas over named variables, such as
// (RED > 100) AND (GREEN < 50) over the channels of a pixel or (A + B) / 2 over two surfaces.
// A formula is parsed once into items and then evaluated per pixel, grid cell or record after
// the caller has set its variables.
//
// There is no operator precedence: a group is evaluated from right to left, so A - B - C is
// A - (B - C) and A * B + C is A * (B + C); brackets are the only grouping. Comparisons give the
// integer 1 or 0. A function name written directly before a bracket applies to that group.
// Stored formulas rely on these rules, so they are kept as they are.

// Raised by `TEquate::Evaluate` when a value cannot take part in an operation: a text that is
// no number used with a number, the logarithm of zero or of a negative number, a real result too
// large to hold. Parsing never raises.
class EEquateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Type codes of values, as `variableRec::ValueType` holds them.
enum EquateTypeCode : int32_t {
    EquateTypeEmpty = 0,
    EquateTypeInteger = 3,
    EquateTypeReal = 5,
    EquateTypeDate = 7,
    EquateTypeBoolean = 11,
    EquateTypeText = 256,
};

// Result kinds of a group or a whole formula.
enum EquateResultKind : int32_t {
    EquateResultBoolean = 0,
    EquateResultNumber = 1,
    EquateResultText = 2,
};

// One group of a parsed formula: element 0 of `TEquate::Groups` is the top level, each further
// element one bracketed group.
struct expressionRec {
    // The group's items after parsing, comma-separated: "#n" operator code n, "!n" the value of
    // group n, "@n" of variable n, "^n" of constant n.
    std::string Text;
    // The name written before the group's opening bracket; empty when none.
    std::string FunctionName;
    // The group's result after `Evaluate`.
    TEquateValue Value;
    // EquateResultKind; computed only when `DeclaredOnly` is on.
    int32_t ResultKind = EquateResultBoolean;
};

// A named variable or a literal constant of a formula.
struct variableRec {
    std::string Name;
    TEquateValue Value;
    uint8_t IsConstant = 0;
    // EquateTypeCode: the declared type of a variable, the type of a constant's value.
    int32_t ValueType = EquateTypeEmpty;
};

// The evaluator. Calling order: optionally set `DeclaredOnly` and `AllowedResults` and declare
// the variables with `AddVariable`; `Parse`; check `Valid` (and show `ErrorText`); then for each
// item to compute set the variables (by index is faster) and call `Evaluate` or
// `EvaluateBoolean`.
//
// Operators (the words only with one blank on each side): "+" adds numbers and joins texts,
// "-", "*", "/" (a real division; dividing by a value equal to 0 gives 0), "=", "<>", ">", "<",
// ">=", "<=" (1 or 0), " AND ", " OR ", " XOR " (logical for two booleans, bitwise on integers
// otherwise), " NOT " (A NOT B is A and not B, in the same way), " LEAST " and " GREATEST " (the
// smaller or larger of two numbers). A minus with nothing before it subtracts from 0.
//
// Functions, each taking its group's value as a real: "SQR", "SQRT", "SIN", "COS", "TAN",
// "ARCCOS", "ARCSIN", "ARCTAN" (radians), "ABS", "LOG" (natural), "ANTILOG", "TRUNC", "FRAC" and
// "ROUND" (to the nearest integer, halves to even). Literals: numbers with a point, "$" followed
// by hexadecimal digits, "TRUE", "FALSE", "YES", "NO" and texts in double quotes (the digits of a
// quoted integer give that integer).
//
// With `DeclaredOnly` off each `Parse` forgets the variables and creates one (type code 0) for
// every name it meets. With it on, every name must have been declared before `Parse`, the
// declared variables survive each parse, the operators are checked against the types and the
// result kind of the formula must be one of `AllowedResults`.
class TEquate {
public:
    // The formula as last given to `Parse`, in the caller's spelling.
    std::string Expression;
    // The message of the last parse error; empty when none was found.
    std::string ErrorText;
    // Result of the last `Parse`.
    bool Valid = false;
    bool DeclaredOnly = false;
    // The result kinds (EquateResultKind) accepted for the whole formula.
    std::set<int> AllowedResults{EquateResultBoolean, EquateResultNumber, EquateResultText};
    std::vector<expressionRec> Groups;
    std::vector<variableRec> Constants;
    std::vector<variableRec> Variables;

    TEquate() = default;

    // Empties the groups, the variables and the constants.
    void Clear();
    // Appends a variable with the name exactly as given (callers give upper-case names, since
    // formulas are upper-cased) and the given type code; answers its index.
    int AddVariable(const std::string& name, int32_t typeCode);
    // Compiles the formula; sets `Expression`, `Valid` and `ErrorText`.
    void Parse(const std::string& formula);
    // Gives the value to the first variable of the upper-cased name; false when there is none.
    bool SetVariable(const std::string& name, const TEquateValue& value);
    // Gives the value to variable number index; false and no change when there is none.
    bool SetVariableByIndex(int index, const TEquateValue& value) {
        if (index < 0 || static_cast<size_t>(index) >= Variables.size())
            return false;
        Variables[static_cast<size_t>(index)].Value.Assign(value);
        return true;
    }
    // The same for a real, the value of a pixel or a grid cell, without making a value first.
    // Only a double takes this way: integers and truth values keep their own kinds.
    template <class Real>
    requires std::same_as<Real, double>
    bool SetVariableByIndex(int index, Real value) {
        if (index < 0 || static_cast<size_t>(index) >= Variables.size())
            return false;
        Variables[static_cast<size_t>(index)].Value.SetReal(value);
        return true;
    }
    // Evaluates the parsed formula with the current variable values: the value of group 0.
    // Raises `EEquateError` as described above. Does not look at `Valid`.
    TEquateValue Evaluate();
    // True when `Evaluate` gives a value equal to 1 (what a true comparison gives) or true.
    bool EvaluateBoolean();
    // `Evaluate` through the items one value at a time, whatever the variables hold. `Evaluate`
    // itself runs a program on reals instead when the formula and the kinds of the values in its
    // variables allow one; both give the same value and raise the same errors.
    TEquateValue EvaluateGeneral();
    // Whether the last `Evaluate` ran the program on reals.
    bool EvaluatedFlat() const { return m_flat.LastRanFlat(); }

    // One parsed item, kept beside each group's `Text` so that evaluation reads no text.
    struct Item {
        enum class Source : uint8_t { Operator, Group, Variable, Constant };
        Source source;
        int32_t index; // the operator code for an operator
    };

private:
    friend class EquateFlatProgram;

    std::string ExtractGroups(const std::string& text);
    void ResolveItems(size_t group);
    int AddConstant(std::string item);
    int32_t CheckTypes(size_t group);
    void Fail(const std::string& message);

    void Compile();
    // One step of a group: value := left (operator) value, as `Evaluate` combines them.
    static void CombineStep(int code, const TEquateValue& left, TEquateValue& value);

    std::vector<std::vector<Item>> m_items;
    // The function applied to each group after its items (0 none or an unknown name).
    std::vector<int> m_functions;

    // The evaluation order made from the items: groups from the last to the first, each as its
    // operands from right to left with the operator written before each (0 for the rightmost).
    struct Step {
        int32_t code;
        Item::Source source;
        int32_t index;
    };
    struct CompiledGroup {
        size_t group;
        size_t first;
        size_t count;
        int function;
    };
    std::vector<Step> m_steps;
    std::vector<CompiledGroup> m_order;
    EquateFlatProgram m_flat;
};
