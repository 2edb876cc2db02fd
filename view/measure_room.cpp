// Vertical room of a measure, walked beat by beat over stems, notes, rests and marks.
#include "view/measure_room.h"

#include "model/font_roles.h"
#include "view/beams.h"
#include "view/chord_diagram.h"
#include "view/glyph_shapes.h"
#include "view/stems.h"
#include "view/tie_sides.h"
#include "view/trill_lines.h"
#include "view/voice_beams.h"
#include "view/voice_placement.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tesk::engraving {
namespace {

constexpr double pointsToUnits = 96.0 / 72.0;
// How far a tremolo bar's amount reaches over its peak and under its dip: its baseline stands 5 over the one and
// 12 under the other, in a 9-unit font.
constexpr double tremoloAmountOver = 14.0;
constexpr double tremoloAmountUnder = 14.0;
// The room a "let ring" or "P.M." label with its line takes under a dip.
constexpr double labelUnderDip = 18.0;

bool noteVibrato(std::uint16_t flags)
{
    return (flags & 0x00FF) != 0;
}

bool beatVibrato(std::uint16_t flags)
{
    return (flags & 0xFF00) != 0;
}

bool anyNote(const Beat& beat, bool Note::*flag)
{
    return std::any_of(beat.notes.begin(), beat.notes.end(), [&](const Note& note) { return note.*flag; });
}

// Whether the next bar, opening the next row, ties into this note: a played beat of the voice at the bar's
// start with a tied note on the same string.
bool tiedFromNextRow(const Measure* next, const Beat& beat, const Note& note, const StruckTies& struck)
{
    if (next == nullptr || static_cast<long long>(beat.start) + beat.ticks != next->start)
        return false;
    for (const Beat& other : next->beats)
        if (other.voice == beat.voice && other.status == 1 && other.start == next->start)
            for (const Note& candidate : other.notes)
                if (isHeldTie(candidate, struck) && candidate.string == note.string)
                    return true;
    return false;
}

const Measure* nextBarOf(const Track& track, const Measure& bar)
{
    const auto& bars = track.measures;
    for (std::size_t i = 0; i + 1 < bars.size(); ++i)
        if (&bars[i] == &bar)
            return &bars[i + 1];
    return nullptr;
}

// The effect stack of a beat above the tablature (over the staff without it), by its parts: what stands under a
// trill's label (bends and, without the tablature, the tremolo bar; harmonics; the vibrato lines) and what stands
// over it (pick stroke, fade-in, wah). A trill over the beat also stands clear of the marks under its label that
// are no part of the stack (`lines`: the room under the label that takes, 0 where it needs no more).
struct EffectStack {
    double bends = 0;
    double harmonic = 0;
    double vibrato = 0;
    double trill = 0;
    double above = 0;
    double lines = 0;

    double underTrill() const { return 18 + bends + harmonic + vibrato; }
    double underTrillOverLines() const { return std::max(underTrill(), lines); }
    double whole() const { return (trill > 0 ? underTrillOverLines() : underTrill()) + trill + above; }
};

// The room under a trill's label (counted as EffectStack::underTrill counts it) that keeps the trill clear of the
// marks under it on this beat, when the room it has, `under`, would let them meet; 0 otherwise. Over the tablature:
// "P.M." with its baseline 10 over it (40 where a vibrato sounds); without the notation "let ring" 10 over it, an
// accent centred 12 over it and tremolo-picking strokes from 13 over it down. Over the staff without the
// tablature: an ottava line about where the labels start. A slap letter 10 over the tablature, or about where the
// labels start over the staff. The room counts from 2 under the trill's label over the tablature and 18 under it
// over the staff; a label reaches 7 over its baseline ("let ring" 2 under it, a slap letter 8 over it), an ottava
// line 4.3 over its height and 5 under it with its hook.
double underTrillOverLines(const Beat& beat, std::uint16_t vibratoFlags, const MeasureRoomSettings& settings,
                           double under)
{
    const auto any = [&](bool Note::*flag) { return anyNote(beat, flag); };
    struct Line {
        double bottom;
        double top;
        double from;
    };
    std::vector<Line> lines;
    if (settings.showTab && any(&Note::palmMute)) {
        const double baseline = vibratoFlags != 0 ? 40 : 10;
        lines.push_back({baseline, baseline + 7, 2});
    }
    if (!settings.showNotation && any(&Note::letRing))
        lines.push_back({8, 17, 2});
    if (!settings.showNotation && (any(&Note::accentuatedNote) || any(&Note::heavyAccentuatedNote)))
        lines.push_back({7, 17, 2});
    if (!settings.showNotation &&
        std::any_of(beat.notes.begin(), beat.notes.end(), [](const Note& note) { return note.tremoloPicking > 0; }))
        lines.push_back({-2, 13, 2});
    if (settings.showNotation && !settings.showTab && (beat.octave == 1 || beat.octave == 2))
        lines.push_back({-5, 4.3, 18});
    if (beat.slapEffect == 2 || beat.slapEffect == 3 || (beat.slapEffect == 1 && settings.showTab))
        lines.push_back(settings.showTab ? Line{10, 18, 2} : Line{-4, 10, 18});
    if (lines.empty())
        return 0;
    // The sign stands 9 over the trill's label and reaches under it by the rest of its height.
    const TrillShape shape = trillShape(settings.musicFont, 0, -9, 0);
    const double below = shape.glyphs.empty() ? 3 : shape.glyphs.front().bounds().bottom();
    double room = under;
    for (const Line& line : lines) {
        const double label = room - line.from;
        if (label - below < line.top + trillLineGap && label + 9 > line.bottom - trillLineGap)
            room = line.top + trillLineGap + below + line.from;
    }
    return room > under ? room : 0;
}

EffectStack effectStack(const Beat& beat, std::uint16_t vibratoFlags, const MeasureRoomSettings& settings,
                        const StruckTies& struck, const TieTrills* trills)
{
    EffectStack stack;
    int bentNotes = 0;
    int highestBend = 0;
    bool harmonic = false;
    for (const Note& note : beat.notes) {
        harmonic = harmonic || note.harmonicType != 0;
        if (!note.bend.empty())
            ++bentNotes;
        for (const BendPoint& point : note.bend)
            highestBend = std::max(highestBend, static_cast<int>(std::abs(point.value) * 6 + 0.5));
    }
    const double bendHeight = 15 + highestBend;
    if (bentNotes > 0)
        stack.bends = settings.showTab ? bendHeight : bentNotes * bendHeight;
    if (!settings.showTab && !beat.tremoloBar.empty()) {
        int highest = 0;
        for (const BendPoint& point : beat.tremoloBar)
            highest = std::max(highest, static_cast<int>(std::abs(point.value) * 3 + 0.5));
        stack.bends += 15 + highest;
    }
    stack.harmonic = harmonic ? 12 : 0;
    stack.vibrato = (noteVibrato(vibratoFlags) ? 12 : 0) + (beatVibrato(vibratoFlags) ? 14 : 0);
    stack.trill = trillMark(beat, &struck, trills) != TrillMark::None ? 20 : 0;
    stack.above = (beat.pickStroke != 0 ? 12 : 0) + (beat.fadeIn ? 13 : 0) +
                  (beat.wahValue != -1 || beat.wahDisplay ? 20 : 0);
    stack.lines = underTrillOverLines(beat, vibratoFlags, settings, stack.underTrill());
    return stack;
}

// The bars of the track around one of its measures, for a walk along the trill lines through it; none when the
// measure is not one of the track's bars.
std::optional<TrackBars> barsAround(const Track& track, const Measure& bar)
{
    const int index = bar.headerIndex;
    if (index < 0 || static_cast<std::size_t>(index) >= track.measures.size())
        return std::nullopt;
    TrackBars bars{&track};
    if (&track.measures[static_cast<std::size_t>(index)] != &bar) {
        bars.replacedBar = index;
        bars.replacement = &bar;
    }
    return bars;
}

// What stands under a trill's label over the whole line through the beat: the line stands at one height, above
// the highest of it. Where both voices trill at once, the second voice's line stands over the first's.
double underTrillLine(const TrackBars& bars, const BarBeat& at, const VibratoFlags& flags, const StruckTies& struck,
                      const TieTrills* trills, const MeasureRoomSettings& settings)
{
    const std::vector<BarBeat> line = trillLine(bars, at, &struck, trills);
    const UnderTrill under = underTrill(bars, line, struck, [&](const Beat& beat) { return flagsOf(flags, beat); });
    double room = 0;
    const auto stackOf = [&](const BarBeat& each) {
        return effectStack(*each.beat, flagsOf(flags, *each.beat), settings, struck, trills);
    };
    for (const BarBeat& own : under.own)
        room = std::max(room, stackOf(own).underTrillOverLines());
    for (const BarBeat& other : under.otherVoice) {
        const EffectStack stack = stackOf(other);
        if (stack.trill == 0)
            room = std::max({room, stack.whole(), stack.lines});
        else if (at.beat->voice == 0)
            room = std::max(room, stack.underTrillOverLines());
        else
            room = std::max(room, underTrillLine(bars, other, flags, struck, trills, settings) + stack.trill +
                                      stack.above);
    }
    for (const BarBeat& vibrato : under.vibratoOnly) {
        const EffectStack stack = stackOf(vibrato);
        room = std::max({room, stack.underTrill() - stack.harmonic, stack.lines});
    }
    return room;
}

}

MeasureRoomSettings MeasureRoomSettings::withActiveFonts()
{
    MeasureRoomSettings settings;
    settings.beatTextPointSize = fonts::active[fonts::Role::BeatText].size;
    settings.scoreTextPointSize = fonts::active[fonts::Role::ScoreText].size;
    return settings;
}

std::vector<std::uint8_t> vibratoSignature(const Measure& bar, const VibratoFlags& flags)
{
    std::vector<std::uint8_t> signature;
    signature.reserve(bar.beats.size());
    for (const Beat& beat : bar.beats) {
        const std::uint16_t value = flagsOf(flags, beat);
        signature.push_back(static_cast<std::uint8_t>((noteVibrato(value) ? 1 : 0) + (beatVibrato(value) ? 2 : 0)));
    }
    return signature;
}

MeasureExtents measureExtents(const Track& track, const Measure& bar, const MeasureBox& box, bool lastInRow,
                              const VibratoFlags& flags, const StruckTies& struck, const MeasureRoomSettings& settings,
                              const TieTrills* trills)
{
    const double s = settings.staffSpace;
    MeasureExtents room;
    room.bottom = 4 * s;

    std::map<const Beat*, Stem> stems;
    for (const auto& group : beamGroups(bar))
        if (group.size() >= 2)
            for (const auto& [beat, stem] : beamLine(track, bar, group, settings.forceHorizontal, 0, box, s,
                                                         settings.transposition))
                stems[beat] = stem;
    if (hasSecondVoice(bar)) {
        VoiceGlyphs glyphs = voiceGlyphsOf(settings.musicFont, s);
        if (settings.headBox)
            glyphs.head = settings.headBox;
        clearOtherVoice(stems, track, bar, box, s, settings.transposition, glyphs, struck);
    }
    const auto stemOf = [&](const Beat& beat) {
        const auto found = stems.find(&beat);
        return found != stems.end() ? found->second : stemGeometry(track, bar, beat, 0, s, settings.transposition);
    };

    const Measure* next = lastInRow ? nextBarOf(track, bar) : nullptr;
    const double beatTextSize =
        settings.beatTextPointSize > 0 ? settings.beatTextPointSize * pointsToUnits * 1.1 : 11.225196743011475;
    const double diagramNameSize =
        settings.scoreTextPointSize > 0 ? settings.scoreTextPointSize * pointsToUnits * 1.15 : 13.039370078740156;
    const double chordNameSize =
        settings.scoreTextPointSize > 0 ? settings.scoreTextPointSize * pointsToUnits * 1.2 : 13.606299212598424;

    const std::optional<TrackBars> bars = barsAround(track, bar);
    std::vector<std::pair<double, const Note*>> heads;
    for (const Beat& beat : bar.beats) {
        if (beat.status == 0)
            continue;
        const std::uint16_t vibratoFlags = flagsOf(flags, beat);
        const bool noteVib = noteVibrato(vibratoFlags);
        const bool beatVib = beatVibrato(vibratoFlags);
        const bool vib = noteVib || beatVib;
        const bool tuplet = beat.tupletEnters != beat.tupletTimes;
        const bool wah = beat.wahValue != -1 || beat.wahDisplay;

        if (beat.octave == 1 || beat.octave == 2)
            room.octaveUp = true;
        if (beat.octave == 3 || beat.octave == 4)
            room.octaveDown = true;

        const EffectStack stack = effectStack(beat, vibratoFlags, settings, struck, trills);
        const bool trill = stack.trill > 0;
        int fingers = 0;
        int tapped = 0;
        for (const Note& note : beat.notes) {
            for (int finger : {note.leftHandFinger, note.rightHandFinger})
                if (finger >= 0 && finger <= 4)
                    ++fingers;
            if (note.harmonicType == 3 && !isHeldTie(note, struck))
                ++tapped;
            room.accent = room.accent || note.accentuatedNote || note.heavyAccentuatedNote;
            room.letRing = room.letRing || note.letRing;
            if (note.harmonicType != 0 || note.vibrato || note.trillFret != -1 || !note.bend.empty() || note.palmMute)
                room.effectRow = true;
        }
        if (vib || trill || wah || beat.slapEffect != 0 || beat.pickStroke != 0 || beat.vibrato || beat.fadeIn ||
            (!settings.showTab && !beat.tremoloBar.empty()))
            room.effectRow = true;

        room.vibratoRow = std::max(room.vibratoRow, (noteVib ? 12.0 : 0.0) + (beatVib ? 14.0 : 0.0));
        if (fingers > 0)
            room.fingering = std::max(room.fingering, 12.0 * fingers + 4);
        if (tapped > 0)
            room.tappedHarmonic = std::max(room.tappedHarmonic, 12.0 * tapped + 4);

        if (!beat.tremoloBar.empty()) {
            double deepest = 0;
            double highest = 0;
            for (const BendPoint& point : beat.tremoloBar) {
                deepest = std::max(deepest, -point.value * 3.0);
                highest = std::max(highest, point.value * 3.0);
            }
            const double dip = 7 + deepest;
            if (settings.showTab) {
                int played = track.stringCount;
                if (!beat.notes.empty()) {
                    played = beat.notes.front().string;
                    for (const Note& note : beat.notes)
                        played = std::max(played, note.string);
                }
                room.tremoloDip = std::max(room.tremoloDip,
                                           std::max(dip - settings.tabLineSpacing * (track.stringCount - played), 0.0));
                // Drawn from under the lowest string played, a rise with its amount over it can reach over the
                // tablature's top line.
                if (highest > 0)
                    room.tremoloRise = std::max(room.tremoloRise, highest + tremoloAmountOver -
                                                                      settings.tabLineSpacing * (played - 1) - 7);
            } else if (deepest > 0) {
                // Without the tablature the bar hangs from under the notation staff and its lowest note, its dip with
                // its amount under it further down, and the beat's "let ring" and "P.M." under that. Only this beat's
                // labels stand under it: the row's other marks under the staff keep their places.
                double base = 4 * s + 8;
                for (const Note& note : beat.notes)
                    base = std::max(base, noteStaffY(track, note, bar.keyAccidentals, s, settings.transposition) + 8);
                const double labels = (anyNote(beat, &Note::letRing) ? labelUnderDip : 0.0) +
                                      (anyNote(beat, &Note::palmMute) ? labelUnderDip : 0.0);
                room.dipUnderStaff = std::max(room.dipUnderStaff, base + deepest + tremoloAmountUnder + labels);
            }
        }

        double effects = stack.whole();
        // A trill's line stands at one height over all its beats, in every bar and system it runs through.
        if (trill && bars)
            effects = std::max(effects, underTrillLine(*bars, {bar.headerIndex, &beat}, flags, struck, trills,
                                                       settings) +
                                            stack.trill + stack.above);
        room.effectRowHeight = std::max(room.effectRowHeight, effects);

        if (vib) {
            double v = 0;
            for (const Note& note : beat.notes)
                for (const BendPoint& point : note.bend)
                    v = std::max(v, std::max(point.value * 6.0, 0.0));
            // The vibrato line over the notation keeps clear of the tremolo bar's rise even where the bar is drawn
            // over the tablature, so the row keeps that room over the notation too.
            for (const BendPoint& point : beat.tremoloBar)
                v = std::max(v, point.value * 3.0);
            if (v > 0)
                room.vibratoOverBend = std::max(room.vibratoOverBend, v + 19);
        }

        if (settings.showNotation) {
            if (beat.notes.empty()) {
                const QRectF rest = restBox(settings.musicFont, beat.durationValue, s);
                const double shift =
                    restShift(track, bar, beat, rest.top(), rest.bottom(), s, settings.transposition);
                room.top = std::min(room.top, rest.top() + shift - (tuplet ? 14 : 0));
                room.bottom = std::max(room.bottom, rest.bottom() + shift);
            } else {
                const Stem stem = stemOf(beat);
                heads.clear();
                bool tied = false;
                for (const Note& note : beat.notes) {
                    if (isUnwrittenNote(beat, note))
                        continue;
                    const double y = noteStaffY(track, note, bar.keyAccidentals, s, settings.transposition);
                    room.top = std::min(room.top, y);
                    room.bottom = std::max(room.bottom, y);
                    heads.emplace_back(y, &note);
                    tied = tied || isHeldTie(note, struck) || tiedFromNextRow(next, beat, note, struck);
                    // The tie from a grace note held on by its note curves below, away from the grace's stem.
                    if (heldFromItsGrace(track, note))
                        room.bottom = std::max(room.bottom, y + tieRoom);
                }
                if (tied) {
                    // A tie curves on the side the chord's shape gives it and needs room there.
                    std::stable_sort(heads.begin(), heads.end(),
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
                    std::vector<double> heights;
                    for (const auto& head : heads)
                        heights.push_back(head.first);
                    const std::vector<bool> below = tiesBelow(heights, stem.up, hasSecondVoice(bar), s);
                    for (std::size_t i = 0; i < heads.size(); ++i) {
                        const auto [y, note] = heads[i];
                        if (!isHeldTie(*note, struck) && !tiedFromNextRow(next, beat, *note, struck))
                            continue;
                        if (below[i])
                            room.bottom = std::max(room.bottom, y + tieRoom);
                        else
                            room.top = std::min(room.top, y - tieRoom);
                    }
                }
                if (tuplet && vib) {
                    room.top = std::min(room.top, std::min(stem.base, stem.tip) - 36);
                    if (!stem.up)
                        room.bottom = std::max(room.bottom, stem.tip + 36);
                }
                if (beat.durationValue > 1) {
                    const double t = tuplet ? 14 : 0;
                    if (stem.up)
                        room.top = std::min(room.top, stem.tip - t);
                    else
                        room.bottom = std::max(room.bottom, stem.tip + t);
                }
                if (beat.slapEffect == 1) {
                    double j = -7;
                    for (const Note& note : beat.notes)
                        j = std::min(j, noteStaffY(track, note, bar.keyAccidentals, s, settings.transposition) - 8);
                    if (stem.up) {
                        if (beat.durationValue > 1)
                            j = std::min(j, stem.tip - 7);
                        if (tuplet)
                            j = std::min(j, stem.tip - 26);
                    }
                    if (vib)
                        j = std::min(j, std::min(stem.base, stem.tip) - 22 - (beatVib ? 13 : 0));
                    room.top = std::min(room.top, j - 4);
                }
            }
        }

        if (!beat.text.empty()) {
            const auto lines = std::count(beat.text.begin(), beat.text.end(), '\n') + 1;
            room.beatText = std::max(room.beatText, static_cast<double>(lines) * beatTextSize);
        }
        if (!beat.chordName.empty()) {
            if (settings.diagramsInScore && hasChordDiagram(beat.chord))
                room.chord = std::max(room.chord, std::max(diagramNameSize, 11.338582677165354) + 4.535433070866142 +
                                                      28.346456692913385 + 12 + 4);
            else if (settings.diagramsInScore || settings.diagramsAreBelow)
                room.chord = std::max(room.chord, std::max(chordNameSize, 14.0));
        }
    }
    return room;
}

const MeasureExtents& MeasureRoomCache::get(const Track& track, const Measure& bar, const MeasureBox& box,
                                            bool lastInRow, const VibratoFlags& flags, const StruckTies& struck,
                                            std::uint64_t buildNumber, const MeasureRoomSettings& settings)
{
    const auto found = entries.find(&bar);
    if (found != entries.end() && found->second.lastInRow == lastInRow && found->second.positions == box.positions) {
        Entry& entry = found->second;
        if (entry.buildNumber == buildNumber)
            return entry.extents;
        std::vector<std::uint8_t> signature = vibratoSignature(bar, flags);
        if (signature == entry.signature) {
            entry.buildNumber = buildNumber;
            return entry.extents;
        }
    }
    Entry entry;
    entry.extents = measureExtents(track, bar, box, lastInRow, flags, struck, settings);
    entry.positions = box.positions;
    entry.signature = vibratoSignature(bar, flags);
    entry.buildNumber = buildNumber;
    entry.lastInRow = lastInRow;
    return entries.insert_or_assign(&bar, std::move(entry)).first->second.extents;
}

}
