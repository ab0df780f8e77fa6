// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/nMenu.h"

#include <cstdint>
#include <string>

class QAction;
class QMenuBar;

// The menu words of the command language, on a menu bar.
//
// A location or item path is a list of captions separated by "|"; each caption is looked up
// among the sub-items of the one before, starting with the bar's top items, without regard to
// case or to the "&" of access keys. The empty path stands for the bar itself.

// The item the path names; nullptr for the empty path or when a caption is not found.
QAction* MenuItemAtPath(QMenuBar& bar, const std::string& path);

// Adds an item captioned `item` with the hint "<dll>,<id>" and the click handler. As a sub-item
// it goes at the end of the location's sub-items (an existing sub-item of that caption is
// removed first); otherwise it goes just before the location item, among its siblings (an
// existing sibling of that caption is removed first). With the empty location only a sub-item
// is added, as a new top-level menu; an unknown location adds nothing. The new item takes the
// location item's paint and measure handlers. The added item, or nullptr.
QAction* AddMenuItem(QMenuBar& bar, const std::string& dll, const std::string& location,
                     const std::string& item, int32_t id, bool asSubItem, const TMenuClickHandler& click);
// An item at the end of "&Utilities|Specialist Tools", when that menu exists; nothing removed.
QAction* AddSpecialistMenuItem(QMenuBar& bar, const std::string& dll, const std::string& item, int32_t id,
                               const TMenuClickHandler& click);
// Deletes the item at the path; the empty path or an unknown one does nothing.
void DeleteMenuItem(QMenuBar& bar, const std::string& path);
// Deletes every sub-item of the item at the path; the empty path clears the whole bar.
void ClearMenuItem(QMenuBar& bar, const std::string& path);

// The window and command number of a hint "<window>.win,<n>"; false for any other hint.
bool WindowCommandOfHint(const std::string& hint, uintptr_t& window, int32_t& command);
