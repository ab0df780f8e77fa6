// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <zip.h>

#include <algorithm>
#include <string>
#include <vector>

// Archives written the way other programs write them (hostile names included), the outside zip
// tools as oracles, and folder listings, for the tests of project archives and packages.
namespace archivetest {

using Strings = std::vector<std::string>;

struct ZipEntry {
    std::string name;
    std::string content;
    bool symlink = false;
};

// Writes the archive with libzip, with the comment, when given, at its end.
inline void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries,
                     const std::string& comment = {}) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& entry : entries) {
        zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << entry.name;
        if (entry.symlink) {
            ASSERT_EQ(zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                                       ZIP_OPSYS_UNIX, (0120777u << 16)),
                      0);
        }
    }
    ASSERT_EQ(zip_close(archive), 0);
    if (comment.empty())
        return;
    // The comment goes on as raw bytes (libzip checks a comment's text): the end record, the
    // last 22 bytes of an archive without comment, gets its length in its last two bytes.
    std::string bytes = platform::ReadWholeFile(path).value_or("");
    ASSERT_GE(bytes.size(), 22u);
    ASSERT_EQ(bytes.substr(bytes.size() - 22, 4), std::string("PK\x05\x06", 4));
    ASSERT_LE(comment.size(), 0xFFFFu);
    bytes[bytes.size() - 2] = static_cast<char>(comment.size() & 0xFF);
    bytes[bytes.size() - 1] = static_cast<char>((comment.size() >> 8) & 0xFF);
    ASSERT_TRUE(platform::ReplaceFileContent(path, bytes + comment));
}

// Every file and folder below the folder, as paths relative to it, sorted.
inline Strings FolderTree(const std::string& folder, const std::string& prefix = {}) {
    Strings names;
    for (const auto& name : platform::FolderEntries(folder)) {
        names.push_back(prefix + name);
        const auto status = platform::StatPath(folder + name, false);
        if (status.isFolder && !status.isSymlink)
            for (const auto& inner : FolderTree(folder + name + "/", prefix + name + "/"))
                names.push_back(inner);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct ToolRun {
    bool ran = false;
    int exitCode = -1;
    std::string output;
};

// Runs an outside program; `ran` is false when it is not installed.
inline ToolRun RunTool(const std::string& program, const QStringList& arguments) {
    ToolRun run;
    const QString path = QStandardPaths::findExecutable(QString::fromStdString(program));
    if (path.isEmpty())
        return run;
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForFinished(60000))
        return run;
    run.ran = true;
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput().toStdString();
    return run;
}

inline Strings SortedLines(const std::string& text) {
    Strings lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace archivetest
