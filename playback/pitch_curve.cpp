#include "playback/pitch_curve.h"

#include "playback/midi_message.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tesk {

namespace {

constexpr double epsilon = 1e-9;

bool isSlideInOut(int code)
{
    return code == -2 || code == -1 || code == 3 || code == 4;
}

// The bend or tremolo-bar value in quarter tones at position x (0..12 along the note).
double pointsValue(const std::vector<BendPoint>& points, double x)
{
    std::size_t taken = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].position <= x)
            taken = i;
    const BendPoint& point = points[taken];
    double value = point.value;
    if (taken + 1 < points.size()) {
        const BendPoint& next = points[taken + 1];
        if (next.position != point.position)
            value += (x - point.position) * (next.value - point.value) / double(next.position - point.position);
    }
    if (point.vibrato)
        value += 0.5 * std::sin(2.0 * std::numbers::pi * x);
    return value;
}

// The part of a stepped slide passed at fraction u of the way: it holds the first pitch for a while, then steps.
double slideHoldFraction(std::int64_t semitones)
{
    return semitones == 1 ? 0.8 : std::clamp(1.0 - 0.05 * double(semitones), 0.3, 0.9);
}

bool isSlideOut(int code)
{
    return code == 3 || code == 4;
}

// The octaves a slide out of a note dives (-1) or rises (+1): the last such code decides; 0 for none.
int slideOutDirection(const std::vector<int>& slides)
{
    int direction = 0;
    for (int code : slides)
        if (isSlideOut(code))
            direction = code == 3 ? -1 : 1;
    return direction;
}

// The offset of a slide into a note, t ticks after its start: a two-step staircase over at most 480 ticks.
double slideInOffset(const std::vector<int>& slides, std::int64_t start, std::int64_t end, std::int64_t t)
{
    std::int64_t in = 0;
    for (int code : slides) {
        if (code == -2)
            in = 2;
        else if (code == -1)
            in = -2;
    }
    if (in == 0)
        return 0.0;
    const std::int64_t elapsed = std::max<std::int64_t>(t, 0);
    const std::int64_t inLength = std::max<std::int64_t>(std::min(start + 480, end - 1) - start, 1);
    return double(in * (2 - std::min<std::int64_t>(2 * elapsed / inLength, 2)) / 2);
}

// A slide out leaves the note at its end: the finger holds the fret, then slides off in the last eighth of the note
// (the second half of a shorter one), whatever pieces the note was written in, from wherever a bend holds it.
std::int64_t slideOutLength(std::int64_t attack, std::int64_t end)
{
    return std::max<std::int64_t>(1, std::min<std::int64_t>(480, (end - attack) / 2));
}

// The offset of a slide out at a tick of a note sounding from `attack` to `end`: twelve steps of a semitone over
// its slide, the last on the note's last tick.
double slideOutOffset(const std::vector<int>& slides, std::int64_t attack, std::int64_t end, std::int64_t tick)
{
    const int direction = slideOutDirection(slides);
    if (direction == 0 || end <= attack)
        return 0.0;
    const std::int64_t length = slideOutLength(attack, end);
    const std::int64_t elapsed = std::max<std::int64_t>(tick - (end - 1 - length), 0);
    return double(direction * 12 * std::min<std::int64_t>(12 * elapsed / length, 12) / 12);
}

void addSlideOutTicks(TickSet& ticks, std::int64_t attack, std::int64_t end, const std::vector<int>& slides)
{
    if (end <= attack || slideOutDirection(slides) == 0)
        return;
    const std::int64_t length = slideOutLength(attack, end);
    for (std::int64_t i = 1; i <= 12; ++i)
        ticks.insert(end - 1 - length + (i * length + 11) / 12);
}

// The part of the span that ends it, whose slide out leaves the note, and where the note it sounds there was struck
// or reached: the first of the pieces at its pitch that run to the end (a tie's pieces hold the note on, a legato
// run's arrive at a new one).
struct EndingNote {
    const NoteSpan* part;
    std::int64_t attack;
};

EndingNote endingNote(const NoteSpan& span)
{
    if (span.pieces.empty())
        return {&span, span.start};
    const NoteSpan& last = span.pieces.back();
    std::int64_t attack = last.start;
    for (auto it = span.pieces.rbegin(); it != span.pieces.rend() && it->pitch == last.pitch; ++it)
        attack = it->start;
    return {&last, attack};
}

const NoteSpan& pieceAt(const NoteSpan& span, std::int64_t tick)
{
    if (span.pieces.empty())
        return span;
    auto after = std::upper_bound(span.pieces.begin(), span.pieces.end(), tick,
                                  [](std::int64_t t, const NoteSpan& piece) { return t < piece.start; });
    return after == span.pieces.begin() ? span.pieces.front() : *std::prev(after);
}

}

double notePitchOffset(const NoteSpan& span, std::int64_t tick)
{
    const NoteSpan& s = pieceAt(span, tick);
    const std::int64_t t = tick - s.start;
    const double progress = std::clamp(double(t) / double(std::max<std::int64_t>(s.end - s.start, 1)), 0.0, 1.0);
    const double x = 12.0 * progress;
    double offset = s.pitch - span.pitch;

    if (!s.bendPoints.empty())
        offset += 0.5 * pointsValue(s.bendPoints, x);
    if (!s.tremoloBarPoints.empty())
        offset += 0.5 * pointsValue(s.tremoloBarPoints, x);

    if (s.vibrato || s.wideVibrato) {
        const double elapsed = double(std::max<std::int64_t>(t, 0));
        const double fade = std::min(elapsed / 480.0, 1.0);
        if (s.wideVibrato)
            offset += fade * 1.0 * std::sin(2.0 * std::numbers::pi * elapsed / 240.0);
        else
            offset += fade * 0.25 * std::sin(2.0 * std::numbers::pi * elapsed / 480.0);
    }

    if (s.trillPitch >= 0) {
        const std::int64_t step = std::max(1, 3840 / std::max(s.trillDuration, 1));
        if ((t / step) % 2 != 0)
            offset += s.trillPitch - s.pitch;
    }

    if (s.end > s.start)
        offset += slideInOffset(s.slides, s.start, s.end, t);
    const EndingNote ending = endingNote(span);
    offset += slideOutOffset(ending.part->slides, ending.attack, span.end, tick);

    if (s.slideTarget >= 0) {
        const std::int64_t d = std::int64_t(s.slideTarget) - s.pitch;
        if (s.transition < 4) {
            // A grace note slid into its main note moves fret by fret; a bent one glides.
            offset += s.transition == 1 ? std::round(progress * double(d)) : progress * double(d);
        } else if (d != 0) {
            const std::int64_t n = std::llabs(d);
            const double u = std::clamp(double(t) / double(std::max<std::int64_t>(s.slideEnd - s.start, 1)), 0.0, 1.0);
            const double q = slideHoldFraction(n);
            std::int64_t k = 0;
            if (u >= q) {
                k = n == 1 ? 1
                           : std::min<std::int64_t>(std::int64_t(std::floor((u - q) * double(n - 1) / (1.0 - q) + epsilon)) + 1, n);
            }
            offset += d > 0 ? double(k) : -double(k);
        }
    }
    return offset;
}

void addSlideStepTicks(TickSet& ticks, const NoteSpan& span, const NoteSpan& piece)
{
    if (piece.transition != 4 && piece.transition != 5)
        return;
    const std::int64_t n = piece.slideTarget >= 0 ? std::llabs(std::int64_t(piece.slideTarget) - piece.pitch) : 0;
    if (n != 0) {
        const double q = slideHoldFraction(n);
        const std::int64_t way = piece.slideEnd - piece.start;
        for (std::int64_t i = 0; i < std::max<std::int64_t>(n, 1); ++i) {
            const double f = n == 1 ? q : q + (1.0 - q) * double(i) / double(std::max<std::int64_t>(n, 2) - 1);
            const std::int64_t at = piece.start + std::int64_t(std::ceil(double(way) * f - epsilon));
            ticks.insert(std::min(at, span.end - 1));
        }
    }
    ticks.insert(std::min(piece.slideEnd, span.end - 1));
}

void addSlideInTicks(TickSet& ticks, std::int64_t start, std::int64_t end, const std::vector<int>& slides)
{
    if (end <= start || std::none_of(slides.begin(), slides.end(), [](int code) { return code == -2 || code == -1; }))
        return;
    ticks.insert(start);
    const std::int64_t h = std::min<std::int64_t>(std::max<std::int64_t>(end - start - 1, 0), 480);
    ticks.insert(start + (h + 1) / 2);
    ticks.insert(start + h);
}

void addSlideOutTicks(TickSet& ticks, const NoteSpan& span)
{
    const EndingNote ending = endingNote(span);
    addSlideOutTicks(ticks, ending.attack, span.end, ending.part->slides);
}

void addSlideInOutTicks(TickSet& ticks, std::int64_t start, std::int64_t end, const std::vector<int>& slides)
{
    if (end <= start || std::none_of(slides.begin(), slides.end(), isSlideInOut))
        return;
    ticks.insert(start);
    addSlideInTicks(ticks, start, end, slides);
    addSlideOutTicks(ticks, start, end, slides);
}

void appendSlideInOutBends(PlaybackSequence& sequence, int channel, std::int64_t start, std::int64_t end,
                           const std::vector<int>& slides, int bendRange)
{
    TickSet ticks;
    addSlideInOutTicks(ticks, start, end, slides);
    for (std::int64_t u : ticks) {
        const double offset = slideInOffset(slides, start, end, u - start) + slideOutOffset(slides, start, end, u);
        const long long v = std::llround(offset * 8192.0 / double(bendRange));
        midiMessage::append(sequence, u, midiMessage::pitchBend(channel, int(std::clamp<long long>(v, -8192, 8191))), 1, -1);
    }
    midiMessage::append(sequence, end, midiMessage::pitchBend(channel, 0), 0, -1);
}

}
