// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"
#include "tests/support/TempFolder.h"
#include "tests/vector/ObjectText.h"
#include "vector/btypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Drawing objects and drawing files for the tests of the vertex tools: objects are built from
// coordinate text with `ObjectFromText` and shown as the same text, files are written and read
// record by record, and a set of objects of every kind shows what a file tool passes through.
namespace geometrytest {

// The vertices as coordinate text ("0 0, 10 0; 2 2, 3 3"), a part ending after every pen-up
// vertex; coordinates rounded to 9 significant digits.
std::string VertexText(const gobRec& obj);
std::vector<int> VertexFlags(const gobRec& obj);
// Every vertex in order, as doubles.
Txyvalues VertexChain(const gobRec& obj);
// An object of the kind with the chain's points as vertices.
gobRecPtr ObjectOfChain(uint8_t kind, const Txyvalues& chain);
// Empty when the vertices match the coordinate text within the tolerance on both axes, parts
// (";") included; otherwise both shapes as text.
std::string ShapeMismatch(const gobRec& obj, const std::string& expected, double tolerance);

// The object with its name, id and style set, style also in the first parameter bytes (where
// the writers of lines, polygons and points keep it).
gobRecPtr Named(gobRecPtr obj, const std::string& name, const std::string& id, int style);

// Writes the objects to a new old-variant drawing file; false when the writer refuses one.
bool WriteDrawing(const std::string& path, const std::vector<gobRecPtr>& objects);
// Every object record of the file in order, links to other drawings read as links.
std::vector<gobRecPtr> ReadDrawing(const std::string& path);

// Line work written from coordinate text: one object of the kind per row.
struct ShapeRow {
    uint8_t kind;
    std::string text;
};
bool WriteShapes(const std::string& path, const std::vector<ShapeRow>& shapes);
// The vertices of every object of the file as coordinate text (`VertexText`), in file order.
std::vector<std::string> FileShapes(const std::string& path);
// The vertex flags of every object of the file, in file order.
std::vector<std::vector<int>> FileFlags(const std::string& path);
// True when some vertex of the file carries one of the flag bits.
bool AnyVertexFlagged(const std::string& path, int bits);
// The file holds one object per expected shape, each matching it within 1e-7 (`ShapeMismatch`).
void ExpectFileShapes(const std::string& path, const std::vector<std::string>& expected);

// The first field in which the two objects differ, named ("name: road / lane"); empty when they
// agree in kind, extents, label, angle, style, flags, placement, size, parameters, name, id,
// own style, extra data and every vertex with its flag.
std::string ObjectDifference(const gobRec& a, const gobRec& b);

// Lines and polygons (an unclosed, anticlockwise ring with a sharp corner; a two-ring polygon;
// a zigzag line), and one object of each other kind a drawing file keeps: point, text, arrow,
// embedded file, note, link to a missing drawing, embedded style set, circle and data label.
std::vector<gobRecPtr> EveryKindObjects();

// A drawing file of `EveryKindObjects` ("source.dra" in `files`) for the file tools, with the
// objects as read back before a tool runs, its bytes, and a temporary folder of its own for the
// tools' work files. A progress window left open by a test is closed, and Escape released.
class EveryKindFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string SourceBytes() const { return files.read("source.dra"); }
    // The same objects in the same order with the same names, ids and styles, and every object
    // that is neither a line nor a polygon exactly as before.
    void ExpectOtherKindsAsBefore(const std::vector<gobRecPtr>& after) const;

    testsupport::TempFolder temp;
    testsupport::TempFolder files;
    std::string source;
    std::vector<gobRecPtr> before;
    std::string sourceBytes;
};

// Two temporary folders, one for the tools' work files (the temporary folder of the run) and one
// for the files of a test; a progress window left open is closed, keys are released, and the
// message sink and the line tools' log start empty.
class LineToolTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    testsupport::TempFolder temp;
    testsupport::TempFolder files;
};

} // namespace geometrytest
