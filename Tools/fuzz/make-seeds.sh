#!/usr/bin/env bash
# Makes the seed corpora of the fuzz harnesses in DIR/<harness>/ from the inputs the tests use:
# the tool test's geometry files, the model tests' project and bank texts, pictures made by
# ImageMagick as the loader tests make them, OSC packets as the port tests build them.
set -euo pipefail
out=${1:?seed folder}
root="$(cd "$(dirname "$0")/../.." && pwd)"
rm -rf "$out"
harnesses="xmldepth osc settings preferences project bank geometry picture thumbnail mapping morvaneprefs discovery outputs archive mixerstate shaderfx stream sharedmemory compohost isf subtitle swfheader"
for h in $harnesses; do mkdir -p "$out/$h"; done

utf16() { printf '\xff\xfe' >"$2"; printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE >>"$2"; }

project='<Morvane version="4.0.0"><PROJECT VERSION="2" PATH="/show"><DATA MODE="LX" MATRIXWIDTH="8" MATRIXHEIGHT="4"/><LIBRARY><FOLDER N="a"><F N="clip.mov"/></FOLDER></LIBRARY><BANKSET TYPE="0" ACTIVE="1"><BANK><CELLS><CELL/><CELL/></CELLS><NAME name="Bank 1"/></BANK><BANK_EXT><CELLS/><NAME name="Ext"/></BANK_EXT></BANKSET><BANKSET TYPE="1"/><NODEMAPPINGLIST/></PROJECT></Morvane>'
printf '%s' "$project" >"$out/project/utf8.lx"
utf16 "$project" "$out/project/utf16.lx"
printf '%s' '<Morvane><PROJECT VERSION="2"><BANKSET TYPE="0"/><BANKSET TYPE="0"/></PROJECT></Morvane>' >"$out/project/twice.lx"
printf '%s' '<BANK><CELLS><CELL><VAR N="a" VALUE="1"/></CELL><CELL/></CELLS><NAME name="A"/></BANK>' >"$out/bank/bank.xml"
printf '%s' '<BANK_EXT><CELLS/><NAME name=""/></BANK_EXT>' >"$out/bank/ext.xml"

settings='<Settings><ENTRY KEY="LASTPROJECT" DATA="/home/a/show.lx"/><ENTRY KEY="MATRIXWIDTH" DATA="8"/><ENTRY KEY="b" DATA="0A0B"/></Settings>'
printf '%s' "$settings" >"$out/settings/utf8.xml"
utf16 "$settings" "$out/settings/utf16.xml"
printf 'key\tvalue\nother\t\\t\\n\\\\\n' >"$out/preferences/prefs"
printf '' >"$out/preferences/empty"

# Subtitle and text files as the text player tests write them.
printf '1\r\n00:00:01,000 --> 00:00:04,000\r\nHello\r\nagain\r\n\r\n2\r\n00:00:05,500 --> 00:00:07,000\r\nWorld' >"$out/subtitle/two.srt"
utf16 "$(printf '1\r\n00:00:01,000 --> 00:00:02,000\r\nA\xc3\xa9')" "$out/subtitle/utf16.srt"
printf 'one\n\n12\ncaf\xe9\n99999999999\n' >"$out/subtitle/lines.txt"

# The tool test's geometry files.
sed -n '/file(WRITE/,/]=])/p' "$root/Tools/tqgeometry/RunToolTest.cmake" |
    awk -v out="$out/geometry" '/file\(WRITE/{n++; f=out "/g" n ".xml"; sub(/.*\[=\[/, "")} {line=$0; if (sub(/\]=\]\).*/, "", line)) {print line > f; next} print > f}'
printf '%s' '<GEOMETRY><OBB c_x="0" c_y="0" w="2" h="2" angle="0"/><SIZE X="0.5" Y="0" WIDTH="1" HEIGHT="2" ROTATION="0"/></GEOMETRY>' >"$out/geometry/obb.xml"
cp "$out/geometry/"*.xml "$out/xmldepth/"
cp "$out/project/utf8.lx" "$out/bank/bank.xml" "$out/settings/utf8.xml" "$out/xmldepth/"

for f in png jpg bmp gif; do convert -size 8x3 xc:red -size 8x3 xc:blue -append "$out/picture/a.$f"; done
convert -size 4x4 xc:'rgba(255,0,0,0.0)' "png32:$out/picture/alpha.png"
convert -size 5x3 xc:green -type palette "bmp3:$out/picture/palette.bmp"
convert -size 6x4 xc:gray "$out/picture/gray.tga" 2>/dev/null || true
convert -size 16x12 gradient:red-blue -depth 8 "png24:$out/thumbnail/thumb.png"
# Flash movie headers: uncompressed (RECT fields of 15 bits), compressed, cut short.
printf 'FWS\012\100\234\000\000\170\000\005\137\000\000\017\240\000\000\036\054\001' >"$out/swfheader/fws.swf"
printf 'CWS\012\100\234\000\000\170\332' >"$out/swfheader/cws.swf"
printf 'FWS\012\100\234\000\000\370' >"$out/swfheader/cut.swf"
convert -size 16x12 gradient:red-blue -set comment "x" "png24:$out/thumbnail/comment.png"

python3 - "$out/osc" <<'PY'
import struct, sys
out = sys.argv[1]
def s(t):
    b = t.encode() + b'\0'
    return b + b'\0' * (-len(b) % 4)
def m(a, tags, *args):
    return s(a) + s(',' + tags) + b''.join(args)
msgs = {
    'float': m('/a', 'f', struct.pack('>f', 0.5)),
    'xy': m('/a', 'ff', struct.pack('>f', 0.2), struct.pack('>f', 0.8)),
    'types': m('/a', 'TFihdsm', struct.pack('>i', 3), struct.pack('>q', 4), struct.pack('>d', 0.25), s('x'), bytes([0, 0x90, 60, 100])),
    'array': m('/b', 'f[ff]', *(struct.pack('>f', v) for v in (0.1, 0.2, 0.3))),
}
elements = [msgs['float'], msgs['xy']]
msgs['bundle'] = s('#bundle') + struct.pack('>Q', 1) + b''.join(struct.pack('>i', len(e)) + e for e in elements)
for name, data in msgs.items():
    open(f'{out}/{name}', 'wb').write(data)
PY

# The mapping program's test fixtures; Morvane's preferences as the preferences tests write them;
# discovery datagrams as a plug-in sends them (the harness's input starts with the sender's address).
cp "$root/Libraries/TQLibCore/Tests/Fixtures/"Mapping-*.xml "$out/mapping/"
prefs='<MORVANE_preferences><DATA STARTFULLSCREEN="0" ALWAYSSTARTLASTPROJECT="1" SELECTEDMONITOR="2 llvmpipe" WIDTH="1024" HEIGHT="768" BESTRESWIDTH="-1" BESTRESHEIGHT="-1" EXCLUSIVEMODE="1" SOFTEDGEWIDTH="0.200000" AUDIOBUFFERSIZE="1024" OSCFEEDBACKHOST="localhost" VIDEOMAPPINGGPUADAPTERPREFERENCE="-1"/><INACTIVEMIDIDEVICES><DEVICE NAME="Pad A"/></INACTIVEMIDIDEVICES><FEEDBACKMAPPING><FEEDBACK FACTORY="APC40" INTERFACE="APC40 MIDI 1"/></FEEDBACKMAPPING></MORVANE_preferences>'
printf '%s' "$prefs" >"$out/morvaneprefs/utf8.xml"
utf16 "$prefs" "$out/morvaneprefs/utf16.xml"
python3 - "$out/discovery" <<'PY'
import struct, sys
out = sys.argv[1]
def announcement(name, port, tracks, clients):
    total = 128 + tracks * 96 + clients * 88
    d = bytearray(total)
    struct.pack_into('>II', d, 0, 1, total)
    d[32:32 + len(name)] = name.encode()
    struct.pack_into('>IIIII', d, 100, 0, port, tracks, clients, 0xffffff00)
    return bytes(d)
seeds = {
    'plain': bytes([127, 0, 0, 1]) + announcement('Studio', 4001, 0, 0),
    'tracks': bytes([127, 0, 0, 2]) + announcement('Stage left', 4002, 2, 1),
    'wanted': bytes([10, 0, 0, 9]) + announcement('Studio', 65535, 1, 0),
}
for name, data in seeds.items():
    open(f'{out}/{name}', 'wb').write(data)
PY

# Output tables as the service writes them; mapping archives as the import tests make them.
printf '%s' '<Outputs><Surface name="A" udid="10" index="3"/><Group name="AB" udid="500" index="4"><Surface udid="10"/><Surface udid="20"/></Group><Surface name="C" udid="30" index="255"/></Outputs>' >"$out/outputs/table.xml"
printf '%s' '<Outputs/>' >"$out/outputs/empty.xml"
python3 - "$out/archive" "$root/Libraries/TQLibCore/Tests/Fixtures/Mapping-v2.xml" <<'PY'
import sys, zipfile
out, mapping = sys.argv[1], open(sys.argv[2]).read()
def archive(name, entries, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(f'{out}/{name}.tqp', 'w', method) as z:
        for entry, text in entries:
            z.writestr(entry, text)
archive('good', [('Mapping.xml', mapping), ('Outputs.xml', '<Outputs/>')])
archive('stored', [('Mapping.xml', '<Mapping/>'), ('sub/Outputs.xml', '<Outputs/>')], zipfile.ZIP_STORED)
archive('dotdot', [('Mapping.xml', '<Mapping/>'), ('../escaped.xml', 'x')])
PY

# Mixer states as the layer-list tests write them; the shipped effect and transition descriptions.
printf '%s' '<MIXERSTATE><LAYERS><LAYER><LAYERPROPS ID="1347571788"><DECK VALUE="0"/></LAYERPROPS><LAYEROUTPUT/></LAYER><OTHER><LAYERPROPS ID="1347571788"><DECK VALUE="0"/></LAYERPROPS></OTHER><LAYER><LAYERPROPS ID="1347571788"><DECK VALUE="1"/></LAYERPROPS><LAYEROUTPUT/></LAYER></LAYERS></MIXERSTATE>' >"$out/mixerstate/layers.xml"
utf16 '<MIXERSTATE/>' "$out/mixerstate/empty.xml"
cp "$root/Resources/FXFiles/"*.xml "$out/shaderfx/"
for f in "$root/Resources/TXFiles/"*.xml; do cp "$f" "$out/shaderfx/tx-$(basename "$f")"; done

# What a plug-in sends down the stream, as the stream tests build it: keep-alive, MIDI, audio.
python3 - "$out/stream" <<'PY'
import struct, sys
out = sys.argv[1]
def header(mid, length):
    return struct.pack('>II', mid, length) + bytes(24)
def midi(a, b, c):
    return header(0x110, 51) + struct.pack('>I', 3) + bytes(12) + bytes([a, b, c])
def audio(declared, rate, frames, payload):
    return header(0x111, 72 + payload) + struct.pack('>7i', declared, 0, 0, rate, frames, 2, 16) + bytes(12) + bytes(payload)
seeds = {
    'keepalive': header(0x105, 32),
    'midi': midi(0x90, 60, 127),
    'audio': audio(928, 44100, 232, 928),
    'mixed': header(0x105, 32) + midi(0x80, 60, 0) + audio(40, 48000, 10, 40) + header(0x105, 32),
}
for name, data in seeds.items():
    open(f'{out}/{name}', 'wb').write(data)
PY

# Segments as the mapping program leaves them: flags, update, canvas, mode, then zone records.
python3 - "$out/sharedmemory" <<'PY'
import struct, sys
out = sys.argv[1]
def zone(zid, name, geometry):
    text = [ord(c) for c in name] + [0] * (256 - len(name))
    return struct.pack('<8iI', *geometry, zid) + struct.pack('<256I', *text)
head = bytes([1, 0, 1, 0]) + struct.pack('<Bxxxii', 1, 1, 0) + struct.pack('<ii4sBBxx', 1920, 1080, bytes(4), 1, 0)
left = zone(5, 'Left', (1920, 1080, 0, 0, 0, 0, 960, 1080))
right = zone(6, 'Right', (1920, 1080, 960, 0, 0, 0, 960, 1080))
seeds = {'two': head + b'\0' + left + right, 'canvas': head[:16] + struct.pack('<ii', 4096, 2160) + head[24:] + b'\0',
         'names': bytes([1, 0, 1, 0]) + struct.pack('<Bxxxii', 1, 3, 0) + head[16:] + b'\0' + left}
for name, data in seeds.items():
    open(f'{out}/{name}', 'wb').write(data)
PY

# Seeds for the large-input mode (scripts/fuzz.sh large): the same texts with one element repeated
# thousands of times, so that faults needing many elements are one mutation away.
python3 - "$out/large" "$root/Libraries/TQLibCore/Tests/Fixtures/Mapping-v2.xml" <<'PY'
import os, struct, sys
out = sys.argv[1]
def put(h, name, data):
    os.makedirs(f'{out}/{h}', exist_ok=True)
    open(f'{out}/{h}/{name}', 'wb').write(data.encode() if isinstance(data, str) else data)
n = 20000
put('project', 'banks.lx', '<Morvane><PROJECT VERSION="2"><BANKSET TYPE="0">' + '<BANK><CELLS><CELL/></CELLS><NAME name="b"/></BANK>' * n + '</BANKSET></PROJECT></Morvane>')
put('project', 'files.lx', '<Morvane><PROJECT VERSION="2"><LIBRARY><FOLDER N="a">' + '<F N="clip.mov"/>' * n + '</FOLDER></LIBRARY></PROJECT></Morvane>')
put('bank', 'cells.xml', '<BANK><CELLS>' + '<CELL><VAR N="a" VALUE="1"/></CELL>' * n + '</CELLS><NAME name="A"/></BANK>')
put('settings', 'entries.xml', '<Settings>' + ''.join(f'<ENTRY KEY="k{i}" DATA="{i}"/>' for i in range(n)) + '</Settings>')
put('preferences', 'lines', ''.join(f'key{i}\tvalue{i}\n' for i in range(n)))
put('geometry', 'corners.xml', '<GEOMETRY><CORNER_SET>' + '<CORNER X="0.5" Y="-1" Z="0"/>' * n + '</CORNER_SET></GEOMETRY>')
put('xmldepth', 'wide.xml', '<a>' + '<b x="1"/>' * n + '</a>')
put('xmldepth', 'deep.xml', '<a>' * 5000 + '</a>' * 5000)
put('picture', 'wide.pgm', b'P5 16384 64 255\n' + bytes(16384 * 64))
put('thumbnail', 'wide.pgm', b'P5 4096 256 255\n' + bytes(4096 * 256))
def s(t):
    b = t.encode() + b'\0'
    return b + b'\0' * (-len(b) % 4)
e = s('/a') + s(',f') + struct.pack('>f', 0.5)
import re
fixture = open(sys.argv[2]).read()
start = fixture.index('<VIRTUAL_SCREEN_SET')
end = fixture.index('</VIRTUAL_SCREEN_SET>', start) + len('</VIRTUAL_SCREEN_SET>')
block = fixture[start:end]
copies = ''.join(re.sub(r'ID="(\d+)"', lambda m: f'ID="{int(m.group(1)) + 100000 * (k + 1)}"', block) for k in range(700))
put('mapping', 'screens.xml', fixture[:end] + copies + fixture[end:])
put('discovery', 'records', bytes([127, 0, 0, 1]) + b'\0\0\0\1' + struct.pack('>I', 128 + 600 * 96) + bytes(24) + b'Studio'.ljust(68, b'\0') + struct.pack('>IIIII', 0, 4001, 600, 0, 0) + bytes(8 + 600 * 96))
put('morvaneprefs', 'devices.xml', '<MORVANE_preferences><DATA WIDTH="1024"/><INACTIVEMIDIDEVICES>' + ''.join(f'<DEVICE NAME="Pad {i}"/>' for i in range(n)) + '</INACTIVEMIDIDEVICES></MORVANE_preferences>')
put('outputs', 'surfaces.xml', '<Outputs>' + ''.join(f'<Surface name="S" udid="{10 + i % 3 * 10}" index="{i % 300}"/>' for i in range(n)) + '</Outputs>')
import io, zipfile
buffer = io.BytesIO()
with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_STORED) as z:
    for i in range(5000):
        z.writestr(f'e{i}.xml', 'x')
put('archive', 'entries.tqp', buffer.getvalue())
put('mixerstate', 'layers.xml', '<MIXERSTATE><LAYERS>' + '<LAYER><LAYERPROPS ID="1347571788"><DECK VALUE="1"/></LAYERPROPS><LAYEROUTPUT/></LAYER>' * n + '</LAYERS></MIXERSTATE>')
midi = struct.pack('>II', 0x110, 51) + bytes(24) + struct.pack('>I', 3) + bytes(12) + bytes([0x90, 60, 127])
put('stream', 'messages', midi * n)
put('osc', 'bundle', s('#bundle') + struct.pack('>Q', 1) + (struct.pack('>i', len(e)) + e) * 4000)
PY
echo "seeds in $out: $(find "$out" -type f | wc -l) files"

# Inputs that once failed a harness start its corpus too.
for h in $harnesses; do
    for f in "$root/Tools/fuzz/regressions/$h"/*; do
        if [ -f "$f" ]; then cp "$f" "$out/$h/regression-$(basename "$f")"; fi
    done
done

# Compohost's commands as the client writes them; the shipped compositions.
printf '%s' 'A#PARENT#1##WIDTH#64#HEIGHT#32#LOAD#2F612E6673##RNDR#00001.500#0#1##HAS_INPUT##NUM_INPUTS##SET_DOUBLE_TABLE#61#3#0.5#1#2##EXIT' >"$out/compohost/session"
printf '%s' '#SET_COLOR#74696E74#1.000000#0.500000#0.000000##SET_STRING#61#C3A9#' >"$out/compohost/setters"
for f in "$root"/Resources/Compositions/*/*.fs "$root"/Resources/Compositions/Defaults/*/*.fs; do cp "$f" "$out/isf/$(basename "$f" .fs | tr ' ' '_').fs"; done
