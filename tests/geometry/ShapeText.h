// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <string>

// Shapes written as short coordinate text: "0 0, 10 0, 10 10" is one chain; chains of one object
// are separated by ";" ("0 0, 9 0, 9 9, 0 0; 1 1, 2 1, 2 2, 1 1").
namespace geometrytest {

Txyvalues Chain(const std::string& text);
TpolyXyValues Chains(const std::string& text);

} // namespace geometrytest
