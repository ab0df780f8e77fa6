// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Work on outside files that is handed to an outside library known to go wrong on damaged input
// (reading past its buffers, following null pointers) runs in a child process of its own: a
// fault there ends the child, never the program, and a child that takes longer than its limit
// is killed. The child answers one text; the parent checks its length against a limit.
//
// The child is a copy of the process made by fork: the work must touch only what it was given
// (no windows, no locks other threads may hold).
namespace platform {

// The work's answer; nothing when the child failed, ran out of time or answered more than
// `maxBytes`.
std::optional<std::string> RunIsolated(const std::function<std::string()>& work,
                                       std::chrono::milliseconds limit, size_t maxBytes);

// A ceiling on every child's time, below the limits the callers give: for a process that must
// answer each input within a time of its own (a fuzz entry), where a child stuck on a damaged
// file must be given up before that time runs out. Zero (the default) sets no ceiling.
void SetIsolatedTimeCeiling(std::chrono::milliseconds ceiling);

// A byte form of the values the children answer: whole numbers, reals and texts, each read
// back in the order written. Reading past the end, or a length past the bytes left, makes the
// reader fail and every later read give nothing.
class IsolatedAnswer {
public:
    void PutNumber(int64_t value);
    void PutReal(double value);
    void PutText(const std::string& text);
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

class IsolatedReader {
public:
    explicit IsolatedReader(const std::string& bytes) : m_bytes(bytes) {}
    int64_t Number();
    double Real();
    std::string Text();
    // A count that must not exceed what the bytes left could hold at `bytesEach` bytes an item.
    int64_t Count(size_t bytesEach);
    bool Good() const { return m_good; }
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    bool Take(void* into, size_t length);
    const std::string& m_bytes;
    size_t m_at = 0;
    bool m_good = true;
};

} // namespace platform
