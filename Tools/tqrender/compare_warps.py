#!/usr/bin/env python3
"""Renders warped virtual screens with tqrender and compares each picture with ImageMagick's warp
of the same source through the same corners, worked out here from the numbers written into the
mapping file (a perspective or affine distortion, or a bilinear warp of every grid cell). Fails
when the loaded screen is not the one written, or when the RMSE over the warped shape exceeds the
case's tolerance.

  compare_warps.py TQRENDER CONVERT COMPARE WORKDIR [CASE...]
"""
import math
import os
import subprocess
import sys

W, H = 320, 240          # the group's canvas (one headless display)
SW, SH = 256, 192        # the source picture


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw)


def group_xml(screens):
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<TESSAPLANAR version="1">
  <OUTPUTMANAGER VERSION="2">
    <MAPPING>
      <OUTPUT_GROUP ID="100" NAME="Test">
        <OUTPUT ID="101" Name="Display" GPUName="" ADAPTER_OUTPUT_ID="1"/>
        <GROUP_RESOLUTION custres_h="0" custres_v="0" custres_hz="0" scmode="0" active="1" draft="false" usecustres="0" res_h="{W}" res_v="{H}" res_hz="60" span_x="1" span_y="1"/>
        <SCREEN_ARRANGEMENT size_x="1" size_y="1"><ARRANGEMENT uid="1"/></SCREEN_ARRANGEMENT>
        <GROUP_BACKGROUND mode="0" path=""/>
        <VIRTUAL_SCREEN_OUTPUT_ZORDER><VIRTUAL_SCREEN_OUTPUT ID="201"/></VIRTUAL_SCREEN_OUTPUT_ZORDER>
        <VIRTUAL_SCREEN_SET MAXIMUM_QUALITY_RENDERING="true">
{screens}
        </VIRTUAL_SCREEN_SET>
      </OUTPUT_GROUP>
    </MAPPING>
  </OUTPUTMANAGER>
  <SOURCE_POOL><SOURCES><SOURCE path="source.png"/></SOURCES></SOURCE_POOL>
</TESSAPLANAR>
"""


def pair(kind, output_geometry, sampling_geometry):
    return f"""          <VIRTUAL_SCREEN TYPE="Output" ID="201" GEOM_TYPE="{kind}" NAME="Surface" LOCK="false" VISIBLE="true">
            <MASK enabled="false" mode="0" invert="false" path=""/>
            <GEOMETRY>{output_geometry}</GEOMETRY>
          </VIRTUAL_SCREEN>
          <VIRTUAL_SCREEN TYPE="Sampling" ID="202" GEOM_TYPE="{kind}" NAME="Surface" LOCK="false" VISIBLE="true">
            <GEOMETRY>{sampling_geometry}</GEOMETRY>
          </VIRTUAL_SCREEN>"""


def corners(points):
    return "<CORNER_SET>" + "".join(f'<CORNER X="{x:.6f}" Y="{y:.6f}" Z="0"/>' for x, y in points) + "</CORNER_SET>"


def grid(points, curved):
    """points[i][j] = (x, y): row i from the bottom (grid parameter v = 1 at row 0)."""
    rows, cols = len(points), len(points[0])
    t = 1 if curved else 0
    xml = [f'<OBB c_x="0" c_y="0" w="2" h="2" angle="0"/><GEOMGRID tepol0="1" tepol1="3">',
           f'<GRIDCORE dimx="{cols}" dimy="{rows}" defcvtype="{t}" ivs="10" iac="0"><CTRPOINTS>']
    for i in range(rows):
        xml.append(f'<CTRPOINTSV ch_count="{cols}">')
        for j in range(cols):
            x, y = points[i][j]
            u, v = j / (cols - 1), 1 - i / (rows - 1)
            xml.append(f'<CTRPT uvx="{u:.7f}" uvy="{v:.7f}" px="{x:.7f}" py="{y:.7f}" type="{t}"/>')
        xml.append('</CTRPOINTSV>')
    xml.append('</CTRPOINTS><SEGH>')
    for i in range(rows):
        xml.append(f'<SEG addi="0" count="{cols - 1}">' + f'<SEG type="{t}"/>' * (cols - 1) + '</SEG>')
    xml.append('</SEGH><SEGV>')
    for j in range(cols):
        xml.append(f'<SEG addi="0" count="{rows - 1}">' + f'<SEG type="{t}"/>' * (rows - 1) + '</SEG>')
    xml.append('</SEGV></GRIDCORE></GEOMGRID>')
    return "".join(xml)


def full_grid():
    return grid([[(-1, -1), (1, -1)], [(-1, 1), (1, 1)]], False)


def canvas_px(x, y):
    return (x + 1) / 2 * W, (1 - y) / 2 * H


def source_px(u, v):
    return u * SW, v * SH


def parse(printed):
    screens = []
    for line in printed.splitlines():
        f = line.split()
        if not f:
            continue
        if f[0] == "screen":
            screens.append({"kind": int(f[2]), "v": [], "c": {}, "grid": tuple(map(int, f[4:6])) if len(f) > 4 else None})
        elif f[0] == "v":
            screens[-1]["v"].append(tuple(map(float, f[1:5])))
        elif f[0] == "c":
            screens[-1]["c"][(int(f[1]), int(f[2]))] = tuple(map(float, f[3:7]))
    return screens


def distort(convert, out, method, pairs, mask_polygon=None):
    args = " ".join(f"{a:.3f},{b:.3f} {c:.3f},{d:.3f}" for (a, b), (c, d) in pairs)
    cmd = [convert, "source.png", "-alpha", "set", "-virtual-pixel", "transparent",
           "-define", f"distort:viewport={W}x{H}+0+0", "-distort", method, args, "+repage"]
    if mask_polygon:
        poly = " ".join(f"{x:.3f},{y:.3f}" for x, y in mask_polygon)
        cmd += ["(", "-size", f"{W}x{H}", "xc:black", "-fill", "white", "-draw", f"polygon {poly}", "-alpha", "off", ")",
                "-compose", "CopyOpacity", "-composite"]
    run(cmd + [out])


def grid_reference(convert, out, c):
    """Every cell of the control grid warped bilinearly onto its four corners, laid over each other."""
    rows = max(i for i, _ in c) + 1
    cols = max(j for _, j in c) + 1
    cmd = [convert, "-size", f"{W}x{H}", "xc:none"]
    for i in range(rows - 1):
        for j in range(cols - 1):
            quad = [c[(i, j)], c[(i, j + 1)], c[(i + 1, j + 1)], c[(i + 1, j)]]
            src = [source_px(u, v) for _, _, u, v in quad]
            dst = [canvas_px(x, y) for x, y, _, _ in quad]
            x0 = max(0, int(min(p[0] for p in dst)) - 1)
            y0 = max(0, int(min(p[1] for p in dst)) - 1)
            x1 = min(W, int(max(p[0] for p in dst)) + 2)
            y1 = min(H, int(max(p[1] for p in dst)) + 2)
            if x1 <= x0 or y1 <= y0:
                continue
            args = " ".join(f"{a:.3f},{b:.3f} {p:.3f},{q:.3f}" for (a, b), (p, q) in zip(src, dst))
            poly = " ".join(f"{x - x0:.3f},{y - y0:.3f}" for x, y in dst)
            cmd += ["(", "source.png", "-alpha", "set", "-virtual-pixel", "edge",
                    "-define", f"distort:viewport={x1 - x0}x{y1 - y0}+{x0}+{y0}", "-distort", "BilinearForward", args,
                    "+repage", "(", "-size", f"{x1 - x0}x{y1 - y0}", "xc:black", "-fill", "white", "-stroke", "white",
                    "-strokewidth", "1", "-draw", f"polygon {poly}", "-alpha", "off", ")",
                    "-compose", "CopyOpacity", "-composite", ")",
                    "-geometry", f"+{x0}+{y0}", "-compose", "Over", "-composite"]
    run(cmd + ["+repage", out])


def rmse_inside(compare, convert, a, b, mask_from):
    """RMSE (0..1) of the two pictures over the pixels where `mask_from` is opaque, both flattened on black."""
    for name in (a, b):
        run([convert, name, "-background", "black", "-alpha", "remove", "-alpha", "off", "flat-" + name])
    # Pixels outside the shape are set to black in both, so they count as equal.
    # The shape without its outermost pixels: both pictures antialias the edge in their own way.
    run([convert, mask_from, "-alpha", "extract", "-threshold", "99%", "-morphology", "Erode", "Diamond:2", "mask.png"])
    for name in (a, b):
        run([convert, "flat-" + name, "mask.png", "-compose", "Multiply", "-composite", "masked-" + name])
    r = subprocess.run([compare, "-metric", "RMSE", "masked-" + a, "masked-" + b, "null:"], capture_output=True, text=True)
    value = float(r.stderr.split("(")[1].split(")")[0])
    # The metric is over the whole picture: scale it to the shape's share of it.
    inside = float(run([convert, "mask.png", "-format", "%[fx:mean]", "info:"]).stdout)
    return value / math.sqrt(max(inside, 1e-6)), inside


def rotate(x, y, angle):
    """A rotation in canvas proportions, as the geometries rotate: a = W/H, b = H/W."""
    a, b = W / H, H / W
    c, s = math.cos(angle), math.sin(angle)
    return c * x - s * b * y, (s * x + c * b * y) * a


# Each case gives its screens and, worked out here from the same numbers and not from what tqrender
# reports, what the warp must be: corner pairs (texture u, v; canvas x, y) for a rectangle or a
# triangle, or the control points (row, column) -> (x, y, u, v) of a grid.

def rot_rect_case():
    cx, cy, w, h, angle = 0.1, -0.05, 1.2, 0.9, 0.35
    pairs = []
    # Lower left, lower right, upper left, upper right; the sampling side is the whole picture.
    for sx, sy, u, v in ((-1, -1, 0, 1), (1, -1, 1, 1), (-1, 1, 0, 0), (1, 1, 1, 0)):
        x, y = rotate(sx * w / 2, sy * h / 2, angle)
        pairs.append(((u, v), (cx + x, cy + y)))
    xml = pair("RotRectangle", f'<SIZE X="{cx}" Y="{cy}" WIDTH="{w}" HEIGHT="{h}" ROTATION="{angle}"/>',
               '<SIZE X="0" Y="0" WIDTH="2" HEIGHT="2" ROTATION="0"/>')
    return xml, {"kind": "Perspective", "pairs": pairs}


def triangle_case():
    out = [(-0.8, -0.7), (0.75, -0.4), (-0.1, 0.85)]
    sam = [(-1, -1), (1, -1), (0, 1)]
    pairs = [((0.5 * sx + 0.5, 0.5 - 0.5 * sy), o) for (sx, sy), o in zip(sam, out)]
    return pair("Triangle", corners(out), corners(sam)), {"kind": "Affine", "pairs": pairs}


def grid_case(pts, curved):
    rows, cols = len(pts), len(pts[0])
    # The sampling side is the whole picture: a control point's texture coordinate is its grid
    # parameter, v running down from the top row.
    c = {(i, j): (pts[i][j][0], pts[i][j][1], j / (cols - 1), 1 - i / (rows - 1))
         for i in range(rows) for j in range(cols)}
    return pair("Grid", grid(pts, curved), full_grid()), {"kind": "Grid", "c": c}


def grid_5x4_case():
    pts = []
    for i in range(4):
        row = []
        for j in range(5):
            x = -0.85 + 1.7 * j / 4 + 0.06 * math.sin(1.7 * i + j)
            y = -0.8 + 1.6 * i / 3 + 0.05 * math.cos(2.3 * j - i)
            row.append((x, y))
        pts.append(row)
    return grid_case(pts, False)


def grid_31_curved_case():
    pts = []
    n = 31
    for i in range(n):
        row = []
        for j in range(n):
            s, t = j / (n - 1), i / (n - 1)
            x = -0.85 + 1.7 * s + 0.08 * math.sin(math.pi * t)
            y = -0.8 + 1.6 * t + 0.1 * math.sin(math.pi * s)
            row.append((x, y))
        pts.append(row)
    return grid_case(pts, True)


# name: (case, tolerance of the RMSE over the shape). The pictures differ from ImageMagick's by
# about 0.02 (its own resampling and edge handling); the same picture one pixel off gives 0.05 to 0.09.
CASES = {
    "rotated-rectangle": (rot_rect_case, 0.04),
    "triangle": (triangle_case, 0.04),
    "grid-5x4": (grid_5x4_case, 0.04),
    "grid-31x31-curved": (grid_31_curved_case, 0.04),
}


def reported_matches(screen, expected):
    """What tqrender reports of the loaded screen agrees with the case's own numbers."""
    close = lambda p, q: all(abs(a - b) < 1e-4 for a, b in zip(p, q))
    if expected["kind"] == "Grid":
        return screen["kind"] == 4 and screen["c"].keys() == expected["c"].keys() and all(
            close(screen["c"][k], expected["c"][k]) for k in expected["c"])
    want = [(x, y, u, v) for (u, v), (x, y) in expected["pairs"]]
    got = screen["v"][:len(want)]
    if expected["kind"] == "Affine":  # vertices: corner 0, corner 2, corner 1
        got = [got[0], got[2], got[1]] if len(got) == 3 else got
    return len(got) == len(want) and all(close(g, w) for g, w in zip(got, want))


def main():
    tqrender, convert, compare, work = sys.argv[1:5]
    names = sys.argv[5:] or list(CASES)
    os.makedirs(work, exist_ok=True)
    os.chdir(work)
    # A smooth picture with some structure: a colour ramp, rings and a frame.
    run([convert, "-size", f"{SW}x{SH}", "xc:", "-sparse-color", "Bilinear",
         f"0,0 red {SW - 1},0 lime 0,{SH - 1} blue {SW - 1},{SH - 1} yellow",
         "-fill", "none", "-stroke", "white", "-strokewidth", "6", "-draw", f"circle {SW // 2},{SH // 2} {SW // 2 + 60},{SH // 2}",
         "-stroke", "black", "-draw", f"circle {SW // 2},{SH // 2} {SW // 2 + 30},{SH // 2}",
         "-stroke", "magenta", "-strokewidth", "8", "-draw", f"rectangle 4,4 {SW - 5},{SH - 5}",
         "-alpha", "off", "PNG24:source.png"])
    failed = []
    for name in names:
        make, tolerance = CASES[name]
        screens_xml, expected = make()
        with open("Mapping.xml", "w") as f:
            f.write(group_xml(screens_xml))
        printed = run([tqrender, "--mapping", "Mapping.xml", "--out", f"{name}.png", "--headless", f"{W}x{H}",
                       "--frames", "2", "--print"]).stdout
        screens = parse(printed)
        if len(screens) != 1:
            failed.append(f"{name}: expected one screen, tqrender printed:\n{printed}")
            continue
        s = screens[0]
        if not reported_matches(s, expected):
            failed.append(f"{name}: the loaded screen is not the one the file describes:\n{printed}")
            continue
        ref = f"{name}-reference.png"
        if expected["kind"] == "Grid":
            grid_reference(convert, ref, expected["c"])
        else:
            pairs = [(source_px(u, v), canvas_px(x, y)) for (u, v), (x, y) in expected["pairs"]]
            mask = [canvas_px(x, y) for _, (x, y) in expected["pairs"]] if expected["kind"] == "Affine" else None
            distort(convert, ref, expected["kind"], pairs, mask_polygon=mask)
        rmse, inside = rmse_inside(compare, convert, f"{name}.png", ref, ref)
        status = "ok" if rmse <= tolerance and inside > 0.05 else "FAILED"
        print(f"{name}: RMSE {rmse:.4f} over {inside * 100:.1f}% of the canvas (tolerance {tolerance}) {status}")
        if status != "ok":
            failed.append(name)
    if failed:
        print("failed:", ", ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
