// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "base/nEquate_value.h"

class TEquate;

// A formula of `TEquate` compiled into a list of operations on reals, for the kinds of values its
// variables hold: per pixel or grid cell the variables keep their kinds, so each group's kind and
// every choice the general path makes per value are known once, and evaluation is plain
// arithmetic on doubles. Constant parts are computed when the program is built.
//
// A program is built only where it gives what the general path gives: variables holding reals,
// small integers or nothing; constants that are numbers, truth values or nothing (a text may
// only be the whole value of a group computed once); integers kept exact in a double. Anything
// else - texts, dates, truth-valued variables, wide integers, a division whose kind depends on
// the value - leaves the formula to the general path.
class EquateFlatProgram {
public:
    EquateFlatProgram() = default;
    // A copy builds a program of its own: this one's addresses are within the original.
    EquateFlatProgram(const EquateFlatProgram&) {}
    EquateFlatProgram& operator=(const EquateFlatProgram& other) {
        if (this != &other)
            Reset();
        return *this;
    }
    EquateFlatProgram(EquateFlatProgram&&) = default;
    EquateFlatProgram& operator=(EquateFlatProgram&&) = default;

    // Forgets the program; the next evaluation builds one for the variables' kinds then.
    void Reset();
    // Evaluates the formula of equate into result and answers true when a program for the
    // kinds the variables hold now can do it (building one when the kinds changed); false when
    // the general path must evaluate. Raises the errors the general path raises.
    bool Evaluate(TEquate& equate, TEquateValue& result);
    bool LastRanFlat() const { return m_lastRanFlat; }
    // Tells the program that the general path wrote the groups' values.
    void GroupsWritten() {
        if (m_state == State::Built)
            m_state = State::Stale;
    }

private:
    // Stale: built, but the general path wrote the groups since, with kinds of its own.
    enum class State : uint8_t { Unbuilt, Built, Stale, Refused, Off };
    enum class Inputs : uint8_t { Loaded, KindsDiffer, OutOfRange };

    // A variable the formula reads, with the kind (TEquateValue::Kind) the program expects and
    // the slot an integer one is copied to as a real (-1 for none).
    struct Input {
        const TEquateValue* value; // within the variables as they were when the program was built
        int32_t variable;
        uint8_t kind;
        int32_t slot;
    };
    struct IntegerInput {
        const TEquateValue* value;
        double* slot;
    };
    // *target := *left (code) *right, or the function of *left (a code from 100 on).
    struct Operation {
        uint8_t code;
        uint8_t fresh; // which operands are the value the operation before computed
        double* target;
        const double* left;
        const double* right;
    };
    // A group whose value is copied from where the program computed it.
    struct Output {
        TEquateValue* group;
        const double* from;
        bool integer;
    };

    class Builder;

    void Build(TEquate& equate);
    bool EvaluateOtherwise(TEquate& equate, TEquateValue& result);
    Inputs LoadInputs(const TEquate& equate);
    // Runs the operations on the loaded inputs, writes the groups' values and gives group 0's.
    void RunInto(TEquate& equate, TEquateValue& result);

    State m_state = State::Unbuilt;
    int m_builds = 0;
    bool m_lastRanFlat = false;
    std::vector<Input> m_inputs;
    std::vector<IntegerInput> m_integerInputs;
    std::vector<Operation> m_operations;
    std::vector<double> m_slots;
    std::vector<Output> m_outputs;
    // Groups whose real the operations write directly; they must hold a real when the general
    // path wrote them in between.
    std::vector<TEquateValue*> m_realGroups;
    // Groups of a constant value, computed when the program was built.
    struct ConstantGroup {
        TEquateValue* group;
        TEquateValue value;
    };
    std::vector<ConstantGroup> m_constantGroups;
    // Whether the last operation computes the formula's value, and whether that is an integer.
    bool m_resultFromLast = false;
    bool m_resultInteger = false;
    // Where the variables and the groups were when the program was built: a caller adding a
    // variable may move them.
    const void* m_variablesAt = nullptr;
    const void* m_groupsAt = nullptr;
};
