// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The texts of the external link: the words of the map events it reports and the names of the
// data fields it sends. An event has two texts: its yes/no setting key in the link's set-up
// ("on hit") and the word its messages carry ("hit"). Codes and indexes without an entry give
// no text (events) or leave the caller's text as it was (fields).

// The setting key (`asSettingKey`) or the message word of the event; empty for a code without
// an entry (5 to 9, 17, 27 to 29, below 0 and above 32).
void LinkEventWord(int code, bool asSettingKey, std::string& text);
// The name of data field 0 to 5 ("Display label", "Area", "Length", "Z", "style", "Geometry");
// any other index leaves the text unchanged.
void LinkFieldName(int index, std::string& text);
