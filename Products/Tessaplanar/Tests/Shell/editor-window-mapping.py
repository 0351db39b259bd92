"""Gives every group of a saved mapping that holds surfaces the editor window test's three surfaces
(canvas coordinates -1..1, y up): two rectangles side by side in the upper part with a gap of 0.1
between them, and a 2 x 2 warp grid across the lower part. Usage: editor-window-mapping.py MAPPING"""
import sys
import xml.etree.ElementTree as ET


def rectangle(parent, side, vs_id, name, x, y, w, h):
    vs = ET.SubElement(parent, "VIRTUAL_SCREEN", TYPE=side, ID=str(vs_id), GEOM_TYPE="RotRectangle", NAME=name,
                       LOCK="false", VISIBLE="true")
    if side == "Output":
        ET.SubElement(vs, "MASK", enabled="false", mode="0", invert="false", path="")
    geometry = ET.SubElement(vs, "GEOMETRY")
    ET.SubElement(geometry, "SIZE", X=str(x), Y=str(y), WIDTH=str(w), HEIGHT=str(h), ROTATION="0")


def grid(parent, side, vs_id, name, bottom, top):
    vs = ET.SubElement(parent, "VIRTUAL_SCREEN", TYPE=side, ID=str(vs_id), GEOM_TYPE="Grid", NAME=name,
                       LOCK="false", VISIBLE="true")
    if side == "Output":
        ET.SubElement(vs, "MASK", enabled="false", mode="0", invert="false", path="")
    geometry = ET.SubElement(vs, "GEOMETRY")
    ET.SubElement(geometry, "OBB", c_x="0", c_y=str((bottom + top) / 2), w="2", h=str(top - bottom), angle="0")
    geomgrid = ET.SubElement(geometry, "GEOMGRID", tepol0="2" if side == "Output" else "1", tepol1="3")
    core = ET.SubElement(geomgrid, "GRIDCORE", dimx="2", dimy="2", defcvtype="0", ivs="10", iac="0")
    points = ET.SubElement(core, "CTRPOINTS")
    for uvy, py in (("1", bottom), ("0", top)):
        row = ET.SubElement(points, "CTRPOINTSV", ch_count="2")
        ET.SubElement(row, "CTRPT", uvx="0", uvy=uvy, px="-1", py=str(py), type="0")
        ET.SubElement(row, "CTRPT", uvx="1", uvy=uvy, px="1", py=str(py), type="0")
    for name_, count, lines in (("SEGH", "1", 2), ("SEGV", "1", 2)):
        segments = ET.SubElement(core, name_)
        for _ in range(lines):
            line = ET.SubElement(segments, "SEG", addi="0", count=count)
            ET.SubElement(line, "SEG", type="0")


tree = ET.parse(sys.argv[1])
changed = 0
for n, group in enumerate(tree.getroot().iter("OUTPUT_GROUP")):
    sets = group.findall("VIRTUAL_SCREEN_SET")
    order = group.find("VIRTUAL_SCREEN_OUTPUT_ZORDER")
    if not sets or order is None:
        continue
    for s in sets:
        group.remove(s)
    for child in list(order):
        order.remove(child)
    base = 7000 + 100 * n
    surfaces = [("Left", lambda p, side, i: rectangle(p, side, i, "Left", -0.5, 0.45, 1, 0.7)),
                ("Right", lambda p, side, i: rectangle(p, side, i, "Right", 0.5, 0.45, 0.8, 0.7)),
                ("Warp", lambda p, side, i: grid(p, side, i, "Warp", -1, -0.2))]
    for k, (name, make) in enumerate(surfaces):
        out_id, sampling_id = base + 10 * k + 1, base + 10 * k + 2
        ET.SubElement(order, "VIRTUAL_SCREEN_OUTPUT", ID=str(out_id))
        vset = ET.Element("VIRTUAL_SCREEN_SET", MAXIMUM_QUALITY_RENDERING="false")
        make(vset, "Output", out_id)
        if name == "Warp":
            grid(vset, "Sampling", sampling_id, name, -1, 1)
        else:
            rectangle(vset, "Sampling", sampling_id, name, 0, 0, 2, 2)
        group.append(vset)
    changed += 1
if not changed:
    sys.exit("no group with surfaces in the mapping")
tree.write(sys.argv[1], encoding="unicode")
