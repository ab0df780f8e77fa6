// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/PostScriptPathLine.h"

#include "base/NumberFormat.h"

#include <algorithm>

namespace postscriptline {

// Splits the path lines of a PostScript file, the operator by its fixed place at the end and the
// numbers by their blanks; "10 20 m" gives 'm' here and 10, 20, 0 from `Numbers`.
char PathOperator(const std::string& line) {
    if (line.size() < 3 || line[line.size() - 2] != ' ')
        return 0;
    const char op = line.back();
    return op == 'm' || op == 'l' || op == 'c' ? op : 0;
}

std::vector<double> Numbers(const std::string& text) {
    std::vector<double> numbers;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        // The last word has no blank after it, so `npos` is cut to the text's size; trailing
        // blanks leave `end` equal to `i`.
        const size_t end = std::min(text.find(' ', i), text.size());
        if (end > i)
            numbers.push_back(static_cast<double>(NumberOrZero(text.substr(i, end - i))));
        i = end;
    }
    return numbers;
}

} // namespace postscriptline
