// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Page templates: page projects kept as ".geo" files in the configuration folder's sub-folder
// "templates", named by their file name without folder and extension.

// The folder of the page templates, ending in a separator.
std::string PageTemplatesFolder();
// The names of the ".geo" files of the templates folder, in name order.
std::vector<std::string> ListPageTemplates();
// The same names, keeping only templates with at least one box of "type" "map" (the sections
// "Map-Box " 1 up to [Map] "boxes").
std::vector<std::string> ListTemplatesWithMap();
// The file of the template of that name.
std::string PageTemplateFile(const std::string& name);

// The shape (width / height) of the main map area of the screen template, the main
// configuration's [default] "screen template": a name without a folder is a template of the
// templates folder; 0 for no template or one without a map box.
double ScreenTemplateAspect();
// The shape the map window takes with the project open: that of the project's own template
// when its [Project] "template" is set and both "template active" and "screen for template" are
// "yes" (a ".ptp" name is a file path, any other a template of the templates folder), else the
// screen template's.
double ProjectScreenAspect(const std::string& projectFile);
