// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niRead.h"

#include <cstdint>
#include <string>

class Tvector;

// UNGEN line lists (".lin"), the "generate" listing: each object is an id line, its coordinates
// one pair a line and a line "END"; a final "END" closes the file. A point list holds one line
// of id, x and y per point.
//
// Reading: values on a line are separated by any run of blanks, tabs and commas. A line of one
// value is the id (unless it is "END", which ends the object), of two values a vertex, of three
// values an id and a vertex; other lines are ignored. A line of three values that starts an
// object is a point of its own. An object with one vertex is a point, one whose first and last
// vertices are equal a polygon, any other a line; its end vertices are key vertices. A group
// without vertices is passed over.
//
// Writing: one kind per file (`fileKind`: 1 line, 2 polygon, 3 point, 0 the kind of the first
// object written; other kinds are not written). The id (`idMode` 0 the serial number, 1 the
// style number, 2 the object's id text) is right-aligned in 10 characters, x and y with
// `decimals` in decimals + 10; fields always keep a blank between them. Lines and polygons are
// cut into parts at pen-up vertices, each part written as its own group with the next serial
// number. The trailer writes the final "END".
class TreadLIN : public niRead::Tread {
public:
    TreadLIN();

    bool ReadObject(gobRec* obj) override;
    void WriteObject(gobRec* obj) override;
    void WriteTrailer() override { WriteEnd(); }
    void WriteEnd();

    // Settings of the vector front: output kind, id mode (its line parameter) and decimals.
    void TakeSettings(const Tvector& front);
    void SetDecimals(int n) { decimals = n; }

    int32_t decimals = 6;
    int32_t serialNumber = 1;
    int32_t idMode = 0;
    int32_t fileKind = 0;

private:
    std::string UngenIdText(const gobRec& obj) const;
    std::string FormatRight(double value) const;
    void WriteUngenPart(const std::string& id, const gobNodeRec* from, const gobNodeRec* to);
};
