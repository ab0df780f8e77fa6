// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class QImage;

// Requests between parts of the program through a process file ("process.ini" in the temporary
// folder): the caller writes [process] "type" and the keys of the request, runs it, and reads
// the answer back from the same section.
//
// Type 8, the extent of a file: [process] "file name" and "file type" (the file-type code) name
// the file; the answer is [process] "extent", min x, min y, max x, max y separated by commas, in
// ground units. Any answer of an earlier request is removed first, so that a file whose extent
// cannot be found leaves no extent at all. Vector files are read through the vector front. A
// table layer (dBase, Access and Excel files) also names [process] "table" (the table within the
// file), "x col" and "y col" (the columns of its points' coordinates) and "link col" (their ids):
// its extent is that of its points, and a table without both columns or without records has
// none. An image (bitmap, TIFF, JPEG, Idrisi, orthophoto, ECW, JPEG 2000, MrSID) gives the
// extent where it lies on the ground and [process] "metres per pixel". Other kinds of file give
// no extent in this build.
//
// Type 1 describes a file and type 2 draws its preview (base/FileDescription.h); a preview is
// drawn into `picture`, which a request from a file cannot name, so type 2 needs the direct call.
//
// The wait cursor shows while a request runs. Unknown types do nothing and give false, as does
// a request that found no answer.
bool ProcessRequest(const std::string& requestFile, QImage* picture = nullptr);
void RunProcessRequest(const std::string& processIni);

// The text of an extent as type 8 writes it.
std::string ExtentText(double minX, double minY, double maxX, double maxY);
