// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Process.h"

#include "platform/FileSystem.h"

#include <QProcess>
#include <QStringList>

#include <unistd.h>

namespace platform {
namespace {

bool IsExecutableFile(const std::string& path) {
    const FileStatus status = StatPath(path);
    // Folders are ruled out first because X_OK on a folder means it may be entered, not run.
    return status.exists && !status.isFolder && ::access(path.c_str(), X_OK) == 0;
}

// Each argument stays an element of its own, so blanks and quotes inside one need no escaping.
QStringList ToQt(const std::vector<std::string>& arguments) {
    QStringList list;
    for (const auto& argument : arguments)
        list << QString::fromStdString(argument);
    return list;
}

} // namespace

// Walks the line once with two flags: `quoted` keeps blanks in the word, `inWord` tells an empty
// word from none. For example, a "b ""c"" d" gives two words: a, then b "c" d.
std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // Only inside a quoted stretch does a doubled quote stand for one; the extra step
            // skips its second half.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                word.push_back('"');
                ++i;
                continue;
            }
            quoted = !quoted;
            // Set by the quote itself, so "" standing alone still yields an empty word.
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
    // The last word has no blank after it; a quote left open simply runs to the end of the line.
    if (inWord)
        words.push_back(word);
    return words;
}

std::string ResolveProgram(const std::string& program) {
    if (program.empty())
        return {};
    if (program.find('/') != std::string::npos) {
        std::string path = program;
        if (path[0] != '/') {
            std::string folder(4096, '\0');
            if (::getcwd(folder.data(), folder.size()) == nullptr)
                return {};
            // Cuts the buffer at the terminator getcwd wrote; otherwise the zero padding would
            // stay inside the path.
            folder.resize(folder.find('\0'));
            path = folder + "/" + path;
        }
        return IsExecutableFile(path) ? path : std::string();
    }
    const std::string search = EnvironmentValue("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    size_t start = 0;
    // Each round takes one entry. With "/bin:/usr/bin" (13 characters), `start` goes 0, 5, 14 and
    // the loop ends.
    while (start <= search.size()) {
        size_t end = search.find(':', start);
        if (end == std::string::npos)
            end = search.size();
        const std::string folder = search.substr(start, end - start);
        // An empty or relative entry would make the answer depend on the working folder.
        if (!folder.empty() && folder[0] == '/') {
            const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + program;
            if (IsExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Qt is handed the absolute path from `ResolveProgram`, so the rules for PATH entries there decide
// what runs.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
    const std::string path = ResolveProgram(program);
    if (path.empty())
        return false;
    return QProcess::startDetached(QString::fromStdString(path), ToQt(arguments));
}

std::optional<std::string> RunAndRead(const std::string& program, const std::vector<std::string>& arguments,
                                      int timeoutMs) {
    const std::string path = ResolveProgram(program);
    if (path.empty())
        return std::nullopt;
    QProcess process;
    // Keeps error output from being mixed into the answer.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // A child that reads its input meets the end of file at once instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QString::fromStdString(path), ToQt(arguments));
    if (!process.waitForStarted(timeoutMs))
        return std::nullopt;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Gives the killed child up to a second to be collected before `process` is destroyed.
        process.waitForFinished(1000);
        return std::nullopt;
    }
    // A non-zero exit code counts as failure here, and whatever was written is dropped.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput().toStdString();
}

std::optional<int> RunToEnd(const std::string& programPath, const std::vector<std::string>& arguments,
                            int timeoutMs) {
    // No PATH search and no working folder: a bare or relative name is refused.
    if (programPath.empty() || programPath[0] != '/' || !IsExecutableFile(programPath))
        return std::nullopt;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QString::fromStdString(programPath), ToQt(arguments));
    if (!process.waitForStarted(timeoutMs))
        return std::nullopt;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    // After a crash the exit code means nothing; after a normal exit even a non-zero code is
    // answered, unlike in `RunAndRead`.
    if (process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return process.exitCode();
}

} // namespace platform
