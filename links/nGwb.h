// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/DateTime.h"
#include "links/nHtmHead.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One placed page of a web layer.
struct Tref {
    double x = 0, y = 0; // in the project's grid
    std::string feature;
    TDateTime dateTime = 0;
    int32_t priority = 0;
    bool shown = false; // set by the web layer window at each drawing
    std::string label;
    std::string title;
};

// What a store does with a page older than its interval.
enum class WebExpiry { Keep = 0, Delete = 1, DeleteAfterPeriod = 2, Cache = 3 };

// The store of a web layer: the placed pages of one folder of geo-tagged ".htm" pages, their
// features, their expiry and the hit test. Settings ("web directory", "web on expire", "web
// interval", "web time units", "web feature-<name>") are read from `section` of the settings
// file, a project or the main configuration.
//
// Expired pages are deleted only from a folder the user named in their own configuration, or
// that they allowed for the project (`AllowWebFolderDeletion`); only regular ".htm" files
// directly in the folder are deleted, never through a symbolic link. Elsewhere an expired page
// is only left out of the layer.
class TgLL;

class Tgwb {
public:
    Tgwb();
    ~Tgwb();
    Tgwb(const Tgwb&) = delete;
    Tgwb& operator=(const Tgwb&) = delete;

    // Reads the settings, lists the folder's pages and applies the expiry (`section` set first).
    void Load(const std::string& settingsFile);
    // Makes the entry of the page at the index of `pages` from the reader's contents and
    // registers its feature.
    void AddPage(size_t index);
    // The first shown page, in list order, strictly inside the square of half-side tolerance
    // round the point; it becomes the current page.
    bool HitTest(double x, double y, double tolerance, std::string& page);

    std::string section; // set by the owner before `Load`
    WebExpiry policy = WebExpiry::Keep;
    std::string settingsFile;
    std::string webFolder;   // with a trailing "/"
    std::string cacheFolder; // "old data/" of the web folder, for the cache policy
    TDateTime now = 0;       // the moment the store was made: ages count from it
    double interval = 7;     // days; 0 never expires
    const Tref* current = nullptr;
    // Full paths of the placed pages in folder order, each with its entry.
    std::vector<std::pair<std::string, std::unique_ptr<Tref>>> pages;
    // The feature names of the placed pages, sorted, each with its shown flag.
    std::vector<std::pair<std::string, bool>> features;

private:
    Thtm m_reader;
    // A GEO LATLONG position (latitude in x, longitude in y as read) as map x and y: longitude
    // and latitude on a map in degrees, else converted into the project's grid; false when it
    // cannot be converted.
    bool ToGrid(double& x, double& y) const;
    std::unique_ptr<TgLL> m_converter; // set when latitude/longitude pages need converting
    // The indices of the placed pages in `pages` by ascending x, so that a click looks only at
    // the pages of its column; made again whenever the pages change.
    std::vector<size_t> m_byX;
    size_t m_indexedPages = 0;
    bool m_indexStale = true;
    void IndexPages();
    bool m_deletionAllowed = false;
};

// Whether expired pages may be deleted from the folder for this settings file: always for the
// user's main configuration, otherwise once the user allowed it for that project.
bool WebFolderDeletionAllowed(const std::string& settingsFile, const std::string& folder);
// Records the user's leave to delete expired pages of the folder for the project; kept in the
// user's own configuration, never in the project.
void AllowWebFolderDeletion(const std::string& settingsFile, const std::string& folder);
