/*
 * Turns a track's note spans into channel messages. Planning first gives each span a place: plain
 * ones use the track's channel, curved ones an effect channel, and spans that sound alike share
 * one; borrowing then seeks idle channels for those left over. The renderer writes setup, bends
 * and mix messages span by span but holds the strikes back as edges, which are played together at
 * the end. Spans and plan match by index, so neither may be reordered between the steps. At one
 * tick, order 0 resets, 1 prepares, 2 ends notes and 3 starts them.
 */
#include "playback/note_rendering.h"

#include "playback/event_budget.h"
#include "playback/midi_message.h"
#include "playback/pitch_curve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace tesk {

namespace {

// Above this many ticks a curve is sampled rather than followed tick by tick.
constexpr std::int64_t tickByTickLimit = 40960;

// One end of a strike. Edges are kept apart from the sequence until all spans are done, because
// overlaps between spans decide which of them become messages.
struct NoteEdge {
    std::int64_t tick = 0;
    int pitch = 0;
    int velocity = 0;
    int kind = 0; // +1 note-on, -1 note-off
    int channel = 0;
};

bool hasFade(const NoteSpan& span)
{
    return span.fadeIn ||
           std::any_of(span.pieces.begin(), span.pieces.end(), [](const NoteSpan& piece) { return piece.fadeIn; });
}

bool hasTrill(const NoteSpan& span)
{
    // Key 0 is a valid pitch, so a negative value stands for no trill.
    return span.trillPitch >= 0;
}

void appendNumber(std::string& key, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f:", value);
    key += text;
}

void appendNumber(std::string& key, long long value)
{
    key += std::to_string(value);
    key += ':';
}

// Spans that sound alike (the same timing and the same curve) share one channel and one set of bends.
std::string signature(const NoteSpan& span, bool fade)
{
    // Pitches go in relative to the span's own, so a chord whose notes bend in parallel gets one
    // signature. Velocity is left out, since it does not affect the bends. The colon after each
    // number keeps 1, 23 apart from 12, 3.
    std::string key;
    appendNumber(key, (long long)span.start);
    appendNumber(key, (long long)span.end);
    appendNumber(key, (long long)(fade ? 1 : 0));
    for (const NoteSpan& piece : span.pieces) {
        appendNumber(key, (long long)piece.start);
        appendNumber(key, (long long)piece.end);
        appendNumber(key, (long long)(piece.pitch - span.pitch));
        // -999 marks a piece without a slide; it lies far outside any difference between two MIDI
        // keys.
        appendNumber(key, (long long)(piece.slideTarget >= 0 ? piece.slideTarget - span.pitch : -999));
        appendNumber(key, (long long)(piece.fadeIn ? 1 : 0));
    }
    // The curve is compared at 25 evenly spaced points, written with six decimals.
    const std::int64_t length = span.end - span.start;
    for (std::int64_t k = 0; k <= 24; ++k)
        appendNumber(key, notePitchOffset(span, span.start + length * k / 24));
    return key;
}

bool drawsCurve(const NoteSpan& span, bool fade)
{
    return !span.pieces.empty() || span.slideTarget >= 0 || !span.bendPoints.empty() || !span.tremoloBarPoints.empty() ||
           span.vibrato || span.wideVibrato || fade;
}

// Returns the bend range in semitones, from 12 to 127, that holds the whole curve. Too small a
// range would flatten the peaks, since bendMessage() clamps what does not fit.
int bendRange(const NoteSpan& span)
{
    double range = 12.0;
    const std::int64_t length = span.end - span.start;
    for (std::int64_t k = 0; k <= 96; ++k)
        range = std::max(range, std::ceil(std::abs(notePitchOffset(span, span.start + length * k / 96))));
    // Samples can miss a short peak, so each piece also adds up its largest possible parts plus 4
    // in reserve. A bend value of 4 (2 semitones) with a slide 7 semitones above the span's pitch
    // asks for 2 + 7 + 4 = 13.
    for (const NoteSpan& piece : span.pieces) {
        double bend = 0.0;
        for (const BendPoint& point : piece.bendPoints)
            bend = std::max(bend, std::abs(point.value) * 0.5);
        double bar = 0.0;
        for (const BendPoint& point : piece.tremoloBarPoints)
            bar += std::abs(point.value) * 0.5;
        const double target = piece.slideTarget >= 0 ? std::abs(piece.slideTarget - span.pitch) : 0;
        const double trill = piece.trillPitch >= 0 ? std::abs(piece.trillPitch - piece.pitch) : 0;
        const double shift = std::max({target, double(std::abs(piece.pitch - span.pitch)), trill});
        range = std::max(range, std::ceil(bend + bar + shift + 4.0));
    }
    // The range is sent as a data byte, which ends at 127.
    return int(std::min(range, 127.0));
}

// Every instant at which a curve is sent: evenly spaced samples, the instants of slides, and the starts of
// pieces and of their trill steps.
TickSet sampleTicks(const NoteSpan& span)
{
    TickSet ticks;
    const std::int64_t length = span.end - span.start;
    // One sample per 20 ticks but at least 24: a span of 960 ticks gets 48 steps and one of 100
    // gets 24. Longer curves stop at 2048, which bounds the number of messages.
    const std::int64_t n = length < tickByTickLimit ? std::max<std::int64_t>(24, length / 20) : 2048;
    // The last sample is held to one tick before the end, because the end itself belongs to the
    // reset of the bend.
    for (std::int64_t k = 0; k <= n; ++k)
        ticks.insert(std::min(span.start + length * k / n, span.end - 1));
    addSlideOutTicks(ticks, span);
    if (span.pieces.empty()) {
        addSlideStepTicks(ticks, span, span);
        addSlideInTicks(ticks, span.start, span.end, span.slides);
        return ticks;
    }
    for (const NoteSpan& piece : span.pieces) {
        ticks.insert(piece.start);
        addSlideStepTicks(ticks, span, piece);
        addSlideInTicks(ticks, piece.start, piece.end, piece.slides);
        if (hasTrill(piece)) {
            // A trillDuration of 16 gives steps of 240 ticks. The floor of 1 keeps the loop moving
            // when the division gives 0.
            const std::int64_t step = std::max(1, 3840 / std::max(1, piece.trillDuration));
            for (std::int64_t at = piece.start + step; at < piece.end; at += step)
                ticks.insert(at);
        }
    }
    return ticks;
}

std::array<int, 16> filledRanges()
{
    std::array<int, 16> ranges;
    ranges.fill(12);
    return ranges;
}

std::uint32_t bendMessage(int channel, double semitones, int range)
{
    // With a range of 12, one semitone is 8192 / 12, rounded to 683. A full 12 semitones up would
    // be 8192, one more than the message can hold, so it is clamped to 8191.
    const long long v = std::llround(semitones * 8192.0 / double(range));
    return midiMessage::pitchBend(channel, int(std::clamp<long long>(v, -8192, 8191)));
}

class TrackRenderer {
public:
    TrackRenderer(const LaneContext& context, const ChannelValues& values)
        : context_(context)
        , sequence_(*context.sequence)
        , values_(values)
    {
    }

    void render(const std::vector<NoteSpan>& spans, const ChannelPlan& plan)
    {
        // Ranges have to be final before the first span is rendered, since a channel's setup is
        // sent once and carries its range.
        if (values_.fixedSetup)
            fixBendRanges(spans, plan);
        for (std::size_t i = 0; i < spans.size(); ++i) {
            // Empty spans are passed over but keep their index, so that plan[i] still belongs to
            // spans[i].
            if (spans[i].start < spans[i].end)
                renderSpan(spans[i], plan[i]);
            // Counts the waiting edges along with the events already written, so a huge score is
            // stopped during the loop and not after it.
            checkEventBudget(sequence_, edges_.size());
        }
        // Has to wait for the last span: a later one may strike a key that an earlier one still
        // holds.
        playEdges();
    }

private:
    // The range each channel is set up with: the widest any curve on it needs.
    void fixBendRanges(const std::vector<NoteSpan>& spans, const ChannelPlan& plan)
    {
        // Twins are skipped because the span they copy has the same curve and is counted itself.
        // Channels without a curve keep 12.
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const SpanChannel& placed = plan[i];
            if (!placed.plain && placed.channel >= 0 && placed.twin < 0 && spans[i].start < spans[i].end &&
                drawsCurve(spans[i], hasFade(spans[i])))
                ranges_[std::size_t(placed.channel)] = std::max(ranges_[std::size_t(placed.channel)], bendRange(spans[i]));
        }
    }

    // Writes what a span needs before it sounds, then picks how to strike it. A negative channel
    // means that none was found; the span then sounds on the track's channel without bends.
    void renderSpan(const NoteSpan& span, const SpanChannel& placed)
    {
        const int trackChannel = context_.trackChannel;
        const bool plain = placed.plain;
        const int channel = plain ? trackChannel : placed.channel;
        if (!plain) {
            const bool fade = hasFade(span);
            // A borrowed channel belongs to another track from tick 0: this span sets it up at its own start.
            if (channel >= 0 && !placed.borrowed && !setUp_[std::size_t(channel)]) {
                // Sent at the channel's first use by this track; the flag keeps later spans from
                // repeating it.
                appendChannelSetup(sequence_, channel, values_.program, values_.bank, values_.volume, values_.balance,
                                   values_.chorus, values_.reverb, ranges_[std::size_t(channel)]);
                setUp_[std::size_t(channel)] = true;
            }
            // A twin sends no bends: the first span alike already sends the same ones on this
            // channel, and a second set would only repeat them.
            if (channel >= 0 && placed.twin < 0) {
                if (drawsCurve(span, fade))
                    appendPitchCurve(span, channel, fade);
                else
                    appendSlideInOutBends(sequence_, channel, span.start, span.end, span.slides,
                                          ranges_[std::size_t(channel)]);
            }
        }

        // A trill goes before tremolo picking. 3840 ticks are a whole note, so a value of 16
        // strikes every 240 ticks; with neither, the step is the span's length and gives one
        // strike.
        const std::int64_t step = hasTrill(span)         ? 3840 / std::max(1, span.trillDuration)
                                  : span.tremoloPicking ? 3840 / span.tremoloPicking
                                                        : std::max<std::int64_t>(1, span.end - span.start);

        // The message for the sound goes before the strikes, on the channel that will really play
        // them.
        const int soundingChannel = channel >= 0 ? channel : trackChannel;
        // Another track may have played on this channel since the track last did: its whole sound goes again.
        if (soundingChannel != trackChannel || placed.reclaims)
            appendSoundAtNoteStart(context_, span.start, soundingChannel, values_.bank);
        else
            appendMixAtNoteStart(context_, span.start, soundingChannel);
        // An effect channel does not hear the mix changes sent on the track's own channel, so
        // instrument, volume and balance changes during the span are repeated for it.
        if (soundingChannel != trackChannel) {
            // Turns the played end back into a score tick, the reverse of score tick - firstTick +
            // leadIn, because lanes are kept in score ticks.
            const std::int64_t lastScoreTick = span.end + context_.timing.firstTick - context_.timing.leadIn;
            for (int lane = 0; lane < 3; ++lane)
                emitLaneChanges(context_.lanes->lanes[std::size_t(lane)], lane, context_, soundingChannel, span.start,
                                span.end, lastScoreTick);
        }

        const bool piecesTremolo = std::any_of(span.pieces.begin(), span.pieces.end(),
                                               [](const NoteSpan& piece) { return piece.tremoloPicking != 0; });
        // With a channel, the bends carry the pitch and the key stays the same, so a trill
        // switches keys just on plain spans. Pieces with their own tremolo need their own strikes,
        // and a span without a channel must put its curve into the keys.
        if (plain || (channel >= 0 && !piecesTremolo))
            strikeRepeatedly(span, soundingChannel, step, plain && hasTrill(span));
        else if (channel >= 0)
            strikePieces(span, channel);
        else
            strikeSemitones(span, step);
        sequence_.length = std::max(sequence_.length, span.end);
    }

    void appendRangeMessages(std::int64_t tick, int channel, int range, int order)
    {
        using namespace midiMessage;
        // Controllers 101 and 100 at 0 select the bend range and 6 and 38 set it in semitones and
        // cents. Selecting 127 afterwards closes the parameter, so that a later data entry cannot
        // change the range by mistake. The messages share tick and order, so they must be appended
        // in this sequence.
        for (const auto& [controller, value] :
             std::initializer_list<std::pair<int, int>>{{101, 0}, {100, 0}, {6, range}, {38, 0}, {101, 127}, {100, 127}})
            append(sequence_, tick, controlChange(channel, controller, value), order, context_.track);
    }

    // Sends the curve as bends between a range set at the start and a reset at the end. With a
    // fixed setup the channel already has its range, and range messages are left out at both ends.
    void appendPitchCurve(const NoteSpan& span, int channel, bool fade)
    {
        const bool fixed = values_.fixedSetup;
        const int range = fixed ? ranges_[std::size_t(channel)] : bendRange(span);
        // The range goes out before the first bend at the same tick, which would otherwise be
        // scaled by the old range.
        if (!fixed)
            appendRangeMessages(span.start, channel, range, 1);
        for (std::int64_t tick : sampleTicks(span)) {
            midiMessage::append(sequence_, tick, bendMessage(channel, notePitchOffset(span, tick), range), 1,
                                context_.track);
            if (fade)
                midiMessage::append(sequence_, tick, midiMessage::controlChange(channel, 11, expressionAt(span, tick)), 1,
                                    context_.track);
        }
        // Order 0 puts the reset before the bends (order 1) of a span that starts at this very
        // tick; after them it would undo its first bend.
        midiMessage::append(sequence_, span.end, midiMessage::pitchBend(channel, 0), 0, context_.track);
        if (fade)
            midiMessage::append(sequence_, span.end, midiMessage::controlChange(channel, 11, 127), 0, context_.track);
        if (!fixed)
            appendRangeMessages(span.end, channel, 12, 0);
    }

    // Gives the expression level 0..127 at a tick. In a span of 480 ticks that fades in, tick 240
    // gives 240 x 127 / 479, rounded to 64, and the last tick reaches 127.
    static int expressionAt(const NoteSpan& span, std::int64_t tick)
    {
        const NoteSpan* part = &span;
        // Keeps the last piece that has started, which relies on the pieces being in order of
        // start. A tied piece without a fade is thus at full level.
        for (const NoteSpan& piece : span.pieces)
            if (piece.start <= tick)
                part = &piece;
        if (!part->fadeIn)
            return 127;
        const double rise = double(tick - part->start) * 127.0 / double(std::max<std::int64_t>(1, part->end - part->start - 1));
        return int(std::clamp<long long>(std::llround(rise), 0, 127));
    }

    // Adds both edges or neither, so that each note-on has its end. A pitch outside 0..127 is
    // dropped here, which lets playEdges() use pitches as indexes.
    void strike(int channel, int pitch, int velocity, std::int64_t on, std::int64_t off)
    {
        if (pitch < 0 || pitch > 127 || on >= off)
            return;
        edges_.push_back({on, pitch, velocity, +1, channel});
        edges_.push_back({off, pitch, velocity, -1, channel});
    }

    void strikeRepeatedly(const NoteSpan& span, int channel, std::int64_t step, bool alternateTrill)
    {
        // A notated end means the note rings past its written length: strikes stop there, but the
        // last one sounds on to the span's end.
        const bool ringsOn = span.notatedEnd >= 0;
        const std::int64_t limit = ringsOn && span.notatedEnd < span.end ? span.notatedEnd : span.end;
        for (std::int64_t tick = span.start; tick < limit; tick += step) {
            const bool odd = ((tick - span.start) / step) % 2 != 0;
            const int pitch = alternateTrill && odd ? span.trillPitch : span.pitch;
            const std::int64_t next = tick + step;
            // With start 0, step 480, notated end 960 and end 1200, the strikes are 0 to 480 and
            // 480 to 1200.
            const std::int64_t off = ringsOn && next >= span.notatedEnd ? span.end : std::min(next, span.end);
            strike(channel, pitch, span.velocity, tick, off);
        }
    }

    // Strikes each piece at its own pitch, so a piece with tremolo picking repeats while its
    // neighbours sound once.
    void strikePieces(const NoteSpan& span, int channel)
    {
        for (const NoteSpan& piece : span.pieces) {
            if (piece.start >= piece.end)
                continue;
            // A piece without tremolo has its whole length as the step and is struck once.
            const std::int64_t step =
                piece.tremoloPicking != 0 ? std::max(1, 3840 / piece.tremoloPicking) : piece.end - piece.start;
            // The last strike is cut at the piece's end, so it does not run into the next piece.
            for (std::int64_t tick = piece.start; tick < piece.end; tick += step)
                strike(channel, piece.pitch, span.velocity, tick, std::min(tick + step, piece.end));
        }
    }

    // No channel of its own: the curve is followed in whole semitones, a new strike at every change, at every
    // step of a trill or tremolo, and at the end. Long notes are followed at their sample instants only.
    void strikeSemitones(const NoteSpan& span, std::int64_t step)
    {
        const int channel = context_.trackChannel;
        const auto pitchAt = [&](std::int64_t tick) {
            return std::int64_t(span.pitch) + std::llround(notePitchOffset(span, tick));
        };
        // The strike being built: it began at cut and has pitch p, but is written once its end is
        // known.
        std::int64_t cut = span.start;
        std::int64_t p = pitchAt(span.start);
        const auto visit = [&](std::int64_t t) {
            const std::int64_t q = pitchAt(t);
            // Closes the strike at t and begins the next. A slide from 60 to 62 crosses 60.5 and
            // 61.5, which makes three strikes: 60, 61 and 62. At the span's end the last one is
            // closed and none follows.
            if (t == span.end || q != p || (t - span.start) % step == 0) {
                strike(channel, int(std::clamp<std::int64_t>(p, 0, 127)), span.velocity, cut, t);
                p = q;
                cut = t;
            }
        };
        const std::int64_t length = span.end - span.start;
        // Up to this length every tick is looked at, so a change of semitone is caught exactly
        // where it happens.
        if (length <= tickByTickLimit) {
            for (std::int64_t t = span.start + 1; t <= span.end; ++t)
                visit(t);
            return;
        }
        // The samples stop before the span's end, so the steps of a trill or tremolo and the end
        // are added; without the end the last strike would never be closed.
        TickSet ticks = sampleTicks(span);
        if (step < length)
            for (std::int64_t t = span.start + step; t < span.end; t += step)
                ticks.insert(t);
        ticks.insert(span.end);
        // The start is left out because its pitch is already in p, and visiting it would ask for a
        // strike of no length.
        for (auto it = ticks.upper_bound(span.start); it != ticks.end(); ++it)
            visit(*it);
    }

    // One key sounds once on a channel. A strike of a key that still sounds first ends it, so that every written
    // note is heard as an attack; the key then sounds until the last of the overlapping notes ends, and the earlier
    // notes' ends do not cut the later strike short. Strikes of one key at one tick (a unison) are one attack.
    void playEdges()
    {
        // Ends go before starts at one tick, so a key repeated without a gap is released first and
        // does not count as an overlap.
        std::stable_sort(edges_.begin(), edges_.end(), [](const NoteEdge& a, const NoteEdge& b) {
            if (a.tick != b.tick)
                return a.tick < b.tick;
            return a.kind < b.kind;
        });
        // Counts, for each channel and key, the strikes that have begun and not ended. A note-off
        // is due when the last of them ends.
        std::array<std::array<int, 128>, 16> sounding{};
        std::array<std::array<std::int64_t, 128>, 16> struckAt{}; // where the key was last struck
        checkEventBudget(sequence_, edges_.size());
        for (const NoteEdge& edge : edges_) {
            int& count = sounding[std::size_t(edge.channel & 15)][std::size_t(edge.pitch)];
            if (edge.kind > 0) {
                std::int64_t& struck = struckAt[std::size_t(edge.channel & 15)][std::size_t(edge.pitch)];
                // Take one key struck at 0 to 960 and again at 480 to 720. At 480 it is ended and
                // struck anew, at 720 the count falls to 1 and nothing is sent, and at 960 it
                // reaches 0 and the note-off goes out.
                if (count++ > 0) {
                    // A unison still raises the count, so the key sounds until the longer of the
                    // two ends; the velocity of the first one stands.
                    if (struck == edge.tick)
                        continue;
                    midiMessage::append(sequence_, edge.tick, midiMessage::pack(0x80 | edge.channel, edge.pitch, 0), 2,
                                        context_.track);
                }
                struck = edge.tick;
                midiMessage::append(sequence_, edge.tick,
                                    midiMessage::pack(0x90 | edge.channel, edge.pitch, edge.velocity), 3,
                                    context_.track);
            } else if (count > 0 && --count == 0) {
                midiMessage::append(sequence_, edge.tick, midiMessage::pack(0x80 | edge.channel, edge.pitch, 0), 2,
                                    context_.track);
            }
        }
    }

    // Held by reference, so the context, its sequence and the values have to outlive the renderer.
    const LaneContext& context_;
    PlaybackSequence& sequence_;
    const ChannelValues& values_;
    std::array<bool, 16> setUp_{};
    std::array<int, 16> ranges_ = filledRanges(); // the bend range of each channel, 12 where nothing changes it
    std::vector<NoteEdge> edges_;
};

}

// Tells whether a span can share the track's channel, where a bend would also move the other notes
// sounding there. Trills and tremolo picking are absent from the test because they can be played
// with strikes alone.
bool isPlainSpan(const NoteSpan& span)
{
    const bool slidesInOut = std::any_of(span.slides.begin(), span.slides.end(),
                                         [](int code) { return code == -2 || code == -1 || code == 3 || code == 4; });
    return span.pieces.empty() && span.slideTarget < 0 && !slidesInOut && span.bendPoints.empty() &&
           span.tremoloBarPoints.empty() && !span.vibrato && !span.wideVibrato && !span.fadeIn;
}

// Shortens curved spans to their own end. As planning reserves channels up to span.end and
// compares spans by it, this has to run before the channels are planned.
void endCurvesAtHandOver(std::vector<NoteSpan>& spans)
{
    for (NoteSpan& span : spans) {
        if (isPlainSpan(span) || ownEnd(span) == span.end)
            continue;
        span.end = ownEnd(span);
        // A piece that starts after the new end is left with its end before its start;
        // strikePieces() skips such pieces.
        for (NoteSpan& piece : span.pieces)
            piece.end = std::min(piece.end, span.end);
    }
}

// Reserves channels in the order of the spans, so earlier ones get the first choice. Plain spans
// need no reservation, and empty ones are passed over.
ChannelPlan planSpanChannels(const std::vector<NoteSpan>& spans, int trackChannel, const ChannelValues& values,
                             PortBusy& busy, int track)
{
    ChannelPlan plan(spans.size());
    std::unordered_map<std::string, int> firstAlike; // signature -> index of the first span that has it
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const NoteSpan& span = spans[i];
        SpanChannel& placed = plan[i];
        if (isPlainSpan(span)) {
            placed.plain = true;
            placed.channel = trackChannel;
            continue;
        }
        if (span.start >= span.end)
            continue;
        // The first span with a signature keeps its entry, so a twin points at that span and not
        // at another twin.
        const auto [found, first] = firstAlike.try_emplace(signature(span, hasFade(span)), int(i));
        if (!first) {
            placed.twin = found->second;
            // If the first span found no channel, its twin has none either; borrowIdleChannels()
            // can still change both.
            placed.channel = plan[std::size_t(placed.twin)].channel;
            continue;
        }
        placed.channel = chooseEffectChannel(busy, trackChannel, values.effectChannel, span.start, span.end,
                                             values.untouchedSpareChannels, track);
        // The wider set of spare channels is tried after the untouched ones have failed, which
        // leaves it free for as long as possible.
        if (placed.channel < 0)
            placed.channel = chooseEffectChannel(busy, trackChannel, values.effectChannel, span.start, span.end,
                                                 values.spareChannels, track);
    }
    return plan;
}

void borrowIdleChannels(const std::vector<NoteSpan>& spans, ChannelPlan& plan, std::uint16_t borrowable,
                        std::array<PortBusy, 4>& busy, bool fixedSetup, int track)
{
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const NoteSpan& span = spans[i];
        SpanChannel& placed = plan[i];
        // A twin comes after the span it copies, whose channel is settled by now, so it is taken
        // over again in case it was just borrowed.
        if (placed.twin >= 0) {
            placed.channel = plan[std::size_t(placed.twin)].channel;
            placed.borrowed = plan[std::size_t(placed.twin)].borrowed;
            continue;
        }
        if (placed.channel >= 0 || placed.plain || span.start >= span.end)
            continue;
        for (int candidate = 0; candidate < 16 && placed.channel < 0; ++candidate) {
            // Bit n of the mask stands for channel n. Channel 9 is the percussion channel and is
            // passed over even when its bit is set.
            if ((borrowable >> candidate & 1) == 0 || candidate == 9)
                continue;
            // The channel must be free at this time on all four ports, and is then marked busy on
            // all of them so that no later span takes it for the same time.
            const bool idle = std::all_of(busy.begin(), busy.end(), [&](const PortBusy& port) {
                return port[std::size_t(candidate)].isFreeApart(span.start, span.end, track);
            });
            if (!idle)
                continue;
            for (PortBusy& port : busy)
                port[std::size_t(candidate)].insert(span.start, span.end, track);
            placed.channel = candidate;
            // With a fixed setup the channel is not marked as borrowed, so renderSpan() sends it
            // the full channel setup at first use.
            placed.borrowed = !fixedSetup;
        }
    }
}

void renderNoteSpans(const std::vector<NoteSpan>& spans, const ChannelPlan& plan, const LaneContext& context,
                     const ChannelValues& values)
{
    TrackRenderer(context, values).render(spans, plan);
}

}
