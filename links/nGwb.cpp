// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nGwb.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "geodesy/ngLL.h"
#include "links/nToken.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>

namespace {

// The projection code of a project in raw latitude and longitude.
constexpr int kLatLongProjection = 100;
// Where the user's leave to delete expired pages of a project's web folder is kept.
constexpr char kDeletionSection[] = "Web page deletion";

// The cast to unsigned char matters: std::tolower is undefined for a negative char, such as a byte
// of a UTF-8 name.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A month counts as 30 days and a year as 365. "days" and unknown units both fall through to the
// unchanged number; 36 "hours" give 1.5.
double IntervalInDays(double interval, const std::string& units) {
    if (units == "hours")
        return interval / 24;
    if (units == "minutes")
        return interval / 1440;
    if (units == "weeks")
        return interval * 7;
    if (units == "months")
        return interval * 30;
    if (units == "years")
        return interval * 365;
    return interval;
}

// The last four characters must be ".htm" in either case, so "a.HTM" passes and "a.html" does not.
// A file named just ".htm" is refused by the length test.
bool EndsWithHtm(const std::string& name) {
    return name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".htm";
}

// A file of the folder itself that is no symbolic link: the only kind an expiry may delete.
bool PlainFileOfFolder(const std::string& path) {
    const platform::FileStatus status = platform::StatPath(path, false);
    return status.exists && !status.isSymlink && !status.isFolder;
}

void CopyIntoCache(const std::string& page, const std::string& cacheFolder) {
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0: the whole text is the
    // name.
    const std::string name = page.substr(page.find_last_of('/') + 1);
    const std::string copy = cacheFolder + name;
    const platform::FileStatus source = platform::StatPath(page);
    const platform::FileStatus cached = platform::StatPath(copy, false);
    // Equal times count as up to date. A link standing under the copy's name is left alone rather
    // than replaced.
    if (cached.isSymlink || (cached.exists && cached.modifiedNanoseconds >= source.modifiedNanoseconds))
        return;
    platform::CopyFileReplacing(page, copy);
}

} // namespace

bool WebFolderDeletionAllowed(const std::string& settingsFile, const std::string& folder) {
    if (settingsFile == PathOfConfigFile())
        return true;
    // The folder is the key and the settings file its value, so a folder carries the leave of one
    // project. The paths are compared as text; another spelling of the same file does not match.
    std::string allowedFor;
    IniText(PathOfConfigFile(), kDeletionSection, folder, allowedFor);
    return !allowedFor.empty() && allowedFor == settingsFile;
}

void AllowWebFolderDeletion(const std::string& settingsFile, const std::string& folder) {
    // A key cannot hold these; such a folder is never allowed.
    if (folder.find_first_of("=[]\r\n") != std::string::npos)
        return;
    IniWriteText(PathOfConfigFile(), kDeletionSection, folder, settingsFile);
}

Tgwb::Tgwb() : now(Now()) {}

Tgwb::~Tgwb() = default;

// Without a converter the swap is the whole work: latitude 51.5, longitude -0.1 becomes x = -0.1,
// y = 51.5. On failure x and y are left swapped in degrees, so the caller must drop them.
bool Tgwb::ToGrid(double& x, double& y) const {
    // The tag gives latitude first: the map's x is the longitude.
    const double latitude = x, longitude = y;
    x = longitude;
    y = latitude;
    if (!m_converter)
        return true;
    double easting = 0, northing = 0;
    if (!m_converter->LatLongToGridD(easting, northing, longitude, latitude))
        return false;
    x = easting;
    y = northing;
    return true;
}

// The settings come first because the page loop depends on them: the policy, the interval in days,
// the converter and the leave to delete must stand before the first page is judged.
void Tgwb::Load(const std::string& file) {
    settingsFile = file;
    m_indexStale = true;
    pages.clear();
    features.clear();
    // It points into an entry owned by `pages`, which has just been freed.
    current = nullptr;
    std::string folder;
    IniText(file, section, "web directory", folder);
    folder = ExpandTokens(file, section, folder);
    webFolder = folder.empty() ? std::string() : platform::WithTrailingSlash(folder);

    std::string expiry;
    IniLowerOr(file, section, "web on expire", expiry, "none");
    policy = WebExpiry::Keep;
    cacheFolder.clear();
    if (expiry == "delete")
        policy = WebExpiry::Delete;
    else if (expiry == "delete after period")
        policy = WebExpiry::DeleteAfterPeriod;
    else if (expiry == "cache" && !webFolder.empty()) {
        const std::string cache = webFolder + "old data";
        // When the cache folder neither exists nor can be made, the policy stays Keep, and expired
        // pages are only left out of the layer.
        if (platform::StatPath(cache).isFolder || platform::MakeFolder(cache)) {
            policy = WebExpiry::Cache;
            cacheFolder = cache + "/";
        }
    }
    std::string units;
    IniLowerOr(file, section, "web time units", units, "days");
    interval = IntervalInDays(IniDoubleOr(file, section, "web interval", 7), units);

    // Pages of a project in a grid give latitude and longitude, which are brought into the grid.
    m_converter.reset();
    // The converter is kept only when its set-up worked and the project is not itself in degrees;
    // otherwise ToGrid just swaps the two values.
    auto converter = std::make_unique<TgLL>();
    if (converter->SetUp(file, "projection") && converter->ProjectionCode != kLatLongProjection)
        m_converter = std::move(converter);

    // The leave is looked up under `webFolder`, with its trailing slash, so it must have been
    // recorded in that same form.
    const bool mayDelete = (policy == WebExpiry::Delete || policy == WebExpiry::DeleteAfterPeriod) &&
                           !webFolder.empty() && !platform::StatPath(folder, false).isSymlink &&
                           WebFolderDeletionAllowed(file, webFolder);
    m_deletionAllowed = mayDelete;

    if (webFolder.empty())
        return;
    std::vector<std::string> names = platform::FolderEntries(webFolder);
    // This order is the list order that decides between overlapping pages in HitTest.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        if (EndsWithHtm(name) && !platform::StatPath(webFolder + name).isFolder)
            pages.emplace_back(webFolder + name, nullptr);

    // Going backwards, an erase at k moves only pages already dealt with, so the indices still to
    // come stay right.
    for (size_t k = pages.size(); k-- > 0;) {
        const std::string path = pages[k].first;
        // The one reader serves all pages and its fields are used after the file is closed.
        // AddPage must therefore run before the next OpenFile.
        const bool read = m_reader.OpenFile(path);
        m_reader.CloseFile();
        double x = m_reader.x, y = m_reader.y;
        // Pages that are unreadable, without a position or not convertible leave the list before
        // their age is looked at, so the expiry does not touch their files.
        if (!read || !m_reader.placed || (m_reader.latLong && !ToGrid(x, y))) {
            pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        // AddPage takes the position from the reader, so the converted one is put back there.
        m_reader.x = x;
        m_reader.y = y;
        // Both sides are in days. A page exactly as old as the interval stays, as does one dated
        // after `now`, whose age is negative.
        const double age = now - m_reader.dateTime;
        if (interval == 0 || age <= interval) {
            AddPage(k);
            continue;
        }
        // Delete acts as soon as a page has expired, DeleteAfterPeriod at more than twice the
        // interval: with 7 days, a page 10 days old is left out but its file stays, and at 15 days
        // the file goes.
        if (policy == WebExpiry::Delete && m_deletionAllowed && PlainFileOfFolder(path))
            platform::RemoveFile(path);
        else if (policy == WebExpiry::DeleteAfterPeriod && m_deletionAllowed && age > 2 * interval &&
                 PlainFileOfFolder(path))
            platform::RemoveFile(path);
        else if (policy == WebExpiry::Cache)
            CopyIntoCache(path, cacheFolder);
        // An expired page leaves the list under each policy; the policy decides only what happens
        // to the file.
        pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

void Tgwb::AddPage(size_t index) {
    // `shown` stays false, so HitTest passes over the page until a drawing sets it.
    auto entry = std::make_unique<Tref>();
    entry->x = m_reader.x;
    entry->y = m_reader.y;
    entry->feature = m_reader.feature;
    entry->dateTime = m_reader.dateTime;
    entry->priority = m_reader.priority;
    entry->label = m_reader.label;
    entry->title = m_reader.title;
    pages[index].second = std::move(entry);
    // Filling an existing slot does not change the number of pages, so the size check in HitTest
    // would not notice it.
    m_indexStale = true;
    const std::string& name = m_reader.feature;
    // The binary search keeps `features` sorted and free of duplicates. The shown flag is read
    // from the settings when a name first turns up, and later pages of that feature leave it
    // alone.
    const auto at = std::lower_bound(features.begin(), features.end(), name,
                                     [](const auto& item, const std::string& key) { return item.first < key; });
    if (at == features.end() || at->first != name)
        features.insert(at, {name, IniYesNo(settingsFile, section, "web feature-" + name, true)});
}

// Slots without an entry are skipped, since the sort and HitTest both follow the entry pointer
// unchecked.
void Tgwb::IndexPages() {
    m_byX.clear();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].second)
            m_byX.push_back(i);
    std::stable_sort(m_byX.begin(), m_byX.end(),
                     [this](size_t a, size_t b) { return pages[a].second->x < pages[b].second->x; });
    m_indexedPages = pages.size();
    m_indexStale = false;
}

bool Tgwb::HitTest(double x, double y, double tolerance, std::string& page) {
    // `pages` is public, so a changed size also forces a new index, not just the flag.
    if (m_indexStale || m_indexedPages != pages.size())
        IndexPages();
    // The first in list order among the shown pages of the click's square.
    const auto from = std::upper_bound(m_byX.begin(), m_byX.end(), x - tolerance,
                                       [this](double value, size_t i) { return value < pages[i].second->x; });
    // The size of the list stands for "nothing found", being larger than any index.
    size_t best = pages.size();
    for (auto at = from; at != m_byX.end(); ++at) {
        const Tref& entry = *pages[*at].second;
        // The x values ascend, so the first one at or past the right edge ends the search.
        if (!(entry.x < x + tolerance))
            break;
        // The walk is in x order, not list order, so the lowest index has to be kept: if pages 5
        // and 2 both match, 2 wins.
        if (entry.shown && *at < best && y - tolerance < entry.y && entry.y < y + tolerance)
            best = *at;
    }
    if (best == pages.size())
        return false;
    // The raw pointer holds only while the entry stays in `pages`. A miss leaves both `current`
    // and `page` as they were.
    current = pages[best].second.get();
    page = pages[best].first;
    return true;
}
