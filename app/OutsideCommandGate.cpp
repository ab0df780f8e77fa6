// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OutsideCommandGate.h"

#include "base/nDefault.h"

#include <cctype>
#include <cstdio>
#include <set>
#include <tuple>

namespace {

// Decides whether a request from another program may go on by looking up its kind and parameter,
// or its topic for DDE, in one constant table. OutsideMessagePasses takes the preference as an
// argument and does not read it, so a caller fetches it first with OutsideCommandsAccepted.
// Refusals go through Log to standard error and into a list that OutsideRefusalLog hands out. That
// list and the set of unknown messages already reported are unguarded statics, so calls have to
// stay on one thread.
constexpr char kAcceptOutsideCommands[] = "Miscellaneous:Accept commands from other programs";
// Bounds two things: the lines held in memory, and the distinct unknown messages that
// OutsideMessagePasses remembers.
constexpr size_t kLogLinesKept = 1000;

// Every way another program may drive the main window. The two rows allowed with the
// preference off only find the window or raise it; every other row changes the view, the
// project, the live layer or files, or runs commands, and so waits for the user's consent.
constexpr ToutsideRow kRows[] = {
    {ToutsideKind::Ping, 0, "", "the senders' ping", true},
    {ToutsideKind::InternalCommand, -1, "", "bring to front", true},
    {ToutsideKind::CommandMessage, 0, "", "command text", false, true},
    {ToutsideKind::CommandMessage, 1, "", "close", false},
    {ToutsideKind::CommandMessage, 2, "", "redraw", false},
    {ToutsideKind::CommandMessage, 3, "", "refresh", false},
    {ToutsideKind::CommandMessage, 4, "", "run command number", false},
    {ToutsideKind::CommandMessage, 5, "", "clear live layer", false},
    {ToutsideKind::CommandMessage, 8, "", "open file", false, true},
    {ToutsideKind::CommandMessage, 9, "", "open media file", false, true},
    {ToutsideKind::CommandMessage, 10, "", "tracker command", false, true},
    {ToutsideKind::CommandMessage, 11, "", "save project", false, true},
    {ToutsideKind::CopyData, 0, "", "command text", false},
    {ToutsideKind::InternalCommand, -2, "", "action call", false, true},
    {ToutsideKind::InternalCommand, 1156, "", "run the commands file dde.ini", false},
    {ToutsideKind::InternalCommand, 1162, "", "add-on command text", false, true},
    {ToutsideKind::DdeTopic, 0, "ddeMapRequest", "run commands files", false},
    {ToutsideKind::DdeTopic, 0, "fleet", "fleet push-pins", false},
};

// The list is built at the first call and lives until the program ends, so the reference stays
// valid.
std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}

void Log(const std::string& line) {
    std::fprintf(stderr, "ktx: %s\n", line.c_str());
    std::fflush(stderr);
    auto& lines = LogLines();
    // Dropping the oldest line before adding the new one keeps the list from ever exceeding the
    // limit.
    if (lines.size() >= kLogLinesKept)
        lines.erase(lines.begin());
    lines.push_back(line);
}

bool SameTopic(const char* rowTopic, const std::string& topic) {
    const std::string a = rowTopic;
    if (a.size() != topic.size())
        return false;
    // The sizes are equal here, so i is in range for both texts. The casts are needed because
    // tolower is undefined for the negative values a plain char can hold.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(topic[i])))
            return false;
    return true;
}

const char* KindName(ToutsideKind kind) {
    switch (kind) {
    case ToutsideKind::CommandMessage:
        return "wm_kartolo_command";
    case ToutsideKind::InternalCommand:
        return "wm_kartolo";
    case ToutsideKind::CopyData:
        return "WM_COPYDATA";
    case ToutsideKind::DdeTopic:
        return "DDE topic";
    case ToutsideKind::Ping:
        return "ping";
    }
    return "message";
}

} // namespace

std::span<const ToutsideRow> OutsideCommandRows() {
    return kRows;
}

const ToutsideRow* FindOutsideRow(ToutsideKind kind, int64_t parameter, const std::string& topic) {
    for (const ToutsideRow& row : kRows) {
        if (row.kind != kind)
            continue;
        // A DDE row is matched by topic alone, and its parameter is not looked at; for the other
        // kinds the topic is ignored.
        if (kind == ToutsideKind::DdeTopic ? SameTopic(row.topic, topic) : row.parameter == parameter)
            return &row;
    }
    return nullptr;
}

std::string OutsideMessageName(ToutsideKind kind, int64_t parameter, const std::string& topic) {
    std::string name = KindName(kind);
    if (kind == ToutsideKind::DdeTopic)
        name += " \"" + topic + "\"";
    else if (kind == ToutsideKind::CommandMessage || kind == ToutsideKind::InternalCommand)
        name += " " + std::to_string(parameter);
    // A message without a row gets no bracketed part: command message 3 reads "wm_kartolo_command
    // 3 (refresh)", but 7 is just "wm_kartolo_command 7".
    if (const ToutsideRow* row = FindOutsideRow(kind, parameter, topic))
        name += std::string(" (") + row->what + ")";
    return name;
}

bool OutsideMessagePasses(ToutsideKind kind, int64_t parameter, bool accepting, const std::string& topic) {
    const ToutsideRow* row = FindOutsideRow(kind, parameter, topic);
    // With the preference off, internal command -1 passes here through its row's flag while
    // command message 2 goes on to be refused.
    if (row && (row->allowedWhileOff || accepting))
        return true;
    const std::string name = OutsideMessageName(kind, parameter, topic);
    if (row) {
        Log("refused " + name +
            " from another program: Preferences > Miscellaneous > Accept commands from other programs is "
            "off");
        return false;
    }
    static std::set<std::tuple<ToutsideKind, int64_t, std::string>> logged;
    // The size test comes first, so once the set is full a new unknown message is refused without
    // a line and the set stops growing. For a repeat, insert reports false and nothing is logged.
    // Topics count as spelled here, so two spellings of one unknown topic are two entries.
    if (logged.size() < kLogLinesKept && logged.insert({kind, parameter, topic}).second)
        Log("refused " + name + " from another program: it is no command other programs may give");
    return false;
}

bool OutsideCommandsAccepted() {
    // Only the exact lower-case text "yes" counts as consent; whatever else is read means off.
    return ReadPreference(kAcceptOutsideCommands) == "yes";
}

const std::vector<std::string>& OutsideRefusalLog() {
    // This is the live list, not a copy: a later refusal can move or drop lines, so don't hold
    // references to single lines across one.
    return LogLines();
}
