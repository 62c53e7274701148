#!/usr/bin/env bash
# Offscreen rendering from the outside: `--screenshot FILE --frames N` writes a
# PNG of the render target's size that shows a picture (not one flat colour),
# with no display; automation's screenshot command does the same mid-run.
source "$(dirname "$0")/support/cli.sh"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

# Reads a PNG with the standard library only: prints "W H DISTINCT" (distinct
# colours among sampled pixels), or fails.
pnginfo() {
    python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
pos, idat, ihdr = 8, b"", None
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b"IHDR": ihdr = body
    if kind == b"IDAT": idat += body
    pos += 12 + n
w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", ihdr)
assert depth == 8 and interlace == 0 and ctype in (2, 6), "unexpected PNG layout"
bpp = 4 if ctype == 6 else 3
raw = zlib.decompress(idat)
stride = w * bpp
prev = bytearray(stride)
colours = set()
for y in range(h):
    f = raw[y * (stride + 1)]
    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    if y % 8 == 0:
        for x in range(0, w, 8):
            colours.add(bytes(line[x * bpp:x * bpp + 3]))
    prev = line
print(w, h, len(colours))
PY
}

"$BIN" --screenshot "$tmp/shot.png" --frames 60 --data-dir "$tmp/d" --assets "$ASSETS" --quiet
check "screenshot run exits 0" test $? -eq 0
check "the PNG exists and is not empty" test -s "$tmp/shot.png"
read -r w h n < <(pnginfo "$tmp/shot.png" || echo "0 0 0")
check "the PNG is 540x960 (got ${w}x${h})" test "$w" = 540 -a "$h" = 960
check "the PNG is not one flat colour ($n colours)" test "$n" -gt 1

"$BIN" --screenshot "$tmp/big.png" --frames 5 --size 1080x1920 --data-dir "$tmp/d" --assets "$ASSETS" --quiet
read -r w h n < <(pnginfo "$tmp/big.png" || echo "0 0 0")
check "--size sets the target (got ${w}x${h})" test "$w" = 1080 -a "$h" = 1920

"$BIN" --screenshot "$tmp/x.png" --data-dir "$tmp/d" --assets "$ASSETS" 2>/dev/null
check "a screenshot needs a frame count" test $? -eq 2
"$BIN" --screenshot "$tmp/nodir/x.png" --frames 1 --data-dir "$tmp/d" --assets "$ASSETS" --quiet 2>/dev/null
check "an unwritable screenshot path fails" test $? -eq 1
"$BIN" --screenshot /dev/full --frames 1 --data-dir "$tmp/d" --assets "$ASSETS" --quiet 2>"$tmp/full.err"
check "a screenshot on a full device fails" test $? -eq 1
check "and says why" grep -q "stackgame: screenshot: cannot write /dev/full: No space left on device" "$tmp/full.err"
"$BIN" --size 12 --headless --frames 1 2>/dev/null
check "a bad size is refused" test $? -eq 2

# Automation, headless: the screenshot command renders the current frame offscreen.
out="$(printf '%s\n' '{"cmd":"frames","n":10}' "{\"cmd\":\"screenshot\",\"file\":\"$tmp/auto.png\"}" \
    '{"cmd":"screenshot"}' '{"cmd":"quit"}' |
    "$BIN" --headless --automation --data-dir "$tmp/d" --assets "$ASSETS" --quiet)"
check "automation answers the screenshot" grep -q "\"file\":\"$tmp/auto.png\",\"height\":960,\"ok\":true,\"width\":540" <<<"$out"
check "automation refuses a screenshot with no file" grep -q '"ok":false' <<<"$out"
read -r w h n < <(pnginfo "$tmp/auto.png" || echo "0 0 0")
check "automation's PNG is 540x960 (got ${w}x${h})" test "$w" = 540 -a "$h" = 960

# Writes that fail are answered as errors: a full device, and a name with a NUL
# (which would write to the part before it).
out="$(printf '%s\n' '{"cmd":"screenshot","file":"/dev/full"}' \
    "{\"cmd\":\"screenshot\",\"file\":\"$tmp/nul.png\\u0000.txt\"}" '{"cmd":"quit"}' |
    "$BIN" --headless --automation --data-dir "$tmp/d" --assets "$ASSETS" --quiet)"
check "automation reports a full device" \
    grep -qx '{"error":"cannot write /dev/full: No space left on device","ok":false}' <<<"$(sed -n 1p <<<"$out")"
check "automation refuses a name with a NUL" \
    grep -qx '{"error":"a file name cannot hold a NUL byte","ok":false}' <<<"$(sed -n 2p <<<"$out")"
check "nothing is written before the NUL" test ! -e "$tmp/nul.png"

exit $fail
