// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nTracker.h"

#include "app/nTrackShow.h"
#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "platform/Profile.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Keeps moving points in an INI-style file and hands them to the map and to small floating
// windows. Commands enter through TrackerCommand, and UpdateTrackPoint or DeleteTrackPoint changes
// the file. The drawing side reads it back: ReadTrackerSettings loads settings, count and extent
// into the shared TrackerState and resets the cursor, then ReadNextTrackPoint steps through the
// sections. FitTrackedPoints works from that stored extent, not from the file. Points are numbered
// from 1 without gaps, and both appending and deleting keep it so. The open windows sit in one
// list of guarded pointers, cleared of dead entries before it is searched or counted.
constexpr const char* kTrackerSection = "tracker";
constexpr double kDefaultMinScale = 5000;
constexpr int32_t kDefaultMargin = 5;
// A margin of 20 per cent keeps a followed point within the middle 60 % of the view, where the
// default of 5 allows the middle 90 %.
constexpr int32_t kFollowMargin = 20;
constexpr uint8_t kPointSymbolKind = 3;

std::string PointSection(int32_t n) {
    return "point " + std::to_string(n);
}

std::string Read(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& fallback) {
    return platform::GetPrivateProfileString(section, key, fallback, file);
}

double ReadNumber(const std::string& file, const std::string& section, const std::string& key,
                  double fallback) {
    double value = 0;
    return ParseReal(Read(file, section, key, ""), value) ? value : fallback;
}

// Every loop over the points is bounded by this result: text that is no number or is negative
// counts as 0, and 25000 is cut to 10000.
int32_t ReadCount(const std::string& file) {
    int32_t count = 0;
    if (!ParseInteger(Read(file, kTrackerSection, "points", "0"), count) || count < 0)
        return 0;
    return std::min(count, kTrackMaxPoints);
}

std::string Lower(const std::string& text) {
    return LowerText(text);
}

// The number of the first point whose id is the given one without regard to case, or 0.
int32_t FindPoint(const std::string& file, int32_t count, const std::string& id) {
    const std::string wanted = Lower(id);
    // Stops at the first match, so of two sections with the same id the lower number wins. 0 can
    // mean "not found" because numbering starts at 1.
    for (int32_t n = 1; n <= count; ++n)
        if (Lower(Read(file, PointSection(n), "id", "none")) == wanted)
            return n;
    return 0;
}

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be negative
// there and pass for control characters.
bool HasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A key a sender may write into a point's section: one line, no section brackets, no "=".
bool AcceptableKey(const std::string& key) {
    if (key.empty() || key.size() > kTrackMaxKey || HasControlCharacter(key))
        return false;
    // A leading ";" would make the written line a comment, and brackets could make it look like a
    // section header.
    if (key.find_first_of("[]=") != std::string::npos || key[0] == ';')
        return false;
    return true;
}

// An empty value is accepted, and so is "=" inside a value, since readers split a line at the
// first one. Line breaks are refused as control characters, so a value cannot start a new line in
// the file.
bool AcceptableValue(const std::string& value) {
    return value.size() <= kTrackMaxValue && !HasControlCharacter(value);
}

// A missing "=" and an empty value both give an empty string; callers treat the two alike.
std::string AfterFirstEquals(const std::string& item) {
    const size_t equals = item.find('=');
    return equals == std::string::npos ? std::string() : item.substr(equals + 1);
}

std::string NowText() {
    return QDateTime::currentDateTime().toString("d/M/yyyy h:mm:ss").toStdString();
}

std::string RealText(double value) {
    return FormatFixed(value, 6);
}

bool IsPositionKey(const std::string& lowerKey) {
    return lowerKey == "x" || lowerKey == "y" || lowerKey == "z";
}

// Guarded pointers become null when Qt destroys a widget, so a window closed by its user or
// deleted with its owner leaves a null entry here, not a dangling one.
struct TtrackWindows {
    QPointer<QWidget> owner;
    std::vector<QPointer<TtrackWindow>> windows;
};

TtrackWindows& Windows() {
    static TtrackWindows windows;
    return windows;
}

void DropClosedWindows() {
    auto& list = Windows().windows;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& window) { return window.isNull(); }),
               list.end());
}

// The entry leaves the list before the window is deleted, so code run during the deletion finds
// the list already without it. Indexes above the erased one shift down by one.
void CloseTrackWindow(int index) {
    auto& list = Windows().windows;
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    QPointer<TtrackWindow> window = list[index];
    list.erase(list.begin() + index);
    delete window.data();
}

} // namespace

TrackerState& Tracker() {
    static TrackerState state;
    return state;
}

std::string TrackIniPath() {
    return ConfigFolder + "track.ini";
}

void TrackerCommand(const std::string& command) {
    std::string rest = command;
    // Only the value of the first item counts, not its key. "command=update,id=Van,x=1,y=2" gives
    // the verb "update" and leaves "id=Van,x=1,y=2", from which UpdateTrackPoint takes the id
    // itself.
    const std::string verb = Lower(AfterFirstEquals(TakeFirstField(rest)));
    if (verb == "update") {
        UpdateTrackPoint("", rest);
    } else if (verb == "refresh") {
        PollTracker(false);
    } else if (verb == "start") {
        SetTracking(true);
    } else if (verb == "stop") {
        SetTracking(false);
    } else if (verb == "delete") {
        const std::string id = AfterFirstEquals(TakeFirstField(rest));
        if (!id.empty())
            DeleteTrackPoint(id);
    }
}

bool UpdateTrackPoint(const std::string& givenId, const std::string& givenItems,
                      const std::optional<TtrackPosition>& position) {
    std::string items = givenItems;
    std::string id = givenId;
    if (id.empty())
        id = AfterFirstEquals(TakeFirstField(items));
    // The id is written as a line of the section, so it must pass the same length and control
    // character test as other values.
    if (id.empty() || !AcceptableValue(id))
        return false;
    // The whole command is checked before anything is written, so a refused item leaves the
    // point as it was.
    std::vector<std::string> lines;
    bool hasX = false;
    bool hasY = false;
    int itemCount = 0;
    while (!items.empty()) {
        const std::string item = TakeFirstField(items);
        const size_t equals = item.find('=');
        // An item without "=" names no key: it is skipped.
        if (equals == std::string::npos)
            continue;
        // Counted before the id and datetime items are dropped, so those use up the allowance too;
        // items without "=" do not.
        if (++itemCount > kTrackMaxItems)
            return false;
        const std::string key = item.substr(0, equals);
        const std::string value = item.substr(equals + 1);
        if (!AcceptableKey(key) || !AcceptableValue(value))
            return false;
        const std::string lowerKey = Lower(key);
        // The point keeps the id it was found by; the time stamp is the program's own.
        if (lowerKey == "id" || lowerKey == "datetime")
            continue;
        // With a position from the caller, the sender's own x, y, z and style are dropped, since
        // they would repeat the lines written from the position below.
        if (position && (IsPositionKey(lowerKey) || lowerKey == "style"))
            continue;
        hasX = hasX || lowerKey == "x";
        hasY = hasY || lowerKey == "y";
        lines.push_back(key + "=" + value);
    }
    const std::string file = TrackIniPath();
    const int32_t count = ReadCount(file);
    int32_t n = FindPoint(file, count, id);
    const bool isNew = n == 0;
    if (isNew) {
        if (count >= kTrackMaxPoints)
            return false;
        // The sections run from 1 to count without gaps, so the next number is the free one.
        n = count + 1;
    }
    const std::string section = PointSection(n);
    std::vector<std::string> sectionLines;
    sectionLines.push_back("id=" + id);
    if (position) {
        sectionLines.push_back("style=" + std::to_string(position->style));
        sectionLines.push_back("x=" + RealText(position->x));
        sectionLines.push_back("y=" + RealText(position->y));
        sectionLines.push_back("z=" + RealText(position->z));
    } else if (!isNew) {
        // An update that leaves out the position keeps the last one, instead of the point jumping
        // to the grid origin.
        const auto keep = [&](const char* key, bool given) {
            if (given)
                return;
            if (const std::optional<std::string> old = platform::ReadProfileValue(file, section, key))
                sectionLines.push_back(std::string(key) + "=" + *old);
        };
        // Each coordinate is kept on its own: an update carrying only x takes the new x and the
        // stored y.
        keep("x", hasX);
        keep("y", hasY);
    }
    sectionLines.insert(sectionLines.end(), lines.begin(), lines.end());
    sectionLines.push_back("datetime=" + NowText());
    if (!platform::WritePrivateProfileSection(section, sectionLines, file))
        return false;
    // The count is raised only after the section has been written, so a failed write never leaves
    // "points" covering a section that does not exist.
    if (isNew)
        platform::WritePrivateProfileString(kTrackerSection, "points", std::to_string(n), file);
    return true;
}

void DeleteTrackPoint(const std::string& id) {
    const int open = FindTrackWindow(id);
    if (open >= 0)
        CloseTrackWindow(open);
    const std::string file = TrackIniPath();
    const int32_t count = ReadCount(file);
    const int32_t n = FindPoint(file, count, id);
    if (n == 0)
        return;
    // Closes the gap by copying each later section one place down, working upward so that a
    // section is read before it is overwritten. Deleting point 2 of 5 copies 3 to 2, 4 to 3 and 5
    // to 4; then section 5 is removed and the count becomes 4.
    for (int32_t k = n; k < count; ++k)
        platform::WritePrivateProfileSection(
            PointSection(k), platform::GetPrivateProfileSection(PointSection(k + 1), file), file);
    platform::DeleteProfileSection(file, PointSection(count));
    platform::WritePrivateProfileString(kTrackerSection, "points", std::to_string(count - 1), file);
}

// Switching off closes the point windows and makes TrackTimerPeriod return 0; the points stay in
// the file.
void SetTracking(bool on) {
    Tracker().tracking = on;
    if (!on)
        CloseAllTrackWindows();
}

void PollTracker(bool refit) {
    PostCommand(kTrackerViewCommand, refit ? 0 : 1);
}

// Minimum and maximum are the same position, and with a count of 1 FitTrackedPoints then only
// moves the centre and leaves the zoom alone. The next ReadTrackerSettings replaces these values
// with those of the file.
void FollowSinglePoint(double x, double y) {
    TrackerState& state = Tracker();
    state.pointCount = 1;
    state.margin = kFollowMargin;
    state.minX = state.maxX = x;
    state.minY = state.maxY = y;
    state.readCursor = 0;
    PostCommand(kTrackerViewCommand, 2);
}

bool ReadTrackerSettings() {
    TrackerState& state = Tracker();
    const std::string file = TrackIniPath();
    // Held for the whole pass, so the many single-key reads below share one parse of the file.
    platform::HeldProfileFile held(file);
    state.filePath = file;
    state.pointCount = ReadCount(file);
    int32_t margin = kDefaultMargin;
    if (!ParseInteger(Read(file, kTrackerSection, "margin", ""), margin))
        margin = kDefaultMargin;
    state.margin = margin;
    state.minScale = ReadNumber(file, kTrackerSection, "min scale", kDefaultMinScale);
    // A floor of zero or less would put no limit on the automatic zoom, so the default takes its
    // place.
    if (state.minScale <= 0)
        state.minScale = kDefaultMinScale;
    state.polling = Read(file, kTrackerSection, "polling", "no") == "yes";
    // "30 seconds", "2 Minutes": the number before the first blank, the unit after it.
    const std::string interval = Lower(Read(file, kTrackerSection, "interval", "none"));
    const size_t blank = interval.find(' ');
    // Stays 0 for "none", for text without a blank and for a number that is not positive, and the
    // timer then does not run. "30 seconds" gives 30; "2 Minutes" gives 120, as the text was
    // lowered first.
    state.interval = 0;
    if (blank != std::string::npos) {
        double number = 0;
        if (ParseReal(interval.substr(0, blank), number) && number > 0)
            state.interval = interval.substr(blank + 1) == "minutes" ? number * 60 : number;
    }
    // The extent starts inside out, so the first point replaces all four limits. The four tests
    // below are separate for that reason: one point may have to set both minimum and maximum.
    state.minX = state.minY = 9.9e32;
    state.maxX = state.maxY = -9.9e32;
    for (int32_t n = 1; n <= state.pointCount; ++n) {
        const double x = ReadNumber(file, PointSection(n), "x", 0);
        const double y = ReadNumber(file, PointSection(n), "y", 0);
        if (x < state.minX)
            state.minX = x;
        if (x > state.maxX)
            state.maxX = x;
        if (y < state.minY)
            state.minY = y;
        if (y > state.maxY)
            state.maxY = y;
    }
    state.readCursor = 0;
    return state.pointCount > 0;
}

bool ReadNextTrackPoint(gobRec* object) {
    TrackerState& state = Tracker();
    ResetObjectRecord(object);
    // The cursor starts at 0 and is raised before use, so it equals the number of the section to
    // read. ReadTrackerSettings must have run first to set the count and reset the cursor.
    ++state.readCursor;
    if (state.readCursor > state.pointCount)
        return false;
    object->kind = kPointSymbolKind;
    // Here the position comes from the stored extent, without touching the file, and the object
    // gets no id or name.
    if (state.follow) {
        AddObjectNode(object, state.minX, state.minY);
        return true;
    }
    const std::string file = state.filePath.empty() ? TrackIniPath() : state.filePath;
    const std::string section = PointSection(state.readCursor);
    const std::string id = Read(file, section, "id", "none");
    std::string caption = Read(file, section, "caption", "none");
    if (caption == "none")
        caption = id;
    SetObjectString(object->id, id);
    SetObjectString(object->name, caption);
    AddObjectNode(object, ReadNumber(file, section, "x", 0), ReadNumber(file, section, "y", 0));
    return true;
}

bool WriteTrackDrawing(const std::string& file) {
    TrackerState& state = Tracker();
    if (!state.follow) {
        if (!ReadTrackerSettings())
            return false;
        // Taken after ReadTrackerSettings, which sets filePath, and kept until the last point is
        // read.
        platform::HeldProfileFile held(state.filePath);
        Tvector out;
        if (!out.CreateFile(file))
            return false;
        gobRecPtr object = NewObjectRecord();
        bool written = true;
        // WriteObject stands before "&& written" so that the remaining points are still written
        // after one has failed; the result stays false.
        while (ReadNextTrackPoint(object.get()))
            written = out.WriteObject(object.get()) && written;
        out.Close();
        return written;
    }
    // Following: the one point of the receiver, when the cursor has not passed it.
    state.readCursor = 0;
    Tvector out;
    if (!out.CreateFile(file))
        return false;
    gobRecPtr object = NewObjectRecord();
    const bool has = ReadNextTrackPoint(object.get()) && out.WriteObject(object.get());
    out.Close();
    return has;
}

bool FitTrackedPoints(int width, int height, double& centreX, double& centreY, double& metresPerPixel,
                      double scale) {
    const TrackerState& state = Tracker();
    if (state.pointCount <= 0 || width <= 0 || height <= 0 || metresPerPixel <= 0)
        return false;
    // Half the view less the margin, as a share of its size: a margin of 5 gives 0.45, so points
    // must lie within 45 % of the width and height either side of the centre.
    const double keep = 0.5 - state.margin / 100.0;
    const auto inside = [&](double share) {
        const double halfX = width * metresPerPixel * share;
        const double halfY = height * metresPerPixel * share;
        const auto strictlyIn = [&](double x, double y) {
            return x > centreX - halfX && x < centreX + halfX && y > centreY - halfY && y < centreY + halfY;
        };
        // Testing two opposite corners of the extent is enough to cover every point in it. The
        // comparisons are strict, so a corner exactly on the limit counts as outside.
        return strictlyIn(state.minX, state.minY) && strictlyIn(state.maxX, state.maxY);
    };
    bool refit = !inside(keep);
    // Points bunched in the middle 40 % of the view are zoomed into, down to the smallest scale.
    if (!refit && state.pointCount > 1 && scale > state.minScale)
        refit = inside(0.2);
    if (!refit)
        return false;
    // One point has no extent to fit a zoom to, so only the centre moves.
    if (state.pointCount == 1) {
        centreX = state.minX;
        centreY = state.minY;
        return true;
    }
    centreX = (state.minX + state.maxX) / 2;
    centreY = (state.minY + state.maxY) / 2;
    // The extent is to fill 60 % of the view in its tighter direction. In a view of 1000 by 500
    // pixels, an extent of 1200 by 300 metres gives max(1200 / 600, 300 / 300) = 2 metres per
    // pixel.
    double fitted =
        std::max((state.maxX - state.minX) / (0.6 * width), (state.maxY - state.minY) / (0.6 * height));
    // The scale changes in proportion to metres per pixel. From 10 metres per pixel at 1:40000, a
    // fit of 2 means 1:8000 and stands; a fit of 1 would mean 1:4000, below a minimum of 5000, so
    // 10 * 5000 / 40000 = 1.25 is used. Points all at one position give 0 and take the same way.
    const double newScale = scale * fitted / metresPerPixel;
    if (newScale < state.minScale || fitted <= 0)
        fitted = metresPerPixel * state.minScale / scale;
    metresPerPixel = fitted;
    return true;
}

int32_t HitTrackPoint(double x, double y, double half) {
    TrackerState& state = Tracker();
    const std::string file = TrackIniPath();
    platform::HeldProfileFile held(file);
    const int32_t count = ReadCount(file);
    // Cleared first, so a miss does not leave an earlier hit in place. Where squares overlap, the
    // lowest number wins.
    state.lastHit = -1;
    for (int32_t n = 1; n <= count; ++n) {
        const double px = ReadNumber(file, PointSection(n), "x", 0);
        const double py = ReadNumber(file, PointSection(n), "y", 0);
        if (x > px - half && x < px + half && y > py - half && y < py + half) {
            state.lastHit = n;
            break;
        }
    }
    return state.lastHit;
}

void SetTrackWindowOwner(QWidget* owner) {
    Windows().owner = owner;
}

int FindTrackWindow(const std::string& caption) {
    DropClosedWindows();
    const auto& list = Windows().windows;
    // Searched from the newest window back. The index found holds only until a window is closed,
    // as the list then shrinks.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
        if (list[i]->Caption() == caption)
            return i;
    return -1;
}

int TrackWindowCount() {
    DropClosedWindows();
    return static_cast<int>(Windows().windows.size());
}

TTrackShow* TrackWindowFrame(int index) {
    DropClosedWindows();
    const auto& list = Windows().windows;
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    return list[index]->Frame();
}

void ShowTrackPoint(int32_t point) {
    const std::string file = TrackIniPath();
    const std::string section = PointSection(point);
    const std::string id = Read(file, section, "id", "");
    const int open = FindTrackWindow(id);
    if (open >= 0) {
        // The window is found by id but given the current section name, because deleting an
        // earlier point may have moved this one to a lower number.
        Windows().windows[open]->Refresh(section);
        return;
    }
    // The owner may be null, when none was set or it has been destroyed; the window then stands
    // alone.
    auto* window = new TtrackWindow(Windows().owner, id, file, section);
    Windows().windows.emplace_back(window);
    window->show();
}

void CloseAllTrackWindows() {
    auto& list = Windows().windows;
    std::vector<QPointer<TtrackWindow>> closing;
    // The shared list is emptied before any window is deleted, so nothing run by a deletion can
    // meet or change the list being walked. Entries already null are harmless to delete.
    closing.swap(list);
    for (auto& window : closing)
        delete window.data();
}

int TrackTimerPeriod() {
    const TrackerState& state = Tracker();
    if (!state.tracking || !state.polling || state.interval <= 0)
        return 0;
    // Converts seconds to milliseconds: 2 minutes were stored as 120 and give 120000.
    return static_cast<int>(std::lround(state.interval * 1000));
}
