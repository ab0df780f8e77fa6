// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafilePlayer.h"

// Metafile playback with a clip stack. Symbols, furniture boxes and legends are metafiles
// played into rectangles of a canvas, often inside a clip rectangle that must combine with the
// clip of the map or page being drawn. The caller that draws the whole map or page sets a base
// clip rectangle; pushed rectangles clip within it; a popped stack goes back to the base.
// Rectangles are logical units of the canvas they are applied to.
//
// Metafiles play record by record through a filter:
// - the light filter (the usual one) passes over end records and meta-region records and goes
//   on, passes over records past the format's known types, and draws the compact text record's
//   first character at the current position;
// - the full filter (preference "Miscellaneous:win 95 dotted lines") stops at the end record,
//   and outside "VALID PEN" ... "VALID PEN END" comment brackets plays extended pens as plain
//   pens of their colour, width and style.
//
// State of the unit, for the user-interface thread; pushes and pops pair within one drawing.

// The base rectangle is the caller's and is read where it lies (it must outlive its use);
// nullptr stands for (0, 0) to (32000, 32000).
void SetBaseClipRect(const platform::CanvasRect* rectangle);
// The clip becomes the base rectangle.
void RestoreBaseClip(platform::DeviceContext& dc);
// Back to the base clip, then the rectangle is pushed and clipped to: within the base rectangle
// when one is set, in place of the clip otherwise.
void PushClipRect(platform::DeviceContext& dc, const platform::CanvasRect& rectangle);
// Back to the base clip and the top rectangle removed; the new top, if any, becomes the clip
// alone.
void PopClipRect(platform::DeviceContext& dc);
// Rectangles on the stack.
int ClipStackDepth();

// Plays the metafile stretched into the rectangle through the filter of the preference; with
// clip on, the rectangle is pushed for the time of the playing.
void PlayMetafileClipped(platform::DeviceContext& canvas, const platform::EnhancedMetafile& metafile,
                         const platform::CanvasRect& rectangle, bool clip);

// The filters, one record at a time (false stops the enumeration).
bool LightMetafileFilter(platform::MetafilePlayback& playback, const platform::EmfRecordView& record);
bool FullMetafileFilter(platform::MetafilePlayback& playback, const platform::EmfRecordView& record);
// Whether the full filter is inside "VALID PEN" brackets.
bool PensValid();
