/*
 * Turns a track, a tick and a display mode into the pitches, positions and names the panels draw.
 * barAt finds the bar first, and without one the sets stay empty. forPlayedNotes then picks beats
 * by a test its caller supplies and hands their notes to a visitor, which makes pitches through
 * notePitch or string and fret positions. Scales take another way, through a 12-bit mask of pitch
 * classes. No state is kept between calls.
 */
#include "panels/displayed_notes.h"

#include <algorithm>
#include <limits>

#include "chords/chord_recognition.h"
#include "scales/scale_library.h"

namespace tesk::keyboard {

namespace {

// The end is exclusive, and the start is widened before the sum so that large values do not
// overflow.
std::int64_t barEnd(const Measure& measure)
{
    return std::int64_t(measure.start) + measure.length;
}

// The end is exclusive: with range, a beat at 960 lasting 480 sounds from 960 to 1439; without it,
// only tick 960 counts.
bool beatSoundsAt(const Beat& beat, std::int64_t tick, bool range)
{
    if (range)
        return beat.start <= tick && std::int64_t(beat.start) + beat.ticks > tick;
    return beat.start == tick;
}

// The start of the first onset after the tick, in this bar or a later one, and its bar; none at the track's end.
std::optional<std::pair<std::size_t, std::int64_t>> nextOnset(const Track& track, std::size_t bar, std::int64_t tick)
{
    // A beat of any status but 0 counts as an onset, while forPlayedNotes takes only status 1, so
    // the next onset may highlight nothing. The minimum is searched because the beats are not
    // assumed to be in order.
    for (std::size_t index = bar; index < track.measures.size(); ++index) {
        const Measure& measure = track.measures[index];
        std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
        for (const Beat& beat : measure.beats)
            if (beat.status != 0 && beat.start > tick && beat.start < barEnd(measure))
                earliest = std::min<std::int64_t>(earliest, beat.start);
        if (earliest != std::numeric_limits<std::int64_t>::max())
            return std::pair{index, earliest};
    }
    return std::nullopt;
}

// The one place that decides which beats are played; beatTaken only narrows that choice further.
template <typename Visit>
void forPlayedNotes(const Measure& measure, const auto& beatTaken, const Visit& visit)
{
    for (const Beat& beat : measure.beats) {
        if (beat.status != 1 || !beatTaken(beat))
            continue;
        for (const Note& note : beat.notes)
            visit(note);
    }
}

// The fretboard marks what is written: notes with a type and a fret of 0 or more.
void addPositions(std::set<Position>& positions, const Measure& measure, const auto& beatTaken)
{
    forPlayedNotes(measure, beatTaken, [&](const Note& note) {
        if (note.type != 0 && note.fret >= 0)
            positions.emplace(note.string, note.fret);
    });
}

}

// With offset 3 the short string gives 0 and the others 3; with offset 7 all five give 7.
int capoOnString(const Track& track, int string)
{
    if (track.isBanjoTrack && track.stringCount == 5 && string == 5 && track.offset < 5)
        return 0;
    return track.offset;
}

// Open string 64, fret 2, capo 3 and transposition -12 give 64 + 3 - 12 = 55. On a percussion
// track the fret itself is the pitch, and neither capo nor transposition is added.
std::optional<int> notePitch(const Track& track, const Note& note, int transpose)
{
    if (note.type == 0 || (note.fret < 0 && note.type != 3))
        return std::nullopt;
    std::int64_t pitch = note.fret;
    if (!track.isPercussionTrack) {
        if (note.string < 1 || note.string > static_cast<int>(track.tuning.size()))
            return std::nullopt;
        // A dead note without a fret sounds the open string, or the capo.
        const std::int64_t stopped = std::max<std::int64_t>(std::max(note.fret, capoOnString(track, note.string)), 0);
        pitch = std::int64_t(track.tuning[static_cast<std::size_t>(note.string - 1)]) + stopped + transpose;
    }
    if (pitch < 0 || pitch > 127)
        return std::nullopt;
    return static_cast<int>(pitch);
}

// The binary search needs the bars sorted by start. With bars at 0 and 3840, each 3840 long, tick
// 3840 finds index 1 and tick 7680 finds none.
std::optional<std::size_t> barAt(const Track& track, std::int64_t tick)
{
    const auto after = std::upper_bound(track.measures.begin(), track.measures.end(), tick,
                                        [](std::int64_t t, const Measure& measure) { return t < measure.start; });
    if (after == track.measures.begin())
        return std::nullopt;
    const auto index = static_cast<std::size_t>(after - track.measures.begin() - 1);
    if (tick >= barEnd(track.measures[index]))
        return std::nullopt;
    return index;
}

// The pointer leads into the caller's table and is good only while that table stays unchanged.
const std::vector<int>* scaleDegrees(const ScaleTable& scales, int scaleIndex)
{
    if (scaleIndex < 0 || static_cast<std::size_t>(scaleIndex) >= scales.size())
        return nullptr;
    return &scales[static_cast<std::size_t>(scaleIndex)];
}

int scaleMask(int scaleRoot, int scaleIndex, const ScaleTable& scales)
{
    const std::vector<int>* degrees = scaleDegrees(scales, scaleIndex);
    if (degrees == nullptr)
        return 0;
    int mask = 0;
    // The second modulo keeps the shift within 0 to 11 for negative sums too: root 9 with degree 3
    // sets bit 0, a sum of -1 sets bit 11.
    for (const int degree : *degrees)
        mask |= 1 << (((scaleRoot + degree) % 12 + 12) % 12);
    return mask & 0xfff;
}

std::set<int> scalePitches(int scaleRoot, int scaleIndex, const ScaleTable& scales)
{
    std::set<int> pitches;
    const int mask = scaleMask(scaleRoot, scaleIndex, scales);
    // Pitches come in rising order, so the hint at the end makes each insertion cheap.
    for (int pitch = 0; pitch <= 127; ++pitch)
        if (mask >> (pitch % 12) & 1)
            pitches.insert(pitches.end(), pitch);
    return pitches;
}

Shown displayedNotes(const Track& track, std::int64_t tick, int mode, int scaleRoot, int scaleIndex, bool range,
                     int transpose, const ScaleTable& scales)
{
    Shown shown;
    const auto bar = barAt(track, tick);
    if (!bar)
        return shown;
    const Measure& measure = track.measures[*bar];
    // Builds a visitor that fills the given set; it holds references to locals and must not
    // outlive this call.
    const auto addPitch = [&](std::set<int>& into) {
        return [&track, &into, transpose](const Note& note) {
            if (const auto pitch = notePitch(track, note, transpose))
                into.insert(*pitch);
        };
    };
    forPlayedNotes(measure, [&](const Beat& beat) { return beatSoundsAt(beat, tick, range); },
                   addPitch(shown.current));
    if (mode == modeBeatAndBar) {
        // Beats written at or past the bar's end are left out. The current beat is included, so
        // the two sets may overlap.
        forPlayedNotes(measure, [&](const Beat& beat) { return beat.start < barEnd(measure); },
                       addPitch(shown.highlighted));
    } else if (mode == modeBeatAndNext) {
        if (const auto onset = nextOnset(track, *bar, tick))
            forPlayedNotes(track.measures[onset->first],
                           [&](const Beat& beat) { return beat.start == onset->second; },
                           addPitch(shown.highlighted));
    } else if (mode == modeBeatAndScale) {
        // The transposition is not added here: the scale already stands in shown pitch.
        shown.highlighted = scalePitches(scaleRoot, scaleIndex, scales);
    }
    return shown;
}

Shown displayedNotes(const Track& track, std::int64_t tick, int mode, int scaleRoot, int scaleIndex, bool range,
                     int transpose)
{
    return displayedNotes(track, tick, mode, scaleRoot, scaleIndex, range, transpose, scales());
}

std::set<int> playableNotes(const Track& track, int fretCount, int transpose)
{
    std::set<int> playable;
    if (track.isPercussionTrack) {
        for (int pitch = 0; pitch <= 127; ++pitch)
            playable.insert(playable.end(), pitch);
        return playable;
    }
    const int lastFret = fretCount < 0 ? 0 : std::min(fretCount, 255);
    for (std::size_t string = 0; string < track.tuning.size(); ++string) {
        const int capo = capoOnString(track, static_cast<int>(string) + 1);
        for (int fret = 0; fret <= lastFret; ++fret) {
            // With capo 2, frets 0 to 2 give the same pitch, which the set keeps once.
            const std::int64_t pitch = std::int64_t(track.tuning[string]) + transpose + std::max(fret, capo);
            if (pitch >= 0 && pitch <= 127)
                playable.insert(static_cast<int>(pitch));
        }
    }
    return playable;
}

NoteNames noteNames(const Track& track, std::int64_t tick, int mode, int scaleRoot, int scaleIndex,
                    const ScaleTable& scales)
{
    const bool sharp = chords::keySharp(track, tick);
    // A scale index outside the table gives null, and the names then fall back to the key.
    const std::vector<int>* degrees = mode == modeBeatAndScale ? scaleDegrees(scales, scaleIndex) : nullptr;
    return degrees != nullptr ? namesWithScale(scaleRoot, *degrees, sharp) : namesInKey(sharp);
}

FretboardShown fretboardNotes(const Track& track, std::int64_t tick, int mode, int scaleRoot, int scaleIndex,
                              bool playing, bool audible, const ScaleTable& scales)
{
    FretboardShown shown;
    if (track.isPercussionTrack)
        return shown;
    const auto bar = barAt(track, tick);
    if (!bar)
        return shown;
    const Measure& measure = track.measures[*bar];
    // Only the current positions depend on audible; the highlighted ones and the scale are filled
    // either way.
    if (audible)
        addPositions(shown.current, measure, [&](const Beat& beat) { return beatSoundsAt(beat, tick, playing); });
    if (mode == modeBeatAndScale) {
        // The scale stays a set of pitches; the fretboard tests each position's pitch against it.
        shown.scale = scalePitches(scaleRoot, scaleIndex, scales);
    } else if (mode == modeBeatAndNext) {
        if (const auto onset = nextOnset(track, *bar, tick))
            addPositions(shown.highlighted, track.measures[onset->first],
                         [&](const Beat& beat) { return beat.start == onset->second; });
    } else if (mode == modeBeatAndBar) {
        addPositions(shown.highlighted, measure, [&](const Beat& beat) { return beat.start < barEnd(measure); });
    }
    // The early returns above skip this and leave the default names.
    shown.names = noteNames(track, tick, mode, scaleRoot, scaleIndex, scales);
    return shown;
}

}
