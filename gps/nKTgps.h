// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The commands of the menu "Latitude and Longitude utilities" by their tags: whole vector files
// from WGS84 latitude/longitude to a projection of "projections.ini" (200), back (201), from one
// projection to another (208), from a datum to WGS84 (204) and back (205); the projection editor
// on a new (202) or a chosen projection (203); the datum editor on a new (206) or a chosen datum
// (207). "projections.ini" is copied into the configuration folder first when it is missing
// there. Every question can be cancelled; the command then ends without writing. The raster and
// terrain tags (215 to 222) are not handled here: the image and surface reprojection they call
// is not part of the program. User-interface thread only.

// The questions the commands ask, each true when the user chose something. By default they
// are the program's choosers and pickers (projections and datums of "projections.ini", the file
// picker of slot 5); the titles are the commands' own.
struct TgpsUtilityQuestions {
    std::function<bool(const std::string& title, std::string& section)> projection;
    std::function<bool(std::string& section)> datum;
    // Several files into the list file, one path a line.
    std::function<bool(const std::string& title, const std::string& listFile, const std::string& types)>
        files;
    std::function<bool(const std::string& title, std::string& name, const std::string& types)> file;
    std::function<bool(const std::string& title, std::string& name, const std::string& types)> target;
    std::function<bool(std::string& folder)> folder;
};

// The program's own questions.
TgpsUtilityQuestions DefaultGpsUtilityQuestions();
// The questions the commands ask from now on (the default ones when a member is empty).
void SetGpsUtilityQuestions(TgpsUtilityQuestions questions);

// Runs the command of the tag; false for every tag (the main window ignores the answer).
bool RunGpsUtility(int32_t tag);

// The target of one of several files converted into a folder (with a trailing separator): the
// file's name with its last three characters replaced by "dra"; for tag 200 a leading "LL_" is
// dropped and "XY_" put in front, for tag 201 a leading "XY_" dropped and "LL_" put in front.
std::string BatchTargetName(int32_t tag, const std::string& source, const std::string& folder);
