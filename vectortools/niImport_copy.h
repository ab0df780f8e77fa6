// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vectortools/niImport.h"

#include <string>

// The ends of an import routine, shared by the units of niImport: each sets the text that
// `ImportFaultText` gives (empty for a routine that was done).
namespace niImport {

TimportEnd FailImport(const std::string& text);
TimportEnd StopImport(const std::string& text);
TimportEnd DoneImport();

} // namespace niImport
