// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct gobRec;
class QWidget;

// The tracker of moving points: vehicles, people or a GPS receiver whose positions other
// programs report. Its only store is the tracker file "track.ini" in the configuration folder:
// [tracker] holds "points", "margin" (percent kept free at each view edge), "min scale" (the
// closest scale denominator the automatic zoom reaches), "polling" and "interval"; [point N]
// (N = 1 to "points") holds "id", "caption", "x", "y" (ground units of the project grid) and
// whatever further keys a sender gives. Tracker commands change only the file; the display reads
// it again at every poll and redraw, one parse of the file per pass.
//
// Commands may come from other programs of the same user, so what they write is checked: keys
// and values that would add lines or sections to the file, overlong texts, more than
// `kTrackMaxPoints` points and more than `kTrackMaxItems` items are refused.

inline constexpr int kTrackMaxPoints = 10000;
inline constexpr int kTrackMaxItems = 64;
inline constexpr size_t kTrackMaxKey = 64;
inline constexpr size_t kTrackMaxValue = 254;

// The internal command the tracker posts to its map frame: 0 refit and redraw, 1 redraw the live
// layer only, 2 follow a single point without reading the file.
inline constexpr int32_t kTrackerViewCommand = 1164;

struct TrackerState {
    bool tracking = false;
    bool polling = false;
    bool follow = false;
    int32_t pointCount = 0;
    int32_t readCursor = 0;
    int32_t margin = 5;
    double minScale = 5000;
    double interval = 0; // seconds
    double minX = 9.9e32;
    double minY = 9.9e32;
    double maxX = -9.9e32;
    double maxY = -9.9e32;
    int32_t lastHit = -1;
    std::string filePath;
};

// The one tracker of the program, made with it.
TrackerState& Tracker();

// The position and style an action reports with a point ("style", "x", "y", "z").
struct TtrackPosition {
    int32_t style = 0;
    double x = 0;
    double y = 0;
    double z = 0;
};

std::string TrackIniPath();

// Runs one command: comma-separated key=value items whose first value is the verb "update",
// "refresh", "start", "stop" or "delete". Anything else does nothing.
void TrackerCommand(const std::string& command);

// Rewrites the point's section, or appends one for an id not yet known (ids compare without
// regard to case; the stored id takes the form received). An empty id is taken from the first
// item. The section's other keys are replaced by the items, except that a point keeps its last
// position when the items carry none. False when nothing was written: no id, a refused item, or
// the file already holding `kTrackMaxPoints` points.
bool UpdateTrackPoint(const std::string& id, const std::string& items,
                      const std::optional<TtrackPosition>& position = std::nullopt);
// Closes the point's window and removes its section, moving the later points up.
void DeleteTrackPoint(const std::string& id);
void SetTracking(bool on);
// Posts the view command: argument 0 with refit, 1 without.
void PollTracker(bool refit);
// Makes (x, y) the whole tracked extent (count 1, margin 20) and posts the view command with 2.
void FollowSinglePoint(double x, double y);

// Reads [tracker] and the extent of all points; true when a point exists.
bool ReadTrackerSettings();
// The next point as a point symbol object (id, caption as name, one vertex); false after the last.
bool ReadNextTrackPoint(gobRec* object);
// Writes the points into a new drawing file; true when it holds a point.
bool WriteTrackDrawing(const std::string& file);

// Whether the view must change to keep the points in sight: with (width, height) the view's size
// in pixels and scale the current scale denominator, a true result leaves the new view in
// centreX, centreY and metresPerPixel.
bool FitTrackedPoints(int width, int height, double& centreX, double& centreY, double& metresPerPixel,
                      double scale);
// The number of the first point whose square of the half size (ground units) holds the
// position, or -1; kept as the last hit.
int32_t HitTrackPoint(double x, double y, double half);

// Point windows: small floating windows listing a point's keys, found again by their caption
// (the point's id). They are owned by the window given here (the main form), or stand alone.
void SetTrackWindowOwner(QWidget* owner);
void ShowTrackPoint(int32_t point);
void CloseAllTrackWindows();
int FindTrackWindow(const std::string& caption);
int TrackWindowCount();
// The frame of a window of the list (nil for an index outside it).
class TTrackShow;
TTrackShow* TrackWindowFrame(int index);

// The polling period in milliseconds the main window's timer runs at, 0 when it must not run
// (tracking or polling off, or no interval).
int TrackTimerPeriod();
