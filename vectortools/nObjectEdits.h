// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Object-level edits of the file-to-file tools, source to target: dropping objects by kind and
// size, turning lines and polygons into points, points into lines, texts, circles or arrows,
// texts into line work, turning texts, renumbering ids and setting labels from the geometry.
//
// Angles given in degrees; a bearing is clockwise from north, a direction anticlockwise from
// east. Text objects keep their height (a 6-byte real, ground units) and text angle (16 bits,
// tenths of a degree anticlockwise from east) at the start of their parameter bytes.
//
// The passes go through the one-pass frame (nFileToFile.h): drawing files in and out, and an
// empty or "none" target writes back onto the source. `TextToLines`, `PointsToCircles` and
// `PointsToArrows` read any vector format and write the target in the format of its extension;
// their readers stop when the progress window is aborted, and the target then holds what was
// read so far. Every routine answers false when the source cannot be read or the target not
// written; the old target then stays whole. Objects a routine does not mention pass unchanged.

// Drops lines (when `removeLines`, or shorter than a `minLength` other than 0), polygons (when
// `removePolygons`, or of area below a `minArea` other than 0, or of outline shorter than a
// `minLength` other than 0) and the points, texts, arrows and notes whose switch is on.
bool FilterObjects(const std::string& source, const std::string& target, bool removePolygons,
                   double minLength, double minArea, bool removeArrows, bool removeNotes, bool removeText,
                   bool removePoints, bool removeLines);
// Every vertex of every line and polygon becomes a point with the object's attributes and a
// running number (from 1, over the whole file) as its id; the pen-up last vertex of a polygon
// (its closing repeat) gives none. The lines and polygons themselves go.
bool ExplodeToPoints(const std::string& source, const std::string& target);
// Each line becomes a point at half its length, carrying only the line's id. A line without
// length (fewer than two vertices, or all at one place) stays as it is.
bool LineMidPoints(const std::string& source, const std::string& target);
// Turns texts clockwise by `rotate` degrees, or to it with `absolute`. A text along a path turns
// round its first vertex; a text at one point has its text angle set, kept within 0 to 360.
bool RotateText(const std::string& source, const std::string& target, double rotate, bool absolute);
// One line through the first vertex of every point, in file order, written after all other
// objects; the first point gives its id and name. The points themselves go, unless they all lie
// at one place (no line can be made): the first of them is then written as it was.
bool PointsToLine(const std::string& source, const std::string& target);
// Each point becomes a text of the height at its place, reaching 4 heights east, centred.
bool PointsToText(const std::string& source, const std::string& target, double height);
// Each text is drawn as line work in the font of its style, read from the style file; the text
// itself goes.
bool TextToLines(const std::string& source, const std::string& target, const std::string& styleFile);
// After each point whose name reads as a number r above 0, a 91-vertex circle polygon of radius
// r round it (bearings 0, 4, ... 360 degrees), with the point's name, id and style.
bool PointsToCircles(const std::string& source, const std::string& target);
// Each point becomes an arrow from itself, the stem of the length pointing down to the right.
bool PointsToArrows(const std::string& source, const std::string& target, double stemLength);
// New ids from the format, split at its first "#" into prefix and suffix: prefix, counter and
// suffix; a prefix "<id>" (any case) appends the suffix to the old id instead. The counter starts
// at `first` (1 when negative) and counts every object. With `setCaptions` the name becomes
// prefix, counter and suffix.
bool RemakeObjectIds(const std::string& source, const std::string& target, const std::string& format,
                     bool setCaptions, int32_t first);
// Each line's label lies on it (offset 0) along its middle segment, turned so that it never
// reads upside down.
bool LineLabelsAlongLines(const std::string& source, const std::string& target);
// Each point's name becomes the count of points at exactly its place, or " " when it is alone;
// the points follow all other objects in the target.
bool PointCountLabels(const std::string& source, const std::string& target);
