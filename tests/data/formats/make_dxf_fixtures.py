#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the DXF fixtures of the DXF reader tests with ezdxf (Debian: python3-ezdxf).

    python3 tests/data/formats/make_dxf_fixtures.py <folder>

entities.dxf   R2000 ASCII: a closed LWPOLYLINE, an open 2D POLYLINE, a CIRCLE, a TEXT and
               nested INSERTs with base points, rotation and scale
entities_bin.dxf  the same drawing as binary DXF
attributes.dxf R2000 ASCII: a block with two ATTDEFs inserted once with ATTRIBs
hatches.dxf    R2000 ASCII: filled polygons as HATCH entities: a square with a square hole
               (two polyline paths), a polyline path with a bulge, an edge path of lines and
               a half circle, a block holding a hatch inserted twice
minsert.dxf    R2000 ASCII: a block of one line inserted as an array of 5 rows x 10 columns,
               rotated 90 degrees, then a point
r12.dxf        R12 ASCII: a LINE, a closed 2D POLYLINE, a CIRCLE, a TEXT and an INSERT
r12_bin.dxf    the same drawing as R12 binary DXF (one-byte group codes)
The tests run it into a temporary folder; the drawings are the same on every run.
"""
import sys

import ezdxf


def entities(doc):
    msp = doc.modelspace()
    doc.layers.add("Walls")
    doc.layers.add("Roads")
    msp.add_lwpolyline([(0, 0), (10, 0), (10, 10), (0, 10)], close=True,
                       dxfattribs={"layer": "Walls"})
    msp.add_polyline2d([(20, 0), (25, 5), (30, 0)], dxfattribs={"layer": "Roads"})
    msp.add_circle((50, 50), 5, dxfattribs={"layer": "Walls"})
    msp.add_text("Hello World", dxfattribs={"layer": "Labels", "height": 2.5,
                                            "insert": (5, 20), "rotation": 30})
    inner = doc.blocks.new("INNER", base_point=(1, 1))
    inner.add_line((1, 1), (3, 1), dxfattribs={"layer": "Inner"})
    outer = doc.blocks.new("OUTER", base_point=(2, 0))
    outer.add_lwpolyline([(2, 0), (4, 0), (4, 2)], dxfattribs={"layer": "Outer"})
    outer.add_blockref("INNER", (10, 0), dxfattribs={"rotation": 90, "xscale": 2, "yscale": 2})
    msp.add_blockref("OUTER", (100, 100), dxfattribs={"rotation": 30, "xscale": 1.5,
                                                      "yscale": 1.5, "layer": "Blocks"})
    msp.add_blockref("INNER", (-50, -50), dxfattribs={"xscale": 3, "yscale": 0.5,
                                                      "layer": "Blocks"})


def attributes(doc):
    msp = doc.modelspace()
    pump = doc.blocks.new("PUMP", base_point=(0, 0))
    pump.add_circle((0, 0), 1, dxfattribs={"layer": "Pumps"})
    pump.add_attdef("NAME", (0, 2), dxfattribs={"height": 0.5})
    pump.add_attdef("POWER_RATING_KW", (0, 3), dxfattribs={"height": 0.5})
    ref = msp.add_blockref("PUMP", (10, 10), dxfattribs={"layer": "Pumps"})
    ref.add_attrib("NAME", "Pump 1", (10, 12))
    ref.add_attrib("POWER_RATING_KW", "7.5", (10, 13))


def hatches(doc):
    msp = doc.modelspace()
    holed = msp.add_hatch(dxfattribs={"layer": "Parcels"})
    holed.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
    holed.paths.add_polyline_path([(4, 4), (6, 4), (6, 6), (4, 6)], is_closed=True)
    bulged = msp.add_hatch(dxfattribs={"layer": "Ponds"})
    # From (20, 0) to (30, 0) a half circle below the chord (bulge 1: counterclockwise), then
    # straight up and back.
    bulged.paths.add_polyline_path([(20, 0, 1), (30, 0, 0), (30, 10, 0), (20, 10, 0)], is_closed=True)
    edged = msp.add_hatch(dxfattribs={"layer": "Fields"})
    path = edged.paths.add_edge_path()
    path.add_line((40, 0), (50, 0))
    path.add_arc((45, 0), radius=5, start_angle=0, end_angle=180, ccw=True)
    block = doc.blocks.new("TILE", base_point=(0, 0))
    tile = block.add_hatch(dxfattribs={"layer": "Tiles"})
    tile.paths.add_polyline_path([(0, 0), (1, 0), (1, 1), (0, 1)], is_closed=True)
    msp.add_blockref("TILE", (100, 0), dxfattribs={"layer": "Tiles"})
    msp.add_blockref("TILE", (200, 0), dxfattribs={"layer": "Tiles", "xscale": 2, "yscale": 2})


def minsert(doc):
    msp = doc.modelspace()
    block = doc.blocks.new("POST", base_point=(0, 0))
    block.add_line((0, 0), (1, 0), dxfattribs={"layer": "Posts"})
    msp.add_blockref("POST", (100, 200), dxfattribs={
        "layer": "Fence", "rotation": 90, "row_count": 5, "column_count": 10,
        "row_spacing": 3, "column_spacing": 2})
    msp.add_point((7, 7), dxfattribs={"layer": "After"})


def r12(doc):
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "Roads"})
    msp.add_polyline2d([(0, 0), (4, 0), (4, 4), (0, 4)], close=True, dxfattribs={"layer": "Walls"})
    msp.add_circle((50, 50), 5, dxfattribs={"layer": "Walls"})
    msp.add_text("Station", dxfattribs={"layer": "Labels", "height": 2, "insert": (5, 20)})
    block = doc.blocks.new("MARK", base_point=(0, 0))
    block.add_line((0, 0), (1, 1), dxfattribs={"layer": "Marks"})
    msp.add_blockref("MARK", (30, 30), dxfattribs={"layer": "Marks", "xscale": 2, "yscale": 2})


def main():
    folder = sys.argv[1]
    doc = ezdxf.new("R2000")
    entities(doc)
    doc.saveas(folder + "/entities.dxf")
    doc.saveas(folder + "/entities_bin.dxf", fmt="bin")
    doc = ezdxf.new("R2000")
    attributes(doc)
    doc.saveas(folder + "/attributes.dxf")
    doc = ezdxf.new("R2000")
    hatches(doc)
    doc.saveas(folder + "/hatches.dxf")
    doc = ezdxf.new("R2000")
    minsert(doc)
    doc.saveas(folder + "/minsert.dxf")
    doc = ezdxf.new("R12")
    r12(doc)
    doc.saveas(folder + "/r12.dxf")
    doc.saveas(folder + "/r12_bin.dxf", fmt="bin")


if __name__ == "__main__":
    main()
