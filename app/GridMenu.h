// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QAction;

// The main menus' items of the reference grid (Navigate > Show grid): the side items, the custom
// side and colour questions, the style items, and the label and centre switches. Side, colour and
// style stay in memory until close-down writes them; the two switches are written at once.

bool IsGridMenuItem(const std::string& name);
// Changes the settings as the item says and asks for the live layer to be drawn again.
void GridMenuClick(const std::string& name, int32_t tag);
// Captions and check marks of the grid items, found by name.
void RefreshGridMenu(const std::function<QAction*(const std::string&)>& item);
