// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nEquate_flat.h"

#include <algorithm>
#include <cmath>

#include "base/nEquate.h"
#include "base/nEquate_codes.h"

using namespace equate;

namespace {

using Kind = TEquateValue::Kind;

// Integer variables are read by the program while they stay within plus or minus 2^26, so that
// sums and a product of two stay exact in a double and can never overflow 64 bits as the
// general path's integers could; outside that range the general path evaluates.
constexpr int kInputBits = 26;
constexpr int64_t kInputLimit = int64_t{1} << kInputBits;
// The widest integer a double holds exactly.
constexpr int kExactBits = 53;
// Kinds of variables that change between evaluations more often than this leave the formula
// to the general path instead of building programs over and over.
constexpr int kMostBuilds = 8;
// Operation codes beside the operator codes: the product of two integers, kept from the real -0
// that 0 times a negative number gives, since the integer 0 has no sign; and each function, as
// kCodeFunction plus its code.
constexpr uint8_t kCodeIntegerMultiply = 99;
constexpr uint8_t kCodeFunction = 100;
// Operands that are the value the operation before computed.
constexpr uint8_t kLeftFresh = 1;
constexpr uint8_t kRightFresh = 2;

// The smallest b with -2^b <= value < 2^b.
int BitsOf(int64_t value) {
    uint64_t magnitude = value < 0 ? ~static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    int bits = 0;
    for (; magnitude != 0; magnitude >>= 1)
        ++bits;
    return bits;
}

bool IsComparison(int code) {
    return code == OperatorAtLeast || code == OperatorAtMost || code == OperatorEqual ||
           code == OperatorGreater || code == OperatorLess || code == OperatorUnequal;
}

bool IsLogic(int code) {
    return code == OperatorAnd || code == OperatorOr || code == OperatorXor || code == OperatorAndNot;
}

// Codes that combine two values; every other code takes the left value as it is.
bool Combines(int code) {
    return code == OperatorAdd || code == OperatorSubtract || code == OperatorMultiply ||
           code == OperatorDivide || code == OperatorLeast || code == OperatorGreatest ||
           IsComparison(code) || IsLogic(code);
}

} // namespace

// Where the program keeps a real: a slot of its own, the real of a variable or of a group.
struct FlatPlace {
    enum Where : uint8_t { Slot, Variable, Group };
    Where where = Slot;
    int32_t index = -1;
    bool operator==(const FlatPlace& other) const { return where == other.where && index == other.index; }
};

// An operation while the program is built, with places in place of addresses.
struct FlatOperation {
    uint8_t code;
    FlatPlace target;
    FlatPlace left;
    FlatPlace right;
};

// What the builder knows of a value: a constant, or a place holding a real or an integer of at
// most `bits` bits.
struct FlatTerm {
    bool constant = true;
    TEquateValue value; // when constant
    bool integer = true;
    int bits = 0;
    FlatPlace place;
};

class EquateFlatProgram::Builder {
public:
    Builder(EquateFlatProgram& program, TEquate& equate) : m_program(program), m_equate(equate) {}

    // Builds the operations for the kinds of m_program.m_inputs; false when the formula needs
    // the general path.
    bool Build() {
        m_groups.assign(m_equate.Groups.size(), FlatTerm{});
        for (const TEquate::CompiledGroup& compiled : m_equate.m_order) {
            FlatTerm value;
            value.value.SetInteger(0);
            const size_t firstOperation = m_operations.size();
            const FlatPlace temporary = NewSlot(0);
            const TEquate::Step* step = m_equate.m_steps.data() + compiled.first;
            for (const TEquate::Step* end = step + compiled.count; step != end; ++step) {
                FlatTerm operand;
                if (!Operand(*step, operand) || !Combine(step->code, operand, value, temporary))
                    return false;
            }
            if (compiled.function != FunctionNone && !Function(compiled.function, value, temporary))
                return false;
            const int32_t group = static_cast<int32_t>(compiled.group);
            TEquateValue& groupValue = m_equate.Groups[compiled.group].Value;
            if (value.constant) {
                m_program.m_constantGroups.push_back({&groupValue, value.value});
            } else if (!value.integer && value.place == temporary) {
                // A real computed here is computed straight into the group's value.
                const FlatPlace place{FlatPlace::Group, group};
                for (size_t i = firstOperation; i < m_operations.size(); ++i) {
                    for (FlatPlace* used :
                         {&m_operations[i].target, &m_operations[i].left, &m_operations[i].right})
                        if (*used == temporary)
                            *used = place;
                }
                value.place = place;
                m_program.m_realGroups.push_back(&groupValue);
            } else {
                m_outputs.push_back({value.place, group, value.integer});
            }
            m_groups[compiled.group] = std::move(value);
        }
        // The value of the whole formula is most often what the last operation computed, and
        // is then given from there rather than read back from group 0.
        const FlatTerm& formula = m_groups[0];
        m_program.m_resultFromLast =
            !formula.constant && !m_operations.empty() && m_operations.back().target == formula.place;
        m_program.m_resultInteger = formula.integer;
        Resolve();
        return true;
    }

private:
    struct PendingOutput {
        FlatPlace from;
        int32_t group;
        bool integer;
    };

    FlatPlace NewSlot(double value) {
        m_program.m_slots.push_back(value);
        return {FlatPlace::Slot, static_cast<int32_t>(m_program.m_slots.size()) - 1};
    }

    double* Address(const FlatPlace& place) {
        const size_t index = static_cast<size_t>(place.index);
        switch (place.where) {
        case FlatPlace::Variable:
            return &m_equate.Variables[index].Value.m_real;
        case FlatPlace::Group:
            return &m_equate.Groups[index].Value.m_real;
        default:
            return &m_program.m_slots[index];
        }
    }

    // Turns places into addresses, now that the slots no longer grow.
    void Resolve() {
        for (size_t i = 0; i < m_operations.size(); ++i) {
            const FlatOperation& operation = m_operations[i];
            // An operand that the operation before computed is taken from where it still is.
            uint8_t fresh = 0;
            if (i > 0 && operation.left == m_operations[i - 1].target)
                fresh |= kLeftFresh;
            if (i > 0 && operation.right == m_operations[i - 1].target)
                fresh |= kRightFresh;
            m_program.m_operations.push_back({operation.code, fresh, Address(operation.target),
                                              Address(operation.left), Address(operation.right)});
        }
        for (const PendingOutput& output : m_outputs)
            m_program.m_outputs.push_back({&m_equate.Groups[static_cast<size_t>(output.group)].Value,
                                           Address(output.from), output.integer});
        for (const Input& input : m_program.m_inputs)
            if (input.slot >= 0)
                m_program.m_integerInputs.push_back(
                    {input.value, &m_program.m_slots[static_cast<size_t>(input.slot)]});
    }

    bool Operand(const TEquate::Step& step, FlatTerm& operand) {
        const size_t index = static_cast<size_t>(step.index);
        switch (step.source) {
        case TEquate::Item::Source::Variable:
            for (const Input& input : m_program.m_inputs) {
                if (input.variable != step.index)
                    continue;
                const Kind kind = static_cast<Kind>(input.kind);
                if (kind == Kind::Empty)
                    return true; // holds nothing: the empty constant
                operand.constant = false;
                operand.integer = kind == Kind::Integer;
                operand.bits = kInputBits;
                operand.place = operand.integer ? FlatPlace{FlatPlace::Slot, input.slot}
                                                : FlatPlace{FlatPlace::Variable, step.index};
                return true;
            }
            return false;
        case TEquate::Item::Source::Constant:
            operand.value = m_equate.Constants[index].Value;
            return true;
        case TEquate::Item::Source::Group:
            operand = m_groups[index];
            return true;
        default:
            return false;
        }
    }

    // Gives a constant that meets a computed value its slot; false for one that the program
    // cannot hold as the general path would treat it. Nothing, truth values and integers all
    // act as integers there, reals as reals.
    bool Numeric(FlatTerm& term) {
        if (!term.constant)
            return true;
        switch (term.value.ValueKind()) {
        case Kind::Empty:
        case Kind::Boolean:
        case Kind::Integer: {
            const int64_t integer = term.value.AsInteger();
            term.integer = true;
            term.bits = BitsOf(integer);
            if (term.bits > kExactBits)
                return false;
            term.place = NewSlot(static_cast<double>(integer));
            return true;
        }
        case Kind::Real:
            term.integer = false;
            term.place = NewSlot(term.value.AsReal());
            return true;
        default:
            return false;
        }
    }

    // value := operand (code) value, as the general path does it.
    bool Combine(int code, FlatTerm& operand, FlatTerm& value, const FlatPlace& temporary) {
        if (!Combines(code)) {
            value = operand;
            return true;
        }
        if (operand.constant && value.constant) {
            try {
                TEquate::CombineStep(code, operand.value, value.value);
            } catch (const EEquateError&) {
                return false; // left for the general path to raise when evaluated
            }
            return true;
        }
        if (!Numeric(operand) || !Numeric(value))
            return false;
        const bool integers = operand.integer && value.integer;
        FlatTerm result;
        result.constant = false;
        result.place = temporary;
        result.integer = false;
        if (code == OperatorAdd || code == OperatorSubtract || code == OperatorMultiply) {
            if (integers) {
                result.integer = true;
                result.bits = code == OperatorMultiply ? operand.bits + value.bits + 1
                                                       : std::max(operand.bits, value.bits) + 1;
                if (result.bits > kExactBits)
                    return false;
                if (code == OperatorMultiply)
                    code = kCodeIntegerMultiply;
            }
        } else if (code == OperatorDivide) {
            // Dividing by a value equal to 0 keeps that value, kind and all: a constant divisor
            // decides now, a real one keeps being a real, an integer one would decide per value.
            if (value.constant) {
                const double divisor = value.value.AsReal();
                if (divisor == 0)
                    return true;
                // Dividing by a power of two whose reciprocal is a normal real is multiplying by
                // that reciprocal, to the last bit, and much quicker.
                int exponent = 0;
                const double reciprocal = 1 / divisor;
                if (std::fabs(std::frexp(divisor, &exponent)) == 0.5 && std::isnormal(reciprocal)) {
                    value.place = NewSlot(reciprocal);
                    code = OperatorMultiply;
                }
            } else if (value.integer) {
                return false;
            }
        } else if (IsComparison(code)) {
            result.integer = true;
            result.bits = 1;
        } else if (IsLogic(code)) {
            // Bitwise on integers; a real would be rounded to an integer of any width first.
            if (!integers)
                return false;
            result.integer = true;
            result.bits = std::max(operand.bits, value.bits);
        }
        m_operations.push_back({static_cast<uint8_t>(code), temporary, operand.place, value.place});
        value = std::move(result);
        return true;
    }

    bool Function(int function, FlatTerm& value, const FlatPlace& temporary) {
        if (value.constant) {
            try {
                value.value.SetReal(ApplyFunction(function, value.value.AsReal()));
            } catch (const EEquateError&) {
                return false;
            }
            return true;
        }
        m_operations.push_back(
            {static_cast<uint8_t>(kCodeFunction + function), temporary, value.place, value.place});
        value.integer = false;
        value.place = temporary;
        return true;
    }

    EquateFlatProgram& m_program;
    TEquate& m_equate;
    std::vector<FlatTerm> m_groups;
    std::vector<FlatOperation> m_operations;
    std::vector<PendingOutput> m_outputs;
};

void EquateFlatProgram::Reset() {
    m_state = State::Unbuilt;
    m_builds = 0;
    m_lastRanFlat = false;
    m_inputs.clear();
    m_integerInputs.clear();
    m_operations.clear();
    m_slots.clear();
    m_outputs.clear();
    m_realGroups.clear();
    m_constantGroups.clear();
}

void EquateFlatProgram::Build(TEquate& equate) {
    ++m_builds;
    m_state = State::Refused;
    m_inputs.clear();
    m_integerInputs.clear();
    m_operations.clear();
    m_slots.clear();
    m_outputs.clear();
    m_realGroups.clear();
    m_constantGroups.clear();
    m_variablesAt = equate.Variables.data();
    m_groupsAt = equate.Groups.data();
    // Every variable the formula reads is checked on each evaluation, also when the program is
    // refused, so that the kinds that refused it do not build it again.
    for (const TEquate::Step& step : equate.m_steps) {
        if (step.source != TEquate::Item::Source::Variable)
            continue;
        const bool known = std::any_of(m_inputs.begin(), m_inputs.end(),
                                       [&step](const Input& input) { return input.variable == step.index; });
        if (!known) {
            const TEquateValue& value = equate.Variables[static_cast<size_t>(step.index)].Value;
            m_inputs.push_back({&value, step.index, static_cast<uint8_t>(value.ValueKind()), -1});
        }
    }
    if (!equate.Valid || equate.Groups.empty())
        return;
    for (Input& input : m_inputs) {
        const Kind kind = static_cast<Kind>(input.kind);
        if (kind == Kind::Integer) {
            m_slots.push_back(0);
            input.slot = static_cast<int32_t>(m_slots.size()) - 1;
        } else if (kind != Kind::Real && kind != Kind::Empty) {
            return;
        }
    }
    Builder builder(*this, equate);
    if (builder.Build())
        m_state = State::Stale;
}

__attribute__((always_inline)) inline EquateFlatProgram::Inputs
EquateFlatProgram::LoadInputs(const TEquate& equate) {
    if (equate.Variables.data() != m_variablesAt || equate.Groups.data() != m_groupsAt)
        return Inputs::KindsDiffer;
    for (const Input& input : m_inputs)
        if (static_cast<uint8_t>(input.value->m_kind) != input.kind)
            return Inputs::KindsDiffer;
    for (const IntegerInput& input : m_integerInputs) {
        const int64_t integer = input.value->m_integer;
        if (integer < -kInputLimit || integer >= kInputLimit)
            return Inputs::OutOfRange;
        *input.slot = static_cast<double>(integer);
    }
    return Inputs::Loaded;
}

__attribute__((always_inline)) inline void EquateFlatProgram::RunInto(TEquate& equate, TEquateValue& result) {
    m_lastRanFlat = true;
    double value = 0;
    for (const Operation& operation : m_operations) {
        const double x = operation.fresh & kLeftFresh ? value : *operation.left;
        const double y = operation.fresh & kRightFresh ? value : *operation.right;
        switch (operation.code) {
        case OperatorAdd:
            value = Checked(x + y, x, y);
            break;
        case OperatorSubtract:
            value = Checked(x - y, x, y);
            break;
        case OperatorMultiply:
            value = Checked(x * y, x, y);
            break;
        case kCodeIntegerMultiply:
            value = x * y + 0.0;
            break;
        case OperatorDivide:
            value = y != 0 ? Checked(x / y, x, y) : y;
            break;
        // As the general path orders two numbers: below, above or else equal, so that
        // not-a-number equals everything.
        case OperatorAtLeast:
            value = !(x < y) ? 1.0 : 0.0;
            break;
        case OperatorAtMost:
            value = !(x > y) ? 1.0 : 0.0;
            break;
        case OperatorEqual:
            value = !(x < y) && !(x > y) ? 1.0 : 0.0;
            break;
        case OperatorGreater:
            value = x > y ? 1.0 : 0.0;
            break;
        case OperatorLess:
            value = x < y ? 1.0 : 0.0;
            break;
        case OperatorUnequal:
            value = x < y || x > y ? 1.0 : 0.0;
            break;
        case OperatorAnd:
        case OperatorOr:
        case OperatorXor:
        case OperatorAndNot: {
            const int64_t a = static_cast<int64_t>(x);
            const int64_t b = static_cast<int64_t>(y);
            value = static_cast<double>(operation.code == OperatorAnd   ? a & b
                                        : operation.code == OperatorOr  ? a | b
                                        : operation.code == OperatorXor ? a ^ b
                                                                        : a & ~b);
            break;
        }
        case OperatorLeast:
            value = std::min(x, y);
            break;
        case OperatorGreatest:
            value = std::max(x, y);
            break;
        case kCodeFunction + FunctionSqr:
            value = ApplyFunction(FunctionSqr, x);
            break;
        case kCodeFunction + FunctionSqrt:
            value = ApplyFunction(FunctionSqrt, x);
            break;
        case kCodeFunction + FunctionSin:
            value = ApplyFunction(FunctionSin, x);
            break;
        case kCodeFunction + FunctionCos:
            value = ApplyFunction(FunctionCos, x);
            break;
        case kCodeFunction + FunctionTan:
            value = ApplyFunction(FunctionTan, x);
            break;
        case kCodeFunction + FunctionArccos:
            value = ApplyFunction(FunctionArccos, x);
            break;
        case kCodeFunction + FunctionArcsin:
            value = ApplyFunction(FunctionArcsin, x);
            break;
        case kCodeFunction + FunctionArctan:
            value = ApplyFunction(FunctionArctan, x);
            break;
        case kCodeFunction + FunctionAbs:
            value = ApplyFunction(FunctionAbs, x);
            break;
        case kCodeFunction + FunctionLog:
            value = ApplyFunction(FunctionLog, x);
            break;
        case kCodeFunction + FunctionAntilog:
            value = ApplyFunction(FunctionAntilog, x);
            break;
        case kCodeFunction + FunctionTrunc:
            value = ApplyFunction(FunctionTrunc, x);
            break;
        case kCodeFunction + FunctionFrac:
            value = ApplyFunction(FunctionFrac, x);
            break;
        case kCodeFunction + FunctionRound:
            value = ApplyFunction(FunctionRound, x);
            break;
        default:
            __builtin_unreachable();
        }
        *operation.target = value;
    }
    for (const Output& output : m_outputs) {
        if (output.integer)
            output.group->SetInteger(static_cast<int64_t>(*output.from));
        else
            output.group->SetReal(*output.from);
    }
    if (!m_resultFromLast)
        result.Assign(equate.Groups[0].Value);
    else if (m_resultInteger)
        result.SetInteger(static_cast<int64_t>(value));
    else
        result.SetReal(value);
}

__attribute__((always_inline)) inline bool EquateFlatProgram::Evaluate(TEquate& equate,
                                                                       TEquateValue& result) {
    if (m_state == State::Built && LoadInputs(equate) == Inputs::Loaded) [[likely]] {
        RunInto(equate, result);
        return true;
    }
    return EvaluateOtherwise(equate, result);
}

bool EquateFlatProgram::EvaluateOtherwise(TEquate& equate, TEquateValue& result) {
    m_lastRanFlat = false;
    // At most two rounds: one with the program there is, one with a program built anew for the
    // kinds the variables hold now.
    for (int round = 0; round < 2 && m_state != State::Off; ++round) {
        if (m_state == State::Unbuilt)
            Build(equate);
        const Inputs inputs = LoadInputs(equate);
        if (inputs == Inputs::OutOfRange)
            break;
        if (inputs == Inputs::Loaded) {
            if (m_state == State::Stale) {
                // The groups the operations write hold reals from now on, and the groups of
                // constant value hold it (also where the general path stopped at an error
                // halfway through one).
                for (TEquateValue* group : m_realGroups)
                    group->SetReal(0);
                for (const ConstantGroup& group : m_constantGroups)
                    group.group->Assign(group.value);
                m_state = State::Built;
            }
            if (m_state != State::Built)
                break;
            RunInto(equate, result);
            return true;
        }
        m_state = m_builds < kMostBuilds ? State::Unbuilt : State::Off;
    }
    GroupsWritten();
    return false;
}

// Evaluation starts here, beside the program, so that the program's path is one call.
TEquateValue TEquate::Evaluate() {
    TEquateValue result;
    if (!m_flat.Evaluate(*this, result))
        result = EvaluateGeneral();
    return result;
}
