"""Reads the editor window test's screenshots (binary PPM).
  canvas SHOT              the output editor's canvas on the screen: x y width height
  button SHOT              centre of the editor tool bar's "Checker" button: x y
  grey SHOT X Y [HALF]     grey checker pixels of a projector shot in a box round an identity point
  handle SHOT X Y          status 0 when a selection handle (blue) is drawn near the screen point
  seam SHOT                status 0 when the projector shows surface on both sides of x = 0 (no gap)"""
import sys

MARGIN = (51, 58, 67)


def load(path):
    data = open(path, "rb").read()
    magic, size, depth, px = data.split(b"\n", 3)
    w, h = map(int, size.split())
    return w, h, px


def colour(img, x, y):
    w, h, px = img
    i = 3 * (y * w + x)
    return tuple(px[i:i + 3])


def framed_run(length, at):
    best, start = (0, 0), None
    for i in range(length):
        m = at(i) == MARGIN
        if m and start is not None and i - start > best[1]:
            best = (start, i - start)
        start = i + 1 if m else start
    return best


def canvas(img):
    w, h, _ = img
    best = (0, 0, 0)
    for y in range(0, h, 3):
        x, n = framed_run(w, lambda i: colour(img, i, y))
        if n > best[2]:
            best = (x, y, n)
    x0, _, width = best
    top, height = framed_run(h, lambda i: colour(img, x0 + width // 2, i))
    if width < 200 or height < 100:
        sys.exit("no canvas")
    return x0, top, width, height


def is_grey(c):
    # A surface's pixel: the checker overlay's grey over a black picture, or the grey test card the
    # sources panel starts with.
    # Both are near neutral (a little blue at most), unlike the blue guides and handles.
    r, g, b = c
    return max(r, g, b) >= 35 and abs(r - g) < 12 and 0 <= b - r < 24


def is_lit(c):
    return max(c) >= 35


def projector_point(img, x, y):
    w, h, _ = img
    return int((x * 0.5 + 0.5) * w), int(h - (y * 0.5 + 0.5) * h)


mode, shot = sys.argv[1], load(sys.argv[2])
if mode == "canvas":
    print(*canvas(shot))
elif mode == "button":
    cx, cy, cw, ch = canvas(shot)
    best = None
    for y in range(max(0, cy - 300), cy):
        run = 0
        for x in range(cx, min(shot[0], cx + cw + 200)):
            if all(v >= 225 for v in colour(shot, x, y)):
                run += 1
            else:
                if run >= 40 and (best is None or x - run > best[0]):
                    best = (x - run, y, run)
                run = 0
    if not best:
        sys.exit("no button")
    print(best[0] + best[2] // 2, best[1])
elif mode == "grey":
    x, y = projector_point(shot, float(sys.argv[3]), float(sys.argv[4]))
    half = int(sys.argv[5]) if len(sys.argv) > 5 else 12
    w, h, _ = shot
    print(sum(1 for j in range(max(0, y - half), min(h, y + half + 1))
              for i in range(max(0, x - half), min(w, x + half + 1)) if is_grey(colour(shot, i, j))))
elif mode == "handle":
    x, y = int(sys.argv[3]), int(sys.argv[4])
    for j in range(y - 8, y + 9):
        for i in range(x - 8, x + 9):
            r, g, b = colour(shot, i, j)
            if b > 150 and b > r + 60:
                sys.exit(0)
    sys.exit("no handle near %d,%d" % (x, y))
elif mode == "seam":
    w, h, _ = shot
    x0, y0 = projector_point(shot, 0.0, 0.75)
    _, y1 = projector_point(shot, 0.0, 0.15)
    # Each of the two columns either side of x = 0 shows surface or its outline (no black column
    # between them).
    lit = [sum(1 for j in range(y0, y1) if is_lit(colour(shot, i, j))) for i in (x0 - 1, x0, x0 + 1)]
    print("lit pixels in the columns at the seam: %s" % lit)
    sys.exit(0 if min(lit) > 10 else 1)
