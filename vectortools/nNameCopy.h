// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// One-pass copies of a vector file that exchange an object's two names: its id and its caption.
// Every object of the source is written to the target (written beside itself and renamed into
// place when whole); false when the source cannot be read or the target not written.

// Every object's id becomes its caption text.
bool IdsFromCaptions(const std::string& source, const std::string& target);
// Every object's caption becomes its id text.
bool CaptionsFromIds(const std::string& source, const std::string& target);
