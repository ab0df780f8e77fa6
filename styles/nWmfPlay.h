// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <cstddef>
#include <cstdint>

// The record player of the old point symbols: placeable Windows metafiles (16-bit records) drawn
// into a box of a device context, scaled to fit, turned about the box's centre, optionally upside
// down and in one colour.
//
// The data starts with the 22-byte placeable header, whose bounding box (left, top, right,
// bottom, signed 16-bit) at bytes 6 to 13 is the picture; the records follow the 18-byte metafile
// header from byte 40, each a 32-bit size in 16-bit words, a 16-bit function number and its
// parameters. The picture is scaled by the box's width over its own when the box is narrower
// than the picture in proportion, else by the heights; a picture point (x, y) lands at
// (box left + scale (x - picture left), box top + scale (y - picture top)), measured from the box
// bottom upwards when upside down, then turned by the angle (degrees, anticlockwise on the
// device) about the box's centre.
//
// Played: background mode, mixing mode, text alignment and colour, move-to and line-to,
// polygons, polylines, poly-polygons, ellipses, rectangles, text, pattern block transfers, and
// pens, solid and null brushes, fonts (height scaled, at least 5 in size; escapement turned with
// the picture) and device-independent pattern brushes made, selected and deleted by their
// object table. Objects take the lowest free place of the table, which grows as records make
// more of them. Clip regions are not applied: a region record removes the device's clip and only
// takes its place in the table. Other records are passed over. With a colour (not -1) pens,
// solid brushes and text take that colour.
//
// The device starts with black text on a transparent background; when playing ends every object
// the table still holds is released (the stock black pen, white brush and default font are
// selected in the place of those of its kinds) and the text alignment is left-aligned again.
// False when a record is too short for its parameters or the data for its headers: playing
// stops there, with what was drawn left drawn.
struct TwmfPlaying {
    platform::CanvasRect box;
    double angle = 0;    // degrees
    int64_t colour = -1; // a colour reference, or -1 for the recorded colours
    bool upsideDown = false;
};

constexpr size_t kPlaceableHeaderSize = 22;
constexpr size_t kWmfRecordsStart = 40;

// The picture's bounding box from the placeable header; false when the data is shorter than the
// two headers.
bool PlaceableBounds(const uint8_t* data, size_t size, int& left, int& top, int& right, int& bottom);

bool PlayOldMetafile(platform::DeviceContext& dc, const uint8_t* data, size_t size,
                     const TwmfPlaying& playing);
