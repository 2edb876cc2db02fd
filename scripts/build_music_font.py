#!/usr/bin/python3
"""Builds assets/Tesk.ttf, the music font of the score view.

Run with Debian's /usr/bin/python3 after
    apt-get install -y python3-fonttools python3-booleanoperations lilypond-fonts fonts-liberation2
The result is committed; the regular build never runs this script.

Every glyph is scaled to the size at which the score view draws it, so that one
staff space of the page (5.858267784118652 layout units) is one staff space of
the glyph. Music symbols come from the LilyPond music font (SIL OFL 1.1), digits
and letters from Liberation Sans and Liberation Serif (SIL OFL 1.1); a few simple
shapes (strokes, waves, arrow heads, circles) are drawn here. Overlapping parts
of a glyph are merged, because Qt fills glyph outlines with the odd-even rule,
and contours are oriented as TrueType expects, because PDF viewers fill the
glyphs of an exported document with the non-zero rule.
"""

import glob
import math
import os
import sys

from booleanOperations import BooleanOperationManager
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.basePen import BasePen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.pointPen import PointToSegmentPen, SegmentToPointPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.reverseContourPen import ReverseContourPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

UPM = 1000
ASCENT = 1000
DESCENT = 300
STAFF_SPACE = 5.858267784118652  # layout units
MUSIC_SPACE = 250.0  # one staff space of the source music font, in its units

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "Tesk.ttf")


def find(pattern):
    hits = sorted(glob.glob(pattern))
    if not hits:
        sys.exit("missing source font: " + pattern)
    return hits[-1]


MUSIC = TTFont(find("/usr/share/lilypond/*/fonts/otf/emmentaler-20.otf"))
LIB = "/usr/share/fonts/truetype/liberation2/"
SANS = TTFont(find(LIB + "LiberationSans-Regular.ttf"))
SANS_BOLD = TTFont(find(LIB + "LiberationSans-Bold.ttf"))
SERIF_BOLD_ITALIC = TTFont(find(LIB + "LiberationSerif-BoldItalic.ttf"))


def text_bounds(font, char):
    pen = BoundsPen(font.getGlyphSet())
    font.getGlyphSet()[font.getBestCmap()[ord(char)]].draw(pen)
    return pen.bounds


def space_at(size):
    """One staff space in font units for a glyph drawn at `size` layout units per em."""
    return STAFF_SPACE / size * UPM


class CubicCollector(BasePen):
    """Records closed contours with quadratic segments turned into cubic ones."""

    def __init__(self):
        super().__init__(None)
        self.contours = []
        self.current = None

    def _moveTo(self, pt):
        self.current = [("moveTo", (pt,))]

    def _lineTo(self, pt):
        self.current.append(("lineTo", (pt,)))

    def _curveToOne(self, p1, p2, p3):
        self.current.append(("curveTo", (p1, p2, p3)))

    def _qCurveToOne(self, p1, p2):
        p0 = self._getCurrentPoint()
        c1 = (p0[0] + 2 / 3 * (p1[0] - p0[0]), p0[1] + 2 / 3 * (p1[1] - p0[1]))
        c2 = (p2[0] + 2 / 3 * (p1[0] - p2[0]), p2[1] + 2 / 3 * (p1[1] - p2[1]))
        self.current.append(("curveTo", (c1, c2, p2)))

    def _closePath(self):
        if self.current and len(self.current) > 1:
            self.current.append(("closePath", ()))
            self.contours.append(self.current)
        self.current = None

    _endPath = _closePath


class Contour:
    """One recorded contour, in the shape the boolean operations read."""

    def __init__(self, ops):
        self.ops = ops

    def __len__(self):
        return len(self.ops)

    def drawPoints(self, point_pen):
        pen = SegmentToPointPen(point_pen)
        for op, args in self.ops:
            getattr(pen, op)(*args)


class Glyph:
    """A glyph under construction: contours in font units, outer contours clockwise."""

    def __init__(self):
        self.collector = CubicCollector()

    def pen(self, scale=1.0, dx=0.0, dy=0.0, sx=None, reverse=False):
        pen = self.collector
        if reverse:
            pen = ReverseContourPen(pen)
        return TransformPen(pen, (scale if sx is None else sx, 0, 0, scale, dx, dy))

    def music(self, name, scale, dx=0.0, dy=0.0):
        # The music font is CFF: outer contours run anticlockwise, so reverse them.
        MUSIC.getGlyphSet()[name].draw(self.pen(scale, dx, dy, reverse=True))

    def text(self, font, char, scale, dx=0.0, dy=0.0):
        name = font.getBestCmap()[ord(char)]
        font.getGlyphSet()[name].draw(self.pen(scale, dx, dy))

    def polygon(self, points):
        """Adds a closed polygon; points are given clockwise (y up)."""
        pen = self.collector
        pen.moveTo(points[0])
        for p in points[1:]:
            pen.lineTo(p)
        pen.closePath()

    def rect(self, x0, y0, x1, y1):
        self.polygon([(x0, y0), (x0, y1), (x1, y1), (x1, y0)])

    def ellipse(self, cx, cy, rx, ry, clockwise=True):
        k = 0.5522847498
        pts = [(cx + rx, cy), (cx, cy - ry), (cx - rx, cy), (cx, cy + ry)]
        if not clockwise:
            pts = [pts[0], pts[3], pts[2], pts[1]]
        pen = self.collector
        pen.moveTo(pts[0])
        for i in range(4):
            a, b = pts[i], pts[(i + 1) % 4]
            if a[1] == cy:
                c1 = (a[0], a[1] + (b[1] - a[1]) * k)
                c2 = (b[0] + (a[0] - b[0]) * k, b[1])
            else:
                c1 = (a[0] + (b[0] - a[0]) * k, a[1])
                c2 = (b[0], b[1] + (a[1] - b[1]) * k)
            pen.curveTo(c1, c2, b)
        pen.closePath()

    def ring(self, cx, cy, r, width):
        self.ellipse(cx, cy, r, r, clockwise=True)
        self.ellipse(cx, cy, r - width, r - width, clockwise=False)

    def scale(self, k):
        """Scales every contour about the origin."""
        self.collector.contours = [
            [(op, tuple((x * k, y * k) for x, y in args)) for op, args in c] for c in self.collector.contours
        ]

    def bounds(self):
        bp = BoundsPen(None)
        for c in self.collector.contours:
            for op, args in c:
                getattr(bp, op)(*args)
        return bp.bounds

    def merged(self):
        """The contours with overlaps removed, outer contours clockwise."""
        contours = [Contour(c) for c in self.collector.contours]
        if not contours:
            return []
        out = RecordingPen()
        BooleanOperationManager.union(contours, PointToSegmentPen(out))
        result = []
        cur = None
        for op, args in out.value:
            if op == "moveTo":
                cur = [(op, args)]
            elif op in ("closePath", "endPath"):
                cur.append(("closePath", ()))
                result.append(cur)
                cur = None
            else:
                cur.append((op, args))
        return orient(result)


def polygon_of(contour, steps=16):
    """The contour's points with its curves flattened, so that nesting and direction are judged on the shape
    itself rather than on its on-curve points alone."""
    pts = []
    for op, args in contour:
        if not args:
            continue
        if op == "curveTo" and pts:
            p0 = pts[-1]
            c1, c2, e = args
            for k in range(1, steps + 1):
                t = k / steps
                m = 1 - t
                pts.append((m ** 3 * p0[0] + 3 * m * m * t * c1[0] + 3 * m * t * t * c2[0] + t ** 3 * e[0],
                            m ** 3 * p0[1] + 3 * m * m * t * c1[1] + 3 * m * t * t * c2[1] + t ** 3 * e[1]))
        elif op == "qCurveTo" and pts:
            p0 = pts[-1]
            offs = args[:-1]
            for i, o in enumerate(offs):
                end = args[-1] if i == len(offs) - 1 else ((o[0] + offs[i + 1][0]) / 2, (o[1] + offs[i + 1][1]) / 2)
                for k in range(1, steps + 1):
                    t = k / steps
                    pts.append(((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * o[0] + t * t * end[0],
                                (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * o[1] + t * t * end[1]))
                p0 = end
        else:
            pts.append(args[-1])
    return pts


def signed_area(contour):
    pts = polygon_of(contour)
    a = 0.0
    for i in range(len(pts)):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % len(pts)]
        a += x0 * y1 - x1 * y0
    return a / 2


def point_inside(pt, contour):
    pts = polygon_of(contour)
    x, y = pt
    inside = False
    for i in range(len(pts)):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % len(pts)]
        if (y0 > y) != (y1 > y):
            xc = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
            if xc > x:
                inside = not inside
    return inside


def reverse(contour):
    rec = RecordingPen()
    rp = ReverseContourPen(rec)
    for op, args in contour:
        getattr(rp, op)(*args)
    return [(op, args) for op, args in rec.value if op != "endPath"]


def orient(contours):
    """TrueType orientation: a contour nested in an even number of others runs clockwise."""
    fixed = []
    for i, c in enumerate(contours):
        probe = [args[-1] for op, args in c if args][0]
        depth = sum(1 for j, o in enumerate(contours) if j != i and point_inside(probe, o))
        clockwise = signed_area(c) < 0
        if clockwise != (depth % 2 == 0):
            c = reverse(c)
        fixed.append(c)
    return fixed


GLYPHS = {}  # code point -> (Glyph, advance or None, right side bearing, note)


def add(code, glyph, note, advance=None, right_bearing=40):
    GLYPHS[code] = (glyph, advance, right_bearing, note)


def music_glyph(name, size, factor=1.0, dx=0.0, dy=0.0):
    g = Glyph()
    g.music(name, space_at(size) / MUSIC_SPACE * factor, dx, dy)
    return g


HEAD = 30.236221313476563
REST = 27.21259880065918
TIME = 23.622047424316406
TAB = 11.149606704711914
KEY = 24.56692886352539
FLAG = 24.566929
CLEF = 24.377953


def build():
    # note heads
    add(0x3D, music_glyph("noteheads.s0", HEAD), "whole-note head: LilyPond noteheads.s0")
    add(0x41, music_glyph("noteheads.s1", HEAD), "half-note head: LilyPond noteheads.s1")
    add(0x42, music_glyph("noteheads.s2", HEAD), "filled head: LilyPond noteheads.s2")
    add(0x43, music_glyph("noteheads.s2cross", HEAD), "dead-note head: LilyPond noteheads.s2cross")
    add(0x5E, music_glyph("noteheads.s2cross", HEAD), "cross drum head: LilyPond noteheads.s2cross")
    add(0x61, music_glyph("noteheads.s2xcircle", HEAD), "open hi-hat head: LilyPond noteheads.s2xcircle")
    add(0x55, music_glyph("noteheads.s2cross", HEAD, 1.2), "crash head: LilyPond noteheads.s2cross, enlarged")
    sp = space_at(HEAD)
    g = Glyph()
    w, h = 1.45 * sp, 1.3 * sp
    g.polygon([(0, 0), (w / 2, h / 2), (w, 0), (w / 2, -h / 2)])
    add(0x56, g, "ride head: drawn diamond")
    g = Glyph()
    w, h = 1.45 * sp, 1.3 * sp
    g.polygon([(0, -h / 2), (w / 2, h / 2), (w, -h / 2)])
    add(0x60, g, "Chinese cymbal head: drawn triangle")

    # rests, quarter to 64th
    for i, name in enumerate(["rests.2", "rests.3", "rests.4", "rests.5", "rests.6"]):
        add(0x50 + i, music_glyph(name, REST), "rest: LilyPond " + name)

    # time-signature digits: two staff spaces tall, centred where the text layout
    # (ascent 1.0 em, descent 0.3 em, vertically centred) puts the middle of the
    # top and of the bottom half of the staff
    digit_names = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
    scale = 2 * space_at(TIME) / 500.0
    centre = (ASCENT - DESCENT) / 2 * UPM / 1000 + 0.7559055 / TIME * UPM
    for d, name in enumerate(digit_names):
        g = Glyph()
        g.music(name, scale, 0, centre - 250 * scale)
        add(0x30 + d, g, "time-signature digit: LilyPond " + name, right_bearing=30)

    # tablature labels: digits 0.64 em tall, parentheses and brackets 0.69 em,
    # all centred on one line so that mixed labels sit level
    tab_centre = 320.0
    digit_h = 640.0
    cap = max(text_bounds(SANS, str(d))[3] - text_bounds(SANS, str(d))[1] for d in range(10))
    k = digit_h / cap
    for d in range(10):
        g = Glyph()
        g.text(SANS, str(d), k, 0, tab_centre - digit_h / 2 - text_bounds(SANS, "0")[1] * k)
        add(0x21 + d, g, "tablature digit %d: Liberation Sans" % d, right_bearing=20)
    g = Glyph()
    g.text(SANS, "x", k * 1.05, 0, tab_centre - 1082 * k * 1.05 / 2)
    add(0x2B, g, "tablature dead note x: Liberation Sans")
    paren_h = 680.0
    for code, ch in ((0x2C, "("), (0x2D, ")")):
        g = Glyph()
        _, low, _, high = text_bounds(SANS, ch)
        kp = paren_h / (high - low)
        g.text(SANS, ch, kp, 0, tab_centre - paren_h / 2 - low * kp)
        add(code, g, "tablature parenthesis %s: Liberation Sans" % ch, right_bearing=10)
    # angle brackets of natural harmonics, drawn here
    for code, left in ((0x5B, True), (0x5D, False)):
        g = Glyph()
        w, t, top, bot = 240.0, 75.0, tab_centre + paren_h / 2, tab_centre - paren_h / 2
        mid = tab_centre
        if left:
            g.polygon([(w, top), (w, top - t * 1.6), (t * 1.2, mid), (w, bot + t * 1.6), (w, bot), (0, mid)][::-1])
        else:
            g.polygon([(0, top), (w, mid), (0, bot), (0, bot + t * 1.6), (w - t * 1.2, mid), (0, top - t * 1.6)][::-1])
        add(code, g, "tablature angle bracket of natural harmonics: drawn", right_bearing=30)

    # accents
    add(0x3E, music_glyph("scripts.sforzato", 40), "accent: LilyPond scripts.sforzato")
    add(0x7F, music_glyph("scripts.umarcato", 40, 1.5), "heavy accent: LilyPond scripts.umarcato")

    # clefs, origin on the G and F lines
    add(0x3A, music_glyph("clefs.G", CLEF), "treble clef: LilyPond clefs.G")
    add(0x3B, music_glyph("clefs.F", CLEF), "bass clef: LilyPond clefs.F")

    # TAB clef: T, A and B stacked, about the height of a six-line tablature at 15 px
    g = Glyph()
    letter_h = 780.0
    gap = 155.0
    kl = letter_h / 1409.0
    for i, ch in enumerate("TAB"):
        top = 2 * (letter_h + gap) - i * (letter_h + gap)
        g.text(SANS_BOLD, ch, kl, 0, top - 0.0)
    add(0x63, g, "TAB clef: Liberation Sans Bold T, A, B")

    # accidentals: designed for key signatures, a little below full size so that
    # neighbouring sharps keep a gap at the 6.6-unit slot distance
    for code, name in ((0x44, "accidentals.sharp"), (0x45, "accidentals.flat"), (0x46, "accidentals.natural")):
        add(code, music_glyph(name, KEY, 0.92), "accidental: LilyPond " + name)

    # flags, origin at the stem tip; moved left by half a stem (0.85 units)
    half_stem = -0.425 / FLAG * UPM
    for i, n in enumerate(["3", "4", "5", "6"]):
        add(0x48 + i, music_glyph("flags.u" + n, FLAG, 1.0, half_stem), "flag up: LilyPond flags.u" + n)
        add(0x4C + i, music_glyph("flags.d" + n, FLAG, 1.0, half_stem), "flag down: LilyPond flags.d" + n)

    # tremolo-picking strokes: slanted beams, one to three
    sp = space_at(32)
    for code, count in ((0x59, 1), (0x58, 2), (0x57, 3)):
        g = Glyph()
        w, t, rise, step = 1.3 * sp, 0.42 * sp, 0.5 * sp, 0.8 * sp
        for j in range(count):
            y = -j * step
            g.polygon([(0, y), (0, y + t), (w, y + t + rise), (w, y + rise)])
        add(code, g, "tremolo picking, %d stroke(s): drawn" % count)

    # pick strokes: up-bow for an upstroke, down-bow otherwise
    add(0x3C, music_glyph("scripts.upbow", 40, 0.8), "pick stroke up: LilyPond scripts.upbow")
    add(0x7C, music_glyph("scripts.downbow", 40, 0.8), "pick stroke down: LilyPond scripts.downbow")

    # open wah: a plus of the size of the closed-wah circle, resting on the origin line
    target = 5.6 / 16 * UPM
    kk = target / 276.0
    g = Glyph()
    g.music("scripts.stopped", kk, 138 * kk + 0.2 / 16 * UPM, 138 * kk)
    add(0x2F, g, "open wah: LilyPond scripts.stopped")

    # triplet feel marks
    build_triplet_feel()

    # wavy line element: one period of a wave that overlaps its neighbours by
    # exactly the 10 % the painter leaves between copies
    for code, note in ((0x5A, "wavy line element: drawn"),):
        g = Glyph()
        sp24 = space_at(24)
        period = 1.1 * sp24
        amp = 0.22 * sp24
        thick = 0.28 * sp24
        delta = period / 18
        n = 48
        xs = [-delta + (period + 2 * delta) * i / n for i in range(n + 1)]
        upper = [(x, amp * math.sin(2 * math.pi * x / period) + thick / 2) for x in xs]
        lower = [(x, amp * math.sin(2 * math.pi * x / period) - thick / 2) for x in xs]
        g.polygon(upper + lower[::-1])
        add(code, g, note)

    # trill sign
    add(0x5C, music_glyph("scripts.trill", 24, 0.92), "trill sign: LilyPond scripts.trill")

    # ottava signs
    for code, text in ((0x75, "8va"), (0x77, "15ma"), (0x76, "8vb"), (0x78, "15mb")):
        g = Glyph()
        kd = 360.0 / 1409.0
        x = 0.0
        for ch in text:
            small = ch.isalpha()
            kx = kd * (0.8 if small else 1.0)
            g.text(SERIF_BOLD_ITALIC, ch, kx, x, 0)
            adv = SERIF_BOLD_ITALIC["hmtx"][SERIF_BOLD_ITALIC.getBestCmap()[ord(ch)]][0]
            x += adv * kx - (20 if small else 0)
        add(code, g, "ottava sign %s: Liberation Serif Bold Italic" % text)

    # bend arrow heads
    up = Glyph()
    up.polygon([(0, 0), (200, 300), (400, 0)])
    add(0x3F, up, "bend arrow head up: drawn")
    down = Glyph()
    down.polygon([(0, 300), (400, 300), (200, 0)])
    add(0x40, down, "bend arrow head down: drawn")

    # string numbers of the tuning legend: circled digits centred on the line
    # that vertical centring of a line of this font puts the text on
    r = 5.3 / 45.35433006286621 * UPM
    centre = (ASCENT - DESCENT) / 2
    for i in range(7):
        g = Glyph()
        cx = r + 20
        g.ring(cx, centre, r, 0.09 * r * 1.0)
        dh = 1.2 * r
        kd = dh / 1409.0
        name = SANS.getBestCmap()[ord(str(i + 1))]
        adv = SANS["hmtx"][name][0] * kd
        g.text(SANS, str(i + 1), kd, cx - adv / 2, centre - dh / 2)
        add(0x6E + i, g, "string number %d: drawn circle, Liberation Sans digit" % (i + 1), advance=2 * r + 20)

    # quarter note of the tempo mark: head resting just below the text baseline
    g = Glyph()
    size = 15.118110656738281
    hk = space_at(size) / MUSIC_SPACE * 0.62
    g.music("noteheads.s2", hk, 0, -70)
    head_w = 326 * hk
    stem_w = 0.055 * UPM
    g.rect(head_w - stem_w, -70 + 20, head_w, 560)
    add(0x68, g, "tempo-mark quarter note: LilyPond noteheads.s2 with a drawn stem", right_bearing=260)

    # a space for text layouts
    add(0x20, Glyph(), "space", advance=300)


def small_note(g, x, head_scale, stem_h, stem_w):
    g.music("noteheads.s2", head_scale, x, 0)
    hw = 326 * head_scale
    g.rect(x + hw - stem_w, 30, x + hw, stem_h)
    return x + hw


def build_triplet_feel():
    """Two beamed notes = the same two notes as a triplet: the marks of a triplet-feel change."""
    hk = 0.55
    stem_h = 620.0
    stem_w = 26.0
    beam_t = 70.0

    def pair(g, x, beams, gap=230.0, triplet=False):
        x2 = x + gap
        right1 = small_note(g, x, hk, stem_h, stem_w)
        right2 = small_note(g, x2, hk, stem_h, stem_w)
        if triplet:
            # long-short under a 3: a quarter and an eighth, or an eighth and a sixteenth
            if beams == 2:
                g.music("flags.u3", 0.5, right1 - stem_w, stem_h)
                g.music("flags.u4", 0.5, right2 - stem_w, stem_h)
            else:
                g.music("flags.u3", 0.5, right2 - stem_w, stem_h)
        else:
            for b in range(beams):
                y = stem_h - b * (beam_t + 45)
                g.rect(right1 - stem_w, y - beam_t, right2, y)
        if triplet:
            kk = 260.0 / 1409.0
            g.text(SERIF_BOLD_ITALIC, "3", kk, (x + right2) / 2 - 100, stem_h + 60)
        return right2

    for code, beams, straight_right in ((0x64, 1, False), (0x65, 2, False), (0x66, 1, True), (0x67, 2, True)):
        g = Glyph()
        end = pair(g, 0, beams)
        # equals sign
        ex = end + 90
        g.rect(ex, 200, ex + 200, 240)
        g.rect(ex, 310, ex + 200, 350)
        if straight_right:
            pair(g, ex + 300, beams)
        else:
            pair(g, ex + 300, beams, gap=300, triplet=True)
        g.scale(0.75)  # fits the 24-unit band the layout keeps for it
        what = "eighths" if beams == 1 else "sixteenths"
        note = ("triplet feel off after %s" if straight_right else "triplet feel in %s") % what
        add(code, g, note + ": LilyPond noteheads.s2 and flags, drawn stems and beams")


def main():
    build()
    order = [".notdef"] + ["uni%04X" % c for c in sorted(GLYPHS)]
    glyf = {}
    metrics = {}
    notdef = Glyph()
    notdef.rect(50, 0, 450, 700)
    notdef.rect(100, 50, 400, 650)
    pen = TTGlyphPen(None)
    contours = orient(notdef.collector.contours)
    for c in contours:
        for op, args in c:
            getattr(pen, op)(*args)
    glyf[".notdef"] = pen.glyph()
    metrics[".notdef"] = (500, 50)
    notes = []
    for code in sorted(GLYPHS):
        g, advance, rsb, note = GLYPHS[code]
        name = "uni%04X" % code
        pen = TTGlyphPen(None)
        q = Cu2QuPen(pen, max_err=0.5, reverse_direction=False)
        for c in g.merged():
            for op, args in c:
                getattr(q, op)(*args)
        glyph = pen.glyph()
        bounds = g.bounds()
        if bounds is None:
            metrics[name] = (advance or 300, 0)
        else:
            xmin, _, xmax, _ = bounds
            adv = advance if advance is not None else int(round(xmax + rsb))
            metrics[name] = (max(adv, 1), int(math.floor(xmin)))
        glyf[name] = glyph
        notes.append("U+%04X  %s" % (code, note))

    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({code: "uni%04X" % code for code in GLYPHS})
    fb.setupGlyf(glyf)
    for name in order:
        glyph = fb.font["glyf"][name]
        glyph.recalcBounds(fb.font["glyf"])
        adv, _ = metrics[name]
        metrics[name] = (adv, getattr(glyph, "xMin", 0) if glyph.numberOfContours else 0)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT, lineGap=0)
    fb.setupNameTable({
        "familyName": "Tesk",
        "styleName": "Regular",
        "uniqueFontIdentifier": "Tesk Regular 1.0",
        "fullName": "Tesk",
        "psName": "Tesk-Regular",
        "version": "Version 1.000",
        "copyright": "Music symbols (c) 1996-2017 The LilyPond authors; digits and letters "
                     "(c) 2012 Red Hat, Inc. and 2010 Google Corporation; arrangement (c) Tesk Rivare",
        "licenseDescription": "This Font Software is licensed under the SIL Open Font License, Version 1.1.",
        "licenseInfoURL": "https://openfontlicense.org",
    })
    fb.setupOS2(version=4, sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=DESCENT, fsSelection=0x40 | 0x80,
                achVendID="TESK", sxHeight=500, sCapHeight=700)
    fb.setupPost()
    fb.font["head"].fontRevision = 1.0
    fb.save(OUT)
    with open(os.path.join(HERE, "..", "assets", "licenses", "Tesk-glyph-sources.txt"), "w") as f:
        f.write("Where each glyph of assets/Tesk.ttf comes from (written by scripts/build_music_font.py)\n\n")
        f.write("\n".join(notes) + "\n")
    print("wrote", os.path.normpath(OUT), len(GLYPHS), "glyphs")


if __name__ == "__main__":
    main()
