// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Access keeper: with the preference "Start up:Load MS Access" on, the program starts Access's
// automation server in the background at start-up so that later Access work finds it running,
// and asks it to quit at the end. This system has no such server: starting finds none, holds
// nothing and reports nothing, and stopping then has nothing to stop.

// True when a server is held afterwards.
bool StartAccessServer();
void StopAccessServer();
bool AccessServerHeld();
