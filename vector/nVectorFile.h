// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <cstdint>
#include <string>
#include <vector>

class Tvector;

// Where the vector file front stands in its file; the format keeps it up to date. `position` is
// the position of the current object in the format's own terms (a record's file position in a
// drawing file, an object number in an export file, a byte position in a converter's file);
// `nextPosition` the file position after the object read last, for the formats that have one.
// Both refer to the front's own fields.
struct TvectorPlace {
    int64_t& position;
    int64_t& nextPosition;
};

// One open file of one format, as the front `Tvector` (nVector) drives it. Each format the front
// knows has one implementation, named in the front's format table; the front makes it on
// opening or creating and frees it on closing, so that one exists at a time.
//
// The front does what all formats share: the checks before a read or write, the Escape check
// after a read, the count of objects read, the extents of written objects, the minimum vertex
// counts and the division by 1000. The routines here answer false for what fails, with a line
// in the front's log (`LogVectorLine`) where the fault has a text; none shows a message.
class TvectorFile {
public:
    virtual ~TvectorFile() = default;

    // The front's settings (attribute table, decimals, fast reader, ...) are read from `front`.
    virtual bool Open(const std::string& path, const Tvector& front, TvectorPlace place) = 0;
    virtual bool Create(const std::string& path, const Tvector& front, TvectorPlace place) = 0;
    // Only for the formats whose table row says they append: opens the file (creating a missing
    // one) so that objects can be added behind those it holds.
    virtual bool OpenAppend(const std::string& /*path*/, const Tvector& /*front*/, TvectorPlace /*place*/) {
        return false;
    }
    // Finishes a file being written; the front frees the object afterwards. False when the
    // written file did not take its target's place (a write or the final rename failed), with a
    // line in the front's log.
    virtual bool Close() { return true; }

    // The extents of a file opened for reading or appending.
    virtual void GetExtents(double& minX, double& minY, double& maxX, double& maxY) const = 0;
    // True when those extents are too small to be true: the front then finds them from the
    // objects.
    virtual bool ExtentsNeedScan() const { return false; }

    virtual bool ReadObject(gobRec* obj, TvectorPlace place) = 0;
    // Formats that pick the objects meeting a box themselves answer true; for the others the
    // front reads on until an object's extents meet the box.
    virtual bool ReadsBoxes() const { return false; }
    virtual bool ReadObjectInBox(gobRec* /*obj*/, double /*x1*/, double /*y1*/, double /*x2*/, double /*y2*/,
                                 TvectorPlace /*place*/) {
        return false;
    }
    // The object as it is to be stored (the front has divided it already where asked to).
    virtual bool WriteObject(gobRec* obj, TvectorPlace place) = 0;
    // The same on a named layer, for the formats that have layers; the others ignore the name.
    virtual bool WriteObjectOnLayer(gobRec* obj, const std::string& /*layer*/, TvectorPlace place) {
        return WriteObject(obj, place);
    }

    // The layer list of a format that has one, as it stands after opening; empty for others.
    virtual std::vector<std::string> Layers() const { return {}; }

    virtual double PercentDone() const = 0;
    virtual void Rewind(TvectorPlace place) = 0;
    virtual void Seek(int64_t /*to*/, TvectorPlace /*place*/) {}
    virtual void SetDecimals(int /*decimals*/) {}

    // Formats written in place: move to the end of the file, the length of the file, and marking
    // the record at a position deleted. Others have no such place: nothing happens, -1.
    virtual void SyncPosition(TvectorPlace /*place*/) {}
    virtual int64_t FileLength() const { return -1; }
    virtual void DeleteObjectAt(int64_t /*at*/, TvectorPlace /*place*/) {}
};

// Adds a line to the front's log (`VectorLogLines`).
void LogVectorLine(const std::string& text);

// True while Escape is held down: every reading loop of the front stops at once.
bool VectorEscapeHeld();
