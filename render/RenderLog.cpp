// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/RenderLog.h"

#include "base/LogBook.h"

#include <map>

namespace {

// Records each distinct drawing fault once and counts its repeats, in two statics that must be
// emptied together: a count left behind would keep its text out of the book.
TlogBook& Book() {
    static TlogBook book;
    return book;
}

std::map<std::string, int>& Counts() {
    static std::map<std::string, int> counts;
    return counts;
}

} // namespace

void LogRenderFault(const std::string& text) {
    // A missing text is inserted with 0, so its first meeting reads 0.
    if (Counts()[text]++ == 0)
        Book().Add(text);
}

const std::vector<std::string>& RenderLogLines() {
    return Book().Lines();
}

int RenderFaultCount(const std::string& text) {
    const auto found = Counts().find(text);
    return found == Counts().end() ? 0 : found->second;
}

void ClearRenderLog() {
    Book().Clear();
    Counts().clear();
}
