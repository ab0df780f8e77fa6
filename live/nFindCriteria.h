// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace nDataRead {
class TdataRead;
}

// The text side of find criteria: splitting a criteria text into items, reading each item's key,
// operator and value, naming the key's code, and matching texts and numbers by an operator.
// Nothing here touches files or objects; every input text is accepted (a bad item reads as an
// unknown key or an item without operator).

// One item as written: the key in lower case, cut before " all" (which sets `all`); the
// operator code (-1 when the item has none) and the value, trimmed, without enclosing quotes.
struct TcriterionItem {
    std::string key;
    bool all = false;
    int op = -1;
    std::string value;
};

// Items are separated by commas; a comma inside double quotes does not separate. The operator
// is the first "<" ("<=" and "<>" included), else the first ">" (">="), else the first "=".
std::vector<TcriterionItem> SplitCriteria(const std::string& text);

// The key code of the key text (the find engine's key table); a "data:" key names a column of
// the reader (the last column of that name, ignoring case), coded by the column's type. -1 for
// an unknown key.
int KeyCode(const std::string& key, const nDataRead::TdataRead* reader);

// "polygon" 2, "line" 1, "point" 3, "note" 12, "text" 4, anything else 0.
int ObjectTypeNumber(const std::string& value);

// The whole trimmed text as a number with a point as decimal separator; false (and 0) otherwise.
bool ParseCriterionNumber(const std::string& text, double& number);

// The texts are lower case. A pattern without "*" is matched whole; one starting or ending with
// "*" is looked for, without the stars at its ends, anywhere in the text; one whose stars stand
// only inside ("a*c") matches nothing. Text criteria take no operator: "id<>5" finds what
// "id=5" finds, as stored criteria of other programs expect.
bool TextMeets(const std::string& text, const std::string& pattern);
// x against v by the operator; an unknown operator gives false.
bool NumberMeets(double x, int op, double v);

std::string TrimBlanks(const std::string& text);
