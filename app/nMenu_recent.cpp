// SPDX-License-Identifier: GPL-3.0-or-later
// The items of the recently used projects, live files and layers.
#include "app/nMenu.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nDefault_recent.h"

#include <cstdlib>

namespace {

// The negative kinds have readers of their own; the others go to `ReadRecentProjects` and are
// compared with `ProjectKind`.
constexpr int kLayerList = -2;
constexpr int kLiveList = -1;
constexpr int kMapProjects = 0;
constexpr int kPageProjects = 4;

bool IsSeparator(char character) {
    return character == '/' || character == '\\';
}

// The path from its second-last separator on: the last folder and the file name; the whole
// path when it holds one separator or none.
std::string ShortenedRecentPath(const std::string& path) {
    int seen = 0;
    // The test comes before the decrement, so the unsigned index stops at 0 and an empty path
    // skips the loop. "/a/b/c.x" gives "/b/c.x", with its leading separator.
    for (size_t index = path.size(); index-- > 0;)
        if (IsSeparator(path[index]) && ++seen == 2)
            return path.substr(index);
    return path;
}

std::string FileNameOfPath(const std::string& path) {
    size_t index = path.size();
    // Stops just after the last separator; without one it reaches 0 and the whole path is the
    // name.
    while (index > 0 && !IsSeparator(path[index - 1]))
        --index;
    return path.substr(index);
}

std::string ProjectCaption(const std::string& path) {
    const std::string mode = ReadPreference("Screen:On file menu show recent projects as");
    // `atoi` turns text that is no number into 0, the same as an unset preference: show the title.
    const int shown = mode.empty() ? 0 : std::atoi(mode.c_str());
    if (shown == 1)
        return ShortenedRecentPath(path);
    // With any other number the item shows just its position.
    if (shown != 0)
        return {};
    std::string title;
    IniText(path, "project", "title", title);
    return title.empty() || title == "none" ? ShortenedRecentPath(path) : title;
}

std::string CaptionOfRecent(int kind, const std::string& path) {
    if (kind == kLayerList || kind == kLiveList)
        return ShortenedRecentPath(path);
    if (kind == kPageProjects) {
        const std::string name = FileNameOfPath(path);
        // Cuts a dot and three letters: "plan.abc" becomes "plan". Names of four characters or
        // fewer give an empty caption.
        return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    }
    return ProjectCaption(path);
}

} // namespace

void AddRecentItems(int kind, QMenu* menu, int maximum, const TMenuDrawHandler& paint,
                    const TMenuMeasureHandler& measure, const TMenuClickHandler& click) {
    std::vector<std::string> entries;
    if (kind == kLayerList)
        ReadRecentLayers(entries, true);
    else if (kind == kLiveList)
        ReadRecentLiveFiles(entries, true);
    else
        ReadRecentProjects(kind, entries, true);
    int made = 0;
    for (const std::string& entry : entries) {
        if (made >= maximum)
            break;
        // Only the first comma splits: "1,/a/b,c.x" yields "/a/b,c.x".
        const size_t comma = entry.find(',');
        const std::string path = comma == std::string::npos ? entry : entry.substr(comma + 1);
        // Skipped before counting, so entries of another kind leave no gap in the numbers and use
        // up none of `maximum`.
        if ((kind == kMapProjects || kind == kPageProjects) && ProjectKind(path) != kind)
            continue;
        ++made;
        // The menu is the parent and deletes the item; `addAction` alone would not take ownership.
        auto* item = new QAction(
            QString::fromStdString(std::to_string(made) + " " + CaptionOfRecent(kind, path)), menu);
        SetMenuTag(item, kRecentItemTag);
        // The hint keeps the full path, since the caption may be shortened or a title.
        SetMenuHint(item, path);
        SetMenuDrawHandler(item, paint);
        SetMenuMeasureHandler(item, measure);
        if (click)
            SetMenuClickHandler(item, click);
        menu->addAction(item);
    }
}
