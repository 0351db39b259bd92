"""Warps the first surface of every group of a saved mapping that holds surfaces into a trapezoid
(canvas coordinates -1..1, y up): the whole width at the bottom, half of it at the top, through a
2 x 2 warp grid that takes the whole source. At height y the surface spans |x| <= 0.75 - 0.25 y, and
the source's column u (0..1) is at x = (2u - 1)(0.75 - 0.25 y).
Usage: warped-mapping.py MAPPING"""
import sys
import xml.etree.ElementTree as ET


def grid(vs, corners):
    """Makes the virtual screen a 2 x 2 grid; corners: (bottom-left, bottom-right, top-left, top-right)."""
    vs.set("GEOM_TYPE", "Grid")
    for child in list(vs):
        if child.tag == "GEOMETRY":
            vs.remove(child)
    geometry = ET.SubElement(vs, "GEOMETRY")
    ET.SubElement(geometry, "OBB", c_x="0", c_y="0", w="2", h="2", angle="0")
    output = vs.get("TYPE") == "Output"
    geomgrid = ET.SubElement(geometry, "GEOMGRID", tepol0="2" if output else "1", tepol1="3")
    core = ET.SubElement(geomgrid, "GRIDCORE", dimx="2", dimy="2", defcvtype="0", ivs="10", iac="0")
    points = ET.SubElement(core, "CTRPOINTS")
    (blx, bly), (brx, bry), (tlx, tly), (trx, try_) = corners
    for uvy, left, right in (("1", (blx, bly), (brx, bry)), ("0", (tlx, tly), (trx, try_))):
        row = ET.SubElement(points, "CTRPOINTSV", ch_count="2")
        ET.SubElement(row, "CTRPT", uvx="0", uvy=uvy, px=str(left[0]), py=str(left[1]), type="0")
        ET.SubElement(row, "CTRPT", uvx="1", uvy=uvy, px=str(right[0]), py=str(right[1]), type="0")
    for name in ("SEGH", "SEGV"):
        segments = ET.SubElement(core, name)
        for _ in range(2):
            line = ET.SubElement(segments, "SEG", addi="0", count="1")
            ET.SubElement(line, "SEG", type="0")


tree = ET.parse(sys.argv[1])
changed = 0
for group in tree.getroot().iter("OUTPUT_GROUP"):
    vset = group.find("VIRTUAL_SCREEN_SET")
    if vset is None:
        continue
    for vs in vset.findall("VIRTUAL_SCREEN"):
        if vs.get("TYPE") == "Output":
            grid(vs, ((-1, -1), (1, -1), (-0.5, 1), (0.5, 1)))
        else:
            grid(vs, ((-1, -1), (1, -1), (-1, 1), (1, 1)))
    changed += 1
if not changed:
    sys.exit("no group with surfaces in the mapping")
tree.write(sys.argv[1], encoding="unicode")
