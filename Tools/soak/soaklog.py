#!/usr/bin/env python3
"""Helpers of scripts/soak.sh.

    soaklog.py project DEMO.lx OUT.lx   the demo project (8 columns, one layer each, 2 rows)
                                        with all 16 cells of its first matrix bank filled from
                                        its own cells, on the OSC addresses /soak/1../soak/16,
                                        and the cells 13-16 on the MIDI notes 12..15
    soaklog.py count LOG PATTERN        how many log entries match the regular expression,
                                        counting "last message repeated N times" after a match
    soaklog.py trend V1 V2 ...          of a series of minute values: the median of the first five,
                                        the median of the last five, the growth between them in
                                        per cent, and the least-squares slope projected to 30
                                        minutes in per cent of the first median
"""
import re
import sys


def project(demo, out):
    with open(demo, encoding="utf-16") as f:
        text = f.read()
    empty = '<TRIGGERMAPPINGS TYPE="OSC" />'
    if empty not in text:
        sys.exit("soaklog: the demo project has no empty OSC mapping list")
    # Both rows of every column play something, so that each trigger swaps its column's layer
    # to the other row's cell: a cell triggered again while it plays would fade out instead.
    begin = text.find("<CELLS>")
    end = text.find("</CELLS>", begin)
    if begin < 0 or end < 0:
        sys.exit("soaklog: the demo project has no matrix bank")
    cell = re.compile(r"<CELL>.*?</CELL>|<CELL />", re.S)
    cells = cell.findall(text, begin, end)
    filled = [c for c in cells if c != "<CELL />"]
    if len(cells) < 16 or not filled:
        sys.exit("soaklog: the demo project's matrix bank is not 8 by 2 with media")
    for i in range(16):
        if cells[i] == "<CELL />":
            cells[i] = filled[i % len(filled)]
    body = text[begin:end]
    rest = cell.split(body)
    body = rest[0] + "".join(c + r for c, r in zip(cells, rest[1:]))
    text = text[:begin] + body + text[end:]
    mappings = "".join(
        '<CELLTRIGGERMAPPING MAPPING="osc:0:/soak/%d:" CELLID="%d" />' % (i + 1, i) for i in range(16))
    text = text.replace(empty, '<TRIGGERMAPPINGS TYPE="OSC">' + mappings + "</TRIGGERMAPPINGS>", 1)
    # The notes the demo maps are the keyboard bank's; the matrix's own MIDI list is empty.
    empty = '<TRIGGERMAPPINGS TYPE="MIDI" />'
    if empty not in text:
        sys.exit("soaklog: the demo project has no empty MIDI mapping list")
    notes = "".join(
        '<CELLTRIGGERMAPPING MAPPING="midi:all:omni:note:%d" CELLID="%d" />' % (i, i) for i in range(12, 16))
    text = text.replace(empty, '<TRIGGERMAPPINGS TYPE="MIDI">' + notes + "</TRIGGERMAPPINGS>", 1)
    # Live mode: a cell's release fades its layer out, so each trigger (a press and a release)
    # ends where it began and the next trigger of the cell fades it in again.
    if 'MODE="MIXER"' not in text:
        sys.exit("soaklog: the demo project is not in mixer mode")
    text = text.replace('MODE="MIXER"', 'MODE="LX"', 1)
    with open(out, "w", encoding="utf-16") as f:
        f.write(text)


def count(log, pattern):
    what = re.compile(pattern)
    repeated = re.compile(r"\]last message repeated (\d+)")
    n = 0
    last_matched = False
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = repeated.search(line)
                if m:
                    if last_matched:
                        n += int(m.group(1))
                    continue
                last_matched = what.search(line) is not None
                n += 1 if last_matched else 0
    except FileNotFoundError:
        pass
    print(n)


def trend(values):
    def median(v):
        v = sorted(v)
        n = len(v)
        return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2
    first = median(values[:5])
    last = median(values[-5:])
    n = len(values)
    mean_x = (n - 1) / 2
    mean_y = sum(values) / n
    sxx = sum((x - mean_x) ** 2 for x in range(n))
    slope = sum((x - mean_x) * (y - mean_y) for x, y in enumerate(values)) / sxx if sxx else 0.0
    growth = (last - first) * 100 / first if first else 0.0
    projected = slope * 30 * 100 / first if first else 0.0
    print("%g %g %.1f %.1f" % (first, last, growth, projected))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "project":
        project(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "count":
        count(sys.argv[2], sys.argv[3])
    elif len(sys.argv) > 2 and sys.argv[1] == "trend":
        trend([float(v) for v in sys.argv[2:]])
    else:
        sys.exit(__doc__)
