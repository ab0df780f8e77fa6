// SPDX-License-Identifier: GPL-3.0-or-later
// The program on reals that `TEquate::Evaluate` runs for numeric formulas, checked against the
// general path value by value: the same kind, the same bits (the sign of zero and not-a-number
// included), the same groups' values and the same error.
#include "base/nEquate.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Kind = TEquateValue::Kind;

// A value or an error message, written out to the last bit.
std::string Describe(const TEquateValue& value) {
    std::ostringstream out;
    switch (value.ValueKind()) {
    case Kind::Empty:
        out << "empty";
        break;
    case Kind::Integer:
        out << "integer " << value.AsInteger();
        break;
    case Kind::Real:
    case Kind::Date:
        out << (value.ValueKind() == Kind::Real ? "real " : "date ") << value.AsReal() << " bits " << std::hex
            << std::bit_cast<uint64_t>(value.AsReal());
        break;
    case Kind::Boolean:
        out << (value.AsInteger() ? "true" : "false");
        break;
    case Kind::Text:
        out << "text \"" << value.Text() << "\"";
        break;
    }
    return out.str();
}

// The result and every group's value after one evaluation, or the error raised.
struct Outcome {
    bool flat = false;
    std::string text;
};

Outcome EvaluateBy(TEquate& equate, bool general) {
    Outcome outcome;
    try {
        const TEquateValue value = general ? equate.EvaluateGeneral() : equate.Evaluate();
        outcome.text = Describe(value);
        for (const expressionRec& group : equate.Groups)
            outcome.text += " | " + Describe(group.Value);
    } catch (const EEquateError& error) {
        outcome.text = std::string("error: ") + error.what();
    }
    outcome.flat = !general && equate.EvaluatedFlat();
    return outcome;
}

struct Inputs {
    double a, b, c;
    int64_t r, g;
};

constexpr double kInfinity = std::numeric_limits<double>::infinity();
const double kNotANumber = std::nan("");

// Ordinary values, zeros of both signs, values that overflow when combined, infinities and
// not-a-number; integers up to the edge of the range the program takes.
const Inputs kInputs[] = {
    {10, 4, 2, 200, 10},
    {0, -0.0, -0.0, 0, 0},
    {-2.5, 0.5, 0, -7, 60},
    {1e308, 1e-308, 1e300, 67108863, -67108864},
    {kInfinity, -kInfinity, kNotANumber, 5, 5},
    {kNotANumber, kNotANumber, 1, 1, 2},
    {0.5, 1, -1, 101, 49},
    {-0.0, 3, 1e-320, -1, 0},
};

void Give(TEquate& equate, const Inputs& inputs) {
    equate.SetVariable("A", inputs.a);
    equate.SetVariable("B", inputs.b);
    equate.SetVariable("C", inputs.c);
    equate.SetVariable("R", inputs.r);
    equate.SetVariable("G", inputs.g);
}

struct FlatCase {
    const char* formula;
    // Whether the program on reals evaluates it while A, B and C hold reals and R and G small
    // integers (Z is never given a value).
    bool flat;
};

void PrintTo(const FlatCase& row, std::ostream* out) {
    *out << row.formula;
}

const FlatCase kFlatCases[] = {
    // Right to left, brackets group.
    {"A + B", true},
    {"A - B - C", true},
    {"(A - B) - C", true},
    {"A * B + C", true},
    {"(A + B) / 2", true},
    {"-A", true},
    {"A * -B", true},
    {"A - -B", true},
    {"Z + A", true},
    {"Z", true},
    {"(A)", true},
    {"((A) + (B))", true},
    // Division: by a value equal to 0 the divisor stays, zero sign included.
    {"A / B", true},
    {"A / C", true},
    {"A / 0", true},
    {"A / 0.0", true},
    {"A / (B - B)", true},
    {"A / 3", true},
    {"A / 0.5", true},
    {"A / -8", true},
    {"A / 1E-310", true},
    {"A / 1E300", true},
    {"(A > B) / 2", true},
    {"A / (B > C)", false}, // an integer divisor decides the kind per value
    {"R / G", false},
    {"R / 2", true},
    // Comparisons give the integer 1 or 0; not-a-number compares as equal.
    {"A > B", true},
    {"A < B", true},
    {"A >= B", true},
    {"A <= B", true},
    {"A = B", true},
    {"A <> B", true},
    {"A = A", true},
    {"(A > B) + (B > C)", true},
    {"(A > B) * 3 - 1", true},
    // Word operators: bitwise on integers, logical on truth values.
    {"(A > 5) AND (B < 3)", true},
    {"(A > 5) OR (B < 3)", true},
    {"(A > 5) XOR (B > 3)", true},
    {"(A > 5) NOT (B < 3)", true},
    {"A > 5 AND B < 3", true},
    {"(R > 100) AND (G < 50)", true},
    {"R AND G", true},
    {"R OR -G", true},
    {"R XOR 255", true},
    {"R NOT G", true},
    {"A AND 3", false}, // a real rounded to an integer of any width
    {"A LEAST B", true},
    {"A GREATEST B", true},
    {"A LEAST B GREATEST C", true},
    {"R LEAST A", true},
    // Integers stay integers while they are exact.
    {"R + G", true},
    {"R - G", true},
    {"R * G", true},
    {"R * G * R", false},
    {"R + A", true},
    {"ARCTAN(R * -1)", true}, // 0 times -1 is the integer 0, not the real -0
    {"ARCTAN(G * R)", true},
    {"$7FFFFFFF * $7FFFFFFF + A", true},
    {"($7FFFFFFF * $7FFFFFFF) + A", false},
    // Functions.
    {"SQR(A)", true},
    {"SQRT(A)", true},
    {"SIN(A) * 2", true},
    {"(SIN(A) * 2) > B", true},
    {"COS(A)", true},
    {"TAN(A)", true},
    {"ARCCOS(A)", true},
    {"ARCSIN(A)", true},
    {"ARCTAN(A)", true},
    {"ABS(A)", true},
    {"LOG(A)", true},
    {"ANTILOG(A)", true},
    {"TRUNC(A)", true},
    {"FRAC(A)", true},
    {"ROUND(A)", true},
    {"ROUND(R)", true},
    {"SQRT(SQR(A)) + B", true},
    {"XSIN(A)", true},
    {"A * 1E308", true},
    // Constant parts are computed once; one that raises leaves the formula to the general path.
    {"A + (2 * 3)", true},
    {"(1 + 2) * A", true},
    {"SIN(0) + A", true},
    {"6 AND 3", true},
    {"TRUE AND FALSE", true},
    {"TRUE + A", true},
    {"\"12\" + A", true},
    {"\"ab\" + \"cd\"", true},
    {"LOG(0) + A", false},
    {"A + 1E308 * 10", false},
    {"\"ab\" + A", false},
    // The fuzz target's seeds.
    {"A * (2 + 3) - ROUND(A / 4)", true},
    {"SQRT(ABS(A)) GREATEST $FF LEAST LOG(A + 1)", true},
};

class EquateFlat : public ::testing::TestWithParam<FlatCase> {};

TEST_P(EquateFlat, GivesWhatTheGeneralPathGives) {
    const FlatCase& row = GetParam();
    TEquate equate;
    equate.Parse(row.formula);
    ASSERT_TRUE(equate.Valid) << equate.ErrorText;
    for (const Inputs& inputs : kInputs) {
        Give(equate, inputs);
        const Outcome flat = EvaluateBy(equate, false);
        const Outcome general = EvaluateBy(equate, true);
        EXPECT_EQ(flat.text, general.text) << "A " << inputs.a << " B " << inputs.b << " C " << inputs.c
                                           << " R " << inputs.r << " G " << inputs.g;
        EXPECT_EQ(flat.flat, row.flat) << "A " << inputs.a;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EquateFlat, ::testing::ValuesIn(kFlatCases));

// Values whose kinds change between evaluations: each evaluation must still give what the
// general path gives, whichever path runs, and the groups must hold the right kinds after the
// general path ran in between.
TEST(EquateFlatKinds, FollowsTheKindsTheVariablesHold) {
    TEquate equate;
    equate.Parse("(A + B) / 2");
    ASSERT_TRUE(equate.Valid);
    const struct {
        TEquateValue b;
        bool flat;
    } steps[] = {
        {TEquateValue(1.5), true},
        {TEquateValue("x"), false},
        {TEquateValue("2.5"), false},
        {TEquateValue(3), true},
        {TEquateValue(int64_t{1} << 40), false}, // an integer too wide to be read by the program
        {TEquateValue(-4), true},
        {TEquateValue::Date(45000), false},
        {TEquateValue(2.25), true},
        {TEquateValue(true), false},
        {TEquateValue(0.75), true},
    };
    for (const auto& step : steps) {
        equate.SetVariable("A", 10.0);
        equate.SetVariable("B", step.b);
        const Outcome flat = EvaluateBy(equate, false);
        const Outcome general = EvaluateBy(equate, true);
        EXPECT_EQ(flat.text, general.text) << Describe(step.b);
        EXPECT_EQ(flat.flat, step.flat) << Describe(step.b);
    }
}

TEST(EquateFlatKinds, StaysRightWhenKindsKeepChanging) {
    TEquate equate;
    equate.Parse("A * 2 + 1");
    for (int i = 0; i < 40; ++i) {
        if (i % 2 == 0)
            equate.SetVariable("A", 0.5 * i);
        else
            equate.SetVariable("A", i);
        const Outcome flat = EvaluateBy(equate, false);
        EXPECT_EQ(flat.text, EvaluateBy(equate, true).text) << i;
    }
}

TEST(EquateFlatKinds, VariablesAddedAfterParsingDoNotLoseTheProgram) {
    TEquate equate;
    equate.DeclaredOnly = true;
    equate.AddVariable("A", EquateTypeReal);
    equate.AddVariable("B", EquateTypeReal);
    equate.Parse("A - B");
    ASSERT_TRUE(equate.Valid);
    equate.SetVariableByIndex(0, 5.0);
    equate.SetVariableByIndex(1, 1.5);
    EXPECT_EQ(equate.Evaluate(), TEquateValue(3.5));
    // Enough variables to move the table in memory.
    for (int i = 0; i < 100; ++i)
        equate.AddVariable("V" + std::to_string(i), EquateTypeReal);
    equate.SetVariableByIndex(0, 7.0);
    EXPECT_EQ(equate.Evaluate(), TEquateValue(5.5));
    EXPECT_TRUE(equate.EvaluatedFlat());
}

// The group's value is Z's, which holds nothing; A + A is still computed first, and raises when
// it overflows. The general path leaves the group with what it held at the error.
TEST(EquateFlatKinds, GroupsOfConstantValueAreWholeAfterAnErrorHalfway) {
    TEquate equate;
    equate.Parse("(Z,#99,A + A) + 1");
    ASSERT_TRUE(equate.Valid) << equate.ErrorText;
    for (const double a : {1.0, 1e308, 2.0}) {
        equate.SetVariable("A", a);
        const Outcome flat = EvaluateBy(equate, false);
        const Outcome general = EvaluateBy(equate, true);
        EXPECT_EQ(flat.text, general.text) << a;
        EXPECT_TRUE(flat.flat) << a;
    }
}

TEST(EquateFlatKinds, CopiesAndMovesEvaluateOnTheirOwn) {
    auto original = std::make_unique<TEquate>();
    original->Parse("(A + B) / 2");
    original->SetVariable("A", 1.0);
    original->SetVariable("B", 2.0);
    ASSERT_EQ(original->Evaluate(), TEquateValue(1.5));
    TEquate copy = *original;
    TEquate assigned;
    assigned.Parse("A");
    assigned.SetVariable("A", 5.0);
    assigned.Evaluate();
    assigned = *original;
    original.reset();
    copy.SetVariable("B", 4.0);
    EXPECT_EQ(copy.Evaluate(), TEquateValue(2.5));
    EXPECT_TRUE(copy.EvaluatedFlat());
    assigned.SetVariable("A", 3.0);
    EXPECT_EQ(assigned.Evaluate(), TEquateValue(2.5));
    TEquate moved = std::move(copy);
    moved.SetVariable("A", 7.0);
    EXPECT_EQ(moved.Evaluate(), TEquateValue(5.5));
    EXPECT_TRUE(moved.EvaluatedFlat());
}

TEST(EquateFlatKinds, RealSetterKeepsOtherKindsAsTheyWere) {
    TEquate equate;
    equate.Parse("A");
    equate.SetVariableByIndex(0, 2.5);
    EXPECT_EQ(equate.Evaluate(), TEquateValue(2.5));
    equate.SetVariableByIndex(0, 2);
    EXPECT_EQ(equate.Evaluate(), TEquateValue(2));
    equate.SetVariableByIndex(0, true);
    EXPECT_EQ(equate.Evaluate(), TEquateValue(true));
    equate.SetVariableByIndex(0, 1.5f);
    EXPECT_EQ(equate.Evaluate(), TEquateValue(1.5));
    EXPECT_FALSE(equate.SetVariableByIndex(1, 2.5));
}

} // namespace
