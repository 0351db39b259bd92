#!/usr/bin/env python3
"""Drives Compohost through its pipes as another program would: loads a composition, renders five
frames and reads the pictures back from the shared-memory surfaces the replies name."""
import os
import struct
import subprocess
import sys
import tempfile


def read_reply(stream, word):
    while True:
        line = stream.readline()
        if not line:
            raise SystemExit("Compohost ended before answering " + word)
        fields = line.decode().strip().split("#")
        if len(fields) > 1 and fields[1] == word:
            return fields[1:-1]


def read_surface(surface_id):
    path = "/dev/shm/zsurf-%d-%08x" % (os.geteuid(), surface_id)
    with open(path, "rb") as f:
        data = f.read()
    magic, width, height, stride, pixel_format = struct.unpack_from("<5I", data, 0)
    assert magic == 0x3146535A, hex(magic)
    assert pixel_format == 0x42475241, hex(pixel_format)
    mode = os.stat(path).st_mode & 0o777
    assert mode == 0o600, oct(mode)
    return width, height, stride, data[64:]


def main():
    helper, compositions = sys.argv[1], sys.argv[2]
    composition = os.path.join(compositions, "Visuals", "Color Field.fs")
    log = tempfile.TemporaryFile()
    process = subprocess.Popen([helper, "-g", "-i"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log)
    send = lambda text: (process.stdin.write(text.encode()), process.stdin.flush())
    send("#PARENT#%d#" % os.getpid())
    send("#WIDTH#64#HEIGHT#32#LOAD#%s#" % composition.encode().hex().upper())
    # One colour for the whole field: red 1, green 0.5, blue 0 (BGRA bytes 0, 128, 255, 255).
    send("#SET_COLOR#%s#1.000000#0.500000#0.000000#" % "color".encode().hex().upper())
    send("#NUM_INPUTS#")
    count = int(read_reply(process.stdout, "NUM_INPUTS")[1])
    names = []
    for _ in range(count):
        fields = read_reply(process.stdout, "INPUT_VAR")
        names.append((bytes.fromhex(fields[2]).decode(), fields[3]))
    assert ("color", "COLOR") in names and ("gradient", "FLOAT") in names, names
    ids = []
    for frame in range(1, 6):
        send("#RNDR#%09.3f#0#%d#" % (frame / 30.0, frame))
        fields = read_reply(process.stdout, "RNDR")
        assert int(fields[2]) == frame, fields
        surface_id = int(fields[1])
        assert surface_id != 0, fields
        ids.append(surface_id)
        width, height, stride, pixels = read_surface(surface_id)
        assert (width, height) == (64, 32), (width, height)
        b, g, r, a = pixels[stride * 16 + 4 * 32: stride * 16 + 4 * 32 + 4]
        assert abs(b - 0) <= 2 and abs(g - 128) <= 2 and abs(r - 255) <= 2 and a == 255, (b, g, r, a)
    # Four surfaces in rotation: the fifth frame lands where the first did.
    assert ids[4] == ids[0] and len(set(ids[:4])) == 4, ids
    send("#EXIT")
    status = process.wait(timeout=10)
    assert status == 3, status
    # The surfaces go with the helper.
    for surface_id in ids:
        assert not os.path.exists("/dev/shm/zsurf-%d-%08x" % (os.geteuid(), surface_id))
    print("rendered 5 frames into surfaces", ["%08x" % i for i in ids])


if __name__ == "__main__":
    main()
