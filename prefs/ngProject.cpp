// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/ngProject.h"

#include "base/nDefault.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

namespace {

// Rewrites ini files in sorted order and converts stored paths between absolute form and folder
// tokens. WriteSortedIni gathers and sorts the section names, lets WriteSection build the whole
// text in memory, and replaces the target in one final step, which is what allows source and
// target to be the same file. RelativeValue puts the tokens in while writing; ResolveRootPaths is
// its counterpart and puts a real folder back. Both depend on folders written with "/" and ending
// in one.
constexpr std::string_view kRootToken = "<root>";
constexpr std::string_view kRootParentToken = "<root parent>";

std::string SlashesForward(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// The closing slash makes a prefix test stop at a folder boundary: "c:/map/" does not match
// "c:/maps/a.shp". Empty input gives "/".
std::string WithSlash(std::string folder) {
    folder = SlashesForward(std::move(folder));
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The folder above one ending with "/", ending with "/"; empty for the top folder.
std::string ParentOf(const std::string& root) {
    if (root.size() < 2)
        return {};
    // The search starts before the closing slash: "c:/maps/town/" gives "c:/maps/", while "c:/"
    // has no earlier slash and gives an empty result.
    const size_t cut = root.find_last_of('/', root.size() - 2);
    if (cut == std::string::npos)
        return {};
    return root.substr(0, cut + 1);
}

// The folder of the target as an absolute path, so that a bare name cannot make every value
// look as if it lay under the root.
std::string FolderOfTarget(const std::string& target) {
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(platform::NativePathAsWritten(target), error);
    if (error)
        return {};
    return WithSlash(absolute.parent_path().string());
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return platform::LowerAscii(a) < platform::LowerAscii(b);
}

bool StartsWith(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && text.substr(0, start.size()) == start;
}

void WriteSection(std::string& out, const std::string& source, const std::string& name, bool relative,
                  const std::string& root, const std::string& rootParent) {
    std::vector<std::string> lines = platform::GetPrivateProfileSection(name, source);
    // The stable sort keeps lines that differ only in case in the order of the source, so repeated
    // runs give the same file.
    std::stable_sort(lines.begin(), lines.end(), LessIgnoringCase);
    out += "[" + name + "]\n";
    for (const std::string& line : lines) {
        // Only the first "=" separates key from value, so further ones stay in the value. A line
        // without "=" or with nothing after it is copied as it is.
        const size_t equals = line.find('=');
        if (relative && equals != std::string::npos && equals + 1 < line.size())
            out += line.substr(0, equals + 1) + RelativeValue(line.substr(equals + 1), root, rootParent);
        else
            out += line;
        out += '\n';
    }
    out += '\n';
}

} // namespace

// Only the value is normalised here, so both folders must arrive in lower case, with "/" and a
// closing slash.
std::string RelativeValue(const std::string& value, const std::string& root, const std::string& rootParent) {
    const std::string lowered = SlashesForward(platform::LowerAscii(value));
    // The root is tried first because its parent is a prefix of it. With root "c:/maps/town/",
    // "C:\Maps\Town\A.shp" becomes "<root>a.shp"; tried the other way round it would become "<root
    // parent>town/a.shp".
    if (!root.empty() && StartsWith(lowered, root))
        return std::string(kRootToken) + lowered.substr(root.size());
    if (!rootParent.empty() && StartsWith(lowered, rootParent))
        return std::string(kRootParentToken) + lowered.substr(rootParent.size());
    return value;
}

bool WriteSortedIni(const std::string& source, const std::string& target, const std::string& firstSection,
                    bool relative) {
    // Checked first, because a missing source could otherwise look like one without sections and
    // empty the target.
    if (!platform::StatPath(platform::NativePath(source)).exists)
        return false;
    std::string root;
    std::string rootParent;
    if (relative) {
        root = platform::LowerAscii(FolderOfTarget(target));
        rootParent = ParentOf(root);
        // No folder could be worked out for the target, so values are copied unchanged.
        if (root.empty())
            relative = false;
    }

    // A section named twice (in any case) is read as its first occurrence, and written once.
    std::vector<std::string> names;
    for (const std::string& name : platform::GetPrivateProfileSectionNames(source)) {
        const std::string lowered = platform::LowerAscii(name);
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& n) { return platform::LowerAscii(n) == lowered; }))
            names.push_back(name);
    }
    std::stable_sort(names.begin(), names.end(), LessIgnoringCase);

    std::string out;
    if (!firstSection.empty()) {
        const auto first = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
            // Only the name from the file is lowered, so the caller passes firstSection in lower
            // case.
            return platform::LowerAscii(n) == firstSection;
        });
        if (first != names.end()) {
            WriteSection(out, source, *first, relative, root, rootParent);
            // Removed from the list so that the loop below does not write it a second time.
            names.erase(first);
        }
    }
    for (const std::string& name : names)
        WriteSection(out, source, name, relative, root, rootParent);
    return platform::ReplaceFileContent(platform::NativePathAsWritten(target), out);
}

bool SaveProjectSorted(const std::string& source, const std::string& target,
                       const std::string& firstSection) {
    const bool relative = ReadPreference("Miscellaneous:Use relative paths in projects") == "yes";
    return WriteSortedIni(source, target, firstSection, relative);
}

bool SortIniFileInPlace(const std::string& file, const std::string& firstSection) {
    // The sorted copy goes to a temporary file beside the file and is renamed over it, which is
    // the in-place replacement in one step.
    return WriteSortedIni(file, file, firstSection, false);
}

bool ResolveRootPaths(const std::string& file, const std::string& folder) {
    const std::string path = platform::NativePath(file);
    const std::optional<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes)
        return false;
    const std::string text = platform::DecodeTextBytes(*bytes);
    const std::string root = WithSlash(folder);
    const std::string rootParent = ParentOf(root);
    // One CR LF anywhere decides the line ends of the whole rewritten file.
    const bool crlf = text.find("\r\n") != std::string::npos;

    bool changed = false;
    std::string out;
    out.reserve(text.size());
    platform::ForEachLine(text, platform::LineEnds::LineFeed, [&](std::string_view line) {
        std::string rebuilt(line);
        const size_t equals = rebuilt.find('=');
        if (equals != std::string::npos) {
            // The trimmed value is used for the test and for a replaced line; a line without a
            // token keeps its blanks.
            const std::string value = platform::Trim(rebuilt.substr(equals + 1), platform::kBlankAndTab);
            // With folder "C:\Maps\Town", "file=<root>a.shp" becomes "file=C:/Maps/Town/a.shp".
            // The closing ">" keeps "<root parent>" from matching here.
            if (StartsWith(value, kRootToken)) {
                rebuilt = rebuilt.substr(0, equals + 1) + root + value.substr(kRootToken.size());
                changed = true;
            } else if (!rootParent.empty() && StartsWith(value, kRootParentToken)) {
                rebuilt = rebuilt.substr(0, equals + 1) + rootParent + value.substr(kRootParentToken.size());
                changed = true;
            }
        }
        out += rebuilt;
        out += crlf ? "\r\n" : "\n";
    });
    // Returning before the write keeps a file without tokens byte for byte, including its mixed
    // line ends.
    if (!changed)
        return true;
    return platform::ReplaceFileContent(path, out);
}
