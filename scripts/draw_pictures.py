#!/usr/bin/env python3
"""Draw Sonaro's pictures into resources/pictures/<name>.png and <name>@2x.png.

Standard library only: a small supersampling rasteriser and a PNG writer.
The output is deterministic, so running the script again gives byte-identical
files.  Each picture is drawn twice from the same shapes: at its size and at
twice its size for screens with two device pixels to the pixel, where the
program picks the @2x file.

Most pictures are shown with pure white (#FFFFFF) as see-through, so they are
drawn on white and never use pure white inside a shape.  Their anti-aliased
outer edges are blended against a light window grey rather than white, so the
edges do not leave a white halo on the window background.  theNotesPref,
keybrd and keybrdDisabled are shown opaque and may use white freely.

The program's icon and the song files' icon are also drawn for the desktop's
hicolor theme, at 48, 128 and 256 pixels with real transparency, into
packaging/icons/hicolor/<size>/{apps,mimetypes}/.

Usage: scripts/draw_pictures.py [output folder] [theme icon folder]
"""

import math
import os
import struct
import sys
import zlib

WHITE = (255, 255, 255)
# What a see-through picture's edges fade into: close to a desktop window grey.
EDGE_BACKDROP = (236, 236, 236)
# Less coverage than this stays pure white (fully see-through).
MIN_COVERAGE = 0.12


def rgb(value):
    if isinstance(value, tuple):
        return value
    value = value.lstrip("#")
    return tuple(int(value[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    """a at t = 0, b at t = 1."""
    a, b = rgb(a), rgb(b)
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def greyed(color):
    """The washed-out grey of a disabled control."""
    r, g, b = rgb(color)
    lum = 0.299 * r + 0.587 * g + 0.114 * b
    return (round(lum + (255 - lum) * 0.42),) * 3


# --------------------------------------------------------------------------
# PNG output


def png_bytes(width, height, pixels):
    """pixels: rows of (r, g, b) or (r, g, b, a) tuples. 8-bit RGB or RGBA, no filter, no metadata."""
    channels = len(pixels[0][0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if channels == 4 else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# --------------------------------------------------------------------------
# Rasteriser
#
# Coordinates are in picture pixels as floats: pixel (x, y) covers the square
# x..x+1, y..y+1, whatever the scale.  Shapes are filled at `ss` samples per
# output pixel in each direction, so at scale 2 a picture pixel holds 2 * ss
# samples a side; a sample is painted when its centre lies inside the shape.
# The desktop's theme icons are drawn at sizes that are no whole multiple of
# their picture (a 60-pixel picture at 48 or 128 pixels): their scale is then
# a fraction, and a sample no longer falls on a picture pixel's edge.


class Canvas:
    def __init__(self, width, height, opaque=False, ss=8, tint=None, scale=1, alpha=False):
        self.width, self.height, self.opaque, self.alpha = width, height, opaque, alpha
        self.out_w, self.out_h = round(width * scale), round(height * scale)
        self.out_ss = ss
        self.ss = ss * scale  # samples per picture pixel
        self.sw, self.sh = self.out_w * ss, self.out_h * ss  # samples a side
        self.tint = tint or rgb
        n = self.sw * self.sh
        self.r = bytearray(n)
        self.g = bytearray(n)
        self.b = bytearray(n)
        self.a = bytearray(n)  # 0 = nothing painted yet

    # -- low level ----------------------------------------------------------

    def _rows(self, y0, y1):
        ss = self.ss
        j0 = max(0, math.floor(y0 * ss))
        j1 = min(self.sh, math.ceil(y1 * ss))
        for j in range(j0, j1):
            yield j, (j + 0.5) / ss

    def _span(self, j, xa, xb, color, alpha):
        """Paint the samples of row j whose centres lie in [xa, xb)."""
        ss = self.ss
        i0 = max(0, math.ceil(xa * ss - 0.5))
        i1 = min(self.sw, math.ceil(xb * ss - 0.5))
        if i1 <= i0:
            return
        base = j * self.sw
        if color is None:
            self.a[base + i0:base + i1] = bytes(i1 - i0)
            return
        r, g, b = color
        if alpha >= 1.0:
            n = i1 - i0
            self.r[base + i0:base + i1] = bytes((r,)) * n
            self.g[base + i0:base + i1] = bytes((g,)) * n
            self.b[base + i0:base + i1] = bytes((b,)) * n
            self.a[base + i0:base + i1] = b"\xff" * n
            return
        for k in range(base + i0, base + i1):
            old = self.a[k] / 255.0
            # Painting over nothing keeps the colour and lowers coverage;
            # painting over paint blends the colours.
            if old == 0:
                self.r[k], self.g[k], self.b[k] = r, g, b
                self.a[k] = round(alpha * 255)
            else:
                self.r[k] = round(self.r[k] + (r - self.r[k]) * alpha)
                self.g[k] = round(self.g[k] + (g - self.g[k]) * alpha)
                self.b[k] = round(self.b[k] + (b - self.b[k]) * alpha)
                self.a[k] = round(255 * (old + (1 - old) * alpha))

    def _paint(self, color):
        # None clears what was painted: holes stay see-through.
        return None if color is None else self.tint(color)

    def spans(self, y0, y1, spans_at, color, alpha=1.0):
        """spans_at(y) returns the [xa, xb) intervals of the shape on line y."""
        color = self._paint(color)
        for j, y in self._rows(y0, y1):
            for xa, xb in spans_at(y):
                self._span(j, xa, xb, color, alpha)

    def where(self, box, inside, color, alpha=1.0):
        """Paint every sample in box = (x0, y0, x1, y1) where inside(x, y)."""
        color = self._paint(color)
        ss = self.ss
        x0, y0, x1, y1 = box
        i0 = max(0, math.floor(x0 * ss))
        i1 = min(self.sw, math.ceil(x1 * ss))
        for j, y in self._rows(y0, y1):
            run = None
            for i in range(i0, i1 + 1):
                hit = i < i1 and inside((i + 0.5) / ss, y)
                if hit and run is None:
                    run = i
                elif not hit and run is not None:
                    self._span(j, run / ss, i / ss, color, alpha)
                    run = None

    # -- shapes -------------------------------------------------------------

    def rect(self, x0, y0, x1, y1, color, alpha=1.0):
        self.spans(y0, y1, lambda y: [(x0, x1)], color, alpha)

    def pixel_rect(self, x, y, w, h, color, alpha=1.0):
        """Whole pixels: columns x..x+w-1, rows y..y+h-1."""
        self.rect(x, y, x + w, y + h, color, alpha)

    def ellipse(self, cx, cy, rx, ry, color, alpha=1.0):
        def at(y):
            t = (y - cy) / ry
            if abs(t) >= 1:
                return []
            half = rx * math.sqrt(1 - t * t)
            return [(cx - half, cx + half)]
        self.spans(cy - ry, cy + ry, at, color, alpha)

    def circle(self, cx, cy, r, color, alpha=1.0):
        self.ellipse(cx, cy, r, r, color, alpha)

    def tilted_ellipse(self, cx, cy, rx, ry, degrees, color, alpha=1.0):
        c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
        m = max(rx, ry)

        def inside(x, y):
            dx, dy = x - cx, y - cy
            u, v = dx * c + dy * s, -dx * s + dy * c
            return (u / rx) ** 2 + (v / ry) ** 2 <= 1
        self.where((cx - m, cy - m, cx + m, cy + m), inside, color, alpha)

    def polygon(self, points, color, alpha=1.0):
        ys = [p[1] for p in points]

        def at(y):
            xs = []
            n = len(points)
            for k in range(n):
                (xa, ya), (xb, yb) = points[k], points[(k + 1) % n]
                if (ya <= y < yb) or (yb <= y < ya):
                    xs.append(xa + (y - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            return [(xs[k], xs[k + 1]) for k in range(0, len(xs) - 1, 2)]
        self.spans(min(ys), max(ys), at, color, alpha)

    def line(self, x0, y0, x1, y1, width, color, alpha=1.0, round_caps=False):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy)
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny),
                      (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], color, alpha)
        if round_caps:
            self.circle(x0, y0, width / 2, color, alpha)
            self.circle(x1, y1, width / 2, color, alpha)

    def polyline(self, points, width, color, alpha=1.0):
        for k in range(len(points) - 1):
            self.line(*points[k], *points[k + 1], width, color, alpha, round_caps=True)

    def arc(self, cx, cy, r, width, start, end, color, alpha=1.0):
        """A stroked circular arc; angles in degrees, 0 = right, y down."""
        lo, hi = r - width / 2, r + width / 2

        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if not lo <= d <= hi:
                return False
            ang = math.degrees(math.atan2(y - cy, x - cx))
            return start <= ang <= end
        self.where((cx - hi, cy - hi, cx + hi, cy + hi), inside, color, alpha)

    def round_rect(self, x0, y0, x1, y1, radius, color, alpha=1.0):
        def at(y):
            if y < y0 + radius:
                t = y0 + radius - y
            elif y > y1 - radius:
                t = y - (y1 - radius)
            else:
                return [(x0, x1)]
            if t >= radius:
                return []
            inset = radius - math.sqrt(radius * radius - t * t)
            return [(x0 + inset, x1 - inset)]
        self.spans(y0, y1, at, color, alpha)

    def vertical_gradient(self, box, inside, top, bottom):
        """Fill the samples of box where inside(x, y), shading top to bottom."""
        x0, y0, x1, y1 = box
        steps = max(1, round((y1 - y0) * self.ss))
        for k in range(steps):
            ya = y0 + (y1 - y0) * k / steps
            yb = y0 + (y1 - y0) * (k + 1) / steps
            self.where((x0, ya, x1, yb), inside, mix(top, bottom, k / max(1, steps - 1)))

    # -- output -------------------------------------------------------------

    def pixels(self):
        ss, w = self.out_ss, self.sw
        rows = []
        for y in range(self.out_h):
            row = []
            for x in range(self.out_w):
                sr = sg = sb = sa = 0
                for j in range(y * ss, y * ss + ss):
                    base = j * w + x * ss
                    for k in range(base, base + ss):
                        a = self.a[k]
                        if a:
                            sr += self.r[k] * a
                            sg += self.g[k] * a
                            sb += self.b[k] * a
                            sa += a
                coverage = sa / (255.0 * ss * ss)
                if self.alpha:
                    # A theme icon lies on whatever the desktop shows: see-through by its alpha.
                    if sa == 0:
                        row.append((0, 0, 0, 0))
                    else:
                        row.append((round(sr / sa), round(sg / sa), round(sb / sa), round(coverage * 255)))
                    continue
                if sa == 0 or (not self.opaque and coverage < MIN_COVERAGE):
                    row.append(WHITE)
                    continue
                color = (sr / sa, sg / sa, sb / sa)
                back = WHITE if self.opaque else EDGE_BACKDROP
                px = tuple(min(255, round(color[i] * coverage + back[i] * (1 - coverage)))
                           for i in range(3))
                if not self.opaque and px == WHITE:
                    px = (254, 254, 254)  # painted, so it must not turn see-through
                row.append(px)
            rows.append(row)
        return rows


# --------------------------------------------------------------------------
# The pictures. Each draw_* function takes a Canvas and paints on it.

INK = "#1A1A1A"


def draw_start(cv):
    """Play: a green triangle pointing right, centred in the round button."""
    pts = [(10.5, 7.5), (21.5, 14.5), (10.5, 21.5)]
    cv.polygon(pts, "#1E6B28")
    cv.polygon([(11.7, 9.6), (19.4, 14.5), (11.7, 19.4)], "#39A845")
    cv.polygon([(11.7, 9.6), (19.4, 14.5), (11.7, 14.5)], "#5CC468")


def draw_stop(cv):
    """Stop: a red square."""
    cv.pixel_rect(9, 9, 11, 11, "#7A1414")
    cv.pixel_rect(10, 10, 9, 9, "#D63A30")
    cv.pixel_rect(10, 10, 9, 4, "#E35A4E")


SPEAKER = "#262626"


def draw_speaker_body(cv, dx=0):
    # Magnet box and cone, facing right, on whole pixels.
    cv.pixel_rect(dx + 1, 5, 3, 4, SPEAKER)
    cv.polygon([(dx + 4, 5), (dx + 8, 1), (dx + 8, 13), (dx + 4, 9)], SPEAKER)
    cv.pixel_rect(dx + 2, 6, 1, 2, "#707070")


def draw_speaker_on(cv):
    draw_speaker_body(cv)
    # Two sound waves, drawn pixel by pixel so they stay sharp.
    cv.pixel_rect(9, 5, 1, 4, SPEAKER)
    cv.pixel_rect(10, 3, 1, 1, SPEAKER)
    cv.pixel_rect(11, 4, 1, 6, SPEAKER)
    cv.pixel_rect(10, 10, 1, 1, SPEAKER)


def draw_speaker_off(cv):
    # Without waves; moved right to sit in the middle of its place.
    draw_speaker_body(cv, dx=1)


def draw_metro(cv):
    """Metronome: wooden pyramid with a light face and its swinging rod."""
    wood, dark, face = "#9A5E26", "#4E2C0E", "#F0D9A8"
    cv.polygon([(4, 0), (9, 0), (13, 16), (0, 16)], dark)
    cv.polygon([(5, 1), (8, 1), (11.8, 15), (1.2, 15)], wood)
    cv.polygon([(5.4, 3), (7.6, 3), (9.6, 13), (3.4, 13)], face)
    cv.pixel_rect(0, 16, 13, 2, dark)
    cv.pixel_rect(1, 16, 11, 1, "#7A4A1C")
    # Rod from the pivot at the foot, swung to the right, with its weight.
    cv.line(6.5, 13.5, 10.5, 1.0, 1.25, INK)
    cv.pixel_rect(8, 5, 3, 2, "#E0B020")
    cv.pixel_rect(8, 6, 3, 1, "#9A7410")
    cv.pixel_rect(6, 13, 1, 1, INK)


def draw_keyboard_small(cv):
    """Six white keys C to A with four black keys, in a dark frame (26 x 17)."""
    cv.rect(0, 0, 26, 17, "#FFFFFF")
    frame = "#3A3A3A"
    cv.pixel_rect(0, 0, 26, 3, "#5B3A8A")       # the instrument's case
    cv.pixel_rect(0, 2, 26, 1, "#2E1C4A")
    cv.pixel_rect(0, 0, 1, 17, frame)
    cv.pixel_rect(25, 0, 1, 17, frame)
    cv.pixel_rect(0, 16, 26, 1, frame)
    cv.pixel_rect(0, 0, 26, 1, frame)
    for x in (4, 8, 12, 16, 20):
        cv.pixel_rect(x, 3, 1, 13, "#8A8A8A")
    cv.pixel_rect(1, 15, 24, 1, "#D0D0D0")       # shade on the key fronts
    for x in (4, 8, 16, 20):                     # C#, D#, F#, G#
        cv.pixel_rect(x - 1, 3, 3, 8, "#141414")


def draw_keyboard_pref(cv):
    """Two octaves, C to B twice, for the Preferences window (231 x 71).

    White keys are 16 pixels apart with the first key's left edge at 1, so the
    sixth white key (the A) occupies columns 81 to 95 from row 1, where the
    coloured-A mark lies over it.  The 14 keys end at column 224; the sliver
    after them is the start of the next C, as if the keyboard went on.
    """
    w, h = 231, 71
    cv.rect(0, 0, w, h, "#FFFFFF")
    line, front = "#4A4A4A", "#DADADA"
    cv.pixel_rect(0, 0, w, 1, line)             # top edge
    cv.pixel_rect(0, 67, w, 1, line)            # bottom of the key tops
    cv.pixel_rect(0, 68, w, 3, front)           # key fronts
    cv.pixel_rect(0, 70, w, 1, "#A8A8A8")
    for x in range(0, w, 16):                   # key boundaries
        cv.pixel_rect(x, 0, 1, h, line)
    # Black keys centred on the boundaries C|D, D|E, F|G, G|A, A|B.
    for octave in range(2):
        for white in (1, 2, 4, 5, 6):
            bx = 16 * (7 * octave + white)
            cv.pixel_rect(bx - 5, 1, 10, 41, "#111111")
            cv.pixel_rect(bx - 3, 1, 6, 37, "#2E2E2E")
            cv.pixel_rect(bx - 3, 38, 6, 3, "#505050")


def draw_colored_a(cv):
    """The central A key in colour, with its letter (16 x 66)."""
    fill, edge, letter = "#BFDDFA", "#8DB8E6", "#2155A8"
    # Above row 41 the neighbouring black keys cover columns 0-3 and 10-15.
    cv.pixel_rect(4, 0, 6, 41, fill)
    cv.pixel_rect(0, 41, 15, 25, fill)
    cv.pixel_rect(4, 0, 1, 41, edge)
    cv.pixel_rect(9, 0, 1, 41, edge)
    cv.pixel_rect(0, 41, 5, 1, edge)
    cv.pixel_rect(9, 41, 6, 1, edge)
    # Letter A near the bottom of the key.
    cv.polyline([(3.4, 62.5), (7.5, 50.3), (11.6, 62.5)], 1.8, letter)
    cv.pixel_rect(5, 58, 5, 1, letter)


# Centres of the note-duration table's rows, as seen from the note column.
NOTE_ROWS = (3.8, 25.5, 47.5, 70.5, 93.5, 116.5, 143.5, 164.0)


def note_head(cv, cx, cy, hollow=False):
    cv.tilted_ellipse(cx, cy, 3.2, 2.3, -22, INK)
    if hollow:
        cv.tilted_ellipse(cx, cy, 2.0, 1.05, -22, None)


def note_with_stem(cv, cy, flags=0, hollow=False, dot=False, stem=12.5):
    sx = 9  # the stem's pixel column
    cx = sx + 1 - 3.2
    note_head(cv, cx, cy, hollow)
    top = round(cy - stem)
    cv.rect(sx, top, sx + 1, cy, INK)
    for k in range(flags):
        fy = top + 3.4 * k
        if flags == 1:
            path = [(sx + 1, fy + 0.6), (sx + 3.4, fy + 2.6), (sx + 4.9, fy + 4.8),
                    (sx + 4.6, fy + 7.4)]
        else:
            path = [(sx + 1, fy + 0.6), (sx + 4.0, fy + 2.3), (sx + 5.6, fy + 4.0)]
        cv.polyline(path, 1.25, INK)
    if dot:
        cv.circle(cx + 8.0, cy + 0.5, 1.45, INK)


def draw_new_notes(cv):
    """Whole, half, quarter, eighth, 16th, 32nd, 64th and a dotted note."""
    r = NOTE_ROWS
    # Whole note: open head, no stem.
    cv.tilted_ellipse(7.0, r[0], 3.7, 2.5, 0, INK)
    cv.tilted_ellipse(7.0, r[0], 1.3, 1.9, 35, None)
    note_with_stem(cv, r[1], hollow=True)
    note_with_stem(cv, r[2])
    note_with_stem(cv, r[3], flags=1)
    note_with_stem(cv, r[4], flags=2)
    note_with_stem(cv, r[5], flags=3, stem=15.5)
    note_with_stem(cv, r[6], flags=4, stem=19.0)
    note_with_stem(cv, r[7], dot=True, stem=11.5)


def draw_safe_colors(cv):
    """Four colour chips: the colours of Instrument, Volume, Tempo and Bar tags."""
    chips = ("#17C713", "#FF2828", "#1E00FD", "#FF00FF")
    x = 5
    for color in chips:
        cv.pixel_rect(x, 4, 6, 10, "#3C3C3C")
        cv.pixel_rect(x + 1, 5, 4, 8, color)
        cv.pixel_rect(x + 1, 5, 4, 2, mix(color, "#FFFFFF", 0.35))
        x += 6
    cv.pixel_rect(5, 14, 24, 1, "#9A9A9A")


PAGE_EDGE = "#6B6B6B"


def draw_page(cv, paper="#F9F9F4"):
    """A sheet with its top right corner folded over (16 x 16), on whole pixels."""
    cv.polygon([(2, 0), (10, 0), (14, 4), (14, 16), (2, 16)], PAGE_EDGE)
    cv.polygon([(3, 1), (9.6, 1), (13, 4.4), (13, 15), (3, 15)], paper)
    cv.pixel_rect(9, 1, 1, 4, PAGE_EDGE)
    cv.pixel_rect(9, 4, 4, 1, PAGE_EDGE)
    cv.polygon([(10, 1), (13, 4), (10, 4)], "#D4D4CC")


def draw_song_file(cv):
    draw_page(cv)
    # A beamed pair of quavers.
    blue = "#1E4FC2"
    for hx, hy in ((5, 11), (9, 10)):
        cv.pixel_rect(hx, hy, 3, 2, blue)
        cv.pixel_rect(hx + 1, hy - 1, 2, 1, blue, 0.6)
        cv.pixel_rect(hx, hy + 2, 2, 1, blue, 0.6)
    cv.pixel_rect(7, 7, 1, 4, blue)
    cv.pixel_rect(11, 6, 1, 4, blue)
    cv.pixel_rect(7, 6, 5, 1, blue)
    cv.pixel_rect(8, 5, 4, 1, blue)


def draw_other_file(cv):
    draw_page(cv)
    for y, right in ((6, 12), (8, 12), (10, 12), (12, 9)):
        cv.pixel_rect(5, y, right - 5, 1, "#8E8E8E")


def draw_folder(cv):
    back, front, edge = "#D9A331", "#F2C75C", "#8C6418"
    cv.pixel_rect(1, 2, 6, 2, edge)
    cv.pixel_rect(0, 3, 16, 12, edge)
    cv.pixel_rect(2, 3, 4, 1, back)
    cv.pixel_rect(1, 4, 14, 10, back)
    cv.polygon([(0, 15), (2, 6), (16, 6), (16, 15)], edge)
    cv.polygon([(1, 14), (2.8, 7), (15, 7), (15, 14)], front)
    cv.pixel_rect(3, 7, 12, 1, "#F8DA8A")


def draw_app_icon(cv):
    """60 x 60: a blue tile with a beamed pair of notes and ringing waves."""
    def inside_tile(x, y):
        x0, y0, x1, y1, r = 3.0, 3.0, 57.0, 57.0, 12.0
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    # Shadow, then the tile shaded from light to deep blue.
    cv.round_rect(3.6, 4.6, 57.6, 58.6, 12.0, "#9AA4B8")
    cv.vertical_gradient((3, 3, 57, 57), inside_tile, "#4F8FF0", "#1B3C9E")
    cv.where((3, 3, 57, 6), lambda x, y: inside_tile(x, y) and y < 4.4, "#8CBBFB")
    # The notes, in warm off-white.
    ink = "#FFF6DE"
    cv.tilted_ellipse(17.5, 41.5, 6.2, 4.5, -24, ink)
    cv.tilted_ellipse(35.0, 37.5, 6.2, 4.5, -24, ink)
    cv.rect(21.6, 15.5, 24.6, 40.5, ink)
    cv.rect(39.1, 11.5, 42.1, 36.5, ink)
    cv.polygon([(21.6, 14.5), (42.1, 10.0), (42.1, 16.6), (21.6, 21.1)], ink)
    # Ringing: two amber arcs to the upper right.
    amber = "#FFC23A"
    cv.arc(42.0, 24.0, 8.0, 2.6, -80, 10, amber)
    cv.arc(42.0, 24.0, 13.0, 2.6, -80, 10, amber)


def draw_song_document(cv):
    """64 x 64: a song file for the file manager, a folded sheet with the icon's notes in blue."""
    cv.polygon([(12, 4), (42, 4), (54, 16), (54, 60), (12, 60)], PAGE_EDGE)
    cv.polygon([(13.5, 5.5), (41.4, 5.5), (52.5, 16.6), (52.5, 58.5), (13.5, 58.5)], "#F9F9F4")
    cv.polygon([(41.5, 5), (41.5, 16.5), (53, 16.5)], "#D4D4CC")
    cv.line(41.5, 4.5, 41.5, 16.5, 1.5, PAGE_EDGE)
    cv.line(40.75, 16.5, 53.5, 16.5, 1.5, PAGE_EDGE)
    blue = "#1E4FC2"
    cv.tilted_ellipse(23.5, 48.0, 5.4, 3.9, -24, blue)
    cv.tilted_ellipse(38.8, 44.5, 5.4, 3.9, -24, blue)
    cv.rect(27.1, 26.0, 29.7, 47.5, blue)
    cv.rect(42.4, 22.5, 45.0, 44.0, blue)
    cv.polygon([(27.1, 25.2), (45.0, 21.2), (45.0, 26.9), (27.1, 30.9)], blue)


# --------------------------------------------------------------------------

# name: (width, height, opaque, draw, greyed)
PICTURES = {
    "app60": (60, 60, False, draw_app_icon, False),
    "coloredA": (16, 66, False, draw_colored_a, False),
    "theNotesPref": (231, 71, True, draw_keyboard_pref, False),
    "theStop": (29, 29, False, draw_stop, False),
    "picFile": (16, 16, False, draw_song_file, False),
    "speakerOn": (12, 14, False, draw_speaker_on, False),
    "newNotes": (20, 168, False, draw_new_notes, False),
    "picFile2": (16, 16, False, draw_other_file, False),
    "metroDisabled": (13, 18, False, draw_metro, True),
    "speakerOff": (12, 14, False, draw_speaker_off, False),
    "speakerOffDisabled": (12, 14, False, draw_speaker_off, True),
    "metro": (13, 18, False, draw_metro, False),
    "keybrdDisabled": (26, 17, True, draw_keyboard_small, True),
    "picFld": (16, 16, False, draw_folder, False),
    "keybrd": (26, 17, True, draw_keyboard_small, False),
    "theStartBtn": (29, 29, False, draw_start, False),
    "speakerOnDisabled": (12, 14, False, draw_speaker_on, True),
    "safeClrs": (33, 18, False, draw_safe_colors, False),
}


def render(name, scale=1):
    width, height, opaque, draw, grey = PICTURES[name]
    # Large pictures need fewer samples per pixel to stay smooth.
    ss = 8 if width * height <= 4000 else 4
    cv = Canvas(width, height, opaque=opaque, ss=ss, tint=greyed if grey else None, scale=scale)
    draw(cv)
    return width * scale, height * scale, cv.pixels()


# The icons the desktop finds through its hicolor theme: the program's and its song files'.
# "folder/name": (size of the drawing, draw)
THEME_ICONS = {
    "apps/sonaro": (60, draw_app_icon),
    "mimetypes/application-x-sonaro-song": (64, draw_song_document),
}
THEME_SIZES = (48, 128, 256)


def render_theme_icon(name, size):
    side, draw = THEME_ICONS[name]
    cv = Canvas(side, side, ss=4, scale=size / side, alpha=True)
    draw(cv)
    return cv.pixels()


def write(path, width, height, pixels):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png_bytes(width, height, pixels))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "pictures")
    icons = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "packaging", "icons", "hicolor")
    for name in PICTURES:
        for scale, suffix in ((1, ""), (2, "@2x")):
            width, height, pixels = render(name, scale)
            write(os.path.join(out, name + suffix + ".png"), width, height, pixels)
    for name in THEME_ICONS:
        for size in THEME_SIZES:
            path = os.path.join(icons, "%dx%d" % (size, size), name + ".png")
            write(path, size, size, render_theme_icon(name, size))


if __name__ == "__main__":
    main()
