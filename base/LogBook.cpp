// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/LogBook.h"

#include <iostream>

// Stores the line first, then echoes it to std::clog.
void TlogBook::Add(const std::string& line) {
    m_lines.push_back(line);
    std::clog << line << '\n';
}
