// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/ab_ECW.h"

// JPEG 2000 images (".jp2" files and bare code streams) read through OpenJPEG behind the
// decoder entries of the ECW reader (raster/ab_ECW.h), so that both kinds take one path. The
// info gives the size and the number of bands (at most 3 are used); the image has no ground
// position: cell size 1, origin (0, height), so that it lies on its pixel extent.
//
// A view is decoded when it is set: at the coarsest resolution level that still gives at least
// the output size, then sampled to the output size by the nearest pixel. Rows asked at full
// resolution are decoded a band at a time and served from it: the whole tile row that holds them
// when it takes at most 32 MB, else up to 128 rows, so that reading an image row by row decodes
// each tile once. OpenJPEG decodes on a thread pool of its own. Grey images give equal
// blue, green and red; samples deeper than 8 bits are scaled down, signed ones moved to start at
// 0. A view whose decoded size would pass 512 MB, and any file OpenJPEG cannot decode, gives an
// error code; nothing is written to the console.
const ab_ECW::TecwDecoder* Jpeg2000Decoder();
