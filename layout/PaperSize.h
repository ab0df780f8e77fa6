// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The paper sizes that scripts name, in millimetres, portrait (width below height): "a0" to
// "a5", "b4", "b5", "letter", "legal", "executive" and the inch sheets "11x17", "17x22",
// "22x34", "34x44", "9x12", "12x18", "18x24", "24x36", "30x42" and "36x48". Names are compared
// without regard to case. `landscape` swaps width and height. An unknown name gives A4
// (210 by 297, swapped when landscape) and false.
bool PaperSize(const std::string& paperName, bool landscape, double& width, double& height);
