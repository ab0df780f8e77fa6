// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nEquate.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "base/NumberFormat.h"
#include "base/nEquate_codes.h"

using namespace equate;

namespace {

using Kind = TEquateValue::Kind;

// Operators in the order in which they are replaced: "<>" before "<" and ">", ">=" and "<="
// before "=", ">" and "<".
struct OperatorWord {
    // The blanks around " AND " and the other words are part of the match, so names such as BAND
    // or ORDER are not cut apart.
    std::string_view written;
    Operator code;
};
constexpr std::array<OperatorWord, 16> kOperators{{
    {"<>", OperatorUnequal},
    {"+", OperatorAdd},
    {"-", OperatorSubtract},
    {">=", OperatorAtLeast},
    {"<=", OperatorAtMost},
    {"=", OperatorEqual},
    {"*", OperatorMultiply},
    {"/", OperatorDivide},
    {">", OperatorGreater},
    {"<", OperatorLess},
    {" AND ", OperatorAnd},
    {" OR ", OperatorOr},
    {" XOR ", OperatorXor},
    {" NOT ", OperatorAndNot},
    {" LEAST ", OperatorLeast},
    {" GREATEST ", OperatorGreatest},
}};

struct FunctionWord {
    std::string_view name;
    Function function;
};
constexpr std::array<FunctionWord, 14> kFunctions{{
    {"SQR", FunctionSqr},
    {"SQRT", FunctionSqrt},
    {"SIN", FunctionSin},
    {"COS", FunctionCos},
    {"TAN", FunctionTan},
    {"ARCCOS", FunctionArccos},
    {"ARCSIN", FunctionArcsin},
    {"ARCTAN", FunctionArctan},
    {"ABS", FunctionAbs},
    {"LOG", FunctionLog},
    {"ANTILOG", FunctionAntilog},
    {"TRUNC", FunctionTrunc},
    {"FRAC", FunctionFrac},
    {"ROUND", FunctionRound},
}};

Function FunctionOfName(const std::string& name) {
    for (const FunctionWord& word : kFunctions)
        if (word.name == name)
            return word.function;
    return FunctionNone;
}

constexpr char kQuote = '"';

char UpperLetter(char character) {
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
}

// Only a to z change, so the bytes of other characters pass through and the length stays the same.
// SetVariable uses the same letter rule, so that both spell a name alike.
std::string UpperOutsideQuotes(const std::string& text) {
    std::string result = text;
    bool quoted = false;
    for (char& character : result) {
        if (character == kQuote)
            quoted = !quoted;
        else if (!quoted)
            character = UpperLetter(character);
    }
    return result;
}

// Replaces every occurrence of the word outside double quotes by ",#code,". Texts in quotes
// are the user's literal texts: a minus or a comma in them is no operator.
std::string ReplaceOutsideQuotes(const std::string& text, std::string_view word, int code) {
    // The replacement holds only commas, "#" and the digits of the code, so no later pass finds an
    // operator in it. This needs codes that are not negative: a "-" would itself be replaced.
    const std::string replacement = ",#" + std::to_string(code) + ",";
    std::string result;
    result.reserve(text.size() + 8);
    bool quoted = false;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == kQuote) {
            quoted = !quoted;
        } else if (!quoted && text.compare(i, word.size(), word) == 0) {
            result += replacement;
            i += word.size();
            continue;
        }
        result += text[i++];
    }
    return result;
}

// Drops blanks and control characters outside double quotes.
std::string RemoveBlanks(const std::string& text) {
    // Has to run after the operators are replaced, since " AND " is found by its blanks. The cast
    // to unsigned char keeps bytes above 127, which a signed char would put below the blank.
    std::string result;
    result.reserve(text.size());
    bool quoted = false;
    for (char character : text) {
        if (character == kQuote)
            quoted = !quoted;
        else if (!quoted && static_cast<unsigned char>(character) <= ' ')
            continue;
        result += character;
    }
    return result;
}

bool HoldsEmptyBrackets(const std::string& text) {
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kQuote)
            quoted = !quoted;
        else if (!quoted && text[i] == '(' && i + 1 < text.size() && text[i + 1] == ')')
            return true;
    }
    return false;
}

// The next comma-separated item from pos on; commas inside double quotes belong to the item.
// A trailing comma gives no further item.
std::string NextItem(const std::string& text, size_t& pos) {
    // For "A,!1" the first call returns "A" and sets pos to 2, the second returns "!1" and sets
    // pos to 4, the end. Two commas in a row give an empty item.
    bool quoted = false;
    size_t end = pos;
    while (end < text.size() && (quoted || text[end] != ',')) {
        if (text[end] == kQuote)
            quoted = !quoted;
        ++end;
    }
    std::string item = text.substr(pos, end - pos);
    pos = end < text.size() ? end + 1 : end;
    return item;
}

bool ReadsAsWholeNumber(std::string_view text, int& value) {
    if (text.empty())
        return false;
    // std::from_chars takes no leading blank or "+", and the pointer test rejects anything left
    // over, so "12A" fails. A number too large for int fails through the error code. A minus sign
    // is read, so the caller has to rule out a negative index.
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// A 32-bit integer literal: decimal, or hexadecimal after "$" or "0x". A bare "x" prefix is not
// taken, so that names such as X1 or XB stay variable names.
bool ReadsAsInteger(const std::string& text, int32_t& value) {
    size_t first = 0;
    while (first < text.size() && text[first] == ' ')
        ++first;
    if (first < text.size() && (text[first] == '+' || text[first] == '-'))
        ++first;
    if (first < text.size() && (text[first] == 'x' || text[first] == 'X'))
        return false;
    return ParseInteger(text, value);
}

const std::string& EmptyText() {
    // Static, because Text() returns a reference and a local string would be gone by then.
    static const std::string empty;
    return empty;
}

} // namespace

// The value arithmetic of the evaluator. Both operands are given with the operand written on
// the left first; the result replaces the right-hand value, which is the value of the group so
// far in right-to-left evaluation.
struct EquateOperations {
    // The kinds that take part in exact 64-bit arithmetic. An Empty value counts as 0 and a
    // boolean as 1 or 0, so TRUE + TRUE gives the integer 2.
    static bool Integral(Kind kind) {
        return kind == Kind::Empty || kind == Kind::Integer || kind == Kind::Boolean;
    }

    static int64_t IntegralOf(const TEquateValue& value) {
        switch (value.m_kind) {
        case Kind::Integer:
            return value.m_integer;
        case Kind::Boolean:
            return value.m_boolean ? 1 : 0;
        default:
            return 0;
        }
    }

    static bool Textual(const TEquateValue& value) {
        return value.m_kind == Kind::Text || value.m_kind == Kind::Empty;
    }

    static void Arithmetic(int code, const TEquateValue& left, TEquateValue& value) {
        const Kind leftKind = left.m_kind;
        const Kind rightKind = value.m_kind;
        if (leftKind == Kind::Real && rightKind == Kind::Real) {
            const double x = left.m_real;
            const double y = value.m_real;
            value.m_real = Checked(code == OperatorAdd        ? x + y
                                   : code == OperatorSubtract ? x - y
                                                              : x * y,
                                   x, y);
            return;
        }
        if (Integral(leftKind) && Integral(rightKind)) {
            const int64_t x = IntegralOf(left);
            const int64_t y = IntegralOf(value);
            int64_t result = 0;
            bool overflow = false;
            if (code == OperatorAdd)
                overflow = __builtin_add_overflow(x, y, &result);
            else if (code == OperatorSubtract)
                overflow = __builtin_sub_overflow(x, y, &result);
            else
                overflow = __builtin_mul_overflow(x, y, &result);
            // When the 64-bit result overflows, it is worked out again below with reals:
            // 9223372036854775807 + 1 becomes about 9.22E18 instead of wrapping round.
            if (!overflow) {
                value.SetInteger(result);
                return;
            }
        }
        const double x = left.AsReal();
        const double y = value.AsReal();
        const double result = Checked(code == OperatorAdd        ? x + y
                                      : code == OperatorSubtract ? x - y
                                                                 : x * y,
                                      x, y);
        // A date moved by a number stays a date; the difference of two dates is a number of days.
        bool date = false;
        if (code == OperatorAdd)
            date = leftKind == Kind::Date || rightKind == Kind::Date;
        else if (code == OperatorSubtract)
            date = leftKind == Kind::Date && rightKind != Kind::Date;
        if (date)
            value.SetDate(result);
        else
            value.SetReal(result);
    }

    static void Add(const TEquateValue& left, TEquateValue& value) {
        // Two text values are joined, so "3" + "4" gives "34", while a text beside a number is
        // read as a number, so "3" + 4 gives 7. Two Empty values go to Arithmetic and give the
        // integer 0.
        if ((left.m_kind == Kind::Text || value.m_kind == Kind::Text) && Textual(left) && Textual(value)) {
            if (value.m_kind == Kind::Text)
                value.m_text.insert(0, left.Text());
            else
                value.m_text = left.m_text;
            value.m_kind = Kind::Text;
            return;
        }
        Arithmetic(1, left, value);
    }

    static bool EqualsZero(const TEquateValue& value) {
        switch (value.m_kind) {
        case Kind::Empty:
            return true;
        case Kind::Integer:
            return value.m_integer == 0;
        case Kind::Boolean:
            return !value.m_boolean;
        case Kind::Real:
        case Kind::Date:
            return value.m_real == 0;
        case Kind::Text:
            return value.AsReal() == 0;
        }
        return false;
    }

    static void Divide(const TEquateValue& left, TEquateValue& value) {
        // Division by a value equal to 0 keeps that value: the result is 0.
        if (EqualsZero(value))
            return;
        // The quotient is real even for two integers: 7 / 2 gives 3.5 and 6 / 2 the real 3.
        const double x = left.AsReal();
        const double y = value.AsReal();
        value.SetReal(Checked(x / y, x, y));
    }

    // Negative, zero or positive as left is below, equal to or above right.
    static int Compare(const TEquateValue& left, const TEquateValue& right) {
        // The kinds decide how values are compared. Two texts compare character by character, so
        // "10" is below "9"; a text and a number compare as numbers, so "10" is above 9. Integers
        // are compared as int64_t, because a double cannot tell apart all whole numbers above
        // 2^53.
        if (left.m_kind == Kind::Real && right.m_kind == Kind::Real)
            return (left.m_real > right.m_real) - (left.m_real < right.m_real);
        if ((left.m_kind == Kind::Text || right.m_kind == Kind::Text) && Textual(left) && Textual(right)) {
            const int order = left.Text().compare(right.Text());
            return (order > 0) - (order < 0);
        }
        if (Integral(left.m_kind) && Integral(right.m_kind)) {
            const int64_t x = IntegralOf(left);
            const int64_t y = IntegralOf(right);
            return (x > y) - (x < y);
        }
        const double x = left.AsReal();
        const double y = right.AsReal();
        return (x > y) - (x < y);
    }

    // AND, OR, XOR and NOT (left and not right): logical for two booleans, bitwise otherwise.
    static void Logic(int code, const TEquateValue& left, TEquateValue& value) {
        if (left.m_kind == Kind::Boolean && value.m_kind == Kind::Boolean) {
            const bool x = left.m_boolean;
            const bool y = value.m_boolean;
            value.m_boolean = code == OperatorAnd   ? x && y
                              : code == OperatorOr  ? x || y
                              : code == OperatorXor ? x != y
                                                    : x && !y;
            return;
        }
        // Comparisons give the integers 1 and 0, and on these the bitwise forms agree with the
        // logical ones. For other integers the bits count: 3 AND 5 is 1, and 6 NOT 3 is 4. Reals,
        // dates and texts are rounded by AsInteger first.
        const int64_t x = left.AsInteger();
        const int64_t y = value.AsInteger();
        value.SetInteger(code == OperatorAnd   ? x & y
                         : code == OperatorOr  ? x | y
                         : code == OperatorXor ? x ^ y
                                               : x & ~y);
    }

    // Empty, Boolean and Date are left out, as NumberOf reads m_integer for whatever is not Real.
    static bool Numeric(Kind kind) { return kind == Kind::Real || kind == Kind::Integer; }
    static double NumberOf(const TEquateValue& value) {
        return value.m_kind == Kind::Real ? value.m_real : static_cast<double>(value.m_integer);
    }

    // The common case of a pixel or cell formula: two numbers of which one at least is real.
    __attribute__((always_inline)) static bool CombineReals(int code, const TEquateValue& left,
                                                            TEquateValue& value) {
        const double x = NumberOf(left);
        const double y = NumberOf(value);
        // These cases give the same results as CombineValues, without its tests of kinds, so a
        // change to one has to be made in the other. The remaining operators return false with the
        // value untouched.
        switch (code) {
        case OperatorAdd:
            value.SetReal(Checked(x + y, x, y));
            return true;
        case OperatorSubtract:
            value.SetReal(Checked(x - y, x, y));
            return true;
        case OperatorMultiply:
            value.SetReal(Checked(x * y, x, y));
            return true;
        case OperatorDivide:
            if (y != 0)
                value.SetReal(Checked(x / y, x, y));
            return true;
        case OperatorAtLeast:
        case OperatorAtMost:
        case OperatorEqual:
        case OperatorGreater:
        case OperatorLess:
        case OperatorUnequal:
            value.SetInteger(Comparison(code, (x > y) - (x < y)) ? 1 : 0);
            return true;
        default:
            return false;
        }
    }

    __attribute__((always_inline)) static void Combine(int code, const TEquateValue& left,
                                                       TEquateValue& value) {
        // Two integers do not qualify, since they need the 64-bit precision and overflow handling
        // of Arithmetic. The short test is inlined into the evaluation loop, and the long switch
        // is kept out of line.
        if (Numeric(left.m_kind) && Numeric(value.m_kind) &&
            (left.m_kind == Kind::Real || value.m_kind == Kind::Real) && CombineReals(code, left, value))
            return;
        CombineValues(code, left, value);
    }

    __attribute__((noinline)) static void CombineValues(int code, const TEquateValue& left,
                                                        TEquateValue& value) {
        switch (code) {
        case OperatorAdd:
            Add(left, value);
            return;
        case OperatorSubtract:
        case OperatorMultiply:
            Arithmetic(code, left, value);
            return;
        case OperatorDivide:
            Divide(left, value);
            return;
        case OperatorAtLeast:
        case OperatorAtMost:
        case OperatorEqual:
        case OperatorGreater:
        case OperatorLess:
        case OperatorUnequal:
            value.SetInteger(Comparison(code, Compare(left, value)) ? 1 : 0);
            return;
        case OperatorAnd:
        case OperatorOr:
        case OperatorXor:
        case OperatorAndNot:
            Logic(code, left, value);
            return;
        case OperatorLeast:
        case OperatorGreatest: {
            const double x = left.AsReal();
            const double y = value.AsReal();
            value.SetReal(code == OperatorLeast ? std::min(x, y) : std::max(x, y));
            return;
        }
        default:
            // A code that is no known operator drops the value so far and keeps the left operand.
            value.Assign(left);
            return;
        }
    }
};

// ---- values

TEquateValue TEquateValue::Date(TDateTime date) {
    TEquateValue value;
    value.SetDate(date);
    return value;
}

int32_t TEquateValue::TypeCode() const {
    switch (m_kind) {
    case Kind::Empty:
        return EquateTypeEmpty;
    case Kind::Integer:
        return EquateTypeInteger;
    case Kind::Real:
        return EquateTypeReal;
    case Kind::Date:
        return EquateTypeDate;
    case Kind::Boolean:
        return EquateTypeBoolean;
    case Kind::Text:
        return EquateTypeText;
    }
    return EquateTypeEmpty;
}

double TEquateValue::OtherAsReal() const {
    switch (m_kind) {
    case Kind::Empty:
        return 0;
    case Kind::Integer:
        return static_cast<double>(m_integer);
    case Kind::Real:
    case Kind::Date:
        return m_real;
    case Kind::Boolean:
        return m_boolean ? 1 : 0;
    case Kind::Text: {
        double value = 0;
        // Such a text is found out only when it is used, so the failure comes as an exception and
        // not through Valid and ErrorText.
        if (!ParseReal(m_text, value))
            throw EEquateError("'" + m_text + "' is not a number");
        return value;
    }
    }
    return 0;
}

int64_t TEquateValue::AsInteger() const {
    switch (m_kind) {
    case Kind::Empty:
        return 0;
    case Kind::Integer:
        return m_integer;
    case Kind::Boolean:
        return m_boolean ? 1 : 0;
    default: {
        // std::nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2
        // and 3.5 gives 4. The range test below is written as a negation so that a NaN, which is
        // not below anything, throws as well instead of reaching the cast.
        const double rounded = std::nearbyint(AsReal());
        // 2^63: the first real that no longer fits.
        if (!(std::fabs(rounded) < 9223372036854775808.0))
            throw EEquateError("Integer overflow");
        return static_cast<int64_t>(rounded);
    }
    }
}

const std::string& TEquateValue::Text() const {
    return m_kind == Kind::Text ? m_text : EmptyText();
}

// Stricter than Compare: the kinds have to match, so the integer 1 and the real 1 are unequal here
// but equal in a formula.
bool TEquateValue::operator==(const TEquateValue& other) const {
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Empty:
        return true;
    case Kind::Integer:
        return m_integer == other.m_integer;
    case Kind::Real:
    case Kind::Date:
        return m_real == other.m_real;
    case Kind::Boolean:
        return m_boolean == other.m_boolean;
    case Kind::Text:
        return m_text == other.m_text;
    }
    return false;
}

// ---- the evaluator

void TEquate::Clear() {
    Groups.clear();
    Variables.clear();
    Constants.clear();
    m_items.clear();
    m_functions.clear();
    m_steps.clear();
    m_order.clear();
    m_flat.Reset();
}

int TEquate::AddVariable(const std::string& name, int32_t typeCode) {
    // Names are compared exactly with the items of a formula, which Parse has put in capitals, so
    // a declared name must be in capitals to be found. ResolveItems stores the returned index in
    // its items.
    variableRec variable;
    variable.Name = name;
    variable.IsConstant = 0;
    variable.ValueType = typeCode;
    Variables.push_back(std::move(variable));
    return static_cast<int>(Variables.size()) - 1;
}

void TEquate::Fail(const std::string& message) {
    Valid = false;
    ErrorText = message;
}

void TEquate::Parse(const std::string& formula) {
    // An empty formula is not valid but still leaves one group without items, for which
    // EvaluateGeneral gives 0.
    Valid = !formula.empty();
    ErrorText.clear();
    Expression = formula;
    // Group 0 keeps the result kind of an earlier parse: without type checks none is computed.
    const int32_t previousKind = Groups.empty() ? EquateResultBoolean : Groups[0].ResultKind;
    Groups.assign(1, expressionRec{});
    Groups[0].ResultKind = previousKind;
    // With DeclaredOnly the variables are declared before the parse and kept. Otherwise each parse
    // starts afresh and adds the names it meets, so values set earlier are gone and SetVariable
    // has to be called after Parse.
    if (!DeclaredOnly)
        Variables.clear();
    Constants.clear();
    m_items.assign(1, {});
    m_functions.assign(1, FunctionNone);
    m_steps.clear();
    m_order.clear();
    if (!Valid) {
        Compile();
        return;
    }

    // The order matters: capitals first, because the operator words are written in capitals, and
    // blanks last, because those words include theirs. With c for the code of ">=", "sqrt(x) >= 2"
    // becomes "SQRT(X) ,#c, 2", then "SQRT(X),#c,2", and ExtractGroups makes "!1,#c,2" of it, with
    // "X" as the text of group 1.
    std::string text = UpperOutsideQuotes(formula);
    for (const OperatorWord& word : kOperators)
        text = ReplaceOutsideQuotes(text, word.written, word.code);
    text = RemoveBlanks(text);
    if (HoldsEmptyBrackets(text))
        Fail("Brackets cannot be empty");

    // ExtractGroups appends to Groups and may move its storage. The assignment works because C++17
    // evaluates the right side before `Groups[0]`.
    Groups[0].Text = ExtractGroups(text);
    // The number of groups is final only now, and both lists must match it, as Compile indexes
    // them by group.
    m_items.assign(Groups.size(), {});
    m_functions.assign(Groups.size(), FunctionNone);
    for (size_t group = 0; group < Groups.size(); ++group) {
        m_functions[group] = FunctionOfName(Groups[group].FunctionName);
        ResolveItems(group);
    }

    if (DeclaredOnly && Valid) {
        // From the last group down, so that inner groups have their ResultKind before CheckTypes
        // looks at it for the group around them. An unknown word before a bracket is rejected only
        // in this branch.
        for (size_t group = Groups.size(); group-- > 0 && Valid;) {
            Groups[group].ResultKind = CheckTypes(group);
            if (Valid && !Groups[group].FunctionName.empty() && m_functions[group] == FunctionNone)
                Fail("Invalid prefix to a bracket");
        }
    }
    if (Valid) {
        const int32_t kind = Groups[0].ResultKind;
        if (kind < 0 || kind > 255 || AllowedResults.count(kind) == 0)
            Fail("Invalid result type");
    }
    Compile();
}

void TEquate::Compile() {
    m_steps.clear();
    m_order.clear();
    m_flat.Reset();
    // Groups go in falling index order, inner before outer, and the items of each from right to
    // left, with no operator precedence. For "A-B*C" the steps are: load C, multiply B by it,
    // subtract that from A. So 2*3+4 gives 2*(3+4) = 14, and 10-4-3 gives 10-(4-3) = 9; brackets
    // are needed for another order.
    for (size_t group = Groups.size(); group-- > 0;) {
        CompiledGroup compiled{group, m_steps.size(), 0, m_functions[group]};
        const std::vector<Item>& items = m_items[group];
        int pending = OperatorNone;
        for (size_t i = items.size(); i-- > 0;) {
            if (items[i].source == Item::Source::Operator) {
                // Going leftwards, an operator is met before its left operand, so it is held until
                // that operand is reached. In a valid formula the first step of a group therefore
                // has OperatorNone and just loads its value.
                pending = items[i].index;
                continue;
            }
            m_steps.push_back({pending, items[i].source, items[i].index});
            pending = OperatorNone;
        }
        compiled.count = m_steps.size() - compiled.first;
        m_order.push_back(compiled);
    }
}

// Replaces each outermost bracket by "!" and the index of a new group, then calls itself for what
// was inside. "(A,#c,(B))" becomes "!1": group 1 is appended first, then the recursive call
// appends group 2 with the text "B" and returns "A,#c,!2", the text of group 1.
std::string TEquate::ExtractGroups(const std::string& text) {
    std::string topLevel;
    std::string groupText;
    std::string word; // the letters written just before the current character
    size_t openGroup = 0;
    int depth = 0;
    bool quoted = false;
    for (char character : text) {
        if (depth == 0) {
            if (character == kQuote)
                quoted = !quoted;
            if (!quoted && character == '(') {
                Groups.push_back(expressionRec{});
                openGroup = Groups.size() - 1;
                if (!word.empty()) {
                    // The word is the tail of topLevel, as its letters were added to both, so
                    // shortening by its length removes exactly the function name. Other characters
                    // empty the word, so only letters directly before the bracket count.
                    topLevel.resize(topLevel.size() - word.size());
                    Groups[openGroup].FunctionName = word;
                }
                topLevel += "!" + std::to_string(openGroup);
                groupText = "(";
                depth = 1;
                word.clear();
                continue;
            }
            topLevel += character;
            if (!quoted && character >= 'A' && character <= 'Z')
                word += character;
            else
                word.clear();
            continue;
        }
        groupText += character;
        if (character == kQuote)
            quoted = !quoted;
        else if (!quoted && character == '(')
            ++depth;
        else if (!quoted && character == ')')
            --depth;
        if (depth == 0) {
            // The group's own groups are appended after it, so inner groups always get higher
            // indices than the group that holds them.
            const std::string inner = ExtractGroups(groupText.substr(1, groupText.size() - 2));
            // openGroup is an index and not a reference, because the recursive call appends to
            // Groups and may move them.
            Groups[openGroup].Text = inner;
        }
    }
    // An unbalanced bracket stays inside the group's text, where it ends up in an item.
    if (depth > 0)
        Groups[openGroup].Text = groupText;
    return topLevel;
}

void TEquate::ResolveItems(size_t group) {
    const std::string text = Groups[group].Text;
    std::string resolved;
    std::vector<Item>& items = m_items[group];
    items.clear();
    // Operands and operators must alternate, operand first: `any` tells that an item has been
    // read, `lastWasOperator` which sort it was.
    bool any = false;
    bool lastWasOperator = false;
    size_t pos = 0;
    while (Valid && pos < text.size()) {
        const std::string item = NextItem(text, pos);
        Item parsed{};
        if (!item.empty() && item[0] == '#') {
            if (!any)
                Fail("The first item in an expression cannot be an operator");
            else if (lastWasOperator)
                Fail("Expression cannot have two consecutive operators");
            int code = 0;
            if (!ReadsAsWholeNumber(std::string_view(item).substr(1), code))
                code = 0;
            parsed = {Item::Source::Operator, code};
            lastWasOperator = true;
        } else {
            if (any && !lastWasOperator) {
                Fail("Expression cannot have two consecutive variables or constants");
            } else if (!item.empty() && item[0] == '!') {
                // Only a group made by this parse, inside this one, can be referred to: a typed
                // "!9" must not read a group that does not exist.
                int index = 0;
                // The index must be above that of the group itself, which rules out circles and
                // fits the falling order of Compile. An operand written right after a bracket ends
                // up in the same item: "(A)B" gives "!1B" and "(A)(B)" gives "!1!2", which do not
                // read as an index and fail.
                if (ReadsAsWholeNumber(std::string_view(item).substr(1), index) &&
                    index > static_cast<int>(group) && index < static_cast<int>(Groups.size()))
                    parsed = {Item::Source::Group, index};
                else
                    Fail("Missing operator");
            } else {
                // Literals are tried before names, so a variable called YES, or one that reads as
                // a number, cannot be reached from a formula. Single quotes mark a text too, but
                // only double quotes kept it from being changed earlier: 'abc' arrives as 'ABC'.
                double real = 0;
                int32_t integer = 0;
                if (item == "TRUE" || item == "FALSE" || item == "YES" || item == "NO" ||
                    (!item.empty() && (item[0] == kQuote || item[0] == '\'')) || ParseReal(item, real) ||
                    ReadsAsInteger(item, integer)) {
                    parsed = {Item::Source::Constant, AddConstant(item)};
                } else {
                    int found = -1;
                    for (size_t i = Variables.size(); i-- > 0;) {
                        if (Variables[i].Name == item) {
                            found = static_cast<int>(i);
                            break;
                        }
                    }
                    // Without DeclaredOnly an unknown name becomes a new variable of type Empty,
                    // which later uses of the name find. With it, found stays -1, and the test of
                    // Valid below keeps that index out of the items.
                    if (found < 0) {
                        if (DeclaredOnly)
                            Fail("variable '" + item + "' not found");
                        else
                            found = AddVariable(item, EquateTypeEmpty);
                    }
                    parsed = {Item::Source::Variable, found};
                }
            }
            lastWasOperator = false;
        }
        any = true;
        if (!Valid)
            break;
        // Indexed by Item::Source, so the characters must stand in the order of that enumeration.
        static constexpr char kPrefixes[] = {'#', '!', '@', '^'};
        if (!resolved.empty())
            resolved += ',';
        resolved += kPrefixes[static_cast<int>(parsed.source)];
        resolved += std::to_string(parsed.index);
        items.push_back(parsed);
    }
    // "A+" has become "A,#c,", whose trailing comma gives no further item, so the operator is the
    // last one seen.
    if (Valid && any && lastWasOperator)
        Fail("The final term cannot be an operator");
    Groups[group].Text = resolved;
}

int TEquate::AddConstant(std::string item) {
    if (item == "YES")
        item = "TRUE";
    else if (item == "NO")
        item = "FALSE";
    else if (!item.empty() && (item[0] == kQuote || item[0] == '\'')) {
        // The quotes go before the kind is chosen below, so "12" in quotes still becomes the
        // integer 12. A quoted YES stays a text, because the exchange for TRUE is tested on the
        // item with its quotes. A missing closing quote is accepted.
        const char quote = item[0];
        item.erase(0, 1);
        if (!item.empty() && item.back() == quote)
            item.pop_back();
    }
    variableRec constant;
    constant.Name = item;
    constant.IsConstant = 1;
    // Integer is tried before real, so 5 takes part in exact 64-bit arithmetic. A decimal number
    // too large for 32 bits is left to ParseReal, and what neither reads is a text.
    int32_t integer = 0;
    double real = 0;
    if (item == "TRUE" || item == "FALSE")
        constant.Value = TEquateValue(item == "TRUE");
    else if (ReadsAsInteger(item, integer))
        constant.Value = TEquateValue(static_cast<int>(integer));
    else if (ParseReal(item, real))
        constant.Value = TEquateValue(real);
    else
        constant.Value = TEquateValue(item);
    constant.ValueType = constant.Value.TypeCode();
    Constants.push_back(std::move(constant));
    return static_cast<int>(Constants.size()) - 1;
}

namespace {

// Tells whether the operator suits the result kind and the type of the group's first operand; the
// types of later operands are not looked at. A kind other than boolean or number is treated as
// text, where only joining is allowed.
bool OperatorAllowed(int32_t kind, int32_t firstType, int code) {
    auto among = [code](std::initializer_list<int> codes) {
        for (int allowed : codes)
            if (allowed == code)
                return true;
        return false;
    };
    const bool number = firstType == EquateTypeInteger || firstType == EquateTypeReal;
    if (kind == EquateResultBoolean) {
        if (number)
            return among({OperatorAtLeast, OperatorAtMost, OperatorEqual, OperatorGreater, OperatorLess,
                          OperatorUnequal});
        if (firstType == EquateTypeBoolean)
            return among(
                {OperatorEqual, OperatorAnd, OperatorOr, OperatorXor, OperatorAndNot, OperatorUnequal});
        if (firstType == EquateTypeText)
            return among({OperatorEqual, OperatorUnequal});
        return false;
    }
    if (kind == EquateResultNumber) {
        if (number)
            return among({OperatorAdd, OperatorSubtract, OperatorMultiply, OperatorDivide, OperatorLeast,
                          OperatorGreatest});
        if (firstType == EquateTypeDate)
            return among({OperatorAdd, OperatorSubtract});
        if (firstType == EquateTypeBoolean)
            return among(
                {OperatorEqual, OperatorAnd, OperatorOr, OperatorXor, OperatorAndNot, OperatorUnequal});
        return false;
    }
    return firstType == EquateTypeText && code == OperatorAdd;
}

} // namespace

int32_t TEquate::CheckTypes(size_t group) {
    const std::vector<Item>& items = m_items[group];
    // One comparison or logical operator makes the whole group boolean. Otherwise a text variable
    // makes it text, and without one it is a number. A constant or a bracket in first place leaves
    // firstType at real.
    int32_t kind = EquateResultNumber;
    int32_t firstType = EquateTypeReal;
    for (const Item& item : items) {
        if (item.source != Item::Source::Operator)
            continue;
        switch (item.index) {
        case OperatorAtLeast:
        case OperatorAtMost:
        case OperatorEqual:
        case OperatorGreater:
        case OperatorLess:
        case OperatorAnd:
        case OperatorOr:
        case OperatorXor:
        case OperatorAndNot:
        case OperatorUnequal:
            kind = EquateResultBoolean;
            break;
        default:
            break;
        }
    }
    if (kind == EquateResultNumber) {
        for (const Item& item : items)
            if (item.source == Item::Source::Variable && Variables[item.index].ValueType == EquateTypeText)
                kind = EquateResultText;
    }
    // A bracketed comparison gives the integer 1 or 0, which is both a number and a truth value:
    // (A > 5) AND (B < 3) must pass as well as (A > 5) + (B < 3).
    bool truthGroup = false;
    // A bracket with a function before it does not count as a truth value, since EvaluateGeneral
    // turns its result into a real.
    if (!items.empty()) {
        const Item& first = items.front();
        if (first.source == Item::Source::Variable)
            firstType = Variables[first.index].ValueType;
        else if (first.source == Item::Source::Group)
            truthGroup = Groups[first.index].ResultKind == EquateResultBoolean &&
                         Groups[first.index].FunctionName.empty();
    }
    for (const Item& item : items) {
        if (item.source != Item::Source::Operator)
            continue;
        // With a numeric A, "A=5 AND B=3" fails here, as AND is not allowed after a number; "(A=5)
        // AND (B=3)" passes through truthGroup.
        if (OperatorAllowed(kind, firstType, item.index) ||
            (truthGroup && OperatorAllowed(kind, EquateTypeBoolean, item.index)))
            continue;
        if (kind == EquateResultBoolean)
            Fail("Invalid operator for a boolean result");
        else if (kind == EquateResultNumber)
            Fail("Invalid operator for a numeric result");
        else
            Fail("Invalid operator for text variable");
        break;
    }
    return kind;
}

bool TEquate::SetVariable(const std::string& name, const TEquateValue& value) {
    // EvaluateGeneral reads the variables by index each time, so a value can be changed between
    // its runs without a new parse. The result is false, and nothing changes, when no variable has
    // the name.
    std::string upper = name;
    for (char& character : upper)
        character = UpperLetter(character);
    for (variableRec& variable : Variables) {
        if (variable.Name == upper) {
            variable.Value = value;
            return true;
        }
    }
    return false;
}

void TEquate::CombineStep(int code, const TEquateValue& left, TEquateValue& value) {
    // OperatorNone marks the operand that starts a group, so there is nothing yet to combine it
    // with.
    if (code == OperatorNone)
        value.Assign(left);
    else
        EquateOperations::Combine(code, left, value);
}

TEquateValue TEquate::EvaluateGeneral() {
    m_flat.GroupsWritten();
    if (Groups.empty())
        return {};
    // Inner groups have higher indices, so they are ready before the groups that use them.
    for (const CompiledGroup& compiled : m_order) {
        TEquateValue& value = Groups[compiled.group].Value;
        // Clears the result of an earlier run and gives a group without steps the value 0.
        value.SetInteger(0);
        // For "2*(A+1)" with A = 3, group 1 loads 1 and adds 3 to get 4; group 0 then loads that 4
        // and multiplies by 2 to get 8. The operand is not the value being written, as a group
        // refers only to groups of higher index.
        const Step* step = m_steps.data() + compiled.first;
        const Step* const end = step + compiled.count;
        for (; step != end; ++step) {
            const size_t index = static_cast<size_t>(step->index);
            const TEquateValue& operand = step->source == Item::Source::Variable   ? Variables[index].Value
                                          : step->source == Item::Source::Constant ? Constants[index].Value
                                                                                   : Groups[index].Value;
            if (step->code == OperatorNone)
                value.Assign(operand);
            else
                EquateOperations::Combine(step->code, operand, value);
        }
        // The function applies once, to the finished group, and its result is real whatever the
        // operands were.
        if (compiled.function != FunctionNone)
            value.SetReal(ApplyFunction(compiled.function, value.AsReal()));
    }
    return Groups[0].Value;
}

bool TEquate::EvaluateBoolean() {
    // Only a result of exactly 1 is true, so 2 and 0.5 are both false.
    const TEquateValue value = Evaluate();
    switch (value.ValueKind()) {
    case TEquateValue::Kind::Empty:
        return false;
    case TEquateValue::Kind::Text: {
        double number = 0;
        // Parsed here and not through AsReal, which would throw for a text that is no number; such
        // a text just gives false.
        return ParseReal(value.Text(), number) && number == 1;
    }
    default:
        return value.AsReal() == 1;
    }
}
