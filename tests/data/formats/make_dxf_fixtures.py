#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the DXF fixtures of the DXF reader tests with ezdxf (Debian: python3-ezdxf).

    python3 tests/data/formats/make_dxf_fixtures.py <folder>

entities.dxf   R2000 ASCII: a closed LWPOLYLINE, an open 2D POLYLINE, a CIRCLE, a TEXT and
               nested INSERTs with base points, rotation and scale
entities_bin.dxf  the same drawing as binary DXF
attributes.dxf R2000 ASCII: a block with two ATTDEFs inserted once with ATTRIBs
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


def main():
    folder = sys.argv[1]
    doc = ezdxf.new("R2000")
    entities(doc)
    doc.saveas(folder + "/entities.dxf")
    doc.saveas(folder + "/entities_bin.dxf", fmt="bin")
    doc = ezdxf.new("R2000")
    attributes(doc)
    doc.saveas(folder + "/attributes.dxf")


if __name__ == "__main__":
    main()
