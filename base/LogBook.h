// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Lines a unit logs where a batch run must not stop for a message box (a format this build
// cannot read, a write that failed): kept, oldest first, for the caller and the tests to read,
// and each written to the standard log stream.
class TlogBook {
public:
    void Add(const std::string& line);
    const std::vector<std::string>& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }

private:
    std::vector<std::string> m_lines;
};
