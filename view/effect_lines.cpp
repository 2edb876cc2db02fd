// Vibrato continuation over ties and the spans of alternate-ending brackets.
#include "view/effect_lines.h"

#include "view/music_glyphs.h"
#include "view/music_outline.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tesk::engraving {

namespace {

// One bar's beats in order: the carry goes in, comes out changed, and each beat's flags are written.
void carryVibratoThrough(const Measure& bar, const StruckTies& struck, VibratoCarry& active, VibratoFlags& flags)
{
    for (const Beat& beat : bar.beats) {
        // A beat of status 2 ends what its own voice carries on every string; other voices keep
        // theirs.
        if (beat.status == 2)
            for (auto it = active.begin(); it != active.end();)
                it = it->first.first == beat.voice ? active.erase(it) : std::next(it);
        std::uint16_t value = 0;
        for (const Note& note : beat.notes) {
            const std::pair<int, int> key{beat.voice, note.string};
            std::uint8_t inherited = 0;
            // Only a held tie takes over the vibrato of its string; any other note starts from its
            // own flags.
            if (isHeldTie(note, struck)) {
                const auto found = active.find(key);
                if (found != active.end())
                    inherited = found->second;
            }
            // Bit 1 is the note's vibrato and bit 2 the beat's. A held tie that inherits 1 in a
            // beat with vibrato gets 3, so it shows both and passes both on.
            const auto now = static_cast<std::uint8_t>(inherited | (note.vibrato ? 1 : 0) | (beat.vibrato ? 2 : 0));
            // Erasing instead of storing 0 keeps equal carries equal as maps, which the early stop
            // in replaceVibratoBar depends on. Strings the beat does not play keep their entry.
            if (now != 0)
                active[key] = now;
            else
                active.erase(key);
            if ((now & 1) != 0)
                value |= noteVibratoFlag;
            if ((now & 2) != 0)
                value |= beatVibratoFlag;
        }
        // Written even when 0, so every beat of a processed bar has an entry.
        flags[&beat] = value;
    }
}

}

// Entry k of carries is the state on entering bar k, taken before its beats are read, so that
// replaceVibratoBar can resume there without going through the earlier bars.
VibratoFlags vibratoContinuation(const Track& track, const StruckTies& struck, std::vector<VibratoCarry>* carries)
{
    VibratoFlags flags;
    VibratoCarry active;
    if (carries != nullptr) {
        carries->clear();
        carries->reserve(track.measures.size());
    }
    for (const Measure& bar : track.measures) {
        if (carries != nullptr)
            carries->push_back(active);
        carryVibratoThrough(bar, struck, active, flags);
    }
    return flags;
}

// Recomputes the flags from the replaced bar on. Returns how many later bars had to be redone, or
// -1, with nothing changed, when the carries do not fit the track or the bar is out of range.
int replaceVibratoBar(const Track& track, int bar, const Measure& replacement, VibratoFlags& flags,
                      std::vector<VibratoCarry>& carries, const StruckTies& struck)
{
    const std::size_t count = track.measures.size();
    if (carries.size() != count || bar < 0 || static_cast<std::size_t>(bar) >= count)
        return -1;
    const auto b = static_cast<std::size_t>(bar);
    // The flags are keyed by beat address, so the track must still hold the old bar here;
    // otherwise the entries of its beats would stay behind. The new entries likewise hold only
    // while the replacement's beats keep their addresses.
    for (const Beat& beat : track.measures[b].beats)
        flags.erase(&beat);
    VibratoCarry active = carries[b];
    carryVibratoThrough(replacement, struck, active, flags);
    int changed = 0;
    // Once the carry into a bar equals the stored one, everything after it would come out the
    // same. If bar 5 is replaced and only the carry into bar 6 differs, bar 6 is redone and the
    // result is 1.
    for (std::size_t k = b + 1; k < count && active != carries[k]; ++k) {
        carries[k] = active;
        carryVibratoThrough(track.measures[k], struck, active, flags);
        ++changed;
    }
    return changed;
}

std::vector<MusicText> wavyLineTexts(const QString& family, bool wide, double x0, double x1, double y)
{
    const MusicText glyph = musicCharacter(family, u'Z', wide ? 40.0 : 24.0);
    const QRectF box = glyph.bounds();
    std::vector<MusicText> copies;
    // An empty glyph would make the step 0, and the division below needs a positive one.
    if (box.width() <= 0 || box.height() <= 0)
        return copies;
    const double step = 0.9 * box.width();
    // Copies overlap by a tenth of their width. For a glyph 10 wide over a span of 50 the step is
    // 9 and n is 4, so five copies end at 46. The small addend keeps an exact fit from being lost
    // to rounding, and a span too short for one copy still gets one.
    const int n = static_cast<int>(std::floor((std::max(x1 - x0, 0.0) - box.width() + 0.0001) / step));
    for (int i = 0; i <= std::max(n, 0); ++i) {
        MusicText copy = glyph;
        // Puts the left edge of the ink, not the glyph's origin, at the copy's x, and centres the
        // ink on y.
        copy.place = QTransform::fromTranslate(x0 + i * step - box.left(), y - box.center().y());
        copies.push_back(std::move(copy));
    }
    return copies;
}

QPainterPath wavyLinePath(const QString& family, bool wide, double x0, double x1, double y)
{
    return musicTextsOutline(wavyLineTexts(family, wide, x0, x1, y));
}

// Builds the sign, the parentheses of a resumed trill and the wave from left to right, with
// waveStart as the running x. The last wave may pass x1, so the glyphs have to be drawn through
// the clip for the line to end there.
TrillShape trillShape(const QString& family, double x0, double y, double x1, TrillStart start)
{
    TrillShape shape;
    shape.clip = QRectF(x0, y - 2, std::max(x1 - x0, 1.0), 15);
    MusicText sign = musicCharacter(family, u'\\', 24);
    const QRectF signBox = sign.bounds();
    sign.place = QTransform::fromTranslate(x0 - signBox.left(), y - signBox.top());
    shape.glyphs.push_back(sign);
    double waveStart = x0 + signBox.width() + 0.5;
    if (start == TrillStart::Resumed) {
        // The parentheses of a tablature label, a little taller than the sign, around it.
        const MusicText probe = musicCharacter(family, u',', tabLabelSize);
        // Measures the parenthesis at label size and scales it to 1.2 times the sign's height: 10
        // against a sign of 15 gives 1.8.
        const double scale = probe.bounds().height() > 0 ? 1.2 * signBox.height() / probe.bounds().height() : 1;
        MusicText open = musicCharacter(family, u',', tabLabelSize * scale);
        MusicText close = musicCharacter(family, u'-', tabLabelSize * scale);
        const double middle = y + signBox.height() / 2;
        const QRectF openBox = open.bounds();
        open.place = QTransform::fromTranslate(x0 - 0.5 - openBox.right(), middle - openBox.center().y());
        const QRectF closeBox = close.bounds();
        close.place = QTransform::fromTranslate(waveStart - closeBox.left(), middle - closeBox.center().y());
        shape.glyphs.push_back(open);
        shape.glyphs.push_back(close);
        waveStart += closeBox.width() + 0.5;
        // The opening parenthesis stands left of x0, outside the first clip, and would be cut off
        // without this.
        shape.clip = shape.clip.united(open.bounds()).united(close.bounds());
    }
    const MusicText wave = musicCharacter(family, u'Z', 24);
    const QRectF waveBox = wave.bounds();
    // Besides having nothing to draw, a wave without width would give a step of 0 and the loop
    // below would not end.
    if (waveBox.width() <= 0)
        return shape;
    // After "(tr)" the line goes on only where one whole wave fits before its end: a scrap of one would read as a
    // stray hook after the parenthesis, where "(tr)" alone says that the trill goes on.
    if (start == TrillStart::Resumed && x1 - waveStart < waveBox.width())
        return shape;
    const double step = 0.9 * waveBox.width();
    for (double u = waveStart; u < x1; u += step) {
        MusicText copy = wave;
        copy.place = QTransform::fromTranslate(u - waveBox.left(), y + 2 - waveBox.top());
        shape.glyphs.push_back(std::move(copy));
    }
    return shape;
}

// Returns the y, at or above the given one, to which the trill has to be raised to keep the gap
// from the marks; smaller y is higher.
double trillClearAbove(const QString& family, double x0, double y, double x1, TrillStart start,
                       const std::vector<QRectF>& marks, double gap)
{
    // Each lift clears one mark; one above it may then be met in turn, so go on until none is, at most once a mark.
    for (std::size_t round = 0; round <= marks.size(); ++round) {
        const TrillShape shape = trillShape(family, x0, y, x1, start);
        double lift = 0;
        for (const MusicText& glyph : shape.glyphs) {
            // Only ink inside the clip counts, so the part of a wave beyond x1 cannot push the
            // trill up.
            const QRectF ink = glyph.bounds().intersected(shape.clip);
            if (ink.isEmpty())
                continue;
            // With ink down to 50, a mark's top at 45 and a gap of 2, the lift is 7. The ink then
            // ends at 43, where the strict comparison no longer counts it as met. The largest lift
            // of the round is used.
            for (const QRectF& mark : marks)
                if (ink.left() < mark.right() + gap && mark.left() - gap < ink.right() &&
                    ink.top() < mark.bottom() + gap && mark.top() - gap < ink.bottom())
                    lift = std::max(lift, ink.bottom() - (mark.top() - gap));
        }
        if (lift <= 0)
            break;
        y -= lift;
    }
    return y;
}

int ottavaGlyph(int kind)
{
    switch (kind) {
    case 1:
        return 'u';
    case 2:
        return 'w';
    case 3:
        return 'v';
    default:
        return 'x';
    }
}

OctaveLineShape octaveLineShape(const QString& family, int kind, double firstX, double endX, double y)
{
    OctaveLineShape shape;
    shape.glyph = musicCharacter(family, static_cast<char16_t>(ottavaGlyph(kind)), 24);
    const QRectF box = shape.glyph.bounds();
    shape.glyph.place = QTransform::fromTranslate(firstX - 3 - box.left(), y - box.center().y());
    const double a = shape.glyph.bounds().right() + 4;
    // Keeps the dash at least 7 long: if it starts at 100 and endX is 103, it ends at 107.
    const double e = std::max(a + 7, endX);
    shape.dash = QLineF(a, y, e, y);
    // The hook points down for kinds 1 and 2 and up for the others.
    shape.hook = QLineF(e, y, e, kind == 1 || kind == 2 ? y + 5 : y - 5);
    return shape;
}

RunLabelShape palmMuteShape(double firstX, double lastX, int columns, bool anyVibrato, bool showTab, double tabTop,
                            double rowBottom, double textWidth)
{
    RunLabelShape shape;
    // Over the tablature the label stands 10 above its top line, or 40 when there is vibrato;
    // without the tablature it stands 8 above the row's bottom.
    const double y = showTab ? tabTop - (anyVibrato ? 40 : 10) : rowBottom - 8;
    shape.textOrigin = QPointF(firstX - 3, y);
    if (columns > 1) {
        const double b = lastX + 4;
        const double dashStart = firstX - 3 + textWidth + 4;
        // No line is drawn unless it gets past the label. With firstX 100 and a text width of 30
        // the dash would start at 131, so a lastX of 120, ending at 124, leaves the label alone.
        if (b > dashStart) {
            shape.dash = QLineF(dashStart, y - 3, b, y - 3);
            shape.hook = QLineF(b, y - 3, b, y - 7);
        }
    }
    return shape;
}

// Unlike palmMuteShape, this sets the closing hook for every run, and only the dash depends on the
// length. With x0 100, a text width of 30 and x1 120, there is no dash and the hook stands at 132.
RunLabelShape letRingShape(double x0, double x1, double y, double textWidth)
{
    RunLabelShape shape;
    shape.textOrigin = QPointF(x0, y);
    if (x1 > x0 + textWidth + 5)
        shape.dash = QLineF(x0 + textWidth + 5, y - 3, x1, y - 3);
    // A run shorter than its label closes just after the label rather than through its letters.
    const double hookX = std::max(x1, x0 + textWidth + 2);
    shape.hook = QLineF(hookX, y - 3, hookX, y - 7);
    return shape;
}

}
