#include "playback/note_spans.h"

#include "model/note_pitch.h"
#include "model/tie_chain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>

namespace tesk {

namespace {

constexpr int maxStringSlots = 17; // strings 1..16
constexpr int deadNoteTicks = 96;

bool isMidiKey(std::int64_t pitch)
{
    return pitch >= 0 && pitch <= 127;
}

// Trill and slide partners count the capo whatever the fret, as the written fret plus the capo.
std::int64_t partnerPitch(const Track& track, int string, std::int64_t fret)
{
    return openStringPitch(track, string) + fret + track.offset;
}

int voiceStringSlot(int voice, int string)
{
    return std::clamp(voice, 0, 1) * maxStringSlots + std::clamp(string, 0, maxStringSlots - 1);
}

template <class Holder>
bool hasSlide(const Holder& holder, int code)
{
    return std::find(holder.slides.begin(), holder.slides.end(), code) != holder.slides.end();
}

struct NoteRef {
    const Beat* beat;
    const Note* note;
};

class SpanCollector {
public:
    SpanCollector(const SpanTrack& input, std::int64_t& length)
        : input_(input)
        , track_(*input.track)
        , length_(length)
    {
        ringing_.fill(-1);
        overflowing_.fill(-1);
        indexTrack();
    }

    std::vector<NoteSpan> collect()
    {
        for (std::size_t b = 0; b < track_.measures.size(); ++b)
            playBar(track_.measures[b], b + 1 == track_.measures.size());
        return std::move(spans_);
    }

private:
    void indexTrack()
    {
        for (const Measure& bar : track_.measures) {
            for (const Beat& beat : bar.beats) {
                if (beat.status == 2)
                    rests_[std::size_t(std::clamp(beat.voice, 0, 1))].push_back(beat.start);
                for (const Note& note : beat.notes)
                    notesByString_[std::size_t(voiceStringSlot(beat.voice, note.string))].push_back({&beat, &note});
            }
        }
        for (auto& rests : rests_)
            std::sort(rests.begin(), rests.end());
        for (auto& notes : notesByString_)
            std::stable_sort(notes.begin(), notes.end(),
                             [](const NoteRef& a, const NoteRef& b) { return a.beat->start < b.beat->start; });
    }

    // Stops the span a slot of a map holds, if any, and forgets it.
    void endHeld(std::array<int, 2 * maxStringSlots>& held, int slot, std::int64_t at)
    {
        int& index = held[std::size_t(slot)];
        if (index < 0)
            return;
        NoteSpan& span = spans_[std::size_t(index)];
        span.end = std::min(span.end, at);
        index = -1;
    }

    void endRinging(int slot, std::int64_t at) { endHeld(ringing_, slot, at); }

    // A note that sounds on past its bar's end stops where its string is played again, or at a jump.
    void endOverflow(int slot, std::int64_t at) { endHeld(overflowing_, slot, at); }

    void endRingingInVoice(int voice, std::int64_t at)
    {
        for (int string = 0; string < maxStringSlots; ++string)
            endRinging(voiceStringSlot(voice, string), at);
    }

    // `last`: the track's last bar, where the piece ends: nothing rings on past it.
    void playBar(const Measure& bar, bool last)
    {
        const std::int64_t barStart = bar.start;
        const std::int64_t barEnd = barStart + bar.length;
        const std::int64_t p0 = input_.timing.played(barStart);
        const std::int64_t e = input_.timing.leadIn + barEnd - input_.timing.firstTick;

        for (int voice = 0; voice < 2; ++voice) {
            const bool sounds = std::any_of(bar.beats.begin(), bar.beats.end(), [&](const Beat& beat) {
                return beat.voice == voice && beat.status != 0 && (beat.status == 2 || !beat.notes.empty());
            });
            if (!sounds)
                endRingingInVoice(voice, p0);
        }
        if (bar.enteredByJump) {
            endRingingInVoice(0, p0);
            endRingingInVoice(1, p0);
            for (int slot = 0; slot < 2 * maxStringSlots; ++slot)
                endOverflow(slot, p0);
        }
        length_ = std::max(length_, e);
        barEnd_ = e;
        ringLimit_ = last ? e : std::numeric_limits<std::int64_t>::max();
        chain_.enterBar(e, p0 + std::int64_t(bar.numerator) * 3840 / std::max(1, bar.denominator), bar.enteredByJump);

        std::vector<const Beat*> beats;
        beats.reserve(bar.beats.size());
        for (const Beat& beat : bar.beats)
            beats.push_back(&beat);
        std::stable_sort(beats.begin(), beats.end(), [](const Beat* a, const Beat* b) { return a->start < b->start; });

        for (const Beat* beat : beats) {
            const std::int64_t s = input_.timing.played(beat->start);
            // A beat may run past the bar's end: its note sounds on into the next bar, which starts on time.
            const std::int64_t beatEnd = std::min(ringLimit_, s + beat->ticks);
            if (beat->start >= barEnd) {
                if (last)
                    continue;
                // Nothing is struck past the bar's end, which reaches every late attack; a tie there only holds on
                // the note it continues.
                if (beat->status == 1)
                    for (const Note& note : beat->notes)
                        if (note.type == 2)
                            tie(*beat, note, s, beatEnd, e, false);
                continue;
            }
            if (beat->status == 2) {
                endRingingInVoice(beat->voice, s);
                chain_.rest(beat->voice);
            } else if (beat->status == 1) {
                for (const Note& note : beat->notes) {
                    if (note.type == 2)
                        tie(*beat, note, s, beatEnd, e);
                    else if (note.type == 3 || (note.type == 1 && note.fret >= 0))
                        sound(*beat, note, s, beatEnd, e);
                }
            }
        }
    }

    // A span that sounds past its bar's end is remembered, so that the next attack on its string stops it.
    void noteOverflow(int slot, int index)
    {
        if (spans_[std::size_t(index)].end > barEnd_ && ringing_[std::size_t(slot)] != index) {
            overflowing_[std::size_t(slot)] = index;
            anyOverflow_ = true;
        }
    }

    // The tied note's sounding end: the end of its beat, or three quarters of it under palm mute.
    static std::int64_t tiedEnd(const Beat& beat, const Note& note, std::int64_t s, std::int64_t beatEnd)
    {
        return note.palmMute ? s + std::max(1, beat.ticks * 3 / 4) : beatEnd;
    }

    // A tie continues the note it holds (the tie chain's rule); with nothing to hold (after an empty bar, a gap,
    // another fret, with a harmonic of its own) the tied note is struck as a note of its own. A grace note written
    // before it is picked anew, and where the tie is held on from it, the grace's attack is the note's.
    // `canStrike`: false past the bar's end, where a tie with nothing to continue plays nothing.
    void tie(const Beat& beat, const Note& note, std::int64_t s, std::int64_t beatEnd, std::int64_t e, bool canStrike = true)
    {
        const int slot = voiceStringSlot(beat.voice, note.string);
        const int index = chain_.heldNote(track_, beat.voice, note, s);
        if (index < 0) {
            Note struck = note;
            struck.type = 1;
            if (struck.fret >= 0 && canStrike)
                sound(beat, struck, s, beatEnd, e, heldFromItsGrace(track_, note));
            return;
        }
        // A trill the held note does not play yet starts at the tie.
        const bool newTrill = chain_.startsTrill(beat.voice, note);
        chain_.hold(beat.voice, note, beatEnd);
        const std::int64_t x = tiedEnd(beat, note, s, beatEnd);
        NoteSpan& span = spans_[std::size_t(index)];
        span.end = std::max(span.end, x);
        // A ringing note picked or trilled on through its tie goes on doing so to the tie's end.
        if (span.notatedEnd >= 0)
            span.notatedEnd = std::max(span.notatedEnd, beatEnd);
        noteOverflow(slot, index);
        if (track_.isPercussionTrack)
            return;

        const NoteSpan& current = span.pieces.empty() ? span : span.pieces.back();
        // A trill or tremolo picking the tie goes on with, as the note already plays it, keeps its strokes and its
        // alternation running from the note's attack; only a new one starts again at the tie.
        const std::int64_t trill = newTrill ? partnerPitch(track_, note.string, note.trillFret) : -1;
        const bool newPicking = note.tremoloPicking != 0 && note.tremoloPicking != current.tremoloPicking;
        const bool somethingNew = (note.vibrato && !current.vibrato) || (beat.vibrato && !current.wideVibrato) ||
                                  !note.bend.empty() || !beat.tremoloBar.empty() || isMidiKey(trill) || newPicking ||
                                  beat.fadeIn;
        if (!somethingNew) {
            if (!span.pieces.empty())
                span.pieces.back().end = x;
            linkTieToNext(beat, note, span, beatEnd);
            return;
        }
        if (span.pieces.empty()) {
            NoteSpan first = span;
            first.end = s;
            span.pieces.push_back(std::move(first));
        } else {
            span.pieces.back().end = s;
        }
        NoteSpan piece = span.pieces.back();
        piece.start = s;
        piece.end = x;
        // A slide into the note belongs to its attack; the tie strikes nothing.
        std::erase_if(piece.slides, [](int code) { return code == -1 || code == -2; });
        piece.vibrato = piece.vibrato || note.vibrato;
        piece.wideVibrato = piece.wideVibrato || beat.vibrato;
        if (!note.bend.empty())
            piece.bendPoints = note.bend;
        if (!beat.tremoloBar.empty())
            piece.tremoloBarPoints = beat.tremoloBar;
        if (note.tremoloPicking != 0)
            piece.tremoloPicking = note.tremoloPicking;
        if (isMidiKey(trill)) {
            piece.trillPitch = int(trill);
            piece.trillDuration = playableTrillDuration(note.trillDuration);
        }
        piece.fadeIn = piece.fadeIn || beat.fadeIn;
        span.pieces.push_back(std::move(piece));
        span.vibrato = span.vibrato || note.vibrato;
        span.wideVibrato = span.wideVibrato || beat.vibrato;
        linkTieToNext(beat, note, span, beatEnd);
    }

    // A hammer-on, a slide to the next note or a slide out written on a tie that holds its note on leads from the
    // whole held note, as it does from a note struck there: the note is held into the next one, glides to it, or
    // slides away as it ends.
    void linkTieToNext(const Beat& beat, const Note& note, NoteSpan& span, std::int64_t beatEnd)
    {
        NoteSpan& part = span.pieces.empty() ? span : span.pieces.back();
        for (const int code : note.slides)
            if (code >= 1 && code <= 4 && !hasSlide(part, code)) {
                part.slides.push_back(code);
                if (&part != &span)
                    span.slides.push_back(code);
            }
        if (!(note.hammer || hasSlide(note, 1) || hasSlide(note, 2)))
            return;
        linkToNext(beat, note, part, beatEnd);
        if (&part == &span)
            return;
        // The held note's own record says where it leads, for the note that follows it.
        span.end = std::max(span.end, part.end);
        span.handOver = part.handOver;
        span.slideEnd = part.slideEnd;
        span.legatoOut = part.legatoOut;
    }

    // `heldFromGrace`: the note is written tied on from its own grace note (heldFromItsGrace), whose attack
    // begins it.
    void sound(const Beat& beat, const Note& note, std::int64_t s, std::int64_t beatEnd, std::int64_t e,
               bool heldFromGrace = false)
    {
        // A note whose own sound lies out of every key's range is left out voiced too, so that a voiced track
        // strikes what it strikes unvoiced.
        const std::int64_t sounding = notePitch(track_, note);
        const std::int64_t pitch = voicedPitch(note, sounding);
        if (!isMidiKey(sounding) || !isMidiKey(pitch))
            return;
        const int t = beat.ticks;
        const bool percussion = track_.isPercussionTrack;
        const bool dead = note.type == 3;
        const int slot = voiceStringSlot(beat.voice, note.string);

        std::int64_t mainStart = s;
        std::int64_t graceStart = 0;
        std::int64_t graceEnd = 0;
        if (note.grace) {
            const int length = std::max(1, std::min(t > 3 ? t / 2 : 1, note.grace->duration != 0 ? 3840 / note.grace->duration : 0));
            if (note.grace->isOnBeat) {
                graceStart = s;
                graceEnd = std::min(s + length, beatEnd - 1);
                mainStart = graceEnd;
            } else {
                graceStart = std::max<std::int64_t>(0, s - length);
                graceEnd = s;
            }
        }
        const std::int64_t cut = note.grace && !note.grace->isOnBeat ? graceStart : s;
        for (int voice = 0; voice < 2; ++voice) {
            endRinging(voiceStringSlot(voice, note.string), cut);
            endOverflow(voiceStringSlot(voice, note.string), cut);
        }
        // One key sounds once on a channel: a ringing note of this pitch on another string stops where the key is
        // struck again, so that the new attack is heard.
        if (anyRinging_ || anyOverflow_)
            for (int other = 0; other < 2 * maxStringSlots; ++other) {
                const int ringing = ringing_[std::size_t(other)];
                if (ringing >= 0 && spans_[std::size_t(ringing)].pitch == pitch)
                    endRinging(other, s);
                const int overflowing = overflowing_[std::size_t(other)];
                if (overflowing >= 0 && spans_[std::size_t(overflowing)].pitch == pitch)
                    endOverflow(other, s);
            }

        int velocity = note.velocity;
        if (note.ghostNote)
            velocity = velocity * 63 / 100;
        velocity = std::clamp(velocity, 1, 127);

        const int graceIndex =
            note.grace ? addGrace(note, *note.grace, beat.voice, pitch, graceStart, graceEnd, e, dead, velocity, heldFromGrace) : -1;

        std::int64_t end = 0;
        bool rings = false;
        if (dead) {
            end = std::min(mainStart + deadNoteTicks, beatEnd);
        } else {
            end = std::min(s + std::max<std::int64_t>(1, std::llround(note.durationPercent * t)), ringLimit_);
            if ((note.letRing || input_.autoLetRing) && !percussion) {
                end = input_.trackEnd;
                rings = true;
            }
        }
        if (note.staccato)
            end = std::min(end, mainStart + std::max(1, t / 2));
        if (note.palmMute)
            end = std::min(end, mainStart + std::max(1, t * 3 / 4));

        if (beat.strokeDirection != 0 && beat.notes.size() > 1)
            mainStart = std::min(mainStart + strokeDelay(beat, note), end - 1);

        NoteSpan span;
        span.start = mainStart;
        span.end = std::max(end, mainStart + 1);
        span.pitch = int(pitch);
        span.velocity = velocity;
        span.tremoloPicking = note.tremoloPicking;
        if (!dead && !percussion)
            span.slides = note.slides;
        const bool normal = note.type == 1 && !percussion;
        if (normal) {
            span.bendPoints = note.bend;
            span.tremoloBarPoints = beat.tremoloBar;
            span.vibrato = note.vibrato;
            span.wideVibrato = beat.vibrato;
            span.fadeIn = beat.fadeIn;
            if (note.trillFret >= 0) {
                const std::int64_t trill = partnerPitch(track_, note.string, note.trillFret);
                if (isMidiKey(trill)) {
                    span.trillPitch = int(trill);
                    span.trillDuration = playableTrillDuration(note.trillDuration);
                }
            }
            if (note.hammer || hasSlide(note, 1) || hasSlide(note, 2))
                linkToNext(beat, note, span, beatEnd);
        }

        const int lastIndex = chain_.lastStruck(beat.voice, note.string);
        if (graceIndex >= 0) {
            // The grace note's attack carries on into this note, gliding to it where it slides or bends.
            span.legatoFrom = graceIndex;
        } else if (lastIndex >= 0 && note.type == 1 && !note.grace) {
            const NoteSpan& previous = spans_[std::size_t(lastIndex)];
            if (previous.legatoOut && previous.slideEnd == span.start && previous.end >= span.start)
                span.legatoFrom = lastIndex;
        }

        if (rings)
            span.notatedEnd = beatEnd;
        spans_.push_back(std::move(span));
        const int index = int(spans_.size()) - 1;
        chain_.strike(track_, beat.voice, note, index, beatEnd);
        if (rings) {
            ringing_[std::size_t(slot)] = index;
            anyRinging_ = true;
        }
        noteOverflow(slot, index);
    }

    // The pitch a note of the sound given plays at: a pinch harmonic of a track voiced for a sample library at its
    // stopped pitch.
    std::int64_t voicedPitch(const Note& note, std::int64_t sounding) const
    {
        return track_.pinchAtStoppedPitch && note.harmonicType == 4 ? stoppedPitch(track_, note) : sounding;
    }

    // Adds the grace note's span; returns its index when the main note is not struck again but continues it: a
    // grace that slides or bends to its main note's pitch, or one the note is tied on from. Else -1.
    int addGrace(const Note& note, const GraceEffect& grace, int voice, std::int64_t mainPitch, std::int64_t start,
                 std::int64_t nominalEnd, std::int64_t e, bool mainDead, int& mainVelocity, bool heldFromGrace)
    {
        const bool percussion = track_.isPercussionTrack;
        const std::int64_t pitch = percussion ? grace.fret : frettedPitch(track_, note.string, grace.fret);
        const int lastIndex = chain_.lastStruck(voice, note.string);
        if (lastIndex >= 0) {
            NoteSpan& previous = spans_[std::size_t(lastIndex)];
            previous.end = std::min(previous.end, start);
        }
        if (!isMidiKey(pitch) || start >= nominalEnd)
            return -1;
        NoteSpan span;
        span.start = start;
        span.end = nominalEnd;
        span.pitch = int(pitch);
        span.velocity = std::clamp(grace.velocity, 1, 127);
        span.transition = grace.transition;
        const auto hammer = [&] {
            span.end = std::min(nominalEnd + 1, e);
            if (span.end == nominalEnd + 1)
                span.handOver = nominalEnd;
            mainVelocity = std::max(1, 3 * mainVelocity / 4);
        };
        bool carriesOn = false;
        if (!percussion && !grace.isDead && !mainDead) {
            if ((grace.transition == 1 || grace.transition == 2) && pitch != mainPitch)
                span.slideTarget = int(mainPitch);
            else if (grace.transition == 3)
                hammer();
            // A slide or bend from the main note's own fret has nowhere to go: the grace's attack is the note's.
            const bool glides = grace.transition == 1 || grace.transition == 2;
            carriesOn = span.slideTarget >= 0 || (pitch == mainPitch && glides) || heldFromGrace;
        } else if (grace.isDead) {
            span.end = std::min(start + deadNoteTicks, nominalEnd);
        } else if (grace.transition == 3) {
            hammer();
        }
        span.legatoOut = carriesOn;
        spans_.push_back(std::move(span));
        return carriesOn ? int(spans_.size()) - 1 : -1;
    }

    // How far a stroke moves this note after the beat: strings in stroke order, spread evenly over the stroke.
    static std::int64_t strokeDelay(const Beat& beat, const Note& note)
    {
        std::vector<int> strings;
        for (const Note& other : beat.notes)
            if (other.type == 1)
                strings.push_back(other.string);
        std::sort(strings.begin(), strings.end());
        if (beat.strokeDirection == 2)
            std::reverse(strings.begin(), strings.end());
        const auto found = std::find(strings.begin(), strings.end(), note.string);
        const std::int64_t n = std::int64_t(strings.size());
        const std::int64_t position = found == strings.end() ? n : std::int64_t(found - strings.begin());
        const std::int64_t t = beat.ticks;
        const std::int64_t byValue = beat.strokeValue <= 640 ? 3840 / (3 * std::max(1, beat.strokeValue)) : 1;
        const std::int64_t spread = std::min(byValue, t < 8 ? std::int64_t(1) : t / 4);
        return position * spread / std::max<std::int64_t>(1, n - 1);
    }

    void linkToNext(const Beat& beat, const Note& note, NoteSpan& span, std::int64_t beatEnd)
    {
        const auto& candidates = notesByString_[std::size_t(voiceStringSlot(beat.voice, note.string))];
        const auto next = std::upper_bound(candidates.begin(), candidates.end(), beat.start,
                                           [](int start, const NoteRef& ref) { return start < ref.beat->start; });
        if (next == candidates.end())
            return;
        const auto& rests = rests_[std::size_t(std::clamp(beat.voice, 0, 1))];
        const auto rest = std::upper_bound(rests.begin(), rests.end(), beat.start);
        if (rest != rests.end() && *rest <= next->beat->start)
            return;
        if (std::int64_t(next->beat->start) != std::int64_t(beat.start) + beat.ticks || next->note->type != 1)
            return;
        const std::int64_t target = partnerPitch(track_, note.string, next->note->fret);
        const auto extend = [&] {
            span.end = std::max(span.end, std::min(beatEnd + 1, input_.trackEnd));
            if (span.end == beatEnd + 1)
                span.handOver = beatEnd;
        };
        if (hasSlide(note, 2)) {
            if (isMidiKey(target)) {
                span.slideTarget = int(target);
                span.transition = 5;
                span.slideEnd = beatEnd;
                span.legatoOut = true;
            }
            extend();
        } else if (hasSlide(note, 1) && isMidiKey(target)) {
            span.slideTarget = int(target);
            span.transition = 4;
            span.slideEnd = beatEnd;
            if (note.hammer)
                extend();
        } else if (note.hammer) {
            extend();
        }
    }

    const SpanTrack& input_;
    const Track& track_;
    std::int64_t& length_;
    std::vector<NoteSpan> spans_;
    std::array<int, 2 * maxStringSlots> ringing_{};
    std::array<int, 2 * maxStringSlots> overflowing_{}; // a note sounding on past its bar's end
    TieChain chain_;                                     // the note last struck on each string, by span index
    bool anyRinging_ = false;       // a note has rung in this track
    bool anyOverflow_ = false;      // a note has sounded past its bar's end
    std::int64_t barEnd_ = 0;       // played end of the bar being played
    std::int64_t ringLimit_ = 0;    // where its notes must stop: its end in the last bar, else nowhere
    std::array<std::vector<int>, 2> rests_;
    std::array<std::vector<NoteRef>, 2 * maxStringSlots> notesByString_;
};

void raiseOctave(NoteSpan& span)
{
    span.pitch += 12;
    if (span.trillPitch >= 0)
        span.trillPitch = span.trillPitch <= 115 ? span.trillPitch + 12 : -1;
    if (span.slideTarget >= 0)
        span.slideTarget = std::min(span.slideTarget + 12, 127);
}

}

int playableTrillDuration(int duration)
{
    return std::clamp(duration, 1, 128);
}

std::vector<NoteSpan> collectNoteSpans(const SpanTrack& input, std::int64_t& length)
{
    return SpanCollector(input, length).collect();
}

void joinLegatoChains(std::vector<NoteSpan>& spans)
{
    std::vector<int> head(spans.size(), -1);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const int from = spans[i].legatoFrom;
        if (from < 0 || std::size_t(from) >= i) {
            head[i] = int(i);
            continue;
        }
        const int chainHead = head[std::size_t(from)];
        head[i] = chainHead;
        NoteSpan& first = spans[std::size_t(chainHead)];
        if (first.pieces.empty())
            first.pieces.push_back(NoteSpan(first));
        // A joining note that was tied on with new effects brings its own pieces, which its first piece already
        // begins; pieces hold no pieces of their own.
        if (spans[i].pieces.empty())
            first.pieces.push_back(spans[i]);
        else
            first.pieces.insert(first.pieces.end(), spans[i].pieces.begin(), spans[i].pieces.end());
        first.end = spans[i].end;
        first.handOver = spans[i].handOver;
        spans[i].end = spans[i].start;
    }
}

void doubleTwelveStringSpans(std::vector<NoteSpan>& spans)
{
    const std::size_t count = spans.size();
    for (std::size_t i = 0; i < count; ++i) {
        const NoteSpan& span = spans[i];
        const bool fits = span.pitch <= 115 && std::all_of(span.pieces.begin(), span.pieces.end(),
                                                           [](const NoteSpan& piece) { return piece.pitch <= 115; });
        if (!fits)
            continue;
        NoteSpan copy = span;
        raiseOctave(copy);
        for (NoteSpan& piece : copy.pieces)
            raiseOctave(piece);
        spans.push_back(std::move(copy));
    }
    // A ringing octave string is one more string that rings: it stops where its key is struck again, as a ringing
    // note stops on another string, so that the new attack is heard instead of being held into the ringing one.
    std::vector<std::size_t> byKey(spans.size());
    for (std::size_t i = 0; i < byKey.size(); ++i)
        byKey[i] = i;
    std::stable_sort(byKey.begin(), byKey.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(spans[a].pitch, spans[a].start) < std::tie(spans[b].pitch, spans[b].start);
    });
    for (std::size_t k = 0; k < byKey.size(); ++k) {
        NoteSpan& ringing = spans[byKey[k]];
        if (ringing.notatedEnd < 0)
            continue;
        for (std::size_t later = k + 1; later < byKey.size() && spans[byKey[later]].pitch == ringing.pitch; ++later) {
            const NoteSpan& struck = spans[byKey[later]];
            if (struck.start > ringing.start && struck.end > struck.start) {
                ringing.end = std::min(ringing.end, struck.start);
                break;
            }
        }
    }
}

}
