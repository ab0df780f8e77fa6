// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Which program the desktop opens a kind of document with, from the shared MIME database.
namespace platform {

// The extension (without a dot) gives a MIME type by file name alone, no file is made or read;
// xdg-mime names the desktop entry of the default application for that type, and the program
// of its Exec line is resolved to an absolute path. Empty when any step finds nothing.
std::string ProgramForMimeExtension(const std::string& extension);

// The program of a desktop entry file: the first word of the Exec line of its [Desktop Entry]
// group, with the quoting of desktop entries undone, not resolved; empty when there is none.
std::string ProgramOfDesktopEntry(const std::string& path);

// Hands the document to the desktop's opener (xdg-open), not waiting for it; false when the
// opener cannot be started.
bool OpenDocumentWithDesktop(const std::string& path);

} // namespace platform
