// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/LineToolFiles.h"

#include "base/LogBook.h"
#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/KeyState.h"
#include "vector/bReadDRA.h"

#include <filesystem>
#include <map>

namespace {

// Open runs per tool; user-interface thread only, like every caller.
std::map<std::string, int>& OpenRuns() {
    static std::map<std::string, int> runs;
    return runs;
}

TlogBook& Log() {
    static TlogBook book;
    return book;
}

std::string NormalisedPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(platform::NativePath(path), error);
    return error ? path : absolute.lexically_normal().string();
}

} // namespace

TlineToolRun::TlineToolRun(const std::string& tool) : m_tool(tool) {
    const int depth = OpenRuns()[tool]++;
    m_folder = ToolWorkFolder(depth == 0 ? tool : tool + "/" + std::to_string(depth + 1));
}

TlineToolRun::~TlineToolRun() {
    for (const std::string& file : m_files) {
        DeleteFileIfThere(file);
    }
    --OpenRuns()[m_tool];
}

std::string TlineToolRun::File(const std::string& name) {
    if (m_folder.empty()) {
        return {};
    }
    m_files.push_back(m_folder + name);
    return m_files.back();
}

bool TfaultWatch::Check() {
    if (m_fault.empty()) {
        m_fault = LastDrawingFileError();
    }
    return m_fault.empty();
}

bool SameFileOnDisk(const std::string& first, const std::string& second) {
    const platform::FileStatus a = platform::StatPath(first);
    const platform::FileStatus b = platform::StatPath(second);
    if (a.exists && b.exists) {
        return a.device == b.device && a.inode == b.inode;
    }
    return NormalisedPath(first) == NormalisedPath(second);
}

bool ReplaceFileByCopy(const std::string& file, const std::string& target) {
    return platform::CopyFileReplacing(file, target);
}

bool ReadingStoppedEarly() {
    return platform::IsKeyDown(platform::KeyEscape);
}

void LineToolLog(const std::string& file, const std::string& step, const std::string& fault) {
    Log().Add(FileNameOf(file) + ": " + step + ": " + fault);
}

const std::vector<std::string>& LineToolLogLines() {
    return Log().Lines();
}

void ClearLineToolLogLines() {
    Log().Clear();
}
