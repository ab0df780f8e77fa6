// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

class TEquate;
class TEquateValue;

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
    // Forgets the program; the next evaluation builds one for the variables' kinds then.
    void Reset();
    // Evaluates the formula of equate into result and answers true when a program for the
    // kinds the variables hold now can do it (building one when the kinds changed); false when
    // the general path must evaluate. Raises the errors the general path raises.
    bool Evaluate(TEquate& equate, TEquateValue& result);
    bool LastRanFlat() const { return m_lastRanFlat; }
    // Tells the program that the general path wrote the groups' values.
    void GroupsWritten() { m_groupsWritten = true; }

private:
    enum class State : uint8_t { Unbuilt, Built, Refused, Off };
    enum class Inputs : uint8_t { Loaded, KindsDiffer, OutOfRange };

    // A variable the formula reads, with the kind (TEquateValue::Kind) the program expects; an
    // integer one is copied to a slot of the program as a real.
    struct Input {
        const TEquateValue* value; // within the variables as they were when the program was built
        double* real;              // the slot of an integer variable, else none
        int32_t variable;
        uint8_t kind;
        int32_t slot;
    };
    // *target := *left (code) *right, or the function of *left (a code from 100 on).
    struct Operation {
        uint8_t code;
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
    std::vector<Operation> m_operations;
    std::vector<double> m_slots;
    std::vector<Output> m_outputs;
    // Groups whose real the operations write directly; they must hold a real when the general
    // path wrote them in between.
    std::vector<TEquateValue*> m_realGroups;
    bool m_groupsWritten = true;
    // Where the variables and the groups were when the program was built: a caller adding a
    // variable may move them.
    const void* m_variablesAt = nullptr;
    const void* m_groupsAt = nullptr;
};
