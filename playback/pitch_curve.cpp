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

// The offset of slides into (a two-step staircase over at most 480 ticks) and out of (twelve steps over the whole
// note) a note, t ticks after its start.
double slideInOutOffset(const std::vector<int>& slides, std::int64_t start, std::int64_t end, std::int64_t t)
{
    std::int64_t in = 0;
    std::int64_t out = 0;
    for (int code : slides) {
        if (code == -2)
            in = 2;
        else if (code == -1)
            in = -2;
        else if (code == 3)
            out = -12;
        else if (code == 4)
            out = 12;
    }
    const std::int64_t elapsed = std::max<std::int64_t>(t, 0);
    const std::int64_t inLength = std::max<std::int64_t>(std::min(start + 480, end - 1) - start, 1);
    const std::int64_t outLength = std::max<std::int64_t>(end - 1 - start, 1);
    const std::int64_t inPart = in * (2 - std::min<std::int64_t>(2 * elapsed / inLength, 2)) / 2;
    const std::int64_t outPart = out * std::min<std::int64_t>(12 * elapsed / outLength, 12) / 12;
    return double(inPart + outPart);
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

    if (s.end > s.start && std::any_of(s.slides.begin(), s.slides.end(), isSlideInOut))
        offset += slideInOutOffset(s.slides, s.start, s.end, t);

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

void addSlideInOutTicks(TickSet& ticks, std::int64_t start, std::int64_t end, const std::vector<int>& slides)
{
    if (end <= start || std::none_of(slides.begin(), slides.end(), isSlideInOut))
        return;
    ticks.insert(start);
    const std::int64_t length = std::max<std::int64_t>(end - start - 1, 0);
    const auto holds = [&](std::initializer_list<int> codes) {
        return std::any_of(slides.begin(), slides.end(),
                           [&](int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); });
    };
    if (holds({-2, -1})) {
        const std::int64_t h = std::min<std::int64_t>(length, 480);
        ticks.insert(start + (h + 1) / 2);
        ticks.insert(start + h);
    }
    if (holds({3, 4}))
        for (std::int64_t i = 1; i <= 12; ++i)
            ticks.insert(start + (i * length + 11) / 12);
}

void appendSlideInOutBends(PlaybackSequence& sequence, int channel, std::int64_t start, std::int64_t end,
                           const std::vector<int>& slides, int bendRange)
{
    TickSet ticks;
    addSlideInOutTicks(ticks, start, end, slides);
    for (std::int64_t u : ticks) {
        const double offset = slideInOutOffset(slides, start, end, u - start);
        const long long v = std::llround(offset * 8192.0 / double(bendRange));
        midiMessage::append(sequence, u, midiMessage::pitchBend(channel, int(std::clamp<long long>(v, -8192, 8191))), 1, -1);
    }
    midiMessage::append(sequence, end, midiMessage::pitchBend(channel, 0), 0, -1);
}

}
