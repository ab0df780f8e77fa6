// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include <cstdint>

// The bitmap stretches of the older graphics system, on bitmaps in memory: how a picture drawn
// at another size than its own keeps or loses its pixels (the stretch mode), and how the
// stretched pixels combine with those below (the raster operation).
namespace platform {

// Numbered as callers of the older system pass them. Black-on-white keeps black where a
// smaller picture drops pixels (each pixel is the AND of the pixels it takes in), white-on-black
// keeps white (the OR), colour-on-colour keeps one pixel of those it takes in (the nearest),
// half-tone averages them. Pictures drawn larger repeat their pixels in the first three modes and
// are smoothed in half-tone mode.
enum class StretchMode {
    BlackOnWhite = 1,
    WhiteOnBlack = 2,
    ColourOnColour = 3,
    Halftone = 4,
    // The names of the block transfer onto images (StretchBlt.h): a black or a white pixel wins.
    KeepBlack = BlackOnWhite,
    KeepWhite = WhiteOnBlack,
};

// Raster operations of bitmap transfers (source S, destination D, the selected brush P).
inline constexpr uint32_t RopSourceCopy = 0x00CC0020;  // S
inline constexpr uint32_t RopSourceAnd = 0x008800C6;   // D AND S: white parts leave D as it was
inline constexpr uint32_t RopSourcePaint = 0x00EE0086; // D OR S
inline constexpr uint32_t RopMaskBrush = 0x00A803A9;   // D AND (S OR P): black parts draw the brush

// The picture at width x height pixels (absolute values; 0 gives a null image) in the mode, as
// opaque 32-bit colour (QImage::Format_RGB32). Outside half-tone mode target column c takes in the
// source columns from c x source width / width up to, not including, (c + 1) x source width /
// width (at least one), and rows likewise; colour-on-colour takes the one under the target
// pixel's centre. Half-tone mode averages by area. A null source gives a null image.
QImage StretchedPixels(const QImage& source, int width, int height, StretchMode mode);
// Only the part (in pixels of the width x height picture, cut to it) of the same picture, so that
// a picture drawn far larger than the device costs no more than the part the device shows. A
// part outside the picture gives a null image.
QImage StretchedPixels(const QImage& source, int width, int height, StretchMode mode, const QRect& part);

// Each pixel of the picture ORed with the colour (made opaque 32-bit colour first): the source of
// the brush-mask operation, which is then ANDed onto the destination.
void OrWithColour(QImage& picture, QRgb colour);

} // namespace platform
