// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The one gate for what other programs of the user ask of the main window. Every message that
// reaches the main window (or one of its DDE topics) from another process is looked up in the
// table of outside commands below, by its kind and parameter:
//
// - a row allowed while the preference "Miscellaneous:Accept commands from other programs" is
//   off (bringing the window to the front, the senders' ping) always passes;
// - any other row passes only while the preference is on;
// - a message that is no row of the table (an internal command number that only the program's
//   own windows send, a "wm_kartolo_command" wParam that means nothing) never passes.
//
// A message that does not pass is answered 0 and changes nothing; the program's log (standard
// error) gets one line naming its kind: each refused outside command every time it arrives,
// each message that is no outside command the first time it arrives (so a peer cannot fill the
// log with them). User-interface thread only.

enum class ToutsideKind {
    CommandMessage,  // "wm_kartolo_command", parameter = wParam
    InternalCommand, // "wm_kartolo", parameter = wParam (the command number)
    CopyData,        // WM_COPYDATA, parameter 0
    DdeTopic,        // an execute request of a DDE topic, parameter 0, `topic` its name
    Ping,            // the senders' ping: a sent null message, answered by the message layer
};

struct ToutsideRow {
    ToutsideKind kind;
    int64_t parameter;
    const char* topic; // DDE rows only
    const char* what;  // what the row does, as the log and the README name it
    bool allowedWhileOff;
    // Whether lParam is a global atom that the receiver deletes, also when it refuses the row.
    bool carriesAtom = false;
};

// The rows, in the order the README lists them.
std::span<const ToutsideRow> OutsideCommandRows();

// The row of the kind and parameter (and topic for DDE rows); none when it is no outside command.
const ToutsideRow* FindOutsideRow(ToutsideKind kind, int64_t parameter, const std::string& topic = {});

// Whether the message of another process may go on, with the preference as given. A message
// that may not is logged (see above).
bool OutsideMessagePasses(ToutsideKind kind, int64_t parameter, bool accepting,
                          const std::string& topic = {});

// The preference read now: whether the user accepts commands of other programs.
bool OutsideCommandsAccepted();

// The kind and parameter as the log writes them ("wm_kartolo_command 5 (clear live layer)").
std::string OutsideMessageName(ToutsideKind kind, int64_t parameter, const std::string& topic = {});

// The lines the gate has logged in this run, oldest first (the last 1,000 are kept).
const std::vector<std::string>& OutsideRefusalLog();
