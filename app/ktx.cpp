// SPDX-License-Identifier: GPL-3.0-or-later
// The program `ktx`.
#include "app/nStartUp.h"

int main(int argc, char** argv) {
    return RunProgram(argc, argv);
}
