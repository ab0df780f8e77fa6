// SPDX-License-Identifier: GPL-3.0-or-later
// Evaluations per second of the expression evaluator on two formulas, beside muparser's on the
// same formulas when it is installed. The variables change on every evaluation, as they do per
// pixel or grid cell, and are set by index.
#include "RatioLine.h"
#include "base/nEquate.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#ifdef KTX_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {

constexpr long kEvaluations = 3'000'000;
// Each figure is the best of several short runs, taken in turn, so that a busy machine penalises
// neither evaluator alone.
constexpr int kRuns = 9;

struct Formula {
    const char* row; // of the closing ratio line
    const char* ours;
    const char* muparser; // the same formula in muparser's spelling
};

// Both spellings mean the same in both evaluators: every group is bracketed, so neither
// right-to-left evaluation nor operator precedence changes the result.
constexpr Formula kFormulas[] = {
    {"formula-mean", "(A + B) / 2", "(A + B) / 2"},
    {"formula-sin", "(SIN(A) * 2) > B", "(sin(A) * 2) > B"},
};

double InputA(long i) {
    return static_cast<double>(i % 1000) * 0.01;
}
double InputB(long i) {
    return static_cast<double>(i % 777) * 0.003;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double RunOurs(const Formula& formula, double& checksum) {
    TEquate equate;
    equate.Parse(formula.ours);
    if (!equate.Valid) {
        std::printf("formula %s: %s\n", formula.ours, equate.ErrorText.c_str());
        return 0;
    }
    int a = -1, b = -1;
    for (size_t i = 0; i < equate.Variables.size(); ++i) {
        if (equate.Variables[i].Name == "A")
            a = static_cast<int>(i);
        if (equate.Variables[i].Name == "B")
            b = static_cast<int>(i);
    }
    checksum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < kEvaluations; ++i) {
        equate.SetVariableByIndex(a, InputA(i));
        equate.SetVariableByIndex(b, InputB(i));
        checksum += equate.Evaluate().AsReal();
    }
    return kEvaluations / Seconds(start);
}

#ifdef KTX_HAVE_MUPARSER
double RunMuparser(const Formula& formula, double& checksum) {
    double a = 0, b = 0;
    mu::Parser parser;
    parser.DefineVar("A", &a);
    parser.DefineVar("B", &b);
    parser.SetExpr(formula.muparser);
    checksum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < kEvaluations; ++i) {
        a = InputA(i);
        b = InputB(i);
        checksum += parser.Eval();
    }
    return kEvaluations / Seconds(start);
}
#endif

} // namespace

int main() {
    benchtiming::ClosingLines closing;
    std::printf("%ld evaluations per formula, best of %d runs\n", kEvaluations, kRuns);
    for (const Formula& formula : kFormulas) {
        double ours = 0;
        double ourSum = 0;
#ifdef KTX_HAVE_MUPARSER
        double theirs = 0;
        double theirSum = 0;
#endif
        for (int run = 0; run < kRuns; ++run) {
            ours = std::max(ours, RunOurs(formula, ourSum));
#ifdef KTX_HAVE_MUPARSER
            try {
                theirs = std::max(theirs, RunMuparser(formula, theirSum));
            } catch (const mu::Parser::exception_type& error) {
                std::printf("muparser: %s\n", error.GetMsg().c_str());
            }
#endif
        }
        std::printf("%-20s TEquate  %12.0f evaluations/s  (checksum %.6f)\n", formula.ours, ours, ourSum);
#ifdef KTX_HAVE_MUPARSER
        std::printf("%-20s muparser %12.0f evaluations/s  (checksum %.6f)\n", formula.muparser, theirs,
                    theirSum);
        if (theirs > 0) {
            std::printf("%-20s ratio TEquate / muparser: %.2f\n", "", ours / theirs);
            // Seconds per evaluation from the rates.
            closing.Ratio(formula.row, 1 / ours, 1 / theirs);
        }
#else
        std::printf("muparser not installed: no comparison\n");
#endif
    }
    closing.Print();
    return 0;
}
