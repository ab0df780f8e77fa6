// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Real48.h"
#include "vector/btypes.h"

#include <string>

// Questions about an Ordnance Survey NTF file answered without converting it: which product it
// holds and its display name, the area its sheet covers, the feature classes it declares; and the
// adjustment of objects read from it. Each question opens, reads and closes the file; what the
// last recognition found stays until the next one, which is what `NtfProductName`'s default
// text and `FixNtfObject` use. One file at a time, user-interface thread only.
//
// Products: 3 Land-Line (and NLUD land-use data), 4 OSCAR, 5 Boundary-Line, 6 Routeplanner,
// 7 Travelmaster, 8 Landranger contours, 9 Landranger DTM, 10 BASEDATA, 11 never (its name also
// passes the Land-Form test), 12 Strategi, 13 Meridian, 14 Land-Form contours, 15 Land-Form DTM,
// 20 Address-Point, 21 "DATA_" sets. Products 7, 11, 20 and 21 are not recognised.

// Reads the file's headers. False when the file is missing, does not begin with an unbroken
// volume header, or holds a product that is not recognised (product 0, name "invalid format").
bool NtfRecognise(const std::string& fileName);
// The product of a recognised file, else 0.
int NtfProductCode(const std::string& fileName);
// "Ordnance Survey data: " and the product's name; an OSCAR file of no known kind keeps the text
// the caller passed behind the prefix, and a product without a name of its own gets the database
// name of the last recognition.
void NtfProductName(int product, std::string& text);
// The area of the file: from its section origin over its sheet size when it is recognised and
// its header gives a sheet size; otherwise from a sheet name in the file name ("SU12NE.ntf": a
// 5000 m square). A file name whose first letter is not H, N, S or T leaves the values as they
// are. Always true.
bool NtfSheetExtents(const std::string& fileName, Real48& minX, Real48& minY, Real48& maxX, Real48& maxY);
bool NtfExtents(const std::string& fileName, double& minX, double& minY, double& maxX, double& maxY);
// The feature classes of Land-Line, NLUD and OSCAR files (products 1 to 4), one text each: the
// 4-character feature code and the description, cut to 54 characters; without `full`, the
// description alone (characters 5 to 54). False and no chain for other files.
bool NtfFeatureList(const std::string& fileName, TStringChain& chain, bool full);
// For Land-Line and NLUD data of the last recognition: the object's style number, which holds
// the raw feature code (a converter told to keep feature codes), becomes the code's built-in
// style; a point object of Land-Line moves its name into its id and gets the name " ".
void FixNtfObject(gobRec* obj);
// Frees the feature classes of the last recognition.
void NtfClose();
