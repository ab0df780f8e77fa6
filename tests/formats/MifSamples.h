// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The MIF/MID fixtures of the two fronts' MIF readers and writers: the older front's converter
// (`TreadMif` through `Tvector`) and the newer front's unit (`av_Mif::Tmif`). Each front has its
// sample pair, which holds what that reader reads, and writes its sample objects of each kind.

#include "data/ColumnTypes.h"
#include "formats/av_Mif.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace mifsamples {

// The objects both fronts' sample pairs hold around their texts: two regions, an arc, three
// sections of a polyline; then a symbol, a line and a polyline.
inline const std::string SharedHead = "Region 2\r\n"
                                      "  4\r\n0 0\r\n10 0\r\n10 10\r\n0 0\r\n"
                                      "  4\r\n20 20\r\n30 20\r\n30 30\r\n20 20\r\n"
                                      "    Pen (1,2,0)\r\n    Brush (2,16777215,16777215)\r\n"
                                      "Arc 0 0 1 1\r\n  0 90\r\n"
                                      "PLINE MULTIPLE 3\r\n  2\r\n0 0\r\n1 1\r\n  2\r\n2 2\r\n3 3\r\n"
                                      "  3\r\n4 4\r\n5 5\r\n6 6\r\n";
inline const std::string SharedTail = "Point 5 6\r\n    Symbol (35,0,12)\r\n"
                                      "Line 1 2 3 4\r\n"
                                      "Pline\r\n  2\r\n7 8\r\n9 10\r\n";

// The older front's pair: the shared objects with three texts and their settings between
// them. The last MID row has no line end.
inline const std::string OlderMif =
    "Version 300\r\n"
    "Charset \"WindowsLatin1\"\r\n"
    "Delimiter \";\"\r\n"
    "CoordSys Earth Projection 8, 79\r\n"
    "Columns 3\r\n"
    "  Id Char(10)\r\n"
    "  Count Integer\r\n"
    "  Area Decimal(10, 2)\r\n"
    "Data\r\n"
    "\r\n" +
    SharedHead +
    "Text\r\n    \"Mill; \"\r\n    1 2 3 4.5\r\n    Font (\"Arial\",0,0,0)\r\n"
    "    Justify Right\r\n    Angle 30\r\n    Pen (1,2,0)\r\n"
    "Text \"Centred\"\r\n    7 8 9 10\r\n    Justify Center\r\n"
    "Text \"Plain\"\r\n    7 8 9 10\r\n" +
    SharedTail;
inline const std::string OlderMid = "\"r1\";1;12.5\r\n"
                                    "\"arc\";2;0\r\n"
                                    "\"m\";3;0\r\n"
                                    "\"t1\";4;0\r\n"
                                    "\"t2\";5;0\r\n"
                                    "\"t3\";6;0\r\n"
                                    "\"p \"\"q\"\"\";7;0\r\n"
                                    "\"l\";8;0\r\n"
                                    "\"pl\";9;1.25";

// The newer front's pair: header bounds, a caption column and one text, which that reader
// passes over.
inline const std::string NewerMif =
    "Version 300\r\n"
    "Charset \"WindowsLatin1\"\r\n"
    "Delimiter \";\"\r\n"
    "CoordSys Earth Projection 8, 79 Bounds (-100, -200.5) (1000, 2000)\r\n"
    "Columns 4\r\n"
    "  Id Char(10)\r\n"
    "  Count Integer\r\n"
    "  Area Decimal(10, 2)\r\n"
    "  Label char (30)\r\n"
    "Data\r\n"
    "\r\n" +
    SharedHead + "Text\r\n    \"region\"\r\n    1 2 3 4\r\n    Justify Right\r\n" + SharedTail;
inline const std::string NewerMid = "\"r1\";1;12.5;\"Two parts; \"\"quoted\"\"\"\r\n"
                                    "\"arc\";2;0;\"\"\r\n"
                                    "\"m\";3;0;\"sections\"\r\n"
                                    "\"t\";4;0;\"text\"\r\n"
                                    "\"p\";5;0;\"well\"\r\n"
                                    "\"l\";6;0;\"\"\r\n"
                                    "\"pl\";7;1.25;\"last\"";

// Objects of each kind through the older front into a MIF/MID pair: a polygon with a hole, a
// line, a point and a text (which is not written, nor is its row).
// A pair of every column type, in the forms ogr2ogr writes them (its MID dates "20230115",
// times "123000000" and date-times "20230115123000000"), and a quoted value of two lines: two
// points, two rows.
inline const std::string TypedMif =
    "Version 300\r\nCharset \"Neutral\"\r\nDelimiter \",\"\r\n"
    "Columns 7\r\n  big LargeInt\r\n  t Time\r\n  dt DateTime\r\n"
    "  ok Logical\r\n  d Date\r\n  note Char(40)\r\n  n Integer\r\nData\r\n\r\n"
    "Point 1 2\r\n    Symbol (35,0,12)\r\nPoint 3 4\r\n    Symbol (35,0,12)\r\n";
inline const std::string TypedMid =
    "123456789012345,123000250,20230115123000000,T,20230115,\"two\r\nlines\",7\r\n"
    "-5,010203000,20200229000001000,F,19991231,\"plain\",8\r\n";

inline void WriteOlderSample(const std::string& path, const std::string& table = "") {
    Tvector front;
    front.attributeTable = table;
    front.attributeIdColumn = "CODE";
    ASSERT_TRUE(front.CreateFile(path));
    front.SetDecimals(3);
    gobRecPtr obj = NewObjectRecord();
    obj->kind = ObjectPolygon;
    for (const auto& [x, y, flag] : std::vector<std::tuple<double, double, uint8_t>>{{0, 0, 0},
                                                                                     {0, 10, 0},
                                                                                     {10, 10, 0},
                                                                                     {10, 0, 0},
                                                                                     {0, 0, NodePenUp},
                                                                                     {2, 2, 0},
                                                                                     {4, 2, 0},
                                                                                     {4, 4, 0},
                                                                                     {2, 2, 0}})
        AddObjectNodeFlagged(obj.get(), flag, x, y);
    SetObjectString(obj->id, "P1");
    SetObjectString(obj->name, "Pond, \"deep\"");
    ASSERT_TRUE(front.WriteObject(obj.get()));
    ResetObjectRecord(obj.get());
    obj->kind = ObjectLine;
    AddObjectNode(obj.get(), 1.5, 2.25);
    AddObjectNode(obj.get(), 3, 4);
    SetObjectString(obj->id, "L1");
    ASSERT_TRUE(front.WriteObject(obj.get()));
    ResetObjectRecord(obj.get());
    obj->kind = ObjectPoint;
    AddObjectNode(obj.get(), -5.5, 6.75);
    SetObjectString(obj->id, "W1");
    SetObjectString(obj->name, "Well");
    ASSERT_TRUE(front.WriteObject(obj.get()));
    ResetObjectRecord(obj.get());
    obj->kind = ObjectText; // texts are not written, nor is their row
    AddObjectNode(obj.get(), 1, 1);
    front.WriteObject(obj.get());
    front.Close();
}

// Objects of each kind written by the newer front's unit: a polygon with a hole and its values,
// a line of two parts, a point and a text (refused).
inline void WriteNewerSample(const std::string& path, const Tcolumns* columns) {
    av_Mif::Tmif writer;
    ASSERT_TRUE(writer.CreateFile(path, columns, ""));
    writer.decimals = 3;
    shapeRec polygon;
    polygon.kind = 6;
    polygon.chains = {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{2, 2}, {4, 2}, {4, 4}, {2, 2}}};
    std::vector<TVariant> values = {TVariant::Text("Mill, \"old\""), TVariant::Integer(42),
                                    TVariant::Real(3.25)};
    EXPECT_TRUE(writer.WriteGeometry(polygon, "P1", "Pond, \"deep\"\r\nsecond line", values));
    shapeRec line;
    line.kind = 2;
    line.chains = {{{1.5, 2.25}, {3, 4}, {5.125, 6}}, {{7, 8}, {9, 10}}};
    EXPECT_TRUE(writer.WriteGeometry(line, "L1", "Lane"));
    shapeRec point;
    point.kind = 1;
    point.chains = {{{-5.5, 6.75}}};
    EXPECT_TRUE(writer.WriteGeometry(point, "W1", "Well"));
    shapeRec text;
    text.kind = 20;
    text.chains = {{{1, 1}}};
    EXPECT_FALSE(writer.WriteGeometry(text, "T", "no text objects"));
    writer.SetBounds(-5.5, 0, 10, 10);
    EXPECT_TRUE(writer.Finish());
}

} // namespace mifsamples
