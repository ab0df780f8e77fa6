// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nEquate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

// Declared outside the unnamed namespace, beside the global `TEquateValue`, so that googletest
// finds it by argument-dependent lookup when it reports a failure. The kind is written before the
// value because equality of numbers is not enough in these tests: an integer 2 and a real 2 would
// otherwise print alike.
void PrintTo(const TEquateValue& value, std::ostream* out) {
    switch (value.ValueKind()) {
    case TEquateValue::Kind::Empty:
        *out << "empty";
        return;
    case TEquateValue::Kind::Integer:
        *out << "integer " << value.AsInteger();
        return;
    case TEquateValue::Kind::Real:
        *out << "real " << value.AsReal();
        return;
    case TEquateValue::Kind::Date:
        *out << "date " << value.AsReal();
        return;
    case TEquateValue::Kind::Boolean:
        *out << (value.AsInteger() ? "true" : "false");
        return;
    case TEquateValue::Kind::Text:
        *out << "text \"" << value.Text() << "\"";
        return;
    }
}

namespace {

using Kind = TEquateValue::Kind;

// Parses the formula, gives A = 10, B = 4, C = 2, T = "x", D = the date 45000 and E = the date
// 44990 to those of them that the formula names, and evaluates.
TEquateValue Calculate(const std::string& formula, TEquate& equate) {
    // Parsing has to come before the values are set: without declared-only, each parse builds the
    // variable table afresh from the names in the formula, and values given earlier would be lost.
    equate.Parse(formula);
    // A fatal ASSERT can only be used in a function returning void, so an invalid formula is
    // reported here and the function still goes on to evaluate.
    EXPECT_TRUE(equate.Valid) << formula << ": " << equate.ErrorText;
    // `SetVariable` returns false for a name the formula does not contain. That result is ignored,
    // which lets one list of values serve every row.
    equate.SetVariable("A", 10);
    equate.SetVariable("B", 4);
    equate.SetVariable("C", 2);
    equate.SetVariable("T", "x");
    equate.SetVariable("D", TEquateValue::Date(45000));
    equate.SetVariable("E", TEquateValue::Date(44990));
    return equate.Evaluate();
}

// A row fixes the kind of the result as well as its value. The kind comes from the C++ type of the
// literal: `8` expects an integer, `7.0` a real, `false` a boolean, and a quoted literal a text.
struct ValueCase {
    const char* formula;
    TEquateValue expected;
};

void PrintTo(const ValueCase& row, std::ostream* out) {
    *out << row.formula;
}

const double pi = std::numbers::pi;

// With A = 10, B = 4 and C = 2, `A - B - C` is 10 - (4 - 2) = 8 and `A * B + C` is 10 * (4 + 2) =
// 60. Division gives a real even when it is exact (8 / 4 is 2.0), but 10 / 0 is the integer 0. On
// integers NOT clears the bits of the right operand: 6 NOT 3 is 110 without 011, so 4. ROUND takes
// halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
const ValueCase kValueCases[] = {
    // A group is evaluated from right to left; brackets group.
    {"A - B - C", 8},
    {"(A - B) - C", 4},
    {"A * B + C", 60},
    {"(A + B) / 2", 7.0},
    {"A + B", 14},
    {"A / B", 2.5},
    {"8 / 4", 2.0},
    {"1.5 * 2", 3.0},
    {"$FF", 255},
    {"$ff + 1", 256},
    // A minus with nothing before it subtracts from an empty item, which counts as 0.
    {"A * -B", -40},
    {"-A", -10},
    {"A - -B", 14},
    // Division by a value equal to 0 gives 0.
    {"A / 0", 0},
    {"A / (B - 4)", 0},
    {"A / 0.0", 0.0},
    // Comparisons give 1 or 0.
    {"A > 5", 1},
    {"A < 5", 0},
    {"A >= 10", 1},
    {"A >= 11", 0},
    {"A <= 10", 1},
    {"A <= 9", 0},
    {"A = 10", 1},
    {"A = 9", 0},
    {"A <> 9", 1},
    {"A <> 10", 0},
    {"A > 5 AND B < 3", 1}, // A > (5 AND (B < 3))
    {"(A > 5) AND (B < 3)", 0},
    {"(A > 5) OR (B < 3)", 1},
    {"(A > 5) XOR (B > 3)", 0},
    {"(A > 5) NOT (B < 3)", 1},
    {"(A > 5) NOT (B > 3)", 0},
    // Word operators: logical on booleans, bitwise on integers.
    {"TRUE AND FALSE", false},
    {"TRUE OR NO", true},
    {"YES XOR TRUE", false},
    {"TRUE NOT FALSE", true},
    {"TRUE NOT YES", false},
    {"6 AND 3", 2},
    {"6 OR 3", 7},
    {"6 XOR 3", 5},
    {"6 NOT 3", 4},
    {"A LEAST B", 4.0},
    {"A GREATEST B", 10.0},
    {"a least b", 4.0},
    // "AND" without a blank on both sides is part of a name.
    {"AND + 1", 1},
    // Texts, left alone by upper-casing and by the operator and comma splitting.
    {"\"ab\" + \"cd\"", "abcd"},
    {"\"a-b, c\" + T", "a-b, cx"},
    {"\"x and (y)\"", "x and (y)"},
    {"\"it's\" + T", "it'sx"},
    {"T = \"x\"", 1},
    {"T <> \"x\"", 0},
    {"\"abc\" < \"abd\"", 1},
    {"\"123\"", 123},
    {"\"123\" + 1", 124},
    {"\"1.5\"", 1.5},
    {"\"TRUE\"", true},
    {"\"yes\"", "yes"},
    {"T + \"!1\"", "x!1"},
    // Dates move by numbers; the difference of two dates is a number of days.
    {"D + 1", TEquateValue::Date(45001)},
    {"D - 1", TEquateValue::Date(44999)},
    {"D - E", 10.0},
    {"D > E", 1},
    // Functions apply to the bracketed group their name touches.
    {"SQR(3)", 9.0},
    {"SQR(0.00001)", 0.0},
    {"SQRT(16)", 4.0},
    {"SQRT(-4)", 0.0},
    {"SQRT(0.00000001)", 0.0},
    {"SIN(0)", 0.0},
    {"COS(0)", 1.0},
    {"TAN(0)", 0.0},
    {"ARCCOS(0)", pi / 2},
    {"ARCCOS(1)", 0.0},
    {"ARCCOS(-1)", pi},
    {"ARCCOS(2)", 0.0},
    {"ARCCOS(-2)", pi},
    {"ARCCOS(0.5)", pi / 3},
    {"ARCSIN(0.5)", pi / 6},
    {"ARCSIN(1)", pi / 2},
    {"ARCSIN(-2)", -pi / 2},
    {"ARCTAN(1)", pi / 4},
    {"ABS(-3)", 3.0},
    {"LOG(1)", 0.0},
    {"ANTILOG(0)", 1.0},
    {"TRUNC(-2.7)", -2.0},
    {"TRUNC(2.7)", 2.0},
    {"FRAC(2.75)", 0.75},
    {"FRAC(-2.75)", -0.75},
    {"ROUND(2.5)", 2.0},
    {"ROUND(3.5)", 4.0},
    {"ROUND(-2.5)", -2.0},
    {"ROUND(2.6)", 3.0},
    {"SIN (0) + 1", 1.0},
    {"SQRT(SQR(A)) + B", 14.0},
    {"2 * SQRT(B)", 4.0},
    // An unknown prefix is kept without type checks and ignored.
    {"XSIN(2)", 2},
};

class EquateValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(EquateValues, EvaluatesAsWritten) {
    const ValueCase& row = GetParam();
    TEquate equate;
    const TEquateValue result = Calculate(row.formula, equate);
    // The kind is compared first and a mismatch ends the test, so the comparison below works on
    // two values of the same kind.
    ASSERT_EQ(result.ValueKind(), row.expected.ValueKind()) << row.formula;
    // Reals and dates are compared within 1e-12, since results such as pi / 3 carry rounding. The
    // margin is still tight enough to matter for small values: the square of 0.00001 is 1e-10, a
    // hundred times the margin, so that row passes only if the function really returns about zero.
    if (result.ValueKind() == Kind::Real || result.ValueKind() == Kind::Date)
        EXPECT_NEAR(result.AsReal(), row.expected.AsReal(), 1e-12) << row.formula;
    else
        EXPECT_EQ(result, row.expected) << row.formula;
}

// No name generator is given, so googletest names the tests by row number; inserting a row shifts
// the names of those after it.
INSTANTIATE_TEST_SUITE_P(Table, EquateValues, ::testing::ValuesIn(kValueCases));

struct ErrorCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits; the
    // formulas themselves would not be valid names.
    const char* label;
    const char* formula;
    // True makes the test declare its variables before parsing, and names outside that list are
    // then errors. False lets the parser create variables from the names it meets.
    bool declaredOnly;
    // The kinds of result the parser may accept. Judging by the formulas that pass with a single
    // entry, 0 admits a boolean, 1 a number and 2 a text; a set of all three leaves the result
    // kind unrestricted.
    std::set<int> allowed;
    // Compared in full with `ErrorText`. It is empty for the empty formula, which is invalid
    // without a message.
    const char* error;
};

// With declared-only on, the cases declare A and B as reals, F and G as booleans, S and U as
// texts and W as a date.
const ErrorCase kErrorCases[] = {
    {"EmptyFormula", "", false, {0, 1, 2}, ""},
    {"EmptyBrackets", "()", false, {0, 1, 2}, "Brackets cannot be empty"},
    {"EmptyBracketsInside", "A + ()", false, {0, 1, 2}, "Brackets cannot be empty"},
    {"FirstItemOperator", "#1,A", false, {0, 1, 2}, "The first item in an expression cannot be an operator"},
    {"TwoOperators", "A+#1,B", false, {0, 1, 2}, "Expression cannot have two consecutive operators"},
    {"TypedComma", "A,B", false, {0, 1, 2}, "Expression cannot have two consecutive variables or constants"},
    {"GroupAfterGroup", "(A)(B)", false, {0, 1, 2}, "Missing operator"},
    {"NameAfterGroup", "(A)B", false, {0, 1, 2}, "Missing operator"},
    {"TypedGroupReference", "!5", false, {0, 1, 2}, "Missing operator"},
    {"FinalOperator", "A+", false, {0, 1, 2}, "The final term cannot be an operator"},
    {"FinalWordOperator", "A AND ", false, {0, 1, 2}, "The final term cannot be an operator"},
    {"UndeclaredName", "A + Q", true, {0, 1, 2}, "variable 'Q' not found"},
    {"EmptyName", "A*-B", true, {0, 1, 2}, "variable '' not found"},
    {"UnbalancedBracket", "(A", true, {0, 1, 2}, "variable '(A' not found"},
    {"UnknownPrefix", "XSIN(A)", true, {0, 1, 2}, "Invalid prefix to a bracket"},
    {"BooleanResultRefused", "A > 1", true, {1}, "Invalid result type"},
    {"NumberResultRefused", "A + B", true, {0}, "Invalid result type"},
    {"UncheckedKindIsBoolean", "A + B", false, {1}, "Invalid result type"},
    {"LogicOnReals", "A AND B", true, {0, 1, 2}, "Invalid operator for a boolean result"},
    {"OrderOnBooleans", "F > G", true, {0, 1, 2}, "Invalid operator for a boolean result"},
    {"OrderOnTexts", "S > U", true, {0, 1, 2}, "Invalid operator for a boolean result"},
    {"ArithmeticOnBooleans", "F + G", true, {0, 1, 2}, "Invalid operator for a numeric result"},
    {"DateTimesNumber", "W * 2", true, {0, 1, 2}, "Invalid operator for a numeric result"},
    {"TextMinus", "S - U", true, {0, 1, 2}, "Invalid operator for text variable"},
};

void PrintTo(const ErrorCase& row, std::ostream* out) {
    *out << row.formula;
}

class EquateErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(EquateErrors, RejectsWithMessage) {
    const ErrorCase& row = GetParam();
    TEquate equate;
    // `DeclaredOnly`, `AllowedResults` and the declarations must be in place before `Parse`,
    // because the names and kinds are checked while parsing, not on evaluation.
    equate.DeclaredOnly = row.declaredOnly;
    equate.AllowedResults = row.allowed;
    if (row.declaredOnly) {
        equate.AddVariable("A", EquateTypeReal);
        equate.AddVariable("B", EquateTypeReal);
        equate.AddVariable("F", EquateTypeBoolean);
        equate.AddVariable("G", EquateTypeBoolean);
        equate.AddVariable("S", EquateTypeText);
        equate.AddVariable("U", EquateTypeText);
        equate.AddVariable("W", EquateTypeDate);
    }
    equate.Parse(row.formula);
    // A rejected formula is reported through `Valid` and `ErrorText` rather than by an exception,
    // and `Expression` still holds the text as it was given.
    EXPECT_FALSE(equate.Valid);
    EXPECT_EQ(equate.ErrorText, row.error);
    EXPECT_EQ(equate.Expression, row.formula);
}

INSTANTIATE_TEST_SUITE_P(Table, EquateErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(EquateTypes, AcceptsWellTypedFormulas) {
    const struct {
        const char* formula;
        std::set<int> allowed;
        // The kind expected for the whole formula. `(A > 5) + (B < 3)` is a number although both
        // sides are comparisons, while adding the declared booleans F and G is refused in the
        // error table.
        int kind;
    } rows[] = {
        {"A + B", {1}, EquateResultNumber},
        {"A > B", {0}, EquateResultBoolean},
        {"(A > 5) AND (B < 3)", {0}, EquateResultBoolean},
        {"(A > 5) + (B < 3)", {1}, EquateResultNumber},
        {"F AND G", {0}, EquateResultBoolean},
        {"F NOT G", {0}, EquateResultBoolean},
        {"S = \"x\"", {0}, EquateResultBoolean},
        {"S + U", {2}, EquateResultText},
        {"W + 1", {1}, EquateResultNumber},
        {"SIN(A) * 2", {1}, EquateResultNumber},
        {"A LEAST B", {1}, EquateResultNumber},
    };
    for (const auto& row : rows) {
        // A new object for each row matters: a result kind found by a checked parse can outlast
        // that parse, and would let one row influence the next.
        TEquate equate;
        equate.DeclaredOnly = true;
        equate.AllowedResults = row.allowed;
        equate.AddVariable("A", EquateTypeReal);
        equate.AddVariable("B", EquateTypeReal);
        equate.AddVariable("F", EquateTypeBoolean);
        equate.AddVariable("G", EquateTypeBoolean);
        equate.AddVariable("S", EquateTypeText);
        equate.AddVariable("U", EquateTypeText);
        equate.AddVariable("W", EquateTypeDate);
        equate.Parse(row.formula);
        EXPECT_TRUE(equate.Valid) << row.formula << ": " << equate.ErrorText;
        // Group 0 is the whole formula and the bracketed groups follow it, so its kind is the kind
        // of the result.
        EXPECT_EQ(equate.Groups[0].ResultKind, row.kind) << row.formula;
    }
}

TEST(EquateTypes, DeclaredVariablesSurviveParsing) {
    TEquate equate;
    equate.DeclaredOnly = true;
    // `AddVariable` returns the position in `Variables`, the same number that `SetVariableByIndex`
    // takes.
    EXPECT_EQ(equate.AddVariable("A", EquateTypeReal), 0);
    EXPECT_EQ(equate.AddVariable("B", EquateTypeReal), 1);
    equate.Parse("A + B");
    ASSERT_TRUE(equate.Valid);
    equate.Parse("B * 2");
    ASSERT_TRUE(equate.Valid);
    // The second formula names only B, yet A keeps its place, so index 1 still means B and 3.5 * 2
    // gives 7.0.
    ASSERT_EQ(equate.Variables.size(), 2u);
    equate.SetVariableByIndex(1, 3.5);
    EXPECT_EQ(equate.Evaluate(), TEquateValue(7.0));
}

// The checked parse of `A + 1` finds a number, which {1} admits. With declared-only off the kind
// is not worked out again, so the comparison `A > 1` passes on the kind left behind. A fresh
// object behaves differently: in the error table an unchecked `A + B` is refused under the same
// {1}.
TEST(EquateTypes, LaterUncheckedParseKeepsTheCheckedKind) {
    TEquate equate;
    equate.DeclaredOnly = true;
    equate.AllowedResults = {1};
    equate.AddVariable("A", EquateTypeReal);
    equate.Parse("A + 1");
    ASSERT_TRUE(equate.Valid);
    equate.DeclaredOnly = false;
    equate.Parse("A > 1");
    EXPECT_TRUE(equate.Valid) << equate.ErrorText;
}

TEST(EquateParse, StoresGroupsAsItems) {
    TEquate equate;
    equate.Parse("(a + b) / 2");
    ASSERT_TRUE(equate.Valid);
    EXPECT_EQ(equate.Expression, "(a + b) / 2");
    ASSERT_EQ(equate.Groups.size(), 2u);
    // Items are separated by commas: `!` refers to a group, `#` to an operator, `@` to a variable
    // and `^` to a constant, each followed by a number. This text reads as group 1, operator 7
    // (division), constant 0. A bracketed part is thus replaced by a reference to its own group.
    EXPECT_EQ(equate.Groups[0].Text, "!1,#7,^0");
    EXPECT_EQ(equate.Groups[1].Text, "@0,#1,@1");
    ASSERT_EQ(equate.Variables.size(), 2u);
    // Names are stored in upper case, while `Expression` above keeps the case as typed.
    EXPECT_EQ(equate.Variables[0].Name, "A");
    EXPECT_EQ(equate.Variables[0].IsConstant, 0);
    // A variable has no type until it is given a value; a constant gets its type and value during
    // parsing.
    EXPECT_EQ(equate.Variables[0].ValueType, EquateTypeEmpty);
    EXPECT_EQ(equate.Variables[1].Name, "B");
    ASSERT_EQ(equate.Constants.size(), 1u);
    EXPECT_EQ(equate.Constants[0].Name, "2");
    EXPECT_EQ(equate.Constants[0].IsConstant, 1);
    EXPECT_EQ(equate.Constants[0].ValueType, EquateTypeInteger);
    EXPECT_EQ(equate.Constants[0].Value, TEquateValue(2));
}

// An outer bracket takes its number before the ones inside it: SIN's group is 1, COS's is 2 and
// the plain `(Y)` is 3. The function name is kept with the group it applies to, so the referring
// text holds only `!1` or `!2`.
TEST(EquateParse, NamesFunctionsAndNestsInnerGroupsAfterOuter) {
    TEquate equate;
    equate.Parse("SIN(COS(X) + (Y)) * A");
    ASSERT_TRUE(equate.Valid);
    ASSERT_EQ(equate.Groups.size(), 4u);
    EXPECT_EQ(equate.Groups[1].FunctionName, "SIN");
    EXPECT_EQ(equate.Groups[2].FunctionName, "COS");
    EXPECT_EQ(equate.Groups[3].FunctionName, "");
    EXPECT_EQ(equate.Groups[0].Text, "!1,#6,@0");
    EXPECT_EQ(equate.Groups[1].Text, "!2,#1,!3");
}

TEST(EquateParse, EachParseStartsFreshWithoutDeclarations) {
    TEquate equate;
    equate.Parse("P + Q");
    ASSERT_EQ(equate.Variables.size(), 2u);
    equate.Parse("R");
    ASSERT_EQ(equate.Variables.size(), 1u);
    EXPECT_EQ(equate.Variables[0].Name, "R");
    EXPECT_TRUE(equate.Constants.empty());
    equate.Clear();
    EXPECT_TRUE(equate.Groups.empty());
    EXPECT_TRUE(equate.Variables.empty());
    // Evaluating with no groups gives the empty value and does not raise.
    EXPECT_EQ(equate.Evaluate(), TEquateValue());
}

TEST(EquateVariables, SetByNameAndByIndex) {
    TEquate equate;
    equate.Parse("RED - GREEN");
    // The name is matched without regard to case; the formula's own variable is stored as RED.
    EXPECT_TRUE(equate.SetVariable("red", 7));
    // Positions follow the order in which the names appear, so 1 is GREEN.
    EXPECT_TRUE(equate.SetVariableByIndex(1, 2));
    EXPECT_FALSE(equate.SetVariable("BLUE", 1));
    // With two variables, 2 is the first position past the end. It and -1 are refused with false,
    // and the result 7 - 2 = 5 below shows that the refused calls changed nothing.
    EXPECT_FALSE(equate.SetVariableByIndex(2, 100));
    EXPECT_FALSE(equate.SetVariableByIndex(-1, 100));
    EXPECT_EQ(equate.Evaluate(), TEquateValue(5));
    // An unset variable holds no value and counts as 0.
    equate.Parse("RED - GREEN");
    // Parsing again dropped the 7 that RED held, hence 0 - 2 = -2.
    equate.SetVariable("GREEN", 2);
    EXPECT_EQ(equate.Evaluate(), TEquateValue(-2));
}

// One parse serves many evaluations: only the values change between pixels, set by position rather
// than looked up by name.
TEST(EquateVariables, EvaluatesAgainPerPixel) {
    TEquate equate;
    equate.Parse("(RED > 100) AND (GREEN < 50)");
    ASSERT_TRUE(equate.Valid);
    // The second and third rows each fail one side of the AND. The last lies just inside both
    // limits, 101 > 100 and 49 < 50.
    const struct {
        int red, green;
        bool inside;
    } pixels[] = {{200, 10, true}, {200, 60, false}, {50, 10, false}, {101, 49, true}};
    for (const auto& pixel : pixels) {
        equate.SetVariableByIndex(0, pixel.red);
        equate.SetVariableByIndex(1, pixel.green);
        EXPECT_EQ(equate.EvaluateBoolean(), pixel.inside) << pixel.red << " " << pixel.green;
    }
}

TEST(EquateVariables, BooleanAnswerIsOneOrTrue) {
    // Only a value of 1 or true counts as yes; other nonzero numbers do not, so `2` is false while
    // `2 - 1` is true. The quoted 1 passes because a quoted constant that reads as a number is
    // taken as one. Z is unset and gives false.
    const struct {
        const char* formula;
        bool result;
    } rows[] = {
        {"3 > 2", true}, {"3 < 2", false}, {"TRUE", true},   {"FALSE", false}, {"2 - 1", true},
        {"2", false},    {"\"1\"", true},  {"\"x\"", false}, {"Z", false},
    };
    for (const auto& row : rows) {
        TEquate equate;
        equate.Parse(row.formula);
        ASSERT_TRUE(equate.Valid) << row.formula;
        EXPECT_EQ(equate.EvaluateBoolean(), row.result) << row.formula;
    }
}

TEST(EquateEvaluate, TextResultsStartAfreshPerRecord) {
    TEquate equate;
    equate.Parse("NAME + \" road\"");
    ASSERT_TRUE(equate.Valid);
    equate.SetVariable("NAME", "Mill");
    EXPECT_EQ(equate.Evaluate(), TEquateValue("Mill road"));
    equate.SetVariable("NAME", "Station");
    EXPECT_EQ(equate.Evaluate(), TEquateValue("Station road"));
    // A number plus the text " road" cannot be added, since that text does not read as a number.
    // The next evaluation must work again once NAME holds a text, with nothing left over from the
    // error.
    equate.SetVariable("NAME", 3);
    EXPECT_THROW(equate.Evaluate(), EEquateError);
    equate.SetVariable("NAME", "Bridge");
    // Taken before the formula is replaced and compared at the end, to show that a returned text
    // stays intact when the object is parsed and evaluated again.
    const TEquateValue kept = equate.Evaluate();
    equate.Parse("NAME * 2");
    equate.SetVariable("NAME", 1.5);
    EXPECT_EQ(equate.Evaluate(), TEquateValue(3.0));
    EXPECT_EQ(kept, TEquateValue("Bridge road"));
}

TEST(EquateEvaluate, RaisesOnValuesThatCannotBeUsed) {
    // These formulas parse, as the assertion in the loop requires, and raise only on evaluation: a
    // text that is not a number, a logarithm of zero or less, or a result too large for a double,
    // such as the square of 1E200, which is 1E400.
    const char* formulas[] = {"T * 2",         "T - 1",      "T > 1",   "LOG(0)", "LOG(-1)",
                              "ANTILOG(1000)", "SQR(1E200)", "T AND 1", "SIN(T)"};
    for (const char* formula : formulas) {
        TEquate equate;
        equate.Parse(formula);
        ASSERT_TRUE(equate.Valid) << formula;
        // Has no effect on the formulas without T, which raise on their constants alone.
        equate.SetVariable("T", "abc");
        EXPECT_THROW(equate.Evaluate(), EEquateError) << formula;
    }
}

TEST(EquateEvaluate, TextThatReadsAsANumberIsUsedAsOne) {
    TEquate equate;
    equate.Parse("T * 2");
    equate.SetVariable("T", "2.5");
    EXPECT_EQ(equate.Evaluate(), TEquateValue(5.0));
    // The divisor 0 is checked before the text is read.
    equate.Parse("T / 0");
    equate.SetVariable("T", "abc");
    // The same text would raise in `T * 2`; with a zero divisor it is not converted, and the
    // result is the integer 0.
    EXPECT_EQ(equate.Evaluate(), TEquateValue(0));
}

// XB and X1 must both become variables, with no constant made from either. A hexadecimal number is
// written with a dollar, as in `$FF` for 255.
TEST(EquateEvaluate, HexadecimalNeedsADollarSoNamesStayNames) {
    TEquate equate;
    equate.Parse("XB + X1");
    ASSERT_TRUE(equate.Valid);
    EXPECT_EQ(equate.Variables.size(), 2u);
    EXPECT_TRUE(equate.Constants.empty());
}

} // namespace
