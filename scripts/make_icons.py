#!/usr/bin/python3
"""Draws the interface icons under assets/icons/ and assets/app.png.

Generic icons are the Adwaita symbolic icons (Debian package adwaita-icon-theme) converted to PNG;
musical icons are drawn from our music font assets/Tesk.ttf, letters from Liberation Sans and Liberation
Serif (fonts-liberation2), and simple shapes are drawn here. Every icon is used by the program for its
shape only (the alpha channel), so colours here do not matter.

Needs Debian's python3-fonttools, adwaita-icon-theme, fonts-liberation2 and librsvg2-bin (rsvg-convert).
Run with /usr/bin/python3 from the repository root: /usr/bin/python3 scripts/make_icons.py
"""
import os
import subprocess
import sys
import tempfile

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "icons")
ADWAITA = "/usr/share/icons/Adwaita/scalable"
LIBERATION = "/usr/share/fonts/truetype/liberation"
SIZE = 40  # twice the toolbar icon size, so scaled-down pictures stay sharp

FONTS = {
    "music": TTFont(os.path.join(ROOT, "assets", "Tesk.ttf")),
    "sans": TTFont(os.path.join(LIBERATION, "LiberationSans-Bold.ttf")),
    "serif": TTFont(os.path.join(LIBERATION, "LiberationSerif-BoldItalic.ttf")),
}


def render(svg, path, size=SIZE):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg)
        name = f.name
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", path, name], check=True)
    os.unlink(name)


# Parts of a drawn icon: each gives an SVG element and its bounds (x0, y0, x1, y1), y downwards.
def glyphs(font, text, x=0.0, y=0.0, size=100.0, sy=1.0):
    f = FONTS[font]
    cmap = f.getBestCmap()
    gs = f.getGlyphSet()
    scale = size / f["head"].unitsPerEm
    pen = SVGPathPen(gs)
    bounds = BoundsPen(gs)
    for ch in text:
        code = ord(ch)
        if code not in cmap:
            sys.exit("no glyph for %r in %s" % (ch, font))
        g = gs[cmap[code]]
        t = (scale, 0, 0, -scale * sy, x, y)
        g.draw(TransformPen(pen, t))
        g.draw(TransformPen(bounds, t))
        x += g.width * scale
    return ('<path d="%s"/>' % pen.getCommands(), bounds.bounds)


def rect(x, y, w, h):
    return ('<rect x="%g" y="%g" width="%g" height="%g"/>' % (x, y, w, h), (x, y, x + w, y + h))


def circle(cx, cy, r):
    return ('<circle cx="%g" cy="%g" r="%g"/>' % (cx, cy, r), (cx - r, cy - r, cx + r, cy + r))


def ring(cx, cy, r, w):
    return ('<circle cx="%g" cy="%g" r="%g" fill="none" stroke="black" stroke-width="%g"/>' % (cx, cy, r, w),
            (cx - r - w / 2, cy - r - w / 2, cx + r + w / 2, cy + r + w / 2))


def stroke(d, box, w, cap="round"):
    x0, y0, x1, y1 = box
    return ('<path d="%s" fill="none" stroke="black" stroke-width="%g" stroke-linecap="%s" stroke-linejoin="round"/>'
            % (d, w, cap), (x0 - w / 2, y0 - w / 2, x1 + w / 2, y1 + w / 2))


def fill(d, box):
    return ('<path d="%s"/>' % d, box)


def line(x0, y0, x1, y1, w):
    return stroke("M%g %gL%g %g" % (x0, y0, x1, y1), (min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1)), w)


def bounds_of(parts):
    xs0, ys0, xs1, ys1 = zip(*(p[1] for p in parts))
    return min(xs0), min(ys0), max(xs1), max(ys1)


def drawn(name, parts, margin=2.0):
    """Scales the parts to fit the icon square, centred."""
    x0, y0, x1, y1 = bounds_of(parts)
    room = SIZE - 2 * margin
    scale = room / max(x1 - x0, y1 - y0)
    dx = (SIZE - (x1 - x0) * scale) / 2 - x0 * scale
    dy = (SIZE - (y1 - y0) * scale) / 2 - y0 * scale
    body = "".join(p[0] for p in parts)
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
           '<g fill="black" transform="translate(%g %g) scale(%g)">%s</g></svg>'
           % (SIZE, SIZE, SIZE, SIZE, dx, dy, scale, body))
    render(svg, os.path.join(OUT, name + ".png"))


def adwaita(name, source):
    for folder in os.listdir(ADWAITA):
        path = os.path.join(ADWAITA, folder, source + "-symbolic.svg")
        if os.path.exists(path):
            subprocess.run(["rsvg-convert", "-w", str(SIZE), "-h", str(SIZE), "-o",
                            os.path.join(OUT, name + ".png"), path], check=True)
            return
    sys.exit("no Adwaita icon " + source)


# Notes built from the music font: a head, a stem at its right edge and flags at the stem's top.
HEAD = {"whole": "\u003d", "half": "\u0041", "filled": "\u0042", "dead": "\u0043"}
FLAGS = ["", "\u0048", "\u0049", "\u004a", "\u004b"]


def note(head="filled", flags=0, x=0.0, y=0.0, stem=True, size=100.0):
    parts = [glyphs("music", HEAD[head], x, y, size)]
    hx0, hy0, hx1, hy1 = parts[0][1]
    if stem:
        w = (hx1 - hx0) * 0.1
        length = (hy1 - hy0) * 3.2
        sx = hx1 - w
        top = (hy0 + hy1) / 2 - length
        parts.append(rect(sx, top, w, length))
        if flags:
            flag = glyphs("music", FLAGS[flags], 0, 0, size)
            fx0, fy0 = flag[1][0], flag[1][1]
            parts.append(glyphs("music", FLAGS[flags], sx - fx0, top - fy0, size))
    return parts


def note_with_extra_flag():
    parts = note("filled", 4)
    four = glyphs("music", FLAGS[4])[1]
    three = glyphs("music", FLAGS[3])[1]
    step = (four[3] - four[1]) - (three[3] - three[1])
    stem = [p for p in parts if p[0].startswith("<rect")][0][1]
    sx, top = stem[0], stem[1]
    one = glyphs("music", FLAGS[1])[1]
    extra_top = top + (four[3] - four[1]) - (one[3] - one[1]) + step
    parts.append(glyphs("music", FLAGS[1], sx - one[0], extra_top - one[1]))
    return parts


def beamed(count=2, beams=1, broken=False):
    parts = []
    gap = 60.0
    for i in range(count):
        parts += note(x=i * gap)
    stems = [p for p in parts if p[0].startswith("<rect")]
    left = stems[0][1][0]
    right = stems[-1][1][2]
    top = stems[0][1][1]
    for b in range(beams):
        y = top + b * 16
        if broken and b == 1:
            parts.append(rect(left, y, 22, 10))
            parts.append(rect(right - 22, y, 22, 10))
        else:
            parts.append(rect(left, y, right - left, 10))
    return parts


def text(font, s, size=100.0, x=0.0, y=0.0):
    return [glyphs(font, s, x, y, size)]


def arrow(x, y0, y1, w=6.0, head=12.0):
    """A vertical arrow from y0 to y1 (pointing at y1)."""
    d = -1 if y1 < y0 else 1
    return [line(x, y0, x, y1, w),
            stroke("M%g %gL%g %gL%g %g" % (x - head, y1 - d * head, x, y1, x + head, y1 - d * head),
                   (x - head, min(y1, y1 - d * head), x + head, max(y1, y1 - d * head)), w)]


def harrow(y, x0, x1, w=6.0, head=12.0):
    d = -1 if x1 < x0 else 1
    return [line(x0, y, x1, y, w),
            stroke("M%g %gL%g %gL%g %g" % (x1 - d * head, y - head, x1, y, x1 - d * head, y + head),
                   (min(x1, x1 - d * head), y - head, max(x1, x1 - d * head), y + head), w)]


def diamond(cx, cy, r, w=None):
    d = "M%g %gL%g %gL%g %gL%g %gZ" % (cx - r, cy, cx, cy - r, cx + r, cy, cx, cy + r)
    if w:
        return stroke(d, (cx - r, cy - r, cx + r, cy + r), w)
    return fill(d, (cx - r, cy - r, cx + r, cy + r))


def musical_icons():
    names = {"Whole": ("whole", 0, False), "Half": ("half", 0, True), "Quarter": ("filled", 0, True),
             "Eighth": ("filled", 1, True), "Sixteenth": ("filled", 2, True),
             "ThirtySecond": ("filled", 3, True), "SixtyFourth": ("filled", 4, True)}
    for name, (head, flags, stem) in names.items():
        drawn("Note_%sNote" % name, note(head, flags, stem=stem))
    # The music font has flags up to the 64th; the 128th adds one more flag below them, one flag step lower.
    drawn("Note_OneHundredTwentyEighthNote", note_with_extra_flag())
    drawn("Note", note())
    head = glyphs("music", HEAD["filled"])
    hx0, hy0, hx1, hy1 = head[1]
    drawn("Rhythm_Dotted", note() + [circle(hx1 + 18, (hy0 + hy1) / 2 - 6, 8)])
    drawn("Rhythm_Rest", text("music", "\u0050"))
    for n in [3, 5, 6, 7, 9, 10, 11, 12, 13]:
        digits = text("music", str(n))
        x0, y0, x1, y1 = digits[0][1]
        bracket = stroke("M%g %gL%g %gL%g %gM%g %gL%g %gL%g %g" % (
            x0 - 30, y0 + 10, x0 - 30, y0 - 12, x0 - 8, y0 - 12, x1 + 8, y0 - 12, x1 + 30, y0 - 12, x1 + 30, y0 + 10),
            (x0 - 30, y0 - 12, x1 + 30, y0 + 10), 6)
        drawn("Rhythm_Tuplet_%d" % n, digits + [bracket])
    for level in ["ppp", "pp", "p", "mp", "mf", "f", "ff", "fff"]:
        drawn("Note_" + level, text("serif", level), margin=1)
    drawn("Dynamic_ApplyToChord", note(y=0) + [glyphs("music", HEAD["filled"], 0, -34)] +
          [glyphs("music", HEAD["filled"], 0, -68)])
    drawn("NoteEffect_DeadNote", note("dead"))
    drawn("NoteEffect_GhostNote", text("sans", "(", x=-45, y=25) + [glyphs("music", HEAD["filled"])] +
          text("sans", ")", x=hx1 + 8, y=25))
    drawn("NoteEffect_Accent", text("music", "\u003e"))
    drawn("NoteEffect_HeavyAccent", text("music", "\u007f"))
    drawn("NoteEffect_Staccato", note() + [circle((hx0 + hx1) / 2, hy1 + 22, 9)])
    drawn("NoteEffect_LetRing", text("sans", "L.R."), margin=1)
    drawn("NoteEffect_PalmMute", text("sans", "P.M."), margin=1)
    drawn("NoteEffect_Vibrato", text("music", "\u005a\u005a"), margin=1)
    drawn("BeatEffect_WideVibrato", [glyphs("music", "\u005a\u005a", sy=2.2)], margin=1)
    drawn("NoteEffect_Trill", text("music", "\u005c"))
    drawn("NoteEffect_Bend", [stroke("M0 70Q44 70 50 14", (0, 14, 50, 70), 7),
                              fill("M36 20L50 0L64 20Z", (36, 0, 64, 20))])
    drawn("BeatEffect_TremoloBar", [stroke("M0 0L30 40L60 0", (0, 0, 60, 40), 8)])
    heads = [glyphs("music", HEAD["filled"], 0, 0), glyphs("music", HEAD["filled"], 90, 0)]
    w = hx1 - hx0
    drawn("NoteEffect_HammerOnPullOff", heads + [stroke("M%g %gQ%g %g %g %g" % (
        w / 2, hy0 - 8, 45 + w / 2, hy0 - 50, 90 + w / 2, hy0 - 8), (w / 2, hy0 - 30, 90 + w / 2, hy0 - 8), 6)])
    drawn("NoteEffect_LegatoSlide", heads + [line(w + 4, hy1 - 4, 86, hy0 + 4, 6), stroke("M%g %gQ%g %g %g %g" % (
        w / 2, hy0 - 8, 45 + w / 2, hy0 - 50, 90 + w / 2, hy0 - 8), (w / 2, hy0 - 30, 90 + w / 2, hy0 - 8), 6)])
    drawn("NoteEffect_ShiftSlide", heads + [line(w + 4, hy1 - 4, 86, hy0 + 4, 6)])
    mid = (hy0 + hy1) / 2
    drawn("NoteEffect_SlideIntoBelow", [head, line(-60, mid + 40, hx0 - 6, mid, 6)])
    drawn("NoteEffect_SlideIntoAbove", [head, line(-60, mid - 40, hx0 - 6, mid, 6)])
    drawn("NoteEffect_SlideOutDown", [head, line(hx1 + 6, mid, hx1 + 66, mid + 40, 6)])
    drawn("NoteEffect_SlideOutUp", [head, line(hx1 + 6, mid, hx1 + 66, mid - 40, 6)])
    grace = note(flags=1, size=70)
    gx0, gy0, gx1, gy1 = bounds_of(grace)
    drawn("NoteEffect_GraceNote", grace + [line(gx0 + 8, gy1 - 40, gx1 - 4, gy0 + 40, 5)])
    diamond_parts = [diamond(30, 30, 28, 7)]
    drawn("NoteEffect_Harmonic_Natural", diamond_parts)
    drawn("NoteEffect_Harmonic_Artificial", diamond_parts + text("sans", "A", size=46, x=16, y=47))
    for n, code in [(1, "\u0059"), (2, "\u0058"), (3, "\u0057")]:
        stems = note(size=100)
        sx0 = [p for p in stems if p[0].startswith("<rect")][0][1]
        strokes = glyphs("music", code, 0, 0, 100)
        tx0, ty0, tx1, ty1 = strokes[1]
        cx = (sx0[0] + sx0[2]) / 2
        cy = (sx0[1] + sx0[3]) / 2 - 20
        drawn("NoteEffect_TremoloPicking_%d" % n,
              stems + [glyphs("music", code, cx - (tx0 + tx1) / 2, cy - (ty0 + ty1) / 2, 100)])
    wavy = [glyphs("music", "\u005a\u005a\u005a", 0, 0, 100)]
    wx0, wy0, wx1, wy1 = wavy[0][1]
    # Brush strokes as a wavy vertical line with an arrow head.
    rotated = ['<g transform="rotate(-90)">%s</g>' % wavy[0][0], (wy0, -wx1, wy1, -wx0)]
    rx0, ry0, rx1, ry1 = rotated[1]
    cx = (rx0 + rx1) / 2
    drawn("BeatEffect_Downstroke", [tuple(rotated)] + [stroke("M%g %gL%g %gL%g %g" % (
        cx - 16, ry0 + 4, cx, ry0 - 14, cx + 16, ry0 + 4), (cx - 16, ry0 - 14, cx + 16, ry0 + 4), 6)])
    drawn("BeatEffect_Upstroke", [tuple(rotated)] + [stroke("M%g %gL%g %gL%g %g" % (
        cx - 16, ry1 - 4, cx, ry1 + 14, cx + 16, ry1 - 4), (cx - 16, ry1 - 4, cx + 16, ry1 + 14), 6)])
    drawn("BeatEffect_FadeIn", [stroke("M60 0L0 20L60 40", (0, 0, 60, 40), 6)])
    drawn("BeatEffect_Tapping", text("sans", "T"))
    drawn("BeatEffect_Slap", text("sans", "S"))
    drawn("BeatEffect_Pop", text("sans", "P"))
    drawn("WahWah_Open", [ring(20, 20, 16, 6)])
    drawn("WahWah_Close", [line(20, 0, 20, 40, 7), line(0, 20, 40, 20, 7)])
    drawn("WahWah_On", text("sans", "wah"), margin=1)
    drawn("WahWah_Off", [ring(20, 20, 16, 5), line(6, 34, 34, 6, 5)])
    for name, code in [("8va", "\u0075"), ("8vb", "\u0076"), ("15ma", "\u0077"), ("15mb", "\u0078")]:
        drawn("Note_" + name, text("music", code))
    for i, label in enumerate(["T", "1", "2", "3", "4"]):
        drawn("Fingering_Left%d" % i, [ring(30, 30, 26, 6)] + text("sans", label, size=40, x=18 if i else 17, y=44))
    for i, label in enumerate(["p", "i", "m", "a", "c"]):
        drawn("Fingering_Right%d" % i, text("serif", label))
    drawn("View_HideStandardNotation", text("music", "\u003a"))
    drawn("View_HideTab", text("music", "\u0063"))
    # Bar lines.
    dots = [circle(52, 30, 7), circle(52, 60, 7)]
    drawn("BarNotation_RepeatOpen", [rect(0, 0, 14, 90), rect(26, 0, 5, 90)] + dots)
    drawn("BarNotation_RepeatClose", [rect(48, 0, 14, 90), rect(31, 0, 5, 90), circle(10, 30, 7), circle(10, 60, 7)])
    drawn("BarNotation_DoubleBar", [rect(0, 0, 6, 90), rect(22, 0, 6, 90)])
    drawn("Bar_AlternateEndings", [stroke("M4 60L4 4L96 4", (4, 4, 96, 60), 7)] + text("sans", "1.", size=56, x=16, y=62))
    four = glyphs("music", "4")
    fh = four[1][3] - four[1][1]
    drawn("BarNotation_TimeSignature", [four, glyphs("music", "4", 0, fh + 4)])
    drawn("BarNotation_KeySignature", text("music", "\u0044\u0044"))
    drawn("BarNotation_TripletFeel", text("music", "\u0064"))
    drawn("Bar_ForceBreakLine", [stroke("M60 0L60 30L8 30", (8, 0, 60, 30), 7),
                                 stroke("M22 16L6 30L22 44", (6, 16, 22, 44), 7)])
    drawn("Bar_PreventBreakLine", harrow(22, 0, 50, 7) + [line(58, 2, 58, 42, 7)])
    segno = text("serif", "S", size=100)
    sx0, sy0, sx1, sy1 = segno[0][1]
    drawn("Bar_Direction", segno + [line(sx0 - 4, sy1 - 4, sx1 + 4, sy0 + 4, 6),
                                    circle(sx0 - 2, (sy0 + sy1) / 2 + 10, 6), circle(sx1 + 2, (sy0 + sy1) / 2 - 10, 6)])
    drawn("Tempo_StartingTempo", text("music", "\u0068"))
    drawn("Note_SoundDuration", note() + [line(hx1 + 8, mid, hx1 + 60, mid, 6), line(hx1 + 60, mid - 14, hx1 + 60, mid + 14, 6)])
    tie = stroke("M%g %gQ%g %g %g %g" % (w / 2, hy1 + 8, 45 + w / 2, hy1 + 40, 90 + w / 2, hy1 + 8),
                 (w / 2, hy1 + 8, 90 + w / 2, hy1 + 26), 6)
    drawn("Note_Tie", heads + [tie])
    drawn("Beat_Link", note() + note(x=90) + [tie])
    quarter = note()
    qx0, qy0, qx1, qy1 = bounds_of(quarter)
    drawn("Beat_Insert", quarter + [line(qx1 + 20, mid, qx1 + 60, mid, 7), line(qx1 + 40, mid - 20, qx1 + 40, mid + 20, 7)])
    drawn("Beat_Delete", quarter + [line(qx1 + 20, mid, qx1 + 60, mid, 7)])
    drawn("Beat_CopyBeatToTheEnd", quarter + harrow(mid, qx1 + 14, qx1 + 64, 6) + [rect(qx1 + 72, mid - 30, 6, 60)])
    drawn("Note_MixTable", [line(10, 0, 10, 60, 4), line(30, 0, 30, 60, 4), line(50, 0, 50, 60, 4),
                            rect(3, 36, 14, 8), rect(23, 12, 14, 8), rect(43, 28, 14, 8)])
    grid = [line(0, 0, 45, 0, 6)] + [line(i * 15, 0, i * 15, 60, 3) for i in range(4)] + \
           [line(0, j * 15, 45, j * 15, 3) for j in range(1, 5)]
    drawn("Beat_ChordDiagram", grid + [circle(15, 22, 6), circle(30, 37, 6), circle(45, 37, 6)])
    drawn("Note_TransposeUpSemitone", text("music", "\u0044") + arrow(70, 40, -40, 6))
    drawn("Note_TransposeDownSemitone", text("music", "\u0045") + arrow(70, -40, 40, 6))
    drawn("Note_ChangeAccidental", text("music", "\u0046"))
    drawn("Note_AutoLink", beamed(2, 1))
    drawn("Note_ForceLink", beamed(3, 1))
    drawn("Note_BreakLink", note(flags=1) + note(flags=1, x=70))
    drawn("Note_BreakSecondaryBeam", beamed(2, 2, broken=True))
    drawn("Note_AutoDirection", note() + arrow(hx1 + 40, 30, -60, 5) + arrow(hx1 + 70, -60, 30, 5))
    drawn("Note_InvertDirection", [glyphs("music", HEAD["filled"]), rect(hx0, mid, (hx1 - hx0) * 0.1, 110)] +
          arrow(hx1 + 40, -20, 60, 5))
    digits = text("music", "3", size=70)
    x0, y0, x1, y1 = digits[0][1]
    drawn("Note_ForceTupletBracket", digits + [stroke("M%g %gL%g %gL%g %gM%g %gL%g %gL%g %g" % (
        x0 - 40, y0 + 24, x0 - 40, y0 + 4, x0 - 8, y0 + 4, x1 + 8, y0 + 4, x1 + 40, y0 + 4, x1 + 40, y0 + 24),
        (x0 - 40, y0 + 4, x1 + 40, y0 + 24), 6)])
    for n in (1, 2):
        drawn("Voice_Edit_%d" % n, [ring(30, 30, 26, 6)] + text("sans", str(n), size=40, x=19, y=44))
    drawn("Tools_Scales", [glyphs("music", HEAD["filled"], i * 50, -i * 22) for i in range(4)])
    drawn("Tools_Transpose", text("music", "\u0044") + text("music", "\u0045", x=70))
    drawn("Tools_CompleteBarsWithRests", text("music", "\u0050") + [line(70, 40, 110, 40, 7), line(90, 20, 90, 60, 7)])
    drawn("Transport_Metronome", [stroke("M10 70L24 4L40 4L54 70Z", (10, 4, 54, 70), 6), line(32, 58, 50, 12, 5),
                                  rect(6, 66, 52, 6)])
    drawn("Sound_PlayFromTheBeginning", [rect(0, 0, 8, 40), fill("M14 0L44 20L14 40Z", (14, 0, 44, 40))])
    drawn("View_Fretboard", [rect(0, 0, 4, 40)] + [line(0, 4 + j * 8, 60, 4 + j * 8, 2) for j in range(5)] +
          [rect(20, 0, 3, 40), rect(40, 0, 3, 40), circle(31, 20, 4)])
    drawn("View_DrumMachine", [fill("M%d %dh16v16h-16Z" % (x, y), (x, y, x + 16, y + 16))
                               for x in (0, 20) for y in (0, 20)])


GENERIC = {
    "File_New": "document-new", "File_Open": "document-open", "File_Save": "document-save",
    "File_SaveAs": "document-save-as", "File_Print": "document-print", "File_PrintPreview": "document-print-preview",
    "File_PrintSetup": "printer", "File_PageSetup": "document-page-setup",
    "File_ScoreInformation": "document-properties", "File_Exit": "application-exit",
    "File_Import": "document-open", "File_Import_MIDI": "document-open", "File_Export": "document-send",
    "File_Export_MIDI": "document-send", "File_Export_ASCII": "text-x-generic", "File_Export_PDF": "x-office-document",
    "File_Export_PNG": "image-x-generic", "Tools_BrowseSongsterr": "web-browser",
    "Edit_Undo": "edit-undo", "Edit_Redo": "edit-redo", "Edit_Cut": "edit-cut", "Edit_Copy": "edit-copy",
    "Edit_Paste": "edit-paste", "Edit_SelectAll": "edit-select-all",
    "Track_Insert": "list-add", "Track_Remove": "list-remove", "Track_MoveUp": "go-up", "Track_MoveDown": "go-down",
    "Track_Properties": "document-properties", "Track_Instrument": "audio-speakers", "Track_First": "go-top",
    "Track_Previous": "go-up", "Track_Next": "go-down", "Track_Last": "go-bottom",
    "Bar_Insert": "list-add", "Bar_InsertAfter": "list-add", "Bar_Delete": "list-remove", "Bar_Clear": "edit-clear-all",
    "Bar_First": "go-first", "Bar_Previous": "go-previous", "Bar_Next": "go-next", "Bar_Last": "go-last",
    "Marker_Insert": "bookmark-new", "Marker_List": "view-list-bullet", "Marker_Previous": "media-seek-backward",
    "Marker_Next": "media-seek-forward", "Beat_Text": "insert-text",
    "Note_MoveUp": "go-up", "Note_MoveDown": "go-down",
    "Sound_PlayFromTheCurrentPosition": "media-playback-start", "Sound_Stop": "media-playback-stop",
    "Sound_PlayLooped": "media-playlist-repeat", "Transport_CountDown": "appointment-soon",
    "Settings_Midi": "audio-card", "Settings_Shortcuts": "preferences-desktop-keyboard-shortcuts",
    "Settings_Open": "emblem-system", "Help_About": "help-about",
    "Tools_ModalShift": "media-playlist-shuffle", "Tools_IntelligentScaleDetection": "system-search",
    "Tools_AutomaticFingerPositioning": "system-run", "Tools_ArrangeBars": "view-sort-ascending",
    "View_PageMode": "view-paged", "View_ContinuousPageMode": "view-continuous",
    "View_VerticalScreenMode": "view-list", "View_HorizontalScreenMode": "view-dual", "View_PianoRoll": "view-grid",
    "View_Multitrack": "view-list-ordered", "View_Keyboard": "input-keyboard",
    "OK": "object-select", "Yes": "object-select", "Cancel": "window-close", "No": "action-unavailable",
    "listen": "audio-volume-high", "Tuning_Add": "list-add", "Tuning_Remove": "list-remove",
}


def app_icon():
    clef = glyphs("music", "\u003a", 0, 0, 100)
    x0, y0, x1, y1 = clef[1]
    scale = 170 / (y1 - y0)
    dx = 128 - (x0 + x1) / 2 * scale
    dy = 128 - (y0 + y1) / 2 * scale
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">'
           '<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="#3f7fc0"/><stop offset="1" stop-color="#183761"/></linearGradient></defs>'
           '<rect x="8" y="8" width="240" height="240" rx="44" fill="url(#g)"/>'
           '<g stroke="#ffffff" stroke-opacity="0.35" stroke-width="4">'
           '<line x1="36" y1="92" x2="220" y2="92"/><line x1="36" y1="116" x2="220" y2="116"/>'
           '<line x1="36" y1="140" x2="220" y2="140"/><line x1="36" y1="164" x2="220" y2="164"/></g>'
           '<g fill="#ffffff" transform="translate(%g %g) scale(%g)">%s</g></svg>' % (dx, dy, scale, clef[0]))
    render(svg, os.path.join(ROOT, "assets", "app.png"), 256)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, source in GENERIC.items():
        adwaita(name, source)
    musical_icons()
    app_icon()


if __name__ == "__main__":
    main()
