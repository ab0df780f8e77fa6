// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramStart.h"

#include "platform/FileSystem.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace platform {

// Splits a command line into words with one pass over its characters, and starts a program from a
// path and a finished argument list. The two functions share no state, and starting does no
// splitting of its own.
std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // Within quotes, "a""b" gives a"b. An empty pair does not get here, since its first
            // quote merely opens the stretch.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                word.push_back('"');
                ++i;
                continue;
            }
            quoted = !quoted;
            // Set by the quote itself, so that "" standing alone yields an empty word.
            inWord = true;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        word.push_back(c);
        inWord = true;
    }
    if (inWord)
        words.push_back(word);
    return words;
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty())
        return false;
    QStringList list;
    for (const auto& argument : arguments)
        list << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(NativePath(program)), list);
}

} // namespace platform
